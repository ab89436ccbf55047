// Heliocentric series of the Earth, Venus, Mars, Jupiter and Saturn: the
// complete VSOP87D series (heliocentric ecliptic coordinates referred to the
// mean ecliptic and equinox of date).
//
// Every function takes tau, Julian millennia of 365250 days of Terrestrial
// Time from J2000.0 (JD 2451545.0): tau = julmill(JDE) (foundations.h).
// L functions return the longitude in degrees, B functions the latitude in
// signed degrees, R functions the distance from the Sun in astronomical units.
//
// The functions are pure: no state, nothing cached, nothing reported. Every
// call evaluates every term of its series afresh.
#ifndef LUNARDIST_SERIES_SERIES_H
#define LUNARDIST_SERIES_SERIES_H

// The VSOP87D series of the Earth. Learth is non-negative but not reduced
// modulo 360: once the summed longitude passes one turn (tau above about
// 0.0007) it grows by about 360 degrees a year; users reduce it with norm360 or
// use it only through sine and cosine.
double Learth(double tau);
double Bearth(double tau);
double Rearth(double tau);

// The VSOP87D series of the planets. Their longitudes lie in [0, 360) (exactly
// 360 only for a summed longitude negative by less than about 3.49e-16
// radians).
double Lvenus(double tau);
double Bvenus(double tau);
double Rvenus(double tau);

double Lmars(double tau);
double Bmars(double tau);
double Rmars(double tau);

double Ljupiter(double tau);
double Bjupiter(double tau);
double Rjupiter(double tau);

double Lsaturn(double tau);
double Bsaturn(double tau);
double Rsaturn(double tau);

#endif
