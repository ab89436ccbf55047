// Heliocentric series: reference values of every function, power sums and
// raw sums, and the order rules that the reference values depend on.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "foundations/foundations.h"
#include "series/series.h"
#include "series/vsop87d.h"

namespace {

// Half a unit of the last decimal written in a reference value: the value
// must round to the text as written.
double halfunit(const char* text)
{
    // The tolerance is taken from the count of characters after the decimal point.
    // "100.3778436712" has 10 of them and gives 5e-11, "-0.114932340" has 9 and gives 5e-10, and
    // text without a point gives 0.5.
    const char* dot = std::strchr(text, '.');
    int decimals = dot ? (int)std::strlen(dot + 1) : 0;
    return 0.5 * std::pow(10.0, -decimals);
}

// The reference text is parsed with strtod. On failure, the result is printed with 17 significant
// digits, so the message shows every bit that differs.
void expectprinted(double got, const char* text, const std::string& what)
{
    double want = std::strtod(text, nullptr);
    char shown[40];
    (void)std::snprintf(shown, sizeof shown, "%.17g", got);
    EXPECT_LE(std::fabs(got - want), halfunit(text))
        << what << ": got " << shown << " (diff " << (got - want) << "), want "
        << text;
}

typedef double (*seriesfn)(double);

// One reference value: the function's name for messages, the function itself, the time in Julian
// millennia from J2000.0, and the expected value as text, which also sets the tolerance.
struct checkvalue {
    const char* name;
    seriesfn f;
    double tau;
    const char* value;
};

// -0.007032169747 × 365250 is -2568.5 days, which is JD 2448976.5.
const double t92 = -0.007032169747; // 1992 December 20, 0h TT

// The Earth rows at tau 0.025 and 0.1 exceed 360 because Learth is not reduced from above. The
// planets' longitudes stay in one turn even at tau ±1, where their summed longitudes are hundreds
// or thousands of radians.
const checkvalue checkvalues[] = {
    // The Earth
    {"Learth", Learth, 0, "100.3778436712"},
    {"Learth", Learth, -0.1, "99.6443825330"},
    {"Learth", Learth, t92, "88.3570044983"},
    {"Learth", Learth, 0.025, "9100.5636710165"},
    {"Learth", Learth, 0.1, "36101.1177648424"},
    {"Bearth", Bearth, 0, "-0.0002272105"},
    {"Bearth", Bearth, -0.1, "-0.0000325383"},
    {"Bearth", Bearth, t92, "0.0001662696"},
    {"Bearth", Bearth, 0.025, "0.0001795868"},
    {"Bearth", Bearth, 0.1, "-0.0000580520"},
    {"Rearth", Rearth, 0, "0.9833276819"},
    {"Rearth", Rearth, -0.1, "0.9832689778"},
    {"Rearth", Rearth, t92, "0.9838241643"},
    {"Rearth", Rearth, 0.025, "0.9833568426"},
    {"Rearth", Rearth, 0.1, "0.9833513125"},
    // Venus
    {"Lvenus", Lvenus, 0, "182.6029203169"},
    {"Lvenus", Lvenus, t92, "26.1141194486"},
    {"Lvenus", Lvenus, -0.2, "143.7187661854"},
    {"Lvenus", Lvenus, 0.2, "221.2224066902"},
    {"Lvenus", Lvenus, -1.0, "349.2445664832"},
    {"Lvenus", Lvenus, 1.0, "13.6344788118"},
    {"Bvenus", Bvenus, 0, "3.2646152489"},
    {"Bvenus", Bvenus, t92, "-2.6206031267"},
    {"Bvenus", Bvenus, -0.2, "3.1644997988"},
    {"Bvenus", Bvenus, 0.2, "2.0580938045"},
    {"Bvenus", Bvenus, -1.0, "-3.3164743352"},
    {"Bvenus", Bvenus, 1.0, "-3.2401255259"},
    {"Rvenus", Rvenus, 0, "0.7202129253"},
    {"Rvenus", Rvenus, t92, "0.7246016760"},
    {"Rvenus", Rvenus, -0.2, "0.7185473298"},
    {"Rvenus", Rvenus, 0.2, "0.7230037076"},
    {"Rvenus", Rvenus, -1.0, "0.7265335420"},
    {"Rvenus", Rvenus, 1.0, "0.7263348993"},
    // Mars
    {"Lmars", Lmars, 0, "359.4473072131"},
    {"Lmars", Lmars, t92, "98.7058487820"},
    {"Lmars", Lmars, -0.2, "221.8025936014"},
    {"Lmars", Lmars, 0.2, "125.2666205071"},
    {"Lmars", Lmars, -1.0, "104.6003315686"},
    {"Lmars", Lmars, 1.0, "242.1331061532"},
    {"Bmars", Bmars, 0, "-1.4196738147"},
    {"Bmars", Bmars, t92, "1.4006287294"},
    {"Bmars", Bmars, -0.2, "0.2003629913"},
    {"Bmars", Bmars, 0.2, "1.7785003588"},
    {"Bmars", Bmars, -1.0, "1.6511207250"},
    {"Bmars", Bmars, 1.0, "-0.1562624350"},
    {"Rmars", Rmars, 0, "1.3912076925"},
    {"Rmars", Rmars, t92, "1.5908731906"},
    {"Rmars", Rmars, -0.2, "1.5615140011"},
    {"Rmars", Rmars, 0.2, "1.6365916066"},
    {"Rmars", Rmars, -1.0, "1.6374989056"},
    {"Rmars", Rmars, 1.0, "1.5663930850"},
    // Jupiter
    {"Ljupiter", Ljupiter, 0, "36.2946657704"},
    {"Ljupiter", Ljupiter, -0.1, "234.4974564368"},
    {"Ljupiter", Ljupiter, 0.1, "191.0311216262"},
    {"Ljupiter", Ljupiter, -1, "266.2176732938"},
    {"Ljupiter", Ljupiter, 1, "161.7135046323"},
    {"Bjupiter", Bjupiter, 0, "-1.1745694316"},
    {"Bjupiter", Bjupiter, -0.1, "0.9250209843"},
    {"Bjupiter", Bjupiter, 0.1, "1.2988289299"},
    {"Bjupiter", Bjupiter, -1, "0.0958255344"},
    {"Bjupiter", Bjupiter, 1, "0.9705523447"},
    {"Rjupiter", Rjupiter, 0, "4.9653813154"},
    {"Rjupiter", Rjupiter, -0.1, "5.3850276671"},
    {"Rjupiter", Rjupiter, 0.1, "5.4514373081"},
    {"Rjupiter", Rjupiter, -1, "5.2005860119"},
    {"Rjupiter", Rjupiter, 1, "5.3669041536"},
    // Saturn
    {"Lsaturn", Lsaturn, 0, "45.7222541373"},
    {"Lsaturn", Lsaturn, -0.1, "266.4989215856"},
    {"Lsaturn", Lsaturn, 0.1, "200.0065590356"},
    {"Lsaturn", Lsaturn, -1, "52.1746713628"},
    {"Lsaturn", Lsaturn, 1, "39.8985894001"},
    {"Bsaturn", Bsaturn, 0, "-2.3031995169"},
    {"Bsaturn", Bsaturn, 0.1, "2.4746482082"},
    {"Bsaturn", Bsaturn, -0.1, "1.1040977456"},
    {"Bsaturn", Bsaturn, 1, "-2.4278510342"},
    {"Bsaturn", Bsaturn, -1, "-2.0103476202"},
    {"Bsaturn", Bsaturn, -4, "-0.114932340"},
    {"Bsaturn", Bsaturn, 4, "-2.0248461764"},
    {"Rsaturn", Rsaturn, 0, "9.1838483715"},
    {"Rsaturn", Rsaturn, 0.1, "9.6662754842"},
    {"Rsaturn", Rsaturn, -0.1, "10.0668531997"},
    {"Rsaturn", Rsaturn, 1, "9.3623060713"},
    {"Rsaturn", Rsaturn, -1, "9.0190518454"},
    {"Rsaturn", Rsaturn, -4, "9.1738213652"},
    {"Rsaturn", Rsaturn, 4, "9.8414817703"},
};

// Each function is called at its tau, and the result must round to the written digits.
TEST(HeliocentricSeries, ReferenceValues)
{
    for (const checkvalue& c : checkvalues)
        expectprinted(c.f(c.tau), c.value,
                      std::string(c.name) + "(" + std::to_string(c.tau) + ")");
}

// This matches the shape of earthtable, venustable and the other table lookups. They return false
// for a coordinate letter other than L, B or R.
typedef bool (*tablefn)(char, const seriesterm*&, const int*&, int&);

// Each power sum is checked only where the text pointer is set. raw is the value vsopsum returns:
// radians for L and B, AU for R, before any reduction or conversion to degrees.
struct sumcheck {
    const char* name;
    tablefn table;
    char coord;
    double tau;
    const char* S[6]; // power sums, nullptr where not given
    const char* raw;  // combined sum, nullptr where not given
};

// An empty brace leaves every power sum null, so only the raw sum is checked. Where both are
// given, the raw sum at tau 1 is just the sum of the power sums: for Jupiter's L, 0.667954457 +
// 529.941473196 + the small higher terms gives 530.6099989. At tau 0 the raw sum equals S0, as in
// Saturn's R.
const sumcheck sumchecks[] = {
    {"Lvenus", venustable, 'L', 0, {}, "3.187022183287107"},
    {"Lvenus", venustable, 'L', t92, {}, "-68.6592610133381"},
    {"Lmars", marstable, 'L', 0, {}, "6.273538998296581"},
    {"Lmars", marstable, 'L', t92, {}, "-17.126813869317264"},
    {"Lmars", marstable, 'L', -1.0, {}, "-3334.54577792781"},
    {"Ljupiter", jupitertable, 'L', 0, {}, "0.6334614186"},
    {"Ljupiter", jupitertable, 'L', -0.1, {}, "-52.4559150622"},
    {"Ljupiter", jupitertable, 'L', 0.1, {}, "53.5996045036"},
    {"Ljupiter", jupitertable, 'L', -1, {}, "-529.4243761843"},
    {"Ljupiter",
     jupitertable,
     'L',
     1,
     {"0.667954457103", "529.941473196", "0.000647819314493",
      "-0.0000746794197504", "-0.00000244113719171", "0.000000551985863380"},
     "530.6099989039"},
    {"Bjupiter", jupitertable, 'B', 0, {}, "-0.0205001039"},
    {"Bjupiter", jupitertable, 'B', -0.1, {}, "0.0161446618"},
    {"Bjupiter", jupitertable, 'B', 0.1, {}, "0.0226688412"},
    {"Bjupiter", jupitertable, 'B', -1, {}, "0.0016724711"},
    {"Bjupiter",
     jupitertable,
     'B',
     1,
     {"0.0165998755875", "0.000425052348425", "-0.0000857868597443",
      "-0.0000000136905530052", "0.000000195061686282",
      "0.0000000115314607831"},
     "0.0169393340"},
    {"Rjupiter",
     jupitertable,
     'R',
     1,
     {"5.36831038703", "-0.000758137252470", "-0.000631688533990",
      "-0.0000159993650258", "-0.000000500802589468", "0.0000000925209346273"},
     nullptr},
    {"Lsaturn", saturntable, 'L', 0, {}, "0.7980038761"},
    {"Lsaturn", saturntable, 'L', -0.1, {}, "-20.4814575940"},
    {"Lsaturn", saturntable, 'L', 0.1, {}, "22.3403289023"},
    {"Lsaturn", saturntable, 'L', -1, {}, "-212.7176806427"},
    {"Lsaturn",
     saturntable,
     'L',
     1,
     {"0.783139055827", "213.540209255", "0.00117681236966",
      "0.000138000666320", "0.000000589148804035", "-0.00000151680862929"},
     "214.3246621960"},
    {"Bsaturn",
     saturntable,
     'B',
     0,
     {"-0.04019841490", "0.001930445025", "0.0001802940037",
      "0.000005233053422", "-0.0000001382639769", "-0.00000007406815859"},
     nullptr},
    {"Bsaturn",
     saturntable,
     'B',
     0.1,
     {"0.04322673861", "-0.0003424878186", "-0.0001734851748",
      "0.000004135640534", "-0.0000004671751378", "-0.00000002363578135"},
     nullptr},
    {"Bsaturn",
     saturntable,
     'B',
     -0.1,
     {"0.01885912932", "-0.004120164050", "-0.00009984216775",
      "0.000006457992299", "0.0000008422776579", "0.00000001612149604"},
     nullptr},
    {"Bsaturn",
     saturntable,
     'B',
     1,
     {"-0.04337713507", "0.0008070153322", "0.0001945923686",
      "0.000001262916497", "0.0000002693243713", "0.0000000008309714910"},
     nullptr},
    {"Bsaturn",
     saturntable,
     'B',
     -1,
     {"-0.03247344365", "0.002797523094", "0.0001874557724",
      "0.000002661523632", "-0.000001054357783", "-0.00000004176943301"},
     nullptr},
    {"Rsaturn",
     saturntable,
     'R',
     0,
     {"9.1838483715", "0.06758849672", "-0.0002294562616", "-0.0003680827479",
      "0.00001202195760", "0.000001755159129"},
     "9.1838483715"},
    {"Rsaturn",
     saturntable,
     'R',
     0.1,
     {"9.6728318316", "-0.06575361240", "0.001866740290", "0.0003473525296",
      "-0.000008791289911", "-0.000001685987064"},
     "9.6662754842"},
    {"Rsaturn",
     saturntable,
     'R',
     -0.1,
     {"10.0633094542", "-0.03565298115", "-0.002143221033", "0.0001201727360",
      "-0.000002379551045", "-0.0000003098235678"},
     "10.0668531997"},
    {"Rsaturn",
     saturntable,
     'R',
     1,
     {"9.2975658626", "0.06578945749", "-0.0007427618441", "-0.0003065800110",
      "-0.000001241929253", "0.000001334954118"},
     "9.3623060713"},
    {"Rsaturn",
     saturntable,
     'R',
     -1,
     {"9.0718845800", "0.05406006064", "0.0009172382665", "-0.0002949725902",
      "0.00001608030008", "0.0000009651853114"},
     "9.0190518454"},
};

// The lookup must succeed before vsopsum can be given its rows. Anything else would stop the test
// rather than read unset pointers.
TEST(HeliocentricSeries, PowerSumsAndRawSums)
{
    for (const sumcheck& c : sumchecks) {
        const seriesterm* rows;
        const int* counts;
        int npow;
        ASSERT_TRUE(c.table(c.coord, rows, counts, npow));
        double S[6];
        // vsopsum fills S[0..npow-1] with the power sums and returns their combination with the
        // powers of tau.
        double v = vsopsum(rows, counts, npow, c.tau, S);
        std::string what =
            std::string(c.name) + "(" + std::to_string(c.tau) + ")";
        for (int k = 0; k < 6; ++k)
            if (c.S[k])
                expectprinted(S[k], c.S[k], what + " S" + std::to_string(k));
        if (c.raw) expectprinted(v, c.raw, what + " raw sum");
    }
}

// At tau = 0 the result is the power-0 sum alone, each cosine taking its phase.
TEST(HeliocentricSeries, PowerZeroAloneAtEpoch)
{
    // At tau 0 every cosine argument C·tau + B is just the phase B. Every higher power is
    // multiplied by zero.
    const seriesterm* rows;
    const int* counts;
    int npow;
    ASSERT_TRUE(venustable('L', rows, counts, npow));
    // The power-0 sum is rebuilt with std::cos in the same row order and with the same constant
    // rule. Exact equality then also requires the evaluator's cosine to agree with std::cos at
    // these phases.
    double s = 0.0;
    for (int i = 0; i < counts[0]; ++i)
        s = s +
            (rows[i].C == 0.0 ? rows[i].A : rows[i].A * std::cos(rows[i].B));
    double S[6];
    EXPECT_EQ(vsopsum(rows, counts, npow, 0.0, S), s);
    // The public longitude must be exactly the reduced raw sum times the same radian factor.
    EXPECT_EQ(Lvenus(0.0), trunc2(s) * 57.29577951308232);
    ASSERT_TRUE(saturntable('R', rows, counts, npow));
    EXPECT_EQ(Rsaturn(0.0), vsopsum(rows, counts, npow, 0.0, S));
    // For a distance nothing is reduced, so at the epoch the result is S0 itself, bit for bit.
    EXPECT_EQ(Rsaturn(0.0), S[0]);
}

// The Earth's longitude is lifted when negative but never reduced from above.
TEST(HeliocentricSeries, EarthLongitudeNotReduced)
{
    // 9100.56° is 25 whole turns plus 100.56°. Reducing it with norm360 must give the same
    // fraction to the written digits.
    double l = Learth(0.025);
    EXPECT_GT(l, 360.0);
    expectprinted(norm360(l), "100.5636710165", "norm360(Learth(0.025))");
    // At the 1992 instant tau is negative, and the lift by whole turns puts the result in one
    // turn.
    double early = Learth(t92);
    EXPECT_GE(early, 0.0);
    EXPECT_LT(early, 360.0);
    // The Earth's factor is formed as 180/pi, while the planets use the literal. This equality
    // makes the two the same double.
    EXPECT_EQ(180.0 / 3.141592653589793, 57.29577951308232);
}

// Table evaluated with one constant row moved to the end of its power list.
double withconstantlast(tablefn table, char coord, int power, double tau)
{
    // The table is copied, not altered. The shared tables and the later calls in the same test
    // keep their order.
    const seriesterm* rows;
    const int* counts;
    int npow;
    EXPECT_TRUE(table(coord, rows, counts, npow));
    int start = 0, total = 0;
    // start is the index of the power's first row, the sum of the counts of all lower powers.
    // total is the length of the whole table. For example, with counts 3 and 4 for powers 0 and 1,
    // power 1 spans rows 3 to 6.
    for (int k = 0; k < npow; ++k) {
        if (k < power) start += counts[k];
        total += counts[k];
    }
    std::vector<seriesterm> moved(rows, rows + total);
    int end = start + counts[power];
    int c = start;
    while (c < end && moved[c].C != 0.0) ++c;
    EXPECT_LT(c, end) << "no constant row in power " << power;
    // If there is no constant, 0 is returned after the failure is recorded, so the caller's
    // comparison runs on a harmless value.
    if (c >= end) return 0;
    seriesterm constant = moved[c];
    // After the erase, the block is one row shorter. So inserting at end - 1 puts the constant in
    // the block's last slot, and the counts still describe the same blocks.
    moved.erase(moved.begin() + c);
    moved.insert(moved.begin() + (end - 1), constant);
    double S[6];
    return vsopsum(moved.data(), counts, npow, tau, S);
}

// The reference values hold only with every constant at its place: with the
// longitude constant of power 1 summed last, the longitudes of Venus and Mars
// leave their reference values.
TEST(HeliocentricSeries, ConstantPlaceChangesReferenceValues)
{
    const double todeg = 57.29577951308232;
    // The moved table is reduced and converted just as Lvenus does. Only the summing order
    // differs.
    double lv = trunc2(withconstantlast(venustable, 'L', 1, 1.0)) * todeg;
    // The shifted value must miss the reference by more than half a unit of its last digit. A
    // change that stayed within rounding would prove nothing about order.
    EXPECT_GT(std::fabs(lv - 13.6344788118), halfunit("13.6344788118")) << lv;
    double lm = trunc2(withconstantlast(marstable, 'L', 1, -1.0)) * todeg;
    EXPECT_GT(std::fabs(lm - 104.6003315686), halfunit("104.6003315686")) << lm;
    // The untouched tables give the reference values.
    expectprinted(Lvenus(1.0), "13.6344788118", "Lvenus(1)");
    expectprinted(Lmars(-1.0), "104.6003315686", "Lmars(-1)");
}

TEST(HeliocentricSeries, NonFiniteTimeGivesNaN)
{
    // All fifteen series functions, in table order. The index in a failure message refers to this
    // order.
    const seriesfn all[15] = {Learth,   Bearth,   Rearth,  Lvenus,  Bvenus,
                              Rvenus,   Lmars,    Bmars,   Rmars,   Ljupiter,
                              Bjupiter, Rjupiter, Lsaturn, Bsaturn, Rsaturn};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // A NaN or infinite time makes every cosine argument non-finite, and the result must come out
    // NaN.
    for (int i = 0; i < 15; ++i) {
        EXPECT_TRUE(std::isnan(all[i](nan))) << i;
        EXPECT_TRUE(std::isnan(all[i](inf))) << i;
        EXPECT_TRUE(std::isnan(all[i](-inf))) << i;
    }
}

// Every function to the last bit at seven instants, including beyond the
// range of the reference values: the results depend on the order in which
// terms, powers and factors are combined, and these pins catch any change
// of it that the printed digits would not show.
TEST(HeliocentricSeries, BitExactResults)
{
    // These instants include tau -4, outside the range of most reference values, and tau 0.0235,
    // between the reference instants.
    const double taus[7] = {-4.0, -1.0, -0.3, 0.0, 0.0235, 0.1, 1.0};
    struct pinned {
        seriesfn f;
        double want[7];
    };
    // The hexadecimal floating literals fix each expected double exactly, with no decimal
    // rounding.
    const pinned pins[15] = {
        {Learth,
         {0x1.1d74d0def4b6p+6, 0x1.742fb67c6f7acp+6, 0x1.88b12444907aep+6,
          0x1.9182e9738b30cp+6, 0x1.0b85e6bdbf4b8p+13, 0x1.1a0a3c4bac657p+15,
          0x1.5faaf34ebd056p+18}},
        {Bearth,
         {-0x1.7ae43a522dbcep-13, 0x1.8e4846bec5204p-17, 0x1.2d00a0a34e5a1p-13,
          -0x1.dc7eb752a1716p-13, 0x1.0b331f880ee6ap-14, -0x1.e6f9a2319b726p-15,
          0x1.9e237f25c9642p-20}},
        {Rearth,
         {0x1.f86f7755bb2p-1, 0x1.f7488b95cb552p-1, 0x1.f75f6a97039d8p-1,
          0x1.f776b9d61d565p-1, 0x1.04436bb115f6p+0, 0x1.f779d2bfb5279p-1,
          0x1.f7d8fb4b8ae72p-1}},
        {Lvenus,
         {0x1.0da2dc84921p+7, 0x1.5d3e9be8b6dcp+8, 0x1.3054a185a94fp+8,
          0x1.6d34b1f8c6889p+7, 0x1.fd4e63b8b6d78p+7, 0x1.487830047468p+4,
          0x1.b44da682538p+3}},
        {Bvenus,
         {0x1.ac7192089ea1fp+1, -0x1.a8823b23df045p+1, -0x1.4e68c5c699ab5p+1,
          0x1.a1dee99812dd6p+1, 0x1.1012bda8d0f59p-3, -0x1.6cdb5c28fee2ap+1,
          -0x1.9ebc6ee85f1c3p+1}},
        {Rvenus,
         {0x1.70ba8bb69ffdep-1, 0x1.73fc34551a3dfp-1, 0x1.74e914432b74ep-1,
          0x1.70bfbfa066119p-1, 0x1.73b144dbc8107p-1, 0x1.7346cee90b37bp-1,
          0x1.73e22afc7764ep-1}},
        {Lmars,
         {0x1.aae2e1dc03ap+5, 0x1.a266bd51986cp+6, 0x1.4e39a509158d8p+7,
          0x1.677282b9bba23p+8, 0x1.55cf1c47d3b27p+7, 0x1.0f5ba736d2b9cp+6,
          0x1.e444267d5dd4p+7}},
        {Bmars,
         {0x1.14da340315bf2p+0, 0x1.a6afd90bc30e4p+0, 0x1.9b16e6ecb00b2p+0,
          -0x1.6b6fbe3cf67f3p+0, 0x1.953aa2b3ee6adp+0, 0x1.1d05c987146a5p-1,
          -0x1.40068501064edp-3}},
        {Rmars,
         {0x1.a3c60000510fdp+0, 0x1.a33320d69dd52p+0, 0x1.a891788647825p+0,
          0x1.64262ff5485b5p+0, 0x1.a918eed9ee9c8p+0, 0x1.82947390a8abap+0,
          0x1.90ff2320a0d2cp+0}},
        {Ljupiter,
         {0x1.034486adfc158p+8, 0x1.0a37b96fde394p+8, 0x1.181cee43182efp+8,
          0x1.225b79ba3a63dp+5, 0x1.d446f46d536bdp+4, 0x1.7e0fef2c7d6acp+7,
          0x1.436d507aaa72cp+7}},
        {Bjupiter,
         {-0x1.ff8f28939357cp-2, 0x1.88805b0517a8cp-4, -0x1.047429d9a8606p-4,
          -0x1.2cb0950f784a4p+0, -0x1.3c2cf3932875bp+0, 0x1.4c800d813a3f7p+0,
          0x1.f0ec3ca77957p-1}},
        {Rjupiter,
         {0x1.43fe4d88e799p+2, 0x1.4cd666b63e242p+2, 0x1.4c1584a78ec3dp+2,
          0x1.3dc8ceb67a126p+2, 0x1.3d5c3c906dca2p+2, 0x1.5ce4594ea59aap+2,
          0x1.577b5b8f1df75p+2}},
        {Lsaturn,
         {0x1.2fef90b271c1p+6, 0x1.a165ba1977d18p+5, 0x1.4cf7ee9d4597ep+8,
          0x1.6dc72d2d58692p+5, 0x1.4c10d943fc93p+8, 0x1.90035bb4b6e8bp+7,
          0x1.3f304fa3aeb1p+5}},
        {Bsaturn,
         {-0x1.d6c34afa140cap-4, -0x1.015312213d43fp+1, -0x1.ab862c05c1935p+0,
          -0x1.26cf3de4b9a41p+1, -0x1.89975b1a6a187p+0, 0x1.3cc145c1c31bdp+1,
          -0x1.36c3d29bc9f97p+1}},
        {Rsaturn,
         {0x1.258ff1d2d86c8p+3, 0x1.209c129d9738ep+3, 0x1.386a7de957a93p+3,
          0x1.25e215fae6577p+3, 0x1.3937a1729945bp+3, 0x1.355220f6d530bp+3,
          0x1.2b9802e6ec379p+3}},
    };
    // EXPECT_EQ compares bit for bit. Reordering terms, powers or factors in the evaluator or the
    // reductions fails here even when the printed digits would agree.
    for (int i = 0; i < 15; ++i)
        for (int k = 0; k < 7; ++k)
            EXPECT_EQ(pins[i].f(taus[k]), pins[i].want[k])
                << "function " << i << " at tau " << taus[k];
}

} // namespace
