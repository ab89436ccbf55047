// Julian Day, sexagesimal split and three-point interpolation.
#include "foundations/foundations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

namespace {

// A civil date and clock time with the Julian Day it must give.
struct JdCase {
    int y, mo, d, h, mi, s;
    double jd;
};

TEST(Julday, CheckValues)
{
    // October 4 1582 and earlier are counted as Julian dates and the 5th onward as Gregorian
    // dates, so the 4th and the 14th share one Julian Day. Years use astronomical numbering, with
    // 0 before -1. Hour 24 rolls into the next day, and hour -1 is 1/24 day before midnight:
    // 2460310.5 - 0.041666... = 2460310.4583333335.
    const JdCase cases[] = {
        {2000, 1, 1, 12, 0, 0, 2451545.0},
        {1957, 10, 4, 19, 26, 24, 2436116.31},
        {333, 1, 27, 12, 0, 0, 1842713.0},
        {-4712, 1, 1, 12, 0, 0, 0.0},
        // calendar switch
        {1582, 10, 4, 0, 0, 0, 2299159.5},
        {1582, 10, 5, 0, 0, 0, 2299150.5},
        {1582, 10, 14, 0, 0, 0, 2299159.5},
        {1582, 10, 15, 0, 0, 0, 2299160.5},
        // year numbering
        {0, 1, 1, 0, 0, 0, 1721057.5},
        {-1, 1, 1, 0, 0, 0, 1720692.5},
        // unnormalised clock
        {2024, 2, 29, 24, 0, 0, 2460370.5},
        {2024, 3, 1, 0, 0, 0, 2460370.5},
        {2024, 1, 1, -1, 0, 0, 2460310.4583333335},
    };
    for (const auto& c : cases) {
        const double jd = julday(c.y, c.mo, c.d, c.h, c.mi, c.s);
        if (c.y == 1957)
            EXPECT_NEAR(c.jd, jd, 1e-8) << c.y; // printed value is rounded
        else
            EXPECT_EQ(c.jd, jd)
                << c.y << "-" << c.mo << "-" << c.d << " " << c.h;
    }
}

TEST(Julday, LeapYears)
{
    // The difference between two consecutive January 1 Julian Days gives the length of a year in
    // days.
    auto yearLength = [](int y) {
        return julday(y + 1, 1, 1, 0, 0, 0) - julday(y, 1, 1, 0, 0, 0);
    };
    EXPECT_EQ(366, yearLength(0));
    EXPECT_EQ(366, yearLength(1500)); // Julian leap year
    EXPECT_EQ(366, yearLength(1600));
    EXPECT_EQ(366, yearLength(2000));
    // Under the Gregorian rule 1700 and 1900 are not leap years, while 1600 and 2000 are.
    EXPECT_EQ(365, yearLength(1700));
    EXPECT_EQ(365, yearLength(1900));
    EXPECT_EQ(365, yearLength(2023));
    // March 1 follows Feb 28 in 1900 and Feb 29 in 2000.
    EXPECT_EQ(1.0, julday(1900, 3, 1, 0, 0, 0) - julday(1900, 2, 28, 0, 0, 0));
    EXPECT_EQ(2.0, julday(2000, 3, 1, 0, 0, 0) - julday(2000, 2, 28, 0, 0, 0));
}

struct CxCase {
    double x;
    int ideg, imin, iminr, isecr;
    double dmin, dsec;
};

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Cxangle, CheckValues)
{
    // Take -12.345: whole minutes truncate to -20, rounded minutes to -21, and seconds are the 0.7
    // minute left over times 60, so -42. With 1.9999999 the rounded minutes and seconds each reach
    // 60, with nothing carried into the next unit.
    const CxCase cases[] = {
        {12.5, 12, 30, 30, 0, 30.0, 0.0},
        {-0.5, 0, -30, -30, 0, -30.0, -0.0},
        {-12.345, -12, -20, -21, -42, -20.70000000000004, -42.0000000000023},
        {1.9999999, 1, 59, 60, 60, 59.999993999999994, 59.99963999999963},
        {0.0, 0, 0, 0, 0, 0.0, 0.0},
    };
    for (const auto& c : cases) {
        // Every output starts at 7, so a field that cxangle leaves unwritten shows as a failure.
        int ideg = 7, imin = 7, iminr = 7, isecr = 7;
        double dmin = 7, dsec = 7;
        cxangle(c.x, ideg, imin, iminr, isecr, dmin, dsec);
        EXPECT_EQ(c.ideg, ideg) << c.x;
        EXPECT_EQ(c.imin, imin) << c.x;
        EXPECT_EQ(c.iminr, iminr) << c.x;
        EXPECT_EQ(c.isecr, isecr) << c.x;
        EXPECT_EQ(c.dmin, dmin) << c.x;
        EXPECT_EQ(c.dsec, dsec) << c.x;
        EXPECT_EQ(0.0, dsec - c.dsec) << c.x; // zero, whatever its sign
    }
    int a, b, c, d;
    double e, f;
    cxangle(-0.5, a, b, c, d, e, f);
    EXPECT_TRUE(sameBits(-0.0, f)); // the sign of the value stays on the zero
}

