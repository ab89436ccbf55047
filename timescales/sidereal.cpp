// Greenwich mean sidereal time (IAU 1982), the constants of annual
// aberration and the annual aberration of an ecliptic place.
#include "timescales/timescales.h"

#include <cmath>

#include "foundations/foundations.h"

// days is counted from J2000 and centuries is the same instant in Julian centuries. The result is
// in degrees within 0 to 360; days = 0 and t = 0 give 280.46061837.
double meansidereal(double days, double centuries)
{
    const double t = centuries;
    return norm360(280.46061837 + 360.98564736629 * days +
                   0.000387933 * (t * t) - (t * t * t) / 38710000.0);
}

double green0mean(double jd) { return meansidereal(jd - J2000, julcent(jd)); }

void Aberration(double t, double& kappa, double& perih, double& ecc)
{
    kappa = 0.0056932;
    perih = 102.93735 + 1.71946 * t + 0.00046 * (t * t);
    ecc = 0.016708634 - 0.000042037 * t - 0.0000001267 * (t * t);
}

// lambda, beta and sunr are radians. perih is converted to radians here, and lambda and beta are
// corrected in place.
void annualaberration(double t, double sunr, double& lambda, double& beta)
{
    double kappa, perih, ecc;
    Aberration(t, kappa, perih, ecc);
    const double kr = kappa * DEG_TO_RAD;
    const double pir = perih * DEG_TO_RAD;
    const double dl =
        (ecc * kr * std::cos(pir - lambda) - kr * std::cos(sunr - lambda)) /
        std::cos(beta);
    const double db = -kr * std::sin(beta) *
                      (std::sin(sunr - lambda) - ecc * std::sin(pir - lambda));
    // Both shifts are computed from the old lambda and beta before either is applied; updating
    // lambda first would change db.
    lambda += dl;
    beta += db;
}
