// Angle arithmetic, calendar, interpolation, text tables and number rules.
#include "foundations/foundations.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool isblankchar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
           c == '\r';
}

bool isdigitchar(char c) { return c >= '0' && c <= '9'; }

} // namespace

// ---------------------------------------------------------------------------
// Number conversion rules
// ---------------------------------------------------------------------------

int toint(double x)
{
    if (std::isnan(x)) return 0;
    if (x >= 2147483647.0) return INT_MAX;
    if (x <= -2147483648.0) return INT_MIN;
    return static_cast<int>(x); // truncates toward zero
}

bool parsedecimal(const char* text, double& value, const char** end)
{
    if (end) *end = text;
    if (!text) return false;
    const char* p = text;
    while (isblankchar(*p)) ++p;
    const char* start = p;
    if (*p == '+' || *p == '-') ++p;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
    int digits = 0;
    while (isdigitchar(*p)) {
        ++p;
        ++digits;
    }
    if (*p == '.') {
        ++p;
        while (isdigitchar(*p)) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0) return false;
    if (*p == 'e' || *p == 'E') {
        const char* q = p + 1;
        if (*q == '+' || *q == '-') ++q;
        if (isdigitchar(*q)) {
            while (isdigitchar(*q)) ++q;
            p = q;
        }
    }
    // Convert exactly the accepted characters: the C conversion would read
    // no further on decimal text, but copy when the text goes on so that a
    // following character can never be taken in.
    double v;
    const size_t len = static_cast<size_t>(p - start);
    if (len < 128) {
        char buf[128];
        std::memcpy(buf, start, len);
        buf[len] = '\0';
        v = std::strtod(buf, nullptr);
    } else {
        char* buf = static_cast<char*>(std::malloc(len + 1));
        if (!buf) return false;
        std::memcpy(buf, start, len);
        buf[len] = '\0';
        v = std::strtod(buf, nullptr);
        std::free(buf);
    }
    if (std::isinf(v)) return false; // overflow: no number
    value = v;
    if (end) *end = p;
    return true;
}

bool parseinteger(const char* text, int& value, const char** end)
{
    if (end) *end = text;
    if (!text) return false;
    const char* p = text;
    while (isblankchar(*p)) ++p;
    bool neg = false;
    if (*p == '+' || *p == '-') {
        neg = (*p == '-');
        ++p;
    }
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) return false;
    if (!isdigitchar(*p)) return false;
    long long mag = 0; // saturates at 2^31 before it could overflow
    while (isdigitchar(*p)) {
        if (mag <= 2147483648LL) mag = mag * 10 + (*p - '0');
        ++p;
    }
    long long v = neg ? -mag : mag;
    if (v > INT_MAX) v = INT_MAX;
    if (v < INT_MIN) v = INT_MIN;
    value = static_cast<int>(v);
    if (end) *end = p;
    return true;
}

// ---------------------------------------------------------------------------
// Angle arithmetic and degree trigonometry
// ---------------------------------------------------------------------------

double norm360(double x)
{
    if (x < 0) {
        double a = std::fabs(x);
        x = -(a - std::floor(a / 360.0) * 360.0);
        // For magnitudes beyond about 2^61 the rounded quotient can leave a
        // remainder far outside one turn; take the exact remainder there so
        // that the lift below stays a step or two.
        if (x < -720.0) x = -std::fmod(a, 360.0);
    }
    while (x < 0) x = x + 360.0;
    return x - std::floor(x / 360.0) * 360.0;
}

double lim180(double x)
{
    if (x > 180.0) return x - 360.0;
    return x;
}

