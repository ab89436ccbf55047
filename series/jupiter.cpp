// The heliocentric series of Jupiter: the complete VSOP87D series of Jupiter.
#include "foundations/foundations.h"
#include "series/series.h"
#include "series/vsop87d.h"
#include "series/vsop87d_jupiter.h"

namespace {
// Radians to degrees (180/pi as a double).
const double degperrad = 57.29577951308232;
} // namespace

// The longitude sum reduced into one turn by its fraction of a turn.
double Ljupiter(double tau)
{
    double S[6];
    double v = vsopsum(jupiterL, jupiterLcount, 6, tau, S);
    return trunc2(v) * degperrad;
}

// The latitude is signed and not reduced.
double Bjupiter(double tau)
{
    double S[6];
    double v = vsopsum(jupiterB, jupiterBcount, 6, tau, S);
    return v * degperrad;
}

double Rjupiter(double tau)
{
    double S[6];
    return vsopsum(jupiterR, jupiterRcount, 6, tau, S);
}

bool jupitertable(char coord, const seriesterm*& rows, const int*& counts,
                  int& npow)
{
    switch (coord) {
    case 'L':
        rows = jupiterL;
        counts = jupiterLcount;
        npow = 6;
        return true;
    case 'B':
        rows = jupiterB;
        counts = jupiterBcount;
        npow = 6;
        return true;
    case 'R':
        rows = jupiterR;
        counts = jupiterRcount;
        npow = 6;
        return true;
    default: return false;
    }
}
