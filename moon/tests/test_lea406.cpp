// The LEA-406b series: published check epochs, the time adjustment, the
// range warning and the southern latitude.
#include "moon/moon.h"

#include "foundations/foundations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace {

struct leacase {
    double jde;
    double dtsec; // tdb - jde in seconds
    double lambda, beta, delta;
};

// Longitude and latitude to 8 decimals, distance to 4: the values agree
// when they round to the printed digits.
const leacase checkrows[] = {
    {2451545.0, 0, 223.31892370, 5.17086750, 402448.6390},
    {2448724.5, 0, 133.16230917, 356.77079127, 368405.5444},
    {2460000.5, 0, 38.64000071, 0.24768763, 381932.7756},
    {2800000.5, 11.418, 169.34549131, 3.50405480, 399435.8535},
    {1800000.5, -37.951, 123.04643115, 4.12317929, 379535.0250},
    {2999498.5, 40.0, 109.88546543, 358.16978738, 404100.3633},
};

TEST(LEA406, CheckEpochsToThePrintedDecimals)
{
    for (const leacase& c : checkrows) {
        SCOPED_TRACE(c.jde);
        double lambda = -1, beta = -1, delta = -1;
        testing::internal::CaptureStdout();
        LEA406(c.jde, lambda, beta, delta);
        testing::internal::GetCapturedStdout();
        EXPECT_NEAR((leatdb(c.jde) - c.jde) * 86400, c.dtsec, 0.0005);
        EXPECT_NEAR(lambda, c.lambda, 0.5e-8);
        EXPECT_NEAR(beta, c.beta, 0.5e-8);
        EXPECT_NEAR(delta, c.delta, 0.5e-4);
    }
}

// The check epochs to the last bit, as the series gave them when it converted
// its table at every call: converting once must not move a single result.
struct leaexact {
    double jde, lambda, beta, delta;
};
const leaexact exactrows[] = {
    {2451545.0, 0x1.bea349f79ec2fp+7, 0x1.4aef7e3b50d25p+2,
     0x1.890428e4e66c8p+18},
    {2448724.5, 0x1.0a531a2fe2cebp+7, 0x1.64c55293ad29fp+8,
     0x1.67c562d835512p+18},
    {2460000.5, 0x1.351eb8b129119p+5, 0x1.fb43a750889e3p-3,
     0x1.74fb31a3c1631p+18},
    {2800000.5, 0x1.52b0e43cd0f3ep+7, 0x1.c084de2a59abdp+1,
     0x1.8612f6a03890bp+18},
    {1800000.5, 0x1.ec2f8ba5e34c3p+6, 0x1.07e22b645cfabp+2,
     0x1.72a3c199497adp+18},
    {2999498.5, 0x1.b78ab772f22e3p+6, 0x1.662b772f7c766p+8,
     0x1.8aa117405b1dcp+18},
};

TEST(LEA406, CheckEpochsBitForBit)
{
    for (const leaexact& c : exactrows) {
        SCOPED_TRACE(c.jde);
        double lambda, beta, delta;
        testing::internal::CaptureStdout();
        LEA406(c.jde, lambda, beta, delta);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(lambda, c.lambda);
        EXPECT_EQ(beta, c.beta);
        EXPECT_EQ(delta, c.delta);
    }
}

// Several threads make the first call at once: the table is converted once
// and every thread gets the exact results.
TEST(LEA406, FirstUseFromSeveralThreads)
{
    const int nthreads = 4;
    double out[nthreads][3];
    std::vector<std::thread> threads;
    for (int i = 0; i < nthreads; i++)
        threads.emplace_back([&out, i] {
            LEA406(exactrows[0].jde, out[i][0], out[i][1], out[i][2]);
        });
    for (std::thread& th : threads) th.join();
    for (int i = 0; i < nthreads; i++) {
        EXPECT_EQ(out[i][0], exactrows[0].lambda);
        EXPECT_EQ(out[i][1], exactrows[0].beta);
        EXPECT_EQ(out[i][2], exactrows[0].delta);
    }
}

// The converted table: the sections in their sizes and places, and terms
// that show the phases in radians and the multipliers applied to the right
// fundamental arguments.
TEST(LEA406, ConvertedTableHoldsEveryTerm)
{
    const leanumtab& tab = leanumbers();
    EXPECT_EQ(&tab, &leanumbers());
    const int first[3] = {0, leanr, leanr + leanv};
    const int count[3] = {leanr, leanv, leanu};
    for (int s = 0; s < 3; s++) {
        EXPECT_EQ(tab.first[s], first[s]);
        EXPECT_EQ(tab.count[s], count[s]);
    }
    // R 1: the mean distance, no multipliers, phi2 = 180 degrees.
    const leanum& r1 = tab.term[0];
    EXPECT_EQ(r1.amp[0], 385000.5391914);
    EXPECT_EQ(r1.phase[2], 180 * DEG_TO_RAD);
    for (double th : r1.theta) EXPECT_EQ(th, 0);
    // R 2: l = 1, the Moon's mean anomaly.
    const leanum& r2 = tab.term[1];
    EXPECT_EQ(r2.amp[2], 5.053451);
    EXPECT_EQ(r2.phase[0], -179.998214819582 * DEG_TO_RAD);
    EXPECT_EQ(r2.theta[0], 134.96340251 * DEG_TO_RAD);
    EXPECT_EQ(r2.theta[1], 1717915923.2178 * ARCSEC_TO_RAD);
    EXPECT_EQ(r2.theta[4], -0.0002447 * ARCSEC_TO_RAD);
    // V 6: no multipliers; its phases are +-90 degrees.
    const leanum& v6 = tab.term[leanr + 5];
    EXPECT_EQ(v6.amp[0], 1.0542028);
    EXPECT_EQ(v6.phase[0], 90 * DEG_TO_RAD);
    EXPECT_EQ(v6.phase[1], -90 * DEG_TO_RAD);
    for (double th : v6.theta) EXPECT_EQ(th, 0);
    // U 1: F = 1, the Moon's argument of latitude.
    const leanum& u1 = tab.term[leanr + leanv];
    EXPECT_EQ(u1.amp[0], 18461.3045037);
    EXPECT_EQ(u1.theta[0], 93.27209062 * DEG_TO_RAD);
    EXPECT_EQ(u1.theta[3], -0.001037 * ARCSEC_TO_RAD);
    // The last latitude term is the table's last term row.
    int seq, mult[14];
    double amp[3], phase[3];
    ASSERT_EQ(leaterm(leatab[leafirstu + leanu - 1], seq, mult, amp, phase),
              21);
    const leanum& ulast = tab.term[leanr + leanv + leanu - 1];
    for (int j = 0; j < 3; j++) {
        EXPECT_EQ(ulast.amp[j], amp[j]);
        EXPECT_EQ(ulast.phase[j], phase[j] * DEG_TO_RAD);
    }
}

