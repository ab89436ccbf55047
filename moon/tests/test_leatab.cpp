// The compiled-in term table: every term row scans into its 21 fields with
// the scan of the series, the sections have their sizes, the telling rows
// hold the published values, and the committed table is what the generator
// makes of the published data.
#include "moon/moon.h"

#include "leagen.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>

namespace {

TEST(Leatab, EveryTermRowScansIntoItsFields)
{
    const int first[3] = {leafirstr, leafirstv, leafirstu};
    const int count[3] = {leanr, leanv, leanu};
    EXPECT_EQ(leafirstu + leanu + 2, leatabrows);
    for (int s = 0; s < 3; s++) {
        for (int k = 1; k <= count[s]; k++) {
            int row = first[s] + k - 1;
            SCOPED_TRACE(row);
            int seq = -1, mult[14];
            double amp[3], phase[3];
            ASSERT_EQ(leaterm(leatab[row], seq, mult, amp, phase), 21);
            EXPECT_EQ(seq, k);  // numbered 1..n within its section
            EXPECT_EQ(std::strlen(leatab[row]), 154u);
            // Parts that are not positive are skipped by the series.
            EXPECT_GE(amp[1], 0);
            EXPECT_GE(amp[2], 0);
            for (int j = 0; j < 3; j++) {
                EXPECT_GE(phase[j], -180);
                EXPECT_LE(phase[j], 180);
            }
            // The scan converts each decimal to the nearest double, as the
            // C library's conversion of the same text does.
            std::istringstream fields(leatab[row]);
            std::string tok;
            for (int f = 0; f < 15; f++) fields >> tok;
            for (int j = 0; j < 6; j++) {
                ASSERT_TRUE(fields >> tok);
                double v = std::strtod(tok.c_str(), nullptr);
                EXPECT_EQ(j < 3 ? amp[j] : phase[j - 3], v) << tok;
            }
            if (s == 0) {
                EXPECT_EQ(mult[13], 0);  // no p_A in the distance
            }
        }
    }
}

TEST(Leatab, HeaderHoldsTheSectionSizesAndClosingRowsAreNoTerms)
{
    int a = 0, b = 0, c = 0;
    ASSERT_EQ(std::sscanf(leatab[0], "%d %d %d", &a, &b, &c), 3);
    EXPECT_EQ(a, leanr);
    EXPECT_EQ(b, leanv);
    EXPECT_EQ(c, leanu);
    EXPECT_EQ(leanr, 1029);
    EXPECT_EQ(leanv, 1753);
    EXPECT_EQ(leanu, 1089);
    EXPECT_STREQ(leatab[leatabrows - 1], "0");
    int seq, mult[14];
    double amp[3], phase[3];
    EXPECT_LT(leaterm(leatab[leatabrows - 2], seq, mult, amp, phase), 21);
    EXPECT_LT(leaterm(leatab[leatabrows - 1], seq, mult, amp, phase), 21);
    // Rows are NUL-padded to the full width.
    for (int r = 0; r < leatabrows; r++) {
        size_t n = strnlen(leatab[r], leatabwidth);
        ASSERT_LT(n, static_cast<size_t>(leatabwidth));
        for (int i = static_cast<int>(n); i < leatabwidth; i++) ASSERT_EQ(leatab[r][i], '\0');
    }
}

struct tellingrow {
    int row;
    int nonzero;  // index of the only non-zero multiplier, -1 for none
    double a0, a1, a2, p0, p1, p2;
};

TEST(Leatab, TellingRowsHoldThePublishedTerms)
{
    const tellingrow rows[] = {
        {leafirstr, -1, 385000.5391914, 0.022719, 0.000373, 0, 0, 180},
        {leafirstr + 1, 0, 20905.1323372, 0.980795, 5.053451, -179.998214819582,
         20.874852007105, 86.848103326125},
        {leafirstv, 0, 22639.4323623, 0.901286, 5.524167, 0.000626771183,
         -111.628732249300, -91.004872180211},
        {leafirstv + 5, -1, 1.0542028, 5.810040, 47.914428, 90, -90, -90},
        {leafirstu, 2, 18461.3045037, 0.706748, 4.386216, -0.000010526140,
         -86.594593605340, -90.013463073815},
    };
    for (const tellingrow& t : rows) {
        SCOPED_TRACE(t.row);
        int seq, mult[14];
        double amp[3], phase[3];
        ASSERT_EQ(leaterm(leatab[t.row], seq, mult, amp, phase), 21);
        for (int k = 0; k < 14; k++) EXPECT_EQ(mult[k], k == t.nonzero ? 1 : 0);
        EXPECT_EQ(amp[0], t.a0);
        EXPECT_EQ(amp[1], t.a1);
        EXPECT_EQ(amp[2], t.a2);
        EXPECT_EQ(phase[0], t.p0);
        EXPECT_EQ(phase[1], t.p1);
        EXPECT_EQ(phase[2], t.p2);
    }
}

// A row of the table's width holding text.
struct tabrow {
    char text[leatabwidth] = {};
    explicit tabrow(const char* s) { std::strncpy(text, s, leatabwidth - 1); }
};

TEST(Leatab, ScanStopsAtTouchingOrMissingFields)
{
    int seq, mult[14];
    double amp[3], phase[3];
    // Two multipliers run together: the scan stops at the first of them.
    tabrow touching("     1   1-11   0   0   0    0   0   0   0   0   0   0   0    0"
                    "  1.0000000  0.000000  0.000000    0.0    0.0    0.0");
    EXPECT_EQ(leaterm(touching.text, seq, mult, amp, phase), 1);
    // The same row with the fields apart is complete.
    tabrow apart("     1   1 -11   0   0   0    0   0   0   0   0   0   0   0    0"
                 "  1.0000000  0.000000  0.000000    0.0    0.0    0.0");
    EXPECT_EQ(leaterm(apart.text, seq, mult, amp, phase), 21);
    EXPECT_EQ(mult[1], -11);
    // A row that ends early, and an empty row.
    EXPECT_EQ(leaterm(tabrow("     7   1   0   0").text, seq, mult, amp, phase), 4);
    EXPECT_EQ(leaterm(tabrow("").text, seq, mult, amp, phase), 0);
    // A decimal in another form still converts (exponent, many digits).
    tabrow other("     1   0   0   0   0   0    0   0   0   0   0   0   0   0    0"
                 "  1.5e3  0.1234567890123456789  0  -0.5    .25    7.");
    ASSERT_EQ(leaterm(other.text, seq, mult, amp, phase), 21);
    EXPECT_EQ(amp[0], 1500.0);
    EXPECT_EQ(amp[1], std::strtod("0.1234567890123456789", nullptr));
    EXPECT_EQ(amp[2], 0.0);
    EXPECT_EQ(phase[0], -0.5);
    EXPECT_EQ(phase[1], 0.25);
    EXPECT_EQ(phase[2], 7.0);
}

std::string datadir()
{
    const char* d = std::getenv("LUNARDIST_DATA_DIR");
    return d ? d : "";
}

bool isdir(const std::string& p)
{
    struct stat st;
    return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

TEST(Leatab, CommittedTableIsWhatTheGeneratorMakes)
{
    std::string dir = datadir();
    if (dir.empty() || !isdir(dir + "/lea406b"))
        GTEST_SKIP() << "no LEA-406b data folder at '" << dir << "'";
    std::string out, err;
    ASSERT_TRUE(leageneratefrom(dir, out, err)) << err;
    std::ifstream f(LEATAB_SOURCE, std::ios::binary);
    ASSERT_TRUE(f) << LEATAB_SOURCE;
    std::ostringstream committed;
    committed << f.rdbuf();
    EXPECT_TRUE(out == committed.str())
        << "moon/leatab.cpp differs from the generator's output; regenerate "
           "it with the target leatab_regenerate";
}

TEST(Leatab, GeneratorRejectsFaultyData)
{
    std::string dir = datadir();
    if (dir.empty() || !isdir(dir + "/lea406b"))
        GTEST_SKIP() << "no LEA-406b data folder at '" << dir << "'";
    std::string text[3];
    for (int s = 0; s < 3; s++) {
        std::ifstream f(dir + "/" + leafiles[s], std::ios::binary);
        std::ostringstream ss;
        ss << f.rdbuf();
        text[s] = ss.str();
    }
    std::string out, err;
    ASSERT_TRUE(leagenerate(text[0], text[1], text[2], out, err)) << err;

    // A missing row, a character between fields, a negative Poisson
    // amplitude: each is reported by file and line.
    std::string r = text[0].substr(text[0].find('\n') + 1);
    EXPECT_FALSE(leagenerate(r, text[1], text[2], out, err));
    EXPECT_NE(err.find("table9.dat"), std::string::npos) << err;

    std::string v = text[1];
    v[6] = 'x';  // byte 7 of the first row lies between fields
    EXPECT_FALSE(leagenerate(text[0], v, text[2], out, err));
    EXPECT_NE(err.find("table10.dat:1:"), std::string::npos) << err;

    std::string u = text[2];
    u[70] = '-';  // byte 71: A1 of the first row becomes negative
    EXPECT_FALSE(leagenerate(text[0], text[1], u, out, err));
    EXPECT_NE(err.find("table11.dat:1: A1"), std::string::npos) << err;
}

}  // namespace
