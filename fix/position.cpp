// The position-line fix: the renewed position, the two intercept points, the
// intersection of the lines of position and the LUNAR RESULT page.
#include "fix/fix.h"
#include "fix/fixutil.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "foundations/foundations.h"
#include "sight/sight.h"
#include "stars/stars.h"
#include "sun/sun.h"

namespace {

// The whole degrees of the fix latitude are compared with this: 90 of them
// (a fix at a pole) make the page ask for another position estimate.
const double polelatdeg = 89.9;

// An intercept point at a pole or a fix that cannot be computed: message,
// wait, and a new start with the time correction and the distance cleared.
stage fixerror(fixstate& s)
{
    std::printf("\n !!! ERROR: Latitude1/2 > 89= %f %f\n", s.fix.pos1lat,
                s.fix.pos2lat);
    line(" restart the program!");
    return restartcleared(s);
}

void printresult(const fixstate& s, int riseh, int risem, int seth, int setm,
                 int azrise, int azset, int dusk)
{
    const sightrec& w = s.rec.worksight;
    int d, m;
    double dm, sec;
    skip(pagelines);
    line("   Astro-Navigation by  LUNAR DISTANCE");
    line(" ~~~~~~~~~~~~~~~ LUNAR RESULT ~~~~~~~~~~~~~");
    std::printf(" Year: %d   Month: %d   Day: %d\n", w.year, w.month, w.day);
    std::printf(" ==> TIME-UTC: %dh %dm %ds, Delta_T: %.2f\n", w.hour, w.minute,
                w.second, s.set.deltat);
    std::printf(" JulianDay [incl.Delta_T]= %.7f\n", s.red.jde);
    std::printf(" Temperature= %.1fC  Pressure= %.1fhPa\n", s.set.temp,
                s.set.press);
    if (toint(s.rec.icpt2) == 0)
        std::printf(" SUN_R/S(Az)=%dh%dm(%d) %dh%dm(%d) D~%dm\n", riseh, risem,
                    azrise, seth, setm, azset, dusk);
    switch (s.rec.sight2.body) {
    case bodysunlower:
    case bodysunupper:
        std::printf(" MOON: SDa= %.2f', Lunar Distance to SUN\n", s.rec.sda1);
        break;
    case bodyvenus:
        std::printf(" MOON: SDa= %.2f', Planet= Venus\n", s.rec.sda1);
        break;
    case bodymars:
        std::printf(" MOON: SDa= %.2f', Planet= Mars\n", s.rec.sda1);
        break;
    case bodyjupiter:
        std::printf(" MOON: SDa= %.2f', Planet= Jupiter\n", s.rec.sda1);
        break;
    case bodysaturn:
        std::printf(" MOON: SDa= %.2f', Planet= Saturn\n", s.rec.sda1);
        break;
    case bodystar: {
        int row = (w.star >= 0 && w.star < STARROWS) ? w.star : STARDUMMY;
        std::printf(" MOON: SDa= %.2f', Star=%.*s \n", s.rec.sda1,
                    STARNAMEWIDTH, starnames[row]);
        break;
    }
    default: break;
    }
    if (s.lunar.ldloop > 0) {
        degmin(s.lunar.ldmeas, d, dm);
        std::printf(" Lunar Dist. measured = %d deg %.1f'\n", d, dm);
        degminsec(s.lunar.ldtrue, d, m, sec);
        std::printf(" Lunar Dist. (Almanac)= %d deg %d' %.2f''\n", d, m, sec);
        degminsec(s.lunar.ldclear, d, m, sec);
        std::printf(" LUNAR DIST. CLEARED  = %d deg %d' %.2f''\n", d, m, sec);
    }
    std::printf(" Final Position Error = %5.2f naut. miles\n", s.fix.fixerr);
    if (s.fix.fixerr > 10.0 * std::abs(90 - s.rec.sight1.hsdeg))
        line(" ?? Displacement too big, St. Hilaire?");
    std::printf("\n");
    const bool conv = std::fabs(s.fix.fixerr) < convergedmiles;
    line(conv ? " ==> POSITION has CONVERGED:"
              : " ==> Approximate POSITION Fixed:");
    int latd;
    double latm;
    degmin(s.fix.fixlat, latd, latm);
    std::printf("    Latitude  = %4d deg %5.2f' \n", latd, latm);
    degmin(s.fix.fixlon, d, dm);
    std::printf("    Longitude = %4d deg %5.2f' \n", d, dm);
    if (conv) line(" This is actual POSITION, deviat.< 0.1nm");
    if (std::abs(latd) > polelatdeg)
        line(" !!! Position-estimate should be changed !!!");
    if (s.badlop != 0) {
        line(" !!! Observations not independent !!!");
        line(" !!! Result probably not good !!!");
    }
    std::printf("\n");
}

} // namespace

