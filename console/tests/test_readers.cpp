// The console readers fed a real standard input: the test driver runs as a
// child process and its standard output (prompts, then "=" and the result)
// is compared byte for byte.
#include "tests/support/childrun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

using Args = std::vector<std::string>;
using testsupport::ChildResult;
using testsupport::LiveChild;

// A double as the driver writes it.
std::string num(double v)
{
    char b[64];
    (void)std::snprintf(b, sizeof b, "=%.17g\n", v);
    return b;
}
std::string num2(double a, double b)
{
    char s[128];
    (void)std::snprintf(s, sizeof s, "=%.17g %.17g\n", a, b);
    return s;
}
std::string inum(int v) { return "=" + std::to_string(v) + "\n"; }

// What the stop question writes before its result.
const std::string stopprompt = "  \n <<<<<< Enter 0 to STOP, or hit [ENTER] "
                               ">>>>>> \n              Input:  \n";

std::string transcript(const Args& args, const std::string& input)
{
    const ChildResult r = testsupport::runChild(CONSOLE_DRIVER, args, input);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(0, r.code);
    return r.out;
}

// Runs the cases of a table side by side, each in a driver of its own, and
// compares each transcript with what it should be.
struct ScriptRun {
    std::string name;
    Args calls;
    std::string input;
    std::string want;
};

void checkAll(const std::vector<ScriptRun>& runs)
{
    std::vector<testsupport::ChildRun> jobs;
    for (const auto& r : runs) jobs.push_back({r.calls, r.input, ""});
    const std::vector<ChildResult> got =
        testsupport::runChildren(CONSOLE_DRIVER, jobs);
    for (size_t k = 0; k < runs.size(); ++k) {
        EXPECT_FALSE(got[k].timedout) << runs[k].name;
        EXPECT_EQ(0, got[k].code) << runs[k].name;
        EXPECT_EQ(runs[k].want, got[k].out) << runs[k].name;
    }
}

// ---------------------------------------------------------------------------
// Number-picking line readers
// ---------------------------------------------------------------------------

struct PickCase {
    const char* name;
    std::string input;
    Args calls;
    std::string want;
};

TEST(NumberPicking, Table)
{
    const PickCase cases[] = {
        {"blanks",
         "2017 6 17\n",
         {"parsenth 1 -1", "parsenth 2 -2", "parsenth 3 -3"},
         "=2017\n=6\n=17\n"},
        {"comma semicolon",
         "2017,6;17\n",
         {"parsenth 1 -1", "parsenth 2 -2", "parsenth 3 -3"},
         "=2017\n=6\n=17\n"},
        {"separator runs",
         "  2017 ,, 6 ;17\n",
         {"parsenth 1 -1", "parsenth 2 -2", "parsenth 3 -3"},
         "=2017\n=6\n=17\n"},
        {"empty line",
         "\n",
         {"parsenth 1 -1", "parsenth 2 -2", "parsenth 3 -3"},
         "=-1\n=-2\n=-3\n"},
        {"missing position",
         "2017 6\n",
         {"parsenth 1 -1", "parsenth 3 -3"},
         "=2017\n=-3\n"},
        {"trailing blank",
         "2017 6 \n",
         {"parsenth 1 -1", "parsenth 3 -3"},
         "=2017\n=0\n"},
        {"blanks only", "   \n", {"parsenth 1 -1"}, "=0\n"},
        {"tabs join",
         "2017\t6\t17\n",
         {"parsenth 1 -1", "parsenth 2 -2", "parsenth 3 -3"},
         "=2017\n=-2\n=-3\n"},
        {"text", "abc\n", {"parsenth 1 -1"}, "=0\n"},
        {"number then text", "12abc\n", {"parsenth 1 -1"}, "=12\n"},
        {"integer cut",
         "1.25\n6.9\n",
         {"parsenth 1 -1", "parsenth 1 -1"},
         "=1\n=6\n"},
        {"floating",
         "1.25\n-3e2\n1,5\n",
         {"parsefd 1 -1", "parsefd 1 -1", "parsefd 1 -1", "parsefd 2 -1"},
         num(1.25) + num(-300.0) + num(1.0) + num(5.0)},
        {"position 2 before any line",
         "7 8\n",
         {"parsenth 2 -2", "parsefd 2 -4.5", "parse4nth 0 2 -3"},
         "=-2\n" + num(-4.5) + "=-3\n"},
        {"automode 1 reads nothing",
         "5\n6\n7\n",
         {"parse4nth 1 1 9", "parse4nth 0 1 9", "parse4nth 2 1 9",
          "parse4nth 1 2 8", "parsenth 1 0"},
         "=9\n=5\n=6\n=8\n=7\n"},
        {"separate saved lines",
         "1 2 3\n4 5 6\n",
         {"parse4nth 0 1 -1", "parsenth 1 -1", "parse4nth 0 2 -1",
          "parsenth 2 -1", "parse4nth 0 3 -1", "parsefd 2 -7"},
         "=1\n=4\n=2\n=5\n=3\n" + num(-7)},
        {"position 0 reads",
         "3 4\n",
         {"parsenth 0 -1", "parsenth 2 -1"},
         "=3\n=4\n"},
        {"empty line clears the saved line",
         "3 4\n\n",
         {"parsenth 1 -1", "parsenth 1 -1", "parsenth 2 -9"},
         "=3\n=-1\n=-9\n"},
        {"decided numbers: integer",
         "nan\ninf\n0x10\n99999999999\n1e999\n-99999999999\n",
         {"parsenth 1 -1", "parsenth 1 -1", "parsenth 1 -1", "parsenth 1 -1",
          "parsenth 1 -1", "parsenth 1 -1"},
         "=0\n=0\n=0\n=2147483647\n=1\n=-2147483648\n"},
        {"decided numbers: floating",
         "nan\ninf\n0x10\n99999999999\n1e999\ninfinity 3\n",
         {"parsefd 1 -1", "parsefd 1 -1", "parsefd 1 -1", "parsefd 1 -1",
          "parsefd 1 -1", "parsefd 1 -1", "parsefd 2 -1"},
         num(0) + num(0) + num(0) + num(99999999999.0) + num(0) + num(0) +
             num(3)},
    };
    std::vector<ScriptRun> runs;
    for (const auto& c : cases)
        runs.push_back({c.name, c.calls, c.input, c.want});
    checkAll(runs);
}

