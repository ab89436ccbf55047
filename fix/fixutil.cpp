// Small helpers shared by the stages of the fix procedure.
#include "fix/fixutil.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "foundations/foundations.h"

void waitenter()
{
    // The character read is dropped; only the wait matters, and eofcheck right after it ends the
    // process if input has run out.
    conreadchar();
    eofcheck();
}

void line(const char* text) { std::printf("%s\n", text); }

stage restartcleared(fixstate& s)
{
    // The wait comes first, so the error message stays on screen until ENTER; the cleared flags
    // then make Top restart sight 1 by hand and ask the lunar distance again.
    waitenter();
    s.automode = false;
    s.ldsolved = false;
    s.ldentered = false;
    s.obsno = 1;
    return stage::Top;
}

void degmin(double x, int& deg, double& min)
{
    int im, imr, isr;
    double ds;
    // Only the whole degrees and decimal minutes from cxangle are kept; its other outputs are
    // discarded.
    cxangle(x, deg, im, imr, isr, min, ds);
}

void degminsec(double x, int& deg, int& min, double& sec)
{
    int imr, isr;
    double dm;
    cxangle(x, deg, min, imr, isr, dm, sec);
}

void setposfields(sightrec& w, double lat, double lon)
{
    degmin(lat, w.latdeg, w.latmin);
    degmin(lon, w.londeg, w.lonmin);
}

void copydatetime(sightrec& to, const sightrec& from)
{
    to.year = from.year;
    to.month = from.month;
    to.day = from.day;
    to.hour = from.hour;
    to.minute = from.minute;
    to.second = from.second;
}

void copyposition(sightrec& to, const sightrec& from)
{
    to.latdeg = from.latdeg;
    to.latmin = from.latmin;
    to.londeg = from.londeg;
    to.lonmin = from.lonmin;
}

bool displayable(double x)
{
    // NaN and infinities fail the isfinite test; 2.5e9 fails the size test, since its whole part
    // would not fit an int.
    return std::isfinite(x) && std::fabs(x) <= displaymax;
}