stage dorenew(fixstate& s)
{
    if (!s.ldsolved) {
        return stage::LunarPass;
    }
    // Dead reckoning from the position of sight 1 to the time of the sights,
    // along the course and speed of sight 2's record.
    const double lat = s.rec.ret1latdeg + s.rec.ret1latmin / 60.0;
    const double lon = s.rec.ret1londeg + s.rec.ret1lonmin / 60.0;
    const sightrec& r = s.rec.sight1;
    const double jd =
        julday(r.year, r.month, r.day, r.hour, r.minute, r.second);
    verspos(jd, jd, s.rec.sight2.speed, s.rec.sight2.course, lat, lon,
            s.fix.drlat, s.fix.drlon);
    setposfields(s.rec.worksight, s.fix.drlat, s.fix.drlon);
    s.renewpos = true;
    return stage::Reduce;
}

stage dofix(fixstate& s)
{
    s.rec.icpt2 = s.red.icpt;
    s.rec.zn2 = s.red.zn;

    // The intercept points: each intercept laid off from the renewed
    // position along its azimuth.
    shiftpos(0, s.rec.icpt1, 0, 0, 0, 0, s.fix.drlat, s.fix.drlon, 0.0,
             s.rec.zn1, s.fix.pos1lat, s.fix.pos1lon);
    shiftpos(0, s.rec.icpt2, 0, 0, 0, 0, s.fix.drlat, s.fix.drlon, 0.0,
             s.rec.zn2, s.fix.pos2lat, s.fix.pos2lon);
    if (!displayable(s.fix.pos1lat) || !displayable(s.fix.pos2lat) ||
        !displayable(s.fix.pos1lon) || !displayable(s.fix.pos2lon) ||
        std::abs(toint(s.fix.pos1lat)) > 89 ||
        std::abs(toint(s.fix.pos2lat)) > 89)
        return fixerror(s);

    double k, x;
    if (lopfix(s.fix.pos1lat, s.fix.pos1lon, s.rec.zn1, s.fix.pos2lat,
               s.fix.pos2lon, s.rec.zn2, s.fix.fixlat, s.fix.fixlon, k, x,
               s.badlop)) {
        std::printf("\n");
        line("!!! ERROR 4, bad intersection of position lines!");
        waitenter();
    }
    // Distance from the renewed position to the fix, in the fix's plane;
    // the renewed position is taken within 180 degrees of longitude of the
    // first intercept point, in whose frame the plane x of the fix lies.
    const double drlon =
        s.fix.pos1lon + lim180(norm360(s.fix.drlon - s.fix.pos1lon));
    s.fix.fixerr = bestver(1, s.fix.drlat, drlon * k, s.fix.fixlat, x, k);
    if (!displayable(s.fix.fixlat) || !displayable(s.fix.fixlon) ||
        !displayable(s.fix.fixerr))
        return fixerror(s);
    setposfields(s.rec.worksight, s.fix.fixlat, s.fix.fixlon);

    int riseh, risem, seth, setm, azrise, azset, dusk;
    const sightrec& w = s.rec.worksight;
    suntime(w.year, w.month, w.day, s.fix.fixlon, s.fix.fixlat, riseh, risem,
            seth, setm, azrise, azset, dusk);
    printresult(s, riseh, risem, seth, setm, azrise, azset, dusk);
    s.badlop = 0;
    return stage::FinalMenu;
}
