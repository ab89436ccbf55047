// Reduction of one sight: the place of the body, the corrected sextant
// altitude, the computed altitude, azimuth and intercept; and the pages that
// show them (Result, Final and Ephemerides pages).
#include "fix/fix.h"
#include "fix/fixutil.h"

#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "foundations/foundations.h"
#include "sight/sight.h"
#include "stars/stars.h"
#include "sun/sun.h"

namespace {

// The assumed position of the sight in work.
void assumedpos(const fixstate& s, double& lat, double& lon)
{
    if (s.obsno == 1) {
        lat = s.fix.pos1lat;
        lon = s.fix.pos1lon;
    } else {
        lat = s.fix.pos2lat;
        lon = s.fix.pos2lon;
    }
}

// The reduction's figures cannot be shown or used (corrupted input):
// message, wait, and a new start from sight 1 outside automatic mode.
stage reductionerror(fixstate& s)
{
    std::printf("\n !!! ERROR: sight cannot be reduced, values out of range\n");
    line(" hit ENTER to restart!");
    waitenter();
    s.renewpos = false;
    s.automode = false;
    s.obsno = 1;
    return stage::Top;
}

// Lines 4 to 8 of the Result page (date, time, position, ic and eye).
void printsightheader(const fixstate& s)
{
    const sightrec& w = s.rec.worksight;
    std::printf(" Year: %d   Month: %d   Day: %d\n", w.year, w.month, w.day);
    std::printf(" Time-UTC:  %d h %d min %d sec \n", w.hour, w.minute,
                w.second);
    std::printf(" Latitude:  %d deg %.2f' \n", w.latdeg, w.latmin);
    std::printf(" Longitude: %d deg %.2f' \n", w.londeg, w.lonmin);
    std::printf(" Index corr. Ic: %.2f'  Height of eye: %.2fm \n", s.set.ic,
                s.set.eye);
}

// An altitude line "<text>%d deg %3.2f'".
void printalt(const char* text, double x)
{
    int d;
    double m;
    degmin(x, d, m);
    std::printf("%s%d deg %3.2f'\n", text, d, m);
}

// The star whose GHA the Ephemerides page shows in degrees and decimal
// minutes.
const int polaris = 43;

// Intercepts (nautical miles) from which on the measured values are taken
// as wrong and the page says so instead of the distance: on the result page
// of a sight (1999 miles, some 33 degrees of altitude) and on the final page
// after sailing (999 miles).
const double maxintercept = 1999.0;
const double maxfinalintercept = 999.0;

// The GHA line of the Ephemerides page, named by the body.
void ghaline(const fixstate& s)
{
    static const char* const names[] = {"SUN",   "SUN",  "MOON",    "MOON",
                                        "VENUS", "MARS", "JUPITER", "SATURN"};
    const sightrec& w = s.rec.worksight;
    int d, m;
    double sec, dm;
    degminsec(s.red.gha, d, m, sec);
    if (isbodycode(w.body) && !isstar(w.body)) {
        std::printf(" GHA of %s = %d deg %d' %.2f''\n", names[w.body], d, m,
                    sec);
        return;
    }
    int row = (w.star >= 0 && w.star < STARROWS) ? w.star : STARDUMMY;
    std::printf(" GHA_STAR%.*s", STARNAMEWIDTH, starnames[row]);
    if (w.star == polaris) {
        degmin(s.red.gha, d, dm);
        std::printf("= %d deg %.2f'\n", d, dm);
    } else {
        std::printf("= %d deg %d' %.2f''\n", d, m, sec);
    }
}

// The altitudes and corrections of the Ephemerides page.
void altitudelines(const fixstate& s)
{
    int d1, d2, d3;
    double m1, m2, m3;
    degmin(s.red.ha, d1, m1);
    degmin(s.red.ho, d2, m2);
    degmin(s.red.hc, d3, m3);
    std::printf(" Sext.: Ha=%dd%.1f' Ho=%dd%.1f' Hcalc=%dd%.1f'\n", d1, m1, d2,
                m2, d3, m3);
    std::printf(" S_Correction= %.2f'; Index= %.2f' SDa=%.2f'\n", s.red.corr,
                s.set.ic, s.red.sda);
    std::printf(" Dip= %.2f' Refr= %.2f' HP= %.2f'[max:%.2f]\n", s.red.dip,
                s.red.refr, s.red.par, s.red.hp);
}

} // namespace

