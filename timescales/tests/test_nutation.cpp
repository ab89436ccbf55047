/*
 * Checks the IAU 1980 nutation and obliquity from Nutation against published values at three
 * epochs, bounds its sums far from J2000.0, and checks the embedded nutation table nuttab,
 * included here from nuttab.inc, both by its layout and field by field against the text data file.
 * Table fields are read through iarr35 and farr35, which take the first row's pointer, a row index
 * and a start and end column.
 */
#include "timescales/timescales.h"

#include "foundations/foundations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {
#include "timescales/nuttab.inc"

// Converts degrees to arcseconds, the unit in which the nutation values are published.
double arcsec(double deg) { return deg * 3600.0; }
double dms(int d, int m, double s) { return d + m / 60.0 + s / 3600.0; }

struct NutCase {
    double t;
    double dpsi, deps; // arcseconds, as published to 0.0001"
    double eps0;       // degrees
    double eps0tol;    // degrees
};

TEST(Nutation, CheckValues)
{
    // t = 0 is J2000.0 and t = 1 a century later; the middle case's obliquity is published only to
    // 0.001", so its tolerance is half of that, in degrees.
    const NutCase cases[] = {
        {0.0, -13.9234, -5.7738, 23.439291111, 5e-10},
        {-0.127296372348, -3.7878, 9.4425, dms(23, 26, 27.407), 5e-4 / 3600.0},
        {1.0, 3.2675, 8.5785, 23.426289040, 5e-10},
    };
    for (const NutCase& c : cases) {
        double dpsi, deps, eps0, eps;
        Nutation(c.t, dpsi, deps, eps0, eps);
        EXPECT_NEAR(arcsec(dpsi), c.dpsi, 5e-5) << c.t;
        EXPECT_NEAR(arcsec(deps), c.deps, 5e-5) << c.t;
        EXPECT_NEAR(eps0, c.eps0, c.eps0tol) << c.t;
        // Exact equality: eps must be formed as eps0 + deps, not by a sum in another order.
        EXPECT_EQ(eps, eps0 + deps) << c.t;
    }
    double dpsi, deps, eps0, eps;
    Nutation(0.0, dpsi, deps, eps0, eps);
    // 84381.448" is the mean obliquity at J2000.0 that the t = 0 case above gives in degrees.
    EXPECT_NEAR(arcsec(eps0), 84381.448, 1e-9);
    EXPECT_NEAR(eps, 23.437687275, 5e-9);
    Nutation(-0.127296372348, dpsi, deps, eps0, eps);
    EXPECT_NEAR(eps, dms(23, 26, 36.849), 5e-4 / 3600.0);
}

// The sums stay small and finite far from J2000.0, for negative T as well.
TEST(Nutation, FiniteAndBoundedFarFromEpoch)
{
    for (double t : {-30.0, -5.5, -1.0, 2.0, 10.0, 30.0}) {
        double dpsi, deps, eps0, eps;
        Nutation(t, dpsi, deps, eps0, eps);
        EXPECT_LT(std::abs(arcsec(dpsi)), 25.0) << t;
        EXPECT_LT(std::abs(arcsec(deps)), 12.0) << t;
        EXPECT_EQ(eps, eps0 + deps) << t;
    }
}

TEST(Nuttab, LayoutAndFirstRows)
{
    ASSERT_EQ(sizeof nuttab / sizeof nuttab[0], 106u);
    EXPECT_STREQ(nuttab[0], " 0 0 0 0 1-171996-174.2 92025 8.9 ");
    EXPECT_STREQ(nuttab[1], " 0 0 2-2 2 -13187  -1.6  5736-3.1 ");
    for (int r = 0; r < 106; ++r)
        EXPECT_EQ(std::string(nuttab[r]).size(), 34u) << r;

    // Row 11 and the last row, as published.
    const int row11[] = {-1, 0, 0, 2, 0, 158, 0, -1, 0};
    const int cols[][2] = {{0, 2},   {2, 4},   {4, 6},   {6, 8},  {8, 10},
                           {10, 17}, {17, 23}, {23, 29}, {29, 35}};
    // Columns 6 and 8 hold decimals and are read with farr35; the others are integers and are read
    // with iarr35.
    for (int k = 0; k < 9; ++k) {
        if (k == 6 || k == 8)
            EXPECT_EQ(farr35(nuttab[0], 10, cols[k][0], cols[k][1]), row11[k])
                << k;
        else
            EXPECT_EQ(iarr35(nuttab[0], 10, cols[k][0], cols[k][1]), row11[k])
                << k;
    }
    EXPECT_EQ(iarr35(nuttab[0], 105, 2, 4), 1);
    EXPECT_EQ(iarr35(nuttab[0], 105, 6, 8), 1);
    EXPECT_EQ(iarr35(nuttab[0], 105, 10, 17), 1);
}

// Every field read back through the table readers equals the published file.
TEST(Nuttab, FieldsEqualDataFile)
{
    const char* dir = std::getenv("LUNARDIST_DATA_DIR");
    std::ifstream in(std::string(dir ? dir : "") + "/nutation_iau1980.txt");
    if (dir == nullptr || !in) GTEST_SKIP() << "data folder not available";
    std::string line;
    int r = 0;
    int negativefirst = 0;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        // Stops before a 107th data line could index past the end of the table.
        ASSERT_LT(r, 106);
        std::istringstream f(line);
        int m[5], s, c;
        double sp, cp;
        // Each data line holds five integer multipliers followed by four coefficients (integer,
        // decimal, integer, decimal), matching the four column ranges checked below.
        f >> m[0] >> m[1] >> m[2] >> m[3] >> m[4] >> s >> sp >> c >> cp;
        ASSERT_TRUE(f) << line;
        for (int k = 0; k < 5; ++k)
            EXPECT_EQ(iarr35(nuttab[0], r, 2 * k, 2 * k + 2), m[k]) << r;
        EXPECT_EQ(iarr35(nuttab[0], r, 10, 17), s) << r;
        EXPECT_EQ(farr35(nuttab[0], r, 17, 23), sp) << r;
        EXPECT_EQ(iarr35(nuttab[0], r, 23, 29), c) << r;
        EXPECT_EQ(farr35(nuttab[0], r, 29, 35), cp) << r;
        for (int k = 0; k < 5; ++k)
            if (m[k] != 0) {
                // Only the first nonzero multiplier of a row decides its sign; the break keeps the
                // count to one per row.
                negativefirst += m[k] < 0;
                break;
            }
        ++r;
    }
    EXPECT_EQ(r, 106);
    EXPECT_EQ(negativefirst, 32);
}

} // namespace
