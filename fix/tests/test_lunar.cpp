// The lunar pass: the distance dialogue, the clearing and the correction of
// the time, end to end with the real program.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "fix/fix.h"
#include "navigator.h"
#include "session.h"
#include "skygen.h"

namespace {

// Sights taken at 2017-06-17 08:00:00 UTC at 44 deg 46.99' N 17 deg 11.60' W
// and entered with the time two minutes early and the position some miles
// off.
navsight truesights(int moonbody, int body2)
{
    navsight n;
    n.hour = 7;
    n.minute = 58;
    n.second = 0;
    n.latdeg = 44;
    n.latmin = 40.0;
    n.londeg = -17;
    n.lonmin = -2.0;
    n.moonbody = moonbody;
    n.body2 = body2;
    n.ic = 0.7;
    n.eye = 3.0;
    makereadings(n, 2017, 6, 17, 8, 0, 0, 44.0 + 46.99 / 60.0,
                 -(17.0 + 11.6 / 60.0));
    return n;
}

} // namespace

TEST(LunarPass, ClosedLoopFindsTrueTimeAndPositionWithEitherLimb)
{
    struct limbs {
        int moon, body2;
    } const cases[] = {{2, 0}, {3, 1}, {2, 1}, {3, 0}};
    std::vector<std::string> scripts;
    for (const limbs& c : cases) {
        navsight n = truesights(c.moon, c.body2);
        EXPECT_EQ(n.sideanswer, 1); // the Sun lies east of the Moon
        scripts.push_back(scriptrun(n));
    }
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 60);
    for (size_t i = 0; i < runs.size(); ++i) {
        const limbs& c = cases[i];
        const session& r = runs[i];
        SCOPED_TRACE("Moon body " + std::to_string(c.moon) + ", Sun body " +
                     std::to_string(c.body2));
        ASSERT_FALSE(r.timedout);
        EXPECT_EQ(r.code, 0);
        lunarresult res = lastresult(r.out);
        ASSERT_TRUE(res.found);
        EXPECT_TRUE(res.converged);
        EXPECT_LE(std::fabs(res.hours() - 8.0) * 3600.0, 1.0)
            << res.hour << " h " << res.minute << " min " << res.second << " s";
        EXPECT_LT(nmapart(res.lat(), res.lon(), 44.0 + 46.99 / 60.0,
                          -(17.0 + 11.6 / 60.0)),
                  0.1);
        EXPECT_EQ(r.out.find("!!!"), std::string::npos);
    }
}