TEST(NumberPicking, LineOf61CharactersLeavesItsLineEnd)
{
    const std::string line61 = "12345" + std::string(56, 'x');
    ASSERT_EQ(61u, line61.size());
    EXPECT_EQ("=12345\n=-1\n=8\n",
              transcript({"parsenth 1 -1", "parsenth 1 -1", "parsenth 1 -1"},
                         line61 + "\n8\n"));
}

TEST(NumberPicking, LongerLineSpillsIntoTheNextRead)
{
    // 61 characters are taken; the rest of the line goes to the next read,
    // whichever reader makes it.
    const std::string input = std::string(61, 'a') + "42 7\n5\n";
    EXPECT_EQ("=0\n=42\n=7\n=5\n",
              transcript({"parsenth 1 -1", "parsenth 1 -1", "parsenth 2 -1",
                          "parsenth 1 -1"},
                         input));
    EXPECT_EQ("=0\n" + std::string(" [Default: 1.0 ] Input: ") + num(42),
              transcript({"parsenth 1 -1", "lies1 1 1"}, input));
}

// ---------------------------------------------------------------------------
// Prompted readers
// ---------------------------------------------------------------------------

struct Lies1Case {
    int mode;
    double def;
    std::string input;
    std::string prompt;
    double want;
};

TEST(Lies1, PromptsAndAnswers)
{
    const Lies1Case cases[] = {
        {2, 69.2, "\n", " [Default: 69.20 ] Input: ", 69.2},
        {2, 69.2, "70.5\n", " [Default: 69.20 ] Input: ", 70.5},
        {2, 69.2, "x\n", " [Default: 69.20 ] Input: ", 69.2},
        {2, 69.2, "12abc\n", " [Default: 69.20 ] Input: ", 12},
        {2, 69.2, "   -1.5e1 7\n", " [Default: 69.20 ] Input: ", -15},
        {0, 2, "\n", " [Default: 2 ] Input: ", 2},
        {0, 1.5, "\n", " [Default: 2 ] Input: ", 1.5},
        {0, 2, "2.7\n", " [Default: 2 ] Input: ", 2.7},
        {0, 1e12, "\n", " [Default: 2147483647 ] Input: ", 1e12},
        {1, 15, "\n", " [Default: 15.0 ] Input: ", 15},
        {5, 69.2, "\n", " [Default: 69.20000000 ] Input: ", 69.2},
        {3, -0.25, "1\n", " [Default: -0.25000000 ] Input: ", 1},
        {-1, 3, "4\n", "", 4},
        {-2, 3, "\n", "   Input: ", 3},
        {-3, 3, "\n", "", 3},
        // decided numbers
        {2, 69.2, "nan\n", " [Default: 69.20 ] Input: ", 69.2},
        {2, 69.2, "inf\n", " [Default: 69.20 ] Input: ", 69.2},
        {2, 69.2, "0x10\n", " [Default: 69.20 ] Input: ", 69.2},
        {2, 69.2, "99999999999\n", " [Default: 69.20 ] Input: ", 99999999999.0},
        {2, 69.2, "1e999\n", " [Default: 69.20 ] Input: ", 69.2},
    };
    std::vector<ScriptRun> runs;
    for (const auto& c : cases) {
        char call[96];
        (void)std::snprintf(call, sizeof call, "lies1 %d %.17g", c.mode, c.def);
        runs.push_back({std::string(call) + " input " + c.input,
                        {call},
                        c.input,
                        c.prompt + num(c.want)});
    }
    checkAll(runs);
}

