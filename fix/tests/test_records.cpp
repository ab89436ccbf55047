// End-to-end tests of the start-up, the reset dialogue, the sight files and
// the EXAMPLE page: the real program in a fresh working directory with a
// scripted standard input.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include "scripts.h"
#include "session.h"

namespace {

const char* const stopline = " !!! end of input: run stopped\n";

const std::string file1defaults =
    "2017 6 17 \n"
    "3 57 14 \n"
    "44 46.990000 \n"
    "-17 -11.600000 \n"
    "2 33 \n"
    "24 14.000000 0 \n"
    "0.000000 1.830000 \n"
    "0.000000 180.000000 3.141593 \n"
    "16.100000 1026.400000 \n";

TEST(StartUp, FirstStartInEmptyDirectory)
{
    workdir w;
    session r = runsession(w, "\n\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, " >skip> \n \n"));
    EXPECT_TRUE(has(r.out,
                    " LUNAR DISTANCE for Astro-Navigation. V13 \n"
                    " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ \n"));
    EXPECT_TRUE(has(r.out,
                    " (Delta-T prediction from file zuvuruve0x0.txt).\n\n"
                    "  To RESET files 0x1,0x2 enter: '1' ==>"
                    " OK, - No RESET of files 0x0,0x1,0x2.txt\n"
                    "            ... hit ENTER to continue: \n"));
    EXPECT_TRUE(has(r.out, " ~~~~~~~~~~~~+~~ E X A M P L E  ~~~~~~~~~~~~~ \n"));
    // The run stops at the wait of the EXAMPLE page.
    EXPECT_TRUE(has(r.out,
                    "            ... hit ENTER to continue: \n"
                    "\n !!! end of input: run stopped\n"));
    EXPECT_EQ(r.out.substr(r.out.size() - std::string(stopline).size()),
              stopline);

    std::string dt = w.read("zuvuruve0x0.txt");
    EXPECT_EQ(dt.find("    2020   69.4 \n"), 0u);
    EXPECT_TRUE(has(dt, "    3000   3638.0 \n  'YEAR'  'DELTA_T(seconds)' \n"));
    int rows = 0;
    for (size_t p = 0; p < dt.size(); p = dt.find('\n', p) + 1) {
        if (dt.compare(p, 4, "    ") == 0 && std::isdigit(dt[p + 4])) ++rows;
        if (dt.find('\n', p) == std::string::npos) break;
    }
    EXPECT_EQ(rows, 21);
    EXPECT_EQ(w.read("zuvuruve0x1.txt"), file1defaults);
    EXPECT_FALSE(w.exists("zuvuruve0x2.txt"));
}

TEST(StartUp, EndOfInputAtOnce)
{
    workdir w;
    testsupport::ChildOptions o;
    o.cwd = w.path;
    o.input = testsupport::Input::DevNull;
    const session r = testsupport::runChild(LUNARDIST_EXE, {}, "", o, 10);
    ASSERT_FALSE(r.timedout);
    EXPECT_EQ(r.code, 1);
    const std::string& out = r.out;
    EXPECT_TRUE(
        has(out, "  To RESET files 0x1,0x2 enter: '1' ==>\n !!! end of input"));
    EXPECT_FALSE(w.exists("zuvuruve0x1.txt"));
}

TEST(ResetDialogue, YesDeletesBothSightFilesAndRecreatesFileOneAtLoad)
{
    workdir w;
    const std::string old1 = "2001 2 3 \n";
    w.write("zuvuruve0x1.txt", old1);
    w.write("zuvuruve0x2.txt", "2001 2 3 \n");
    // "1" and its line end, "n" (keep 0x0) and its line end, the final wait.
    session r = runsession(w, "1\nn\n\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out,
                    "  To RESET files 0x1,0x2 enter: '1' ==>"
                    " OK, + RESETTiNG files 0x1 and 0x2.txt\n"
                    "  To RESET file 0x0 enter: '2' ) ==>"
                    " OK, - No RESET of file 0x0.txt\n"
                    "            ... hit ENTER to continue: \n"));
    EXPECT_FALSE(has(r.out, "PROTECTED"));
    EXPECT_EQ(w.read("zuvuruve0x1.txt"), file1defaults); // built-in values
    EXPECT_FALSE(w.exists("zuvuruve0x2.txt")); // only when sight 2 is loaded
    EXPECT_TRUE(w.exists("zuvuruve0x0.txt"));
    // The EXAMPLE page shows the built-in record, not the deleted one.
    EXPECT_TRUE(has(r.out, " Year: 2017   Month: 6   Day: 17\n"));
}

TEST(ResetDialogue, FirstStartReportsMissingFilesAndDeletesDeltaFile)
{
    workdir w;
    session r = runsession(w, "r\n2\n\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(countof(r.out, "possibly PROTECTED\n"), 2);
    EXPECT_TRUE(has(r.out,
                    " OK, + RESETTiNG files 0x1 and 0x2.txt\n"
                    " !!! file zuvuruve0x1.txt possibly PROTECTED\n"
                    " !!! file zuvuruve0x2.txt possibly PROTECTED\n"
                    "  To RESET file 0x0 enter: '2' ) ==>"
                    " OK, + RESETTiNG file 0x0.txt\n"));
    EXPECT_FALSE(has(r.out, "WRITE PROTECTED"));
    // Deleted after the start had made it; nothing rebuilds it before the
    // EXAMPLE page.
    EXPECT_FALSE(w.exists("zuvuruve0x0.txt"));
    EXPECT_TRUE(w.exists("zuvuruve0x1.txt"));
}

// The reset deletes only what the program could also replace: a regular
// file with a write bit, or a symbolic link (never its target), in a folder
// that may be written. Anything else stays and is reported as protected,
// for root as for a user.
struct resetcase {
    const char* what;
    void (*make)(const workdir& w); // what stands under the three names
    bool deleted;                   // the three names are gone afterwards
    bool rootonly;
};

// The program's three files: sight 1, sight 2 and the Delta-T table.
const char* const programfiles[] = {"zuvuruve0x1.txt", "zuvuruve0x2.txt",
                                    "zuvuruve0x0.txt"};

void makefolders(const workdir& w)
{
    for (const char* n : programfiles)
        ASSERT_EQ(::mkdir(w.file(n).c_str(), 0755), 0);
}

void makefifos(const workdir& w)
{
    for (const char* n : programfiles)
        ASSERT_EQ(::mkfifo(w.file(n).c_str(), 0666), 0);
}

void makedevices(const workdir& w)
{
    for (const char* n : programfiles)
        ASSERT_EQ(::mknod(w.file(n).c_str(), S_IFCHR | 0666, makedev(1, 3)),
                  0);
}

// A short Delta-T table that the start reads without complaint.
const char* const deltatable = "2020 69.4\n3000 3638\n";

void makeshutfolder(const workdir& w)
{
    for (const char* n : programfiles) {
        w.write(n, deltatable);
        ASSERT_EQ(::chmod(w.file(n).c_str(), 0444), 0);
    }
    ASSERT_EQ(::chmod(w.path.c_str(), 0555), 0);
}

void makelinks(const workdir& w)
{
    w.write("target", deltatable);
    for (const char* n : programfiles)
        ASSERT_EQ(::symlink("target", w.file(n).c_str()), 0);
}

TEST(ResetDialogue, DeletesOnlyWhatItCouldReplace)
{
    const resetcase cases[] = {
        {"folders", makefolders, false, false},
        {"FIFOs", makefifos, false, false},
        {"device nodes", makedevices, false, true},
        {"read-only files in a read-only folder", makeshutfolder, false,
         false},
        {"symbolic links", makelinks, true, false},
    };
    const bool root = ::geteuid() == 0;
    for (const resetcase& c : cases) {
        for (bool asuser : {false, true}) {
            if ((c.rootonly || asuser) && !root) continue;
            if (c.rootonly && asuser) continue;
            const std::string where =
                std::string(c.what) + (asuser ? " as a user" : "");
            workdir w;
            c.make(w);
            if (asuser) {
                ASSERT_TRUE(testsupport::giveToUnprivileged(w.path));
            }
            testsupport::ChildOptions o;
            o.cwd = w.path;
            o.asUser = asuser;
            // "1", then "2" (the Delta-T file too), then the wait; at the
            // EXAMPLE page the input ends.
            session r =
                testsupport::runChild(LUNARDIST_EXE, {}, "1\n2\n\n", o, 10);
            ::chmod(w.path.c_str(), 0755);
            EXPECT_EQ(r.code, 1) << where;
            const int reported =
                countof(r.out, " !!! file zuvuruve0x1.txt possibly PROTECTED\n") +
                countof(r.out, " !!! file zuvuruve0x2.txt possibly PROTECTED\n") +
                countof(r.out, " !!! file zuvuruve0x0.txt is WRITE PROTECTED\n");
            EXPECT_EQ(reported, c.deleted ? 0 : 3) << where << "\n" << r.out;
            for (const char* n : {"zuvuruve0x1.txt", "zuvuruve0x2.txt"}) {
                struct stat st;
                const bool stands = ::lstat(w.file(n).c_str(), &st) == 0;
                // A deleted sight file 1 is made anew at the EXAMPLE page.
                if (c.deleted && std::string(n) == "zuvuruve0x1.txt")
                    EXPECT_TRUE(stands && S_ISREG(st.st_mode)) << where;
                else
                    EXPECT_EQ(stands, !c.deleted) << n << ": " << where;
            }
            if (c.make == makeshutfolder) {
                EXPECT_EQ(w.read("zuvuruve0x1.txt"), deltatable) << where;
                EXPECT_EQ(w.read("zuvuruve0x0.txt"), deltatable) << where;
            }
            if (c.make == makelinks) {
                EXPECT_EQ(w.read("target"), deltatable) << where;
            }
        }
    }
}

TEST(ResetDialogue, CharacterCountsOfTheAnswers)
{
    // "n" and ENTER: the final wait takes the line end left over, so the
    // EXAMPLE page follows without a further key.
    {
        workdir w;
        session r = runsession(w, "n\n");
        EXPECT_TRUE(has(r.out, " OK, - No RESET of files 0x0,0x1,0x2.txt\n"));
        EXPECT_TRUE(has(r.out, "E X A M P L E"));
    }
    // ENTER alone: the final wait needs a character of its own.
    {
        workdir w;
        session r = runsession(w, "\n");
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(has(r.out, " OK, - No RESET of files 0x0,0x1,0x2.txt\n"));
        EXPECT_FALSE(has(r.out, "E X A M P L E"));
    }
}

TEST(SightFiles, FileTwoCreatedAtFirstLoadOfSightTwo)
{
    workdir w;
    // Sight 1 on its defaults, then the run stops at the body page of
    // sight 2.
    session r = runsession(w, script::reset + script::example + script::sight1 +
                                  script::result + script::next);
    EXPECT_EQ(r.code, 1);
    std::string f1 = w.read("zuvuruve0x1.txt");
    std::string f2 = w.read("zuvuruve0x2.txt");
    EXPECT_EQ(f2.substr(0, f2.find("0.000000 1.830000 \n")),
              "2017 6 17 \n3 57 14 \n44 46.990000 \n-17 -11.600000 \n"
              "4 33 \n7 47.800000 0 \n");
    // Line 8 holds the shared intercept and azimuth of the moment (those
    // just stored for sight 1), without the blank before the line end; line
    // 9 the course and speed.
    EXPECT_EQ(lineof(f2, 8) + " ", lineof(f1, 8));
    EXPECT_EQ(lineof(f2, 9), "0.000000 0.000000");
    EXPECT_EQ(f2.back(), '\n');
    EXPECT_EQ(lineof(f2, 10), "");
    // File 1 was rewritten by the reduction: the typed (default) values and
    // the new intercept and azimuth.
    for (int n = 1; n <= 7; ++n)
        EXPECT_EQ(lineof(f1, n), lineof(file1defaults, n));
    EXPECT_NE(lineof(f1, 8), "0.000000 180.000000 3.141593 ");
}

// A field that is not a decimal number of its kind stops the read: it and
// every later field keep their values.
TEST(SightFiles, UnreadableFieldKeepsItAndTheRest)
{
    const char* const bad[] = {"abc",       "nan",   "inf",
                               "-infinity", "1e999", "0x10"};
    for (const char* b : bad) {
        workdir w;
        w.write("zuvuruve0x1.txt", std::string("2001 2 3 \n4 5 6 \n44 ") + b +
                                       " \n-5 -3.000000 \n3 7 \n");
        session r = runsession(w, script::reset);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(has(r.out,
                        " Year: 2001   Month: 2   Day: 3\n\n"
                        " Time-UTC:  4 h 5 min 6 sec \n\n"
                        " Latitude:  44 deg 46.99' \n\n"
                        " Longitude: -17 deg -11.60' \n"))
            << b;
    }
}

TEST(SightFiles, ReadsWhateverTheLineBreaks)
{
    workdir w;
    w.write("zuvuruve0x1.txt",
            "2001 2 3 4 5 6 -12 -30.5 33 0.25 3 7 40 1.5 0 2.5 3.5 "
            "1 123.5 3.14 20 1000 47.5 -1");
    session r =
        runsession(w, script::reset + script::example + std::string(6, '\n'));
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out,
                    " Latitude:  -12 deg -30.50' \n\n"
                    " Longitude: 33 deg 0.25' \n\n"
                    " Sextant viewed: Ha= 40 deg 2.10' \n"));
    EXPECT_TRUE(has(r.out, " => Azimut direction: 123.50 deg \n"));
    // Temperature and pressure from the file reach the earth conditions.
    EXPECT_TRUE(has(r.out,
                    "    Temperature = 20.0 deg Celsius \n"
                    "    Pressure    = 1000.0 hPa. \n"));
    // Index correction and height of eye.
    EXPECT_TRUE(has(r.out, "\n###> Index correction(sext) Ic: 2.50' \n"));
}