stage doreduce(fixstate& s)
{
    sightrec& w = s.rec.worksight;
    if (!s.renewpos) {
        if (s.obsno == 1 && !s.automode) {
            // The navigator has just entered the time of the sights.
            s.rec.entered1 = w;
            s.rec.entered1set = true;
        }
        // Place of the Sun always (its right ascension and JDE serve the
        // Ephemerides page), then that of the body observed.
        const bodyplace sun =
            placeof(bodysunlower, w.star, s.set.argset, s.set.deltat, w.year,
                    w.month, w.day, w.hour, w.minute, w.second);
        const bodyplace p =
            issun(w.body)
                ? sun
                : placeof(w.body, w.star, s.set.argset, s.set.deltat, w.year,
                          w.month, w.day, w.hour, w.minute, w.second);
        s.red.sunra = sun.ra;
        s.red.jde = sun.jde;
        s.red.dec = p.dec;
        s.red.gha = p.gha;
        s.red.gast = p.gast;
        s.red.ra = p.ra;
        s.red.sha = p.sha;
        s.red.hp = p.hp;
        s.red.sd = p.sd;
        if (isstar(w.body))
            (s.obsno == 1 ? s.rec.sight1 : s.rec.sight2).star = w.star;

        double lat, lon;
        assumedpos(s, lat, lon);
        s.red.redlat = lat;
        s.red.redlon = lon;
        double hc;
        HcAz(lat, lon, s.red.dec, s.red.gha, s.red.lha, hc, s.red.zn);
        s.red.ho = std::fabs(BESCHICKUNG(
            1, w.body, lat, s.red.zn, s.red.hs, s.set.ic, s.set.temp,
            s.set.press, s.set.eye, s.red.sd, s.red.hp, s.red.par, s.red.dip,
            s.red.refr, s.red.sda, s.red.corr));
        s.red.ha =
            apparentalt(w.body, s.red.hs, s.set.ic, s.red.dip, s.red.sda);
    }

    // Computed altitude and intercept. After the Renew stage the position
    // and place are those of the last reduction of sight 2, so Hc and the
    // intercept come out as they were.
    HcAz(s.red.redlat, s.red.redlon, s.red.dec, s.red.gha, s.red.lha, s.red.hc,
         s.red.zn);
    s.red.icpt = (s.red.ho - s.red.hc) * 60.0;

    const double shown[] = {s.red.dec,  s.red.gha, s.red.gast, s.red.ra,
                            s.red.sha,  s.red.jde, s.red.ho,   s.red.ha,
                            s.red.hc,   s.red.zn,  s.red.lha,  s.red.icpt,
                            s.red.par,  s.red.dip, s.red.refr, s.red.sda,
                            s.red.corr, s.red.hs,  s.red.sunra};
    for (double v : shown)
        if (!displayable(v)) return reductionerror(s);

    return s.renewpos ? stage::FinalPage : stage::ResultPage;
}

stage doresultpage(fixstate& s)
{
    const sightrec& w = s.rec.worksight;
    skip(pagelines);
    line(" Astro-Navigation by LUNAR DISTANCE ");
    std::printf(" ~~~~~~~~~~~ [%d.] Observation ~~~~~~~~~~~~~\n\n", s.obsno);
    printsightheader(s);
    printalt(" Sextant viewed: Hs= ", s.red.hs);
    printalt(" Sextant appar.: Ha= ", s.red.ha);
    printalt(" Sextant corr. : Ho= ", s.red.ho);

    int d, m;
    double dm, sec;
    degmin(s.red.hc, d, dm);
    if (issun(w.body))
        std::printf(" Sext. calculat: Hc= %d deg %3.2f' SUN_%d\n", d, dm,
                    w.body);
    else if (ismoon(w.body))
        std::printf(" Sext. calculat: Hc= %d deg %3.2f' Moon_%d\n", d, dm,
                    w.body);
    else if (isplanet(w.body))
        std::printf(" Sext. calculat: Hc= %d deg %3.2f' Planet_%d\n", d, dm,
                    w.body);
    else
        std::printf(" Sext. calculat. Hc= %d deg %3.2f' Star_%d\n", d, dm,
                    w.star);
    degminsec(s.red.hc, d, m, sec);
    std::printf("                 Hc= %d deg %d' %.2f''\n", d, m, sec);

    if (s.red.icpt < 0.0)
        std::printf(" ==> Position = %6.2f miles, away from star\n",
                    s.red.icpt);
    else if (s.red.icpt < maxintercept)
        std::printf(" ==> Position = %6.2f miles closer to star\n", s.red.icpt);
    else
        std::printf(" ==> !!!  Error in the measured values !!! \n");
    std::printf(" ==> Azimut   = %6.2f degrees\n", s.red.zn);
    line(" ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~");
    std::printf("     ... hit ENTER to continue ");
    if (!s.automode) waitenter();
    return stage::Store;
}

