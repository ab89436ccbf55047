// End-to-end tests of the sight entry dialogue: prompts, defaults, echoes,
// clamps and sign rules, as the navigator sees them.
#include <gtest/gtest.h>

#include <string>

#include "scripts.h"
#include "session.h"

namespace {

const std::string before1 = script::reset + script::example;

// Both sights typed in full, then stop at the observation menu of sight 2.
TEST(Entry, BothSightsTypedInFull)
{
    workdir w;
    session r = runsession(
        w, before1 + "2019 3 4\n" + "5 6 7\n" + "\n" + "-12 30\n" + "190 30\n" +
               "5\n" + "3\n" + "1.5\n" + "55\n" + "33.6 10\n" + script::result +
               "2\n" + "3\n" + "\n" + "-8\n" + "57\n" + "\n" + "20 5\n" +
               script::result + "9\n" + "\n");
    EXPECT_EQ(r.code, 0);
    const std::string& o = r.out;

    // Date and time of sight 1, each from one line.
    EXPECT_TRUE(has(o, " >skip> \n \n"));
    EXPECT_TRUE(has(o,
                    " Astro-Navigation by LUNAR DISTANCE \n"
                    " ~~~~~~~~~~~ [1.] Observation ~~~~~~~~~~~~~ \n\n"
                    "###> Year: 2017   Month: 6   Day: 17\n"
                    "                            Year Month Day\n"
                    " [Default: 2017 6 17 ] Input: "));
    EXPECT_TRUE(has(o,
                    " ~~~~~~~~~~~ [1.] Observation ~~~~~~~~~~~~~ \n\n"
                    " Year: 2019   Month: 3   Day: 4\n"
                    "\n###> Time-UTC:  3 h 57 min 14 sec \n"
                    "                            Hour Min. Sec.\n"
                    " [Default: 3 57 14 ] Input: "));
    // The earth conditions for the year typed.
    EXPECT_TRUE(has(o, "    Delta_T=TT-UT1= 69.20 sec\n"));
    // Latitude and longitude pages.
    EXPECT_TRUE(has(o,
                    " Year: 2019   Month: 3   Day: 4\n"
                    " Time-UTC:  5 h 6 min 7 sec \n"
                    " Delta-T : 69.20 sec\n"
                    "\n###> Latitude:  44 deg 46.99' \n"
                    "                        +-Degree Minute\n"
                    "[Default: 44 46.99 ] Input: "));
    EXPECT_TRUE(has(o,
                    " Delta-T : 69.20 sec\n"
                    " Latitude:  -12 deg -30.00' \n"
                    "\n###>  Longitude: -17 deg -11.60' \n"
                    "                        +-Degree Minute\n"
                    "[Default: -17 -11.60 ] Input: "));
    EXPECT_TRUE(has(o,
                    " Latitude:  -12 deg -30.00' \n"
                    " Longitude: 190 deg 30.00' \n >skip> \n"));
    // Body page of sight 1: Mars is echoed and refused, the page comes
    // again with it as the default.
    EXPECT_TRUE(has(o,
                    " ~~~~~~~~~~~ [1.] Observation ~~~~~~~~~~~~~ \n\n"
                    " Celestial object: Moon\n\n"
                    " 2=MOON lower rim,   3=UPPER rim of MOON\n\n"
                    "###>  [Default: 2  ]   Input:  => Planet Mars\n"));
    EXPECT_TRUE(has(o, "###>  [Default: 5  ]   Input:  => Moon upper rim\n"));
    // Index correction, height of eye (55 is taken as 40), sextant.
    EXPECT_TRUE(has(o,
                    " Astro-Navigation by LUNAR DISTANCE \n"
                    " ~~~~~~~~~~~ [1.] Observation ~~~~~~~~~~~~~\n\n"
                    " => Moon upper rim\n"
                    "\n       SEXTANT-Data:\n"
                    "\n###> Index correction(sext) Ic: 0.00' \n"
                    "                         +-Minutes \n"
                    " [Default: 0.00  ] Input: "));
    EXPECT_TRUE(has(o,
                    " Longitude: 190 deg 30.00' \n"
                    " Index corr. Ic: 1.50'\n"
                    "\n###> Height of eye: 1.83 m \n"
                    "                         Meters \n"
                    " [Default: 1.83  ] Input: "));
    EXPECT_TRUE(has(o,
                    " Latitude:  -12 deg -30.00' \n"
                    " Longitude: 190 deg 30.00' \n"
                    " Indx corr. Ic: 1.5' Height of eye: 40.0m \n"
                    "\n###> SEXTANT measurement: Hs= 24 deg 14.00'\n"
                    "                          +-Degrees  Min.\n"
                    "[Default: 24 14.00 ] Input: "));

    // Sight 2: position from sight 1 (longitude 190.5 read as -169.5).
    EXPECT_TRUE(has(o,
                    " Delta-T : 69.20 sec\n"
                    " Course: 0.00  Velocity: 0.00\n"
                    " DR-Latitude:  -12 deg -30.00' \n"
                    " DR-Longitude: -169 deg -30.00' \n"));
    EXPECT_TRUE(has(o,
                    " ~~~~~~~~~~~ [2.] Observation ~~~~~~~~~~~~~ \n\n"
                    " Celestial object: Sun, Planet or Star\n\n"
                    " 0=SUN lower rim,    1=UPPER rim of SUN\n"
                    " 4=VENUS, 5=MARS 6=JUPITER 7=SATURN 8=*STAR*\n\n"
                    "###>  [Default: 4  ]   Input:  => Moon upper rim\n"));
    // 3 refused; ENTER keeps the refused default and shows the page again;
    // -8 is taken as 8.
    EXPECT_EQ(countof(o, "###>  [Default: 3  ]   Input:  => Moon upper rim\n"),
              1);
    EXPECT_TRUE(has(o,
                    "###>  [Default: 3  ]   Input:  => Star (see catalog"
                    " after Sextant-Data)\n"));
    EXPECT_TRUE(has(o, " - Star selected: 57=Zub.elgenu\n"));
    EXPECT_TRUE(has(o,
                    " ~~~~~~~~~~~ [2.] Observation ~~~~~~~~~~~~~\n\n"
                    " Year: 2019   Month: 3   Day: 4\n"
                    " Time-UTC:  5 h 6 min 7 sec \n"
                    " Latitude:  -12 deg -30.00' \n"
                    " Longitude: -169 deg -30.00' \n"
                    " Index corr. Ic: 1.50'\n"
                    "\n###> Height of eye: 40.00 m \n >skip> \n"));
    EXPECT_TRUE(has(o, "\n###> SEXTANT measurement: Hs= 7 deg 47.80'\n"));
    // Stop at the observation menu: no final write.
    EXPECT_FALSE(has(o, ">> fixed"));

    const std::string head1 =
        "2019 3 4 \n5 6 7 \n-12 -30.000000 \n190 30.000000 \n3 33 \n"
        "33 10.000000 0 \n1.500000 40.000000 \n";
    EXPECT_EQ(w.read("zuvuruve0x1.txt").substr(0, head1.size()), head1);
    std::string f2 = w.read("zuvuruve0x2.txt");
    const std::string head2 =
        "2019 3 4 \n5 6 7 \n-12 -30.000000 \n-169 -30.000000 \n8 57 \n"
        "20 5.000000 0 \n1.500000 40.000000 \n";
    EXPECT_EQ(f2.substr(0, head2.size()), head2);
    EXPECT_EQ(f2.substr(f2.size() - 20), "\n0.000000 0.000000 \n");
}

// The year is clamped to -1999 .. 5999 and noted outside 1500 .. 2500; a
// date up to 1582 waits for one character, also for a Julian note.
TEST(Entry, YearClampsAndNotes)
{
    struct row {
        const char* typed;
        int shown;
        bool outside;
        bool julian;
    };
    const row rows[] = {
        {"6000", 5999, true, false}, {"-2500", -1999, true, true},
        {"1582", 1582, false, true}, {"1499", 1499, true, true},
        {"2501", 2501, true, false}, {"1583", 1583, false, false},
    };
    for (const row& t : rows) {
        workdir w;
        // The wait of a Julian note takes "x"; the time line follows.
        std::string in =
            before1 + t.typed + " 10 4\n" + (t.julian ? "x" : "") + "1 2 3\n";
        session r = runsession(w, in);
        EXPECT_EQ(r.code, 1) << t.typed;
        EXPECT_EQ(has(r.out, " Year outside the range of high precision!\n"),
                  t.outside)
            << t.typed;
        EXPECT_EQ(
            has(r.out, "\n Dates before 1582-OCT-5 are JULIAN calender\n"),
            t.julian)
            << t.typed;
        // The time typed reached the time page's reader: the earth
        // conditions follow (end of input there).
        EXPECT_TRUE(has(r.out, " Year: " + std::to_string(t.shown) +
                                   "   Month: 10   Day: 4\n\n###> Time-UTC:"))
            << t.typed;
        EXPECT_TRUE(has(r.out, "EARTH-CONDITIONS")) << t.typed;
    }
}

// Latitude and longitude: the sign of the stored minutes, the typed forms.
TEST(Entry, PositionForms)
{
    struct row {
        const char* line3;    // stored latitude (file 1, line 3)
        const char* typedlat; // answer to the latitude prompt
        const char* typedlon; // answer to the longitude prompt
        const char* prompt;   // latitude prompt shown
        const char* dr;       // sight 2's position lines
    };
    const row rows[] = {
        {"0 30.0", "", "", "[Default: 0 30.00 ] Input: ",
         " DR-Latitude:  0 deg 30.00' \n DR-Longitude: -17 deg -11.60' \n"},
        {"0 -30.0", "", "",
         "[Default: 0 -30.00 ] Input: ", " DR-Latitude:  0 deg -30.00' \n"},
        {"12 -5.0", "", "",
         "[Default: 12 5.00 ] Input: ", " DR-Latitude:  12 deg  5.00' \n"},
        {"-12 5.0", "", "",
         "[Default: -12 -5.00 ] Input: ", " DR-Latitude:  -12 deg -5.00' \n"},
        {"44 46.99", "44.7 10", "",
         "[Default: 44 46.99 ] Input: ", " DR-Latitude:  44 deg 10.00' \n"},
        {"44 46.99", "", "190 0",
         "[Default: 44 46.99 ] Input: ", " DR-Longitude: -170 deg -0.00' \n"},
        {"44 46.99", "", "-190 0",
         "[Default: 44 46.99 ] Input: ", " DR-Longitude: 170 deg  0.00' \n"},
    };
    for (const row& t : rows) {
        workdir w;
        w.write("zuvuruve0x1.txt", std::string("2017 6 17 \n3 57 14 \n") +
                                       t.line3 + " \n-17 -11.6 \n");
        session r = runsession(w, before1 + "\n\n\n" + t.typedlat + "\n" +
                                      t.typedlon + "\n" + "\n\n\n\n" +
                                      script::result + script::next);
        EXPECT_EQ(r.code, 1) << t.line3;
        EXPECT_TRUE(has(r.out, t.prompt)) << t.line3;
        EXPECT_TRUE(has(r.out, t.dr)) << t.line3 << " " << t.typedlon;
    }
}

TEST(Entry, LatitudeBeyondNinetyEndsTheRun)
{
    workdir w;
    session r = runsession(w, before1 + "\n\n\n" + "95 0\n" + "x" + "\n");
    // No fix was found: the run ends as a failure.
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out,
                    "[Default: 44 46.99 ] Input: \n!!! ERROR, "
                    "Latitude=95.000000\n restart with new position\n \n"));
    EXPECT_TRUE(has(r.out, "\n           --- END ---\n"));
    EXPECT_FALSE(
        has(r.out, "Longitude: -17 deg -11.60' \n                        +-"));
    // Nothing of the entry reaches the file.
    EXPECT_EQ(w.read("zuvuruve0x1.txt").substr(0, 20),
              "2017 6 17 \n3 57 14 \n");
}

