// The lunar pass: the lunar-distance dialogue, the clearing of the measured
// distance and the correction of the time of the sights.
#include "fix/fix.h"
#include "fix/fixutil.h"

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

// The distance dialogue: limb, side and the measured distance. Returns false
// after the azimuth error (the pass then ends).
bool lddialogue(fixstate& s)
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
    if (s.rec.zn1 - s.rec.zn2 > 0.0) {
        line(" Star or Planet  is  EAST  of MOON!");
        s.lunar.side = 1;
    } else {
        line(" Star or Planet  is  WEST  of MOON!");
        s.lunar.side = -1;
    }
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

// The corrected time cannot be used: message, wait, new start from sight 1
// outside automatic mode, with the time correction undone and the distance
// asked again (a wrong side answer is the usual cause).
stage timeerror(fixstate& s)
{
    line(" !!! ERROR: time correction failed");
    return restartcleared(s);
}

} // namespace

stage dolunarpass(fixstate& s)
{
    s.lunarpass++;
    s.lunar.ldloop = 0;

    const sightrec& w = s.rec.worksight;
    const int year = w.year, month = w.month, day = w.day;
    int hour = w.hour, minute = w.minute, second = w.second;
    s.lunar.t0 = hour + minute / 60.0 + second / 3600.0;
    const double tref = s.lunar.tenteredset ? s.lunar.tentered : s.lunar.t0;
    skip(pagelines);

    const int body2 = s.rec.sight2.body;
    double t0cycle;
    for (;;) {
        // Places of the Moon and the second body at the current instant.
        const bodyplace moon =
            placeof(bodymoonlower, 0, s.set.argset, s.set.deltat, year, month,
                    day, hour, minute, second);
        const bodyplace other =
            placeof(body2, s.rec.sight2.star, s.set.argset, s.set.deltat, year,
                    month, day, hour, minute, second);
        s.lunar.ldtrue = LDist(moon.dec, other.dec, moon.ra, other.ra);

        if (!s.ldentered && !lddialogue(s)) {
            s.automode = false;
            s.obsno = 1;
            return stage::Top;
        }

        // Clear the measured distance and correct the time in proportion to
        // its difference from the computed distance.
        s.lunar.ldapp = ldapparent(s.lunar.ldmeas, s.set.ic, s.rec.sda1,
                                   s.lunar.limb, issun(body2) ? other.sd : 0.0);
        s.lunar.ldclear =
            Lunaclear(s.lunar.ldapp, s.rec.ho1, s.rec.ho2, s.rec.ha1, s.rec.ha2,
                      s.rec.zn1, s.rec.zn2, s.rec.paralt1, s.fix.pos1lat);
        if (!s.ldsolved &&
            std::fabs(s.lunar.ldclear - s.lunar.ldtrue) > fallbackdeg)
            s.lunar.ldclear = s.lunar.ldapp;
        s.lunar.t1 = s.lunar.t0 - s.lunar.side * hoursperdeg *
                                      (s.lunar.ldclear - s.lunar.ldtrue);

        if (!s.ldentered) {
            std::printf(" LDclear=%.4f LDtrue=%.4f[deg]\n", s.lunar.ldclear,
                        s.lunar.ldtrue);
            std::printf(" Time new/old[h]: t1=%.4f t0=%.4f\n", s.lunar.t1,
                        s.lunar.t0);
            s.ldentered = true;
        }
        // A wrong side answer makes the correction run away; stop before the
        // hour leaves any sensible range.
        if (!std::isfinite(s.lunar.t1) ||
            std::fabs(s.lunar.t1 - tref) > runaway ||
            std::fabs(s.lunar.t1) > 1.0e6)
            return timeerror(s);

        t0cycle = s.lunar.t0;
        s.lunar.t0 = s.lunar.t1;
        int ih, im;
        double ds;
        degminsec(s.lunar.t1, ih, im, ds);
        hour = ih;
        minute = im;
        second = toint(ds);

        if (!s.ldsolved) break;
        s.lunar.ldloop++;
        const ldnext next = ldcycle(s.lunar.ldloop, s.lunar.t1 - t0cycle);
        if (next == ldnext::again) continue;
        if (next == ldnext::unsettled)
            line(" !!! time not settled after 10 cycles");
        break;
    }

    if (!s.ldsolved) {
        // First pass: the corrected time goes into sight 1 at once and both
        // sights are reduced again.
        s.rec.sight1.hour = hour;
        s.rec.sight1.minute = minute;
        s.rec.sight1.second = second;
        s.ldsolved = true;
        s.obsno = 1;
        const double dt = s.lunar.t1 - t0cycle;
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

    if (s.lunar.t1 < 0.0) {
        line("\n !!! Warning: new hour t1 negativ!");
        waitenter();
    }
    hourfields(s.lunar.t1, hour, minute, second);
    s.rec.sight1.year = year;
    s.rec.sight1.month = month;
    s.rec.sight1.day = day;
    s.rec.sight1.hour = hour;
    s.rec.sight1.minute = minute;
    s.rec.sight1.second = second;
    copydatetime(s.rec.sight2, s.rec.sight1);
    s.automode = true;
    s.obsno = 1;
    return stage::Top;
}
