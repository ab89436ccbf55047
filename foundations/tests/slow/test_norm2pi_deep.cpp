// The lift of norm2pi against the literal one-turn loop at the deepest
// arguments the series meet. Each case runs the loop billions of times (half
// a minute under the sanitizers), so this suite is its own executable,
// labelled slow: a quick run can leave it out, the full run keeps it.
#include "foundations/foundations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

namespace {

const double TURN = 3.141592653589793 + 3.141592653589793;

bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST(Norm2piLift, BitIdenticalToLoopDownToTwoToThe35)
{
    // The deepest arguments a series term meets at tau = -4: full loops from
    // random points in [-2^35, -2^27), each up to about 5.5 billion turns
    // (a few seconds), so only a handful.
    // The loop keeps its sum in a register: without fast-math every
    // addition is still one rounded double addition, only quicker than
    // through memory.
    std::mt19937_64 rng(35);
    std::uniform_real_distribution<double> unit(1.0, 2.0);
    for (int e : {27, 30, 32, 34}) {
        const double x = -std::ldexp(unit(rng), e);
        double v = x;
        while (v < 0) v = v + TURN;
        ASSERT_TRUE(sameBits(v, norm2pi(x))) << std::hexfloat << x;
    }
}

} // namespace
