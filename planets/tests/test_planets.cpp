/*
 * Checks planeteph's outputs against reference values by running its five out-parameters through a
 * small struct. The checks cover a 1992 Venus place, all four planets at one 2025 instant, the
 * distance behind Jupiter's horizontal parallax, and body codes outside 4..7. The right ascension,
 * declination, hour angle and parallax depend on the body, but the sidereal time depends only on
 * the instant. So one gast value serves every row of a test, and it also serves the codes that
 * have no planet.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "planets/planets.h"

namespace {

struct Place {
    double dec, gha, gast, ra, hp;
};

// Value-initialising the struct first means any output the call leaves untouched reads as 0.
Place place(int body, double deltat, int y, int mo, int d, int h, int mi, int s)
{
    Place p{};
    planeteph(body, deltat, y, mo, d, h, mi, s, p.dec, p.gha, p.gast, p.ra,
              p.hp);
    return p;
}

// Distance in AU from which a horizontal parallax in arcminutes was formed.
double distanceOf(double hp) { return 8.794 / (hp * 60.0); }

} // namespace

TEST(Planeteph, Venus1992December20)
{
    // With deltat 0, TT equals UT. The hour angle is gast minus ra brought into one turn:
    // 88.8296287 - 316.1727247 = -227.343096, plus 360 gives 132.656904.
    const Place p = place(4, 0.0, 1992, 12, 20, 0, 0, 0);
    EXPECT_NEAR(p.ra, 316.1727247, 6e-8);
    EXPECT_NEAR(p.dec, -18.8880109, 6e-8);
    EXPECT_NEAR(p.gast, 88.8296287, 6e-8);
    EXPECT_NEAR(p.gha, 132.6569040, 6e-8);
    EXPECT_NEAR(p.hp, 0.1608947, 6e-8);
    // Right ascension 21h 04m 41.454s, declination -18 deg 53' 16.84''.
    EXPECT_NEAR(p.ra / 15.0 * 3600.0, 21 * 3600 + 4 * 60 + 41.454, 5e-4);
    EXPECT_NEAR(p.dec * 3600.0, -(18 * 3600 + 53 * 60 + 16.84), 5e-3);
    // The parallax comes from the light-time corrected distance.
    EXPECT_NEAR(distanceOf(p.hp), 0.910947701, 2e-9);
}

// Every row shares one instant, so gast is the same for each. Mars shows the wrap of the hour
// angle: 69.7923435 - 109.1522354 + 360 = 320.6401081.
TEST(Planeteph, AllFourPlanets2025March1)
{
    struct Row {
        int body;
        double ra, dec, gha, hp;
    } rows[] = {
        {4, 7.2404709, 10.5691381, 62.5518726, 0.4329016},
        {5, 109.1522354, 25.8234494, 320.6401081, 0.1688052},
        {6, 70.9121395, 21.8817137, 358.8802040, 0.0293759},
        {7, 352.2849811, -5.4103493, 77.5073624, 0.0138426},
    };
    for (const Row& r : rows) {
        const Place p = place(r.body, 69.0, 2025, 3, 1, 18, 0, 0);
        EXPECT_NEAR(p.ra, r.ra, 6e-8) << r.body;
        EXPECT_NEAR(p.dec, r.dec, 6e-8) << r.body;
        EXPECT_NEAR(p.gha, r.gha, 6e-8) << r.body;
        EXPECT_NEAR(p.hp, r.hp, 6e-8) << r.body;
        EXPECT_NEAR(p.gast, 69.7923435, 6e-8) << r.body;
        EXPECT_GE(p.gha, 0.0);
        EXPECT_LT(p.gha, 360.0);
        EXPECT_GE(p.ra, 0.0);
        EXPECT_LT(p.ra, 360.0);
    }
}

TEST(Planeteph, JupiterParallaxFromTheFirstPassDistance)
{
    // The two passes differ by about 3.3e-5 AU, far more than the 2e-9 tolerance, so this check
    // tells the two distances apart.
    const Place p = place(6, 69.0, 2025, 3, 1, 18, 0, 0);
    // First pass 4.989342998 AU; the second pass (4.989376376) is not used.
    EXPECT_NEAR(distanceOf(p.hp), 4.989342998, 2e-9);
}

TEST(Planeteph, OtherBodyCodesGiveOnlySiderealTime)
{
    // Venus at the same instant supplies the sidereal time that a code without a planet must
    // reproduce exactly.
    const Place venus = place(4, 69.0, 2025, 3, 1, 18, 0, 0);
    for (int body : {0, 3, 8, -1}) {
        const Place p = place(body, 69.0, 2025, 3, 1, 18, 0, 0);
        EXPECT_EQ(p.gast, venus.gast) << body;
        EXPECT_EQ(p.dec, 0.0);
        EXPECT_EQ(p.gha, 0.0);
        EXPECT_EQ(p.ra, 0.0);
        EXPECT_EQ(p.hp, 0.0);
    }
}