TEST(Cxangle, OutOfRangeValuesSaturate)
{
    int ideg, imin, iminr, isecr;
    double dmin, dsec;
    // Degrees saturate at 2147483647 and -2147483647; the negative limit is one above truncit's.
    // NaN gives zero degrees and zero minutes.
    cxangle(1e12, ideg, imin, iminr, isecr, dmin, dsec);
    EXPECT_EQ(2147483647, ideg);
    cxangle(-1e12, ideg, imin, iminr, isecr, dmin, dsec);
    EXPECT_EQ(-2147483647, ideg);
    cxangle(NAN, ideg, imin, iminr, isecr, dmin, dsec);
    EXPECT_EQ(0, ideg);
    EXPECT_EQ(0, imin);
}

TEST(Quadipol, ThroughThreePoints)
{
    // The three points lie on y = x², so x = 3 gives 9 and x = -1 gives 1. Listing the points in
    // another order does not change the result.
    EXPECT_EQ(9.0, quadipola(0, 0, 1, 1, 2, 4, 3));
    EXPECT_EQ(1.0, quadipola(0, 0, 1, 1, 2, 4, -1));
    EXPECT_EQ(9.0, quadipola(2, 4, 0, 0, 1, 1, 3));
    EXPECT_EQ(1.0, quadipola(2, 4, 0, 0, 1, 1, -1));
    EXPECT_EQ(2.25, quadipola(2, 4, 0, 0, 1, 1, 1.5));
    // At an abscissa the ordinate comes out exactly.
    const double xs[] = {1900.3, 1910.7, 1933.1};
    const double ys[] = {-2.79, 10.46, 23.93};
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(ys[k],
                  quadipola(xs[0], ys[0], xs[1], ys[1], xs[2], ys[2], xs[k]))
            << k;
}

TEST(Quadipol, ArrayFormAndSpread)
{
    // The array form reads indices 1 to 3, since y must equal quadipola through those points. The
    // -999 at index 0 is filler.
    const double xs[] = {-999, 0, 1, 2};
    double ys[] = {-999, 10.9, 5.0, 3.2};
    double y = 0, spread = 0;
    quadipolb(xs, ys, 3, 0.5, y, spread);
    EXPECT_EQ(quadipola(0, 10.9, 1, 5.0, 2, 3.2, 0.5), y);
    EXPECT_EQ(7.0, spread);
    ys[1] = -0.5;
    ys[3] = 0.4;
    quadipolb(xs, ys, 3, 0.5, y, spread);
    EXPECT_EQ(0.0, spread);
}

} // namespace