stage dofinalpage(fixstate& s)
{
    s.renewpos = false;
    skip(pagelines);
    line(" Renewing Position 2 after sailing from Pos. 1");
    line(" Astro-Navigation by LUNAR DISTANCE ");
    std::printf(" ~~~~~~~~~~~ [%d.] Observation FINAL ~~~~~~~~ \n\n", s.obsno);
    printsightheader(s);
    printalt(" Sextant viewed:  Hs= ", s.red.hs);
    printalt(" Sextant appar.:  Ha= ", s.red.ha);
    printalt(" Sextant corr. :  Ho= ", s.red.ho);
    printalt(" Sextant calcul:  Hc= ", s.red.hc);
    std::printf(" Course was: %5.0f  Velocity: %4.2f \n", s.rec.sight2.course,
                s.rec.sight2.speed);
    if (s.red.icpt < 0.0)
        std::printf(" ==> Position = %6.2f miles, away from sun\n", s.red.icpt);
    else if (s.red.icpt < maxfinalintercept)
        std::printf(" ==> Position = %6.2f miles closer to sun\n", s.red.icpt);
    else
        std::printf(" ==> !!!  Error in the measured values !!! \n");
    std::printf(" ==> Azimut   = %6.2f degrees  \n", s.red.zn);
    return stage::Fix;
}

void keepresults(fixstate& s)
{
    if (s.obsno == 1) {
        s.rec.ho1 = s.red.ho;
        s.rec.ha1 = s.red.ha;
        s.rec.zn1 = s.red.zn;
        s.rec.sda1 = s.red.sda;
        s.rec.icpt1 = s.red.icpt;
        s.rec.ret1latdeg = s.rec.worksight.latdeg;
        s.rec.ret1latmin = s.rec.worksight.latmin;
        s.rec.ret1londeg = s.rec.worksight.londeg;
        s.rec.ret1lonmin = s.rec.worksight.lonmin;
    } else {
        s.rec.ho2 = s.red.ho;
        s.rec.ha2 = s.red.ha;
        s.rec.zn2 = s.red.zn;
        s.rec.icpt2 = s.red.icpt;
    }
}

stage doephemerispage(fixstate& s)
{
    const sightrec& w = s.rec.worksight;
    int d, m;
    double sec;
    line("\n EPHEMERIDES of celestial object:");
    std::printf(" ============ JDE = %.7f ============\n", s.red.jde);

    ghaline(s);
    std::printf(" GHA (dec.) = %.8f deg \n", s.red.gha);
    degminsec(s.red.lha, d, m, sec);
    std::printf(" LHA ship  = %d deg %d' %.2f''\n", d, m, sec);
    std::printf(" Declination = %.8f deg\n", s.red.dec);
    degminsec(s.red.dec, d, m, sec);
    std::printf(" Declination = %d deg %d' %.2f''\n", d, m, sec);
    double ra = norm360(s.red.ra);
    std::printf(" Rectascension = %.8f deg \n", ra);
    degminsec(ra / 15.0, d, m, sec);
    std::printf(" Rectascension = %d hour %d m %.2f s\n", d, m, sec);
    if (isstar(w.body)) {
        degminsec(norm360(s.red.sha), d, m, sec);
        std::printf(" SHA (star)= %d deg %d' %.2f'' \n", d, m, sec);
    }
    std::printf(" GAST (appar. Sid.Time) = %.8f deg \n", s.red.gast);
    degminsec(s.red.gast, d, m, sec);
    std::printf(" GAST = 'Aries'         =  %d deg %d' %.2f'' \n", d, m, sec);
    degminsec(s.red.gmst, d, m, sec);
    std::printf(" GMST  (mean Sid.Time)  =  %d deg %d' %.2f'' \n", d, m, sec);

    int em;
    double es;
    eotfields(equ_of_time(w.hour, w.minute, w.second, s.red.gast, s.red.sunra),
              em, es);
    std::printf(" EoT= %dm %.2fs;   DELTA-T = %.2f sec(+-1)\n", em, es,
                s.set.deltat);
    std::printf(" delta_psi=%.2f''; delta_eps=%.2f''\n", s.red.dpsi * 3600.0,
                s.red.deps * 3600.0);
    std::printf(" Ecliptic Obliquity eps=%.8f deg\n", s.red.eps);

    altitudelines(s);
    line(" Precision:+-1'',see: NASA-JPL 'HORIZONS'");
    line(" ==============================================");
    if (s.obsno == 1) s.rec.paralt1 = s.red.par / 60.0;
    return stage::ObservationMenu;
}
