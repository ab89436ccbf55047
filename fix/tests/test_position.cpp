// The position-line fix: the intersection of the two lines of position, the
// distance of the fix and the LUNAR RESULT page.
#include <gtest/gtest.h>

#include <cmath>

#include "fix/fix.h"
#include "foundations/foundations.h"
#include "navigator.h"
#include "session.h"
#include "skygen.h"

namespace {

// Distance of the plane point (x, y) from the line through (xi, yi) that is
// perpendicular to the azimuth zn, in degrees of arc.
double offline(double x, double y, double xi, double yi, double zn)
{
    return std::fabs((x - xi) * sind(zn) + (y - yi) * cosd(zn));
}

struct lopcase {
    const char* what;
    double lat1, lon1, zn1, lat2, lon2, zn2;
    int bad;
};

} // namespace

TEST(Lopfix, FixLiesOnBothLinesOrIsPointTwoWhenParallel)
{
    const lopcase cases[] = {
        {"general 60/61", 44.7, -17.2, 60.0, 44.9, -17.0, 61.0, 0},
        {"azimuth 0.2 is not east-west", 10.0, 20.0, 0.2, 10.5, 20.3, 90.0, 0},
        {"perpendicular 45/135", 44.7, -17.2, 45.0, 44.9, -17.0, 135.0, 0},
        {"perpendicular Moon 240, Sun 120", -10.5, -96.0, 240.0, -10.7, -96.2,
         120.0, 0},
        {"east-west 90/270 lines are parallel", 0.0, 0.0, 90.0, 0.5, 0.5, 270.0,
         1},
        {"both east-west 0/180", 44.7, -17.2, 0.0, 44.9, -17.0, 180.0, 1},
        {"nearly parallel 10/190.5", 44.7, -17.2, 10.0, 44.9, -17.0, 190.5, 1},
        {"same azimuth", 44.7, -17.2, 33.0, 44.9, -17.0, 33.0, 1},
    };
    for (const lopcase& c : cases) {
        SCOPED_TRACE(c.what);
        double fixlat, fixlon, k, x;
        int badlop = 3;
        int bad = lopfix(c.lat1, c.lon1, c.zn1, c.lat2, c.lon2, c.zn2, fixlat,
                         fixlon, k, x, badlop);
        EXPECT_EQ(bad, c.bad);
        EXPECT_EQ(badlop, 3 + c.bad);
        EXPECT_NEAR(k, cosd((c.lat1 + c.lat2) / 2.0), 1e-15);
        if (c.bad) {
            EXPECT_EQ(fixlat, c.lat2);
            EXPECT_NEAR(fixlon, c.lon2, 1e-12);
        } else {
            EXPECT_LT(offline(x, fixlat, c.lon1 * k, c.lat1, c.zn1), 1e-9);
            EXPECT_LT(offline(x, fixlat, c.lon2 * k, c.lat2, c.zn2), 1e-9);
            EXPECT_NEAR(fixlon, x / k, 1e-12);
        }
    }
}

TEST(Lopfix, EastWestLineMeetsNorthSouthLine)
{
    // Line 1 runs east-west (azimuth within 0.1 degree of north), line 2
    // north-south: the fix has the latitude of point 1, the longitude of
    // point 2.
    double fixlat, fixlon, k, x;
    int badlop = 0;
    EXPECT_EQ(lopfix(10.0, 20.0, 0.05, 10.5, 20.3, 90.0, fixlat, fixlon, k, x,
                     badlop),
              0);
    EXPECT_DOUBLE_EQ(fixlat, 10.0);
    EXPECT_NEAR(fixlon, 20.3, 1e-12);
    // The same with the lines swapped (line 2 east-west, azimuth 180.05).
    EXPECT_EQ(lopfix(10.5, 20.3, 270.0, 10.0, 20.0, 180.05, fixlat, fixlon, k,
                     x, badlop),
              0);
    EXPECT_DOUBLE_EQ(fixlat, 10.0);
    EXPECT_NEAR(fixlon, 20.3, 1e-12);
    EXPECT_EQ(badlop, 0);
}

