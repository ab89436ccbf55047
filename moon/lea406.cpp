// The LEA-406b lunar series: geocentric ecliptic longitude, latitude and
// distance of the Moon, summed over the compiled-in term table.
//
// The text table is converted to numbers once, on the first call (from any
// thread): each term row is scanned into its amplitudes, its phases in
// radians and the coefficients of its argument polynomial, formed from its
// multipliers. Every call then evaluates the argument of each term and adds
// its Fourier part and (when their amplitudes are positive) its two Poisson
// parts to the sum of its section, term by term in row order.
#include "moon/moon.h"

#include "foundations/foundations.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace {

// The fundamental arguments: a0 in degrees, a1..a4 in arcseconds per Julian
// century to the power, of T in Julian centuries from J2000.0 (TDB).
const double leaargs[15][5] = {
    {252.25090552, 538101628.688982, -0.0192789, 0.00000639, 0}, // Mercury
    {181.97980085, 210664136.433548, 0.0059381, -0.00000627, 0}, // Venus
    {100.46645683, 129597742.283429, -0.0204411, -0.00000523,
     0}, // Earth-Moon barycentre
    {355.43299958, 68905077.493988, 0.0094264, -0.00001043, 0}, // Mars
    {34.35151874, 10925660.377991, -0.3060378, 0.00005706,
     0.000004667}, // Jupiter
    {50.0774443, 4399609.855732, 0.7561614, -0.00016618,
     -0.000011484},                                                  // Saturn
    {314.05500511, 1542481.193933, -0.0175083, 0.00002156, 0},       // Uranus
    {304.34866548, 786550.320744, 0.0021103, -0.00000895, 0},        // Neptune
    {125.04455501, -6967919.3631, 6.3602, 0.007625, -0.00003586},    // Omega
    {297.85019547, 1602961601.209, -6.3706, 0.006593, -0.00003169},  // D
    {357.52910918, 129596581.0481, -0.5532, 0.000136, -0.00001149},  // l'
    {134.96340251, 1717915923.2178, 31.8792, 0.051635, -0.0002447},  // l
    {93.27209062, 1739527262.8478, -12.7512, -0.001037, 0.00000417}, // F
    {0, 5028.82, 1.112022, 0.0000773, -0.00002353},                  // p_A
    {218.31664563, 1732564372.3047, -5.279, 0.006665,
     -0.00005522}, // mean longitude of the Moon
};

// The argument (index into leaargs) of each multiplier of a term row, in
// row order: l, l', F, D, Omega, Mercury .. Neptune, p_A.
const int leaargof[14] = {11, 10, 12, 9, 8, 0, 1, 2, 3, 4, 5, 6, 7, 13};

// Time offsets in days: 40 s and 28 s.
const double dt40 = 0.000462962962962963;
const double dt28 = 0.00032407407407407406;

// Skips blanks; returns the start of the next field (or end).
inline const char* skipblanks(const char* p, const char* end)
{
    while (p < end && (*p == ' ' || *p == '\t')) p++;
    return p;
}

// A field ends at a blank, at the row's terminator or at the end of the row.
inline bool fieldend(const char* p, const char* end)
{
    return p == end || *p == ' ' || *p == '\t' || *p == '\0';
}

// An integer field: optional minus sign and decimal digits, ending at a
// blank or at the end of the row. Returns the end of the field, or null
// when no such field starts at p.
const char* scaninteger(const char* p, const char* end, int& value)
{
    std::from_chars_result r = std::from_chars(p, end, value);
    if (r.ec != std::errc() || !fieldend(r.ptr, end)) return nullptr;
    return r.ptr;
}

