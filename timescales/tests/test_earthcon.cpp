// The EARTH-CONDITIONS dialogue, each scenario in its own driver process with
// a piped standard input, in a fresh temporary working folder.
#include "tsfixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The page up to and including the prompt of the modify question.
std::string page(const std::string& dtline, const std::string& temp,
                 const std::string& press, const std::string& note = "")
{
    std::string p = " \n" + std::string(39, '\n');
    p += "  The following STANDARD CONDITIONS should only\n";
    p += "  be modified, if alternative parameters\n";
    p += "  are known with sufficient precision!\n\n";
    p += "  **********> EARTH-CONDITIONS <****************\n";
    p += "    Delta_T=TT-UT1= " + dtline + "\n";
    p += note;
    p += "    Temperature = " + temp + " deg Celsius \n";
    p += "    Pressure    = " + press + " hPa. \n";
    p += "  **********************************************\n\n";
    p += "       To modify, enter 1, else hit RETURN:\n";
    p += "###>    Input: ";
    return p;
}

// The change dialogue with the defaults it offers and the kept values.
std::string change(const std::string& dtdef, const std::string& tempdef,
                   const std::string& tempkept, const std::string& pressdef,
                   const std::string& presskept)
{
    return "Change following values or hit ENTER:###> Delta_T =  [Default: " +
           dtdef + " ] Input: ###> Temperature =  [Default: " + tempdef +
           " ] Input: >> temp " + tempkept +
           "\n###> Pressure =  [Default: " + pressdef + " ] Input: >> press " +
           presskept + "\n";
}

std::vector<std::string> call(int year, const std::string& temp,
                              const std::string& press,
                              const std::string& argset = "1")
{
    return {"earthcon", std::to_string(year), temp, press, argset};
}

