// The lunar-distance dialogue's azimuth test and side report, and the end of
// a later pass's time correction, end to end with the real program. The
// sights are real: the navigator is placed where the Moon and a star stand
// at the azimuths wanted, and reads the altitudes found there.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fix/fix.h"
#include "navigator.h"
#include "session.h"
#include "skygen.h"

namespace {

// The built-in instant of the sights.
const int Y = 2017, MO = 6, D = 17, H = 3, MI = 57, S = 14;

// A number as the program reads it back from the typed answer.
double typed(double x) { return std::strtod(numtext(x).c_str(), nullptr); }

// The navigator's position fields for a decimal position.
void setposition(navsight& n, double lat, double lon)
{
    n.latdeg = static_cast<int>(lat);
    n.latmin = typed((lat - n.latdeg) * 60.0);
    n.londeg = static_cast<int>(lon);
    n.lonmin = typed((lon - n.londeg) * 60.0);
}

// The assumed position the program forms from the typed fields.
void programpos(const navsight& n, double& lat, double& lon)
{
    lat = n.latdeg + n.latmin / 60.0;
    lon = lim180(norm360(n.londeg + n.lonmin / 60.0));
}

struct sky {
    bodyplace moon, star;
};

sky skyof(int star)
{
    const double dt = deltatime(Y, 1);
    return {placeof(2, 0, 1, dt, Y, MO, D, H, MI, S),
            placeof(8, star, 1, dt, Y, MO, D, H, MI, S)};
}

// Azimuths and altitudes of both bodies at a position.
void azalt(const sky& k, double lat, double lon, double& zm, double& zs,
           double& hm, double& hs)
{
    double lha;
    HcAz(lat, lon, k.moon.dec, k.moon.gha, lha, hm, zm);
    HcAz(lat, lon, k.star.dec, k.star.gha, lha, hs, zs);
}

// A position where the Moon stands at azimuth zmoon and the star at zstar,
// both between 5 and 85 degrees high: the best point of a 2-degree grid,
// refined by Newton's method. False when there is none.
bool placefor(const sky& k, double zmoon, double zstar, double& lat,
              double& lon)
{
    auto miss = [&](double la, double lo, double& f1, double& f2) {
        double zm, zs, hm, hs;
        azalt(k, la, lo, zm, zs, hm, hs);
        f1 = std::remainder(zm - zmoon, 360.0);
        f2 = std::remainder(zs - zstar, 360.0);
        return hm > 5 && hm < 85 && hs > 5 && hs < 85;
    };
    double best = 5.0, la = 0, lo = 0;
    for (double a = -64; a <= 64; a += 2) {
        for (double b = -180; b < 180; b += 2) {
            double f1, f2;
            if (miss(a, b, f1, f2) && std::fabs(f1) + std::fabs(f2) < best) {
                best = std::fabs(f1) + std::fabs(f2);
                la = a;
                lo = b;
            }
        }
    }
    if (best >= 5.0) return false;
    for (int i = 0; i < 50; ++i) {
        const double h = 1e-6;
        double f1, f2, a1, a2, b1, b2;
        miss(la, lo, f1, f2);
        if (std::fabs(f1) < 1e-11 && std::fabs(f2) < 1e-11) break;
        miss(la + h, lo, a1, a2);
        miss(la, lo + h, b1, b2);
        const double j11 = (a1 - f1) / h, j12 = (b1 - f1) / h;
        const double j21 = (a2 - f2) / h, j22 = (b2 - f2) / h;
        const double det = j11 * j22 - j12 * j21;
        if (det == 0.0) return false;
        la += (-f1 * j22 + f2 * j12) / det;
        lo = lim180(norm360(lo + (-f2 * j11 + f1 * j21) / det));
    }
    double f1, f2;
    const bool high = miss(la, lo, f1, f2);
    lat = la;
    lon = lo;
    return high && std::fabs(la) < 65 && std::fabs(f1) < 1e-9 &&
           std::fabs(f2) < 1e-9;
}

// The readings of a navigator at the position found for the two azimuths,
// with a star of the catalogue as second body. With `exact` the typed
// position is nudged until the difference of the two azimuths is exactly
// that of the table: the program forms the same position from the same
// typed text and reduces it with the same functions, so it meets the very
// same double.
bool sightsfor(double zmoon, double zstar, bool exact, navsight& n, double& zm,
               double& zs)
{
    for (int star = 0; star < 58; ++star) {
        const sky k = skyof(star);
        double lat, lon;
        if (!placefor(k, zmoon, zstar, lat, lon)) continue;
        n = navsight{};
        n.body2 = 8;
        n.star = star;
        setposition(n, lat, lon);
        double hm, hs, la, lo;
        const double want = azdiff(zmoon, zstar);
        bool hit = !exact;
        // Steps of the last typed digit of the minutes of latitude and of
        // longitude move the azimuths by about 1e-12 degree.
        const double latmin0 = n.latmin, lonmin0 = n.lonmin;
        for (int j = 0; !hit && j < 400; ++j) {
            n.lonmin = typed(lonmin0 + j * 1e-9);
            for (int i = -300; !hit && i <= 300; ++i) {
                n.latmin = typed(latmin0 + i * 1e-10);
                programpos(n, la, lo);
                azalt(k, la, lo, zm, zs, hm, hs);
                hit = azdiff(zm, zs) == want;
            }
        }
        if (!hit) continue;
        programpos(n, la, lo);
        azalt(k, la, lo, zm, zs, hm, hs);
        gensight g1 =
            sextantalt(2, k.moon, la, lo, n.ic, n.eye, n.temp, n.press);
        gensight g2 =
            sextantalt(8, k.star, la, lo, n.ic, n.eye, n.temp, n.press);
        n.hs1deg = static_cast<int>(std::floor(g1.hs));
        n.hs1min = (g1.hs - n.hs1deg) * 60.0;
        n.hs2deg = static_cast<int>(std::floor(g2.hs));
        n.hs2min = (g2.hs - n.hs2deg) * 60.0;
        return true;
    }
    return false;
}

} // namespace

