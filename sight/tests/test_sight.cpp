#include <gtest/gtest.h>

#include <cmath>

#include "foundations/foundations.h"
#include "sight/sight.h"

namespace {

struct Corr {
    double ho, par, dip, refr, sda, corr;
};

Corr reduce(int body, double lat, double zn, double hs, double ic, double temp,
            double press, double eye, double sd, double hp)
{
    Corr c{};
    c.ho = BESCHICKUNG(1, body, lat, zn, hs, ic, temp, press, eye, sd, hp,
                       c.par, c.dip, c.refr, c.sda, c.corr);
    return c;
}

// Angle between two directions given as (altitude, azimuth) on the sphere of
// the observer's horizon, from unit vectors (independent of the code under
// test).
double angleBetween(double h1, double z1, double h2, double z2)
{
    const double r = M_PI / 180.0;
    const double a[3] = {std::cos(h1 * r) * std::cos(z1 * r),
                         std::cos(h1 * r) * std::sin(z1 * r), std::sin(h1 * r)};
    const double b[3] = {std::cos(h2 * r) * std::cos(z2 * r),
                         std::cos(h2 * r) * std::sin(z2 * r), std::sin(h2 * r)};
    const double cx = a[1] * b[2] - a[2] * b[1];
    const double cy = a[2] * b[0] - a[0] * b[2];
    const double cz = a[0] * b[1] - a[1] * b[0];
    const double dot = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    return std::atan2(std::sqrt(cx * cx + cy * cy + cz * cz), dot) / r;
}

} // namespace

// ---------------------------------------------------------------------------
// Sextant altitude correction
// ---------------------------------------------------------------------------

TEST(Beschickung, MoonLowerAndUpperLimb)
{
    const Corr lo = reduce(2, 44.78, 100.0, 24.0 + 14.0 / 60.0, 0.0, 16.1,
                           1026.4, 1.83, 0.0, 57.0);
    EXPECT_NEAR(lo.dip, 2.38088, 5e-6);
    EXPECT_NEAR(lo.refr, 2.13482, 5e-6);
    EXPECT_NEAR(lo.sda, 15.6408, 5e-5);
    EXPECT_NEAR(lo.par, 51.8007, 5e-5);
    EXPECT_NEAR(lo.ho, 25.282282, 5e-7);
    EXPECT_NEAR(lo.corr, (lo.ho - (24.0 + 14.0 / 60.0)) * 60.0, 1e-9);

    const Corr up = reduce(3, 44.78, 100.0, 24.0 + 14.0 / 60.0, 0.0, 16.1,
                           1026.4, 1.83, 0.0, 57.0);
    EXPECT_NEAR(up.sda, 15.6387, 5e-5);
    EXPECT_NEAR(up.ho, 24.764494, 5e-7);
    // The semi-diameter is reported positive for both limbs.
    EXPECT_GT(up.sda, 0.0);
}

TEST(Beschickung, StarAtThirtyDegrees)
{
    const Corr s =
        reduce(8, 50.0, 45.0, 30.0, 0.0, 10.0, 1010.0, 0.0, 16.0, 0.0);
    EXPECT_NEAR(s.refr, 1.66511, 5e-6);
    EXPECT_EQ(s.par, 0.0);
    EXPECT_EQ(s.sda, 0.0);
    EXPECT_EQ(s.dip, 0.0);
    EXPECT_NEAR(s.ho, 29.972248, 5e-7);
    // At 10 degrees Celsius and 1010 hPa the refraction is applied unscaled.
    EXPECT_NEAR(s.ho, 30.0 - s.refr / 60.0, 1e-12);
}

TEST(Beschickung, TemperatureAndPressureScaleTheRefractionNotItsReport)
{
    const Corr std0 =
        reduce(8, 0.0, 0.0, 30.0, 0.0, 10.0, 1010.0, 0.0, 0.0, 0.0);
    const Corr warm =
        reduce(8, 0.0, 0.0, 30.0, 0.0, 16.1, 1026.4, 0.0, 0.0, 0.0);
    EXPECT_EQ(warm.refr, std0.refr);
    const double factor = (30.0 - warm.ho) * 60.0 / warm.refr;
    EXPECT_NEAR(factor, 0.99481, 5e-6);
}

