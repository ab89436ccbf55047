// The lunar pass: the lunar-distance dialogue, the clearing of the measured
// distance and the correction of the time of the sights.
#include "fix/fix.h"
#include "fix/fixutil.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "foundations/foundations.h"
#include "sight/sight.h"

namespace {

// Hours of time per degree of lunar distance: the Moon moves about half a
// degree an hour against the stars.
const double hoursperdeg = 1.8;
// A first pass that clears to a distance this far from the computed one
// takes the apparent distance instead.
const double fallbackdeg = 2.0;
// Azimuth difference beyond which the distance cannot be cleared.
const double azlimit = 150.0;
// The corrected time may lie at most this far from the entered time (hours).
const double runaway = 12.0;
// Nor beyond this many hours (more than a century) from the start of the
// day, whatever time was entered.
const double maxhours = 1.0e6;
// The side of the second body is read from the change of the computed
// distance over this many minutes after the time of the sights, or before
// it where the minute field cannot hold that many more.
const int trendminutes = 10;
// The warning flag for the places of that trend: a computation the navigator
// does not see prints no range warning from the Moon's series.
const bool trendwarns = false;

// The instant of the places of a lunar pass: the date of the sight and the
// time in work.
struct ldinstant {
    int year, month, day, hour, minute, second;
};

// The geocentric distance of the Moon and the second body, and the
// semi-diameter that the clearing adds for the second body (the Sun's; 0 for
// a planet or a star).
struct ldplaces {
    double dist;
    double sd2;
};

// The places of both bodies at the instant `at`. With `warn` false the
// Moon's series prints no range warning.
ldplaces placesat(const fixstate& s, const ldinstant& at, bool warn = true)
{
    const int body2 = s.rec.sight2.body;
    const bodyplace moon =
        placeof(bodymoonlower, 0, s.set.argset, s.set.deltat, at.year, at.month,
                at.day, at.hour, at.minute, at.second, warn);
    const bodyplace other =
        placeof(body2, s.rec.sight2.star, s.set.argset, s.set.deltat, at.year,
                at.month, at.day, at.hour, at.minute, at.second, warn);
    return {LDist(moon.dec, other.dec, moon.ra, other.ra),
            issun(body2) ? other.sd : 0.0};
}

// The side of the second body: the Moon moves east among the stars, so the
// distance shrinks when the body lies east of the Moon (+1) and grows when
// it lies west (-1). This is the sign the time correction needs, wherever
// the two are seen in the sky. The trend is taken over the ten minutes
// after the time of the sights (the ephemerides carry the minute over into
// the hours); where the minute field cannot hold ten more (a minute typed
// or stored near the largest whole number), over the ten minutes before
// it. It is a computation of its own: it prints nothing.
int sideofbody(const fixstate& s, const ldinstant& at)
{
    const bool later = at.minute <= INT_MAX - trendminutes;
    ldinstant other = at;
    other.minute += later ? trendminutes : -trendminutes;
    const double dist = placesat(s, other, trendwarns).dist;
    const bool shrinks = later ? dist < s.lunar.ldtrue : s.lunar.ldtrue < dist;
    return shrinks ? 1 : -1;
}

// The distance dialogue: limb, side and the measured distance. Returns false
// after the azimuth error (the pass then ends).
bool lddialogue(fixstate& s, const ldinstant& at)
{
    std::printf("\n");
    line(" ==> Enter LUNAR DISTANCE now:\n");
    line(" Which Limb of Moon? 1=NEAR 2=FAR:");
    lies1(0, s.lunar.limb, s.lunar.limb);
    eofcheck();

    if (azdiff(s.rec.zn1, s.rec.zn2) >= azlimit) {
        std::printf("\n !!! ERROR: Diff. Azimut1,2 too big: %f %f\n", s.rec.zn1,
                    s.rec.zn2);
        line(" hit ENTER to restart!");
        waitenter();
        return false;
    }
    s.lunar.side = sideofbody(s, at);
    s.lunar.sideoffered = s.lunar.side;
    line(s.lunar.side == 1 ? " Star or Planet  is  EAST  of MOON!"
                           : " Star or Planet  is  WEST  of MOON!");
    waitenter();

    line(" To which side of Moon? 1=EAST 2=WEST:");
    double answer;
    lies1(0, s.lunar.side == 1 ? 1.0 : 2.0, answer);
    eofcheck();
    s.lunar.side = answer > 1.5 ? -1 : 1;
    std::printf("\n");

    if (issun(s.rec.sight2.body)) line(" for SUN always NEAR limb assumed!\n");

    // The distance is asked again until it is one a sextant can show.
    double deg, min;
    for (;;) {
        line(" LUNAR DISTANCE = degrees  minutes:");
        std::printf("###> ");
        int d;
        double dm;
        degmin(s.lunar.ldmeas, d, dm);
        lies2(d, dm, deg, min);
        eofcheck();
        const double ld = std::fabs(deg + min / 60.0);
        if (ldinrange(ld)) {
            s.lunar.ldmeas = ld;
            break;
        }
        line(" !!! lunar distance must lie between 0 and 180 degrees");
    }
    std::printf(" ok, LD_limb= %.0f deg %.2f'\n\n", deg, min);
    waitenter();
    return true;
}

// The corrected time cannot be used: message with its usual cause, wait,
// new start from sight 1 outside automatic mode, with the time correction
// undone, the date, time and position the navigator entered offered again
// and the distance asked again. A side answer other than the side offered
// turns every correction the wrong way; with the side offered (which is
// right) what remains is a wrong number or a wrong choice in the entry.
stage timeerror(fixstate& s)
{
    line(" !!! ERROR: time correction failed");
    if (s.lunar.side != s.lunar.sideoffered)
        line(
            " !!! Usual cause: a wrong answer EAST/WEST; enter again and keep "
            "the side offered");
    else
        line(
            " !!! Usual cause: the lunar distance or an altitude typed wrong, "
            "or the wrong limb or body; enter again");
    s.rec.restore1 = s.rec.entered1set;
    return restartcleared(s);
}

// One correction cycle: clears the measured distance and corrects the time
// t0 into t1 in proportion to its difference from the computed distance.
// Returns false when the corrected time cannot be used.
bool correctcycle(fixstate& s, double sd2, double tref)
{
    lunarvalues& l = s.lunar;
    l.ldapp = ldapparent(l.ldmeas, s.set.ic, s.rec.sda1, l.limb, sd2);
    l.ldclear = Lunaclear(l.ldapp, s.rec.ho1, s.rec.ho2, s.rec.ha1, s.rec.ha2,
                          s.rec.zn1, s.rec.zn2, s.rec.paralt1, s.fix.pos1lat);
    if (!s.ldsolved && std::fabs(l.ldclear - l.ldtrue) > fallbackdeg)
        l.ldclear = l.ldapp;
    l.t1 = l.t0 - l.side * hoursperdeg * (l.ldclear - l.ldtrue);

    if (!s.ldentered) {
        std::printf(" LDclear=%.4f LDtrue=%.4f[deg]\n", l.ldclear, l.ldtrue);
        std::printf(" Time new/old[h]: t1=%.4f t0=%.4f\n", l.t1, l.t0);
        s.ldentered = true;
    }
    // A wrong side answer makes the correction run away; stop before the
    // hour leaves any sensible range.
    if (!std::isfinite(l.t1) || std::fabs(l.t1 - tref) > runaway ||
        std::fabs(l.t1) > maxhours)
        return false;
    return true;
}

// First pass: the corrected time goes into sight 1 at once and both sights
// are reduced again, from the entry of sight 1. `dt` is the correction.
stage firstresult(fixstate& s, const ldinstant& at, double dt)
{
    s.rec.sight1.hour = at.hour;
    s.rec.sight1.minute = at.minute;
    s.rec.sight1.second = at.second;
    s.ldsolved = true;
    s.obsno = 1;
    const int dh = toint(dt);
    const int dmin = toint((dt - dh) * 60.0);
    std::printf(" Time corrected by %d hours %d min\n", dh, dmin);
    std::printf(" NEW TIME = %d hours %d min %d sec\n", s.rec.sight1.hour,
                s.rec.sight1.minute, s.rec.sight1.second);
    line("\n ITERATION starts, press ENTER ....");
    s.automode = true;
    waitenter();
    return stage::Entry;
}

// Later passes: the corrected time becomes the stored time of both sights.
stage laterresult(fixstate& s, const ldinstant& at)
{
    if (s.lunar.t1 < 0.0) {
        line("\n !!! Warning: new hour t1 negativ!");
        waitenter();
    }
    sightrec& r = s.rec.sight1;
    r.year = at.year;
    r.month = at.month;
    r.day = at.day;
    hourfields(s.lunar.t1, r.hour, r.minute, r.second);
    copydatetime(s.rec.sight2, r);
    s.automode = true;
    s.obsno = 1;
    return stage::Top;
}

} // namespace