TEST(Lopfix, LinesAcrossTheDateLine)
{
    // Two lines through the fix (10, 179.98); their intercept points lie on
    // either side of the date line.
    const double flat = 10.0, flon = 179.98, zn1 = 150.0, zn2 = 120.0;
    const double k = cosd(flat);
    const double m1 = tand(zn1 - 90.0), m2 = tand(zn2 - 90.0);
    const double lat1 = flat + 0.1, lon1 = lim180(flon + 0.1 * m1 / k);
    const double lat2 = flat - 0.1, lon2 = lim180(flon - 0.1 * m2 / k);
    ASSERT_LT(lon1, 0.0);
    ASSERT_GT(lon2, 0.0);
    double fixlat, fixlon, kk, x;
    int badlop = 0;
    EXPECT_EQ(
        lopfix(lat1, lon1, zn1, lat2, lon2, zn2, fixlat, fixlon, kk, x, badlop),
        0);
    EXPECT_NEAR(fixlat, flat, 1e-9);
    EXPECT_NEAR(fixlon, flon, 1e-9);
    // And with the points given the other way round.
    EXPECT_EQ(
        lopfix(lat2, lon2, zn2, lat1, lon1, zn1, fixlat, fixlon, kk, x, badlop),
        0);
    EXPECT_NEAR(fixlat, flat, 1e-9);
    EXPECT_NEAR(fixlon, flon, 1e-9);
}

TEST(Lopfix, FixLongitudeIsReducedIntoHalfOpenRange)
{
    // A plane longitude of -180.5 degrees is shown as 179.5.
    double fixlat, fixlon, k, x;
    int badlop = 0;
    lopfix(0.0, -179.5, 0.05, 0.2, -180.5, 90.0, fixlat, fixlon, k, x, badlop);
    EXPECT_NEAR(x / k, -180.5, 1e-12);
    EXPECT_NEAR(fixlon, 179.5, 1e-12);
}

namespace {

// A state as the Final page leaves it: renewed position (44.78, -17.19),
// line 1 east-west through it (intercept 0, azimuth 0), line 2 north-south
// at the given intercept east of it.
fixstate afterfinalpage(double icpt2)
{
    fixstate s;
    s.rec.worksight = s.rec.sight1;
    s.fix.drlat = 44.78;
    s.fix.drlon = -17.19;
    s.rec.icpt1 = 0.0;
    s.rec.zn1 = 0.0;
    s.red.icpt = icpt2;
    s.red.zn = 90.0;
    s.rec.sda1 = 15.7;
    s.red.jde = 2457921.6655392;
    s.set.deltat = 68.59;
    return s;
}

std::string fixpage(fixstate& s)
{
    testing::internal::CaptureStdout();
    stage next = dofix(s);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(next, stage::FinalMenu);
    return out;
}

} // namespace

TEST(LunarResult, FixAndItsDistanceFromTheRenewedPosition)
{
    fixstate s = afterfinalpage(3.0);
    const std::string p = fixpage(s);
    // The fix lies 3 miles east of the renewed position.
    EXPECT_NEAR(s.fix.fixlat, 44.78, 1e-12);
    EXPECT_NEAR(s.fix.fixlon, -17.19 + 3.0 / 60.0 / cosd(44.78), 1e-9);
    EXPECT_NEAR(s.fix.fixerr, 3.0, 1e-9);
    EXPECT_EQ(s.rec.icpt2, 3.0);
    EXPECT_EQ(s.rec.zn2, 90.0);
    EXPECT_EQ(s.rec.worksight.latdeg, 44);
    EXPECT_NEAR(s.rec.worksight.latmin, 46.8, 1e-9);
    EXPECT_EQ(s.rec.worksight.londeg, -17);
    EXPECT_TRUE(has(p,
                    "   Astro-Navigation by  LUNAR DISTANCE\n"
                    " ~~~~~~~~~~~~~~~ LUNAR RESULT ~~~~~~~~~~~~~\n"
                    " Year: 2017   Month: 6   Day: 17\n"
                    " ==> TIME-UTC: 3h 57m 14s, Delta_T: 68.59\n"
                    " JulianDay [incl.Delta_T]= 2457921.6655392\n"
                    " Temperature= 16.1C  Pressure= 1026.4hPa\n"
                    " MOON: SDa= 15.70', Planet= Venus\n"
                    " Final Position Error =  3.00 naut. miles\n"
                    "\n ==> Approximate POSITION Fixed:\n"
                    "    Latitude  =   44 deg 46.80' \n"))
        << p;
    EXPECT_FALSE(has(p, "SUN_R/S"));
    EXPECT_FALSE(has(p, "Lunar Dist."));
    EXPECT_FALSE(has(p, "!!!"));
}