TEST(Beschickung, RefractionFormulaChosenBySextantAltitude)
{
    // Rational formula below 15 degrees.
    EXPECT_NEAR(reduce(8, 0, 0, 10.0, 0, 10, 1010, 0, 0, 0).refr, 5.278, 5e-4);
    EXPECT_NEAR(reduce(8, 0, 0, 0.0, 0, 10, 1010, 0, 0, 0).refr, 34.133, 1e-12);
    // Exactly 15 degrees takes the tangent formula, just below the rational
    // one: the reported refraction jumps by about 0.75 arcseconds.
    const double at15 = reduce(8, 0, 0, 15.0, 0, 10, 1010, 0, 0, 0).refr;
    const double below =
        reduce(8, 0, 0, 15.0 - 1e-9, 0, 10, 1010, 0, 0, 0).refr;
    EXPECT_NEAR(at15, 3.5417, 5e-5);
    EXPECT_NEAR(below, 3.5542, 5e-5);
    EXPECT_NEAR((below - at15) * 60.0, 0.75, 0.01);
    // The apparent altitude, not the sextant altitude, enters the formula:
    // a large dip lowers Ha below 15 degrees while hs keeps the tangent form.
    const Corr dipped = reduce(8, 0, 0, 15.0, 0, 10, 1010, 40.0, 0, 0);
    const double ha = 15.0 - dipped.dip / 60.0;
    const double t = tand(ha);
    EXPECT_NEAR(dipped.refr, 0.96474 / t - 0.00113 / (t * t * t), 1e-12);
}

TEST(Beschickung, SunLimbs)
{
    const Corr lo = reduce(0, 30.0, 180.0, 40.0, 0.0, 10, 1010, 0.0, 16.0, 0.0);
    const Corr up = reduce(1, 30.0, 180.0, 40.0, 0.0, 10, 1010, 0.0, 16.0, 0.0);
    EXPECT_EQ(lo.sda, 16.0);
    EXPECT_EQ(up.sda, 16.0);
    EXPECT_NEAR((lo.ho - up.ho) * 60.0, 32.0, 1e-9);
    // The Sun's semi-diameter is read for the Sun only.
    const Corr planet =
        reduce(4, 30.0, 180.0, 40.0, 0.0, 10, 1010, 0.0, 16.0, 0.0);
    EXPECT_EQ(planet.sda, 0.0);
}

TEST(Beschickung, PlanetGetsParallaxStarDoesNot)
{
    const Corr venus = reduce(4, 0.0, 90.0, 20.0, 0.0, 10, 1010, 0.0, 0.0, 0.5);
    EXPECT_EQ(venus.sda, 0.0);
    // At the equator looking east the flattening term vanishes: the parallax
    // is hp times the cosine of the altitude.
    EXPECT_NEAR(venus.par, 0.5 * cosd(20.0 - venus.refr / 60.0), 1e-6);
    const Corr star = reduce(8, 0.0, 90.0, 20.0, 0.0, 10, 1010, 0.0, 0.0, 0.0);
    EXPECT_EQ(star.par, 0.0);
    EXPECT_EQ(star.sda, 0.0);
}

TEST(Beschickung, IndexCorrectionAndHorizon)
{
    const Corr base = reduce(8, 0, 0, 30.0, 0.0, 10, 1010, 0, 0, 0);
    const Corr ic = reduce(8, 0, 0, 30.0, 2.0, 10, 1010, 0, 0, 0);
    EXPECT_NEAR((ic.ho - base.ho) * 60.0, 2.0, 0.01);
    // A body at the horizon may come out negative; it is returned signed.
    const Corr low = reduce(8, 0, 0, 0.0, 0.0, 10, 1010, 10.0, 0, 0);
    EXPECT_LT(low.ho, 0.0);
    EXPECT_NEAR(low.corr, low.ho * 60.0, 1e-9);
}

