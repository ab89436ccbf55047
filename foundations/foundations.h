// Angle arithmetic, degree trigonometry, Julian Day, sexagesimal split,
// three-point interpolation, compiled-in text tables and their field readers,
// and the two number-conversion rules that the whole program shares.
//
// Every function here is a pure free function: no state, no output, no
// failure report. Angles are doubles; integers are 32-bit signed. The files
// of the working directory have a library of their own, foundations/files.
#ifndef FOUNDATIONS_FOUNDATIONS_H
#define FOUNDATIONS_FOUNDATIONS_H

// ---------------------------------------------------------------------------
// Number conversion rules (used by every reader of the program)
// ---------------------------------------------------------------------------

// The one double -> int conversion of the program: truncates toward zero,
// saturates at INT_MIN / INT_MAX, NaN gives 0. Rounding, where wanted, is
// written by the caller as toint(x + 0.5).
int toint(double x);

// Decimal floating number at `text`, with the semantics of a formatted read
// of one double restricted to decimal syntax:
//   1. leading white space (blank, tab, newline, vertical tab, form feed,
//      carriage return) is skipped;
//   2. an optional sign '+' or '-';
//   3. a mantissa: digits with at most one decimal point '.', at least one
//      digit in all ("5", "5.", ".5", "-0.25"; "." and "-" alone are no
//      number);
//   4. an optional exponent: 'e' or 'E', an optional sign and at least one
//      digit; an incomplete exponent ("1e", "1e+") is not taken and the
//      number ends before the 'e' (value 1).
// The number ends at the first character that does not fit; what follows it
// is not looked at ("12abc" is 12, "1,5" is 1). The value is the correctly
// rounded double of the text (the C library's conversion in the "C" locale,
// which this program never changes).
// Returns false ("no number") when no number starts there, and also for
//   - texts that only the C converters accept: "nan", "inf", "infinity" in
//     any case, and hexadecimal numbers (a mantissa starting "0x" or "0X");
//   - a value whose magnitude overflows a double ("1e999"); a value that
//     underflows is taken (it becomes 0 or a subnormal, with its sign).
// On false, `value` is left unchanged and *end receives `text`.
// On true, *end (if `end` is not null) receives the first character after
// the number. `text` must be a NUL-terminated string (null counts as "").
bool parsedecimal(const char* text, double& value, const char** end = nullptr);

// Decimal integer at `text` (the integer conversion of the readers): leading
// white space as above, an optional sign, then decimal digits up to the
// first character that is not a digit ("6.9" is 6, "1e3" is 1, "12abc" is
// 12). A value outside the int range saturates at INT_MIN / INT_MAX
// ("99999999999" is 2147483647). Returns false ("no number") when no digit
// follows the optional sign, and for a hexadecimal text ("0x10", "0X1f":
// a number starting "0x" or "0X"), which counts as no number; `value` is
// then unchanged and *end receives `text`.
bool parseinteger(const char* text, int& value, const char** end = nullptr);

// ---------------------------------------------------------------------------
// Angle factors
// ---------------------------------------------------------------------------