std::vector<std::string> operator+(std::vector<std::string> a,
                                   const std::vector<std::string>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

using Earthcon = TempDirTest;

TEST_F(Earthcon, PageBefore2020)
{
    EXPECT_EQ(rundriver(call(2019, "16.1", "1026.4"), "\n", dir),
              page("69.20 sec", "16.1", "1026.4") +
                  "=> 69.20375 16.1 1026.4 1\nrest:");
    // The prediction file was made sure of.
    EXPECT_FALSE(readText(dir + "/zuvuruve0x0.txt").empty());
}

TEST_F(Earthcon, PageFrom2020)
{
    EXPECT_EQ(rundriver(call(2020, "-3.25", "999", "7"), "\n", dir),
              page("69.36 sec (extrapolated!)", "-3.2", "999.0") +
                  "=> 69.36 -3.25 999 7\nrest:");
}

TEST_F(Earthcon, PageAfter3000)
{
    EXPECT_EQ(rundriver(call(3001, "10", "1013.25"), "\n", dir),
              page("3644.83 sec (extrapolated!)", "10.0", "1013.2",
                   "    NOTE: Year>3000: year=3001\n") +
                  "=> 3644.8271 10 1013.25 1\nrest:");
    // delta0x does not create the file for a year after 3000.
    EXPECT_EQ(readText(dir + "/zuvuruve0x0.txt"), "");
}

TEST_F(Earthcon, YearOutOfModelRange)
{
    EXPECT_EQ(rundriver(call(-701, "10", "1000"), "\n", dir),
              " ??? year out of range:  -700 < year < 3500 ??? \n"
              " ??? setting Delta-T == 0 !\n" +
                  page("0.00 sec", "10.0", "1000.0") + "=> 0 10 1000 1\nrest:");
}

// Answers to the modify question: about 1 opens the change dialogue, about 0
// sets Delta-T to zero, anything else (or no number) changes nothing.
TEST_F(Earthcon, ChoiceMapping)
{
    const std::string base =
        page("69.36 sec (extrapolated!)", "16.1", "1026.4");
    for (const char* answer : {"1", "1.2", "0.5", " 1abc"}) {
        EXPECT_EQ(rundriver(call(2020, "16.1", "1026.4"),
                            std::string(answer) + "\n\n\n\n\n", dir),
                  base + change("69.36", "16.1", "16.1", "1026.4", "1026.4") +
                      "=> 69.36 16.1 1026.4 1\nrest:")
            << answer;
    }
    for (const char* answer : {"0", "0.3", "-0.9", "-0"}) {
        EXPECT_EQ(rundriver(call(2020, "16.1", "1026.4"),
                            std::string(answer) + "\nx\n", dir),
                  base + "=> 0 16.1 1026.4 1\nrest:x\n")
            << answer;
    }
    for (const char* answer :
         {"", "2", "1.5", "-1.5", "x", "nan", "inf", "0x1", "1e999"}) {
        EXPECT_EQ(rundriver(call(2020, "16.1", "1026.4"),
                            std::string(answer) + "\nx\n", dir),
                  base + "=> 69.36 16.1 1026.4 1\nrest:x\n")
            << answer;
    }
}

// Typed values beyond a limit become one unit inside it; the wait at the end
// of the change dialogue takes exactly one character.
TEST_F(Earthcon, Limits)
{
    struct Case {
        const char* dt;
        const char* temp;
        const char* press;
        const char* result;
        const char* tempkept;
        const char* presskept;
    } cases[] = {
        {"7000", "2500", "2001", "=> 5999 1999 1999 1", "1999.0", "1999.0"},
        {"-5000", "-150", "-5", "=> -999 -99 0 1", "-99.0", "0.0"},
        {"6000", "2000", "2000", "=> 6000 2000 2000 1", "2000.0", "2000.0"},
        {"-1000", "-100", "0", "=> -1000 -100 0 1", "-100.0", "0.0"},
        {"nan", "inf", "-inf", "=> 69.36 16.1 1026.4 1", "16.1", "1026.4"},
        {"68.5x", "20.25", "1e3", "=> 68.5 20.25 1000 1", "20.2", "1000.0"},
    };
    const std::string base =
        page("69.36 sec (extrapolated!)", "16.1", "1026.4");
    for (const Case& c : cases) {
        std::string input = std::string("1\n") + c.dt + "\n" + c.temp + "\n" +
                            c.press + "\nxy\n";
        EXPECT_EQ(
            rundriver(call(2020, "16.1", "1026.4"), input, dir),
            base + change("69.36", "16.1", c.tempkept, "1026.4", c.presskept) +
                c.result + "\nrest:y\n")
            << c.dt;
    }
}

TEST_F(Earthcon, NegativePressureOfferedAsZero)
{
    EXPECT_EQ(
        rundriver(call(2019, "16.1", "-3"), "\n", dir),
        page("69.20 sec", "16.1", "-3.0") + "=> 69.20375 16.1 -3 1\nrest:");
    EXPECT_EQ(rundriver(call(2019, "16.1", "-3"), "1\n\n\n\n\n", dir),
              page("69.20 sec", "16.1", "-3.0") +
                  change("69.20", "16.1", "16.1", "0.0", "0.0") +
                  "=> 69.20375 16.1 0 1\nrest:");
}

// An entered Delta-T, and the choice of zero, hold for every later call,
// whatever the year; temperature and pressure are not remembered.
TEST_F(Earthcon, RememberedDeltaT)
{
    std::string out =
        rundriver(call(2019, "16.1", "1026.4") + call(2600, "5", "990", "0") +
                      call(1900, "6", "991") + call(2019, "7", "992"),
                  "1\n70\n\n\n\n\n1\n\n20\n\n\n0\n", dir);
    std::string expect =
        page("69.20 sec", "16.1", "1026.4") +
        change("69.20", "16.1", "16.1", "1026.4", "1026.4") +
        "=> 70 16.1 1026.4 1\n" +
        page("70.00 sec (extrapolated!)", "5.0", "990.0") + "=> 70 5 990 0\n" +
        // Choosing 1 again offers the remembered value; accepting it keeps it.
        page("70.00 sec", "6.0", "991.0") +
        change("70.00", "6.0", "20.0", "991.0", "991.0") + "=> 70 20 991 1\n" +
        page("70.00 sec", "7.0", "992.0") + "=> 0 7 992 1\nrest:";
    EXPECT_EQ(out, expect);

    out = rundriver(call(2019, "16.1", "1026.4") + call(2400, "5", "990") +
                        call(-800, "5", "990"),
                    "0\n\n\n", dir);
    EXPECT_EQ(out,
              page("69.20 sec", "16.1", "1026.4") + "=> 0 16.1 1026.4 1\n" +
                  page("0.00 sec (extrapolated!)", "5.0", "990.0") +
                  "=> 0 5 990 1\n" +
                  " ??? year out of range:  -700 < year < 3500 ??? \n"
                  " ??? setting Delta-T == 0 !\n" +
                  page("0.00 sec", "5.0", "990.0") + "=> 0 5 990 1\nrest:");
}

// At the end of input every answer keeps its default and nothing waits.
TEST_F(Earthcon, EndOfInput)
{
    EXPECT_EQ(rundriver(call(2019, "16.1", "1026.4") + call(2020, "1", "2"),
                        "1\n", dir),
              page("69.20 sec", "16.1", "1026.4") +
                  change("69.20", "16.1", "16.1", "1026.4", "1026.4") +
                  "=> 69.20375 16.1 1026.4 1\n" +
                  page("69.20 sec (extrapolated!)", "1.0", "2.0") +
                  "=> 69.20375 1 2 1\nrest:");
}

} // namespace
