// Apparent geocentric place of the Sun from the complete VSOP87D series of
// the Earth: the geometric geocentric longitude and latitude, corrected to
// the FK5 system, with nutation and annual aberration, turned into right
// ascension and declination with the true obliquity of date.
#include "sun/sun.h"

#include "foundations/foundations.h"
#include "series/series.h"
#include "timescales/timescales.h"

#include <cmath>

void suneph(double deltat, int year, int month, int day, int hour, int minute,
            int second, double& dec, double& gha, double& gast, double& ra,
            double& hp, double& sd, double& jde)
{
    // Universal time and dynamical time.
    double jd = julday(year, month, day, hour, minute, second);
    double je = jd + deltat / 86400;
    double T = julcent(je);
    double tau = 0.1 * T;

    double dpsi, deps, eps0, eps;
    Nutation(T, dpsi, deps, eps0, eps);

    // Mean sidereal time from universal time; the apparent sidereal time
    // adds the equation of the equinoxes at dynamical time.
    double gmst = green0mean(jd);
    double gs = norm360(gmst + dpsi * cosd(eps));

    double L = Learth(tau);
    double B = Bearth(tau);
    double R = Rearth(tau);

    // Geocentric longitude: lp only serves the FK5 correction of the
    // latitude; theta carries the FK5 correction of -0.09033".
    double lp = norm360(L + 180 - 1.397 * T - 0.00031 * T * T);
    double theta = norm360(L + 180 - 0.000025091666666666666);
    // Geocentric latitude; a negative -B becomes an angle just below 360,
    // which is used only through its sine, cosine and tangent.
    double beta = norm360(-B) + 0.03916 * (cosd(lp) - sind(lp)) / 3600;
    // Apparent longitude: nutation and the aberration 20.4898" / R.
    double lam = norm360(dpsi + theta - 0.005691611 / R);

    double r = norm360(
        std::atan2(sind(lam) * cosd(eps) - tand(beta) * sind(eps), cosd(lam)) *
        RAD_TO_DEG_HIGH);
    dec =
        std::asin(sind(beta) * cosd(eps) + cosd(beta) * sind(eps) * sind(lam)) *
        RAD_TO_DEG_HIGH;
    gha = norm360(gs - r);
    gast = gs;
    ra = r;
    sd = (959.63 / R) / 60;
    hp = (8.794 / R) / 60;
    jde = je;
}
