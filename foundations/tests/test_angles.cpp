// Angle arithmetic and degree trigonometry: check values and edge cases.
#include "foundations/foundations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

// Bitwise equality, so that 0 and -0 and the last bit are told apart.
::testing::AssertionResult SameBits(double expected, double actual)
{
    // memcmp compares the stored bytes, so 0 and -0, which == calls equal, fail here, and a wrong
    // last bit shows in the hexfloat message.
    if (std::memcmp(&expected, &actual, sizeof(double)) == 0)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "expected " << std::hexfloat << expected << " got " << actual
           << std::defaultfloat << " (" << actual << ")";
}

// One argument and the result expected from it.
struct Case1 {
    double x;
    double want;
};

const double TWOPI = 6.283185307179586;

TEST(Norm360, CheckValues)
{
    // Worked cases: -720.5 + 3*360 = 359.5, and 1000000.25 - 2777*360 = 280.25. A tiny negative
    // such as -1e-14 must come out as 0, not 360, because every result has to lie in [0, 360).
    const Case1 cases[] = {
        {-30, 330},
        {720, 0},
        {-360, 0},
        {-720.5, 359.5},
        {1000000.25, 280.25},
        {-1e-14, 0},
        {0, 0},
        {359.5, 359.5},
        {360, 0},
        {-0.0, 0},
    };
    for (const auto& c : cases) {
        const double r = norm360(c.x);
        EXPECT_EQ(c.want, r) << "norm360(" << c.x << ")";
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 360.0);
    }
}

TEST(Norm360, HugeAndNonFiniteArgumentsEndPromptly)
{
    // Magnitudes far beyond 360 still have to land in [0, 360), while both infinities and NaN give
    // NaN.
    for (double x : {-1e300, -1e20, -0x1p62, 1e300}) {
        const double r = norm360(x);
        EXPECT_GE(r, 0.0) << x;
        EXPECT_LT(r, 360.0) << x;
    }
    EXPECT_TRUE(std::isnan(norm360(-INFINITY)));
    EXPECT_TRUE(std::isnan(norm360(INFINITY)));
    EXPECT_TRUE(std::isnan(norm360(NAN)));
}

