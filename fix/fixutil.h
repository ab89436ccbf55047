// Small helpers shared by the stages of the fix procedure: the waits and
// lines of the pages, the split of angles for display, and the copying of
// fields between sight records. Internal to the fix folder.
#ifndef FIX_FIXUTIL_H
#define FIX_FIXUTIL_H

#include "fix/fix.h"

// Waits for one character (ENTER); the end of input stops the run.
void waitenter();

// Prints `text` and a line end.
void line(const char* text);

// Whole degrees and decimal minutes of an angle.
void degmin(double x, int& deg, double& min);

// Whole degrees, whole minutes and decimal seconds of an angle.
void degminsec(double x, int& deg, int& min, double& sec);

// A value fit for the pages and their whole-unit conversions: finite and
// at most 1e9 in size.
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
