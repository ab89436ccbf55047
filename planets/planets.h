// Apparent geocentric places of Venus, Mars, Jupiter and Saturn from the
// heliocentric series, with one light-time pass, annual aberration, the FK5
// correction and nutation.
#ifndef PLANETS_PLANETS_H
#define PLANETS_PLANETS_H

// body: 4 Venus, 5 Mars, 6 Jupiter, 7 Saturn; deltat = TT - UT in seconds;
// year..second: the UT instant.
// Out: dec (degrees), gha (degrees [0, 360)), gast (Greenwich apparent
// sidereal time, degrees [0, 360)), ra (degrees [0, 360)), hp (horizontal
// parallax, arcminutes).  For any other body code only gast is computed
// and the other outputs are set to 0.
void planeteph(int body, double deltat, int year, int month, int day, int hour,
               int minute, int second, double& dec, double& gha, double& gast,
               double& ra, double& hp);

#endif // PLANETS_PLANETS_H