TEST(Beschickung, InputsOutsideTheFormulasStayFinite)
{
    // A negative height of eye counts as the sea surface.
    const Corr neg =
        reduce(2, 44.78, 100.0, 24.0, 0.0, 16.1, 1026.4, -3.0, 0.0, 57.0);
    const Corr zero =
        reduce(2, 44.78, 100.0, 24.0, 0.0, 16.1, 1026.4, 0.0, 0.0, 57.0);
    EXPECT_EQ(neg.dip, 0.0);
    EXPECT_EQ(neg.ho, zero.ho);

    // A sextant altitude of 15 or more whose apparent altitude is at or below
    // the horizon: the tangent formula has no meaning, the rational one holds.
    const Corr flat = reduce(8, 0, 0, 15.0, -900.0, 10, 1010, 0, 0, 0);
    EXPECT_NEAR(flat.refr, 34.133, 1e-12);
    const Corr under = reduce(8, 0, 0, 20.0, -1500.0, 10, 1010, 0, 0, 0);
    EXPECT_TRUE(std::isfinite(under.ho));
    EXPECT_NEAR(under.refr, 13.255 / 0.5875, 1e-9); // rational formula at -5

    // A temperature at or below absolute zero is limited to -99 degrees.
    const Corr cold = reduce(8, 0, 0, 30.0, 0, -273.15, 1010, 0, 0, 0);
    const Corr limit = reduce(8, 0, 0, 30.0, 0, -99.0, 1010, 0, 0, 0);
    EXPECT_EQ(cold.ho, limit.ho);
    EXPECT_EQ(reduce(8, 0, 0, 30.0, 0, -500.0, 1010, 0, 0, 0).ho, limit.ho);
    // Just above absolute zero the value is taken as given.
    EXPECT_NE(reduce(8, 0, 0, 30.0, 0, -150.0, 1010, 0, 0, 0).ho, limit.ho);
}

// ---------------------------------------------------------------------------
// Computed altitude and azimuth
// ---------------------------------------------------------------------------

TEST(HcAz, SixHoursFromTheMeridian)
{
    double lha, hc, zn;
    HcAz(45.0, 0.0, 20.0, 90.0, lha, hc, zn);
    EXPECT_EQ(lha, 90.0);
    EXPECT_NEAR(hc, 13.9954, 5e-5);
    EXPECT_NEAR(zn, 284.43, 5e-3);
    double hc2;
    HcAz(45.0, 0.0, 20.0, 270.0, lha, hc2, zn);
    EXPECT_EQ(lha, 270.0);
    EXPECT_NEAR(hc2, hc, 1e-12);
    EXPECT_NEAR(zn, 75.57, 5e-3);
}

TEST(HcAz, LocalHourAngleAndQuadrant)
{
    double lha, hc, zn;
    HcAz(10.0, -20.0, 5.0, 10.0, lha, hc, zn);
    EXPECT_EQ(lha, 350.0);
    // South of the zenith, just west of the meridian: just above 180.
    HcAz(45.0, 0.0, 20.0, 0.1, lha, hc, zn);
    EXPECT_GT(zn, 180.0);
    EXPECT_LT(zn, 180.5);
    // Just east of it: just below 180.
    HcAz(45.0, 0.0, 20.0, 359.9, lha, hc, zn);
    EXPECT_LT(zn, 180.0);
    EXPECT_GT(zn, 179.5);
}

TEST(HcAz, MeridianZenithAndPoles)
{
    struct Case {
        double lat, dec, gha, hc, zn;
    } cases[] = {
        {45.0, 20.0, 0.0, 65.0, 180.0},   // upper transit south of zenith
        {45.0, 60.0, 0.0, 75.0, 0.0},     // upper transit north of zenith
        {45.0, 60.0, 180.0, 15.0, 0.0},   // lower transit
        {-33.0, -10.0, 0.0, 67.0, 0.0},   // southern latitude, body north
        {45.0, 45.0, 0.0, 90.0, 0.0},     // zenith
        {-20.0, -20.0, 0.0, 90.0, 0.0},   // zenith
        {90.0, 20.0, 123.0, 20.0, 180.0}, // north pole: everything south
        {-90.0, 20.0, 77.0, -20.0, 0.0},  // south pole: everything north
        {0.0, 0.0, 0.0, 90.0, 0.0},       // zenith on the equator
    };
    for (const Case& c : cases) {
        double lha, hc, zn;
        HcAz(c.lat, 0.0, c.dec, c.gha, lha, hc, zn);
        EXPECT_NEAR(hc, c.hc, 1e-9) << c.lat << " " << c.dec << " " << c.gha;
        EXPECT_NEAR(zn, c.zn, 1e-6) << c.lat << " " << c.dec << " " << c.gha;
        EXPECT_GE(zn, 0.0);
        EXPECT_LT(zn, 360.0);
    }
}

