// Apparent geocentric place of the Moon: the LEA-406b place of date with the
// nutation in longitude applied, turned into right ascension and declination
// with the true obliquity, and the Greenwich hour angle from the apparent
// sidereal time. No aberration and no light time are applied; the
// observer's displacement is left to the sight reduction, which receives the
// horizontal parallax.
#include "moon/moon.h"

#include "foundations/foundations.h"
#include "timescales/timescales.h"

#include <cmath>

namespace {

// The apparent place; `warn`: the series may print its range warning.
void moonplace(bool warn, double deltat, int year, int month, int day, int hour,
               int minute, int second, double& dec, double& gha, double& gast,
               double& ra, double& hp, double& sd)
{
    double jd = julday(year, month, day, hour, minute, second);
    double jde = deltat / 86400 + jd;
    double T = julcent(jde);

    // Mean sidereal time from universal time only.
    double theta0 = green0mean(jd);

    double dpsi, deps, eps0, eps;
    Nutation(T, dpsi, deps, eps0, eps);

    double lambda, beta, delta;
    if (warn)
        LEA406(jde, lambda, beta, delta);
    else
        LEA406quiet(jde, lambda, beta, delta);

    double la = lambda + dpsi;
    double r = norm360(
        RAD_TO_DEG_HIGH *
        std::atan2(sind(la) * cosd(eps) - tand(beta) * sind(eps), cosd(la)));
    double de = RAD_TO_DEG_HIGH * std::asin(sind(beta) * cosd(eps) +
                                            sind(la) * cosd(beta) * sind(eps));
    double gs = norm360(theta0 + dpsi * cosd(eps));

    dec = de;
    gha = norm360(gs - r);
    gast = gs;
    ra = r;
    hp = RAD_TO_DEG_HIGH * 60 * std::asin(6378.14 / delta);
    sd = 358473400 / delta / 60;
}

} // namespace

void mooneph(int argset, double deltat, int year, int month, int day, int hour,
             int minute, int second, double& dec, double& gha, double& gast,
             double& ra, double& hp, double& sd)
{
    (void)argset;
    moonplace(true, deltat, year, month, day, hour, minute, second, dec, gha,
              gast, ra, hp, sd);
}

void moonephquiet(int argset, double deltat, int year, int month, int day,
                  int hour, int minute, int second, double& dec, double& gha,
                  double& gast, double& ra, double& hp, double& sd)
{
    (void)argset;
    moonplace(false, deltat, year, month, day, hour, minute, second, dec, gha,
              gast, ra, hp, sd);
}