TEST(Azimuths, DifferenceOfTheTwoSights)
{
    // Moon and star azimuths; the error at 150 degrees or more of the
    // smaller angle between them, across north as well; otherwise the
    // dialogue goes on to the side of the second body.
    struct row {
        double zmoon, zstar;
        bool exact;
        bool error;
    } const rows[] = {
        {100, 130, false, false},   {350, 10, false, false},
        {10, 350, false, false},    {100, 250, true, true}, // exactly 150
        {100, 249.9, false, false}, {250, 100.1, false, false},
    };
    std::vector<std::string> scripts;
    std::vector<double> zms, zss;
    for (const row& r : rows) {
        navsight n;
        double zm = 0, zs = 0;
        ASSERT_TRUE(sightsfor(r.zmoon, r.zstar, r.exact, n, zm, zs))
            << r.zmoon << " / " << r.zstar;
        if (r.exact) {
            ASSERT_EQ(azdiff(zm, zs), azdiff(r.zmoon, r.zstar));
        }
        zms.push_back(zm);
        zss.push_back(zs);
        // Both sights, then the limb and the wait after the report.
        scripts.push_back(scriptsights(n) + "\n\n" + "1\n\n");
    }
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 20);
    for (size_t i = 0; i < runs.size(); ++i) {
        const row& r = rows[i];
        const std::string& out = runs[i].out;
        SCOPED_TRACE(std::to_string(r.zmoon) + " / " + std::to_string(r.zstar));
        ASSERT_FALSE(runs[i].timedout);
        // The sights were reduced at the azimuths computed here.
        char az[80];
        (void)std::snprintf(az, sizeof az, " ==> Azimut   = %6.2f degrees\n",
                            zms[i]);
        EXPECT_NE(out.find(az), std::string::npos);
        (void)std::snprintf(az, sizeof az, " ==> Azimut   = %6.2f degrees\n",
                            zss[i]);
        EXPECT_NE(out.find(az), std::string::npos);
        const size_t ask = out.find(" Which Limb of Moon? 1=NEAR 2=FAR:");
        ASSERT_NE(ask, std::string::npos);
        const size_t err = out.find("\n !!! ERROR: Diff. Azimut1,2 too big: ");
        if (r.error) {
            ASSERT_NE(err, std::string::npos);
            char expect[200];
            (void)std::snprintf(expect, sizeof expect,
                                "\n !!! ERROR: Diff. Azimut1,2 too big: %f %f\n"
                                " hit ENTER to restart!\n",
                                zms[i], zss[i]);
            EXPECT_EQ(out.substr(err, std::string(expect).size()), expect);
            EXPECT_EQ(out.find("To which side of Moon?"), std::string::npos);
            // A new start from sight 1 outside automatic mode.
            EXPECT_NE(out.find("E X A M P L E", err), std::string::npos);
        } else {
            EXPECT_EQ(err, std::string::npos);
            EXPECT_NE(out.find("  of MOON!\n To which side of Moon? 1=EAST "
                               "2=WEST:\n",
                               ask),
                      std::string::npos);
        }
    }
}

