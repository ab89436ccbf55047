#include "timescales/timescales.h"

#include "foundations/foundations.h"

#include <gtest/gtest.h>

namespace {

TEST(Green0mean, CheckValues)
{
    EXPECT_NEAR(green0mean(2451545.0), 280.46061837, 1e-9);
    EXPECT_NEAR(green0mean(2446895.5), 197.693195, 5e-7);
    EXPECT_NEAR(green0mean(2446896.30625), 128.7378732, 5e-8);
    EXPECT_NEAR(green0mean(2451544.5), 99.9677947, 5e-8);
    // The same instants in hours, minutes and seconds of time.
    EXPECT_NEAR(green0mean(2451545.0) / 15.0 * 3600.0,
                18 * 3600 + 41 * 60 + 50.548, 5e-4);
    EXPECT_NEAR(green0mean(2446896.30625) / 15.0 * 3600.0,
                8 * 3600 + 34 * 60 + 57.0896, 5e-5);
}

TEST(Green0mean, StaysInRange)
{
    for (double jd : {0.0, 2000000.5, 2415020.0, 2451544.9, 2451545.1,
                      2488069.5, 3000000.25}) {
        double g = green0mean(jd);
        EXPECT_GE(g, 0.0) << jd;
        EXPECT_LT(g, 360.0) << jd;
    }
}

// Bit-exact results at instants from 4713 BC to AD 3000: the polynomial is
// shared by the ephemeris routines, whose published values depend on the
// order in which its terms are added.
TEST(Green0mean, BitExactResults)
{
    const struct {
        double jd, want;
    } pins[] = {
        {0x1.2b42c8p+21, 0x1.1875eb15e3164p+8},
        {0x1.2ab17cp+21, 0x1.8b62ea778ap+7},
        {0x1.2ab1827333333p+21, 0x1.0179ca859ap+7},
        {0x1.2b42c4p+21, 0x1.8fdf059205241p+6},
        {0x1.26cd62p+21, 0x1.3dfee3adp+3},
        {0x1.2fb82ep+21, 0x1.7df823ce1p+7},
        {0x1.18a8c7p+21, 0x1.3ce96bfb4p+7},
        {0x1.2c4b00fcd6e9cp+21, 0x1.2acdd30d8p+4},
        {0x1.a42e18p+20, 0x1.86245cc6p+6},
        {0x1.57d89f3333333p+21, 0x1.ea6755a9p+7},
    };
    for (const auto& p : pins) {
        EXPECT_EQ(green0mean(p.jd), p.want) << p.jd;
        const double d = p.jd - 2451545.0;
        EXPECT_EQ(meansidereal(d, d / 36525.0), p.want) << p.jd;
    }
}

// With the small terms on dynamical time (as the stars' and planets' places
// use them) the result is the polynomial with its terms added in the order
// written, whichever way round each sum and product is written.
TEST(Meansidereal, DynamicalCenturies)
{
    for (double jd = 2415020.5; jd < 2488070.0; jd += 3652.4375 + 0.1234567) {
        for (double deltat : {-2.7, 0.0, 64.184, 69.2, 1000.0}) {
            const double d = jd - 2451545.0;
            const double t = (jd + deltat / 86400.0 - 2451545.0) / 36525.0;
            const double t2 = t * t, t3 = t2 * t;
            const double commuted = norm360(
                (0.000387933 * t2 + (280.46061837 + d * 360.98564736629)) -
                t3 / 38710000.0);
            EXPECT_EQ(meansidereal(d, t), commuted) << jd << " " << deltat;
            EXPECT_GE(meansidereal(d, t), 0.0);
            EXPECT_LT(meansidereal(d, t), 360.0);
        }
    }
}

TEST(Aberration, CheckValues)
{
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
        EXPECT_EQ(kappa, 0.0056932) << c.t;
        EXPECT_NEAR(perih, c.perih, 1e-11) << c.t;
        EXPECT_NEAR(ecc, c.ecc, 1e-15) << c.t;
    }
}

} // namespace