TEST(LEA406, SouthernLatitudeComesBackAbove180)
{
    double lambda, beta, delta;
    LEA406(2448724.5, lambda, beta, delta);
    EXPECT_GT(beta, 180);
    EXPECT_NEAR(beta - 360, -3.22920873, 0.5e-8);
    EXPECT_NEAR(std::sin(beta * M_PI / 180), std::sin(-3.22920873 * M_PI / 180),
                1e-9);
}

TEST(LEA406, TimeAdjustment)
{
    // No offset over the whole central interval, ends included.
    EXPECT_EQ(leatdb(2195773.5), 2195773.5);
    EXPECT_EQ(leatdb(2451545.0), 2451545.0);
    EXPECT_EQ(leatdb(2720304.5), 2720304.5);
    // Offsets are compared in seconds to 1e-4 s: the adjusted Julian Day
    // near JD 3e6 holds time only to about 4e-5 s.
    // The rising ramp reaches 40 s at its end and stays there.
    EXPECT_NEAR((leatdb(2999498.5) - 2999498.5) * 86400, 40.0, 1e-4);
    EXPECT_NEAR((leatdb(2859901.5) - 2859901.5) * 86400, 20.0,
                1e-4); // half way
    EXPECT_EQ(leatdb(2999498.6) - 2999498.6, leatdb(3500000.5) - 3500000.5);
    EXPECT_NEAR((leatdb(3500000.5) - 3500000.5) * 86400, 40.0, 1e-4);
    // Just beyond the central interval the offset starts from zero.
    EXPECT_GT(leatdb(2720305.5) - 2720305.5, 0);
    EXPECT_LT(leatdb(2195772.5) - 2195772.5, 0);
    EXPECT_LT((leatdb(2195772.5) - 2195772.5) * 86400, -1e-5);
    // The falling ramp: -28 s at JD 1903773.5, and on without a floor.
    EXPECT_NEAR((leatdb(1903773.5) - 1903773.5) * 86400, -28.0, 1e-4);
    EXPECT_NEAR((leatdb(1800000.5) - 1800000.5) * 86400, -37.951, 0.0005);
    EXPECT_NEAR((leatdb(625673.5) - 625673.5) * 86400, -150.6, 0.05);
    EXPECT_NEAR(leatdb(625673.5), 625673.49826, 0.000005);
}

const char* const warning =
    " the input epoch is outside the time interval\n"
    " where the LEA406b series are precise.\n"
    " range 625674..2816787, tdb[1]]=";

TEST(LEA406, WarnsOutsideTheIntervalAndStillEvaluates)
{
    double lambda = -1, beta = -1, delta = -1;
    testing::internal::CaptureStdout();
    LEA406(2999498.5, lambda, beta, delta);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(warning) + "2999498.5\n");
    EXPECT_NEAR(lambda, 109.88546543, 0.5e-8);
    EXPECT_NEAR(beta, 358.16978738, 0.5e-8);
    EXPECT_NEAR(delta, 404100.3633, 0.5e-4);

    // The beginning of the year -2999 is moved just below the limit.
    testing::internal::CaptureStdout();
    LEA406(625673.5, lambda, beta, delta);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(warning) + "625673.5\n");
    EXPECT_TRUE(std::isfinite(lambda) && std::isfinite(beta) &&
                std::isfinite(delta));
    EXPECT_GE(lambda, 0);
    EXPECT_LT(lambda, 360);
    EXPECT_GT(delta, 340000);
    EXPECT_LT(delta, 420000);
}

TEST(LEA406, SilentInsideTheIntervalAndAtItsExactEnds)
{
    double lambda, beta, delta;
    testing::internal::CaptureStdout();
    LEA406(2451545.0, lambda, beta, delta);
    LEA406(2800000.5, lambda, beta, delta);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    // The adjusted time cannot be steered onto the ends through jde, so the
    // check itself is taken at them.
    testing::internal::CaptureStdout();
    EXPECT_FALSE(learange(625673.5));
    EXPECT_FALSE(learange(2816787.5));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

    testing::internal::CaptureStdout();
    EXPECT_TRUE(learange(std::nextafter(625673.5, 0.0)));
    EXPECT_TRUE(learange(std::nextafter(2816787.5, 3e6)));
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              std::string(warning) + "625673.5\n" + warning + "2816787.5\n");
}

} // namespace
