// Reduction of one sight and its pages; the small computing helpers of the
// reduction and the lunar pass.
#include <gtest/gtest.h>

#include <string>

#include "fix/fix.h"
#include "session.h"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Checks the reduction's small numeric helpers directly, then builds a reduced sight-1 state with
// reduced() and captures what doresultpage, dofinalpage and doephemerispage print for it. Each
// page helper takes the state by value, so the cases cannot affect each other. The final test
// instead runs the whole program on a corrupted file 1 and follows its output past the refusal of
// the sight.
TEST(ReduceCalc, ApparentAltitudeOfTheCentre)
{
    // hs 30, ic 1.2', dip 2.4', semi-diameter 15': the lower limb lies below
    // the centre, the upper limb above it; planets and stars have none.
    const double base = 30.0 + 1.2 / 60.0 - 2.4 / 60.0;
    // base is 30 + 0.02 - 0.04 = 29.98 deg. Bodies 0 and 2 add 15'/60 = 0.25 deg, 1 and 3 subtract
    // it, and 4 and 8 get no limb term.
    EXPECT_DOUBLE_EQ(apparentalt(0, 30.0, 1.2, 2.4, 15.0), base + 0.25);
    EXPECT_DOUBLE_EQ(apparentalt(2, 30.0, 1.2, 2.4, 15.0), base + 0.25);
    EXPECT_DOUBLE_EQ(apparentalt(1, 30.0, 1.2, 2.4, 15.0), base - 0.25);
    EXPECT_DOUBLE_EQ(apparentalt(3, 30.0, 1.2, 2.4, 15.0), base - 0.25);
    EXPECT_DOUBLE_EQ(apparentalt(4, 30.0, 1.2, 2.4, 15.0), base);
    EXPECT_DOUBLE_EQ(apparentalt(8, 30.0, 1.2, 2.4, 15.0), base);
}

TEST(ReduceCalc, EquationOfTimeFields)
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
        // e is in hours: 0.005 h is 18 s and 0.105 h is 6 min 18 s. The sign goes on the minutes
        // when they are not zero and on the seconds only when the minutes are zero.
        eotfields(c.e, m, s);
        EXPECT_EQ(m, c.m) << c.e;
        EXPECT_NEAR(s, c.s, 1e-9) << c.e;
    }
}

TEST(ReduceCalc, LunarPassHelpers)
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
        // 3.9999 h is 3 h 59 min 59.964 s. Rounding gives 60 s, which stays in the seconds field
        // instead of carrying into minutes.
        hourfields(c.t, h, m, s);
        EXPECT_EQ(h, c.h) << c.t;
        EXPECT_EQ(m, c.m) << c.t;
        EXPECT_EQ(s, c.s) << c.t;
    }
    // The smaller angle between two azimuths.
    EXPECT_DOUBLE_EQ(azdiff(100, 130), 30.0);
    // 350 and 10 are 340 apart in raw difference, but across north the smaller angle is 20. The
    // order of the arguments does not change the result.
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
    // The sight-1 record is copied into worksight and automode is set to 1. Hs is 24 deg 14', and
    // Ho equals Hc, so each test sets the intercept it needs.
    fixstate s;
    s.rec.worksight = s.rec.sight1;
    s.automode = 1;
    s.red.hs = 24.0 + 14.0 / 60.0;
    s.red.ha = 24.45;
    s.red.ho = 25.25;
    s.red.hc = 25.25;
    s.red.zn = 127.5;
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
    // renewpos is raised first so the test can check that the final page clears it and returns
    // stage::Fix.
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

