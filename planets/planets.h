// Apparent geocentric places of Venus, Mars, Jupiter and Saturn from their
// VSOP87D heliocentric series, with one light-time pass, annual aberration,
// the FK5 correction and the IAU 1980 nutation.
#ifndef PLANETS_PLANETS_H
#define PLANETS_PLANETS_H

// Body codes of the four planets, the codes of the sights (the fix
// procedure's names for them refer to these).
constexpr int planetvenus = 4;
constexpr int planetmars = 5;
constexpr int planetjupiter = 6;
constexpr int planetsaturn = 7;

// The apparent place of a planet from the VSOP87D series of the planet and
// of the Earth (heliocentric, mean ecliptic and equinox of date): light time
// by one pass, annual aberration with the eccentricity term, the correction
// to the FK5 system, nutation in longitude (IAU 1980), and the apparent
// sidereal time of the IAU 1982 expression.
// body: planetvenus .. planetsaturn; deltat = TT - UT in seconds;
// year..second: the UT instant.
// Out: dec (degrees), gha (degrees [0, 360)), gast (Greenwich apparent
// sidereal time, degrees [0, 360)), ra (degrees [0, 360)), hp (horizontal
// parallax, arcminutes).  For any other body code only gast is computed
// and the other outputs are set to 0.
void planeteph(int body, double deltat, int year, int month, int day, int hour,
               int minute, int second, double& dec, double& gha, double& gast,
               double& ra, double& hp);

#endif // PLANETS_PLANETS_H