// The program keeps several roundings of pi and of the degree/radian factors
// on purpose: the published check values of each routine were produced with
// the rounding that routine has always used, and a routine moved to another
// rounding drifts in the last digits of its results. Each factor below is
// therefore one exact double, named once, and each routine keeps its own:
//   PI_FULL, TWO_PI          pi to 15 decimals and the whole turn pi + pi:
//                            norm2pi, trunc2, the Moon's series reduction;
//   DEG_TO_RAD               PI_FULL / 180: sind, cosd, the Moon's series
//                            phases, planets' and stars' apparent places;
//   RAD_TO_DEG               180 / PI_FULL: the heliocentric series of the
//                            Earth and planets, planets' and stars' places;
//   ARCSEC_TO_RAD            DEG_TO_RAD / 3600: the Moon's series arguments
//                            and sums, the planets' FK5 correction, the
//                            stars' precession angles;
//   RAD_TO_DEG_HIGH          57.29577951308238, eight units in the last place
//                            above 180 / pi: the Sun's and Moon's apparent
//                            places, the altitude correction, the computed
//                            altitude and azimuth, the lunar distance;
//   DEG_TO_RAD_LOW           its reciprocal 0.017453292519943278: tand and
//                            the computed altitude and azimuth;
//   PI_SHORT, TWO_PI_SHORT   pi to 13 decimals, 3.1415926535898, and twice
//                            it: the Moon's series longitude and latitude in
//                            degrees, sunrise and sunset, the Mercator
//                            sailing;
//   DEG_TO_RAD_SHORT,        PI_SHORT / 180 and 180 / PI_SHORT: sunrise and
//   RAD_TO_DEG_SHORT         sunset, the rhumb-line sailing, the plane course.
constexpr double PI_FULL = 3.141592653589793;
constexpr double TWO_PI = PI_FULL + PI_FULL;
constexpr double DEG_TO_RAD = PI_FULL / 180.0;
constexpr double RAD_TO_DEG = 180.0 / PI_FULL;
constexpr double ARCSEC_TO_RAD = DEG_TO_RAD / 3600.0;
constexpr double RAD_TO_DEG_HIGH = 57.29577951308238;
constexpr double DEG_TO_RAD_LOW = 1.0 / RAD_TO_DEG_HIGH;
constexpr double PI_SHORT = 3.1415926535898;
constexpr double TWO_PI_SHORT = 2.0 * PI_SHORT;
constexpr double DEG_TO_RAD_SHORT = PI_SHORT / 180.0;
constexpr double RAD_TO_DEG_SHORT = 180.0 / PI_SHORT;
static_assert(TWO_PI == 6.283185307179586, "whole turn");
static_assert(DEG_TO_RAD == 0.017453292519943295, "degree");
static_assert(RAD_TO_DEG == 57.29577951308232, "radian");
static_assert(ARCSEC_TO_RAD == 4.84813681109536e-6, "arcsecond");
static_assert(DEG_TO_RAD_LOW == 0.017453292519943278, "degree, low");
static_assert(DEG_TO_RAD_SHORT == 0.017453292519943334, "degree, short pi");
static_assert(DEG_TO_RAD_SHORT == 2.0 * PI_SHORT / 360.0, "degree, short pi");
static_assert(RAD_TO_DEG_SHORT == 1.0 / DEG_TO_RAD_SHORT, "radian, short pi");

// ---------------------------------------------------------------------------
// Angle arithmetic and degree trigonometry
// ---------------------------------------------------------------------------

// Angle in degrees reduced into [0, 360).
double norm360(double x);
// x - 360 when x > 180, else x (a single step).
double lim180(double x);
// Radians: a negative x raised by whole turns (2*pi = pi + pi,
// 6.283185307179586) one rounded addition at a time until it is not
// negative; x >= 0 passes unchanged; a tiny negative x gives exactly 2*pi.
// The result is bit-identical to that loop for every argument the loop ends
// on (down to -2^56), computed in a bounded number of steps (whole runs of
// additions that round alike are taken at once). Below -2^56, where the loop
// would never end, the exact remainder of x by the turn is lifted once
// instead; -infinity and NaN give NaN.
double norm2pi(double x);
// Radians reduced by the fraction of a turn: q = x / 2pi, (q - floor(q)) * 2pi.
// In [0, 2pi), except exactly 2pi for a negative x above about -3.49e-16;
// NaN and infinities give NaN.
double trunc2(double x);
// Remainder of a by |b| in [0, |b|) (|b| itself only for a tiny negative a).
double dmodx(double a, double b);
// cos(norm2pi(x)): the term cosine of the heliocentric series.
double cost(double x);
// Sine, cosine (factor pi/180 = 0.017453292519943295) and tangent
// (factor 0.017453292519943278) of an angle in degrees.
double sind(double x);
double cosd(double x);
double tand(double x);
// 999 when the azimuth lies within 0.1 degree (strictly) of north or south,
// else 0.
int angcheck(double az);
// Truncation for x >= 0, rounding half away from zero for x < 0 (toint rules).
int truncit(double x);
// Rounding half away from zero (toint rules).
int roundit(double x);
// Decimal degrees from whole degrees, minutes and seconds; negative when any
// of the three is negative.
double angdec(int d, int m, int s);

