// The Delta-T prediction file zuvuruve0x0.txt in the working directory:
// created with default contents when it is missing, read back and
// interpolated at every call. The navigator may edit it; once it exists it is
// never rewritten.
#include "timescales/timescales.h"

#include "console/console.h"
#include "foundations/files/files.h"
#include "foundations/foundations.h"

#include <cstdio>
#include <string>

namespace {

const char deltatfile[] = "zuvuruve0x0.txt";

// Public page of Delta-T observations and predictions (IERS Rapid Service /
// Prediction Centre), named in the explanatory text of the file.
const char deltaturl[] = "https://maia.usno.navy.mil/products/deltaT";

const int maxpairs = 40;

// The most that is read of the file: far more than 40 pairs and the
// explanatory text need; bytes beyond it count as the end of the file, so
// that an enormous file (or a link to one that never ends) costs no more
// than an ordinary one.
const size_t maxfilebytes = 65536;

// The default contents: 21 rows from the built-in model, 2020 .. 3000 with a
// step growing by 5 years per row, then the explanatory text.
std::string defaultcontents()
{
    std::string text;
    char line[80];
    int year = 2020;
    for (int k = 1; k <= 21; ++k) {
        year += 5 * (k - 1);
        if (year > 3000) year = 3000;
        std::snprintf(line, sizeof line, "    %d   %.1f \n", year,
                      deltatime(year, 1));
        text += line;
    }
    text += "  'YEAR'  'DELTA_T(seconds)' \n\n";
    text += " DELTA_T = TT-UT1 is obtained (after year 2020)\n";
    text += " from THIS FILE via local quadratic interpolation,\n";
    text += " and then entered into this program - \n\n";
    text += " Data given by UKHO in 2021 (also see JPL-DE441),\n";
    text += std::string(" up to year 2500, see: ") + deltaturl + "\n";
    text += " (beyond that by quadratic extrapolation).\n";
    text += " You may change the entries of the file as you like,\n";
    text += " but YEARS must be between 2020 and 3000. -\n";
    text += " If the file gets corrupted, just erase it completely,\n";
    text += " the program next time will rebuild it in original form.\n";
    return text;
}

bool isspacechar(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' ||
           c == '\r';
}

// Why the file was not read or written (`what`), on standard error once
// per cause in a run, after what was printed before it.
void tellcause(const char* what, const fileoutcome& o)
{
    (void)conflush();
    filereportcause(deltatfile, what, o);
}

int wrongsequence(int year)
{
    std::printf("??? zuvuruve0x0.txt:\n? wrong sequence:%d\n", year);
    conreadchar();
    return 0;
}

} // namespace

double delta0x(int year)
{
    if (year > 3000) return 0.0;

    // Created only where nothing at all stands under the name; once it
    // exists it is only read.
    std::string text;
    fileoutcome got = filereadall(deltatfile, text, maxfilebytes);
    if (got.kind == filekind::missing) {
        // Another run that made it just now (exists) is no failure.
        const fileoutcome made =
            filecreatenew(deltatfile, defaultcontents(), true);
        if (!made.ok()) tellcause("not written", made);
        got = filereadall(deltatfile, text, maxfilebytes);
    }
    // A file that cannot be read is passed over; only standard error says
    // why.
    if (!got.ok() && got.kind != filekind::missing)
        tellcause("not readable", got);
    if (!got.ok()) return 0.0;

    // Row 0 and row 1 are fixed; the file's first pair goes to row 1 (its
    // year still counts for the stop rule), its later pairs to rows 2 and up.
    // A number that cannot be read leaves the previous one in place, so a
    // failed read repeats the last row; such repeats are marked as not read.
    int years[maxpairs + 1];
    double values[maxpairs + 1];
    bool yearread[maxpairs + 1];
    int yr = 0;
    double val = 0.0;
    int n = 0;
    const char* pos = text.c_str();
    while (yr < 3000 && n < maxpairs) {
        const char* end;
        bool fresh = false;
        if (parseinteger(pos, yr, &end)) {
            pos = end;
            fresh = true;
            if (parsedecimal(pos, val, &end)) {
                pos = end;
                while (isspacechar(*pos)) ++pos;
            }
        }
        ++n;
        years[n] = yr;
        values[n] = val;
        yearread[n] = fresh;
        years[0] = 2010;
        values[0] = 66.1;
        years[1] = 2020;
        values[1] = 69.36;
    }

    int previous = 2020;
    for (int p = 1; p <= n - 1; ++p) {
        // A year below the one before it is out of order; so is a year read
        // from the file that repeats the one before it, which would make the
        // parabola through the two undefined.
        if (years[p] < previous ||
            (p >= 2 && yearread[p] && years[p] == years[p - 1]))
            return wrongsequence(previous);
        previous = years[p];
        if (years[p] <= year && year <= years[p + 1]) {
            if (years[p - 1] == years[p] || years[p] == years[p + 1])
                return wrongsequence(previous);
            double xs[4] = {0.0, static_cast<double>(years[p - 1]),
                            static_cast<double>(years[p]),
                            static_cast<double>(years[p + 1])};
            double ys[4] = {0.0, values[p - 1], values[p], values[p + 1]};
            double y, spread;
            quadipolb(xs, ys, 3, static_cast<double>(year), y, spread);
            return y;
        }
    }
    return 0.0;
}
