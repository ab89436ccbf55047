// End-to-end tests of the observation menu, the final menu with the
// automatic iteration and the lunar-pass loop, the final write and the
// closing block.
#include <gtest/gtest.h>

#include <string>
#include <sys/stat.h>

#include "scripts.h"
#include "session.h"

namespace {

const char* const obs1prompt = " ### ENTER: 1=repeat 9=stop, or hit RETURN ";
const char* const obs2prompt = " ### ENTER: 2=repeat[2.obs.] or hit RETURN ";
const char* const stopline = "\n !!! end of input: run stopped\n";
const std::string tosight2 = script::reset + script::example + script::sight1 +
                             script::result + script::next;

// A file 1 that differs from the built-in record in its date.
const std::string edited1 =
    "2001 2 3 \n3 57 14 \n44 46.990000 \n-17 -11.600000 \n2 33 \n"
    "24 14.000000 0 \n0.000000 1.830000 \n0.000000 180.000000 3.141593 \n"
    "16.100000 1026.400000 \n";
// A file 2 with Jupiter at 11 degrees 22 minutes.
const std::string edited2 =
    "2017 6 17 \n3 57 14 \n44 46.990000 \n-17 -11.600000 \n6 33 \n"
    "11 22.000000 0 \n0.000000 1.830000 \n0.000000 180.000000 3.141593 \n"
    "0.000000 0.000000 \n";

// Runs to the observation menu after sight 2, replaces sight file `name`
// with `text` there, answers `answer` and gives the transcript from that
// menu on in `after`.
void atsight2menu(const char* name, const std::string& text,
                  const std::string& answer, std::string& after)
{
    workdir w;
    testsupport::LiveChild p = liveprog(w);
    p.type(tosight2 + script::sight2 + script::result);
    ASSERT_TRUE(p.waitNext(obs2prompt, 10));
    w.write(name, text);
    p.type(answer);
    session r = p.finish(10);
    EXPECT_EQ(r.code, 1);
    after = r.out.substr(r.out.find(obs2prompt));
}

TEST(ObservationMenu, AfterSightOne)
{
    // 0 (and 1): the EXAMPLE page again, sight 1 again from memory; the
    // file, changed meanwhile, is not read.
    for (const char* choice : {"0\n", "1\n"}) {
        workdir w;
        testsupport::LiveChild p = liveprog(w);
        p.type(script::reset + script::example + script::sight1 +
               script::result);
        ASSERT_TRUE(p.waitNext(obs1prompt, 10));
        w.write("zuvuruve0x1.txt", edited1);
        p.type(choice);
        p.type(script::example);
        session r = p.finish(10);
        EXPECT_EQ(r.code, 1);
        size_t menu = r.out.find(obs1prompt);
        std::string after = r.out.substr(menu);
        EXPECT_TRUE(has(after, "E X A M P L E")) << choice;
        EXPECT_TRUE(has(after, " Year: 2017   Month: 6   Day: 17\n")) << choice;
        EXPECT_TRUE(has(after, " [Default: 2017 6 17 ] Input: ")) << choice;
    }
    // Negative: the prompt again. 7: the end, without the final write.
    {
        workdir w;
        session r =
            runsession(w, script::reset + script::example + script::sight1 +
                              script::result + "-1\n" + "7\n" + "\n");
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(countof(r.out, obs1prompt), 2);
        EXPECT_TRUE(has(r.out, obs1prompt + std::string(obs1prompt) + " \n"));
        EXPECT_TRUE(has(r.out, "\n           --- END ---\n"));
        EXPECT_FALSE(has(r.out, ">> fixed"));
        EXPECT_FALSE(w.exists("zuvuruve0x2.txt"));
        std::string f1 = w.read("zuvuruve0x1.txt");
        EXPECT_EQ(lineof(f1, 10), ""); // as the last Store wrote it
        EXPECT_EQ(lineof(f1, 9), "16.100000 1026.400000 ");
    }
}

TEST(ObservationMenu, AfterSightTwoReadsFileTwoAgain)
{
    std::string after;
    ASSERT_NO_FATAL_FAILURE(
        atsight2menu("zuvuruve0x2.txt", edited2, "2\n", after));
    EXPECT_FALSE(has(after, "E X A M P L E")); // no page for sight 2
    EXPECT_TRUE(has(after, "###>  [Default: 6  ]   Input: "));
}

TEST(ObservationMenu, AfterSightTwoZeroEntersItAgainFromMemory)
{
    std::string after;
    ASSERT_NO_FATAL_FAILURE(
        atsight2menu("zuvuruve0x2.txt", edited2, "0\n\n", after));
    EXPECT_TRUE(has(after, "###>  [Default: 4  ]   Input:  => Planet Venus\n"));
    EXPECT_TRUE(has(after, " SEXTANT measurement: Hs= 7 deg 47.80'\n"));
}

TEST(ObservationMenu, AfterSightTwoOneGoesBackToSightOne)
{
    std::string after;
    ASSERT_NO_FATAL_FAILURE(
        atsight2menu("zuvuruve0x1.txt", edited1, "1\n", after));
    EXPECT_TRUE(has(after, "E X A M P L E"));
    EXPECT_TRUE(has(after, " Year: 2001   Month: 2   Day: 3\n"));
}

TEST(ObservationMenu, StopAfterSightTwo)
{
    workdir w;
    session r = runsession(
        w, tosight2 + script::sight2 + script::result + "4\n" + "\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(has(r.out, ">> fixed"));
    EXPECT_TRUE(has(r.out, "\n           --- END ---\n"));
}

// The whole session of a navigator on the built-in example: the automatic
// run converges, 31 lunar passes follow, then 9 stops with the final write.
TEST(FinalMenu, FullSessionConvergesAndStops)
{
    workdir w;
    session r = runsession(w, script::fullsession(), 20);
    ASSERT_FALSE(r.timedout);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(has(r.out,
                    " ==> POSITION has CONVERGED:\n"
                    "    Latitude  =   44 deg 46.99' \n"
                    "    Longitude =  -17 deg -11.60' \n"));
    EXPECT_TRUE(has(r.out, " ==> TIME-UTC: 3h 57m 13s"));
    EXPECT_EQ(countof(r.out, " For FINAL CHECK, press again RETURN !\n"), 31);
    EXPECT_EQ(countof(r.out, " ## ENTER: 1=restart, 5=ZORVIK, 9=stop:\n"), 31);
    // The lunar distance is asked once.
    EXPECT_EQ(countof(r.out, " ==> Enter LUNAR DISTANCE now:"), 1);
    EXPECT_TRUE(has(r.out,
                    " For FINAL CHECK, press again RETURN !\n"
                    "\n>> fixed: write zuvuruve0x1.txt \n"
                    ">> fixed: write zuvuruve0x2.txt \n \n"));
    EXPECT_TRUE(has(r.out, "\n           --- END ---\n"));

    std::string f1 = w.read("zuvuruve0x1.txt");
    EXPECT_EQ(lineof(f1, 10), "48.116667 1 ");
    EXPECT_EQ(lineof(f1, 11), "");
    EXPECT_EQ(lineof(f1, 8).substr(0, 9), "0.000000 ");
    std::string l8 = lineof(f1, 8);
    EXPECT_EQ(l8.substr(l8.size() - 10), " 0.000000 ");
    EXPECT_EQ(lineof(f1, 5), "2 33 ");
    std::string f2 = w.read("zuvuruve0x2.txt");
    EXPECT_EQ(lineof(f2, 9), "0.000000 0.000000 ");
    EXPECT_EQ(lineof(f2, 10), "");
    EXPECT_EQ(lineof(f2, 8).substr(0, 9), "0.000000 ");
}

// The final write reports only the files it wrote; a protected file 2 is
// left as it was, and the run ends with exit code 1.
TEST(FinalMenu, FinalWriteSkipsAProtectedFile)
{
    workdir w;
    const std::string venus =
        "2017 6 17 \n3 57 14 \n44 46.990000 \n-17 -11.600000 \n4 33 \n"
        "7 47.800000 0 \n0.000000 1.830000 \n0.000000 180.000000 3.141593 \n"
        "0.000000 0.000000 \n";
    w.write("zuvuruve0x2.txt", venus);
    ::chmod(w.file("zuvuruve0x2.txt").c_str(), 0444);
    session r = runsession(w, script::fullsession(), 20);
    EXPECT_EQ(r.code, 1); // the failed write is not reported as success
    EXPECT_TRUE(has(r.out,
                    "\n>> fixed: write zuvuruve0x1.txt \n"
                    " !!! file zuvuruve0x2.txt not written\n \n"));
    EXPECT_FALSE(has(r.out, ">> fixed: write zuvuruve0x2.txt"));
    EXPECT_EQ(w.read("zuvuruve0x2.txt"), venus);
    EXPECT_EQ(lineof(w.read("zuvuruve0x1.txt"), 10), "48.116667 1 ");
}

// The lunar distance and side written by the final write are the next run's
// defaults.
TEST(FinalMenu, NextRunReadsTheLunarDistance)
{
    workdir w;
    session r = runsession(w, script::fullsession(), 20);
    ASSERT_EQ(r.code, 0);
    std::string f1 = w.read("zuvuruve0x1.txt");
    f1.replace(f1.find("48.116667 1 "), 12, "50.500000 -1 ");
    w.write("zuvuruve0x1.txt", f1);
    r = runsession(w, script::tofirstfix());
    EXPECT_TRUE(has(r.out,
                    " LUNAR DISTANCE = degrees  minutes:\n"
                    "###> [Default: 50 30.00 ] Input: "));
}

// The 9 that stops, as the last answer of a script without a line end
// behind it, stops as with one: the final write, the closing block and exit
// code 0, to the same transcript and files.
TEST(FinalMenu, StopWithoutLineEndAtTheEndOfInput)
{
    workdir withlf, without;
    const session want = runsession(withlf, script::tofirstfix() + "9\n", 20);
    const session r = runsession(without, script::tofirstfix() + "9", 20);
    ASSERT_FALSE(r.timedout);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(has(r.out, "\n>> fixed: write zuvuruve0x1.txt \n"));
    EXPECT_TRUE(r.out == want.out) << "transcripts differ";
    for (const char* f : {"zuvuruve0x1.txt", "zuvuruve0x2.txt"})
        EXPECT_EQ(without.read(f), withlf.read(f)) << f;
    EXPECT_EQ(lineof(without.read("zuvuruve0x1.txt"), 10), "48.116667 1 ");
}

TEST(FinalMenu, EndOfInputInTheAutomaticLoop)
{
    workdir w;
    session r = runsession(w, script::tofirstfix(), 20);
    ASSERT_FALSE(r.timedout);
    EXPECT_EQ(r.code, 1);
    EXPECT_EQ(countof(r.out, " For FINAL CHECK, press again RETURN !\n"), 31);
    EXPECT_EQ(r.out.substr(r.out.size() - std::string(stopline).size()),
              stopline);
    EXPECT_FALSE(has(r.out, ">> fixed"));
}

// An unlisted answer shows the final menu again; with the counter cleared by
// the read, the converged menu reads once more.
TEST(FinalMenu, UnlistedChoiceShowsTheMenuAgain)
{
    workdir w;
    session r = runsession(w, script::tofirstfix() + "7\n" + "9\n" + "\n", 20);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(countof(r.out, " For FINAL CHECK, press again RETURN !\n"), 32);
    EXPECT_TRUE(has(r.out, ">> fixed: write zuvuruve0x2.txt \n"));
}

// Sights near the North Pole whose first fix has not converged at 89
// degrees: automatic mode stops, the counter and the entered flag are
// cleared, and the choice is read (9 stops).
TEST(FinalMenu, FixBeyondEightyEightDegreesAsks)
{
    workdir w;
    std::string in = script::reset + script::example + "2017 6 24\n" + "\n" +
                     "\n" + "89 20\n" + "\n" + "\n" + "\n" + "\n" + "17 45\n" +
                     script::result + script::next + "\n" + "14 43\n" +
                     script::result + script::next + "\n\n\n" + "45 4.09\n" +
                     "\n\n" + "9\n" + "\n";
    session r = runsession(w, in, 20);
    ASSERT_FALSE(r.timedout);
    EXPECT_EQ(r.code, 0);
    EXPECT_TRUE(has(r.out,
                    " ==> Approximate POSITION Fixed:\n"
                    "    Latitude  =   89 deg "));
    EXPECT_TRUE(has(r.out,
                    " continue with RETURN, 1=start, or 9=stop\n"
                    "\n>> fixed: write zuvuruve0x1.txt \n"));
    EXPECT_EQ(countof(r.out, "4=ITERATE"), 0);
    EXPECT_EQ(countof(r.out, "FINAL CHECK"), 0);
}

// A deliberately inconsistent pair of sights (Moon at 80 degrees, Venus at
// 60 degrees) whose fix keeps jumping: after 20 iterations the menu stops
// the automatic run and asks (default 4). Restarting keeps the lunar-pass
// counter: after the restart with consistent sights, the choice is read
// after 30 converged passes instead of 31.
TEST(FinalMenu, IterationBoundAndRestartKeepingTheCounter)
{
    workdir w;
    std::string bad = script::reset + script::example + std::string(8, '\n') +
                      "80 0\n" + script::result + script::next + "\n" +
                      "60 0\n" + script::result + script::next + script::lunar;
    // Restart, then the built-in example typed in again (the automatic run
    // has changed the remembered time and position).
    std::string again = "1\n" + script::example + "2017 6 17\n" + "3 57 14\n" +
                        "\n" + "44 46.99\n" + "-17 -11.6\n" + "2\n" + "0\n" +
                        "1.83\n" + "24 14\n" + script::result + script::next +
                        "4\n" + "7 47.8\n" + script::result + script::next +
                        "\n\n\n" + "48 7\n" + "\n\n" + "9\n" + "\n";
    session r = runsession(w, bad + again, 30);
    ASSERT_FALSE(r.timedout);
    EXPECT_EQ(r.code, 0);
    size_t bound = r.out.find(
        " !!! no convergence after 20 iterations\n"
        " ## ENTER: 1=restart, 4=ITERATE, 9=stop:");
    ASSERT_NE(bound, std::string::npos);
    std::string before = r.out.substr(0, bound);
    std::string after = r.out.substr(bound);
    EXPECT_EQ(countof(before, " ## ENTER: 1=restart, 4=ITERATE, 9=stop:"), 20);
    EXPECT_EQ(countof(before, " ITERATION started:"), 20);
    // After the restart: the sights again, the lunar distance asked again.
    EXPECT_TRUE(has(after, "E X A M P L E"));
    EXPECT_EQ(countof(after, " ==> Enter LUNAR DISTANCE now:"), 1);
    EXPECT_EQ(countof(after, " For FINAL CHECK, press again RETURN !\n"), 30);
    EXPECT_TRUE(has(after, ">> fixed: write zuvuruve0x1.txt \n"));
}

// End of input while the navigator is asked after the iteration bound.
TEST(FinalMenu, EndOfInputAtTheIterationBound)
{
    workdir w;
    std::string bad = script::reset + script::example + std::string(8, '\n') +
                      "80 0\n" + script::result + script::next + "\n" +
                      "60 0\n" + script::result + script::next + script::lunar;
    session r = runsession(w, bad, 20);
    ASSERT_FALSE(r.timedout);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, " ## ENTER: 1=restart, 4=ITERATE, 9=stop:" +
                               std::string(stopline)));
}

TEST(Close, ClosingBlockEndsWithExitZeroEvenAtEndOfInput)
{
    workdir w;
    // Stop after sight 1; the closing wait meets the end of input.
    session r = runsession(w, script::reset + script::example + script::sight1 +
                                  script::result + "9\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(has(r.out, "end of input"));
    const std::string tail = "\n\n           --- END ---\n";
    EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
}

} // namespace
