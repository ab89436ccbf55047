// The heliocentric series of Saturn: the complete VSOP87D series of Saturn.
#include "foundations/foundations.h"
#include "series/series.h"
#include "series/vsop87d.h"
#include "series/vsop87d_saturn.h"

namespace {
// Radians to degrees (180/pi as a double).
const double degperrad = 57.29577951308232;
} // namespace

// The longitude sum reduced into one turn by its fraction of a turn.
double Lsaturn(double tau)
{
    double S[6];
    double v = vsopsum(saturnL, saturnLcount, 6, tau, S);
    return trunc2(v) * degperrad;
}

// The latitude is signed and not reduced.
double Bsaturn(double tau)
{
    double S[6];
    double v = vsopsum(saturnB, saturnBcount, 6, tau, S);
    return v * degperrad;
}

double Rsaturn(double tau)
{
    double S[6];
    return vsopsum(saturnR, saturnRcount, 6, tau, S);
}

bool saturntable(char coord, const seriesterm*& rows, const int*& counts,
                 int& npow)
{
    switch (coord) {
    case 'L':
        rows = saturnL;
        counts = saturnLcount;
        npow = 6;
        return true;
    case 'B':
        rows = saturnB;
        counts = saturnBcount;
        npow = 6;
        return true;
    case 'R':
        rows = saturnR;
        counts = saturnRcount;
        npow = 6;
        return true;
    default: return false;
    }
}