// Exact powers of ten: every one of them up to 1e22 is a double.
const double pow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                          1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                          1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// A decimal field: optional minus sign, digits, optionally a point and more
// digits, ending at a blank or at the end of the row; converted to the
// nearest double. The table's numbers have at most 15 significant digits:
// their digits form an integer below 2^53 and the value is that integer
// divided by a power of ten, both exact doubles, so the one rounded division
// gives the nearest double, as a full decimal conversion would. Any other
// form goes to the full conversion.
const char* scandecimal(const char* p, const char* end, double& value)
{
    const char* q = p;
    bool negative = false;
    if (q < end && *q == '-') {
        negative = true;
        q++;
    }
    unsigned long long m = 0;
    int digits = 0, decimals = 0;
    bool point = false;
    for (; q < end; q++) {
        if (*q >= '0' && *q <= '9') {
            if (digits < 19) m = m * 10 + static_cast<unsigned>(*q - '0');
            digits++;
            if (point) decimals++;
        } else if (*q == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits > 0 && digits <= 15 && fieldend(q, end)) {
        double v = static_cast<double>(m) / pow10[decimals];
        value = negative ? -v : v;
        return q;
    }
    std::from_chars_result r =
        std::from_chars(p, end, value, std::chars_format::general);
    if (r.ec != std::errc() || !fieldend(r.ptr, end)) return nullptr;
    return r.ptr;
}

// Converts the term rows of the text table into leanumtab: the scan of
// leaterm, the phases to radians, and the argument polynomial summed over
// the multipliers in row order and scaled to radians. These steps depend on
// the row alone, so doing them once gives every call the same doubles as
// converting each row at every call.
void leaconvert(leanumtab& tab)
{
    const int first[3] = {leafirstr, leafirstv, leafirstu};
    const int rows[3] = {leanr, leanv, leanu};
    int n = 0;
    for (int s = 0; s < 3; s++) {
        tab.first[s] = n;
        for (int row = first[s]; row < first[s] + rows[s]; row++) {
            // Every row of the compiled-in table scans completely (its tests
            // check so); a row that did not is left out of its section.
            int seq, mult[14];
            double amp[3], phase[3];
            if (leaterm(leatab[row], seq, mult, amp, phase) != 21) continue;
            leanum& e = tab.term[n++];
            for (int j = 0; j < 3; j++) {
                e.amp[j] = amp[j];
                e.phase[j] = phase[j] * DEG_TO_RAD;
            }
            double th[5] = {0, 0, 0, 0, 0};
            for (int k = 0; k < 14; k++) {
                // A zero multiplier adds an exact zero: skipping it changes
                // nothing in the sums.
                if (mult[k] == 0) continue;
                const double* a = leaargs[leaargof[k]];
                for (int j = 0; j < 5; j++) th[j] += mult[k] * a[j];
            }
            e.theta[0] = th[0] * DEG_TO_RAD;
            for (int j = 1; j < 5; j++) e.theta[j] = th[j] * ARCSEC_TO_RAD;
        }
        tab.count[s] = n - tab.first[s];
    }
}

// Sum of the terms of one section: the cosine form for the distance,
// the sine form for longitude and latitude.
double leasection(const leanum* term, int count, bool cosine, double T,
                  double t)
{
    double sum = 0;
    for (int i = 0; i < count; i++) {
        const double* amp = term[i].amp;
        const double* phase = term[i].phase;
        const double* th = term[i].theta;
        double theta =
            (((th[4] * T + th[3]) * T + th[2]) * T + th[1]) * T + th[0];
        if (cosine) {
            sum += amp[0] * std::cos(phase[0] + theta);
            if (amp[1] > 0) sum += amp[1] * t * std::cos(phase[1] + theta);
            if (amp[2] > 0) sum += amp[2] * t * t * std::cos(phase[2] + theta);
        } else {
            sum += amp[0] * std::sin(phase[0] + theta);
            if (amp[1] > 0) sum += amp[1] * t * std::sin(phase[1] + theta);
            if (amp[2] > 0) sum += amp[2] * t * t * std::sin(phase[2] + theta);
        }
    }
    return sum;
}

} // namespace

const leanumtab& leanumbers()
{
    // The table lives in static storage (no allocation); the initialisation
    // of the function-local flag runs the conversion exactly once, and any
    // other thread arriving meanwhile waits for it to finish.
    static leanumtab tab;
    static const bool converted = (leaconvert(tab), true);
    (void)converted;
    return tab;
}

int leaterm(const char* row, int& seq, int mult[14], double amp[3],
            double phase[3])
{
    // The scan never reads past the row's width; the terminator after the
    // row's text ends the last field.
    const char* end = row + leatabwidth;
    const char* p = row;
    for (int k = 0; k < 21; k++) {
        p = skipblanks(p, end);
        if (k < 15) {
            int v = 0;
            const char* q = scaninteger(p, end, v);
            if (!q) return k;
            if (k == 0)
                seq = v;
            else
                mult[k - 1] = v;
            p = q;
        } else {
            double v = 0;
            const char* q = scandecimal(p, end, v);
            if (!q) return k;
            if (k < 18)
                amp[k - 15] = v;
            else
                phase[k - 18] = v;
            p = q;
        }
    }
    return 21;
}

double leatdb(double jde)
{
    double dt;
    if (jde >= 2195773.5 && jde <= 2720304.5)
        dt = 0;
    else if (jde > 2999498.5)
        dt = dt40;
    else if (jde > 2720304.5)
        dt = (jde - 2720304.5) * dt40 / (2999498.5 - 2720304.5);
    else
        dt = (jde - 2195773.5) * -dt28 / (1903773.5 - 2195773.5);
    return jde + dt;
}

bool learange(double tdb)
{
    if (tdb < 625673.5 || tdb > 2816787.5) {
        std::printf(
            " the input epoch is outside the time interval\n"
            " where the LEA406b series are precise.\n");
        std::printf(" range 625674..2816787, tdb[1]]=%.1f\n", tdb);
        return true;
    }
    return false;
}

namespace {

// The series at the adjusted time tdb, without the range check.
void leaseries(double tdb, double& lambda, double& beta, double& delta)
{
    double T = julcent(tdb);
    double t = T / 10;

    const double* m = leaargs[14];
    double v0 = (((m[4] * T + m[3]) * T + m[2]) * T + m[1]) * T + 3600 * m[0];

    // The periodic longitude terms are summed on their own and the secular
    // longitude (about 1e10 arcseconds a few centuries from J2000) is added
    // last: summing the small terms into that large value would round each
    // of them to its last place and lose up to about 1e-4 arcsecond.
    const leanumtab& tab = leanumbers();
    const leanum* r0 = tab.term + tab.first[0];
    const leanum* v1 = tab.term + tab.first[1];
    const leanum* u2 = tab.term + tab.first[2];
    double r = leasection(r0, tab.count[0], true, T, t);
    double v = leasection(v1, tab.count[1], false, T, t) + v0;
    double u = leasection(u2, tab.count[2], false, T, t);

    v = dmodx(v * ARCSEC_TO_RAD, TWO_PI);
    u = dmodx(u * ARCSEC_TO_RAD, TWO_PI);
    lambda = norm360(180 * v / PI_SHORT);
    beta = 180 * u / PI_SHORT;
    delta = r;
}

} // namespace

void LEA406(double jde, double& lambda, double& beta, double& delta)
{
    double tdb = leatdb(jde);
    learange(tdb);
    leaseries(tdb, lambda, beta, delta);
}

void LEA406quiet(double jde, double& lambda, double& beta, double& delta)
{
    leaseries(leatdb(jde), lambda, beta, delta);
}
