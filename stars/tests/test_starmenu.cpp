// The star menus, run end to end: a driver program reads the scripted answers
// from a pipe, and its transcript is compared byte for byte.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/childrun.h"

namespace {

struct MenuRun {
    int status;       // the star returned (exit code); 124 on a time-out
    std::string out;  // the transcript of standard output
    std::string rest; // the input the menu left unread
};

// Runs `stars_menu_driver <form> <automode> <def>` with `input` on a pipe.
MenuRun runmenu(const char* form, int automode, int def,
                const std::string& input)
{
    testsupport::ChildOptions o;
    o.captureErr = true; // where the driver copies the unread input
    const testsupport::ChildResult r = testsupport::runChild(
        STARS_MENU_DRIVER,
        {form, std::to_string(automode), std::to_string(def)}, input, o, 10.0);
    return {r.timedout ? 124 : r.code, r.out, r.err};
}

const char* const kColumns =
    " 0=Acamar     20=Canopus   40=Mirfak   \n"
    " 1=Achernar   21=Capella   41=Nunki    \n"
    " 2=Acrux      22=Deneb     42=Peacock  \n"
    " 3=Adhara     23=Denebola  43=Polaris  \n"
    " 4=Aldebaran  24=Diphda    44=Pollux   \n"
    " 5=Alioth     25=Dubhe     45=Procyon  \n"
    " 6=Alkaid     26=Elnath    46=Rasalhague\n"
    " 7=Al Na'ir   27=Eltanin   47=Regulus  \n"
    " 8=Alnilam    28=Enif      48=Rigel    \n"
    " 9=Alphard    29=Fomalhaut 49=Rigil Kent.\n"
    " 10=Alphecca  30=Gacrux    50=Sabik    \n"
    " 11=Alpheratz 31=Gienah    51=Schedar  \n"
    " 12=Altair    32=Hadar     52=Shaula   \n"
    " 13=Ankaa     33=Hamal     53=Sirius   \n"
    " 14=Antares   34=Kaus Aust 54=Spica    \n"
    " 15=Arcturus  35=Kochab    55=Suhail   \n"
    " 16=Atria     36=Markab    56=Vega     \n"
    " 17=Avior     37=Menkar    57=Zub.elgenu\n"
    " 18=Bellatrix 38=Menkent   58=DUMMY    \n"
    " 19=Betelgeus 39=Miaplacid             \n";

// One cycle of the three-column menu: page, default line, prompt, echo.
std::string cycle(int def, const std::string& echo)
{
    return std::string(38, '\n') + " *** STAR-CATALOG 0..57: ***\n" + kColumns +
           " ----------> Default-Star: " + std::to_string(def) + " \n" +
           " ==>  enter Number of Star:" + " - Star selected: " + echo + "\n";
}

TEST(StarMenu, EmptyAnswerTakesTheDefault)
{
    const MenuRun r = runmenu("list", 0, 19, "\n\nnext\n");
    EXPECT_EQ(r.status, 19);
    EXPECT_EQ(r.out, cycle(19, "19=Betelgeus"));
    EXPECT_EQ(r.rest, "next\n"); // one line answered, one character waited for
}

TEST(StarMenu, TypedAnswers)
{
    struct Case {
        const char* input;
        int def, want;
        const char* echo;
    } cases[] = {
        {"57\n\n", 3, 57, "57=Zub.elgenu"},   {"0\n\n", 3, 0, "0=Acamar"},
        {"abc\n\n", 3, 0, "0=Acamar"},     // no number reads as 0
        {"12 40\n\n", 3, 12, "12=Altair"}, // the first number of the line
        {"46.9\n\n", 3, 46, "46=Rasalhague"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        const MenuRun r = runmenu("list", 0, c.def, c.input);
        EXPECT_EQ(r.status, c.want);
        EXPECT_EQ(r.out, cycle(c.def, c.echo));
    }
}

TEST(StarMenu, InvalidChoiceShowsThePageAgainWithDefault58)
{
    for (const char* bad : {"58", "59", "-1", "200"}) {
        SCOPED_TRACE(bad);
        // Invalid, then an empty answer (rejected again), then a valid star.
        const MenuRun r =
            runmenu("list", 0, 5, std::string(bad) + "\n\n\n\n53\n\n");
        EXPECT_EQ(r.status, 53);
        EXPECT_EQ(r.out, cycle(5, "58=DUMMY") + cycle(58, "58=DUMMY") +
                             cycle(58, "53=Sirius"));
    }
}

TEST(StarMenu, WaitTakesOneCharacterAndLeavesTheRest)
{
    // The wait after "99" takes 'x'; the next answer is the rest of that
    // line, which holds no number and selects Acamar.
    const MenuRun r = runmenu("list", 0, 7, "99\nxyz\n\n");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, cycle(7, "58=DUMMY") + cycle(58, "0=Acamar"));
}

TEST(StarMenu, AutomaticModeReadsNothing)
{
    const MenuRun r = runmenu("list", 1, 56, "99\n\n");
    EXPECT_EQ(r.status, 56);
    EXPECT_EQ(r.out, cycle(56, "56=Vega"));
    EXPECT_EQ(r.rest, "99\n\n");
}

TEST(StarMenu, AutomaticModeWithInvalidDefaultReadsTheAnswer)
{
    const MenuRun r = runmenu("list", 1, 58, "21\n\n");
    EXPECT_EQ(r.status, 21);
    EXPECT_EQ(r.out, cycle(58, "21=Capella"));
    // Without any input it ends at once rather than cycling for ever.
    const MenuRun e = runmenu("list", 1, 70, "");
    EXPECT_EQ(e.status, 0);
    EXPECT_EQ(e.out, cycle(70, "58=DUMMY"));
}

TEST(StarMenu, EndOfInputReturnsTheLastValidStar)
{
    // An invalid answer and then no more input: the caller's star stands.
    const MenuRun r = runmenu("list", 0, 44, "77\n");
    EXPECT_EQ(r.status, 44);
    EXPECT_EQ(r.out, cycle(44, "58=DUMMY"));
    // No input at all: the default is taken as for an empty answer.
    EXPECT_EQ(runmenu("list", 0, 30, "").status, 30);
    // No valid star at all: Acamar.
    EXPECT_EQ(runmenu("list", 0, 58, "").status, 0);
}

// The one-star-per-line form.
std::string listpage(int def, const std::string& echo)
{
    std::string s = std::string(38, '\n') +
                    "* * * * * * * * * * * *\n STAR-CATALOG 0..59:\n";
    const char* names[] = {
        " 0 > Acamar",         " 1 > Achernar",     " 2 > Acrux",
        " 3 > Adhara",         " 4 > Aldebaran",    " 5 > Alioth",
        " 6 > Alkaid",         " 7 > Al Na'ir",     " 8 > Alnilam",
        " 9 > Alphard",        " 10 > Alphecca",    " 11 > Alpheratz",
        " 12 > Altair",        " 13 > Ankaa",       " 14 > Antares",
        " 15 > Arcturus",      " 16 > Atria",       " 17 > Avior",
        " 18 > Bellatrix",     " 19 > Betelgeuse",  " 20 > Canopus",
        " 21 > Capella",       " 22 > Deneb",       " 23 > Denebola",
        " 24 > Diphda",        " 25 > Dubhe",       " 26 > Elnath",
        " 27 > Eltanin",       " 28 > Enif",        " 29 > Fomalhaut",
        " 30 > Gacrux",        " 31 > Gienah",      " 32 > Hadar",
        " 33 > Hamal",         " 34 > Kaus Aust.",  " 35 > Kochab",
        " 36 > Markab",        " 37 > Menkar",      " 38 > Menkent",
        " 39 > Miaplacidus",   " 40 > Mirfak",      " 41 > Nunki",
        " 42 > Peacock",       " 43 > POLARIS",     " 44 > Pollux",
        " 45 > Procyon",       " 46 > Rasalhague",  " 47 > Regulus",
        " 48 > Rigel",         " 49 > Rigil Kent.", " 50 > Sabik",
        " 51 > Schedar",       " 52 > Shaula",      " 53 > Sirius",
        " 54 > Spica",         " 55 > Suhail",      " 56 > Vega",
        " 57 > Zubenelgenubi", " 58 > DUMMY",       " "};
    for (int i = 0; i < 60; ++i) {
        s += std::string(names[i]) + "\n";
        if (i == 15 || i == 30 || i == 45) s += "  -hit RETURN to continue\n";
    }
    return s + "\n - Default-Star: " + std::to_string(def) +
           " \n ==>  enter Number of Star:" + " - Star selected= " + echo +
           "\n";
}

TEST(StarListX, AutomaticModePageAcceptsTheSpareRow)
{
    const MenuRun r = runmenu("listx", 1, 59, "x\n");
    EXPECT_EQ(r.status, 59);
    EXPECT_EQ(r.out, listpage(59, " "));
    EXPECT_EQ(r.rest, "x\n");
}

TEST(StarListX, InvalidChoiceRepeatsWithTheDefaultUnchanged)
{
    // Three waits inside the list, the answer, the wait after the echo.
    const MenuRun r = runmenu("listx", 0, 9, "\n\n\n-4\n\n\n\n\n\n\n");
    EXPECT_EQ(r.status, 9);
    EXPECT_EQ(r.out, listpage(9, " 58 > DUMMY") + listpage(9, " 9 > Alphard"));
}

TEST(StarListX, EndsAtEndOfInput)
{
    EXPECT_EQ(runmenu("listx", 0, 58, "").status, 0);
    EXPECT_EQ(runmenu("listx", 1, 58, "").status, 0);
}

} // namespace
