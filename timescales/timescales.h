// Time scales and Earth orientation: the Delta-T model and its prediction
// file, the earth-conditions dialogue, IAU 1980 nutation with the obliquity
// of the ecliptic, Greenwich mean sidereal time (IAU 1982) and the constants
// of annual aberration.
//
// Angles are double degrees, Delta-T is in seconds, t is Julian centuries of
// JULIAN_CENTURY days from J2000.0, julcent(JDE) (foundations.h).
#ifndef TIMESCALES_TIMESCALES_H
#define TIMESCALES_TIMESCALES_H

// The Delta-T model: Delta-T = TT - UT1 in seconds for a whole (astronomical)
// year, from the built-in table for -700 .. 2499 and a parabola for
// 2500 .. 3500. The second argument (callers pass the month, 1 or 0) is not
// used. Outside -700 .. 3500 two warning lines are printed and 0 is returned.
double deltatime(int year, int month);

// Short parabola about 2015 (67.62 at 2015); kept for comparison only.
double delta1(int year);

// Delta-T interpolated in the prediction file zuvuruve0x0.txt of the working
// directory, which is created with default contents when it is missing (never
// rewritten once it exists). Returns 0 for a year outside the file's rows, for
// a year after 3000 and for an unreadable file; years out of order in the file
// print a message, wait for one key and give 0.
double delta0x(int year);

// The EARTH-CONDITIONS page: shows Delta-T (model value for the year, or the
// value remembered from an earlier entry), temperature (deg C) and pressure
// (hPa), lets the navigator change them, and returns the values to use.
// `deltat` is not read; `argset` is passed back unchanged in `argsetout`.
void earthcon(int year, double deltat, double temp, double press, int argset,
              double& deltatout, double& tempout, double& pressout,
              int& argsetout);

// The IAU 1980 nutation for t (Julian centuries from J2000.0): nutation in
// longitude `dpsi`, in obliquity `deps`, mean obliquity `eps0` and true
// obliquity `eps`, all in degrees.
void Nutation(double t, double& dpsi, double& deps, double& eps0, double& eps);

// Greenwich mean sidereal time of the IAU 1982 expression, in degrees
// [0, 360), for the UT Julian Day jd.
double green0mean(double jd);

// The IAU 1982 mean sidereal time polynomial itself, in degrees [0, 360): the
// linear term from `days`, the UT day count since J2000.0 (JD - J2000), the
// square and cube terms from `centuries`, Julian centuries from J2000.0 on
// the time scale the caller chooses (universal time in green0mean and the
// Sun's and Moon's places, dynamical time in the stars' and planets').
double meansidereal(double days, double centuries);

// Constant of annual aberration `kappa` (deg), longitude of the perihelion of
// the Earth's orbit `perih` (deg, not reduced) and its eccentricity `ecc`, for
// t in Julian centuries from J2000.0.
void Aberration(double t, double& kappa, double& perih, double& ecc);

// Annual aberration, with the term of the Earth's orbital eccentricity, of
// the ecliptic longitude `lambda` and latitude `beta` of date (radians, both
// changed in place), for t Julian centuries from J2000.0 and the Sun's
// geometric longitude `sunr` (radians).
void annualaberration(double t, double sunr, double& lambda, double& beta);

#endif