TEST(LunarResult, FixAcrossTheDateLine)
{
    // Renewed position just west of the date line, the fix 3 miles east of
    // it, beyond the date line.
    fixstate s = afterfinalpage(3.0);
    s.fix.drlon = 179.99;
    fixpage(s);
    EXPECT_NEAR(s.fix.fixlon, 179.99 + 3.0 / 60.0 / cosd(44.78) - 360.0, 1e-9);
    EXPECT_NEAR(s.fix.fixerr, 3.0, 1e-9);
    // And the other way round: line 2 west of the renewed position.
    s = afterfinalpage(-3.0);
    s.fix.drlon = -179.99;
    fixpage(s);
    EXPECT_NEAR(s.fix.fixlon, -179.99 - 3.0 / 60.0 / cosd(44.78) + 360.0, 1e-9);
    EXPECT_NEAR(s.fix.fixerr, 3.0, 1e-9);
}

TEST(LunarResult, ConditionalLinesOfThePage)
{
    // Convergence below 0.1 mile.
    {
        fixstate s = afterfinalpage(0.0999);
        std::string p = fixpage(s);
        EXPECT_TRUE(has(p, " ==> POSITION has CONVERGED:\n"));
        EXPECT_TRUE(has(p, " This is actual POSITION, deviat.< 0.1nm\n"));
        s = afterfinalpage(0.1001);
        p = fixpage(s);
        EXPECT_TRUE(has(p, " ==> Approximate POSITION Fixed:\n"));
        EXPECT_FALSE(has(p, "actual POSITION"));
    }
    // Sunrise line while the second intercept is under one mile.
    for (double icpt : {-0.99, 0.99, 1.0, -1.0}) {
        fixstate s = afterfinalpage(icpt);
        EXPECT_EQ(has(fixpage(s), " SUN_R/S(Az)="), std::fabs(icpt) < 1.0)
            << icpt;
    }
    // St. Hilaire: 10 miles for each degree of the Moon's zenith distance.
    for (double icpt : {9.9, 10.1}) {
        fixstate s = afterfinalpage(icpt);
        s.rec.sight1.hsdeg = 89;
        EXPECT_EQ(has(fixpage(s), " ?? Displacement too big, St. Hilaire?\n"),
                  icpt > 10.0)
            << icpt;
    }
    // After a later lunar pass the distances are shown; a star by name; bad
    // intersections of this fix are reported and then forgotten.
    {
        fixstate s = afterfinalpage(2.0);
        s.lunar.ldloop = 1;
        s.lunar.ldtrue = 48.5;
        s.lunar.ldclear = 48.25;
        s.rec.sight2.body = 8;
        s.rec.worksight.star = 47;
        s.badlop = 1;
        std::string p = fixpage(s);
        EXPECT_TRUE(has(p,
                        " MOON: SDa= 15.70', Star= 47 > Regulus \n"
                        " Lunar Dist. measured = 48 deg 7.0'\n"
                        " Lunar Dist. (Almanac)= 48 deg 30' 0.00''\n"
                        " LUNAR DIST. CLEARED  = 48 deg 15' 0.00''\n"))
            << p;
        EXPECT_TRUE(has(p,
                        " !!! Observations not independent !!!\n"
                        " !!! Result probably not good !!!\n\n"));
        EXPECT_EQ(s.badlop, 0);
    }
}

