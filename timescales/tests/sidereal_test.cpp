/*
 * Checks green0mean at fixed instants, both in degrees and in seconds of time. It also checks that
 * the result stays within 0 to 360 degrees for dates from 0 to beyond 3000000. Finally it checks
 * the Aberration polynomials at -1, 0 and +1 century.
 */
#include "timescales/timescales.h"

#include <gtest/gtest.h>

namespace {

TEST(Green0mean, CheckValues)
{
    // At 2451545.0, days and centuries are both zero, so only the constant term is left.
    EXPECT_NEAR(green0mean(2451545.0), 280.46061837, 1e-9);
    EXPECT_NEAR(green0mean(2446895.5), 197.693195, 5e-7);
    EXPECT_NEAR(green0mean(2446896.30625), 128.7378732, 5e-8);
    EXPECT_NEAR(green0mean(2451544.5), 99.9677947, 5e-8);
    // The same instants in hours, minutes and seconds of time.
    EXPECT_NEAR(green0mean(2451545.0) / 15.0 * 3600.0,
                18 * 3600 + 41 * 60 + 50.548, 5e-4);
    // Dividing by 15 gives hours and multiplying by 3600 gives seconds of time.
    EXPECT_NEAR(green0mean(2446896.30625) / 15.0 * 3600.0,
                8 * 3600 + 34 * 60 + 57.0896, 5e-5);
}

TEST(Green0mean, StaysInRange)
{
    // The dates are far apart, so the large day products must still reduce into range.
    for (double jd : {0.0, 2000000.5, 2415020.0, 2451544.9, 2451545.1,
                      2488069.5, 3000000.25}) {
        double g = green0mean(jd);
        EXPECT_GE(g, 0.0) << jd;
        EXPECT_LT(g, 360.0) << jd;
    }
}

TEST(Aberration, CheckValues)
{
    // Each expected value at ±1 follows from the polynomials: perih 102.93735 ± 1.71946 + 0.00046,
    // giving 104.65727 and 101.21835.
    struct Case {
        double t, perih, ecc;
    } cases[] = {
        {0.0, 102.93735, 0.016708634},
        {1.0, 104.65727, 0.0166664703},
        {-1.0, 101.21835, 0.0167505443},
    };
    for (const Case& c : cases) {
        double kappa, perih, ecc;
        Aberration(c.t, kappa, perih, ecc);
        // An exact comparison holds because kappa is assigned a constant directly.
        EXPECT_EQ(kappa, 0.0056932) << c.t;
        EXPECT_NEAR(perih, c.perih, 1e-11) << c.t;
        EXPECT_NEAR(ecc, c.ecc, 1e-15) << c.t;
    }
}

} // namespace
