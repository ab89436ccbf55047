// Reduction of one sight and its pages; the small computing helpers of the
// reduction and the lunar pass.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "fix/fix.h"
#include "navigator.h"
#include "session.h"
#include "skygen.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

TEST(reducecalc, ApparentAltitudeOfTheCentre)
{
    // hs 30, ic 1.2', dip 2.4', semi-diameter 15': the lower limb lies below
    // the centre, the upper limb above it; planets and stars have none.
    const double base = 30.0 + 1.2 / 60.0 - 2.4 / 60.0;
    EXPECT_DOUBLE_EQ(apparentalt(0, 30.0, 1.2, 2.4, 15.0), base + 0.25);
    EXPECT_DOUBLE_EQ(apparentalt(2, 30.0, 1.2, 2.4, 15.0), base + 0.25);
    EXPECT_DOUBLE_EQ(apparentalt(1, 30.0, 1.2, 2.4, 15.0), base - 0.25);
    EXPECT_DOUBLE_EQ(apparentalt(3, 30.0, 1.2, 2.4, 15.0), base - 0.25);
    EXPECT_DOUBLE_EQ(apparentalt(4, 30.0, 1.2, 2.4, 15.0), base);
    EXPECT_DOUBLE_EQ(apparentalt(8, 30.0, 1.2, 2.4, 15.0), base);
}

TEST(reducecalc, EquationOfTimeFields)
{
    struct {
        double e;
        int m;
        double s;
    } const cases[] = {{-0.005, 0, -18.0},
                       {-0.105, -6, 18.0},
                       {0.105, 6, 18.0},
                       {0.005, 0, 18.0},
                       {0.0, 0, 0.0}};
    for (auto& c : cases) {
        int m;
        double s;
        eotfields(c.e, m, s);
        EXPECT_EQ(m, c.m) << c.e;
        EXPECT_NEAR(s, c.s, 1e-9) << c.e;
    }
}

TEST(reducecalc, LunarPassHelpers)
{
    // Hours of a later pass: seconds rounded without carry, negatives kept.
    struct {
        double t;
        int h, m, s;
    } const times[] = {{3.9999, 3, 59, 60},
                       {-0.51, 0, -30, -35},
                       {25.5, 25, 30, 0},
                       {8.0, 8, 0, 0}};
    for (auto& c : times) {
        int h, m, s;
        hourfields(c.t, h, m, s);
        EXPECT_EQ(h, c.h) << c.t;
        EXPECT_EQ(m, c.m) << c.t;
        EXPECT_EQ(s, c.s) << c.t;
    }
    // The smaller angle between two azimuths.
    EXPECT_DOUBLE_EQ(azdiff(100, 130), 30.0);
    EXPECT_DOUBLE_EQ(azdiff(350, 10), 20.0);
    EXPECT_DOUBLE_EQ(azdiff(10, 350), 20.0);
    EXPECT_DOUBLE_EQ(azdiff(100, 250), 150.0);
    EXPECT_NEAR(azdiff(100, 249.9), 149.9, 1e-12);
    // The apparent distance: near limb (1 and 1.5) adds the Moon's
    // semi-diameter, far limb subtracts it; the Sun's is always added.
    EXPECT_DOUBLE_EQ(ldapparent(48.0, 1.2, 15.0, 1.0, 0.0), 48.0 + 16.2 / 60.0);
    EXPECT_DOUBLE_EQ(ldapparent(48.0, 1.2, 15.0, 1.5, 0.0), 48.0 + 16.2 / 60.0);
    EXPECT_DOUBLE_EQ(ldapparent(48.0, 1.2, 15.0, 2.0, 0.0), 48.0 - 13.8 / 60.0);
    EXPECT_DOUBLE_EQ(ldapparent(48.0, 1.2, 15.0, 2.0, 16.0), 48.0 + 2.2 / 60.0);
}