// A time correction that runs away: the cause named is the side answer only
// where it differs from the side offered (the Sun lies east of the Moon;
// answering WEST turns every correction the wrong way, so the error doubles
// with each cycle); with the side offered kept, the distance typed 10
// degrees too large is what remains. Either way the procedure starts again
// from the date, time and position entered, and ENTER at every question
// after that, the right distance typed, leads to the truth.
TEST(LunarPass, FailedTimeCorrectionNamesItsCauseAndStartsAgainFromTheEntry)
{
    const std::string sidecause =
        " !!! Usual cause: a wrong answer EAST/WEST; enter again and keep the "
        "side offered\n";
    const std::string entrycause =
        " !!! Usual cause: the lunar distance or an altitude typed wrong, or "
        "the wrong limb or body; enter again\n";
    struct row {
        const char* what;
        double sideanswer; // 0: ENTER alone
        int ldwrong;       // degrees added to the distance typed
        const std::string& cause;
        bool firstpass; // the correction fails in the first pass
    };
    const row rows[] = {
        {"WEST answered where EAST is offered", 2.0, 0, sidecause, false},
        {"the side offered kept, the distance 10 deg too large", 0.0, 10,
         entrycause, true},
    };
    for (const row& c : rows) {
        SCOPED_TRACE(c.what);
        navsight n = truesights(2, 0);
        const std::string distance =
            std::to_string(n.lddeg) + " " + numtext(n.ldmin) + "\n";
        n.sidebyenter = c.sideanswer == 0.0;
        n.sideanswer = c.sideanswer;
        n.lddeg += c.ldwrong;
        workdir w;
        testsupport::LiveChild p = liveprog(w);
        p.type(scriptsights(n) + "\n\n" + scriptdistance(n));
        const std::string failed = " !!! ERROR: time correction failed\n";
        ASSERT_TRUE(p.waitNext(failed + c.cause, 20));
        const size_t e = p.out().find(failed);
        // A first pass that fails has no wait before the iteration: the
        // answer typed for it is taken by the wait after the message.
        EXPECT_EQ(p.out().rfind(" ITERATION starts", e) == std::string::npos,
                  c.firstpass);
        if (!c.firstpass) p.type("\n");
        // After that wait the procedure starts again from sight 1 outside
        // automatic mode, offering the date, time and position entered, not
        // those of the failed pass.
        ASSERT_TRUE(
            p.waitNext(" Latitude:  44 deg 40.00' \n\n"
                       " Longitude: -17 deg -2.00' \n\n",
                       5));
        // ENTER at every question from here on (the EXAMPLE page and the
        // side question as well) takes what was entered, with the side the
        // program offers; the distance is typed as measured.
        p.type(std::string(19, '\n') + distance + "\n\n9\n\n");
        session r = p.finish(30);
        EXPECT_EQ(r.code, 0);
        EXPECT_NE(r.out.find(" Time-UTC:  7 h 58 min 0 sec \n\n", e),
                  std::string::npos);
        EXPECT_NE(r.out.find(sideoffered(true), e), std::string::npos);
        EXPECT_EQ(countof(r.out, failed), 1);
        EXPECT_EQ(countof(r.out, " !!! Usual cause: "), 1);
        const lunarresult res = lastresult(r.out);
        ASSERT_TRUE(res.found);
        EXPECT_TRUE(res.converged);
        EXPECT_LE(std::fabs(res.hours() - 8.0) * 3600.0, 1.0);
        EXPECT_LT(nmapart(res.lat(), res.lon(), 44.0 + 46.99 / 60.0,
                          -(17.0 + 11.6 / 60.0)),
                  0.1);
        // No hour beyond half a day from the entered time was ever reduced.
        for (size_t q = r.out.find(" Time-UTC:  "); q < e;
             q = r.out.find(" Time-UTC:  ", q + 1)) {
            int h = 0, m = 0, s = 0;
            std::sscanf(r.out.c_str() + q, " Time-UTC:  %d h %d min %d sec", &h,
                        &m, &s);
            EXPECT_LE(std::fabs(h + m / 60.0 + s / 3600.0 - 7.0 - 58.0 / 60.0),
                      12.0);
        }
    }
}

TEST(LunarPass, NegativeCorrectedTimeWarnsAndKeepsNegativeFields)
{
    // Taken at 2017-06-16 23:59:30 UTC, entered as 2017-06-17 00:01:00: the
    // corrected time lies half a minute before the entered date began.
    navsight n;
    n.hour = 0;
    n.minute = 1;
    n.second = 0;
    n.latdeg = 30;
    n.latmin = 5.0;
    n.londeg = 60;
    n.lonmin = 5.0;
    n.body2 = 4;
    makereadings(n, 2017, 6, 16, 23, 59, 30, 30.0, 60.0);
    workdir w;
    testsupport::LiveChild p = liveprog(w);
    p.type(scriptsights(n) + "\n\n" + scriptdistance(n));
    // First pass: no warning; the new time has negative fields.
    ASSERT_TRUE(p.waitNext(" NEW TIME = 0 hours 0 min -", 20));
    // A later pass warns and waits.
    ASSERT_TRUE(p.waitNext("\n !!! Warning: new hour t1 negativ!\n", 20));
    session r = p.finish(10);
    const std::string& out = r.out;
    size_t first = out.find(" NEW TIME = ");
    EXPECT_EQ(out.rfind("Warning: new hour t1 negativ", first),
              std::string::npos);
    // The LUNAR RESULT page before the warning shows the negative time.
    size_t warn = out.find("Warning: new hour t1 negativ");
    lunarresult res = lastresult(out.substr(0, warn));
    ASSERT_TRUE(res.found);
    EXPECT_EQ(res.hour, 0);
    EXPECT_LE(res.minute, 0);
    EXPECT_LT(res.second, 0);
    EXPECT_NE(
        out.find(" Year: 2017   Month: 6   Day: 17\n ==> TIME-UTC: 0h 0m -"),
        std::string::npos);
}