struct Lies2Case {
    double defdeg, defmin;
    std::string input;
    double deg, min;
};

TEST(Lies2, SignRule)
{
    const Lies2Case cases[] = {
        {44, 46.99, "\n", 44, 46.99},
        {44, 46.99, "-12 30\n", -12, -30},
        {44, 46.99, "12 -30\n", 12, 30},
        {44, 46.99, "0 -30\n", 0, -30},
        // A minus typed on zero degrees goes to the minutes.
        {44, 46.99, "-0 30\n", 0, -30},
        {44, 46.99, "-0 -30\n", 0, -30},
        {44, 46.99, "-0\n", 0, -46.99},
        {44, 46.99, "45\n", 45, 46.99},
        {44, 46.99, "x 30\n", 44, 46.99},
        {-17, 11.6, "\n", -17, -11.6},
        {44, 46.99, "12,30\n", 12, 46.99},
        {-44, 46.99, "12,30\n", 12, 46.99},
        {44, 46.99, "\t-5\t\t7.5 rest\n", -5, -7.5},
        {44, 46.99, "5-7\n", 5, 7},
        {44, 46.99, "nan 30\n", 44, 46.99},
        {44, 46.99, "10 inf\n", 10, 46.99},
        {44, 46.99, "0x10 3\n", 44, 46.99},
        {44, 46.99, "-3 1e999\n", -3, -46.99},
    };
    std::vector<ScriptRun> runs;
    for (const auto& c : cases) {
        char call[96];
        (void)std::snprintf(call, sizeof call, "lies2 %.17g %.17g", c.defdeg,
                            c.defmin);
        char prompt[96];
        (void)std::snprintf(prompt, sizeof prompt,
                            "[Default: %.0f %.2f ] Input: ", c.defdeg,
                            c.defmin);
        runs.push_back({std::string(call) + " input " + c.input,
                        {call},
                        c.input,
                        std::string(prompt) + num2(c.deg, c.min)});
    }
    checkAll(runs);
}

TEST(Lies20, NoSignRule)
{
    EXPECT_EQ("[Default: 44.000000 46.990000 ] Input: " + num2(-12, 30),
              transcript({"lies20 44 46.99"}, "-12 30\n"));
    EXPECT_EQ("[Default: 44.000000 46.990000 ] Input: " + num2(44, 46.99),
              transcript({"lies20 44 46.99"}, "\n"));
    EXPECT_EQ("[Default: -1.500000 2.000000 ] Input: " + num2(-0.0, 2),
              transcript({"lies20 -1.5 2"}, "-0\n"));
    EXPECT_EQ("[Default: 1.000000 2.000000 ] Input: " + num2(7, 2),
              transcript({"lies20 1 2"}, "7;8\n"));
}

TEST(PromptedReaders, LineOf59Characters)
{
    // 59 characters are taken, the line end is left for the next read.
    const std::string line59 = "33" + std::string(57, ' ');
    EXPECT_EQ(
        " [Default: 1.0 ] Input: " + num(33) + " [Default: 1.0 ] Input: " +
            num(1) + " [Default: 1.0 ] Input: " + num(4),
        transcript({"lies1 1 1", "lies1 1 1", "lies1 1 1"}, line59 + "\n4\n"));
}

// ---------------------------------------------------------------------------
// Page separator, stop question, waits
// ---------------------------------------------------------------------------

std::string blanklines(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) s += " \n";
    return s;
}