namespace {

// A state as a reduction of sight 1 (the Moon) leaves it.
fixstate reduced()
{
    fixstate s;
    s.worksight = s.sight1;
    s.automode = 1;
    s.hs = 24.0 + 14.0 / 60.0;
    s.ha = 24.45;
    s.ho = 25.25;
    s.hc = 25.25;
    s.zn = 127.5;
    return s;
}

std::string resultpage(fixstate s)
{
    CaptureStdout();
    doresultpage(s);
    return GetCapturedStdout();
}

std::string finalpage(fixstate s)
{
    s.renewpos = 1;
    CaptureStdout();
    stage next = dofinalpage(s);
    std::string out = GetCapturedStdout();
    EXPECT_EQ(next, stage::Fix);
    EXPECT_EQ(s.renewpos, 0);
    return out;
}

std::string ephempage(fixstate s)
{
    CaptureStdout();
    doephemerispage(s);
    return GetCapturedStdout();
}

} // namespace

TEST(reducepages, InterceptLimitsOfTheResultAndFinalPages)
{
    fixstate s = reduced();
    struct {
        double icpt;
        const char* result;
        const char* final;
    } const cases[] = {
        {0.0, " ==> Position =   0.00 miles closer to star\n",
         " ==> Position =   0.00 miles closer to sun\n"},
        {-2500.0, " ==> Position = -2500.00 miles, away from star\n",
         " ==> Position = -2500.00 miles, away from sun\n"},
        {998.99, " ==> Position = 998.99 miles closer to star\n",
         " ==> Position = 998.99 miles closer to sun\n"},
        {999.0, " ==> Position = 999.00 miles closer to star\n",
         " ==> !!!  Error in the measured values !!! \n"},
        {1998.99, " ==> Position = 1998.99 miles closer to star\n",
         " ==> !!!  Error in the measured values !!! \n"},
        {1999.0, " ==> !!!  Error in the measured values !!! \n",
         " ==> !!!  Error in the measured values !!! \n"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.icpt);
        s.icpt = c.icpt;
        const std::string r = resultpage(s);
        EXPECT_TRUE(
            has(r, std::string(c.result) + " ==> Azimut   = 127.50 degrees\n"))
            << r;
        const std::string f = finalpage(s);
        EXPECT_TRUE(
            has(f, std::string(c.final) + " ==> Azimut   = 127.50 degrees  \n"))
            << f;
    }
}

TEST(reducepages, ResultPageInAutomaticModeIsWholeAndReadsNothing)
{
    fixstate s = reduced();
    const std::string r = resultpage(s);
    EXPECT_EQ(r.substr(r.size() - 76),
              " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
              "     ... hit ENTER to continue ");
    EXPECT_TRUE(has(r,
                    " Sext. calculat: Hc= 25 deg 15.00' Moon_2\n"
                    "                 Hc= 25 deg 15' 0.00''\n"));
    s.worksight.body = 8;
    s.worksight.star = 47;
    EXPECT_TRUE(
        has(resultpage(s), " Sext. calculat. Hc= 25 deg 15.00' Star_47\n"));
}

TEST(reducepages, StarLinesOfTheEphemeridesPage)
{
    fixstate s = reduced();
    s.worksight.body = 8;
    s.gha = 123.5;
    s.ra = -45.25; // the star routine gives (-180, 180]
    s.sha = 45.25;
    s.worksight.star = 47;
    std::string p = ephempage(s);
    EXPECT_TRUE(has(p, " GHA_STAR 47 > Regulus"));
    EXPECT_TRUE(
        has(p, "= 123 deg 30' 0.00''\n GHA (dec.) = 123.50000000 deg \n"));
    EXPECT_TRUE(has(p,
                    " Rectascension = 314.75000000 deg \n"
                    " Rectascension = 20 hour 59 m 0.00 s\n"
                    " SHA (star)= 45 deg 15' 0.00'' \n"));
    s.worksight.star = 43; // Polaris: degrees and decimal minutes
    p = ephempage(s);
    EXPECT_TRUE(has(p, " GHA_STAR 43 > POLARIS")) << p;
    EXPECT_TRUE(has(p, "= 123 deg 30.00'\n GHA (dec.) = ")) << p;
    // No star, no SHA line.
    s.worksight.body = 4;
    EXPECT_FALSE(has(ephempage(s), "SHA (star)"));
}

