// The heliocentric series of the Earth, Venus, Mars, Jupiter and Saturn: one
// description per body (its three tables and how its longitude is reduced)
// and one definition of the L, B and R functions that every body shares.
#include "foundations/foundations.h"
#include "series/series.h"
#include "series/vsop87d.h"
#include "series/vsop87d_earth.h"
#include "series/vsop87d_jupiter.h"
#include "series/vsop87d_mars.h"
#include "series/vsop87d_saturn.h"
#include "series/vsop87d_venus.h"

namespace {

// One coordinate's table: its rows, the row count of each power and the
// number of powers.
struct coordseries {
    const seriesterm* rows;
    const int* counts;
    int npow;
};

// One body: its longitude, latitude and distance tables, and the reduction
// of its summed longitude (radians) before it is turned into degrees.
struct bodyseries {
    coordseries L, B, R;
    double (*reduce)(double);
};

// The Earth's longitude is lifted by whole turns when negative but not
// reduced from above (past one turn the result exceeds 360 degrees); the
// planets' longitudes are reduced into one turn by their fraction of a turn.
// The Earth's latitude series reaches only the fourth power of tau.
const bodyseries earth = {{earthL, earthLcount, 6},
                          {earthB, earthBcount, 5},
                          {earthR, earthRcount, 6},
                          norm2pi};
const bodyseries venus = {{venusL, venusLcount, 6},
                          {venusB, venusBcount, 6},
                          {venusR, venusRcount, 6},
                          trunc2};
const bodyseries mars = {{marsL, marsLcount, 6},
                         {marsB, marsBcount, 6},
                         {marsR, marsRcount, 6},
                         trunc2};
const bodyseries jupiter = {{jupiterL, jupiterLcount, 6},
                            {jupiterB, jupiterBcount, 6},
                            {jupiterR, jupiterRcount, 6},
                            trunc2};
const bodyseries saturn = {{saturnL, saturnLcount, 6},
                           {saturnB, saturnBcount, 6},
                           {saturnR, saturnRcount, 6},
                           trunc2};

double sum(const coordseries& c, double tau)
{
    double S[6];
    return vsopsum(c.rows, c.counts, c.npow, tau, S);
}

// Longitude in degrees: the reduced sum times the radian factor.
double longitude(const bodyseries& b, double tau)
{
    return b.reduce(sum(b.L, tau)) * RAD_TO_DEG;
}

// Latitude in signed degrees, not reduced.
double latitude(const bodyseries& b, double tau)
{
    return sum(b.B, tau) * RAD_TO_DEG;
}

// Distance from the Sun in astronomical units.
double distance(const bodyseries& b, double tau) { return sum(b.R, tau); }

bool table(const bodyseries& b, char coord, const seriesterm*& rows,
           const int*& counts, int& npow)
{
    const coordseries* c = coord == 'L'   ? &b.L
                           : coord == 'B' ? &b.B
                           : coord == 'R' ? &b.R
                                          : nullptr;
    if (!c) return false;
    rows = c->rows;
    counts = c->counts;
    npow = c->npow;
    return true;
}

} // namespace

double Learth(double tau) { return longitude(earth, tau); }
double Bearth(double tau) { return latitude(earth, tau); }
double Rearth(double tau) { return distance(earth, tau); }
double Lvenus(double tau) { return longitude(venus, tau); }
double Bvenus(double tau) { return latitude(venus, tau); }
double Rvenus(double tau) { return distance(venus, tau); }
double Lmars(double tau) { return longitude(mars, tau); }
double Bmars(double tau) { return latitude(mars, tau); }
double Rmars(double tau) { return distance(mars, tau); }
double Ljupiter(double tau) { return longitude(jupiter, tau); }
double Bjupiter(double tau) { return latitude(jupiter, tau); }
double Rjupiter(double tau) { return distance(jupiter, tau); }
double Lsaturn(double tau) { return longitude(saturn, tau); }
double Bsaturn(double tau) { return latitude(saturn, tau); }
double Rsaturn(double tau) { return distance(saturn, tau); }

bool earthtable(char coord, const seriesterm*& rows, const int*& counts,
                int& npow)
{
    return table(earth, coord, rows, counts, npow);
}
bool venustable(char coord, const seriesterm*& rows, const int*& counts,
                int& npow)
{
    return table(venus, coord, rows, counts, npow);
}
bool marstable(char coord, const seriesterm*& rows, const int*& counts,
               int& npow)
{
    return table(mars, coord, rows, counts, npow);
}
bool jupitertable(char coord, const seriesterm*& rows, const int*& counts,
                  int& npow)
{
    return table(jupiter, coord, rows, counts, npow);
}
bool saturntable(char coord, const seriesterm*& rows, const int*& counts,
                 int& npow)
{
    return table(saturn, coord, rows, counts, npow);
}