TEST(Skip, PageSeparator)
{
    EXPECT_EQ(" >skip> \n" + blanklines(25) + "=25\n",
              transcript({"skip 25"}, ""));
    EXPECT_EQ(" >skip> \n" + blanklines(1) + "=1\n",
              transcript({"skip 1"}, ""));
    EXPECT_EQ("=0\n=0\n", transcript({"skip 0", "skip -3"}, ""));
}

TEST(Istop, Answers)
{
    struct C {
        int def;
        std::string input;
        int want;
    } cases[] = {
        {1, "\n", 1},     {0, "\n", 0},
        {1, "0\n", 0},    {1, "abc\n", 0},
        {1, "7\n", 1},    {1, "nan\n", 0},
        {1, "0x10\n", 0}, {1, "99999999999\n", 1},
        {1, "-0\n", 0},
    };
    std::vector<ScriptRun> runs;
    for (const auto& c : cases)
        runs.push_back({"istop input " + c.input,
                        {"istop " + std::to_string(c.def)},
                        c.input,
                        stopprompt + inum(c.want)});
    // At most 21 characters are taken; the rest is the next read's.
    runs.push_back({"21 characters",
                    {"istop 1", "parsenth 1 -1"},
                    std::string(21, '0') + "1234\n",
                    stopprompt + "=0\n=1234\n"});
    checkAll(runs);
}

TEST(Waits, SpacesAndPausx)
{
    EXPECT_EQ(blanklines(30) + "=\n", transcript({"spaces"}, ""));
    // The wait reads exactly one character; the rest of the line stays.
    EXPECT_EQ(
        " \n \n                    hit [enter] to continue...\n=\n=0\n=5\n",
        transcript({"pausx", "parsenth 1 -1", "parsenth 1 -1"}, "xyz\n5\n"));
    EXPECT_EQ(
        "=120\n=121\n=10\n=-1\n",
        transcript({"readchar", "readchar", "readchar", "readchar"}, "xy\n"));
}

// ---------------------------------------------------------------------------
// CR-LF line ends
// ---------------------------------------------------------------------------

TEST(CrLf, EveryReaderAnswersAsWithLf)
{
    // One script through every kind of read: waits, number picking, the
    // prompted readers and the stop question. Fed with CR-LF it must give
    // the transcript that LF gives.
    const Args calls = {"pausx",
                        "parsenth 1 -1",
                        "parsenth 3 -3",
                        "readchar",
                        "parse4nth 0 1 -1",
                        "parsefd 2 -2",
                        "lies1 1 1",
                        "lies1 1 1",
                        "lies2 44 46.99",
                        "lies20 1 2",
                        "istop 1",
                        "istop 1",
                        "readchar",
                        "parsenth 1 -1",
                        "readline 9",
                        "readline 9",
                        "eof"};
    const std::string lf =
        "\n2017 6 17\n\n5 6.5\n70.5\n\n-12 30\n\n"
        "\n7\n\n\n42\nab\n";
    const std::string want = transcript(calls, lf);
    EXPECT_NE(std::string::npos, want.find("=2017\n=17\n=10\n=5\n")) << want;
    EXPECT_EQ(want, transcript(calls, testsupport::crlf(lf)));
}

TEST(CrLf, LoneCrAndLineLimits)
{
    const std::string line60 = "12345" + std::string(55, 'x');
    const std::string line61 = line60 + "y";
    checkAll({
        // A CR-LF wait leaves no empty line behind for the next reader.
        {"wait then number",
         {"readchar", "parsenth 1 -1"},
         "\r\n5\r\n",
         "=10\n=5\n"},
        // A lone CR is an ordinary character, in waits and in lines.
        {"lone CR in a wait",
         {"readchar", "readline 9"},
         "\rx\n",
         "=13\n=2 [x\\n]\n"},
        {"lone CR in a line",
         {"readline 9", "readline 9"},
         "a\rb\r\r\nc\r\n",
         "=5 [a\\rb\\r\\n]\n=2 [c\\n]\n"},
        // The dropped CR does not count towards the line limit.
        {"60 characters and CR-LF",
         {"parsenth 1 -1", "parsenth 1 -1"},
         line60 + "\r\n8\r\n",
         "=12345\n=8\n"},
        {"61 characters leave their CR-LF as an empty line",
         {"parsenth 1 -1", "parsenth 1 -1", "parsenth 1 -1"},
         line61 + "\r\n8\r\n",
         "=12345\n=-1\n=8\n"},
        {"CR as the last character allowed",
         {"readline 3", "readline 3"},
         "ab\r\ncd\r\n",
         "=3 [ab\\n]\n=3 [cd\\n]\n"},
        {"CR as the last character allowed, then no LF",
         {"readline 3", "readline 3"},
         "ab\rcd\n",
         "=3 [ab\\r]\n=3 [cd\\n]\n"},
        // End of input right after a CR: the CR is the wait's character or
        // the last line's; the end is met by the read after it.
        {"CR at the end of input, wait",
         {"readchar", "eof", "readchar", "eof"},
         "\r",
         "=13\n=0\n=-1\n=1\n"},
        {"CR at the end of input, line",
         {"readline 9", "eof", "readline 9", "eof"},
         "5\r",
         "=2 [5\\r]\n=0\n=0 []\n=1\n"},
    });
}

