// The apparent place of the Moon: the two published check instants in every
// output, and the behaviour around Delta-T, argset and the series' range.
#include "moon/moon.h"

#include "foundations/foundations.h"
#include "timescales/timescales.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

struct moonrow {
    double deltat;
    int y, mo, d, h, mi, s;
    double dec, gha, gast, ra, hp, sd;
};

TEST(Mooneph, CheckInstantsInEveryOutput)
{
    const moonrow rows[] = {
        {0, 2000, 1, 1, 12, 0, 0, -10.897972, 58.013292, 280.457070, 222.443777,
         54.4848, 14.8455},
        {69.2, 2024, 3, 10, 12, 0, 0, -5.028255, 355.002904, 348.654027,
         353.651123, 61.4326, 16.7384},
    };
    for (const moonrow& r : rows) {
        SCOPED_TRACE(r.y);
        double dec, gha, gast, ra, hp, sd;
        mooneph(1, r.deltat, r.y, r.mo, r.d, r.h, r.mi, r.s, dec, gha, gast, ra,
                hp, sd);
        EXPECT_NEAR(dec, r.dec, 0.5e-6);
        EXPECT_NEAR(gha, r.gha, 0.5e-6);
        EXPECT_NEAR(gast, r.gast, 0.5e-6);
        EXPECT_NEAR(ra, r.ra, 0.5e-6);
        EXPECT_NEAR(hp, r.hp, 0.5e-4);
        EXPECT_NEAR(sd, r.sd, 0.5e-4);
    }
}

// The same two instants to the last bit: the pages print these values, so
// no change of how the series is evaluated may move them.
TEST(Mooneph, CheckInstantsBitForBit)
{
    const moonrow rows[] = {
        {0, 2000, 1, 1, 12, 0, 0, -0x1.5cbc3054ccf23p+3, 0x1.d01b3910f833p+5,
         0x1.18750287e2518p+8, 0x1.bce336cb86964p+7, 0x1.b3e0f1cb79b7ep+5,
         0x1.db0e7223848c9p+3},
        {69.2, 2024, 3, 10, 12, 0, 0, -0x1.41ceef6d1291p+2,
         0x1.6300be4c12034p+8, 0x1.5ca76e47f41c6p+8, 0x1.61a6affbe2192p+8,
         0x1.eb75fdb2add7bp+5, 0x1.0bd06fc02c9a6p+4},
    };
    for (const moonrow& r : rows) {
        SCOPED_TRACE(r.y);
        double dec, gha, gast, ra, hp, sd;
        mooneph(1, r.deltat, r.y, r.mo, r.d, r.h, r.mi, r.s, dec, gha, gast, ra,
                hp, sd);
        EXPECT_EQ(dec, r.dec);
        EXPECT_EQ(gha, r.gha);
        EXPECT_EQ(gast, r.gast);
        EXPECT_EQ(ra, r.ra);
        EXPECT_EQ(hp, r.hp);
        EXPECT_EQ(sd, r.sd);
    }
}

TEST(Mooneph, SiderealTimeIsTheMeanOneOfUniversalTimePlusNutation)
{
    for (int y : {1950, 2024, 2100}) {
        double dec, gha, gast, ra, hp, sd;
        mooneph(1, 69.2, y, 7, 14, 3, 25, 10, dec, gha, gast, ra, hp, sd);
        double jd = julday(y, 7, 14, 3, 25, 10);
        double dpsi, deps, eps0, eps;
        Nutation(julcent(69.2 / 86400 + jd), dpsi, deps, eps0, eps);
        EXPECT_EQ(gast, norm360(green0mean(jd) + dpsi * cosd(eps)));
    }
}

TEST(Mooneph, ArgsetIsNotUsed)
{
    double a[6], b[6];
    mooneph(1, 69.2, 2024, 3, 10, 12, 0, 0, a[0], a[1], a[2], a[3], a[4], a[5]);
    mooneph(-7, 69.2, 2024, 3, 10, 12, 0, 0, b[0], b[1], b[2], b[3], b[4],
            b[5]);
    for (int i = 0; i < 6; i++) EXPECT_EQ(a[i], b[i]);
}

TEST(Mooneph, DeltaTMovesTheSeriesAndNutationButNotTheMeanSiderealTime)
{
    double dec0, gha0, gast0, ra0, hp0, sd0;
    double dec1, gha1, gast1, ra1, hp1, sd1;
    mooneph(1, 0, 2024, 3, 10, 12, 0, 0, dec0, gha0, gast0, ra0, hp0, sd0);
    mooneph(1, 3600, 2024, 3, 10, 12, 0, 0, dec1, gha1, gast1, ra1, hp1, sd1);
    // An hour of dynamical time moves the Moon by about half a degree; the
    // sidereal time only by the change of nutation (a few thousandths of an
    // arcsecond), not by the 15 degrees of an hour of mean sidereal time.
    EXPECT_GT(std::fabs(ra1 - ra0), 0.3);
    EXPECT_NEAR(gast1, gast0, 1e-5);
    EXPECT_NEAR(gha1, norm360(gast1 - ra1), 1e-12);
}

TEST(Mooneph, OutsideTheSeriesIntervalWarnsAndStillReturns)
{
    double dec = 999, gha = -1, gast = -1, ra = -1, hp = -1, sd = -1;
    testing::internal::CaptureStdout();
    mooneph(1, 0, 3000, 1, 1, 0, 0, 0, dec, gha, gast, ra, hp, sd);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.rfind(" the input epoch is outside the time interval\n"
                        " where the LEA406b series are precise.\n"
                        " range 625674..2816787, tdb[1]]=",
                        0),
              0u)
        << out;
    EXPECT_LE(std::fabs(dec), 30);
    for (double v : {gha, gast, ra}) {
        EXPECT_GE(v, 0);
        EXPECT_LT(v, 360);
    }
    EXPECT_GT(hp, 50);
    EXPECT_LT(hp, 65);
    EXPECT_GT(sd, 14);
    EXPECT_LT(sd, 18);
}

TEST(Mooneph, AnglesStayInRange)
{
    // A month of instants, every 29 hours: the hour angle, sidereal time and
    // right ascension are always reduced, and gha = gast - ra.
    for (int k = 0; k < 25; k++) {
        double dec, gha, gast, ra, hp, sd;
        mooneph(1, 69.2, 2024, 3, 1, 29 * k, 0, 0, dec, gha, gast, ra, hp, sd);
        for (double v : {gha, gast, ra}) {
            EXPECT_GE(v, 0);
            EXPECT_LT(v, 360);
        }
        EXPECT_NEAR(gha, norm360(gast - ra), 1e-12);
        EXPECT_LE(std::fabs(dec), 29);
    }
}

} // namespace
