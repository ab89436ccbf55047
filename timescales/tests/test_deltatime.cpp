#include "timescales/timescales.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

struct YearValue {
    int year;
    double value;
};

// Rows of the table come back exactly; years between rows follow the
// parabola through the row at or before the year and the next two rows; the
// last interval uses the last three rows; from 2500 on the parabola in years.
TEST(Deltatime, CheckValues)
{
    const YearValue exact[] = {
        {-700, 20500}, {0, 10440},   {1850, 9.3},  {1900, -1.98}, {2000, 63.81},
        {2020, 69.36}, {2500, 1001}, {3000, 3638}, {3500, 7825},
    };
    for (const YearValue& c : exact)
        EXPECT_EQ(deltatime(c.year, 1), c.value) << c.year;

    const YearValue between[] = {
        {1999, 63.3608},  {2025, 68.671875}, {2035, 67.75},
        {2450, 791.625},  {2499, 996.54055}, {2501, 1004.7271},
        {2019, 69.20375}, {3001, 3644.8271},
    };
    for (const YearValue& c : between)
        EXPECT_NEAR(deltatime(c.year, 1), c.value, 1e-9) << c.year;
}

TEST(Deltatime, SecondArgumentIsIgnored)
{
    for (int year : {-650, 1234, 2024, 2777})
        for (int other : {0, 1, 12, -5, 99999})
            EXPECT_EQ(deltatime(year, other), deltatime(year, 1))
                << year << " " << other;
}

TEST(Deltatime, RangeMessages)
{
    const char* message =
        " ??? year out of range:  -700 < year < 3500 ??? \n"
        " ??? setting Delta-T == 0 !\n";
    for (int year : {-701, 3501, -100000}) {
        (void)std::fflush(stdout);
        testing::internal::CaptureStdout();
        double v = deltatime(year, 1);
        (void)std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), message) << year;
        EXPECT_EQ(v, 0.0);
    }
    for (int year : {-700, 3500}) {
        (void)std::fflush(stdout);
        testing::internal::CaptureStdout();
        deltatime(year, 1);
        (void)std::fflush(stdout);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << year;
    }
}

TEST(Delta1, CheckValues)
{
    EXPECT_NEAR(delta1(2015), 67.62, 1e-12);
    EXPECT_NEAR(delta1(2025), 71.33, 1e-12);
}

} // namespace