// Over a dense grid including the meridian, the zenith and the poles every
// output is finite and in range; away from the degenerate places Hc and the
// azimuth satisfy the spherical-triangle identities.
TEST(HcAz, DenseGridProperty)
{
    const double r = M_PI / 180.0;
    int checked = 0;
    for (double lat = -90.0; lat <= 90.0; lat += 7.5) {
        for (double dec = -90.0; dec <= 90.0; dec += 7.5) {
            for (double gha = 0.0; gha < 360.0; gha += 15.0) {
                for (double lon : {-180.0, -37.5, 0.0, 52.5}) {
                    double lha, hc, zn;
                    HcAz(lat, lon, dec, gha, lha, hc, zn);
                    ASSERT_TRUE(std::isfinite(lha) && std::isfinite(hc) &&
                                std::isfinite(zn))
                        << lat << " " << dec << " " << gha << " " << lon;
                    ASSERT_GE(lha, 0.0);
                    ASSERT_LT(lha, 360.0);
                    ASSERT_GE(hc, -90.0);
                    ASSERT_LE(hc, 90.0);
                    ASSERT_GE(zn, 0.0);
                    ASSERT_LT(zn, 360.0);

                    // cos(zenith distance) = sin lat sin dec + cos lat cos dec
                    // cos lha
                    const double cz = std::sin(lat * r) * std::sin(dec * r) +
                                      std::cos(lat * r) * std::cos(dec * r) *
                                          std::cos(lha * r);
                    EXPECT_NEAR(std::cos((90.0 - hc) * r), cz, 1e-12);

                    // Away from the zenith and the poles, the direction (hc,
                    // zn) is the body: its east and north components match
                    // those of the hour angle and declination.
                    if (std::fabs(std::fabs(lat) - 90.0) > 1e-6 &&
                        std::fabs(hc) < 89.9 &&
                        std::fabs(std::fabs(dec) - 90.0) > 1e-6) {
                        const double east =
                            -std::cos(dec * r) * std::sin(lha * r);
                        const double north =
                            std::cos(lat * r) * std::sin(dec * r) -
                            std::sin(lat * r) * std::cos(dec * r) *
                                std::cos(lha * r);
                        // (On the meridian the arc cosine resolves the azimuth
                        // to about 1e-8 radian.)
                        EXPECT_NEAR(std::cos(hc * r) * std::sin(zn * r), east,
                                    5e-8)
                            << lat << " " << dec << " " << lha;
                        EXPECT_NEAR(std::cos(hc * r) * std::cos(zn * r), north,
                                    5e-8)
                            << lat << " " << dec << " " << lha;
                        ++checked;
                    }
                }
            }
        }
    }
    EXPECT_GT(checked, 10000);
}

// ---------------------------------------------------------------------------
// Lunar distance and its clearing
// ---------------------------------------------------------------------------

TEST(LDist, Geometry)
{
    EXPECT_NEAR(LDist(0.0, 0.0, 10.0, 40.0), 30.0, 1e-12);
    EXPECT_NEAR(LDist(12.3, -40.1, 200.0, 317.5),
                LDist(-40.1, 12.3, 317.5, 200.0), 1e-12);
    EXPECT_NEAR(LDist(12.3, -40.1, 200.0, 317.5),
                LDist(12.3, -40.1, 250.0, 367.5), 1e-10);
    // Identical places: 0 to within the rounding of the cosine formula (a few
    // thousandths of an arcsecond), never undefined; opposite places 180.
    for (double dec = -89.0; dec <= 89.0; dec += 0.7) {
        const double d = LDist(dec, dec, 123.456 + dec, 123.456 + dec);
        ASSERT_GE(d, 0.0);
        ASSERT_LT(d, 3e-6) << dec;
        const double o = LDist(dec, -dec, dec, dec + 180.0);
        ASSERT_LE(o, 180.0);
        ASSERT_GT(o, 180.0 - 3e-6) << dec;
    }
    EXPECT_EQ(LDist(90.0, -90.0, 0.0, 0.0), 180.0);
}

