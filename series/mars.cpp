// The heliocentric series of Mars: the complete VSOP87D series of Mars.
#include "foundations/foundations.h"
#include "series/series.h"
#include "series/vsop87d.h"
#include "series/vsop87d_mars.h"

namespace {
// Radians to degrees (180/pi as a double).
const double degperrad = 57.29577951308232;
} // namespace

// The longitude sum reduced into one turn by its fraction of a turn.
double Lmars(double tau)
{
    double S[6];
    double v = vsopsum(marsL, marsLcount, 6, tau, S);
    return trunc2(v) * degperrad;
}

// The latitude is signed and not reduced.
double Bmars(double tau)
{
    double S[6];
    double v = vsopsum(marsB, marsBcount, 6, tau, S);
    return v * degperrad;
}

double Rmars(double tau)
{
    double S[6];
    return vsopsum(marsR, marsRcount, 6, tau, S);
}

bool marstable(char coord, const seriesterm*& rows, const int*& counts,
               int& npow)
{
    switch (coord) {
    case 'L':
        rows = marsL;
        counts = marsLcount;
        npow = 6;
        return true;
    case 'B':
        rows = marsB;
        counts = marsBcount;
        npow = 6;
        return true;
    case 'R':
        rows = marsR;
        counts = marsRcount;
        npow = 6;
        return true;
    default: return false;
    }
}
