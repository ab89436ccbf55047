// The heliocentric series of Venus: the complete VSOP87D series of Venus.
#include "foundations/foundations.h"
#include "series/series.h"
#include "series/vsop87d.h"
#include "series/vsop87d_venus.h"

namespace {
// Radians to degrees (180/pi as a double).
const double degperrad = 57.29577951308232;
} // namespace

// The longitude sum reduced into one turn by its fraction of a turn.
double Lvenus(double tau)
{
    double S[6];
    double v = vsopsum(venusL, venusLcount, 6, tau, S);
    return trunc2(v) * degperrad;
}

// The latitude is signed and not reduced.
double Bvenus(double tau)
{
    double S[6];
    double v = vsopsum(venusB, venusBcount, 6, tau, S);
    return v * degperrad;
}

double Rvenus(double tau)
{
    double S[6];
    return vsopsum(venusR, venusRcount, 6, tau, S);
}

bool venustable(char coord, const seriesterm*& rows, const int*& counts,
                int& npow)
{
    switch (coord) {
    case 'L':
        rows = venusL;
        counts = venusLcount;
        npow = 6;
        return true;
    case 'B':
        rows = venusB;
        counts = venusBcount;
        npow = 6;
        return true;
    case 'R':
        rows = venusR;
        counts = venusRcount;
        npow = 6;
        return true;
    default: return false;
    }
}
