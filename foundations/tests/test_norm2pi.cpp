// The lift of norm2pi must give, bit for bit, what adding one turn at a time
// gives, while taking whole runs of additions at once. The full loops at the
// deepest arguments are in slow/test_norm2pi_deep.cpp.
#include "foundations/foundations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

namespace {

const double TURN = 3.141592653589793 + 3.141592653589793;

// The lift as written: one rounded addition per turn.
double literalLift(double x)
{
    volatile double v = x; // keep every addition a separate rounded double
    while (v < 0) v = v + TURN;
    return v;
}

// One literal addition, for arguments where the full loop is too long.
double oneTurn(double x)
{
    volatile double v = x;
    v = v + TURN;
    return v;
}

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Norm2piLift, BitIdenticalToLoopOnRandomArguments)
{
    std::mt19937_64 rng(20261214);
    // Magnitudes log-uniform from 2^-40 to 2^22 (up to about 670,000 turns).
    std::uniform_real_distribution<double> expo(-40.0, 22.0);
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    for (int i = 0; i < 3000; ++i) {
        const double x = -std::ldexp(unit(rng), static_cast<int>(expo(rng)));
        const double want = literalLift(x);
        ASSERT_TRUE(sameBits(want, norm2pi(x))) << std::hexfloat << x;
    }
}

TEST(Norm2piLift, BitIdenticalToLoopAtLargerMagnitudes)
{
    // A few full loops of up to 2^27 radians (about 21 million turns).
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    for (int e = 23; e <= 26; ++e) {
        const double x = -std::ldexp(unit(rng), e);
        ASSERT_TRUE(sameBits(literalLift(x), norm2pi(x))) << std::hexfloat << x;
    }
}

TEST(Norm2piLift, OneTurnInvarianceDownToTwoToThe56)
{
    // For every x the loop ends on, lifting x and lifting x + turn (rounded)
    // end on the same value. Checked at random points over the whole range
    // the loop ends on, and along runs of additions across every binade
    // boundary, which is where the jumps of the fast path end.
    std::mt19937_64 rng(1);
    std::uniform_real_distribution<double> expo(3.0, 56.0);
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    for (int i = 0; i < 20000; ++i) {
        double x = -std::ldexp(unit(rng), static_cast<int>(expo(rng)));
        if (x < -0x1p56) x = -0x1p56;
        const double y = oneTurn(x);
        ASSERT_TRUE(sameBits(norm2pi(x), norm2pi(y))) << std::hexfloat << x;
    }
    for (int e = 3; e <= 56; ++e) {
        const double b = -std::ldexp(1.0, e);
        // Start a few thousand turns below the boundary (or at the largest
        // number below -2^56 that still lifts) and follow the literal loop
        // across it.
        double x = (e == 56) ? b : b - 3000.0 * TURN;
        const double want = norm2pi(x);
        for (int k = 0; k < 6000 && x < 0; ++k) {
            x = oneTurn(x);
            ASSERT_TRUE(sameBits(want, norm2pi(x)))
                << "binade " << e << " step " << k << " " << std::hexfloat << x;
        }
    }
}

TEST(Norm2piLift, ResultInOneTurn)
{
    std::mt19937_64 rng(3);
    std::uniform_real_distribution<double> expo(-60.0, 80.0);
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    for (int i = 0; i < 20000; ++i) {
        const double x = -std::ldexp(unit(rng), static_cast<int>(expo(rng)));
        const double r = norm2pi(x);
        ASSERT_GE(r, 0.0) << x;
        ASSERT_LE(r, TURN) << x;
    }
}

// How quickly these return is measured in the foundations benchmark.
TEST(Norm2piLift, HugeAndInfiniteArguments)
{
    const double r1 = norm2pi(-1e12);
    const double r2 = norm2pi(-0x1p35);
    const double r3 = norm2pi(-1e300);
    const double r4 = norm2pi(-INFINITY);
    const double r5 = norm2pi(-std::numeric_limits<double>::max());
    const double r6 = norm2pi(-0x1p56 - 16.0);
    for (double r : {r1, r2, r3, r5, r6}) {
        EXPECT_GE(r, 0.0);
        EXPECT_LE(r, TURN);
    }
    EXPECT_TRUE(std::isnan(r4));
    // Beyond 2^56 the exact remainder is lifted: -2^57 is an exact multiple of
    // no turn, so its remainder lies strictly inside one turn.
    EXPECT_EQ(std::fmod(-0x1p57, TURN) + TURN, norm2pi(-0x1p57));
}

} // namespace