namespace {

// Lifting a negative x by one turn rounds the exact sum x + 2pi to the grid
// of the binade that sum falls in. While successive sums stay in one binade
// [2^(e-1), 2^e) of magnitude and the turn is no tie on that grid, every
// addition adds the same amount: the turn rounded to the binade's ulp. A run
// of such additions is taken as one exact multiplication and addition.
struct LiftStep {
    double
        step[64]; // rounded turn for sums in the binade [2^(e-1), 2^e); 0: none
    double low[64]; // 2^(e-1), the binade's lower end
    LiftStep()
    {
        for (int e = 0; e < 64; ++e) {
            const double u = std::ldexp(1.0, e - 1 - 52);
            const double r = std::fmod(TWO_PI, u);
            double s = 0;
            if (r != u * 0.5) { // ties would alternate with the grid parity
                s = TWO_PI - r;
                if (r > u * 0.5) s = s + u;
            }
            step[e] = s;
            low[e] = std::ldexp(1.0, e - 1);
        }
    }
};

// e such that 2^(e-1) <= a < 2^e, for a normal positive a (as frexp gives).
inline int binade(double a)
{
    std::uint64_t bits;
    std::memcpy(&bits, &a, sizeof bits);
    return static_cast<int>((bits >> 52) & 0x7ff) - 1022;
}

} // namespace

double norm2pi(double x)
{
    if (!(x < 0)) return x; // non-negative and NaN pass unchanged
    if (x < -0x1p56) {
        // Here an added turn no longer changes x and the lift would never
        // end: lift the exact remainder instead. -inf gives NaN.
        if (std::isinf(x)) return std::numeric_limits<double>::quiet_NaN();
        x = std::fmod(x, TWO_PI);
        while (x < 0) x = x + TWO_PI;
        return x;
    }
    // Built on first use, so that no order of static initialisation matters.
    static const LiftStep lift;
    while (x < -64.0) {
        const double a = -x;
        const int e = binade(a);
        const double lo = lift.low[e];
        const double s = lift.step[e];
        if (s > 0) {
            // Whole additions whose exact sums keep a magnitude of at least
            // lo, less a margin of two that covers the rounding of the count,
            // are done as one exact multiplication and addition.
            const double room = (a - lo) - TWO_PI;
            if (room > 0) {
                const double n = std::floor(room / s) - 1.0;
                if (n > 0) x = x + n * s;
            }
        }
        // Single additions until x leaves the binade.
        do {
            x = x + TWO_PI;
        } while (x < 0 && -x >= lo);
    }
    while (x < 0) x = x + TWO_PI;
    return x;
}

double trunc2(double x)
{
    const double q = x / TWO_PI;
    return (q - std::floor(q)) * TWO_PI;
}

double dmodx(double a, double b)
{
    const double m = std::fabs(b);
    const double s = (a < 0) ? -1.0 : 1.0;
    double r = s * ((s * a) - std::floor((s * a) / m) * m);
    if (r < 0) r = r + m;
    return r;
}

double cost(double x) { return std::cos(norm2pi(x)); }

double sind(double x) { return std::sin(DEG_TO_RAD * x); }
double cosd(double x) { return std::cos(DEG_TO_RAD * x); }
double tand(double x) { return std::tan(DEG_TO_RAD_LOW * x); }

int angcheck(double az)
{
    const double a = norm360(az);
    if (std::fabs(a - 180.0) < 0.1) return 999;
    if (std::fabs(norm360(a - 180.0) - 180.0) < 0.1) return 999;
    return 0;
}

int truncit(double x)
{
    if (x < 0) return toint(x - 0.5);
    return toint(x);
}

int roundit(double x)
{
    if (x < 0) return toint(x - 0.5);
    return toint(x + 0.5);
}

double angdec(int d, int m, int s)
{
    const double sign = (d < 0 || m < 0 || s < 0) ? -1.0 : 1.0;
    const double ad = std::fabs(static_cast<double>(d));
    const double am = std::fabs(static_cast<double>(m));
    const double as = std::fabs(static_cast<double>(s));
    return sign * (ad + (as / 3600.0 + am / 60.0));
}

// ---------------------------------------------------------------------------
// Julian Day and sexagesimal split
// ---------------------------------------------------------------------------

double julday(int year, int month, int day, int hour, int minute, int second)
{
    const double f =
        (static_cast<double>(hour) + static_cast<double>(minute) / 60.0 +
         static_cast<double>(second) / 3600.0) /
        24.0;
    double y = year;
    double m = month;
    if (m < 3) {
        y = static_cast<double>(year) - 1.0;
        m = static_cast<double>(month) + 12.0;
    }
    const double a = std::floor(y / 100.0);
    const double b = 2.0 - a + std::floor(a / 4.0);
    double j0 = std::floor(365.25 * (y + 4716.0)) +
                std::floor(30.6001 * (m + 1.0)) + static_cast<double>(day) -
                1524.5;
    if (j0 > 2299160.0) j0 = j0 + b;
    return j0 + f;
}

