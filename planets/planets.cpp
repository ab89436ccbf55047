// Apparent geocentric places of Venus, Mars, Jupiter and Saturn.
#include "planets/planets.h"

#include <cmath>

#include "foundations/foundations.h"
#include "series/series.h"
#include "timescales/timescales.h"

namespace {

// Light time over one astronomical unit, days.
const double lightdaysperau = 0.0057755183;

// Horizontal parallax of a body one astronomical unit away, arcseconds.
const double parallaxau = 8.794;

// A heliocentric place from the VSOP87D series: longitude and latitude in
// degrees, distance in AU.
struct helioplace {
    double l, b, r;
};

// Geocentric ecliptic rectangular coordinates, AU.
struct georect {
    double x, y, z;
};

// Ecliptic longitude and latitude, radians.
struct eclplace {
    double lambda, beta;
};

// The planet as seen from the Earth after the light-time pass: its
// rectangular coordinates, its distance (AU) and the Julian centuries of
// dynamical time that the FK5 correction takes.
struct retarded {
    georect g;
    double delta;
    double t;
};

// The heliocentric place of a planet at tau from its series (Saturn for any
// code beyond Jupiter).
helioplace helio(int body, double tau)
{
    switch (body) {
    case planetvenus: return {Lvenus(tau), Bvenus(tau), Rvenus(tau)};
    case planetmars: return {Lmars(tau), Bmars(tau), Rmars(tau)};
    case planetjupiter: return {Ljupiter(tau), Bjupiter(tau), Rjupiter(tau)};
    default: return {Lsaturn(tau), Bsaturn(tau), Rsaturn(tau)};
    }
}

bool isplanetcode(int body)
{
    return body >= planetvenus && body <= planetsaturn;
}

// Venus and Mars take the whole rest of the reduction at the retarded
// instant; Jupiter and Saturn only their series.
bool retardedwhole(int body)
{
    return body == planetvenus || body == planetmars;
}

// The planet `p` seen from the Earth `e`.
georect geocentric(const helioplace& p, const helioplace& e)
{
    return {(cosd(p.b) * p.r) * cosd(p.l) - cosd(e.l) * (cosd(e.b) * e.r),
            (cosd(p.b) * p.r) * sind(p.l) - sind(e.l) * (cosd(e.b) * e.r),
            sind(p.b) * p.r - sind(e.b) * e.r};
}

double distance(const georect& g)
{
    return std::sqrt(g.z * g.z + (g.x * g.x + g.y * g.y));
}

// Light time by one pass: the geometric distance at the instant jde (t its
// Julian centuries, tau its millennia) gives the light time, and the planet's
// series are taken again at the retarded instant, the Earth kept at the
// instant of observation. For Venus and Mars the retarded instant also gives
// the distance and the centuries of the FK5 correction; for Jupiter and
// Saturn these stay those of the geometric pass and the instant.
retarded lighttime(int body, double jde, double t, double tau,
                   const helioplace& earth)
{
    georect g = geocentric(helio(body, tau), earth);
    double delta = distance(g);
    const double lt = lightdaysperau * delta;

    double taup;
    if (retardedwhole(body)) {
        t = julcent(jde - lt);
        taup = t / 10.0;
    } else {
        taup = julmill(jde - lt);
    }

    g = geocentric(helio(body, taup), earth);
    if (retardedwhole(body)) delta = distance(g);
    return {g, delta, t};
}

// Correction from the dynamical ecliptic of VSOP87D to the FK5 system, for t
// Julian centuries of dynamical time.
void fk5correction(eclplace& e, double t)
{
    const double t2 = t * t;
    const double lp5 =
        (e.lambda - (1.397 * DEG_TO_RAD) * t) - (0.00031 * DEG_TO_RAD) * t2;
    // Arcseconds to radians.
    const double as = ARCSEC_TO_RAD;
    const double dl5 = -0.09033 * as + 0.03916 * as *
                                           (std::sin(lp5) + std::cos(lp5)) *
                                           std::tan(e.beta);
    const double db5 = 0.03916 * as * (std::cos(lp5) - std::sin(lp5));
    e.lambda += dl5;
    e.beta += db5;
}

// Ecliptic to equatorial with the true obliquity eps (degrees): right
// ascension in [0, 360) and declination, degrees.
void toequator(const eclplace& e, double eps, double& ra, double& dec)
{
    ra = trunc2(std::atan2(
             std::sin(e.lambda) * cosd(eps) - sind(eps) * std::tan(e.beta),
             std::cos(e.lambda))) *
         RAD_TO_DEG;
    dec = std::asin(std::sin(e.lambda) * (std::cos(e.beta) * sind(eps)) +
                    std::sin(e.beta) * cosd(eps)) *
          RAD_TO_DEG;
}

} // namespace

void planeteph(int body, double deltat, int year, int month, int day, int hour,
               int minute, int second, double& dec, double& gha, double& gast,
               double& ra, double& hp)
{
    // Time: UT Julian Day, dynamical time, centuries and millennia.
    const double jd = julday(year, month, day, hour, minute, second);
    const double jde = deltat / 86400.0 + jd;
    const double t = julcent(jde);
    const double tau = t / 10.0;

    // Earth orientation; apparent sidereal time: day count from UT, small
    // terms from TT.
    double dpsi, deps, eps0, eps;
    Nutation(t, dpsi, deps, eps0, eps);
    const double gmst = meansidereal(jd - J2000, t);
    const double gastv = norm360(cosd(eps) * dpsi + gmst);

    if (!isplanetcode(body)) {
        dec = 0.0;
        gha = 0.0;
        gast = gastv;
        ra = 0.0;
        hp = 0.0;
        return;
    }

    // The Earth, once per call, and the Sun's geocentric longitude for the
    // aberration.
    const helioplace earth = {Learth(tau), Bearth(tau), Rearth(tau)};
    const double sunlon = norm360((180.0 + earth.l) - 0.000025);

    const retarded p = lighttime(body, jde, t, tau, earth);
    eclplace e = {std::atan2(p.g.y, p.g.x),
                  std::atan(p.g.z / std::sqrt(p.g.y * p.g.y + p.g.x * p.g.x))};

    annualaberration(t, sunlon * DEG_TO_RAD, e.lambda, e.beta);
    fk5correction(e, p.t);
    // Nutation in longitude.
    e.lambda += dpsi * DEG_TO_RAD;

    double rav, decv;
    toequator(e, eps, rav, decv);
    dec = decv;
    gha = norm360(gastv - rav);
    gast = gastv;
    ra = rav;
    hp = (parallaxau / p.delta) / 60.0;
}