namespace {

// The default example (Moon and Venus, whose readings agree with each
// other at the built-in time and position) with a star as second body.
navsight withstar(int star)
{
    navsight n;
    n.body2 = 8;
    n.star = star;
    return n;
}

// The azimuth of a body at the built-in time and position.
double azimuthof(int body, int star)
{
    bodyplace p =
        placeof(body, star, 1, deltatime(2017, 1), 2017, 6, 17, 3, 57, 14);
    double lha, hc, zn;
    HcAz(44.0 + 46.99 / 60.0, -(17.0 + 11.6 / 60.0), p.dec, p.gha, lha, hc, zn);
    return zn;
}

} // namespace

TEST(LunarPass, AzimuthsTooFarApartRestartFromSightOne)
{
    // Star 10 stands 152 degrees of azimuth from the Moon, star 35 149.8.
    ASSERT_GT(azdiff(azimuthof(2, 0), azimuthof(8, 10)), 150.0);
    ASSERT_LT(azdiff(azimuthof(2, 0), azimuthof(8, 35)), 150.0);
    {
        workdir w;
        navsight n = withstar(10);
        session r = runsession(w, scriptsights(n) + "\n\n1\n\n", 10);
        size_t e = r.out.find("\n !!! ERROR: Diff. Azimut1,2 too big: ");
        ASSERT_NE(e, std::string::npos);
        char expect[200];
        (void)std::snprintf(expect, sizeof expect,
                            "\n !!! ERROR: Diff. Azimut1,2 too big: %f %f\n"
                            " hit ENTER to restart!\n",
                            azimuthof(2, 0), azimuthof(8, 10));
        EXPECT_EQ(r.out.substr(e, std::strlen(expect)), expect);
        // No side question; the next page is the EXAMPLE page of sight 1.
        EXPECT_EQ(r.out.find("To which side of Moon?"), std::string::npos);
        EXPECT_NE(r.out.find("E X A M P L E", e), std::string::npos);
    }
    {
        workdir w;
        navsight n = withstar(35);
        session r = runsession(w, scriptsights(n) + "\n\n1\n\n", 10);
        EXPECT_EQ(r.out.find("Diff. Azimut1,2 too big"), std::string::npos);
        EXPECT_NE(r.out.find("  of MOON!\n"
                             " To which side of Moon? 1=EAST 2=WEST:\n"),
                  std::string::npos);
    }
}

TEST(LunarPass, LimbAndSideAnswers)
{
    // Limb 1.5 counts as the near limb, side 1.5 as EAST and 3 as WEST; the
    // side is written to file 1 at the end.
    struct answer {
        double limb, side;
        const char* line10;
    } const cases[] = {{1, 1.5, "48.116667 1 \n"},
                       {1.5, 3, "48.116667 -1 \n"},
                       {2, 1, "48.116667 1 \n"}};
    std::vector<std::string> scripts;
    for (const answer& a : cases) {
        navsight n; // the built-in example
        n.limb = a.limb;
        n.sideanswer = a.side;
        scripts.push_back(scriptrun(n));
    }
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 60);
    std::string clearline[3];
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const session& r = runs[i];
        EXPECT_EQ(r.code, 0);
        const std::string f1 = dirs[i].read("zuvuruve0x1.txt");
        ASSERT_GT(f1.size(), std::strlen(cases[i].line10));
        EXPECT_EQ(f1.substr(f1.size() - std::strlen(cases[i].line10)),
                  cases[i].line10);
        size_t c = r.out.find(" LDclear=");
        ASSERT_NE(c, std::string::npos);
        clearline[i] = r.out.substr(c, r.out.find('\n', c) - c);
        // The readings agree with each other: every later pass settles at
        // once and shows its distances on the LUNAR RESULT page.
        EXPECT_EQ(r.out.find("not settled"), std::string::npos);
        EXPECT_NE(r.out.find(" Lunar Dist. measured = 48 deg 7.0'\n"),
                  std::string::npos);
    }
    EXPECT_EQ(clearline[0], clearline[1]); // 1.5 is the near limb
    EXPECT_NE(clearline[0], clearline[2]); // the far limb clears otherwise
}

