#include "timescales/timescales.h"

#include "tsfixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* filename = "zuvuruve0x0.txt";

const char* defaultfile =
    "    2020   69.4 \n"
    "    2025   68.7 \n"
    "    2035   67.8 \n"
    "    2050   70.0 \n"
    "    2070   71.6 \n"
    "    2095   78.1 \n"
    "    2125   91.6 \n"
    "    2160   117.2 \n"
    "    2200   160.0 \n"
    "    2245   222.9 \n"
    "    2295   318.9 \n"
    "    2350   456.1 \n"
    "    2410   644.1 \n"
    "    2475   892.8 \n"
    "    2545   1174.9 \n"
    "    2620   1492.5 \n"
    "    2700   1869.8 \n"
    "    2785   2314.1 \n"
    "    2875   2833.4 \n"
    "    2970   3436.1 \n"
    "    3000   3638.0 \n"
    "  'YEAR'  'DELTA_T(seconds)' \n\n"
    " DELTA_T = TT-UT1 is obtained (after year 2020)\n"
    " from THIS FILE via local quadratic interpolation,\n"
    " and then entered into this program - \n\n"
    " Data given by UKHO in 2021 (also see JPL-DE441),\n"
    " up to year 2500, see: https://maia.usno.navy.mil/products/deltaT\n"
    " (beyond that by quadratic extrapolation).\n"
    " You may change the entries of the file as you like,\n"
    " but YEARS must be between 2020 and 3000. -\n"
    " If the file gets corrupted, just erase it completely,\n"
    " the program next time will rebuild it in original form.\n";

const char* explanation =
    "  'YEAR'  'DELTA_T(seconds)' \n\n DELTA_T = TT-UT1 ...\n";

// Calls delta0x and returns what it printed as well.
double quiet(int year, std::string& printed)
{
    (void)std::fflush(stdout);
    testing::internal::CaptureStdout();
    double v = delta0x(year);
    (void)std::fflush(stdout);
    printed = testing::internal::GetCapturedStdout();
    return v;
}

struct YearValue {
    int year;
    double value;
};

const YearValue defaultvalues[] = {
    {2020, 69.36},  {2025, 68.7}, {2030, 68.18}, {2050, 70.0},
    {3000, 3638.0}, {2019, 0.0},  {3001, 0.0},   {1000, 0.0},
};

void expectdefaultvalues()
{
    for (const YearValue& c : defaultvalues) {
        std::string printed;
        EXPECT_NEAR(quiet(c.year, printed), c.value, 1e-9) << c.year;
        EXPECT_EQ(printed, "") << c.year;
    }
}

using DeltaFile = TempDirTest;

TEST_F(DeltaFile, CreatedWithDefaultContents)
{
    const mode_t mask = umask(0);
    umask(mask);
    std::string printed;
    quiet(2030, printed);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(readText(filename), defaultfile);
    // Only the file itself is left: no temporary file.
    EXPECT_EQ(testsupport::listDir(dir), std::vector<std::string>{filename});
    // A new file: 0666 less the umask.
    struct stat st;
    ASSERT_EQ(stat(filename, &st), 0);
    EXPECT_TRUE(st.st_mode & S_IRUSR);
    EXPECT_TRUE(st.st_mode & S_IWUSR);
    EXPECT_EQ(st.st_mode & 07777, 0666 & ~mask);
}

TEST_F(DeltaFile, DefaultValues)
{
    expectdefaultvalues();
    EXPECT_EQ(readText(filename), defaultfile);
}

TEST_F(DeltaFile, YearAfter3000CreatesNothing)
{
    EXPECT_EQ(delta0x(3001), 0.0);
    EXPECT_TRUE(testsupport::listDir(dir).empty());
    EXPECT_EQ(delta0x(3000), 3638.0);
    EXPECT_EQ(testsupport::listDir(dir).size(), 1u);
}

TEST_F(DeltaFile, ExistingFileIsNeverChanged)
{
    const std::string edited = "2020 1\n2030 80.5\n2100 90\n3000 100\n";
    writeText(filename, edited);
    std::string printed;
    for (int year : {2020, 2030, 2050, 2999, 3000, 3001, 1900})
        quiet(year, printed);
    EXPECT_EQ(readText(filename), edited);
    EXPECT_NEAR(quiet(2030, printed), 80.5, 1e-12);
    EXPECT_NEAR(quiet(3000, printed), 100.0, 1e-12);
}

TEST_F(DeltaFile, FirstRowValueHasNoEffect)
{
    std::string text = defaultfile;
    text.replace(text.find("69.4"), 4, "12.3");
    writeText(filename, text);
    expectdefaultvalues();
}

