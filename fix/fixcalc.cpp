// Pure computing helpers of the fix procedure: the intersection of the lines
// of position, the lunar-distance arithmetic of the time correction, and the
// altitude and time fields of the pages.
#include "fix/fixcalc.h"

#include <cmath>

#include "foundations/foundations.h"
#include "moon/moon.h"
#include "planets/planets.h"
#include "stars/stars.h"
#include "sun/sun.h"

namespace {

// Slope given to a line of position that runs east-west.
const double eastwest = 9999.0;
// Lines whose azimuths differ by less than this sine are parallel.
const double parallel = 0.01;
// The time has settled when a cycle changes it by no more than this (hours).
const double settled = 0.00014;
// The change of a later pass's last cycle (hours) beyond which the time is
// reported as not settled.
const double unsettledlast = 2.0 / 3600.0;

} // namespace

bodyplace placeof(int body, int star, int argset, double deltat, int year,
                  int month, int day, int hour, int minute, int second,
                  bool warn)
{
    bodyplace p;
    if (ismoon(body)) {
        (warn ? mooneph : moonephquiet)(argset, deltat, year, month, day, hour,
                                        minute, second, p.dec, p.gha, p.gast,
                                        p.ra, p.hp, p.sd);
    } else if (isplanet(body)) {
        planeteph(body, deltat, year, month, day, hour, minute, second, p.dec,
                  p.gha, p.gast, p.ra, p.hp);
    } else if (isstar(body)) {
        // The star routine hands the star number back unchanged and does not
        // read its first argument.
        starseph(0, star, deltat, year, month, day, hour, minute, second, p.dec,
                 p.gha, p.gast, p.ra, p.sha);
    } else {
        suneph(deltat, year, month, day, hour, minute, second, p.dec, p.gha,
               p.gast, p.ra, p.hp, p.sd, p.jde);
    }
    return p;
}

int lopfix(double lat1, double lon1, double zn1, double lat2, double lon2,
           double zn2, double& fixlat, double& fixlon, double& k, double& x,
           int& badlop)
{
    const int b1 = angcheck(zn1);
    const int b2 = angcheck(zn2);
    const double m1 = b1 ? eastwest : tand(zn1 - 90.0);
    const double m2 = b2 ? eastwest : tand(zn2 - 90.0);

    const double y1 = lat1, y2 = lat2;
    k = cosd((y1 + y2) / 2.0);
    // The second point within 180 degrees of longitude of the first.
    const double lon2u = lon1 + lim180(norm360(lon2 - lon1));
    const double x1 = lon1 * k;
    const double x2 = lon2u * k;

    double y;
    int bad = 0;
    if (std::fabs(sind(zn1 - zn2)) < parallel) {
        bad = 1;
        badlop++;
        y = y2;
        x = x2;
    } else if (b1 && !b2) {
        y = y1;
        x = (y1 - y2) * m2 + x2;
    } else if (b2 && !b1) {
        y = y2;
        x = (y2 - y1) * m1 + x1;
    } else {
        y = (m2 * y2 - m1 * y1 + x1 - x2) / (m2 - m1);
        x = (y - y1) * m1 + x1;
    }
    fixlat = y;
    fixlon = lim180(norm360(x / k));
    return bad;
}

double azdiff(double zn1, double zn2)
{
    double d = std::fabs(std::fmod(zn1 - zn2, 360.0));
    if (d > 180.0) d = 360.0 - d;
    return d;
}

double ldapparent(double ldmeas, double ic, double sdmoon, double limb,
                  double sunsd)
{
    double d = ic / 60.0 + ldmeas;
    if (limb <= 1.5)
        d += sdmoon / 60.0; // near limb
    else
        d -= sdmoon / 60.0; // far limb
    return d + sunsd / 60.0;
}

bool ldinrange(double ld) { return ld >= 0.0 && ld <= 180.0; }

ldnext ldcycle(int cycle, double change)
{
    const double moved = std::fabs(change);
    if (cycle < ldmaxcycles && moved > settled) return ldnext::again;
    if (cycle >= ldmaxcycles && moved > unsettledlast) return ldnext::unsettled;
    return ldnext::settled;
}

void hourfields(double t, int& hour, int& minute, int& second)
{
    hour = toint(t);
    double f = (t - hour) * 60.0;
    minute = toint(f);
    second = toint((f - minute) * 60.0 + 0.5);
}

double apparentalt(int body, double hs, double ic, double dip, double sda)
{
    // The apparent altitude is that of the body's centre: the lower limb lies
    // a semi-diameter below it, the upper limb a semi-diameter above.
    double m = 0.0;
    if (islowerlimb(body)) m = 1.0;
    if (isupperlimb(body)) m = -1.0;
    return hs + ic / 60.0 - dip / 60.0 + m * sda / 60.0;
}

void eotfields(double e, int& minutes, double& seconds)
{
    int ih, imr, isr;
    double dm, ds;
    cxangle(e, ih, minutes, imr, isr, dm, ds);
    seconds = (60.0 * e - minutes) * 60.0;
    if (minutes != 0) seconds = std::fabs(seconds);
}