TEST(CrLf, WaitTakesAnLfThatComesLater)
{
    // The LF is typed only once the driver has taken the CR and waits for
    // more, so it comes by a read of its own: the wait still takes both, and
    // the next line read gets the answer, not an empty line.
    LiveChild c(CONSOLE_DRIVER, {"readchar", "parsenth 1 -1"});
    c.type("\r");
    ASSERT_TRUE(c.waitIdle()) << c.out();
    c.type("\n7\r\n");
    const ChildResult r = c.finish();
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("=10\n=7\n", r.out);
}

// ---------------------------------------------------------------------------
// End of input, discarding, flushing
// ---------------------------------------------------------------------------

TEST(EndOfInput, DevNullGivesDefaultsAtOnce)
{
    testsupport::ChildOptions devnull;
    devnull.input = testsupport::Input::DevNull;
    const ChildResult r = testsupport::runChild(
        CONSOLE_DRIVER,
        {"eof", "parsenth 1 5", "eof", "parsenth 2 6", "parse4nth 0 1 7",
         "parsefd 1 8.5", "lies1 2 69.2", "lies2 44 46.99", "lies20 1 2",
         "istop 1", "pausx", "readchar", "readline 10", "eof"},
        "", devnull);
    EXPECT_FALSE(r.timedout);
    EXPECT_EQ(0, r.code);
    const std::string want =
        "=0\n=5\n=1\n=6\n=7\n" + num(8.5) +
        " [Default: 69.20 ] Input: " + num(69.2) +
        "[Default: 44 46.99 ] Input: " + num2(44, 46.99) +
        "[Default: 1.000000 2.000000 ] Input: " + num2(1, 2) +
        "  \n <<<<<< Enter 0 to STOP, or hit [ENTER] >>>>>> \n              Input:  \n=1\n" +
        " \n \n                    hit [enter] to continue...\n=\n=-1\n=0 []\n=1\n";
    EXPECT_EQ(want, r.out);
}

TEST(EndOfInput, NoStaleLineAfterTheEnd)
{
    // Each reader gets its answer once; after the end of input every reader
    // returns its default, never the line it read before.
    EXPECT_EQ("=5\n=0\n=-1\n=-2\n=1\n=-3\n",
              transcript({"parsenth 1 -1", "eof", "parsenth 1 -1",
                          "parsenth 2 -2", "eof", "parse4nth 0 1 -3"},
                         "5 6\n"));
    EXPECT_EQ(" [Default: 1.0 ] Input: " + num(7) + " [Default: 1.0 ] Input: " +
                  num(1) + "[Default: 44 46.99 ] Input: " + num2(44, 46.99),
              transcript({"lies1 1 1", "lies1 1 1", "lies2 44 46.99"}, "7\n"));
    // A last line without a line end still counts; the end is met after it.
    EXPECT_EQ(
        "=42\n=0\n=-1\n=1\n",
        transcript({"parsenth 1 -1", "eof", "parsenth 1 -1", "eof"}, "42"));
    EXPECT_EQ(
        "=3 [ab\\n]\n=2 [cd]\n=0\n=0 []\n=1\n",
        transcript({"readline 5", "readline 5", "eof", "readline 5", "eof"},
                   "ab\ncd"));
}

