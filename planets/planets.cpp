// Apparent geocentric places of Venus, Mars, Jupiter and Saturn.
#include "planets/planets.h"

#include <cmath>

#include "foundations/foundations.h"
#include "series/series.h"
#include "timescales/timescales.h"

namespace {

// Heliocentric longitude (deg), latitude (deg) and distance (AU) of a planet
// at tau from its series.
void helio(int body, double tau, double& l, double& b, double& r)
{
    switch (body) {
    case 4:
        l = Lvenus(tau);
        b = Bvenus(tau);
        r = Rvenus(tau);
        break;
    case 5:
        l = Lmars(tau);
        b = Bmars(tau);
        r = Rmars(tau);
        break;
    case 6:
        l = Ljupiter(tau);
        b = Bjupiter(tau);
        r = Rjupiter(tau);
        break;
    default:
        l = Lsaturn(tau);
        b = Bsaturn(tau);
        r = Rsaturn(tau);
        break;
    }
}

} // namespace

void planeteph(int body, double deltat, int year, int month, int day, int hour,
               int minute, int second, double& dec, double& gha, double& gast,
               double& ra, double& hp)
{
    // Time: UT Julian Day, dynamical time, centuries and millennia.
    const double jd = julday(year, month, day, hour, minute, second);
    double jde = deltat / 86400.0 + jd;
    double t = (jde - 2451545.0) / 36525.0;
    double t2 = t * t;
    const double tau = t / 10.0;

    // Earth orientation.
    double dpsi, deps, eps0, eps;
    Nutation(t, dpsi, deps, eps0, eps);
    double kappa, perih, ecc;
    Aberration(t, kappa, perih, ecc);

    // Apparent sidereal time: day count from UT, small terms from TT.
    const double gmst = meansidereal(jd - 2451545.0, t);
    const double gastv = norm360(cosd(eps) * dpsi + gmst);

    if (body < 4 || body > 7) {
        dec = 0.0;
        gha = 0.0;
        gast = gastv;
        ra = 0.0;
        hp = 0.0;
        return;
    }

    // The Earth, once per call, and the Sun's geocentric longitude for the
    // aberration.
    const double le = Learth(tau);
    const double be = Bearth(tau);
    const double re = Rearth(tau);
    const double sunlon = norm360((180.0 + le) - 0.000025);

    // First pass: geometric distance and light time.
    double lp, bp, rp;
    helio(body, tau, lp, bp, rp);
    double x = (cosd(bp) * rp) * cosd(lp) - cosd(le) * (cosd(be) * re);
    double y = (cosd(bp) * rp) * sind(lp) - sind(le) * (cosd(be) * re);
    double z = sind(bp) * rp - sind(be) * re;
    double delta = std::sqrt(z * z + (x * x + y * y));
    const double lt = 0.0057755183 * delta;

    // The retarded instant. For Venus and Mars the whole rest of the call
    // runs on the retarded dynamical time; for Jupiter and Saturn only the
    // planet's series do.
    double taup;
    if (body == 4 || body == 5) {
        jde = jde - lt;
        t = (jde - 2451545.0) / 36525.0;
        t2 = t * t;
        taup = t / 10.0;
    } else {
        taup = ((jde - lt) - 2451545.0) / 365250.0;
    }

    // Second pass, the Earth kept at the instant of observation.
    helio(body, taup, lp, bp, rp);
    x = (cosd(bp) * rp) * cosd(lp) - cosd(le) * (cosd(be) * re);
    y = (cosd(bp) * rp) * sind(lp) - sind(le) * (cosd(be) * re);
    z = sind(bp) * rp - sind(be) * re;
    if (body == 4 || body == 5) delta = std::sqrt(z * z + (x * x + y * y));

    double lambda = std::atan2(y, x);
    double beta = std::atan(z / std::sqrt(y * y + x * x));

    // Annual aberration.
    const double kap = kappa * DEG_TO_RAD;
    const double per = perih * DEG_TO_RAD;
    const double sun = sunlon * DEG_TO_RAD;
    const double dl =
        (kap * ecc * std::cos(per - lambda) - kap * std::cos(sun - lambda)) /
        std::cos(beta);
    const double db = -kap * std::sin(beta) *
                      (std::sin(sun - lambda) - ecc * std::sin(per - lambda));
    lambda += dl;
    beta += db;

    // Correction to the FK5 system.
    const double lp5 =
        (lambda - (1.397 * DEG_TO_RAD) * t) - (0.00031 * DEG_TO_RAD) * t2;
    // Arcseconds to radians.
    const double as = ARCSEC_TO_RAD;
    const double dl5 = -0.09033 * as + 0.03916 * as *
                                           (std::sin(lp5) + std::cos(lp5)) *
                                           std::tan(beta);
    const double db5 = 0.03916 * as * (std::cos(lp5) - std::sin(lp5));
    lambda += dl5;
    beta += db5;

    // Nutation in longitude.
    lambda += dpsi * DEG_TO_RAD;

    // Ecliptic to equatorial with the true obliquity.
    const double rav = trunc2(std::atan2(std::sin(lambda) * cosd(eps) -
                                             sind(eps) * std::tan(beta),
                                         std::cos(lambda))) *
                       RAD_TO_DEG;
    const double decv =
        std::asin(std::sin(lambda) * (std::cos(beta) * sind(eps)) +
                  std::sin(beta) * cosd(eps)) *
        RAD_TO_DEG;

    dec = decv;
    gha = norm360(gastv - rav);
    gast = gastv;
    ra = rav;
    hp = (8.794 / delta) / 60.0;
}
