// The Earth's heliocentric series: the complete VSOP87D series of the Earth.
#include "foundations/foundations.h"
#include "series/series.h"
#include "series/vsop87d.h"
#include "series/vsop87d_earth.h"

namespace {
// Radians to degrees, formed as 180 divided by pi (57.29577951308232).
const double degperrad = 180.0 / 3.141592653589793;
} // namespace

// The longitude sum lifted by whole turns when negative, but not reduced from
// above: past one turn the result exceeds 360 degrees.
double Learth(double tau)
{
    double S[6];
    double s = vsopsum(earthL, earthLcount, 6, tau, S);
    return norm2pi(s) * degperrad;
}

// The latitude series reaches only the fourth power of tau.
double Bearth(double tau)
{
    double S[5];
    double s = vsopsum(earthB, earthBcount, 5, tau, S);
    return s * degperrad;
}

double Rearth(double tau)
{
    double S[6];
    return vsopsum(earthR, earthRcount, 6, tau, S);
}

bool earthtable(char coord, const seriesterm*& rows, const int*& counts,
                int& npow)
{
    switch (coord) {
    case 'L':
        rows = earthL;
        counts = earthLcount;
        npow = 6;
        return true;
    case 'B':
        rows = earthB;
        counts = earthBcount;
        npow = 5;
        return true;
    case 'R':
        rows = earthR;
        counts = earthRcount;
        npow = 6;
        return true;
    default: return false;
    }
}