TEST(SightFiles, ReadOnlyFileStaysUnchanged)
{
    workdir w;
    w.write("zuvuruve0x1.txt", file1defaults);
    ::chmod(w.file("zuvuruve0x1.txt").c_str(), 0444);
    session r = runsession(w, script::reset + script::example + "2018 1 2\n" +
                                  std::string(8, '\n') + script::result);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, " !!! file zuvuruve0x1.txt not written\n"));
    EXPECT_EQ(w.read("zuvuruve0x1.txt"), file1defaults);
}

TEST(SightFiles, SymbolicLinkIsReplacedNotFollowed)
{
    workdir w;
    w.write("target.txt", "precious\n");
    ASSERT_EQ(::symlink("target.txt", w.file("zuvuruve0x1.txt").c_str()), 0);
    session r = runsession(w, script::reset + script::example + "2018 1 2\n" +
                                  std::string(8, '\n') + script::result);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(w.read("target.txt"), "precious\n");
    struct stat st;
    ASSERT_EQ(::lstat(w.file("zuvuruve0x1.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(lineof(w.read("zuvuruve0x1.txt"), 1), "2018 1 2 ");
}

TEST(SightFiles, UnreadableFileIsLeftAlone)
{
    // A file without read permission, and a folder in the file's place.
    for (int kind = 0; kind < 2; ++kind) {
        workdir w;
        if (kind == 0) {
            w.write("zuvuruve0x1.txt", "2001 2 3 \n");
            ::chmod(w.file("zuvuruve0x1.txt").c_str(), 0);
        } else {
            ::mkdir(w.file("zuvuruve0x1.txt").c_str(), 0755);
        }
        // Sight 1 twice (observation menu 1 loads it again).
        session r =
            runsession(w, script::reset + script::example + script::sight1 +
                              script::result + "1\n" + script::example);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(countof(r.out, " !!! file zuvuruve0x1.txt not readable\n"),
                  1);
        EXPECT_TRUE(has(r.out, " !!! file zuvuruve0x1.txt not written\n"));
        // The values in memory are the built-in ones.
        EXPECT_TRUE(has(r.out, " Year: 2017   Month: 6   Day: 17\n"));
        if (kind == 0) {
            ::chmod(w.file("zuvuruve0x1.txt").c_str(), 0600);
            EXPECT_EQ(w.read("zuvuruve0x1.txt"), "2001 2 3 \n");
        }
    }
}

TEST(SightFiles, NoTemporaryFilesLeftBehind)
{
    workdir w;
    session r = runsession(w, script::fullsession(), 20);
    EXPECT_EQ(r.code, 0);
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(w.path)) {
        (void)e;
        ++n;
    }
    EXPECT_EQ(n, 3); // zuvuruve0x0.txt, 0x1 and 0x2
}

} // namespace
