// The Sun: its apparent geocentric place (from the complete VSOP87D series of
// the Earth and the IAU 1980 nutation), the equation of time by two methods,
// and the times and azimuths of sunrise and sunset.
//
// All functions are pure: they read no console, print nothing and keep no
// state. Angles are in degrees unless stated otherwise.
#ifndef LUNARDIST_SUN_SUN_H
#define LUNARDIST_SUN_SUN_H

// Apparent place of the Sun from the VSOP87D series of the Earth, with the
// FK5 correction, the IAU 1980 nutation, annual aberration and the IAU 1982
// sidereal time, for a UTC instant (taken as UT1) and Delta-T (seconds,
// TT - UT1):
//   dec   declination, degrees, -90 to 90
//   gha   Greenwich hour angle, degrees, [0, 360)
//   gast  Greenwich apparent sidereal time, degrees, [0, 360)
//   ra    apparent right ascension, degrees, [0, 360)
//   hp    horizontal parallax, arcminutes
//   sd    semi-diameter, arcminutes
//   jde   Julian Ephemeris Day of the instant (JD + deltat / 86400)
void suneph(double deltat, int year, int month, int day, int hour, int minute,
            int second, double& dec, double& gha, double& gast, double& ra,
            double& hp, double& sd, double& jde);

// Equation of time (apparent minus mean solar time) in hours, in (-12, 12),
// from the UT clock time and the apparent sidereal time and the Sun's
// apparent right ascension at that instant (both degrees, as suneph gives).
double equ_of_time(int hour, int minute, int second, double gast, double ra);

// Sunrise and sunset (UT hour and truncated minute) for a date and a
// position (lon east positive, lat north positive, degrees), the azimuths of
// rising and setting (whole degrees, azset = 360 - azrise) and a twilight
// estimate in minutes. When the Sun does not cross the rising altitude that
// day (polar day or night) both times are 0 h 0 min. Returns 0.
double suntime(int year, int month, int day, double lon, double lat, int& riseh,
               int& risem, int& seth, int& setm, int& azrise, int& azset,
               int& dusk);

// Equation of time in degrees (not reduced) from the Sun's mean longitude:
// jde Julian Ephemeris Day, ra the Sun's apparent right ascension, dpsi the
// nutation in longitude and eps the true obliquity (all degrees).
double zeitgleichung(double jde, double ra, double dpsi, double eps);

#endif
