// Small helpers shared by the stages of the fix procedure: the waits and
// lines of the pages, the split of angles for display, and the copying of
// fields between sight records. Internal to the fix folder.
#ifndef FIX_FIXUTIL_H
#define FIX_FIXUTIL_H

#include "fix/fix.h"

// The procedure's numbers.

// Lines of the page separator printed before every page.
constexpr int pagelines = 25;

// The fix has converged when it moves less than this (nautical miles).
constexpr double convergedmiles = 0.1;

// Lunar passes after which the final menu asks again for the choice.
constexpr int maxlunarpasses = 30;

// Whole degrees of fix latitude beyond which the final menu stops the
// automatic continuation.
constexpr int maxautolatdeg = 88;

// Observation menu: the answer of an empty line, the answers after sight 1
// (0 as well as `obsagain1` enters it again) and those after sight 2 (4 and
// above, like 3 and above after sight 1, end the run).
constexpr int obsnone = 999;
constexpr int obsagain1 = 1;
constexpr int obsnext1 = 2;
constexpr int obsagain2 = 0;
constexpr int obsback2 = 1;
constexpr int obsreload2 = 2;
constexpr int obsrenew2 = 3;

// Final menu choices.
constexpr int finalrenew = 0;
constexpr int finalrestart = 1;
constexpr int finaliterate = 4;
constexpr int finallunar = 5;
constexpr int finalstop = 9;

// Waits for one character (ENTER); the end of input stops the run.
void waitenter();

// Prints `text` and a line end.
void line(const char* text);

// Whole degrees and decimal minutes of an angle.
void degmin(double x, int& deg, double& min);

// Whole degrees, whole minutes and decimal seconds of an angle.
void degminsec(double x, int& deg, int& min, double& sec);

// The largest size of a value the pages show: its whole degrees (or other
// whole units) still fit an int (up to about 2.1e9) exactly.
constexpr double displaymax = 1.0e9;

// A value fit for the pages and their whole-unit conversions: finite and
// at most displaymax in size.
bool displayable(double x);

// After an error message: waits for ENTER, then a new start from sight 1
// outside automatic mode, with the time correction undone and the lunar
// distance to be asked again.
stage restartcleared(fixstate& s);

// Latitude and longitude fields of a record from a position in decimal
// degrees.
void setposfields(sightrec& w, double lat, double lon);

// The UTC date and time fields of `to` from `from`.
void copydatetime(sightrec& to, const sightrec& from);

// The latitude and longitude fields of `to` from `from`.
void copyposition(sightrec& to, const sightrec& from);

#endif // FIX_FIXUTIL_H