TEST(reducepages, ParallaxOfSightOneIsKeptAfterTheEphemeridesPage)
{
    fixstate s = reduced();
    s.par = 51.8;
    CaptureStdout();
    EXPECT_EQ(doephemerispage(s), stage::ObservationMenu);
    GetCapturedStdout();
    EXPECT_DOUBLE_EQ(s.paralt1, 51.8 / 60.0);
    s.obsno = 2;
    s.par = 0.2;
    CaptureStdout();
    doephemerispage(s);
    GetCapturedStdout();
    EXPECT_DOUBLE_EQ(s.paralt1, 51.8 / 60.0);
}

namespace {

std::string fmt(const char* f, ...) __attribute__((format(printf, 1, 2)));
std::string fmt(const char* f, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, f);
    std::vsnprintf(buf, sizeof buf, f, ap);
    va_end(ap);
    return buf;
}

struct dms {
    int d, m;
    double dm, s;
    explicit dms(double x)
    {
        int mr, sr;
        cxangle(x, d, m, mr, sr, dm, s);
    }
};

// The Result page (title to its last text) and the Ephemerides page of a
// sight, from direct calls of the ephemerides and the sight reduction.
void expectedpages(const navsight& n, int obsno, int body, int star, int hsdeg,
                   double hsmin, double lat, double lon, std::string& result,
                   std::string& ephem)
{
    const double deltat = deltatime(n.year, 1);
    const int Y = n.year, M = n.month, D = n.day, h = n.hour, mi = n.minute,
              se = n.second;
    double dec, gha, gast, ra, hp, sd, jde, sha = 0.0;
    suneph(deltat, Y, M, D, h, mi, se, dec, gha, gast, ra, hp, sd, jde);
    const double sunra = ra;
    if (body == 2 || body == 3) {
        mooneph(1, deltat, Y, M, D, h, mi, se, dec, gha, gast, ra, hp, sd);
    } else if (body >= 4 && body <= 7) {
        planeteph(body, deltat, Y, M, D, h, mi, se, dec, gha, gast, ra, hp);
        sd = 0.0;
    } else if (body == 8) {
        starseph(0, star, deltat, Y, M, D, h, mi, se, dec, gha, gast, ra, sha);
        hp = sd = 0.0;
    }
    const double hs = std::floor(hsdeg + 0.00000001) + hsmin / 60.0;
    double lha, hc, zn, par, dip, refr, sda, corr;
    HcAz(lat, lon, dec, gha, lha, hc, zn);
    const double ho =
        std::fabs(BESCHICKUNG(1, body, lat, zn, hs, n.ic, n.temp, n.press,
                              n.eye, sd, hp, par, dip, refr, sda, corr));
    const double m = (body == 0 || body == 2)   ? 1.0
                     : (body == 1 || body == 3) ? -1.0
                                                : 0.0;
    const double ha = hs + n.ic / 60.0 - dip / 60.0 + m * sda / 60.0;
    HcAz(lat, lon, dec, gha, lha, hc, zn);
    const double icpt = (ho - hc) * 60.0;

    const dms la(lat), lo(lon), Hs(hs), Ha(ha), Ho(ho), Hc(hc);
    const int latdeg = obsno == 1 ? n.latdeg : la.d;
    const double latmin = obsno == 1 ? n.latmin : la.dm;
    const int londeg = obsno == 1 ? n.londeg : lo.d;
    const double lonmin = obsno == 1 ? n.lonmin : lo.dm;
    result = " Astro-Navigation by LUNAR DISTANCE \n";
    result += fmt(" ~~~~~~~~~~~ [%d.] Observation ~~~~~~~~~~~~~\n\n", obsno);
    result += fmt(" Year: %d   Month: %d   Day: %d\n", Y, M, D);
    result += fmt(" Time-UTC:  %d h %d min %d sec \n", h, mi, se);
    result += fmt(" Latitude:  %d deg %.2f' \n", latdeg, latmin);
    result += fmt(" Longitude: %d deg %.2f' \n", londeg, lonmin);
    result +=
        fmt(" Index corr. Ic: %.2f'  Height of eye: %.2fm \n", n.ic, n.eye);
    result += fmt(" Sextant viewed: Hs= %d deg %3.2f'\n", Hs.d, Hs.dm);
    result += fmt(" Sextant appar.: Ha= %d deg %3.2f'\n", Ha.d, Ha.dm);
    result += fmt(" Sextant corr. : Ho= %d deg %3.2f'\n", Ho.d, Ho.dm);
    if (body == 0 || body == 1)
        result += fmt(" Sext. calculat: Hc= %d deg %3.2f' SUN_%d\n", Hc.d,
                      Hc.dm, body);
    else if (body == 2 || body == 3)
        result += fmt(" Sext. calculat: Hc= %d deg %3.2f' Moon_%d\n", Hc.d,
                      Hc.dm, body);
    else if (body <= 7)
        result += fmt(" Sext. calculat: Hc= %d deg %3.2f' Planet_%d\n", Hc.d,
                      Hc.dm, body);
    else
        result += fmt(" Sext. calculat. Hc= %d deg %3.2f' Star_%d\n", Hc.d,
                      Hc.dm, star);
    result += fmt("                 Hc= %d deg %d' %.2f''\n", Hc.d, Hc.m, Hc.s);
    if (icpt < 0)
        result += fmt(" ==> Position = %6.2f miles, away from star\n", icpt);
    else if (icpt < 1999)
        result += fmt(" ==> Position = %6.2f miles closer to star\n", icpt);
    else
        result += " ==> !!!  Error in the measured values !!! \n";
    result += fmt(" ==> Azimut   = %6.2f degrees\n", zn);
    result += " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n";
    result += "     ... hit ENTER to continue ";

    const dms G(gha), L(lha), De(dec), R(norm360(ra)), Rh(norm360(ra) / 15.0),
        S(norm360(sha)), A(gast);
    const double jdut = julday(Y, M, D, h, mi, se);
    const dms Gm(green0mean(jdut));
    double dpsi, deps, eps0, eps;
    Nutation((jdut - 2451545.0) / 36525.0, dpsi, deps, eps0, eps);
    ephem = "\n EPHEMERIDES of celestial object:\n";
    ephem += fmt(" ============ JDE = %.7f ============\n", jde);
    const char* name = body <= 1 ? "SUN" : body <= 3 ? "MOON" : "VENUS";
    if (body == 8)
        ephem += fmt(" GHA_STAR%s= %d deg %d' %.2f''\n", starnames[star], G.d,
                     G.m, G.s);
    else
        ephem += fmt(" GHA of %s = %d deg %d' %.2f''\n", name, G.d, G.m, G.s);
    ephem += fmt(" GHA (dec.) = %.8f deg \n", gha);
    ephem += fmt(" LHA ship  = %d deg %d' %.2f''\n", L.d, L.m, L.s);
    ephem += fmt(" Declination = %.8f deg\n", dec);
    ephem += fmt(" Declination = %d deg %d' %.2f''\n", De.d, De.m, De.s);
    ephem += fmt(" Rectascension = %.8f deg \n", norm360(ra));
    ephem += fmt(" Rectascension = %d hour %d m %.2f s\n", Rh.d, Rh.m, Rh.s);
    if (body == 8)
        ephem += fmt(" SHA (star)= %d deg %d' %.2f'' \n", S.d, S.m, S.s);
    ephem += fmt(" GAST (appar. Sid.Time) = %.8f deg \n", gast);
    ephem +=
        fmt(" GAST = 'Aries'         =  %d deg %d' %.2f'' \n", A.d, A.m, A.s);
    ephem += fmt(" GMST  (mean Sid.Time)  =  %d deg %d' %.2f'' \n", Gm.d, Gm.m,
                 Gm.s);
    const double e = equ_of_time(h, mi, se, gast, sunra);
    const dms E(e);
    double es = (60.0 * e - E.m) * 60.0;
    if (E.m != 0) es = std::fabs(es);
    ephem +=
        fmt(" EoT= %dm %.2fs;   DELTA-T = %.2f sec(+-1)\n", E.m, es, deltat);
    ephem +=
        fmt(" delta_psi=%.2f''; delta_eps=%.2f''\n", dpsi * 3600, deps * 3600);
    ephem += fmt(" Ecliptic Obliquity eps=%.8f deg\n", eps);
    ephem += fmt(" Sext.: Ha=%dd%.1f' Ho=%dd%.1f' Hcalc=%dd%.1f'\n", Ha.d,
                 Ha.dm, Ho.d, Ho.dm, Hc.d, Hc.dm);
    ephem +=
        fmt(" S_Correction= %.2f'; Index= %.2f' SDa=%.2f'\n", corr, n.ic, sda);
    ephem += fmt(" Dip= %.2f' Refr= %.2f' HP= %.2f'[max:%.2f]\n", dip, refr,
                 par, hp);
    ephem += " Precision:+-1'',see: NASA-JPL 'HORIZONS'\n";
    ephem += " ==============================================\n";
}

} // namespace