TEST_F(DeltaFile, AllPairsOnOneLine)
{
    writeText(
        filename,
        "2020 69.4 2025 68.7 2035 67.8 2050 70.0 2070 71.6 2095 78.1 2125 91.6 "
        "2160 117.2 2200 160.0 2245 222.9 2295 318.9 2350 456.1 2410 644.1 2475 892.8 "
        "2545 1174.9 2620 1492.5 2700 1869.8 2785 2314.1 2875 2833.4 2970 3436.1 "
        "3000 3638.0 but anything after the last row is never read");
    expectdefaultvalues();
    // The same as the created file, year by year.
    std::vector<double> online;
    for (int year = 2015; year <= 3001; year += 7)
        online.push_back(delta0x(year));
    unlink(filename);
    for (int year = 2015, k = 0; year <= 3001; year += 7, ++k)
        EXPECT_EQ(delta0x(year), online[k]) << year;
}

TEST_F(DeltaFile, RowsAfterTheFirstYearFrom3000AreNotRead)
{
    writeText(
        filename,
        "2020 69.4\n2025 68.7\n2970 3436.1\n3100 4000\n3200 -5\n2100 x\n");
    std::string printed;
    // 3000 lies in the last bracket 2970 .. 3100 (parabola through 2025,
    // 2970 and 3100); the unordered rows after 3100 are never seen.
    double x1 = 2025, x2 = 2970, x3 = 3100, x = 3000;
    double expect = ((x - x2) * (x - x3)) / ((x1 - x2) * (x1 - x3)) * 68.7 +
                    ((x - x1) * (x - x3)) / ((x2 - x1) * (x2 - x3)) * 3436.1 +
                    ((x - x2) * (x - x1)) / ((x3 - x1) * (x3 - x2)) * 4000;
    EXPECT_NEAR(quiet(3000, printed), expect, 1e-9);
    EXPECT_EQ(printed, "");
    EXPECT_EQ(quiet(3001, printed), 0.0);
}

