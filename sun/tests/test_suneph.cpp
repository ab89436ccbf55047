// The apparent place of the Sun: a published worked example of the full
// VSOP87 Sun, the time scales it uses and the ranges of its outputs.
#include "sun/sun.h"

#include "foundations/foundations.h"
#include "series/series.h"
#include "timescales/timescales.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct sunplace {
    double dec, gha, gast, ra, hp, sd, jde;
};

sunplace sunat(double deltat, int y, int mo, int d, int h, int mi, int s)
{
    sunplace p;
    suneph(deltat, y, mo, d, h, mi, s, p.dec, p.gha, p.gast, p.ra, p.hp, p.sd,
           p.jde);
    return p;
}

TEST(Suneph, WorkedExampleOf1992October13)
{
    // Meeus, Astronomical Algorithms, 2nd ed., example 25.b: apparent right
    // ascension 13h13m30.749s, declination -7d47'01.74" at 0h TT.
    sunplace p = sunat(0, 1992, 10, 13, 0, 0, 0);
    EXPECT_NEAR(p.ra, (13 + 13 / 60.0 + 30.749 / 3600) * 15, 1e-5);
    EXPECT_NEAR(p.dec, -(7 + 47 / 60.0 + 1.74 / 3600), 1e-5);
    EXPECT_EQ(p.jde, 2448908.5);
}

TEST(Suneph, EphemerisDayAndDeltaT)
{
    sunplace a = sunat(0, 2024, 3, 10, 12, 0, 0);
    sunplace b = sunat(86400, 2024, 3, 10, 12, 0, 0);
    EXPECT_EQ(a.jde, julday(2024, 3, 10, 12, 0, 0));
    EXPECT_EQ(b.jde, a.jde + 1);
    // A day of dynamical time moves the Sun by about a degree, the sidereal
    // time only by the change of nutation in that day.
    EXPECT_GT(std::fabs(b.ra - a.ra), 0.9);
    EXPECT_NEAR(b.gast, a.gast, 1e-4);
    EXPECT_NE(b.gast, a.gast);
}

TEST(Suneph, MeanSiderealTimeAtJ2000)
{
    sunplace p = sunat(0, 2000, 1, 1, 12, 0, 0);
    double dpsi, deps, eps0, eps;
    Nutation(0, dpsi, deps, eps0, eps);
    EXPECT_NEAR(p.gast, 280.46061837 + dpsi * cosd(eps), 1e-10);
    EXPECT_NEAR(p.gast - dpsi * cosd(eps), 280.46061837, 1e-10);
}

TEST(Suneph, SiderealTimeIsTheMeanOneOfUniversalTimePlusNutation)
{
    for (int y : {1950, 2024, 2100}) {
        sunplace p = sunat(69.2, y, 7, 14, 3, 25, 10);
        double jd = julday(y, 7, 14, 3, 25, 10);
        double dpsi, deps, eps0, eps;
        Nutation(julcent(p.jde), dpsi, deps, eps0, eps);
        EXPECT_EQ(p.gast, norm360(green0mean(jd) + dpsi * cosd(eps)));
    }
}

TEST(Suneph, SemiDiameterAndParallaxGoAsOneOverR)
{
    // At 1 AU: 15.993833' and 0.146567'.
    for (int month : {1, 4, 7, 10}) {
        sunplace p = sunat(69, 2024, month, 5, 0, 0, 0);
        double R = Rearth(julmill(p.jde));
        EXPECT_NEAR(p.sd * R, 15.993833, 0.5e-6);
        EXPECT_NEAR(p.hp * R, 0.146567, 0.5e-6);
    }
}

TEST(Suneph, AnglesStayInRange)
{
    for (int k = 0; k < 40; k++) {
        // Every 9 days and 7 hours through a year, across 0h right ascension.
        sunplace p = sunat(64, 1999, 1, 1 + 9 * k, 7 * k, 0, 0);
        for (double v : {p.gha, p.gast, p.ra}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360);
        }
        EXPECT_NEAR(p.gha, norm360(p.gast - p.ra), 1e-12);
        EXPECT_LE(std::fabs(p.dec), 23.45);
    }
}

} // namespace
