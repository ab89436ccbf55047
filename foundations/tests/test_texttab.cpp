// Compiled-in text tables and their field readers.
#include "foundations/foundations.h"

#include <gtest/gtest.h>

namespace {

// Each row is a char[35]; shorter strings are padded with NULs, and the empty last row is all
// NULs.
const char tab35[][35] = {
    " 0 0 0 0 1-171996-174.2 92025 8.9 ",
    " 0 0 2-2 2 -13187  -1.6  5736-3.1 ",
    "-700     20500  ",
    "abc  ",
    "",
};

const char tab60[][60] = {
    " 2.9710266670 -40.3047138890  -0.3910    1.9400  0.0280 ",
};

// Row 1 holds eleven digits, more than an int can take.
const char tab30[][30] = {
    "  12  -34 x7",
    " 99999999999",
};

TEST(TextTab, RowsAreContiguousAndPadded)
{
    // Row arrays have no padding between them, so row r starts at r times the width.
    static_assert(sizeof tab35 == 5 * 35,
                  "rows of 35 characters, one after the other");
    const texttab t = tab35[0];
    EXPECT_EQ(t + 35, texttabrow(t, 35, 1));
    EXPECT_EQ(' ', t[35]);
    EXPECT_EQ('2', t[35 + 5]);
    EXPECT_EQ('\0', t[34]); // a row is padded with terminators to its width
    // Row 1, columns 0 to 4, is the text at characters 35 to 39.
    EXPECT_EQ(0, iarr35(t, 1, 0, 4));
    EXPECT_EQ(2, iarr35(t, 1, 4, 6));
}

TEST(TextTab, IntegerFields)
{
    const texttab t = tab35[0];
    struct C {
        int row, c1, c2, want;
    } cases[] = {
        {0, 0, 2, 0},  {0, 8, 10, 1}, {0, 10, 17, -171996}, {0, 23, 29, 92025},
        {1, 4, 6, 2},  {1, 6, 8, -2}, {3, 0, 3, 0}, // begins with a letter
        {4, 0, 10, 0},                              // terminators only
        {2, 5, 8, 0},                               // blanks only
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, iarr35(t, c.row, c.c1, c.c2))
            << c.row << ":" << c.c1 << "-" << c.c2;
    EXPECT_EQ(12, subiarr(tab30[0], 0, 0, 4));
    EXPECT_EQ(-34, subiarr(tab30[0], 0, 5, 9));
    EXPECT_EQ(0, subiarr(tab30[0], 0, 10, 11));
    EXPECT_EQ(2147483647, subiarr(tab30[0], 1, 0, 11)); // saturates
}

TEST(TextTab, FloatingFields)
{
    const texttab t = tab35[0];
    EXPECT_EQ(-174.2, farr35(t, 0, 17, 23));
    // Row 0 has 34 characters, so column 34 is its NUL and the field "8.9 " ends there.
    EXPECT_EQ(8.9, farr35(t, 0, 29, 35)); // reaches the terminator at column 35
    EXPECT_EQ(-3.1, farr35(t, 1, 29, 35));
    EXPECT_EQ(-700.0, yarr35(t, 2, 0, 4));
    EXPECT_EQ(20500.0, yarr35(t, 2, 6, 15));
    EXPECT_EQ(0.0, yarr35(t, 3, 0, 4));
    EXPECT_EQ(0.0, farr35(t, 4, 0, 20));
    // An empty field, c1 equal to c2, gives 0.
    EXPECT_EQ(0.0, farr35(t, 2, 5, 5));

    const texttab s = tab60[0];
    EXPECT_EQ(2.971026667, farr60(s, 0, 0, 13));
    EXPECT_EQ(-40.304713889, farr60(s, 0, 14, 28));
    EXPECT_EQ(-0.391, farr60(s, 0, 29, 37));
    EXPECT_EQ(1.94, farr60(s, 0, 38, 47));
    EXPECT_EQ(0.028, farr60(s, 0, 49, 55));
    // A field lying past the row's text reads as 0.
    EXPECT_EQ(0.0, farr60(s, 0, 56, 60));
}

} // namespace