// ---------------------------------------------------------------------------
// Julian Day and sexagesimal split
// ---------------------------------------------------------------------------

// Julian Day of a civil instant (astronomical year numbering; Julian calendar
// up to 1582-10-04, Gregorian from 1582-10-05 on; clock fields unnormalised).
double julday(int year, int month, int day, int hour, int minute, int second);

// The standard epoch J2000.0 (2000 January 1, 12h) as a Julian Day, and the
// Julian century and millennium in days: the time arguments of every series
// of the program count from J2000.0 in these units.
constexpr double J2000 = 2451545.0;
constexpr double JULIAN_CENTURY = 36525.0;
constexpr double JULIAN_MILLENNIUM = 10.0 * JULIAN_CENTURY;
static_assert(JULIAN_MILLENNIUM == 365250.0, "Julian millennium");

// Julian centuries from J2000.0 to the Julian Day jd, on the time scale of
// jd: (jd - J2000) / JULIAN_CENTURY.
inline double julcent(double jd) { return (jd - J2000) / JULIAN_CENTURY; }
// Julian millennia from J2000.0 to jd, the tau of the VSOP87D series:
// (jd - J2000) / JULIAN_MILLENNIUM (not julcent(jd) / 10, which may round
// differently).
inline double julmill(double jd) { return (jd - J2000) / JULIAN_MILLENNIUM; }
// Splits x (degrees or hours) into signed whole units, whole minutes
// (truncated), minutes and seconds rounded half up without carry, decimal
// minutes and decimal seconds of the fraction. Integer parts use toint.
void cxangle(double x, int& ideg, int& imin, int& iminr, int& isecr,
             double& dmin, double& dsec);

// ---------------------------------------------------------------------------
// Three-point interpolation
// ---------------------------------------------------------------------------

// Lagrange parabola through (x1,y1), (x2,y2), (x3,y3), evaluated at x.
double quadipola(double x1, double y1, double x2, double y2, double x3,
                 double y3, double x);
// The same through (xs[1],ys[1]) .. (xs[3],ys[3]) (element 0 is not read;
// n is not read); spread = |ys[1] - ys[3]| truncated, as a double.
void quadipolb(const double xs[], const double ys[], int n, double x, double& y,
               double& spread);

// ---------------------------------------------------------------------------
// Compiled-in text tables and field readers
// ---------------------------------------------------------------------------

// A text table of R rows of W characters, stored one after the other: row r
// begins at character r * W. Each row holds one line of text shorter than W,
// padded with NUL up to W. Declare a table (hand-written or generated) as a
// two-dimensional char array initialised from string literals, which C++
// pads with NUL to the full width:
//
//     extern const char nuttab[][35];           // in the owner's header
//     const char nuttab[][35] = {               // in a generated .cpp
//         " 0 0 0 0 1-171996-174.2 92025 8.9 ",
//         ...
//     };
//     const int nuttabrows = sizeof nuttab / sizeof nuttab[0];
//
// (each literal at most W - 1 characters, checked by the compiler), and pass
// it to the readers as its first character: iarr35(nuttab[0], row, c1, c2).
// A texttab is that pointer to the first character.
using texttab = const char*;

// Start of row `row` of a table of rows `width` characters wide.
inline const char* texttabrow(texttab tab, int width, int row)
{
    return tab + static_cast<long long>(row) * width;
}

// Field readers: row is 0-based, col1 and col2 the 0-based first and last
// (inclusive) columns of the field. Integer readers use parseinteger, floating
// readers parsedecimal; a field without a number gives 0 / 0.0.
// Rows of 35 characters, no row copy: the field is read straight from the
// table (a field past column 34 would reach into the next row).
int iarr35(texttab tab, int row, int col1, int col2);
// Rows of 35 characters read through a copy of the row with a terminator at
// column 35, so a field may reach column 35 (which ends it).
double farr35(texttab tab, int row, int col1, int col2);
double yarr35(texttab tab, int row, int col1, int col2);
// Rows of 60 characters, with row copy (a field may reach column 60).
double farr60(texttab tab, int row, int col1, int col2);
// Rows of 30 characters, integer, no row copy.
int subiarr(texttab tab, int row, int col1, int col2);

#endif