TEST(EndOfInput, LastLineWithoutLineEndIsTheAnswer)
{
    // A line ended by the end of input counts with what it holds, even a
    // single character, in every reader; only a line of nothing but its line
    // end keeps the default. The end of input is met by the read after it.
    checkAll({
        {"parsenth", {"parsenth 1 -1", "eof", "parsenth 1 -2", "eof"}, "9",
         "=9\n=0\n=-2\n=1\n"},
        {"parse4nth", {"parse4nth 0 1 -1"}, "5", "=5\n"},
        {"parsefd", {"parsefd 1 -1"}, "7", num(7)},
        {"text", {"parsenth 1 -1"}, "x", "=0\n"},
        {"stop question", {"istop 1"}, "0", stopprompt + "=0\n"},
        {"prompted", {"lies1 -1 1"}, "3", num(3)},
        {"line end alone", {"parsenth 1 -1", "eof", "parsenth 1 -2", "eof"},
         "\n", "=-1\n=0\n=-2\n=1\n"},
        {"line end alone, stop question", {"istop 0", "eof"}, "\n",
         stopprompt + "=0\n=0\n"},
        {"after a whole line", {"parsenth 1 -1", "parsenth 1 -2"}, "4\n9",
         "=4\n=9\n"},
    });
}

TEST(EndOfInput, NonBlockingPipeIsWaitedFor)
{
    // Standard input a non-blocking pipe, empty whenever the driver reads:
    // at the first read, in the middle of a line, and when it looks for the
    // LF behind a CR. Each read waits for the script instead of taking the
    // empty pipe for the end of input; the end comes when the pipe closes.
    testsupport::ChildOptions nonblocking;
    nonblocking.nonblockingInput = true;
    LiveChild c(CONSOLE_DRIVER,
                {"eof", "parsenth 1 -1", "readchar", "parsenth 1 -1",
                 "lies1 -1 1", "readline 9", "eof"},
                nonblocking);
    ASSERT_TRUE(c.waitFor("=0\n"));
    ASSERT_TRUE(c.waitIdle()) << c.out();
    c.type("4");
    ASSERT_TRUE(c.waitIdle()) << c.out();
    c.type("2\n\r");
    ASSERT_TRUE(c.waitIdle()) << c.out();
    c.type("\n7\r\n8");
    const ChildResult r = c.finish();
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("=0\n=42\n=10\n=7\n" + num(8) + "=0 []\n=1\n", r.out);
}

TEST(Discard, PipeKeepsTheFollowingLines)
{
    EXPECT_EQ(
        "=1\n=\n=2\n=\n=\n=3\n=-1\n",
        transcript({"parsenth 1 -1", "discard", "parsenth 1 -1", "discard",
                    "discard", "parsenth 1 -1", "parsenth 1 -1"},
                   "1\n2\n3\n"));
    // Also the rest of a line that was read only in part.
    EXPECT_EQ("=0\n=\n=42\n",
              transcript({"parsenth 1 -1", "discard", "parsenth 1 -1"},
                         std::string(61, 'a') + "42\n"));
}

TEST(Discard, TerminalDropsTypedAheadInput)
{
    // Typed ahead on a terminal: an overlong answer and one more line. The
    // first read takes the answer's line (the layer keeps the part beyond 61
    // characters); the discard, made once both lines are surely queued, drops
    // the layer's rest and the terminal's queued line.
    testsupport::ChildOptions terminal;
    terminal.input = testsupport::Input::Terminal;
    LiveChild c(
        CONSOLE_DRIVER,
        {"parsenth 1 -1", "sleep 300", "discard", "parsenth 1 -1", "eof"},
        terminal);
    c.type(std::string(61, 'a') + "99\n2\n");
    ASSERT_TRUE(c.waitFor("=0\n=\n=\n")) << c.out();
    c.type("3\n");
    ASSERT_TRUE(c.waitFor("=0\n=\n=\n=3\n=0\n")) << c.out();
    const ChildResult r = c.finish();
    EXPECT_EQ(0, r.code);
    EXPECT_EQ("=0\n=\n=\n=3\n=0\n", r.out);
}

TEST(Flush, PromptIsOutBeforeTheReadWaits)
{
    // Standard output is a pipe (fully buffered): the prompt must still
    // reach it while the driver waits for its answer.
    LiveChild c(CONSOLE_DRIVER, {"lies1 2 69.2", "skip 1", "readchar"});
    ASSERT_TRUE(c.waitFor(" [Default: 69.20 ] Input: "))
        << "prompt not flushed";
    EXPECT_EQ(" [Default: 69.20 ] Input: ", c.out());
    c.type("70.5\n");
    ASSERT_TRUE(c.waitFor(" >skip> \n \n"));
    c.type("x");
    const ChildResult r = c.finish();
    EXPECT_EQ(
        " [Default: 69.20 ] Input: " + num(70.5) + " >skip> \n \n=1\n=120\n",
        r.out);
}

} // namespace
