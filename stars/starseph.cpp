// Apparent geocentric place of a catalogue star: proper motion with the
// perspective effect of the radial velocity, rotation to the ecliptic of
// J2000.0, rigorous precession in ecliptic coordinates, annual parallax,
// nutation in longitude, annual aberration with the eccentricity term, and
// rotation to the true equator of date.
#include "stars/stars.h"

#include <cmath>

#include "foundations/foundations.h"
#include "series/series.h"
#include "timescales/timescales.h"

int starseph(int flag, int starno, double deltat, int year, int month, int day,
             int hour, int minute, int second, double& dec, double& gha,
             double& gast, double& ra, double& sha)
{
    (void)flag; // the caller's automatic-mode flag; nothing here depends on it

    // Time arguments: UT Julian Day, TT Julian centuries and millennia.
    const double jd = julday(year, month, day, hour, minute, second);
    const double jde = jd + deltat / 86400.0;
    const double t = (jde - 2451545.0) / 36525.0;
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double tau = t / 10.0;

    // Nutation in longitude and true obliquity (degrees).
    double dpsi, deps, eps0, eps;
    Nutation(t, dpsi, deps, eps0, eps);

    // Sidereal time: day count from UT, the small powers from TT centuries.
    const double gmst = meansidereal(jd - 2451545.0, t);
    const double gst = norm360(gmst + dpsi * cosd(eps));

    // Geometric longitude of the Sun (degrees) with the constant -0.09033"
    // correction; it drives the parallax and aberration steps.
    const double sun = norm360(180.0 + Learth(tau) - 0.000025091666666666666);

    // The star, in degrees.
    double alpha0, delta0, pmra, pmdec, par, vr;
    starlookup(starno, alpha0, delta0, pmra, pmdec, par, vr);
    const double a0 = 15.0 * alpha0;
    const double ma = 15.0 * pmra / 3600.0;
    const double md = pmdec / 3600.0;
    const double p = par / 3600.0;

    // Proper motion from J2000.0 to the epoch (degrees, equator of J2000.0).
    const double dcurv =
        std::atan(tand(delta0) * cosd(t * ma)) * RAD_TO_DEG - delta0;
    double ddelta = t * md + dcurv;
    double dalpha = t * ma * cosd(delta0) / cosd(delta0 + ddelta);
    // Perspective factor of the radial velocity (parallax in degrees).
    const double k = -0.367 * t * vr * p;
    dalpha *= 1.0 + k;
    ddelta *= 1.0 + k;
    const double alpha1 = a0 + dalpha;
    const double delta1 = delta0 + ddelta;

    // To the ecliptic of J2000.0 (radians from here on).
    const double eps2000 = 23.439291111;
    const double lambda0 =
        std::atan2(sind(alpha1) * cosd(eps2000) + tand(delta1) * sind(eps2000),
                   cosd(alpha1));
    const double beta0 = std::asin(sind(delta1) * cosd(eps2000) -
                                   cosd(delta1) * sind(eps2000) * sind(alpha1));

    // Precession in ecliptic coordinates from J2000.0 to the epoch.
    const double eta =
        (47.0029 * t - 0.03302 * t2 + 0.000060 * t3) * ARCSEC_TO_RAD;
    const double bigpi = 174.876384 * DEG_TO_RAD +
                         (-869.8089 * t + 0.03536 * t2) * ARCSEC_TO_RAD;
    const double pa =
        (5029.0966 * t + 1.11113 * t2 - 0.000006 * t3) * ARCSEC_TO_RAD;
    const double y =
        std::cos(eta) * std::cos(beta0) * std::sin(bigpi - lambda0) -
        std::sin(eta) * std::sin(beta0);
    const double x = std::cos(beta0) * std::cos(bigpi - lambda0);
    const double z =
        std::cos(eta) * std::sin(beta0) +
        std::sin(eta) * std::cos(beta0) * std::sin(bigpi - lambda0);
    double lambda = pa + bigpi - std::atan2(y, x);
    double beta = std::asin(z);

    // Annual parallax (Earth-Sun distance 1 au).
    const double pr = p * DEG_TO_RAD;
    const double sunr = sun * DEG_TO_RAD;
    double cb = std::cos(beta);
    if (std::fabs(cb) < 1e-7) cb = 1e-7;
    double dl = pr * std::sin(sunr - lambda) / cb;
    double db = -pr * std::sin(beta) * std::cos(sunr - lambda);
    lambda += dl;
    beta += db;

    // Nutation in longitude.
    lambda += dpsi * DEG_TO_RAD;

    // Annual aberration with the term of the orbital eccentricity.
    double kappa, perih, ecc;
    Aberration(t, kappa, perih, ecc);
    const double kr = kappa * DEG_TO_RAD;
    const double pir = perih * DEG_TO_RAD;
    dl = (ecc * kr * std::cos(pir - lambda) - kr * std::cos(sunr - lambda)) /
         std::cos(beta);
    db = -kr * std::sin(beta) *
         (std::sin(sunr - lambda) - ecc * std::sin(pir - lambda));
    lambda += dl;
    beta += db;

    // To the true equator of date.
    const double er = eps * DEG_TO_RAD;
    const double alpha = std::atan2(
        std::sin(lambda) * std::cos(er) - std::tan(beta) * std::sin(er),
        std::cos(lambda));
    const double delta =
        std::asin(std::sin(beta) * std::cos(er) +
                  std::cos(beta) * std::sin(er) * std::sin(lambda));

    const double radeg =
        alpha * RAD_TO_DEG; // (-180, 180], as the arc tangent gives it
    dec = delta * RAD_TO_DEG;
    gha = norm360(gst - radeg);
    gast = gst;
    ra = radeg;
    sha = norm360(360.0 - radeg);
    return starno;
}