TEST(ReducePages, InterceptLimitsOfTheResultAndFinalPages)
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
    // The result page refuses an intercept from 1999 on, while the final page already refuses from
    // 999. So 999 and 1998.99 split the two pages.
    for (auto& c : cases) {
        SCOPED_TRACE(c.icpt);
        s.red.icpt = c.icpt;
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

TEST(ReducePages, ResultPageInAutomaticModeIsWholeAndReadsNothing)
{
    fixstate s = reduced();
    const std::string r = resultpage(s);
    // The 76 characters are the 45-character rule line and the 31-character prompt with no line
    // end after it. This shows that nothing was read in automatic mode.
    EXPECT_EQ(r.substr(r.size() - 76),
              " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~\n"
              "     ... hit ENTER to continue ");
    EXPECT_TRUE(has(r,
                    " Sext. calculat: Hc= 25 deg 15.00' Moon_2\n"
                    "                 Hc= 25 deg 15' 0.00''\n"));
    // Body 8 together with a star number switches the label to Star_47 and changes the colon after
    // "calculat" to a full stop.
    s.rec.worksight.body = 8;
    s.rec.worksight.star = 47;
    EXPECT_TRUE(
        has(resultpage(s), " Sext. calculat. Hc= 25 deg 15.00' Star_47\n"));
}

TEST(ReducePages, StarLinesOfTheEphemeridesPage)
{
    fixstate s = reduced();
    s.rec.worksight.body = 8;
    s.red.gha = 123.5;
    // An RA of -45.25 is printed as 314.75 deg, which is 360 - 45.25. Dividing by 15 gives 20.983
    // h, that is 20 h 59 m.
    s.red.ra = -45.25; // the star routine gives (-180, 180]
    s.red.sha = 45.25;
    s.rec.worksight.star = 47;
    std::string p = ephempage(s);
    EXPECT_TRUE(has(p, " GHA_STAR 47 > Regulus"));
    EXPECT_TRUE(
        has(p, "= 123 deg 30' 0.00''\n GHA (dec.) = 123.50000000 deg \n"));
    EXPECT_TRUE(has(p,
                    " Rectascension = 314.75000000 deg \n"
                    " Rectascension = 20 hour 59 m 0.00 s\n"
                    " SHA (star)= 45 deg 15' 0.00'' \n"));
    // Star 43 switches the GHA line from degrees, minutes and seconds to degrees and decimal
    // minutes.
    s.rec.worksight.star = 43; // Polaris: degrees and decimal minutes
    p = ephempage(s);
    EXPECT_TRUE(has(p, " GHA_STAR 43 > POLARIS")) << p;
    EXPECT_TRUE(has(p, "= 123 deg 30.00'\n GHA (dec.) = ")) << p;
    // No star, no SHA line.
    s.rec.worksight.body = 4;
    EXPECT_FALSE(has(ephempage(s), "SHA (star)"));
}

TEST(ReducePages, ParallaxOfSightOneIsKeptAfterTheEphemeridesPage)
{
    fixstate s = reduced();
    s.red.par = 51.8;
    CaptureStdout();
    EXPECT_EQ(doephemerispage(s), stage::ObservationMenu);
    GetCapturedStdout();
    // 51.8' is stored in degrees (0.8633). With obsno 2, a different parallax leaves the stored
    // value as it was.
    EXPECT_DOUBLE_EQ(s.rec.paralt1, 51.8 / 60.0);
    s.obsno = 2;
    s.red.par = 0.2;
    CaptureStdout();
    doephemerispage(s);
    GetCapturedStdout();
    EXPECT_DOUBLE_EQ(s.rec.paralt1, 51.8 / 60.0);
}

TEST(ReducePages, UnusableReductionRestartsFromSightOne)
{
    // A corrupted index correction in file 1 (1e300 minutes) makes the
    // altitudes unusable: the sight is refused, and after the wait the
    // procedure starts again from sight 1 (its file is read again).
    workdir w;
    w.write("zuvuruve0x1.txt",
            "2017 6 17 \n3 57 14 \n44 46.990000 \n-17 -11.600000 \n2 33 \n"
            "24 14.000000 0 \n1e300 1.830000 \n"
            "0.000000 180.000000 3.141593 \n16.100000 1026.400000 \n");
    // The run answers only with line ends and stops with code 1 once they are used up.
    session r = runsession(w, std::string(13, '\n'), 10);
    EXPECT_EQ(r.code, 1); // end of input at last
    size_t e = r.out.find(
        "\n !!! ERROR: sight cannot be reduced, values out of "
        "range\n hit ENTER to restart!\n");
    ASSERT_NE(e, std::string::npos) << r.out;
    // No "Sextant appar." line appears before the error, so the sight was refused before its
    // values were shown. The EXAMPLE page after the error shows the restart from sight 1.
    EXPECT_EQ(r.out.rfind("Sextant appar.", e), std::string::npos);
    EXPECT_NE(r.out.find("E X A M P L E", e), std::string::npos);
}