TEST(LunarResult, InterceptPointBeyondThePoleRestartsWithTheDistanceAskedAgain)
{
    // Near the south pole (89 S, 0 E) with the Moon and Achernar both read
    // 3 degrees too low: both intercept points lie beyond the pole.
    navsight n;
    n.latdeg = -89;
    n.latmin = 0.0;
    n.londeg = 0;
    n.lonmin = 0.0;
    n.body2 = 8;
    n.star = 1;
    makereadings(n, 2017, 6, 17, 3, 57, 14, -89.0, 0.0, -3.0, -3.0);
    workdir w;
    testsupport::LiveChild p = liveprog(w);
    p.type(scriptsights(n) + "\n\n" + scriptdistance(n));
    ASSERT_TRUE(p.waitNext("\n !!! ERROR: Latitude1/2 > 89= ", 20));
    ASSERT_TRUE(p.waitNext("\n restart the program!\n", 5));
    // After the wait: sight 1 from its file again (EXAMPLE page), and once
    // both sights are entered the lunar distance is asked again.
    p.type("\n");
    ASSERT_TRUE(p.waitNext("E X A M P L E", 5));
    p.type(scriptsights(n).substr(3) + "\n\n");
    EXPECT_TRUE(p.waitNext(" ==> Enter LUNAR DISTANCE now:", 10));
    session r = p.finish(10);
    EXPECT_EQ(countof(r.out, "LUNAR RESULT"), 0);
}

namespace {

// A place from which two bodies stand in the same vertical: on the great
// circle through their geographical positions, `beyond` degrees past the
// first one, away from the second.
void samevertical(const bodyplace& a, const bodyplace& b, double beyond,
                  double& lat, double& lon)
{
    auto vec = [](double dec, double gha, double v[3]) {
        v[0] = cosd(dec) * cosd(-gha);
        v[1] = cosd(dec) * sind(-gha);
        v[2] = sind(dec);
    };
    double m[3], v[3], u[3];
    vec(a.dec, a.gha, m);
    vec(b.dec, b.gha, v);
    const double d = m[0] * v[0] + m[1] * v[1] + m[2] * v[2];
    for (int i = 0; i < 3; ++i) u[i] = -(v[i] - d * m[i]);
    const double n = std::sqrt(u[0] * u[0] + u[1] * u[1] + u[2] * u[2]);
    double o[3];
    for (int i = 0; i < 3; ++i)
        o[i] = cosd(beyond) * m[i] + sind(beyond) * u[i] / n;
    lat = std::asin(o[2]) * 180.0 / 3.141592653589793;
    lon = std::atan2(o[1], o[0]) * 180.0 / 3.141592653589793;
}

} // namespace

TEST(LunarResult, BodiesInOneVerticalGiveABadIntersection)
{
    // The Moon and Venus at the built-in time, seen from where both stand
    // at the same azimuth: the lines of position are parallel.
    const double dt = deltatime(2017, 1);
    bodyplace pm = placeof(2, 0, 1, dt, 2017, 6, 17, 3, 57, 14);
    bodyplace pv = placeof(4, 0, 1, dt, 2017, 6, 17, 3, 57, 14);
    double lat, lon;
    samevertical(pm, pv, 25.0, lat, lon);
    navsight n;
    int ideg, imin, imr, isr;
    double dm, ds;
    cxangle(lat, ideg, imin, imr, isr, dm, ds);
    n.latdeg = ideg;
    n.latmin = dm;
    cxangle(lon, ideg, imin, imr, isr, dm, ds);
    n.londeg = ideg;
    n.lonmin = dm;
    makereadings(n, 2017, 6, 17, 3, 57, 14, n.latdeg + n.latmin / 60.0,
                 n.londeg + n.lonmin / 60.0);
    workdir w;
    testsupport::LiveChild p = liveprog(w);
    p.type(scriptsights(n) + "\n\n" + scriptdistance(n));
    // The error waits even in automatic mode; the page then warns.
    ASSERT_TRUE(
        p.waitNext("\n!!! ERROR 4, bad intersection of position lines!\n", 20));
    p.type("\n");
    ASSERT_TRUE(p.waitNext(" ~~~~~~~~~~~~~~~ LUNAR RESULT ~~~~~~~~~~~~~\n", 5));
    ASSERT_TRUE(
        p.waitNext(" !!! Observations not independent !!!\n"
                   " !!! Result probably not good !!!\n\n",
                   5));
    session r = p.finish(10);
    EXPECT_EQ(r.code, 1); // end of input at the next wait
}