TEST(Entry, HeightOfEyeAndSextantAltitude)
{
    struct row {
        const char* eye;
        const char* hs;
        const char* eyeshown;
        const char* line6;
    };
    const row rows[] = {
        {"55", "33 59.9", "Height of eye: 40.0m", "33 59.900000 0 "},
        {"-1", "33.6 10", "Height of eye: 0.0m", "33 10.000000 0 "},
        {"12.25", "-5 20", "Height of eye: 12.2m", "-5 -20.000000 0 "},
    };
    for (const row& t : rows) {
        workdir w;
        session r = runsession(w, before1 + std::string(7, '\n') + t.eye +
                                      "\n" + t.hs + "\n" + script::result);
        EXPECT_EQ(r.code, 1) << t.eye;
        EXPECT_TRUE(has(r.out, t.eyeshown)) << t.eye;
        std::string f1 = w.read("zuvuruve0x1.txt");
        EXPECT_TRUE(has(f1, std::string("\n") + t.line6 + "\n")) << f1;
    }
}

// In automatic mode every page is printed with its defaults and nothing is
// read; the earth conditions are not shown again.
TEST(Entry, AutomaticModeReadsNothing)
{
    workdir w;
    session r = runsession(w, script::fullsession(), 20);
    EXPECT_EQ(r.code, 0);
    // The earth conditions only at the one keyboard entry of sight 1.
    EXPECT_EQ(countof(r.out, "EARTH-CONDITIONS"), 1);
    // The date prompt appears at every entry of sight 1: once typed, then
    // once after the first lunar pass and once per later pass.
    EXPECT_GT(countof(r.out, " [Default: 2017 6 17 ] Input:  >skip> "), 30);
}

} // namespace
