// The LEA-406b series: published check epochs, the time adjustment, the
// range warning and the southern latitude.
#include "moon/moon.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct leacase {
    double jde;
    double dtsec; // tdb - jde in seconds
    double lambda, beta, delta;
};

// Longitude and latitude to 8 decimals, distance to 4: the values agree
// when they round to the printed digits.
const leacase checkrows[] = {
    {2451545.0, 0, 223.31892370, 5.17086750, 402448.6390},
    {2448724.5, 0, 133.16230917, 356.77079127, 368405.5444},
    {2460000.5, 0, 38.64000071, 0.24768763, 381932.7756},
    {2800000.5, 11.418, 169.34549131, 3.50405480, 399435.8535},
    {1800000.5, -37.951, 123.04643115, 4.12317929, 379535.0250},
    {2999498.5, 40.0, 109.88546543, 358.16978738, 404100.3633},
};

TEST(LEA406, CheckEpochsToThePrintedDecimals)
{
    for (const leacase& c : checkrows) {
        SCOPED_TRACE(c.jde);
        double lambda = -1, beta = -1, delta = -1;
        testing::internal::CaptureStdout();
        LEA406(c.jde, lambda, beta, delta);
        testing::internal::GetCapturedStdout();
        EXPECT_NEAR((leatdb(c.jde) - c.jde) * 86400, c.dtsec, 0.0005);
        EXPECT_NEAR(lambda, c.lambda, 0.5e-8);
        EXPECT_NEAR(beta, c.beta, 0.5e-8);
        EXPECT_NEAR(delta, c.delta, 0.5e-4);
    }
}

TEST(LEA406, SouthernLatitudeComesBackAbove180)
{
    double lambda, beta, delta;
    LEA406(2448724.5, lambda, beta, delta);
    EXPECT_GT(beta, 180);
    EXPECT_NEAR(beta - 360, -3.22920873, 0.5e-8);
    EXPECT_NEAR(std::sin(beta * M_PI / 180), std::sin(-3.22920873 * M_PI / 180),
                1e-9);
}

TEST(LEA406, TimeAdjustment)
{
    // No offset over the whole central interval, ends included.
    EXPECT_EQ(leatdb(2195773.5), 2195773.5);
    EXPECT_EQ(leatdb(2451545.0), 2451545.0);
    EXPECT_EQ(leatdb(2720304.5), 2720304.5);
    // Offsets are compared in seconds to 1e-4 s: the adjusted Julian Day
    // near JD 3e6 holds time only to about 4e-5 s.
    // The rising ramp reaches 40 s at its end and stays there.
    EXPECT_NEAR((leatdb(2999498.5) - 2999498.5) * 86400, 40.0, 1e-4);
    EXPECT_NEAR((leatdb(2859901.5) - 2859901.5) * 86400, 20.0,
                1e-4); // half way
    EXPECT_EQ(leatdb(2999498.6) - 2999498.6, leatdb(3500000.5) - 3500000.5);
    EXPECT_NEAR((leatdb(3500000.5) - 3500000.5) * 86400, 40.0, 1e-4);
    // Just beyond the central interval the offset starts from zero.
    EXPECT_GT(leatdb(2720305.5) - 2720305.5, 0);
    EXPECT_LT(leatdb(2195772.5) - 2195772.5, 0);
    EXPECT_LT((leatdb(2195772.5) - 2195772.5) * 86400, -1e-5);
    // The falling ramp: -28 s at JD 1903773.5, and on without a floor.
    EXPECT_NEAR((leatdb(1903773.5) - 1903773.5) * 86400, -28.0, 1e-4);
    EXPECT_NEAR((leatdb(1800000.5) - 1800000.5) * 86400, -37.951, 0.0005);
    EXPECT_NEAR((leatdb(625673.5) - 625673.5) * 86400, -150.6, 0.05);
    EXPECT_NEAR(leatdb(625673.5), 625673.49826, 0.000005);
}

const char* const warning =
    " the input epoch is outside the time interval\n"
    " where the LEA406b series are precise.\n"
    " range 625674..2816787, tdb[1]]=";

TEST(LEA406, WarnsOutsideTheIntervalAndStillEvaluates)
{
    double lambda = -1, beta = -1, delta = -1;
    testing::internal::CaptureStdout();
    LEA406(2999498.5, lambda, beta, delta);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(warning) + "2999498.5\n");
    EXPECT_NEAR(lambda, 109.88546543, 0.5e-8);
    EXPECT_NEAR(beta, 358.16978738, 0.5e-8);
    EXPECT_NEAR(delta, 404100.3633, 0.5e-4);

    // The beginning of the year -2999 is moved just below the limit.
    testing::internal::CaptureStdout();
    LEA406(625673.5, lambda, beta, delta);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(warning) + "625673.5\n");
    EXPECT_TRUE(std::isfinite(lambda) && std::isfinite(beta) &&
                std::isfinite(delta));
    EXPECT_GE(lambda, 0);
    EXPECT_LT(lambda, 360);
    EXPECT_GT(delta, 340000);
    EXPECT_LT(delta, 420000);
}

TEST(LEA406, SilentInsideTheIntervalAndAtItsExactEnds)
{
    double lambda, beta, delta;
    testing::internal::CaptureStdout();
    LEA406(2451545.0, lambda, beta, delta);
    LEA406(2800000.5, lambda, beta, delta);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The adjusted time cannot be steered onto the ends through jde, so the
    // check itself is taken at them.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(learange(625673.5));
    EXPECT_FALSE(learange(2816787.5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    EXPECT_TRUE(learange(std::nextafter(625673.5, 0.0)));
    EXPECT_TRUE(learange(std::nextafter(2816787.5, 3e6)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(warning) + "625673.5\n" + warning + "2816787.5\n");
}

} // namespace