// The clearing is exact for altitude shifts along the verticals: a pair of
// places moved in altitude only, cleared back, gives the distance of the
// unmoved pair.
TEST(Lunaclear, RecoversTheDistanceOfTheObservedPlaces)
{
    struct Case {
        double hom, znm, hob, znb, dhm, dhb;
    } cases[] = {
        {25.28, 100.0, 40.0, 230.0, -0.85, 0.02},
        {60.0, 10.0, 12.0, 300.0, -0.45, 0.07},
        {5.0, 170.0, 70.0, 175.0, -0.95, 0.0},
    };
    for (const Case& c : cases) {
        const double ham = c.hom + c.dhm;
        const double hab = c.hob + c.dhb;
        const double dgeo = angleBetween(c.hom, c.znm, c.hob, c.znb);
        const double dapp = angleBetween(ham, c.znm, hab, c.znb);
        // At the equator the flattening term vanishes.
        EXPECT_NEAR(
            Lunaclear(dapp, c.hom, c.hob, ham, hab, c.znm, c.znb, 0.9, 0.0),
            dgeo, 1e-9);
    }
}

TEST(Lunaclear, FlatteningTerm)
{
    const double dapp = 50.0, ho1 = 30.0, ho2 = 40.0;
    // Apparent altitudes equal to the observed ones: dapp plus the term.
    const double with =
        Lunaclear(dapp, ho1, ho2, ho1, ho2, 100.0, 230.0, 0.9, 45.0);
    const double term = with - dapp;
    EXPECT_NE(term, 0.0);
    EXPECT_LT(std::fabs(term), 0.0034 * 0.9);
    // It changes sign with the hemisphere.
    EXPECT_NEAR(
        Lunaclear(dapp, ho1, ho2, ho1, ho2, 100.0, 230.0, 0.9, -45.0) - dapp,
        -term, 1e-12);
    // It vanishes at the equator and the pole, for the Moon due north or
    // south and for both bodies on one azimuth.
    EXPECT_NEAR(Lunaclear(dapp, ho1, ho2, ho1, ho2, 100.0, 230.0, 0.9, 0.0),
                dapp, 1e-12);
    EXPECT_NEAR(Lunaclear(dapp, ho1, ho2, ho1, ho2, 100.0, 230.0, 0.9, 90.0),
                dapp, 1e-12);
    EXPECT_NEAR(Lunaclear(dapp, ho1, ho2, ho1, ho2, 0.0, 230.0, 0.9, 45.0),
                dapp, 1e-12);
    EXPECT_NEAR(Lunaclear(dapp, ho1, ho2, ho1, ho2, 180.0, 230.0, 0.9, 45.0),
                dapp, 1e-12);
    EXPECT_NEAR(Lunaclear(10.0, ho1, ho2, ho1, ho2, 120.0, 120.0, 0.9, 45.0),
                10.0, 1e-12);
}

TEST(Lunaclear, ZeroAndStraightDistancesAreFinite)
{
    // A cleared distance of 0: the flattening term has no direction and is
    // left out (the distance comes out 0 to within the rounding of the arc
    // cosine).
    EXPECT_NEAR(Lunaclear(0.0, 30.0, 30.0, 30.0, 30.0, 100.0, 130.0, 0.9, 45.0),
                0.0, 3e-6);
    EXPECT_NEAR(Lunaclear(0.0, 30.0, 30.0, 29.2, 30.0, 100.0, 130.0, 0.9, 45.0),
                Lunaclear(0.0, 30.0, 30.0, 29.2, 30.0, 100.0, 130.0, 0.9, 0.0),
                1e-12);
    const double tiny =
        Lunaclear(1e-9, 30.0, 30.0, 29.5, 29.5, 100.0, 100.0, 0.9, 45.0);
    EXPECT_TRUE(std::isfinite(tiny));
    EXPECT_GE(tiny, 0.0);
    const double straight =
        Lunaclear(180.0, 0.0, 0.0, 0.0, 0.0, 90.0, 270.0, 0.9, 45.0);
    EXPECT_TRUE(std::isfinite(straight));
    EXPECT_NEAR(straight, 180.0, 1e-6);
}