stage dolunarpass(fixstate& s)
{
    s.lunarpass++;
    s.lunar.ldloop = 0;

    const sightrec& w = s.rec.worksight;
    ldinstant at{w.year, w.month, w.day, w.hour, w.minute, w.second};
    s.lunar.t0 = at.hour + at.minute / 60.0 + at.second / 3600.0;
    const sightrec& e = s.rec.entered1;
    const double tref = s.rec.entered1set
                            ? e.hour + e.minute / 60.0 + e.second / 3600.0
                            : s.lunar.t0;
    skip(pagelines);

    double t0cycle;
    for (;;) {
        const ldplaces now = placesat(s, at);
        s.lunar.ldtrue = now.dist;
        if (!s.ldentered && !lddialogue(s, at)) {
            s.automode = false;
            s.obsno = 1;
            return stage::Top;
        }
        if (!correctcycle(s, now.sd2, tref)) return timeerror(s);

        // The places of the next cycle are computed at the corrected time.
        t0cycle = s.lunar.t0;
        s.lunar.t0 = s.lunar.t1;
        double ds;
        degminsec(s.lunar.t1, at.hour, at.minute, ds);
        at.second = toint(ds);

        if (!s.ldsolved) break;
        s.lunar.ldloop++;
        const ldnext next = ldcycle(s.lunar.ldloop, s.lunar.t1 - t0cycle);
        if (next == ldnext::again) continue;
        if (next == ldnext::unsettled)
            line(" !!! time not settled after 10 cycles");
        break;
    }

    if (!s.ldsolved) return firstresult(s, at, s.lunar.t1 - t0cycle);
    return laterresult(s, at);
}
