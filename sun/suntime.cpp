// Solar times: the equation of time from the Sun's apparent place, the same
// from the Sun's mean longitude, and sunrise and sunset from a low-precision
// Sun of their own.
#include "sun/sun.h"

#include "foundations/foundations.h"

#include <cmath>

double equ_of_time(int hour, int minute, int second, double gast, double ra)
{
    // The Sun's Greenwich hour angle in hours minus the UT: the apparent
    // solar time runs 12 h ahead of the hour angle.
    double e =
        norm360(gast - ra) / 15 - (hour + minute / 60.0 + second / 3600.0);
    if (e > 0)
        e = e - 12;
    else if (e < 0)
        e = e + 12;
    return e;
}

double suntime(int year, int month, int day, double lon, double lat, int& riseh,
               int& risem, int& seth, int& setm, int& azrise, int& azset,
               int& dusk)
{
    // Noon UT of the date.
    double jd = julday(year, month, day, 12, 0, 0);
    double T = julcent(jd);

    if (lat > 89.99) lat = 89.99;
    if (lat < -89.99) lat = -89.99;
    double phi = lat * DEG_TO_RAD_SHORT;

    // Mean anomaly and ecliptic longitude of the Sun, radians.
    double M = TWO_PI_SHORT * (0.993133 + 99.997361 * T);
    while (M > TWO_PI_SHORT) M -= TWO_PI_SHORT;
    while (M < 0) M += TWO_PI_SHORT;
    double L =
        TWO_PI_SHORT *
        (M / TWO_PI_SHORT + 0.7859453 +
         (6893 * std::sin(M) + 72 * std::sin(2 * M) + 6191.2 * T) / 1296000);
    while (L > TWO_PI_SHORT) L -= TWO_PI_SHORT;
    while (L < 0) L += TWO_PI_SHORT;

    double eps =
        (23.43929111 +
         (-46.815 * T - 0.00059 * T * T + 0.001813 * T * T * T) / 3600) *
        TWO_PI_SHORT / 360;

    // Declination and right ascension (hours, [0, 24)).
    double dec = std::asin(std::sin(eps) * std::sin(L));
    double alpha = std::atan(std::cos(eps) * std::tan(L));
    if (alpha < 0) alpha += PI_SHORT;
    if (L > PI_SHORT) alpha += PI_SHORT;
    alpha = alpha * 3.81972;

    // Greenwich mean sidereal time at noon UT, hours; fmod keeps the sign
    // of the dividend, so it is negative for dates before about March 1999.
    double S = std::fmod(
        18.71506921 + 2400.0513369 * T + (2.5862e-5 - 1.72e-9 * T) * T * T, 24);
    // Hour angle of the Sun at noon UT in sidereal hours, taken into
    // [-12, 12) so that a sidereal time and a right ascension on either side
    // of 0 h (or a negative sidereal time) do not shift the day by a whole
    // turn, which would move rise and set by about 4 minutes.
    double ha = S - alpha;
    ha -= 24 * std::floor((ha + 12) / 24);
    double E = ha * 1.0027379;

    double cosH =
        (std::sin(-0.83 * DEG_TO_RAD_SHORT) - std::sin(phi) * std::sin(dec)) /
        (std::cos(phi) * std::cos(dec));
    if (cosH > 1 || cosH < -1) cosH = -1;
    double H = 12 * std::acos(cosH) / PI_SHORT;

    double rise = std::fmod(12 - H - E - lon / 15, 24);
    if (rise < 0) rise += 24;
    double set = std::fmod(12 + H - E - lon / 15, 24);
    if (set < 0) set += 24;
    if (cosH < -0.999999999) {
        rise = 0;
        set = 0;
    }

    double q = std::sin(dec) / std::cos(phi);
    if (q > 1) q = 1;
    if (q < -1) q = -1;
    int A = roundit(std::acos(q) * RAD_TO_DEG_SHORT);

    riseh = toint(rise);
    risem = toint((rise - riseh) * 60);
    seth = toint(set);
    setm = toint((set - seth) * 60);
    azrise = A;
    azset = 360 - A;
    dusk = riseh <= 0 ? 2 * risem : toint(0.01 * lat * lat + 20);
    return 0;
}

double zeitgleichung(double jde, double ra, double dpsi, double eps)
{
    double tau = julmill(jde);
    double tau2 = tau * tau;
    double tau3 = tau2 * tau;
    double tau4 = tau3 * tau;
    double tau5 = tau4 * tau;
    double l0 = norm360(280.4664567 + 360007.6982779 * tau + 0.03032028 * tau2 +
                        tau3 / 49931 - tau4 / 15300 - tau5 / 2000000);
    return l0 - 0.0057183 - ra + dpsi * cosd(eps);
}
