// Apparent places of catalogue stars.
#include <gtest/gtest.h>

#include <cmath>

#include "foundations/foundations.h"
#include "stars/stars.h"

namespace {

struct Place {
    double dec, gha, gast, ra, sha;
    int result;
};

Place place(int star, double deltat, int y, int mo, int d, int h, int mi, int s)
{
    Place p{};
    p.result = starseph(0, star, deltat, y, mo, d, h, mi, s, p.dec, p.gha,
                        p.gast, p.ra, p.sha);
    return p;
}

Place march2025(int star) { return place(star, 69.0, 2025, 3, 1, 18, 0, 0); }

struct CheckRow {
    int star;
    double dec, ra, gha, sha;
};

TEST(StarPlace, CheckValuesMarch2025)
{
    // 2025-03-01 18:00:00 UT, Delta-T 69 s.
    const CheckRow rows[] = {
        {53, -16.75306, 101.56710, 328.22524, 258.43290}, // Sirius
        {56, 38.80120, -80.55572, 150.34807, 80.55572},   // Vega
        {43, 89.37514, 45.81579, 23.97655, 314.18421},    // Polaris
    };
    for (const CheckRow& r : rows) {
        SCOPED_TRACE("star " + std::to_string(r.star));
        const Place p = march2025(r.star);
        EXPECT_EQ(p.result, r.star);
        EXPECT_NEAR(p.gast, 69.79234, 1e-5);
        EXPECT_NEAR(p.dec, r.dec, 1e-5);
        EXPECT_NEAR(p.ra, r.ra, 1e-5);
        EXPECT_NEAR(p.gha, r.gha, 1e-5);
        EXPECT_NEAR(p.sha, r.sha, 1e-5);
    }
}

TEST(StarPlace, CheckValueAtJ2000)
{
    // 2000-01-01 12:00:00 UT with Delta-T 0: T = 0, no proper motion and no
    // precession; only parallax, nutation and aberration move Acamar.
    const Place p = place(0, 0.0, 2000, 1, 1, 12, 0, 0);
    EXPECT_EQ(p.result, 0);
    EXPECT_NEAR(p.gast, 280.45707, 1e-5);
    EXPECT_NEAR(p.dec, -40.31032, 1e-5);
    EXPECT_NEAR(p.ra, 44.56613, 1e-5);
    EXPECT_NEAR(p.gha, 235.89094, 1e-5);
    EXPECT_NEAR(p.sha, 315.43387, 1e-5);
}

TEST(StarPlace, RightAscensionStaysInMinus180To180AndAnglesAgree)
{
    int negative = 0;
    for (int s = 0; s < 58; ++s) {
        SCOPED_TRACE("star " + std::to_string(s));
        const Place p = march2025(s);
        EXPECT_GT(p.ra, -180.0);
        EXPECT_LE(p.ra, 180.0);
        EXPECT_GE(p.dec, -90.0);
        EXPECT_LE(p.dec, 90.0);
        for (double a : {p.gha, p.gast, p.sha}) {
            EXPECT_GE(a, 0.0);
            EXPECT_LT(a, 360.0);
        }
        // sha is -ra for a negative ra, 360 - ra for a positive one.
        EXPECT_NEAR(p.sha, p.ra < 0 ? -p.ra : 360.0 - p.ra, 1e-9);
        // gha = gast + sha, up to rounding and the wrap at 360.
        const double diff = std::fabs(p.gha - norm360(p.gast + p.sha));
        EXPECT_LT(std::fmin(diff, 360.0 - diff), 1e-9);
        if (p.ra < 0) ++negative;
    }
    // Stars from 12 h to 24 h of right ascension come out negative.
    EXPECT_GT(negative, 20);
}

TEST(StarPlace, MarkerRowsGivePolarisPlace)
{
    // At T = 0 the radial-velocity factor vanishes: identical places.
    const Place p0 = place(43, 0.0, 2000, 1, 1, 12, 0, 0);
    for (int s : {58, 59}) {
        const Place q = place(s, 0.0, 2000, 1, 1, 12, 0, 0);
        EXPECT_EQ(q.result, s);
        EXPECT_EQ(q.dec, p0.dec);
        EXPECT_EQ(q.ra, p0.ra);
        EXPECT_EQ(q.gha, p0.gha);
    }
    // Later on they differ from Polaris only by that tiny factor.
    const Place p = march2025(43), m58 = march2025(58), m59 = march2025(59);
    EXPECT_EQ(m58.ra, m59.ra);
    EXPECT_EQ(m58.dec, m59.dec);
    EXPECT_NEAR(m58.ra, p.ra, 1e-6);
    EXPECT_NEAR(m58.dec, p.dec, 1e-6);
    EXPECT_NE(m58.ra, p.ra);
}

TEST(StarPlace, DeltaTMovesThePlaceButNotTheSiderealDayCount)
{
    const Place a = place(56, 0.0, 2025, 3, 1, 18, 0, 0);
    const Place b = place(56, 69.0, 2025, 3, 1, 18, 0, 0);
    // Had the day count used TT, 69 s would move the sidereal time by 0.288
    // degrees; only the small terms and the nutation move it now.
    EXPECT_LT(std::fabs(a.gast - b.gast), 1e-6);
    EXPECT_NE(a.dec, b.dec);
    EXPECT_NE(a.ra, b.ra);
}

TEST(StarPlace, FlagIsNotRead)
{
    Place a{}, b{};
    starseph(0, 53, 69.0, 2025, 3, 1, 18, 0, 0, a.dec, a.gha, a.gast, a.ra,
             a.sha);
    starseph(1, 53, 69.0, 2025, 3, 1, 18, 0, 0, b.dec, b.gha, b.gast, b.ra,
             b.sha);
    EXPECT_EQ(a.dec, b.dec);
    EXPECT_EQ(a.gha, b.gha);
}

} // namespace