TEST(SideOfTheSecondBody, OfferedFromTheEphemerisLeadsToTheTruth)
{
    // Sights taken at a true instant and position, entered four minutes
    // early and some miles off, with the side question answered by ENTER
    // alone. The side the program offers must be the sky's: EAST when the
    // distance shrinks with time, WEST when it grows. Each row also states
    // what makes it telling, and the test checks that claim at the truth:
    // the sign of the plain azimuth difference Moon minus body (the old
    // rule, which is wrong for some rows), azimuths on both sides of north,
    // right ascensions on both sides of 0. The distance of every row changes
    // by at least 0.3 degree an hour: where it hardly changes, a lunar
    // distance cannot give the time closely. A row with `farhours` enters
    // the same instant with that many hours turned into minutes: hour
    // h - farhours, minute (mi - 4) + 60 * farhours. Its minute lies within
    // ten of the largest whole number, so the trend of the distance is taken
    // over the ten minutes before the sights; the side offered must be the
    // one offered for the same instant with the minutes carried into the
    // hours.
    struct row {
        int y, mo, d, h, mi;
        double lat, lon;
        int body, star;
        int side;   // +1 EAST, -1 WEST
        int azrule; // sign of zn(Moon) - zn(body)
        bool aznorth, razero;
        int farhours = 0;
    } const rows[] = {
        {2021, 3, 16, 17, 11, 46.426, 18.535, 5, 0, 1, 1, false, false},
        {2004, 5, 26, 4, 21, 44.196, 134.986, 7, 0, -1, -1, false, false},
        {2012, 4, 5, 13, 55, 32.953, 74.020, 5, 0, -1, 1, false, false},
        {2016, 1, 25, 4, 36, -38.805, -62.378, 6, 0, 1, -1, false, false},
        {2014, 9, 27, 9, 41, -30.393, 9.756, 0, 0, -1, 1, false, false},
        {2001, 10, 28, 8, 22, -23.641, -108.267, 7, 0, 1, 1, false, false},
        {2005, 7, 16, 12, 14, -59.259, 86.856, 6, 0, -1, -1, true, false},
        {2012, 6, 16, 9, 12, -10.184, 30.322, 0, 0, 1, 1, true, false},
        {2019, 7, 20, 13, 46, -12.834, 165.092, 8, 11, 1, 1, false, true},
        {2028, 2, 28, 17, 51, -32.723, -35.972, 8, 7, -1, 1, false, true},
        // The first row's instant entered as -35791377 h 2147483647 min
        // (60 * 35791394 = 2147483640).
        {2021, 3, 16, 17, 11, 46.426, 18.535, 5, 0, 1, 1, false, false,
         35791394},
    };
    std::vector<std::string> scripts;
    for (const row& r : rows) {
        SCOPED_TRACE(std::to_string(r.y) + "-" + std::to_string(r.mo) + "-" +
                     std::to_string(r.d) + " +" + std::to_string(r.farhours) +
                     " h");
        const double dt = deltatime(r.y, 1);
        const bodyplace pm = placeof(2, 0, 1, dt, r.y, r.mo, r.d, r.h, r.mi, 0);
        const bodyplace p2 =
            placeof(r.body, r.star, 1, dt, r.y, r.mo, r.d, r.h, r.mi, 0);
        double lha, hm, hb, zm, zb;
        HcAz(r.lat, r.lon, pm.dec, pm.gha, lha, hm, zm);
        HcAz(r.lat, r.lon, p2.dec, p2.gha, lha, hb, zb);
        EXPECT_EQ(zm - zb > 0.0 ? 1 : -1, r.azrule);
        EXPECT_EQ(azdiff(zm, 0.0) < 60.0 && azdiff(zb, 0.0) < 60.0 &&
                      (zm < 180.0) != (zb < 180.0),
                  r.aznorth);
        const double ram = norm360(pm.ra), ra2 = norm360(p2.ra);
        EXPECT_EQ(azdiff(ram, 0.0) < 30.0 && azdiff(ra2, 0.0) < 30.0 &&
                      (ram < 180.0) != (ra2 < 180.0),
                  r.razero);

        navsight n;
        n.year = r.y;
        n.month = r.mo;
        n.day = r.d;
        n.hour = r.h - r.farhours;
        n.minute = (r.mi - 4) + 60 * r.farhours;
        EXPECT_EQ(n.minute > INT_MAX - 10, r.farhours != 0);
        n.second = 0;
        setposition(n, r.lat + 0.1, r.lon - 0.1);
        n.body2 = r.body;
        n.star = r.star;
        n.ic = 0.7;
        n.eye = 3.0;
        makereadings(n, r.y, r.mo, r.d, r.h, r.mi, 0, r.lat, r.lon);
        EXPECT_EQ(n.sideanswer, r.side == 1 ? 1.0 : 2.0);
        n.sidebyenter = true;
        scripts.push_back(scriptrun(n));
    }
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 60);
    for (size_t i = 0; i < runs.size(); ++i) {
        const row& r = rows[i];
        SCOPED_TRACE(std::to_string(r.y) + "-" + std::to_string(r.mo) + "-" +
                     std::to_string(r.d) + " +" + std::to_string(r.farhours) +
                     " h");
        const session& run = runs[i];
        ASSERT_FALSE(run.timedout);
        EXPECT_EQ(run.code, 0);
        const bool east = r.side == 1;
        EXPECT_NE(run.out.find(sideoffered(east)), std::string::npos);
        EXPECT_EQ(run.out.find("time correction failed"), std::string::npos);
        const lunarresult res = lastresult(run.out);
        ASSERT_TRUE(res.found);
        EXPECT_TRUE(res.converged);
        EXPECT_LE(std::fabs(res.hours() - r.h - r.mi / 60.0) * 3600.0, 1.0)
            << res.hour << " h " << res.minute << " min " << res.second << " s";
        EXPECT_LT(nmapart(res.lat(), res.lon(), r.lat, r.lon), 0.1);
    }
}

