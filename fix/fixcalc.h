// Pure computing helpers of the fix procedure: no console reads, no files, no
// state (only the Moon's series prints its warning for an epoch outside its
// interval).
#ifndef FIX_FIXCALC_H
#define FIX_FIXCALC_H

#include "planets/planets.h"

// Body codes of the sights: the Sun's and the Moon's lower and upper limb,
// the four planets (the codes of the planets' library) and a catalogue star.
constexpr int bodysunlower = 0;
constexpr int bodysunupper = 1;
constexpr int bodymoonlower = 2;
constexpr int bodymoonupper = 3;
constexpr int bodyvenus = planetvenus;
constexpr int bodymars = planetmars;
constexpr int bodyjupiter = planetjupiter;
constexpr int bodysaturn = planetsaturn;
constexpr int bodystar = 8;
static_assert(bodyvenus == 4 && bodymars == 5 && bodyjupiter == 6 &&
                  bodysaturn == 7,
              "the planets' codes as the body menu shows them");

inline bool issun(int body)
{
    return body == bodysunlower || body == bodysunupper;
}
inline bool ismoon(int body)
{
    return body == bodymoonlower || body == bodymoonupper;
}
inline bool isplanet(int body)
{
    return body >= bodyvenus && body <= bodysaturn;
}
inline bool isstar(int body) { return body == bodystar; }
// A body code of the menus, 0 to 8.
inline bool isbodycode(int body) { return body >= 0 && body <= bodystar; }
inline bool islowerlimb(int body)
{
    return body == bodysunlower || body == bodymoonlower;
}
inline bool isupperlimb(int body)
{
    return body == bodysunupper || body == bodymoonupper;
}

// The place of a body at an instant, as its ephemeris routine gives it.
struct bodyplace {
    double dec = 0.0;  // declination, degrees
    double gha = 0.0;  // Greenwich hour angle, degrees
    double gast = 0.0; // apparent sidereal time of the routine, degrees
    double ra = 0.0;   // right ascension, degrees
    double hp = 0.0;   // horizontal parallax, arcminutes (0 for a star)
    double sd = 0.0;   // semi-diameter, arcminutes (Sun and Moon only)
    double sha = 0.0;  // sidereal hour angle, degrees (star only)
    double jde = 0.0;  // Julian Ephemeris Day (Sun only)
};

// The place of body `body` (a star: catalogue star `star`) at the UTC
// instant year..second with Delta-T `deltat` (seconds): the Moon's, a
// planet's, a star's, and the Sun's for the Sun and any other code. argset
// is handed to the Moon's routine. With `warn` false the Moon's series
// prints no range warning (a computation the navigator does not see).
bodyplace placeof(int body, int star, int argset, double deltat, int year,
                  int month, int day, int hour, int minute, int second,
                  bool warn = true);

// Intersection of two lines of position. Each line runs through its intercept
// point (lat, lon in degrees) perpendicular to its azimuth zn. The work is
// done in a local plane: y is latitude, x is longitude times k, with k the
// cosine of the mean latitude of the two points. The second point's longitude
// is taken within 180 degrees of the first, so lines across the date line
// intersect correctly.
// Results: fixlat, fixlon (longitude in (-180, 180]), and the plane values k
// and x of the fix (x in the first point's longitude frame). Returns 0 for a
// good intersection; 1 when the lines are (nearly) parallel, in which case the
// fix is the second intercept point and badlop is counted up. The caller
// reports a bad intersection.
int lopfix(double lat1, double lon1, double zn1, double lat2, double lon2,
           double zn2, double& fixlat, double& fixlon, double& k, double& x,
           int& badlop);

// The smaller angle between two azimuths, 0 to 180 degrees.
double azdiff(double zn1, double zn2);

// Apparent lunar distance between the centres, degrees: the measured distance
// with index correction and semi-diameters. limb < 1.5 (or exactly 1.5) is the
// near limb of the Moon (add the Moon's semi-diameter), above 1.5 the far limb
// (subtract it); for the Sun as second body (sunsd > 0) the Sun's
// semi-diameter is added as well. ic, sdmoon and sunsd in arcminutes.
double ldapparent(double ldmeas, double ic, double sdmoon, double limb,
                  double sunsd);

// A lunar distance as a sextant can measure it: 0 to 180 degrees (false for
// anything else, a value that is not finite included).
bool ldinrange(double ld);

// The most correction cycles that a later lunar pass makes.
constexpr int ldmaxcycles = 10;

// How a later lunar pass goes on after its cycle number `cycle` (counted from
// 1) changed the time by `change` hours. Within the first nine cycles a
// change of more than 0.00014 hour asks for another cycle. After the tenth
// the time is taken as it is: the places are computed at whole seconds, so a
// time that swings by a second is settled; only one that still moved by more
// than two seconds is reported as unsettled.
enum class ldnext { again, settled, unsettled };
ldnext ldcycle(int cycle, double change);

// Hour, minute and second of a time in hours, the seconds rounded (no carry of
// 60 seconds into the minute, negative fields kept as computed).
void hourfields(double t, int& hour, int& minute, int& second);

// Apparent altitude of a body's centre, degrees, from the sextant altitude hs
// (degrees), index correction ic, dip and augmented semi-diameter sda
// (arcminutes): the lower limb adds the semi-diameter, the upper limb
// subtracts it; planets and stars have none.
double apparentalt(int body, double hs, double ic, double dip, double sda);

// The equation of time e (hours) as shown: signed whole minutes, and the
// seconds, which carry the sign only when there are no whole minutes.
void eotfields(double e, int& minutes, double& seconds);

#endif // FIX_FIXCALC_H