// A file that cannot be read is left alone and gives 0 without a message.
TEST_F(DeltaFile, UnreadableFileIsNotReplaced)
{
    // A folder under the file's name cannot be read as a file, even by root.
    ASSERT_EQ(mkdir(filename, 0700), 0);
    std::string printed;
    EXPECT_EQ(quiet(2030, printed), 0.0);
    EXPECT_EQ(printed, "");
    struct stat st;
    ASSERT_EQ(stat(filename, &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    ASSERT_EQ(rmdir(filename), 0);

    // A file whose mode has no read bit, for root as well.
    const std::string edited = "2020 69.4\n2050 75\n3000 3000\n";
    writeText(filename, edited);
    ASSERT_EQ(chmod(filename, 0), 0);
    EXPECT_EQ(quiet(2030, printed), 0.0);
    EXPECT_EQ(printed, "");
    ASSERT_EQ(chmod(filename, 0600), 0);
    EXPECT_EQ(readText(filename), edited);
    EXPECT_EQ(testsupport::listDir(dir), std::vector<std::string>{filename});
}

// A folder whose mode has no write bit receives no file, for root as well.
TEST_F(DeltaFile, FolderNotWritableGivesZero)
{
    ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
    std::string printed;
    EXPECT_EQ(quiet(2030, printed), 0.0);
    EXPECT_EQ(printed, "");
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
    EXPECT_TRUE(testsupport::listDir(dir).empty());
}

// The same refusals for an unprivileged user in a folder of its own (run
// where the suite runs as root).
TEST_F(DeltaFile, RefusalsHoldForAUserToo)
{
    if (geteuid() != 0) GTEST_SKIP() << "run as a user already";
    writeText(filename, "2020 69.4\n2050 75\n3000 3000\n");
    ASSERT_TRUE(testsupport::giveToUnprivileged(dir));
    ASSERT_EQ(chmod(filename, 0), 0);
    EXPECT_EQ(rundriver({"delta0x", "2030"}, "", dir, true), "=> 0\nrest:");
    ASSERT_EQ(unlink(filename), 0);
    ASSERT_EQ(chmod(dir.c_str(), 0500), 0);
    EXPECT_EQ(rundriver({"delta0x", "2030"}, "", dir, true), "=> 0\nrest:");
    ASSERT_EQ(chmod(dir.c_str(), 0700), 0);
    EXPECT_TRUE(testsupport::listDir(dir).empty());
    // The driver does run as that user: in its own folder it creates the
    // file, which then belongs to it.
    EXPECT_EQ(rundriver({"delta0x", "2020"}, "", dir, true), "=> 69.36\nrest:");
    struct stat st;
    ASSERT_EQ(stat(filename, &st), 0);
    EXPECT_EQ(st.st_uid, testsupport::unprivilegedId);
}

// A FIFO under the file's name is not read (an ordinary open would wait for
// a writer for ever) and not replaced; nor is a device behind a link.
TEST_F(DeltaFile, FifoOrDeviceIsNotReadAndNeverBlocks)
{
    ASSERT_EQ(mkfifo(filename, 0666), 0);
    EXPECT_EQ(rundriver({"delta0x", "2030", "delta0x", "2050"}, "x\n", dir),
              "=> 0\n=> 0\nrest:x\n");
    struct stat st;
    ASSERT_EQ(lstat(filename, &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    ASSERT_EQ(unlink(filename), 0);

    ASSERT_EQ(symlink("/dev/zero", filename), 0);
    EXPECT_EQ(rundriver({"delta0x", "2030"}, "", dir), "=> 0\nrest:");
    EXPECT_EQ(testsupport::listDir(dir), std::vector<std::string>{filename});
}

// Scenarios with the wrong-sequence message, which waits for a key: run in
// the console driver with a piped standard input.
const char* wrongmessage(int year)
{
    static char buf[80];
    (void)std::snprintf(buf, sizeof buf,
                        "??? zuvuruve0x0.txt:\n? wrong sequence:%d\n", year);
    return buf;
}

TEST_F(DeltaFile, WrongSequenceConsumesOneCharacter)
{
    writeText(filename, "2020 69.4\n2015 67.7\n2050 70\n3000 3638\n");
    for (const char* year : {"2030", "2020", "1999", "3000"}) {
        EXPECT_EQ(rundriver({"delta0x", year}, "ab\ncd\n", dir),
                  std::string(wrongmessage(2020)) + "=> 0\nrest:b\ncd\n")
            << year;
    }
    // After 3000 the file is not read at all.
    EXPECT_EQ(rundriver({"delta0x", "3001"}, "ab\n", dir), "=> 0\nrest:ab\n");
}

TEST_F(DeltaFile, LaterRowOutOfOrder)
{
    writeText(filename,
              "2020 69.4\n2025 68.7\n2040 68\n2035 67.8\n3000 3638\n");
    // The rows up to the bracket are checked; the bad row after it is not
    // reached.
    EXPECT_EQ(rundriver({"delta0x", "2030"}, "\n", dir),
              "=> 68.25333333\nrest:\n");
    EXPECT_EQ(rundriver({"delta0x", "2050"}, "\n", dir),
              std::string(wrongmessage(2040)) + "=> 0\nrest:");
}

// Two neighbouring rows of the same year are out of order as well: never a
// division by zero.
TEST_F(DeltaFile, EqualYearsAreWrongSequence)
{
    writeText(
        filename,
        "2020 69.4\n2025 68.7\n2035 67.8\n2035 67.9\n2050 70\n3000 3638\n");
    for (const char* year : {"2040", "2050", "2019"})
        EXPECT_EQ(rundriver({"delta0x", year}, "\n\n", dir),
                  std::string(wrongmessage(2035)) + "=> 0\nrest:\n")
            << year;
    // A bracket found before the repeated row ends the search as usual.
    EXPECT_EQ(rundriver({"delta0x", "2025", "delta0x", "2035"}, "\n", dir),
              "=> 68.7\n=> 67.8\nrest:\n");

    writeText(filename, "2020 69.4\n2020 70\n2050 70\n3000 3638\n");
    EXPECT_EQ(rundriver({"delta0x", "2020"}, "\n", dir),
              std::string(wrongmessage(2020)) + "=> 0\nrest:");
}

// Rows that stop before 3000, followed by the explanatory text: the failed
// reads repeat the last row; years after it give 0 silently, years up to it
// are interpolated as usual.
TEST_F(DeltaFile, FileCutBefore3000)
{
    writeText(
        filename,
        std::string("    2020   69.4 \n    2025   68.7 \n    2035   67.8 \n"
                    "    2050   70.0 \n    2070   71.6 \n") +
            explanation);
    EXPECT_EQ(rundriver({"delta0x", "2030", "delta0x", "2050", "delta0x",
                         "2070", "delta0x", "2071", "delta0x", "2500",
                         "delta0x", "2019", "delta0x", "2020"},
                        "x\n", dir),
              "=> 68.18\n=> 70\n=> 71.6\n=> 0\n=> 0\n=> 0\n=> 69.36\nrest:x\n");

    // Only the first pair, then text: 2020 itself would need the parabola
    // through 2010, 2020 and the repeated 2020, so it is refused.
    writeText(filename, std::string("2020 69.4\n") + explanation);
    EXPECT_EQ(
        rundriver({"delta0x", "2020", "delta0x", "2021", "delta0x", "2019"},
                  "x\ny\n", dir),
        std::string(wrongmessage(2020)) + "=> 0\n=> 0\n=> 0\nrest:\ny\n");

    // A value missing after its year: the year is taken, the value before it
    // repeats.
    writeText(filename, "2020 69.4\n2025 68.7\n2035 ?\n");
    EXPECT_EQ(rundriver({"delta0x", "2035", "delta0x", "2040"}, "", dir),
              "=> 68.7\n=> 0\nrest:");
}

TEST_F(DeltaFile, EmptyFile)
{
    writeText(filename, "");
    // All reads fail: rows of year 0 follow the fixed rows, out of order.
    EXPECT_EQ(rundriver({"delta0x", "2030"}, "\n", dir),
              std::string(wrongmessage(2020)) + "=> 0\nrest:");
    EXPECT_EQ(readText(filename), "");
}

} // namespace

namespace {

// Edited files of ordinary size and what each gives for a row of years (the
// years are the driver's arguments; its answers and the rest of the input).
struct EditedFile {
    const char* what;
    std::string text;
    std::string answers;
};

std::string manyrows(int from, int step, int count)
{
    std::string text;
    for (int k = 0; k < count; ++k)
        text += std::to_string(from + k * step) + " " +
                std::to_string(69 + k * k) + ".5\n";
    return text;
}

const std::vector<std::string> probeyears = {
    "delta0x", "2020", "delta0x", "2031", "delta0x", "2077", "delta0x",
    "2290",    "delta0x", "2444", "delta0x", "2999", "delta0x", "3000"};

std::vector<EditedFile> editedfiles()
{
    return {
        {"short", "2020 69.4\n2040 70\n3000 80\n",
         "=> 69.36\n=> 70.6822\n=> 71.13755179\n=> 76.51339286\n=> "
         "79.15540952\n=> 80.01070417\n=> 80\nrest:x\n"},
        {"long", manyrows(2020, 10, 60),
         "=> 69.36\n=> 70.7163\n=> 101.99\n=> 798.5\n=> 0\n=> 0\n=> 0\nrest:x\n"},
        {"word among the numbers",
         "2020 69.4\n2030 68.2\n2060 71\nabout 2100 90\n3000 3000\n",
         "=> 69.36\n=> 68.14156667\n=> 0\n=> 0\n=> 0\n=> 0\n=> 0\nrest:x\n"},
        {"rows out of order", "2020 69.4\n2100 80\n2050 70\n3000 3000\n",
         std::string("=> 69.36\n=> 72.45063333\n=> 79.75236667\n") +
             wrongmessage(2100) +
             "=> 0\n" + wrongmessage(2100) + "=> 0\n" + wrongmessage(2100) +
             "=> 0\n" + wrongmessage(2100) + "=> 0\nrest:"},
        {"default", defaultfile,
         "=> 69.36\n=> 68.0928\n=> 72.916\n=> 308.0631579\n=> 768.3473682\n=> "
         "3631.180497\n=> 3638\nrest:x\n"},
    };
}

} // namespace

// Edited files of ordinary size give what they always gave, now that the
// file is read 64 KiB at the most.
TEST_F(DeltaFile, EditedFilesGiveWhatTheyAlwaysGave)
{
    for (const EditedFile& f : editedfiles()) {
        writeText(filename, f.text);
        EXPECT_EQ(rundriver(probeyears, "x\n", dir), f.answers) << f.what;
    }
}

// Bytes beyond 64 KiB are the end of the file: rows there are never read,
// and an enormous file (a sparse one of 8 GB, or a link to a file that
// never ends) costs no more than an ordinary one and cannot exhaust memory.
TEST_F(DeltaFile, NothingBeyondTheFirst64KiBIsRead)
{
    const std::string rows = "2020 69.4\n2040 70\n";
    const std::string text = rows + std::string(65536 - rows.size() - 3, ' ');
    // "3000" is cut to "300" at the limit: out of order.
    writeText(filename, text + "3000 80\n");
    EXPECT_EQ(rundriver({"delta0x", "2030", "delta0x", "2999"}, "x\n", dir),
              "=> 70.66\n" + std::string(wrongmessage(2040)) +
                  "=> 0\nrest:\n");
    // A row wholly beyond the limit is not there at all.
    writeText(filename, text + std::string(100, ' ') + "3000 80\n");
    EXPECT_EQ(rundriver({"delta0x", "2030", "delta0x", "2999"}, "x\n", dir),
              "=> 70.66\n=> 0\nrest:x\n");

    ASSERT_EQ(unlink(filename), 0);
    int fd = open(filename, O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(ftruncate(fd, 8LL << 30), 0);
    close(fd);
    EXPECT_EQ(rundriver({"delta0x", "2030"}, "x\n", dir),
              std::string(wrongmessage(2020)) + "=> 0\nrest:\n");

    ASSERT_EQ(unlink(filename), 0);
    ASSERT_EQ(symlink("/proc/self/pagemap", filename), 0);
    const std::string out = rundriver({"delta0x", "2030"}, "x\n", dir);
    EXPECT_NE(out.find("=> 0\n"), std::string::npos) << out;
}
