// The number rules every reader shares, and the build's floating-point mode.
#include "foundations/foundations.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

// Called with the same operands as NoContraction below, through a function that is only declared
// here, so the product and sum cannot be folded at the call site.
double fpmode_muladd(double a, double b, double c);

namespace {

// One row of the parsedecimal table; value and used are checked only when ok is true, while a
// failing row checks instead that v is untouched and end points back at the text.
struct DecCase {
    const char* text;
    bool ok;
    double value; // when ok
    int used;     // characters taken, leading white space included
};

TEST(Parsedecimal, DecimalSyntaxOnly)
{
    // The rows pin down the syntax. Leading white space is skipped and a sign is optional. A point
    // needs a digit on at least one side. An exponent is taken only with digits after it: "1e" and
    // "1e+" stop after the 1. There are no nan, inf or hex forms. Overflow fails while underflow
    // gives zero.
    const DecCase cases[] = {
        {"12", true, 12, 2},          {"  -3e2x", true, -300, 6},
        {"\t\n+1.25", true, 1.25, 7}, {"1.", true, 1, 2},
        {".5", true, 0.5, 2},         {"-.5e-1", true, -0.05, 6},
        {"12abc", true, 12, 2},       {"1,5", true, 1, 1},
        {"1e", true, 1, 1},           {"1e+", true, 1, 1},
        {"2E3;", true, 2000, 3},      {"99999999999", true, 99999999999.0, 11},
        {"1e-999", true, 0, 6}, // underflow is a (zero) number
        {"-0", true, -0.0, 2},        {"", false, 0, 0},
        {"   ", false, 0, 0},         {".", false, 0, 0},
        {"-", false, 0, 0},           {"+.e5", false, 0, 0},
        {"abc", false, 0, 0},         {"nan", false, 0, 0},
        {"NaN", false, 0, 0},         {"-nan", false, 0, 0},
        {"inf", false, 0, 0},         {"-Infinity", false, 0, 0},
        {"0x10", false, 0, 0},        {"-0X1p3", false, 0, 0},
        {"1e999", false, 0, 0},       {"-1e309", false, 0, 0},
    };
    for (const auto& c : cases) {
        // 777 is a sentinel: a failed parse that wrote to v would show here.
        double v = 777.0;
        const char* end = nullptr;
        const bool ok = parsedecimal(c.text, v, &end);
        EXPECT_EQ(c.ok, ok) << '"' << c.text << '"';
        if (ok) {
            EXPECT_EQ(c.value, v) << c.text;
            // EXPECT_EQ counts -0.0 equal to 0.0, so the sign of "-0" is checked separately.
            EXPECT_EQ(std::signbit(c.value), std::signbit(v)) << c.text;
            EXPECT_EQ(c.used, end - c.text) << c.text;
        } else {
            EXPECT_EQ(777.0, v) << c.text;
            // On failure end is set to the start of the text rather than left null.
            EXPECT_EQ(c.text, end) << c.text;
        }
    }
    double v = 1;
    EXPECT_FALSE(parsedecimal(nullptr, v));
    EXPECT_TRUE(parsedecimal("0.1", v)); // end may be null
    EXPECT_EQ(0.1, v);
}

TEST(Parsedecimal, CorrectlyRoundedAndLongTexts)
{
    double v = 0;
    // The compiler's conversion of the same literal is the reference, so each text must round to
    // exactly the double the compiler gives it.
    ASSERT_TRUE(parsedecimal("0.017453292519943278", v));
    EXPECT_EQ(0.017453292519943278, v);
    ASSERT_TRUE(parsedecimal("2.2250738585072011e-308", v));
    EXPECT_EQ(2.2250738585072011e-308, v);
    // Three hundred zeros put the significant digit far past any short buffer; the value still
    // rounds to 100 and the scan stops at the blank before "rest".
    const std::string longtext = "1." + std::string(300, '0') + "1e2 rest";
    const char* end = nullptr;
    ASSERT_TRUE(parsedecimal(longtext.c_str(), v, &end));
    EXPECT_EQ(100.0, v);
    EXPECT_EQ(std::string(" rest"), end);
}

TEST(Parseinteger, DigitsOnlyAndSaturating)
{
    struct C {
        const char* text;
        bool ok;
        int value;
        int used;
    } cases[] = {
        {"17", true, 17, 2},
        {" -42;", true, -42, 4},
        {"+7", true, 7, 2},
        {"6.9", true, 6, 1},
        {"1e3", true, 1, 1},
        {"12abc", true, 12, 2},
        {"99999999999", true, INT_MAX, 11},
        {"-99999999999", true, INT_MIN, 12},
        {"2147483647", true, INT_MAX, 10},
        {"-2147483648", true, INT_MIN, 11},
        {"2147483648", true, INT_MAX, 10},
        {"000000000000000000000000000012", true, 12, 30},
        {"abc", false, 0, 0},
        {"", false, 0, 0},
        {"-", false, 0, 0},
        {"nan", false, 0, 0},
        {"inf", false, 0, 0},
        {"0x10", false, 0, 0},
        {".5", false, 0, 0},
    };
    for (const auto& c : cases) {
        int v = 777;
        const char* end = nullptr;
        const bool ok = parseinteger(c.text, v, &end);
        EXPECT_EQ(c.ok, ok) << '"' << c.text << '"';
        if (ok) {
            EXPECT_EQ(c.value, v) << c.text;
            EXPECT_EQ(c.used, end - c.text) << c.text;
        } else {
            // Unlike parsedecimal, where end points after a failure is not checked.
            EXPECT_EQ(777, v) << c.text;
        }
    }
}

TEST(Toint, TruncatesAndSaturates)
{
    struct C {
        double x;
        int want;
    } cases[] = {
        {2.7, 2},
        {-2.7, -2},
        {0.0, 0},
        {-0.0, 0},
        {2147483646.9, 2147483646},
        {2147483647.0, INT_MAX},
        {2147483648.0, INT_MAX},
        {1e300, INT_MAX},
        {INFINITY, INT_MAX},
        {-2147483648.0, INT_MIN},
        {-2147483648.9, INT_MIN},
        {-1e300, INT_MIN},
        {-INFINITY, INT_MIN},
        {NAN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(c.want, toint(c.x)) << c.x;
}

TEST(FloatingPoint, NoContraction)
{
    // a*b + c with a = b = 1 + 2^-30 and c = -(1 + 2^-29): the product's
    // 2^-60 is lost when it is rounded first (result 0), kept when fused.
    volatile double va = 1.0 + 0x1p-30;
    // volatile stops the compiler from folding the constants, so the multiply and add run under
    // the build's floating-point flags.
    volatile double vc = -(1.0 + 0x1p-29);
    const double a = va, b = va, c = vc;
    const double r = a * b + c;
    EXPECT_EQ(0.0, r) << "a*b+c was fused into one rounding";
    EXPECT_EQ(0x1p-60, std::fma(a, b, c)); // what fusing would give
}

TEST(FloatingPoint, NoContractionWhereFusedMultiplyAddExists)
{
#if defined(FPMODE_X86_FMA)
    // __builtin_cpu_supports asks the running processor, so a build for fused multiply-add only
    // runs this where the instruction exists.
    if (!__builtin_cpu_supports("fma"))
        GTEST_SKIP() << "processor without fused multiply-add";
#endif
    volatile double va = 1.0 + 0x1p-30;
    volatile double vc = -(1.0 + 0x1p-29);
    EXPECT_EQ(0.0, fpmode_muladd(va, va, vc))
        << "a*b+c was fused into one rounding";
}

} // namespace
