// Apparent geocentric place of a catalogue star, the FK5 star reduction:
// proper motion with the perspective effect of the radial velocity, rotation
// to the ecliptic of J2000.0, rigorous precession in ecliptic coordinates,
// annual parallax, nutation in longitude, annual aberration with the
// eccentricity term, and rotation to the true equator of date.
#include "stars/stars.h"

#include <cmath>

#include "foundations/foundations.h"
#include "series/series.h"
#include "timescales/timescales.h"

namespace {

// Mean obliquity of the ecliptic at J2000.0, degrees.
const double eps2000 = 23.439291111;

// A catalogue star in degrees: place at J2000.0, proper motion per Julian
// century, parallax; radial velocity in km/s.
struct catstar {
    double a0, delta0; // right ascension and declination
    double ma, md;     // proper motion in right ascension and declination
    double p;          // parallax
    double vr;         // radial velocity
};

// Ecliptic longitude and latitude, radians.
struct eclplace {
    double lambda, beta;
};

catstar lookup(int starno)
{
    double alpha0, delta0, pmra, pmdec, par, vr;
    starlookup(starno, alpha0, delta0, pmra, pmdec, par, vr);
    return {15.0 * alpha0,  delta0,       15.0 * pmra / 3600.0,
            pmdec / 3600.0, par / 3600.0, vr};
}

// Proper motion from J2000.0 to the epoch t (Julian centuries), with the
// perspective factor of the radial velocity: right ascension and declination
// in degrees, equator of J2000.0.
void propermotion(const catstar& s, double t, double& alpha1, double& delta1)
{
    const double dcurv =
        std::atan(tand(s.delta0) * cosd(t * s.ma)) * RAD_TO_DEG - s.delta0;
    double ddelta = t * s.md + dcurv;
    double dalpha = t * s.ma * cosd(s.delta0) / cosd(s.delta0 + ddelta);
    // Perspective factor of the radial velocity (parallax in degrees).
    const double k = -0.367 * t * s.vr * s.p;
    dalpha *= 1.0 + k;
    ddelta *= 1.0 + k;
    alpha1 = s.a0 + dalpha;
    delta1 = s.delta0 + ddelta;
}

// Equator of J2000.0 (degrees) to the ecliptic of J2000.0 (radians).
eclplace toecliptic2000(double alpha1, double delta1)
{
    const double lambda0 =
        std::atan2(sind(alpha1) * cosd(eps2000) + tand(delta1) * sind(eps2000),
                   cosd(alpha1));
    const double beta0 = std::asin(sind(delta1) * cosd(eps2000) -
                                   cosd(delta1) * sind(eps2000) * sind(alpha1));
    return {lambda0, beta0};
}

// Rigorous precession in ecliptic coordinates from J2000.0 to the epoch t
// (Julian centuries of dynamical time).
eclplace precession(const eclplace& e0, double t)
{
    const double t2 = t * t;
    const double t3 = t2 * t;
    const double eta =
        (47.0029 * t - 0.03302 * t2 + 0.000060 * t3) * ARCSEC_TO_RAD;
    const double bigpi = 174.876384 * DEG_TO_RAD +
                         (-869.8089 * t + 0.03536 * t2) * ARCSEC_TO_RAD;
    const double pa =
        (5029.0966 * t + 1.11113 * t2 - 0.000006 * t3) * ARCSEC_TO_RAD;
    const double y =
        std::cos(eta) * std::cos(e0.beta) * std::sin(bigpi - e0.lambda) -
        std::sin(eta) * std::sin(e0.beta);
    const double x = std::cos(e0.beta) * std::cos(bigpi - e0.lambda);
    const double z =
        std::cos(eta) * std::sin(e0.beta) +
        std::sin(eta) * std::cos(e0.beta) * std::sin(bigpi - e0.lambda);
    return {pa + bigpi - std::atan2(y, x), std::asin(z)};
}

// Annual parallax p (degrees) with the Earth-Sun distance 1 au; sunr is the
// Sun's geometric longitude in radians.
void annualparallax(eclplace& e, double p, double sunr)
{
    const double pr = p * DEG_TO_RAD;
    double cb = std::cos(e.beta);
    if (std::fabs(cb) < 1e-7) cb = 1e-7;
    const double dl = pr * std::sin(sunr - e.lambda) / cb;
    const double db = -pr * std::sin(e.beta) * std::cos(sunr - e.lambda);
    e.lambda += dl;
    e.beta += db;
}

// Ecliptic of date to the true equator of date, eps the true obliquity
// (degrees): right ascension and declination, radians.
void toequator(const eclplace& e, double eps, double& alpha, double& delta)
{
    const double er = eps * DEG_TO_RAD;
    alpha = std::atan2(
        std::sin(e.lambda) * std::cos(er) - std::tan(e.beta) * std::sin(er),
        std::cos(e.lambda));
    delta = std::asin(std::sin(e.beta) * std::cos(er) +
                      std::cos(e.beta) * std::sin(er) * std::sin(e.lambda));
}

} // namespace

int starseph(int flag, int starno, double deltat, int year, int month, int day,
             int hour, int minute, int second, double& dec, double& gha,
             double& gast, double& ra, double& sha)
{
    (void)flag; // the caller's automatic-mode flag; nothing here depends on it

    // Time arguments: UT Julian Day, TT Julian centuries and millennia.
    const double jd = julday(year, month, day, hour, minute, second);
    const double jde = jd + deltat / 86400.0;
    const double t = julcent(jde);
    const double tau = t / 10.0;

    // Nutation in longitude and true obliquity (degrees).
    double dpsi, deps, eps0, eps;
    Nutation(t, dpsi, deps, eps0, eps);

    // Sidereal time: day count from UT, the small powers from TT centuries.
    const double gmst = meansidereal(jd - J2000, t);
    const double gst = norm360(gmst + dpsi * cosd(eps));

    // Geometric longitude of the Sun (degrees) with the constant -0.09033"
    // correction; it drives the parallax and aberration steps.
    const double sun = norm360(180.0 + Learth(tau) - 0.000025091666666666666);
    const double sunr = sun * DEG_TO_RAD;

    const catstar s = lookup(starno);
    double alpha1, delta1;
    propermotion(s, t, alpha1, delta1);
    eclplace e = precession(toecliptic2000(alpha1, delta1), t);
    annualparallax(e, s.p, sunr);
    // Nutation in longitude.
    e.lambda += dpsi * DEG_TO_RAD;
    annualaberration(t, sunr, e.lambda, e.beta);
    double alpha, delta;
    toequator(e, eps, alpha, delta);

    const double radeg =
        alpha * RAD_TO_DEG; // (-180, 180], as the arc tangent gives it
    dec = delta * RAD_TO_DEG;
    gha = norm360(gst - radeg);
    gast = gst;
    ra = radeg;
    sha = norm360(360.0 - radeg);
    return starno;
}
