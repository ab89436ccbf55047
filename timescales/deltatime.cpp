// Delta-T model: built-in table for -700 .. 2499, parabola up to 3500.
#include "timescales/timescales.h"

#include "foundations/foundations.h"

#include <cstdio>

namespace {

// Year in columns 0-4, Delta-T in seconds in columns 6-15.
const char deltattab[][35] = {
    "-700     20500  ", "-500     16940  ", "-300     14080  ",
    "-100     11560  ", "0        10440  ", "100       9410  ",
    "200       8420  ", "300       7480  ", "400       6540  ",
    "500       5590  ", "600       4650  ", "700       3760  ",
    "800       2940  ", "900       2230  ", "1000      1650  ",
    "1100      1220  ", "1200       910  ", "1300       680  ",
    "1400       480  ", "1500       290  ", "1600       109  ",
    "1620        80  ", "1640        54  ", "1660        35  ",
    "1680        22  ", "1700        14  ", "1720        12  ",
    "1740        15  ", "1760        19  ", "1780        21  ",
    "1800      18.4  ", "1810      15.7  ", "1820      16.5  ",
    "1830      10.8  ", "1840       7.6  ", "1850       9.3  ",
    "1860      9.04  ", "1870      2.37  ", "1880     -3.21  ",
    "1890     -3.88  ", "1895     -5.02  ", "1900     -1.98  ",
    "1905      4.92  ", "1910     11.14  ", "1915     17.48  ",
    "1920     21.62  ", "1925     23.79  ", "1930     24.42  ",
    "1935     24.16  ", "1940     24.43  ", "1945     27.05  ",
    "1950     28.93  ", "1955     30.41  ", "1960     33.07  ",
    "1965     35.09  ", "1970     39.93  ", "1975     45.28  ",
    "1980     50.36  ", "1985     54.39  ", "1990     56.99  ",
    "1995     60.68  ", "2000     63.81  ", "2005     64.73  ",
    "2010     66.06  ", "2015     67.69  ", "2018     68.92  ",
    "2020     69.36  ", "2022     69.29  ", "2030        68  ",
    "2040        68  ", "2050        70  ", "2100        80  ",
    "2200       160  ", "2300       330  ", "2400       610  ",
    "2500      1001  ",
};
// The loops below follow the array's own length; the assertion keeps it at 76 rows.
const int deltatrows = sizeof deltattab / sizeof deltattab[0];
static_assert(sizeof deltattab / sizeof deltattab[0] == 76, "76 rows");

} // namespace

// Delta-T in seconds. Month is ignored, so every month of a year gives the same value. The limits
// -700 and 3500 are themselves accepted.
double deltatime(int year, int month)
{
    (void)month;
    double years[deltatrows];
    double values[deltatrows];
    // The table is parsed again on every call; nothing is kept between calls.
    for (int r = 0; r < deltatrows; ++r) {
        years[r] = yarr35(deltattab[0], r, 0, 4);
        values[r] = yarr35(deltattab[0], r, 6, 15);
    }

    // This check comes after the parse, so an out-of-range year still pays for it, then prints a
    // warning and gives 0.
    if (year < -700 || year > 3500) {
        std::printf(" ??? year out of range:  -700 < year < 3500 ??? \n");
        std::printf(" ??? setting Delta-T == 0 !\n");
        return 0.0;
    }
    // Parabola in years after 1900. At 2500, u = 600 gives 2.4 - 117.4 + 1116 = 1001.0, the value
    // of the last row, so the two rules meet there.
    if (year >= 2500) {
        double u = year - 1900;
        return (0.004 * u - 117.4) + 0.0031 * (u * u);
    }

    // First row after the year; the parabola runs through the row at or
    // before the year and the two rows after it (the last three rows for the
    // final interval).
    int i = 1;
    while (i < deltatrows - 1 && years[i] <= year) ++i;
    // The loop stops at the last row for any year from 2400 on. For 2450, i reaches 75 and is
    // pulled back to 74, so the rows used are 2300, 2400 and 2500. At the low end, -700 gives i =
    // 1 and the rows -700, -500 and -300.
    if (i == deltatrows - 1) i = deltatrows - 2;
    return quadipola(years[i - 1], values[i - 1], years[i], values[i],
                     years[i + 1], values[i + 1], static_cast<double>(year));
}

// A separate quadratic about 2015, independent of the table. For 2025, x = 10 gives 67.62 + 3.41 +
// 0.3 = 71.33 s.
double delta1(int year)
{
    int x = year - 2015;
    return 67.62 + 0.341 * x + 0.003 * (x * x);
}