// In a year beyond the Moon series' interval every computation of the Moon
// for the pages warns; the side of the second body is found from the
// ephemerides without a word: the distance dialogue shows no warning, and
// the pass warns once, as it computes the places, before the dialogue.
TEST(LunarPass, SideIsFoundWithoutAWordBeyondTheMoonSeriesYears)
{
    navsight n = truesights(2, 0);
    n.year = 3500;
    makereadings(n, 3500, 6, 17, 8, 0, 0, 44.0 + 46.99 / 60.0,
                 -(17.0 + 11.6 / 60.0));
    n.sidebyenter = true;
    workdir w;
    const session r = runsession(w, scriptrun(n));
    EXPECT_EQ(r.code, 0);
    const std::string warning =
        " the input epoch is outside the time interval\n";
    const size_t d = r.out.find(" ==> Enter LUNAR DISTANCE now:\n");
    const size_t c = r.out.find(" LDclear=", d);
    ASSERT_NE(c, std::string::npos);
    const std::string dialogue = r.out.substr(d, c - d);
    EXPECT_EQ(dialogue.find(warning), std::string::npos) << dialogue;
    EXPECT_NE(dialogue.find(
                  " Which Limb of Moon? 1=NEAR 2=FAR:\n [Default: 1 ] Input: "
                  " Star or Planet  is  "),
              std::string::npos)
        << dialogue;
    // The pass's own warning stands between its page separator and the
    // dialogue.
    const size_t own = r.out.rfind(warning, d);
    ASSERT_NE(own, std::string::npos);
    EXPECT_LT(r.out.rfind(">skip>", d), own);
}

TEST(LunarCalc, DistanceRangeAndEndOfTheTimeCycles)
{
    struct {
        double ld;
        bool ok;
    } const distances[] = {{0.0, true},       {180.0, true},
                           {48.1, true},      {1e-320, true},
                           {-1e-9, false},    {180.000001, false},
                           {1e308, false},    {-1e308, false},
                           {HUGE_VAL, false}, {std::nan(""), false}};
    for (auto& c : distances) EXPECT_EQ(ldinrange(c.ld), c.ok) << c.ld;

    // Within nine cycles only a settled time ends the pass; after the
    // tenth, a change of up to two seconds is taken silently.
    const double sec = 1.0 / 3600.0;
    struct {
        int cycle;
        double change;
        ldnext next;
    } const cycles[] = {{1, 0.00014, ldnext::settled},
                        {1, -0.00014, ldnext::settled},
                        {1, 0.000141, ldnext::again},
                        {9, -1.0 * sec, ldnext::again},
                        {9, 1.0 * sec, ldnext::again},
                        {10, 1.0 * sec, ldnext::settled},
                        {10, -2.0 * sec, ldnext::settled},
                        {10, 2.01 * sec, ldnext::unsettled},
                        {10, -2.01 * sec, ldnext::unsettled},
                        {10, 0.0, ldnext::settled}};
    for (auto& c : cycles)
        EXPECT_EQ(ldcycle(c.cycle, c.change), c.next)
            << "cycle " << c.cycle << ", change " << c.change * 3600 << " s";
}

namespace {

// File 1 of the built-in example with `line10` as its tenth line.
std::string file1with(const std::string& line10)
{
    return "2017 6 17 \n3 57 14 \n44 46.990000 \n-17 -11.600000 \n2 33 \n"
           "24 14.000000 0 \n0.000000 1.830000 \n"
           "0.000000 180.000000 3.141593 \n16.100000 1026.400000 \n" +
           line10;
}

// The answers of the built-in example up to the distance prompt (limb,
// the wait after the side report, side).
std::string todistance() { return scriptsights(navsight{}) + "\n\n1\n\n1\n"; }

} // namespace

TEST(LunarPass, DistanceOutsideTheSextantsRangeIsAskedAgain)
{
    // Beyond 180 degrees after the sign rule, by the degrees or by the
    // minutes, or summing to infinity: each answer is refused and the
    // same prompt comes again with the same default; 180 degrees itself is a
    // distance.
    workdir w;
    session r = runsession(w,
                           todistance() + "1e308 0\n-180 -0.5\n180 1\n" +
                               "0 10900\n1.79e308 1e308\n180 0\n\n",
                           10);
    const std::string prompt =
        " LUNAR DISTANCE = degrees  minutes:\n"
        "###> [Default: 48 7.00 ] Input: ";
    const std::string refused =
        " !!! lunar distance must lie between 0 and 180 degrees\n";
    EXPECT_EQ(countof(r.out, prompt), 6) << r.out;
    EXPECT_EQ(countof(r.out, prompt + refused), 5);
    EXPECT_TRUE(has(r.out, prompt + " ok, LD_limb= 180 deg 0.00'\n"));
    EXPECT_FALSE(has(r.out, "inf"));
    EXPECT_FALSE(has(r.out, "nan"));
}