TEST(reducepages, PagesOfBothSightsEqualDirectLibraryCalls)
{
    // The Moon with the Sun (sights taken at 08:00 UTC), with Venus and with
    // a star (the built-in example time).
    std::vector<navsight> sights;
    navsight sun;
    sun.hour = 8;
    sun.minute = 0;
    sun.second = 0;
    sun.body2 = 0;
    sun.ic = -1.3;
    sun.eye = 4.5;
    sun.temp = 21.0;
    sun.press = 1003.0;
    makereadings(sun, 2017, 6, 17, 8, 0, 0, 44.0 + 46.99 / 60.0,
                 -(17.0 + 11.6 / 60.0));
    sights.push_back(sun);
    sights.push_back(navsight{}); // Venus
    navsight star;
    star.body2 = 8;
    star.star = 27;
    star.hs2deg = 63;
    star.hs2min = 40.5;
    star.moonbody = 3;
    sights.push_back(star);

    std::vector<std::string> scripts;
    for (const navsight& n : sights)
        scripts.push_back(scriptsights(n) + "\n9\n\n"); // stop after sight 2
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 30);
    for (size_t i = 0; i < sights.size(); ++i) {
        const navsight& n = sights[i];
        SCOPED_TRACE("second body " + std::to_string(n.body2));
        EXPECT_EQ(runs[i].code, 0);
        const std::string& out = runs[i].out;
        const double lat = n.latdeg + n.latmin / 60.0;
        const double lon = n.londeg + n.lonmin / 60.0;
        std::string r1, e1, r2, e2;
        expectedpages(n, 1, n.moonbody, 0, n.hs1deg, n.hs1min, lat, lon, r1,
                      e1);
        expectedpages(n, 2, n.body2, n.star, n.hs2deg, n.hs2min, lat, lon, r2,
                      e2);
        // The Ephemerides page follows the Result page's wait at once.
        size_t p1 = out.find(r1 + e1);
        EXPECT_NE(p1, std::string::npos) << out;
        size_t p2 = out.find(r2 + e2);
        EXPECT_NE(p2, std::string::npos) << out;
        EXPECT_LT(p1, p2);
    }
}

TEST(reducepages, UnusableReductionRestartsFromSightOne)
{
    // A corrupted index correction in file 1 (1e300 minutes) makes the
    // altitudes unusable: the sight is refused, and after the wait the
    // procedure starts again from sight 1 (its file is read again).
    workdir w;
    w.write("zuvuruve0x1.txt",
            "2017 6 17 \n3 57 14 \n44 46.990000 \n-17 -11.600000 \n2 33 \n"
            "24 14.000000 0 \n1e300 1.830000 \n"
            "0.000000 180.000000 3.141593 \n16.100000 1026.400000 \n");
    session r = runsession(w, std::string(13, '\n'), 10);
    EXPECT_EQ(r.code, 1); // end of input at last
    size_t e = r.out.find(
        "\n !!! ERROR: sight cannot be reduced, values not "
        "finite\n hit ENTER to restart!\n");
    ASSERT_NE(e, std::string::npos) << r.out;
    EXPECT_EQ(r.out.rfind("Sextant appar.", e), std::string::npos);
    EXPECT_NE(r.out.find("E X A M P L E", e), std::string::npos);
}
