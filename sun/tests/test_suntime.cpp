// Solar times: the equation of time by both methods, and sunrise and sunset.
#include "sun/sun.h"

#include "foundations/foundations.h"
#include "timescales/timescales.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(EquOfTime, SignAndReduction)
{
    // Hour angle 4 degrees at 12:00 UT: +16 min.
    EXPECT_NEAR(equ_of_time(12, 0, 0, 100, 96) * 60, 16, 1e-9);
    // Hour angle 181 degrees at 0:00 UT: +4 min; 179 degrees: -4 min.
    EXPECT_NEAR(equ_of_time(0, 0, 0, 181, 0) * 60, 4, 1e-9);
    EXPECT_NEAR(equ_of_time(0, 0, 0, 10, 191) * 60, -4, 1e-9);
    // The hour angle is reduced first: gast below ra.
    EXPECT_NEAR(equ_of_time(12, 0, 0, 2, 358) * 60, 16, 1e-9);
    // Minutes and seconds of the clock count: hour angle 8.4 degrees
    // (0.56 h) at 12:30:36 (12.51 h) gives +3 min.
    EXPECT_NEAR(equ_of_time(12, 30, 36, 8.4, 0) * 60, 3, 1e-9);
    // Exactly zero stays zero.
    EXPECT_EQ(equ_of_time(0, 0, 0, 0, 0), 0);
}

TEST(Zeitgleichung, WorkedExampleOf1992October13)
{
    // Meeus, example 28.a: E = 3.427351 degrees (13m42.6s).
    EXPECT_NEAR(zeitgleichung(2448908.5, 198.378178, 15.908 / 3600, 23.44023),
                3.427351, 1e-5);
}

TEST(Zeitgleichung, AgreesWithTheHourAngleMethod)
{
    // 2024-11-03 12:00 UT, near the yearly maximum of about +16.4 min.
    double dec, gha, gast, ra, hp, sd, jde;
    suneph(69.2, 2024, 11, 3, 12, 0, 0, dec, gha, gast, ra, hp, sd, jde);
    double dpsi, deps, eps0, eps;
    Nutation(julcent(jde), dpsi, deps, eps0, eps);
    double e1 = equ_of_time(12, 0, 0, gast, ra) * 60;  // hours to minutes
    double e2 = zeitgleichung(jde, ra, dpsi, eps) * 4; // degrees to minutes
    EXPECT_NEAR(e1, 16.4, 0.1);
    // The two methods differ by the Delta-T and the mean longitude's small
    // terms: well under a second of time.
    EXPECT_NEAR(e2, e1, 1.0 / 60);
}

struct suncase {
    int y, m, d;
    double lon, lat;
    int riseh, risem, seth, setm, azrise, azset, dusk;
};

// Times in UT, minutes truncated.
const suncase suncases[] = {
    {2017, 6, 17, -17.1933, 44.7832, 5, 21, 20, 56, 56, 304, 40},
    {2017, 6, 17, 0, 0, 5, 56, 18, 3, 67, 293, 20},
    // Midnight sun and polar night.
    {2017, 6, 21, 0, 80, 0, 0, 0, 0, 0, 360, 0},
    {2017, 12, 21, 0, 80, 0, 0, 0, 0, 180, 180, 0},
    // A latitude of 90 is taken as 89.99.
    {2017, 6, 21, 0, 90, 0, 0, 0, 0, 0, 360, 0},
    // Before 1999 the sidereal time at noon comes out negative, and around
    // each March equinox the sidereal time lies just below 24 h while the
    // right ascension has just passed 0 h: the Sun's hour angle is taken
    // within 12 h either way.
    {1990, 6, 21, 0, 0, 5, 57, 18, 4, 67, 293, 20},
    {1990, 3, 20, 0, 0, 6, 3, 18, 9, 90, 270, 20},
    {1990, 3, 21, 0, 0, 6, 2, 18, 9, 90, 270, 20},
    {2017, 3, 20, 0, 0, 6, 3, 18, 9, 90, 270, 20},
    {2017, 3, 22, 0, 0, 6, 2, 18, 9, 89, 271, 20},
};

TEST(Suntime, RiseSetAzimuthsAndTwilight)
{
    for (const suncase& c : suncases) {
        SCOPED_TRACE(testing::Message()
                     << c.y << "-" << c.m << "-" << c.d << " lat " << c.lat
                     << " lon " << c.lon);
        int rh = -1, rm = -1, sh = -1, sm = -1, ar = -1, as = -1, du = -1;
        EXPECT_EQ(
            suntime(c.y, c.m, c.d, c.lon, c.lat, rh, rm, sh, sm, ar, as, du),
            0);
        EXPECT_EQ(rh, c.riseh);
        EXPECT_EQ(rm, c.risem);
        EXPECT_EQ(sh, c.seth);
        EXPECT_EQ(sm, c.setm);
        EXPECT_EQ(ar, c.azrise);
        EXPECT_EQ(as, c.azset);
        EXPECT_EQ(du, c.dusk);
    }
}

TEST(Suntime, HourAngleIsTheSameOnEitherSideOf1999)
{
    // Rise and set drift by a few seconds a day, never by the 4 minutes of
    // a sidereal turn: across the change of sign of the sidereal time
    // (early March 1999) and across the March equinoxes.
    for (int y : {1990, 1999, 2017}) {
        int prev = -1;
        for (int d = 1; d <= 31; d++) {
            int rh, rm, sh, sm, ar, as, du;
            suntime(y, 3, d, 0, 0, rh, rm, sh, sm, ar, as, du);
            int rise = rh * 60 + rm;
            if (prev >= 0) {
                SCOPED_TRACE(testing::Message() << y << "-03-" << d);
                EXPECT_LE(std::abs(rise - prev), 1);
            }
            prev = rise;
        }
    }
}

TEST(Suntime, SunriseInTheFirstHourGivesTwiceItsMinutes)
{
    // Longitude 90 east on the equator: sunrise near 0 h UT.
    int rh, rm, sh, sm, ar, as, du;
    suntime(2017, 6, 17, 90, 0, rh, rm, sh, sm, ar, as, du);
    ASSERT_EQ(rh, 23); // 23 h 56 min the day before, in the UT clock
    suntime(2017, 6, 17, 88, 0, rh, rm, sh, sm, ar, as, du);
    ASSERT_EQ(rh, 0);
    EXPECT_EQ(du, 2 * rm);
    EXPECT_GT(rm, 0);
}

} // namespace