TEST(Lim180, CheckValues)
{
    // The cases show 360 taken off once above 180 and nothing taken off at or below it: 181 gives
    // -179, 600 gives 240 and -200 stays -200.
    const Case1 cases[] = {{180, 180},   {181, -179},   {600, 240},
                           {-200, -200}, {359.5, -0.5}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(c.want, lim180(c.x)) << "lim180(" << c.x << ")";
}

TEST(Norm2pi, CheckValuesExact)
{
    // Positive arguments come back unchanged, even TWOPI and 1e300. Negative ones are raised by
    // turns, so -1e-300 becomes TWOPI here where norm360 would give 0.
    const Case1 cases[] = {
        {-0.5, 5.783185307179586},
        {10, 10},
        {-1e-300, TWOPI},
        {0, 0},
        {1e300, 1e300},
        {-TWOPI, 0},
        {TWOPI, TWOPI},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SameBits(c.want, norm2pi(c.x))) << "norm2pi(" << c.x << ")";
    // -0 counts as not negative, so it keeps its sign. NaN passes through and +infinity comes back
    // as +infinity.
    EXPECT_TRUE(SameBits(-0.0, norm2pi(-0.0)));
    EXPECT_TRUE(std::isnan(norm2pi(NAN)));
    EXPECT_EQ(INFINITY, norm2pi(INFINITY));
}

TEST(Cost, CheckValues)
{
    // cost works on the lifted angle: -0.5 gives the cosine of -0.5 + TWOPI, and -TWOPI lifts to
    // 0, whose cosine is 1.
    EXPECT_EQ(1.0, cost(-0.0));
    EXPECT_EQ(1.0, cost(-6.283185307179586));
    EXPECT_EQ(std::cos(0.5), cost(0.5));
    EXPECT_EQ(std::cos(1e6), cost(1e6)); // no reduction from above
    EXPECT_EQ(std::cos(5.783185307179586), cost(-0.5));
    EXPECT_TRUE(std::isnan(cost(NAN)));
    EXPECT_TRUE(std::isnan(cost(INFINITY)));
}

TEST(Trunc2, CheckValuesExact)
{
    // Unlike norm2pi, a full turn maps to 0 and 7 becomes 7 - TWOPI. A negative below one ulp of a
    // turn, -1e-16, still gives TWOPI.
    const Case1 cases[] = {
        {6.283185307179586, 0},
        {7, 0.7168146928204144},
        {-100, 0.5309649148733852},
        {-1e-16, TWOPI},
        {-0.5, 5.783185307179586},
        {-1, 5.283185307179586},
        {0, 0},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(SameBits(c.want, trunc2(c.x))) << "trunc2(" << c.x << ")";
    // All three non-finite inputs give NaN, where norm2pi returns +infinity unchanged.
    for (double x : {NAN, INFINITY, -INFINITY})
        EXPECT_TRUE(std::isnan(trunc2(x))) << x;
}

TEST(Trunc2, DiffersFromLiftingByTurns)
{
    // Raising -100 by whole turns rounds differently from the fraction form.
    EXPECT_TRUE(SameBits(0.5309649148734152, norm2pi(-100)));
    EXPECT_TRUE(SameBits(0.5309649148733852, trunc2(-100)));
}

TEST(Dmodx, CheckValues)
{
    // For these cases the result is never negative whatever the signs: -7 mod 3 gives 2 and 7 mod
    // -3 gives 1. An argument of -1e-20 against TWOPI rounds up to TWOPI itself.
    struct C {
        double a, b, want;
    } cases[] = {
        {6.5, 2, 0.5},
        {-6, 3, 0},
        {7, -3, 1},
        {-7, 3, 2},
        {-1, TWOPI, TWOPI - 1},
        {-1e-20, TWOPI, TWOPI},
        {10, 10, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.want, dmodx(c.a, c.b))
            << "dmodx(" << c.a << ", " << c.b << ")";
}

TEST(DegreeTrig, FactorsAndValues)
{
    // sind and cosd are expected to match sin and cos of the argument times 0.017453292519943295
    // exactly.
    EXPECT_EQ(std::sin(0.017453292519943295 * 30.0), sind(30));
    EXPECT_EQ(std::cos(0.017453292519943295 * 60.0), cosd(60));
    EXPECT_EQ(std::tan(0.017453292519943278 * 45.0), tand(45));
    EXPECT_NEAR(0.5, sind(30), 1e-15);
    EXPECT_NEAR(0.5, cosd(60), 1e-15);
    EXPECT_NEAR(1.0, tand(45), 4e-15); // the smaller factor shows
    // tand uses its own factor, five units in the last place below pi/180.
    EXPECT_NE(std::tan(0.017453292519943295 * 89.0), tand(89));
}

TEST(Angcheck, NorthSouthMarker)
{
    // Bearings within 0.05 of the 0 or 180 line, after wrapping (540 counts as 180), return 999.
    // At 0.11 or 0.2 away they return 0.
    for (double az : {179.95, 0.05, 359.95, -0.05, 180.0, 0.0, 540.0})
        EXPECT_EQ(999, angcheck(az)) << az;
    for (double az : {90.0, 270.0, 180.2, 0.11, 179.89, 359.89, -0.11})
        EXPECT_EQ(0, angcheck(az)) << az;
}

TEST(IntegerConversions, TruncitRoundit)
{
    // truncit saturates at the int limits and gives 0 for NaN. roundit rounds halves away from
    // zero: 2.5 gives 3, -2.5 gives -3 and 0.5 gives 1.
    struct C {
        double x;
        int t, r;
    } cases[] = {
        {1.7, 1, 2},
        {-1.5, -2, -2},
        {-1.2, -1, -1},
        {2.5, 2, 3},
        {-2.5, -3, -3},
        {0.0, 0, 0},
        {-0.4, 0, 0},
        {0.5, 0, 1},
        {1e12, 2147483647, 2147483647},
        {-1e12, -2147483647 - 1, -2147483647 - 1},
        {NAN, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.t, truncit(c.x)) << "truncit(" << c.x << ")";
        EXPECT_EQ(c.r, roundit(c.x)) << "roundit(" << c.x << ")";
    }
}

TEST(Angdec, CheckValues)
{
    // A negative sign in any part makes the whole value negative, with the magnitudes summed. The
    // exact comparisons fix the order of the sum: seconds/3600 plus minutes/60 first, then
    // degrees.
    EXPECT_EQ(12.5, angdec(12, 30, 0));
    EXPECT_EQ(-0.5, angdec(0, -30, 0));
    EXPECT_EQ(-(12.0 + (36.0 / 3600.0 + 30.0 / 60.0)), angdec(-12, 30, 36));
    EXPECT_NEAR(-12.51, angdec(-12, 30, 36), 1e-12);
    EXPECT_EQ(-(0.0 + (1.0 / 3600.0 + 0.0)), angdec(0, 0, -1));
    EXPECT_EQ(-2147483648.0,
              angdec(-2147483647 - 1, 0, 0)); // no integer overflow
}

} // namespace