void cxangle(double x, int& ideg, int& imin, int& iminr, int& isecr,
             double& dmin, double& dsec)
{
    const int s = (x < 0) ? -1 : 1;
    const double a = std::fabs(x);
    const int i = toint(a);
    const double md = (a - i) * 60.0;
    const int j = toint(md);
    const double sd = (md - j) * 60.0;
    ideg = s * i;
    imin = s * j;
    iminr = s * toint(md + 0.5);
    isecr = s * toint(sd + 0.5);
    dmin = s * md;
    dsec = s * sd;
}

// ---------------------------------------------------------------------------
// Three-point interpolation
// ---------------------------------------------------------------------------

double quadipola(double x1, double y1, double x2, double y2, double x3,
                 double y3, double x)
{
    const double l1 = ((x - x2) * (x - x3)) / ((x1 - x2) * (x1 - x3));
    const double l2 = ((x - x1) * (x - x3)) / ((x2 - x1) * (x2 - x3));
    const double l3 = ((x - x2) * (x - x1)) / ((x3 - x1) * (x3 - x2));
    return (l1 * y1 + l2 * y2) + l3 * y3;
}

void quadipolb(const double xs[], const double ys[], int /*n*/, double x,
               double& y, double& spread)
{
    y = quadipola(xs[1], ys[1], xs[2], ys[2], xs[3], ys[3], x);
    spread = static_cast<double>(toint(std::fabs(ys[1] - ys[3])));
}

// ---------------------------------------------------------------------------
// Text tables and field readers
// ---------------------------------------------------------------------------

namespace {

const int FIELDMAX = 100; // field buffer, terminator included

// Field copied straight from the table (no row copy).
int intfield(texttab tab, int width, int row, int col1, int col2)
{
    char field[FIELDMAX];
    int len = col2 - col1 + 1;
    if (len < 0) len = 0;
    if (len > FIELDMAX - 1) len = FIELDMAX - 1;
    const char* src = texttabrow(tab, width, row) + col1;
    std::memcpy(field, src, static_cast<size_t>(len));
    field[len] = '\0';
    int v = 0;
    if (!parseinteger(field, v)) v = 0;
    return v;
}

// Field copied out of a copy of the row that ends with a terminator at
// column `width`; the copy never reads beyond that terminator.
double floatfield(texttab tab, int width, int row, int col1, int col2)
{
    char rowbuf[161];
    const char* src = texttabrow(tab, width, row);
    std::memcpy(rowbuf, src, static_cast<size_t>(width));
    rowbuf[width] = '\0';
    char field[FIELDMAX];
    int len = col2 - col1 + 1;
    if (col1 < 0 || col1 > width) len = 0;
    if (len < 0) len = 0;
    if (len > FIELDMAX - 1) len = FIELDMAX - 1;
    if (col1 >= 0 && col1 + len > width + 1) len = width + 1 - col1;
    if (len > 0) std::memcpy(field, rowbuf + col1, static_cast<size_t>(len));
    field[len] = '\0';
    double v = 0.0;
    if (!parsedecimal(field, v)) v = 0.0;
    return v;
}

} // namespace

int iarr35(texttab tab, int row, int col1, int col2)
{
    return intfield(tab, 35, row, col1, col2);
}
double farr35(texttab tab, int row, int col1, int col2)
{
    return floatfield(tab, 35, row, col1, col2);
}
double yarr35(texttab tab, int row, int col1, int col2)
{
    return floatfield(tab, 35, row, col1, col2);
}
double farr60(texttab tab, int row, int col1, int col2)
{
    return floatfield(tab, 60, row, col1, col2);
}
int subiarr(texttab tab, int row, int col1, int col2)
{
    return intfield(tab, 30, row, col1, col2);
}