// LDist and Lunaclear over a dense grid of inputs, including identical
// places, altitudes of 0 and 90, the poles and tiny distances: always
// finite.
TEST(Lunaclear, DenseGridIsFinite)
{
    const double alts[] = {-1.0, 0.0, 0.5, 20.0, 45.0, 89.5, 90.0};
    const double dists[] = {0.0,  1e-12, 1e-6,       0.25,
                            30.0, 90.0,  179.999999, 180.0};
    const double azs[] = {0.0, 45.0, 90.0, 180.0, 270.0, 359.9};
    const double lats[] = {-90.0, -45.0, 0.0, 33.3, 90.0};
    for (double dapp : dists)
        for (double hm : alts)
            for (double hb : alts)
                for (double zm : azs)
                    for (double zb : azs)
                        for (double lat : lats) {
                            const double d =
                                Lunaclear(dapp, hm + 0.9, hb - 0.01, hm, hb, zm,
                                          zb, 0.9, lat);
                            ASSERT_TRUE(std::isfinite(d))
                                << dapp << " " << hm << " " << hb << " " << zm
                                << " " << zb << " " << lat;
                            const double e = Lunaclear(dapp, hm, hb, hm, hb, zm,
                                                       zb, 0.9, lat);
                            ASSERT_TRUE(std::isfinite(e));
                        }
    for (double d1 = -90.0; d1 <= 90.0; d1 += 5.0)
        for (double d2 = -90.0; d2 <= 90.0; d2 += 5.0)
            for (double ra = 0.0; ra < 360.0; ra += 10.0) {
                const double d = LDist(d1, d2, 123.4, 123.4 + ra);
                ASSERT_TRUE(std::isfinite(d));
                ASSERT_GE(d, 0.0);
                ASSERT_LE(d, 180.0);
                const double same = LDist(d1, d1, ra, ra);
                ASSERT_GE(same, 0.0);
                ASSERT_LT(same, 3e-6);
            }
}

// ---------------------------------------------------------------------------
// Sailings and dead reckoning
// ---------------------------------------------------------------------------

namespace {
void shift(double dist, double lat, double lon, double course, double& la,
           double& lo)
{
    shiftpos(0, dist, 0, 0, 0, 0, lat, lon, 0.0, course, la, lo);
}
} // namespace

TEST(Shiftpos, CoursesAndDirections)
{
    double la, lo;
    shift(120.0, 10.0, 20.0, 0.0, la, lo);
    EXPECT_NEAR(la, 12.0, 1e-9);
    EXPECT_NEAR(lo, 20.0, 1e-9);
    shift(120.0, 10.0, 20.0, 180.0, la, lo);
    EXPECT_NEAR(la, 8.0, 1e-9);
    EXPECT_NEAR(lo, 20.0, 1e-9);

    // Parallel sailing within 0.01 degree of 090, rhumb line outside it: both
    // give nearly the same longitude.
    double la1, lo1, la2, lo2;
    shift(60.0, 40.0, 0.0, 90.009, la1, lo1);
    shift(60.0, 40.0, 0.0, 90.02, la2, lo2);
    EXPECT_NEAR(lo1, 1.0 / cosd(40.0), 1e-4);
    EXPECT_NEAR(lo1, lo2, 1e-4);
    EXPECT_NEAR(la1, 40.0, 2e-4);
    shift(60.0, 40.0, 0.0, 270.0, la1, lo1);
    EXPECT_NEAR(lo1, -1.0 / cosd(40.0), 1e-9);

    // A negative distance runs the other way along the same course.
    shift(-30.0, 10.0, 20.0, 45.0, la1, lo1);
    shift(30.0, 10.0, 20.0, 225.0, la2, lo2);
    EXPECT_NEAR(la1, la2, 1e-9);
    EXPECT_NEAR(lo1, lo2, 1e-9);
    EXPECT_LT(la1, 10.0);

    // Course -90 runs 090, 450 runs 090, 720 runs north.
    shift(60.0, 0.0, 0.0, 90.0, la1, lo1);
    EXPECT_NEAR(lo1, 1.0, 1e-9);
    shift(60.0, 0.0, 0.0, -90.0, la2, lo2);
    EXPECT_EQ(lo2, lo1);
    shift(60.0, 0.0, 0.0, 450.0, la2, lo2);
    EXPECT_EQ(lo2, lo1);
    shift(60.0, 0.0, 0.0, 720.0, la2, lo2);
    EXPECT_NEAR(la2, 1.0, 1e-9);
    EXPECT_NEAR(lo2, 0.0, 1e-9);

    // Across the date line.
    shift(60.0, 0.0, 179.5, 90.0, la1, lo1);
    EXPECT_NEAR(lo1, -179.5, 1e-6);
    // Rhumb line across it as well.
    shift(120.0, 0.0, 179.5, 45.0, la1, lo1);
    EXPECT_LT(lo1, -178.0);
    EXPECT_GT(lo1, -180.0);
}

