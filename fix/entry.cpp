// The entry dialogue of one sight: page by page, every answer with the
// remembered value as its default. In automatic mode every page is still
// printed and each prompt takes its default without reading.
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "console/console.h"
#include "fix/fix.h"
#include "fix/fixutil.h"
#include "foundations/foundations.h"
#include "stars/stars.h"
#include "timescales/timescales.h"

namespace {

// The years the date page takes: a year typed outside them is set to the
// nearer limit.
const int firstyear = -1999;
const int lastyear = 5999;
// The years of high precision: for a year outside them the date page warns
// that the results are less precise (Delta-T, which the places depend on,
// is known less well there).
const int precisefirstyear = 1500;
const int preciselastyear = 2500;
// The last year that holds Julian-calendar dates: julday takes dates up to
// 1582-10-04 in the Julian calendar, so the date page notes it for this year
// and every earlier one.
const int julianlastyear = 1582;
// The highest eye above the sea that the page takes, metres.
const double maxeye = 40.0;
// Added to the degrees of the sextant altitude before they are cut to whole
// degrees, so that degrees typed a hair below a whole number (23.999999999)
// count as that whole number.
const double wholedegslack = 0.00000001;

void titleline() { std::printf(" Astro-Navigation by LUNAR DISTANCE \n"); }

void header1(int obsno)
{
    std::printf(" ~~~~~~~~~~~ [%d.] Observation ~~~~~~~~~~~~~ \n\n", obsno);
}

void header2(int obsno)
{
    std::printf(" ~~~~~~~~~~~ [%d.] Observation ~~~~~~~~~~~~~\n\n", obsno);
}

void dateline(const sightrec& w)
{
    std::printf(" Year: %d   Month: %d   Day: %d\n", w.year, w.month, w.day);
}

void timeline(const sightrec& w)
{
    std::printf(" Time-UTC:  %d h %d min %d sec \n", w.hour, w.minute,
                w.second);
}

// Page head with date, time and Delta-T.
void datedeltahead(const fixstate& s)
{
    skip(pagelines);
    titleline();
    header1(s.obsno);
    dateline(s.rec.worksight);
    timeline(s.rec.worksight);
    std::printf(" Delta-T : %.2f sec\n", s.set.deltat);
}

// Page head of the sextant pages: titles, date and time.
void sextanthead(const fixstate& s)
{
    skip(pagelines);
    titleline();
    header2(s.obsno);
    dateline(s.rec.worksight);
    timeline(s.rec.worksight);
}

// Absolute value of a body code without overflow.
int absbody(int b)
{
    if (b >= 0) return b;
    return b == INT_MIN ? INT_MAX : -b;
}

bool bodyaccepted(int obsno, int body)
{
    if (body > bodystar) return false;
    bool moon = ismoon(body);
    return obsno == 1 ? moon : !moon;
}

void bodyecho(int body)
{
    static const char* const echo[] = {
        " => Sun lower rim",
        " => Sun upper rim",
        " => Moon lower rim",
        " => Moon upper rim",
        " => Planet Venus",
        " => Planet Mars",
        " => Planet Jupiter",
        " => Planet Saturn",
        " => Star (see catalog after Sextant-Data)",
    };
    if (isbodycode(body)) std::printf("%s\n", echo[body]);
}

// The body page, shown again until a body of this sight is chosen.
void bodypage(fixstate& s)
{
    sightrec& w = s.rec.worksight;
    int readmode = s.automode;
    for (;;) {
        skip(pagelines);
        header1(s.obsno);
        if (s.obsno == 1)
            std::printf(" Celestial object: Moon\n");
        else
            std::printf(" Celestial object: Sun, Planet or Star\n");
        std::printf("\n");
        if (s.obsno == 2)
            std::printf(" 0=SUN lower rim,    1=UPPER rim of SUN\n");
        if (s.obsno == 1)
            std::printf(" 2=MOON lower rim,   3=UPPER rim of MOON\n");
        if (s.obsno == 2)
            std::printf(" 4=VENUS, 5=MARS 6=JUPITER 7=SATURN 8=*STAR*\n");
        std::printf("\n");
        std::printf("###>  [Default: %d  ]   Input: ", w.body);
        w.body = absbody(parse4nth(readmode, 1, w.body));
        eofcheck();
        bodyecho(w.body);
        if (bodyaccepted(s.obsno, w.body)) break;
        // In automatic mode the default cannot change: a remembered body
        // that this sight does not accept is asked for at the keyboard
        // rather than repeating the page for ever.
        readmode = 0;
    }
    if (isstar(w.body)) {
        w.star = starlist(s.automode, w.star);
        eofcheck();
    }
}

// The working record: sight 1's stored record, or sight 2's with the date,
// time and position of sight 1.
void workrecord(fixstate& s)
{
    sightrec& w = s.rec.worksight;
    if (s.obsno == 1) {
        w = s.rec.sight1;
    } else {
        w = s.rec.sight2;
        copydatetime(w, s.rec.sight1);
        copyposition(w, s.rec.sight1);
    }
}

// Degrees and minutes on one line, defaulting to `deg` and `defmin` (taken as
// they are in automatic mode): `deg` gets the whole degrees, `min` the
// minutes. Returns the degrees as read, before they are cut to a whole number.
double askdegmin(const fixstate& s, int& deg, double& min, double defmin)
{
    double d = deg, m = defmin;
    if (!s.automode) {
        lies2(deg, defmin, d, m);
        eofcheck();
    }
    deg = toint(d);
    min = m;
    return d;
}

// Three whole numbers on one line (date or time), each defaulting to its
// present value.
void askthree(fixstate& s, int& a, int& b, int& c)
{
    std::printf(" [Default: %d %d %d ] Input: ", a, b, c);
    a = parse4nth(s.automode, 1, a);
    b = parse4nth(s.automode, 2, b);
    c = parse4nth(s.automode, 3, c);
    eofcheck();
}

// First page: the date, asked for sight 1 (clamped, with the notes on the
// years of high precision and on Julian-calendar dates).
void datepage(fixstate& s)
{
    sightrec& w = s.rec.worksight;
    skip(pagelines);
    titleline();
    header1(s.obsno);
    if (s.obsno != 1) return;
    std::printf("###> Year: %d   Month: %d   Day: %d\n", w.year, w.month,
                w.day);
    std::printf("                            Year Month Day\n");
    askthree(s, w.year, w.month, w.day);
    if (w.year < firstyear) w.year = firstyear;
    if (w.year > lastyear) w.year = lastyear;
    if (w.year < precisefirstyear || w.year > preciselastyear)
        std::printf(" Year outside the range of high precision!\n");
    if (w.year <= julianlastyear) {
        std::printf("\n Dates before 1582-OCT-5 are JULIAN calender\n");
        conreadchar();
        eofcheck();
    }
}

// Time page: the UTC time, asked for sight 1 and kept in its record; sight 2
// takes sight 1's date and time.
void timepage(fixstate& s)
{
    sightrec& w = s.rec.worksight;
    skip(pagelines);
    if (s.obsno == 2) copydatetime(w, s.rec.sight1);
    titleline();
    header1(s.obsno);
    dateline(w);
    if (s.obsno != 1) {
        copydatetime(s.rec.sight2, s.rec.sight1);
        return;
    }
    std::printf("\n###> Time-UTC:  %d h %d min %d sec \n", w.hour, w.minute,
                w.second);
    std::printf("                            Hour Min. Sec.\n");
    askthree(s, w.hour, w.minute, w.second);
    copydatetime(s.rec.sight1, w);
}

// The earth-conditions dialogue: Delta-T, temperature and pressure in use.
void earthpage(fixstate& s)
{
    double dt, tp, pr;
    int arg;
    earthcon(s.rec.worksight.year, s.set.deltat, s.set.temp, s.set.press,
             s.set.argset, dt, tp, pr, arg);
    eofcheck();
    s.set.deltat = dt;
    s.set.temp = tp;
    s.set.press = pr;
    s.set.argset = arg;
}

// Sidereal time and nutation of the UT instant of the sight (for the
// Ephemerides page), and the Julian Days of the dead-reckoning run.
void sightinstant(fixstate& s)
{
    const sightrec& w = s.rec.worksight;
    const double jdut =
        julday(w.year, w.month, w.day, w.hour, w.minute, w.second);
    s.red.gmst = green0mean(jdut);
    double eps0;
    Nutation(julcent(jdut), s.red.dpsi, s.red.deps, eps0, s.red.eps);
    const sightrec& r = s.rec.sight1;
    s.fix.jdstart = julday(r.year, r.month, r.day, r.hour, r.minute, r.second);
    if (s.obsno != 1) s.fix.jdend = s.fix.jdstart;
}

// Latitude of sight 1; the default minutes carry the sign of the degrees.
// Sets the assumed latitude of both sights; false for a latitude beyond 90
// degrees (after its message and wait).
bool latitudepage(fixstate& s)
{
    sightrec& w = s.rec.worksight;
    std::printf("\n###> Latitude:  %d deg %5.2f' \n", w.latdeg, w.latmin);
    std::printf("                        +-Degree Minute\n");
    double defmin = w.latmin;
    if (w.latdeg > 0)
        defmin = std::fabs(w.latmin);
    else if (w.latdeg < 0)
        defmin = -std::fabs(w.latmin);
    askdegmin(s, w.latdeg, w.latmin, defmin);
    double lat = w.latdeg + w.latmin / 60.0;
    s.fix.pos1lat = lat;
    s.fix.pos2lat = lat;
    if (w.latdeg < 0) w.latmin = -std::fabs(w.latmin);
    if (std::fabs(lat) > 90.0) {
        std::printf("\n!!! ERROR, Latitude=%f\n", lat);
        std::printf(" restart with new position\n");
        s.latituderefused = true;
        conreadchar();
        eofcheck();
        return false;
    }
    return true;
}

// Longitude of sight 1; sets the assumed longitude of both sights.
void longitudepage(fixstate& s)
{
    sightrec& w = s.rec.worksight;
    datedeltahead(s);
    std::printf(" Latitude:  %d deg %5.2f' \n", w.latdeg, w.latmin);
    std::printf("\n###>  Longitude: %d deg %5.2f' \n", w.londeg, w.lonmin);
    std::printf("                        +-Degree Minute\n");
    askdegmin(s, w.londeg, w.lonmin, w.lonmin);
    double lon = lim180(norm360(w.londeg + w.lonmin / 60.0));
    s.fix.pos1lon = lon;
    s.fix.pos2lon = lon;
    if (w.londeg < 0) w.lonmin = -std::fabs(w.lonmin);
}

// Summary of the position: the assumed one of sight 1, the dead-reckoning
// one of sight 2 with its course and speed.
void positionsummary(const fixstate& s)
{
    const sightrec& w = s.rec.worksight;
    datedeltahead(s);
    if (s.obsno == 1) {
        std::printf(" Latitude:  %d deg %5.2f' \n", w.latdeg, w.latmin);
        std::printf(" Longitude: %d deg %5.2f' \n", w.londeg, w.lonmin);
    } else {
        std::printf(" Course: %2.2f  Velocity: %2.2f\n", s.rec.sight2.course,
                    s.rec.sight2.speed);
        std::printf(" DR-Latitude:  %d deg %5.2f' \n", w.latdeg, w.latmin);
        std::printf(" DR-Longitude: %d deg %5.2f' \n", w.londeg, w.lonmin);
    }
}

// Index correction (sight 1).
void icpage(fixstate& s)
{
    skip(pagelines);
    titleline();
    header2(s.obsno);
    std::printf(s.rec.worksight.body == bodymoonupper ? " => Moon upper rim\n"
                                                      : " => Moon lower rim\n");
    std::printf("\n       SEXTANT-Data:\n");
    std::printf("\n###> Index correction(sext) Ic: %.2f' \n", s.set.ic);
    std::printf("                         +-Minutes \n");
    std::printf(" [Default: %.2f  ] Input: ", s.set.ic);
    if (!s.automode) {
        s.set.ic = parsefd(1, s.set.ic);
        eofcheck();
    }
}

// Height of eye: read for sight 1 (clamped to 0 .. maxeye metres), shown for
// sight 2.
void eyepage(fixstate& s)
{
    const sightrec& w = s.rec.worksight;
    sextanthead(s);
    std::printf(" Latitude:  %d deg %5.2f' \n", w.latdeg, w.latmin);
    std::printf(" Longitude: %d deg %5.2f' \n", w.londeg, w.lonmin);
    std::printf(" Index corr. Ic: %.2f'\n", s.set.ic);
    std::printf("\n###> Height of eye: %.2f m \n", s.set.eye);
    if (s.obsno != 1) return;
    std::printf("                         Meters \n");
    std::printf(" [Default: %.2f  ] Input: ", s.set.eye);
    if (!s.automode) {
        s.set.eye = parsefd(1, s.set.eye);
        eofcheck();
    }
    if (s.set.eye < 0.0) s.set.eye = 0.0;
    if (s.set.eye > maxeye) s.set.eye = maxeye;
}

// Sextant altitude, and its decimal value for the reduction.
void sextantpage(fixstate& s)
{
    sightrec& w = s.rec.worksight;
    sextanthead(s);
    std::printf(" Latitude:  %d deg %.2f' \n", w.latdeg, w.latmin);
    std::printf(" Longitude: %d deg %.2f' \n", w.londeg, w.lonmin);
    std::printf(" Indx corr. Ic: %.1f' Height of eye: %.1fm \n", s.set.ic,
                s.set.eye);
    std::printf("\n###> SEXTANT measurement: Hs= %d deg %3.2f'\n", w.hsdeg,
                w.hsmin);
    std::printf("                          +-Degrees  Min.\n");
    const double hdeg = askdegmin(s, w.hsdeg, w.hsmin, w.hsmin);
    s.red.hs = std::floor(hdeg + wholedegslack) + w.hsmin / 60.0;
}

} // namespace

stage doentry(fixstate& s)
{
    workrecord(s);
    datepage(s);
    timepage(s);
    if (s.obsno == 1 && !s.automode) earthpage(s);

    // The position pages: latitude and longitude for sight 1; sight 2 shows
    // the head of the page and takes the assumed position of sight 2.
    datedeltahead(s);
    sightinstant(s);
    if (s.obsno == 1) {
        if (!latitudepage(s)) return stage::Close;
        longitudepage(s);
    } else {
        setposfields(s.rec.worksight, s.fix.pos2lat, s.fix.pos2lon);
    }
    positionsummary(s);

    bodypage(s);
    if (s.obsno == 1) icpage(s);
    eyepage(s);
    sextantpage(s);
    return stage::Reduce;
}