TEST(LunarPass, DistanceFromFileOutsideTheRangeIsAFailedField)
{
    // The tenth line of file 1: a distance the sextant cannot show keeps the
    // built-in default (and the side after it is not read either).
    struct {
        const char* line10;
        const char* shown;
    } const cases[] = {{"1e308 1 \n", "[Default: 48 7.00 ]"},
                       {"-5 1 \n", "[Default: 48 7.00 ]"},
                       {"180.5 1 \n", "[Default: 48 7.00 ]"},
                       {"inf 1 \n", "[Default: 48 7.00 ]"},
                       {"nan 1 \n", "[Default: 48 7.00 ]"},
                       {"180 1 \n", "[Default: 180 0.00 ]"},
                       {"0.5 1 \n", "[Default: 0 30.00 ]"}};
    std::vector<workdir> dirs(std::size(cases));
    std::vector<std::string> scripts;
    for (size_t i = 0; i < dirs.size(); ++i) {
        dirs[i].write("zuvuruve0x1.txt", file1with(cases[i].line10));
        scripts.push_back(todistance());
    }
    const std::vector<session> runs = runsessions(dirs, scripts, 20);
    for (size_t i = 0; i < dirs.size(); ++i) {
        SCOPED_TRACE(cases[i].line10);
        EXPECT_TRUE(has(runs[i].out, std::string(" LUNAR DISTANCE = degrees "
                                                 " minutes:\n###> ") +
                                         cases[i].shown))
            << runs[i].out.substr(runs[i].out.size() - 300);
        EXPECT_FALSE(has(runs[i].out, "inf"));
    }
}

namespace {

// Case C20 of the shared sight cases (Regulus, 1903), as entered: its
// later passes swing by a second from cycle to cycle.
navsight regulus1903()
{
    navsight n;
    n.year = 1903;
    n.month = 1;
    n.day = 11;
    n.hour = 20;
    n.minute = 3;
    n.second = 34;
    n.temp = 14.9;
    n.press = 1009.7;
    n.latdeg = -38;
    n.latmin = 44.16;
    n.londeg = 51;
    n.lonmin = 53.94;
    n.moonbody = 2;
    n.ic = -2.7;
    n.eye = 23.2;
    n.hs1deg = 27;
    n.hs1min = 27.299;
    n.body2 = 8;
    n.star = 47;
    n.hs2deg = 24;
    n.hs2min = 57.978;
    n.limb = 2;
    n.sideanswer = 1;
    n.lddeg = 63;
    n.ldmin = 39.911;
    return n;
}

// Polaris with the Moon's upper limb, taken at 04:05:30 UTC and entered with
// the built-in time: the distance to Polaris changes so slowly that the
// first later pass still moves the time by seconds in its tenth cycle.
navsight polaris2017()
{
    navsight n;
    n.moonbody = 3;
    n.hs1deg = 26;
    n.hs1min = 11.0;
    n.body2 = 8;
    n.star = 43;
    n.hs2deg = 44;
    n.hs2min = 30.9;
    n.lddeg = 95;
    n.ldmin = 5.0;
    return n;
}

} // namespace

TEST(LunarPass, TimeNotSettledOnlyWhenTheTenthCycleStillMoves)
{
    std::vector<std::string> scripts = {scriptrun(regulus1903()),
                                        scriptrun(polaris2017())};
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 60);
    for (const session& r : runs) {
        ASSERT_FALSE(r.timedout);
        EXPECT_EQ(r.code, 0);
        EXPECT_TRUE(lastresult(r.out).converged);
    }
    const std::string alarm = " !!! time not settled after 10 cycles\n";
    EXPECT_EQ(countof(runs[0].out, alarm), 0);
    EXPECT_EQ(countof(runs[1].out, alarm), 1);
}
