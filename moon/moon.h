// The Moon: the LEA-406b lunar series over its compiled-in term table, and
// the apparent geocentric place of the Moon with its horizontal parallax and
// semi-diameter.
#ifndef LUNARDIST_MOON_MOON_H
#define LUNARDIST_MOON_MOON_H

// The LEA-406b lunar series (Kudryavtsev 2007): geocentric ecliptic place of
// the Moon, mean ecliptic and equinox of date, for jde, a Julian Day of
// dynamical time:
//   lambda  longitude, degrees, [0, 360)
//   beta    latitude, degrees, reduced into [0, 360) (-3.2 comes back as
//           356.8; use it only through sine, cosine or tangent)
//   delta   distance between the centres of the Earth and the Moon, km
// Prints a warning on standard output (and still evaluates) when the
// adjusted time lies outside the interval in which the series are precise.
void LEA406(double jde, double& lambda, double& beta, double& delta);
// The same without the warning, for a computation the navigator does not
// see beside one that warns.
void LEA406quiet(double jde, double& lambda, double& beta, double& delta);

// Apparent place of the Moon (geometric LEA-406b place with the IAU 1980
// nutation; no aberration, no light time) for a UTC instant taken as UT and
// Delta-T in seconds. argset is not used.
//   dec   apparent declination, degrees
//   gha   Greenwich hour angle, degrees, [0, 360)
//   gast  Greenwich apparent sidereal time, degrees, [0, 360)
//   ra    apparent right ascension, degrees, [0, 360)
//   hp    horizontal parallax (equatorial radius 6378.14 km), arcminutes
//   sd    geocentric semi-diameter, arcminutes
void mooneph(int argset, double deltat, int year, int month, int day, int hour,
             int minute, int second, double& dec, double& gha, double& gast,
             double& ra, double& hp, double& sd);
// The same place without the series' range warning.
void moonephquiet(int argset, double deltat, int year, int month, int day,
                  int hour, int minute, int second, double& dec, double& gha,
                  double& gast, double& ra, double& hp, double& sd);

// ---------------------------------------------------------------------------
// The building blocks of LEA406, available for checking them one by one.
// ---------------------------------------------------------------------------

// The compiled-in term table, a text table of rows 160 characters wide:
// row 0 a header, rows 1..1029 the distance terms, 1030..2782 the longitude
// terms, 2783..3871 the latitude terms, then two closing rows.
constexpr int leatabrows = 3874;
constexpr int leatabwidth = 160;
extern const char leatab[leatabrows][leatabwidth];
// Section sizes and the first row of each section.
constexpr int leanr = 1029, leanv = 1753, leanu = 1089;
constexpr int leafirstr = 1, leafirstv = leafirstr + leanr,
              leafirstu = leafirstv + leanv;

// Scans one term row (leatabwidth characters, its text ended by a NUL
// within them): its 21 blank-separated fields in order, the term
// number, the 14 argument multipliers (l, l', F, D, Omega, Mercury ... Neptune,
// p_A), the amplitudes A0, A1, A2 and the phases phi0, phi1, phi2 (degrees).
// Returns the number of fields converted before the first that is missing or
// malformed (21 for a complete row).
int leaterm(const char* row, int& seq, int mult[14], double amp[3],
            double phase[3]);

// One term row in numbers, as the series evaluates it:
//   amp    A0, A1, A2 as scanned (km or arcseconds)
//   phase  phi0, phi1, phi2 in radians
//   theta  the argument polynomial theta0 + theta1 T + ... + theta4 T^4 of
//          the term, the sum of its multipliers times the fundamental
//          arguments: theta0 in radians, theta1..theta4 in radians per Julian
//          century to the power
struct leanum {
    double amp[3];
    double phase[3];
    double theta[5];
};

// The term rows of the table converted to numbers, in row order: the
// terms of section s (0 distance, 1 longitude, 2 latitude) are
// term[first[s]] .. term[first[s] + count[s] - 1].
struct leanumtab {
    leanum term[leanr + leanv + leanu];
    int first[3];
    int count[3];
};

// The converted table, made from leatab on the first call (safe when that
// first call comes from several threads at once) and kept for the life of
// the process.
const leanumtab& leanumbers();

// The adjusted time of the series: jde plus a small offset of 0 s from
// JD 2195773.5 to 2720304.5, growing linearly to 40 s at JD 2999498.5 and
// constant after it, and falling linearly through -28 s at JD 1903773.5
// (without a floor) before the interval.
double leatdb(double jde);

// The range check of the series: prints the warning and returns true when
// tdb lies strictly outside JD 625673.5 .. 2816787.5; otherwise prints
// nothing and returns false.
bool learange(double tdb);

#endif