TEST(TimeCorrection, LaterPassEndsAfterItsFirstCycleWhenTheTimeHasSettled)
{
    // Moon and Sun taken at 2017-06-17 08:00:00 UTC at 44 deg 46.99' N
    // 17 deg 11.60' W and entered with that time and position; the measured
    // distance is read a little off, so that a pass starting at 08:00:00
    // corrects the time by `shift` seconds in its first cycle. Below 0.504 s
    // (0.00014 h) the pass ends there and its time rounds back to 08:00:00.
    // Above, the cycles go on; the instant of each cycle keeps whole seconds
    // (cut), so a cycle repeated within the same second adds the same
    // correction again: 0.9 s becomes 1.8 s before the next second's
    // ephemerides turn it, and the following pass brings the time back.
    struct row {
        double shift;
        int firstlater, last; // seconds after 08:00:00
    } const rows[] = {{0.45, 0, 0}, {0.56, 1, 1}, {0.9, 2, 1}};
    std::vector<std::string> scripts;
    for (const row& r : rows) {
        navsight n;
        n.hour = 8;
        n.minute = 0;
        n.second = 0;
        n.latmin = 46.99;
        n.lonmin = -11.6;
        n.body2 = 0;
        n.ic = 0.7;
        n.eye = 3.0;
        makereadings(n, 2017, 6, 17, 8, 0, 0, 44.0 + 46.99 / 60.0,
                     -(17.0 + 11.6 / 60.0));
        const double side = n.sideanswer < 1.5 ? 1.0 : -1.0;
        // t1 = t0 - side * 1.8 h/deg * (cleared - computed distance).
        n.ldmin -= r.shift / 3600.0 / (1.8 * side) * 60.0;
        scripts.push_back(scriptrun(n));
    }
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 60);
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(rows[i].shift);
        const std::string& out = runs[i].out;
        ASSERT_FALSE(runs[i].timedout);
        EXPECT_EQ(runs[i].code, 0);
        // The first pass cuts the seconds: 08:00:00 either way.
        EXPECT_NE(out.find(" NEW TIME = 8 hours 0 min 0 sec\n"),
                  std::string::npos);
        // Seconds after 08:00:00 on each LUNAR RESULT page, in order: the
        // first page follows the first pass, the second the first later one.
        std::vector<int> secs;
        for (size_t q = out.find(" ==> TIME-UTC: "); q != std::string::npos;
             q = out.find(" ==> TIME-UTC: ", q + 1)) {
            int h = 0, m = 0, s = 0;
            std::sscanf(out.c_str() + q, " ==> TIME-UTC: %dh %dm %ds", &h, &m,
                        &s);
            secs.push_back(h * 3600 + m * 60 + s - 8 * 3600);
        }
        ASSERT_GE(secs.size(), 31u);
        EXPECT_EQ(secs[0], 0);
        EXPECT_EQ(secs[1], rows[i].firstlater);
        EXPECT_EQ(secs.back(), rows[i].last);
        EXPECT_TRUE(lastresult(out).converged);
        EXPECT_EQ(out.find("not settled"), std::string::npos);
        EXPECT_NE(out.find(" LUNAR DIST. CLEARED  = "), std::string::npos);
    }
    // Settled at once in every pass: every page keeps the entered time.
    EXPECT_EQ(countof(runs[0].out, " ==> TIME-UTC: 8h 0m 0s,"),
              countof(runs[0].out, " LUNAR RESULT "));
}