TEST(Shiftpos, RhumbLineAgreesWithMercatorSailing)
{
    // 45 degrees from 0/0 for 600 nautical miles: difference of latitude
    // 600 cos 45 / 60, difference of longitude equal to the meridional parts.
    double la, lo;
    shift(600.0, 0.0, 0.0, 45.0, la, lo);
    const double dlat = 10.0 * std::cos(M_PI / 4.0);
    EXPECT_NEAR(la, dlat, 1e-9);
    const double mp =
        std::log(std::tan(M_PI / 4.0 + dlat * M_PI / 360.0)) * 180.0 / M_PI;
    EXPECT_NEAR(lo, mp, 1e-9);
}

TEST(Shiftpos, TimeModeUsesFractionalHours)
{
    double la, lo;
    // 10:00 to 10:45 at 12 knots: 9 nautical miles.
    shiftpos(1, 999.0, 10, 0, 10, 45, 0.0, 0.0, 12.0, 0.0, la, lo);
    EXPECT_NEAR(la, 9.0 / 60.0, 1e-12);
    // 10:50 to 12:20 at -10 knots (speed taken absolute): 15 nautical miles.
    shiftpos(1, 999.0, 10, 50, 12, 20, 0.0, 0.0, -10.0, 0.0, la, lo);
    EXPECT_NEAR(la, 15.0 / 60.0, 1e-12);
}

TEST(Shiftpos, PolarStart)
{
    double la, lo;
    // The start latitude is limited to 89.
    shift(30.0, 89.5, 10.0, 0.0, la, lo);
    EXPECT_NEAR(la, 89.5, 1e-9);
    EXPECT_NEAR(lo, 10.0, 1e-9);
    shift(30.0, -89.9, 10.0, 180.0, la, lo);
    EXPECT_NEAR(la, -89.5, 1e-9);
    // A run to or beyond the pole hands back the raw latitude for the caller
    // to reject, with the start longitude.
    for (double course : {0.0, 10.0, 45.0, 350.0}) {
        shift(120.0, 89.5, 10.0, course, la, lo);
        EXPECT_GE(la, 90.0 - 1e-9 - 2.0 * (1.0 - cosd(course)));
        EXPECT_TRUE(std::isfinite(lo)) << course;
    }
    shift(120.0, 89.5, 10.0, 0.0, la, lo);
    EXPECT_NEAR(la, 91.0, 1e-9);
    EXPECT_EQ(lo, 10.0);
    shift(60.0, 89.0, 200.0, 0.0, la, lo);
    EXPECT_NEAR(la, 90.0, 1e-9);
    EXPECT_EQ(lo, -160.0);
    shift(180.0, -88.0, -20.0, 180.0, la, lo);
    EXPECT_NEAR(la, -91.0, 1e-9);
    EXPECT_EQ(lo, -20.0);
    // Ending a hair short of the pole.
    for (double course : {0.0, 0.5, 359.5}) {
        shift(60.0 - 1e-11, 89.0, 10.0, course, la, lo);
        EXPECT_LT(la, 90.0);
        EXPECT_TRUE(std::isfinite(lo)) << course;
        shift(60.0 - 1e-11, -89.0, 10.0, 180.0 + course, la, lo);
        EXPECT_GT(la, -90.0);
        EXPECT_TRUE(std::isfinite(lo)) << course;
    }
}

TEST(Bestver, DistancesAndCourses)
{
    struct Case {
        double lat2, x2, dist, course;
    } cases[] = {
        {1.0, 1.0, 84.8528, 45.0},   {-1.0, -1.0, 84.8528, 225.0},
        {1.0, -1.0, 84.8528, 315.0}, {-1.0, 1.0, 84.8528, 135.0},
        {0.0, 0.0, 0.0, 0.0},        {-1.0, 0.0, 60.0, 180.0},
        {1.0, 0.0, 60.0, 0.0},       {0.0, 359.0, 60.0, 270.0},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(bestver(1, 0.0, 0.0, c.lat2, c.x2, 1.0), c.dist, 5e-5)
            << c.lat2 << " " << c.x2;
        EXPECT_NEAR(bestver(2, 0.0, 0.0, c.lat2, c.x2, 1.0), c.course, 0.06)
            << c.lat2 << " " << c.x2;
    }
    // Along a parallel the course is 090 or 270 to within the 0.001-degree
    // floor on the latitude difference.
    EXPECT_NEAR(bestver(2, 0.0, 0.0, 0.0, 1.0, 1.0), 90.0 - 0.0573, 1e-3);
    EXPECT_NEAR(bestver(2, 0.0, 0.0, -1e-9, -1.0, 1.0), 270.0 - 0.0573, 1e-3);
    // Scaled longitudes: the departure is the longitude difference times k.
    const double k = 0.5;
    EXPECT_NEAR(bestver(1, 60.0, 10.0 * k, 60.0, 12.0 * k, k), 60.0, 1e-9);
    EXPECT_NEAR(bestver(1, 60.0, 179.0 * k, 60.0, -179.0 * k, k), 60.0, 1e-9);
}

TEST(Verspos, RunsAndStatus)
{
    double la, lo;
    // 10 knots for half a day: 120 nautical miles due north.
    EXPECT_EQ(verspos(2460000.0, 2460000.5, 10.0, 0.0, 10.0, 20.0, la, lo), 0);
    EXPECT_NEAR(la, 12.0, 1e-9);
    EXPECT_NEAR(lo, 20.0, 1e-9);
    // Less than a mile: no step.
    EXPECT_EQ(verspos(0.0, 1.0, -0.5, 45.0, 10.0, 20.0, la, lo), 0);
    EXPECT_EQ(la, 10.0);
    EXPECT_EQ(lo, 20.0);
    // Backwards in time: no step.
    EXPECT_EQ(verspos(1.0, 0.0, 10.0, 45.0, 10.0, 20.0, la, lo), 0);
    EXPECT_EQ(la, 10.0);
    // 2500 nautical miles: status 1, but the run is made.
    EXPECT_EQ(verspos(0.0, 0.0, -2500.0, 180.0, 30.0, 0.0, la, lo), 1);
    EXPECT_NEAR(la, 30.0 - 2500.0 / 60.0, 1e-9);
    // Due north from 89.5 over 60 nautical miles: status 2, about 90.5.
    EXPECT_EQ(verspos(0.0, 0.0, -60.0, 0.0, 89.5, 0.0, la, lo), 2);
    EXPECT_NEAR(la, 90.5, 1e-9);
    EXPECT_TRUE(std::isfinite(lo));
    // Due east at the equator across the date line.
    EXPECT_EQ(verspos(0.0, 0.0, -120.0, 90.0, 0.0, 179.5, la, lo), 0);
    EXPECT_NEAR(la, 0.0, 1e-9);
    EXPECT_NEAR(lo, -178.5, 1e-9);
    // Mid-latitude sailing: 60 nautical miles east at 60 N is 2 degrees.
    EXPECT_EQ(verspos(0.0, 0.0, -60.0, 90.0, 60.0, 0.0, la, lo), 0);
    EXPECT_NEAR(lo, 2.0, 1e-9);
}

TEST(Verspos, UnusableDistancesAndThePole)
{
    double la, lo;
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Not a distance: no run, status 1.
    EXPECT_EQ(verspos(0.0, inf, 10.0, 45.0, 10.0, 20.0, la, lo), 1);
    EXPECT_EQ(la, 10.0);
    EXPECT_EQ(lo, 20.0);
    EXPECT_EQ(verspos(0.0, nan, 10.0, 45.0, 10.0, 20.0, la, lo), 1);
    EXPECT_EQ(la, 10.0);
    EXPECT_EQ(verspos(0.0, 0.0, -1e300, 45.0, 10.0, 200.0, la, lo), 1);
    EXPECT_EQ(la, 10.0);
    EXPECT_EQ(lo, -160.0);
    EXPECT_EQ(verspos(0.0, 1e12, 10.0, 45.0, 10.0, 20.0, la, lo), 1);
    EXPECT_EQ(la, 10.0);
    // Across the pole on every course the longitude stays finite.
    for (double course = 0.0; course < 360.0; course += 15.0) {
        const int st = verspos(0.0, 0.0, -120.0, course, 89.5, 30.0, la, lo);
        EXPECT_TRUE(std::isfinite(la) && std::isfinite(lo)) << course;
        EXPECT_GT(lo, -180.0);
        EXPECT_LE(lo, 180.0);
        if (course == 0.0) {
            EXPECT_EQ(st, 2);
        }
    }
    // Steps whose mean latitude is the pole itself change no longitude.
    EXPECT_EQ(verspos(0.0, 0.0, -30.0, 90.0, 90.0, 10.0, la, lo), 2);
    EXPECT_EQ(lo, 10.0);
    EXPECT_NEAR(la, 90.0, 1e-12);
}
