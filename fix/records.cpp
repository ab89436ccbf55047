// Sight records and their files zuvuruve0x1.txt and zuvuruve0x2.txt, the
// reset dialogue, the EXAMPLE page and the final write.
//
// Reading: the numbers of a file are taken in line order as one stream of
// fields (the line breaks and blanks only separate them); the first field
// that is not a decimal number of its kind stops the read, and it and every
// later field keep the values they had.
//
// Writing: a file is written to a temporary file in the same folder and
// renamed into place, so a failed write never leaves a short file and a
// symbolic link of the user the program runs as is replaced, not followed.
// An existing file that cannot be read or written is left alone, and so is
// anything under the name that is not a regular file, and another user's
// symbolic link (which is not read through either).
#include <cstdarg>
#include <cstdio>
#include <string>

#include "console/console.h"
#include "fix/fix.h"
#include "fix/fixutil.h"
#include "foundations/files/files.h"
#include "foundations/foundations.h"
#include "timescales/timescales.h"

namespace {

const char* const file1 = "zuvuruve0x1.txt";
const char* const file2 = "zuvuruve0x2.txt";
const char* const file0 = "zuvuruve0x0.txt";

// The sight files hold ten short lines; more than this is not read.
const size_t maxfilesize = 65536;

// Field-by-field reader over the text of a sight file.
struct fieldreader {
    const char* p;
    bool ok;
};

void getint(fieldreader& r, int& v)
{
    if (!r.ok) return;
    const char* end;
    int t;
    if (!parseinteger(r.p, t, &end)) {
        r.ok = false;
        return;
    }
    v = t;
    r.p = end;
}

void getdbl(fieldreader& r, double& v)
{
    if (!r.ok) return;
    const char* end;
    double t;
    if (!parsedecimal(r.p, t, &end)) {
        r.ok = false;
        return;
    }
    v = t;
    r.p = end;
}

void appendf(std::string& out, const char* fmt, ...)
{
    char buf[1024];
    va_list ap;
    va_start(ap, fmt);
    int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0) return;
    if (static_cast<size_t>(n) < sizeof buf) {
        out.append(buf, static_cast<size_t>(n));
        return;
    }
    std::string big(static_cast<size_t>(n) + 1, '\0');
    va_start(ap, fmt);
    // The same text again, into a buffer of the length the first call gave.
    (void)std::vsnprintf(&big[0], big.size(), fmt, ap);
    va_end(ap);
    out.append(big.data(), static_cast<size_t>(n));
}

// Lines 1 to 7 of a sight file: date, time, position, body and star,
// sextant altitude, index correction and height of eye.
void headlines(std::string& out, int year, int month, int day,
               const sightrec& r, int star, double ic, double eye)
{
    appendf(out, "%d %d %d \n", year, month, day);
    appendf(out, "%d %d %d \n", r.hour, r.minute, r.second);
    appendf(out, "%d %f \n", r.latdeg, r.latmin);
    appendf(out, "%d %f \n", r.londeg, r.lonmin);
    appendf(out, "%d %d \n", r.body, star);
    appendf(out, "%d %f %d \n", r.hsdeg, r.hsmin, 0);
    appendf(out, "%f %f \n", ic, eye);
}

// Why the file `name` was not read, written or removed (`what`), on
// standard error, once per cause in a run; what was printed before it is
// sent first, so that the line stands after it in a log of both.
void tellcause(const char* name, const char* what, const fileoutcome& o)
{
    (void)conflush();
    filereportcause(name, what, o);
}

// A file not written: the line of the run, and its cause.
void reportnotwritten(const char* name, const fileoutcome& o)
{
    std::printf(" !!! file %s not written\n", name);
    tellcause(name, "not written", o);
}

// Writes a whole record file by a temporary file and a rename. `durable`
// also forces the data to the disk first (a few writes per run; the many
// rewrites of the automatic run skip it, as it would cost most of the run's
// time). A file that could not be written is reported, and the run ends
// with exit code 1.
bool putfile(fixstate& s, const char* name, const std::string& text,
             bool durable)
{
    const fileoutcome o = filereplace(name, text, durable);
    if (o.ok()) return true;
    reportnotwritten(name, o);
    s.writefailed = true;
    return false;
}

// File 1 as created and as rewritten after a reduction (nine lines).
std::string text1(const fixstate& s, const sightrec& r)
{
    std::string t;
    headlines(t, r.year, r.month, r.day, r, r.star, s.set.ic, s.set.eye);
    appendf(t, "%f %f %f \n", s.red.icpt, s.red.zn, s.rec.carriedpi);
    appendf(t, "%f %f \n", s.set.temp, s.set.press);
    return t;
}

// File 2 after a reduction; `created` gives lines 8 and 9 without the blank
// before their line ends, as written when the file is created.
std::string text2(const fixstate& s, const sightrec& r, bool created)
{
    std::string t;
    headlines(t, r.year, r.month, r.day, r, r.star, s.set.ic, s.set.eye);
    appendf(t, created ? "%f %f %f\n" : "%f %f %f \n", s.red.icpt, s.red.zn,
            s.rec.carriedpi);
    appendf(t, created ? "%f %f\n" : "%f %f \n", r.course, r.speed);
    return t;
}

// A file that cannot be read: its line once a run, and its cause.
void warnunreadable(bool& warned, const char* name, const fileoutcome& o)
{
    if (!warned) std::printf(" !!! file %s not readable\n", name);
    warned = true;
    tellcause(name, "not readable", o);
}

// Lines 1 to 8 of a sight file: the working record's fields, the index
// correction and height of eye into `ic` and `eye`, and the intercept,
// azimuth and carried pi into the shared values.
void readheadlines(fieldreader& r, fixstate& s, double& ic, double& eye)
{
    sightrec& w = s.rec.worksight;
    int unused = 0;
    getint(r, w.year);
    getint(r, w.month);
    getint(r, w.day);
    getint(r, w.hour);
    getint(r, w.minute);
    getint(r, w.second);
    getint(r, w.latdeg);
    getdbl(r, w.latmin);
    getint(r, w.londeg);
    getdbl(r, w.lonmin);
    getint(r, w.body);
    getint(r, w.star);
    getint(r, w.hsdeg);
    getdbl(r, w.hsmin);
    getint(r, unused);
    getdbl(r, ic);
    getdbl(r, eye);
    getdbl(r, s.red.icpt);
    getdbl(r, s.red.zn);
    getdbl(r, s.rec.carriedpi);
}

// Reads file 1 into the working record and the shared values.
void readfile1(fixstate& s, const std::string& text)
{
    fieldreader r{text.c_str(), true};
    readheadlines(r, s, s.set.ic, s.set.eye);
    getdbl(r, s.set.temp);
    getdbl(r, s.set.press);
    // The distance is a sextant reading: one outside 0 to 180 degrees is a
    // damaged field like one that is no number.
    double ld = s.lunar.ldmeas;
    getdbl(r, ld);
    if (r.ok && !ldinrange(ld)) r.ok = false;
    if (r.ok) s.lunar.ldmeas = ld;
    getint(r, s.lunar.side);
}

// Reads file 2 into the working record and the shared values; its index
// correction and height of eye are read over and not used.
void readfile2(fixstate& s, const std::string& text)
{
    fieldreader r{text.c_str(), true};
    double icunused = s.set.ic, eyeunused = s.set.eye;
    readheadlines(r, s, icunused, eyeunused);
    getdbl(r, s.rec.worksight.course);
    getdbl(r, s.rec.worksight.speed);
}

// One character of the reset dialogue.
int resetchar()
{
    int c = conreadchar();
    eofcheck();
    return c;
}

} // namespace

stage doreset(fixstate&)
{
    std::printf("  To RESET files 0x1,0x2 enter: '1' ==>");
    int c = resetchar();
    if (c == 'R' || c == 'r' || c == '1') {
        std::printf(" OK, + RESETTiNG files 0x1 and 0x2.txt\n");
        const fileoutcome one = fileremove(file1);
        if (!one.ok()) {
            std::printf(" !!! file zuvuruve0x1.txt possibly PROTECTED\n");
            tellcause(file1, "not removed", one);
        }
        const fileoutcome two = fileremove(file2);
        if (!two.ok()) {
            std::printf(" !!! file zuvuruve0x2.txt possibly PROTECTED\n");
            tellcause(file2, "not removed", two);
        }
        resetchar(); // the end of the answer line
        std::printf("  To RESET file 0x0 enter: '2' ) ==>");
        c = resetchar();
        if (c == 'X' || c == 'x' || c == '2') {
            std::printf(" OK, + RESETTiNG file 0x0.txt\n");
            const fileoutcome zero = fileremove(file0);
            if (!zero.ok()) {
                std::printf(" !!! file zuvuruve0x0.txt is WRITE PROTECTED\n");
                tellcause(file0, "not removed", zero);
            }
        } else {
            std::printf(" OK, - No RESET of file 0x0.txt\n");
        }
        resetchar();
    } else {
        std::printf(" OK, - No RESET of files 0x0,0x1,0x2.txt\n");
    }
    std::printf("            ... hit ENTER to continue: \n");
    resetchar();
    return stage::Top;
}

stage doload(fixstate& s)
{
    if (!s.automode) s.itercount = 0; // a new start of the dialogue
    const bool one = s.obsno == 1;
    sightrec& stored = one ? s.rec.sight1 : s.rec.sight2;
    s.rec.worksight = stored;
    if (s.automode) return stage::Example;
    const char* const name = one ? file1 : file2;
    bool& warned = one ? s.unreadable1 : s.unreadable2;
    std::string text;
    const fileoutcome got = filereadall(name, text, maxfilesize);
    switch (got.kind) {
    case filekind::missing:
        putfile(s, name, one ? text1(s, stored) : text2(s, stored, true), true);
        break;
    default: warnunreadable(warned, name, got); break;
    case filekind::done:
        if (one)
            readfile1(s, text);
        else
            readfile2(s, text);
        stored = s.rec.worksight;
        if (one) {
            // For their effects only: the range messages of the Delta-T
            // model, and the prediction file made sure of for later years.
            deltatime(s.rec.worksight.year, s.rec.worksight.month);
            if (s.rec.worksight.year > 2020) delta0x(s.rec.worksight.year);
            eofcheck();
        }
        break;
    }
    if (one && s.rec.restore1) {
        // After a failed time correction: what the navigator entered, not
        // the time and position of the failed pass that the file now holds.
        s.rec.restore1 = false;
        copydatetime(s.rec.worksight, s.rec.entered1);
        copyposition(s.rec.worksight, s.rec.entered1);
        stored = s.rec.worksight;
    }
    return stage::Example;
}

stage doexample(fixstate& s)
{
    if (s.obsno == 1) {
        const sightrec& w = s.rec.worksight;
        const char* const tildes =
            " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ ";
        skip(pagelines);
        std::printf(" Astro-Navigation by LUNAR DISTANCE\n\n");
        std::printf(" ~~~~~~~~~~~~+~~ E X A M P L E  ~~~~~~~~~~~~~ \n");
        std::printf(" Year: %d   Month: %d   Day: %d\n\n", w.year, w.month,
                    w.day);
        std::printf(" Time-UTC:  %d h %d min %d sec \n\n", w.hour, w.minute,
                    w.second);
        std::printf(" Latitude:  %d deg %.2f' \n\n", w.latdeg, w.latmin);
        std::printf(" Longitude: %d deg %.2f' \n\n", w.londeg, w.lonmin);
        std::printf(" Sextant viewed: Ha= %d deg %3.2f' \n\n", w.hsdeg, 2.1);
        std::printf(" Sextant calcul. Hc: %d deg %3.2f' \n\n", w.hsdeg, 3.4);
        std::printf(" => Position incorrect by: %6.2f miles \n\n", 5.6);
        std::printf(" => Azimut direction: %6.2f deg \n\n", s.red.zn);
        std::printf("%s\n", tildes);
        std::printf(
            " (With thanks to J. Meeus for 'Astronomical Algorithms',"
            " to P. Bretagnon and G. Francou for VSOP87, to the"
            " authors of the nautical almanac tables and to"
            " S. M. Kudryavtsev for LEA-406)\n");
        std::printf("%s\n", tildes);
        std::printf(" (3 files created: zuvuruve0x0,1,2.txt, for\n");
        std::printf(" Delta-T in years >2020 see file ...0x0.txt)\n");
        std::printf(" \n            ... hit ENTER to continue: \n");
        if (!s.automode) {
            conreadchar();
            eofcheck();
        }
    }
    // Answers typed ahead are not taken for the entry that follows.
    condiscard();
    return stage::Entry;
}

void storesight(fixstate& s)
{
    if (s.obsno == 1) {
        putfile(s, file1, text1(s, s.rec.worksight), !s.automode);
        s.rec.sight1 = s.rec.worksight;
    } else {
        putfile(s, file2, text2(s, s.rec.worksight, false), !s.automode);
        s.rec.sight2 = s.rec.worksight;
    }
}

stage dostore(fixstate& s)
{
    keepresults(s);
    storesight(s);
    return stage::EphemerisPage;
}

stage dofinalwrite(fixstate& s)
{
    s.red.icpt = 0.0;
    s.rec.carriedpi = 0.0;
    const sightrec& w = s.rec.worksight;

    std::string t;
    headlines(t, w.year, w.month, w.day, s.rec.sight1, w.star, s.set.ic,
              s.set.eye);
    appendf(t, "%f %f %f \n", s.red.icpt, s.rec.zn1, s.rec.carriedpi);
    appendf(t, "%f %f \n", s.set.temp, s.set.press);
    appendf(t, "%f %d \n", s.lunar.ldmeas, s.lunar.side);
    std::printf("\n");
    if (putfile(s, file1, t, true))
        std::printf(">> fixed: write zuvuruve0x1.txt \n");

    t.clear();
    headlines(t, w.year, w.month, w.day, s.rec.sight2, w.star, s.set.ic,
              s.set.eye);
    appendf(t, "%f %f %f \n", s.red.icpt, s.rec.zn2, s.rec.carriedpi);
    appendf(t, "%f %f \n", s.rec.sight2.course, s.rec.sight2.speed);
    if (putfile(s, file2, t, true))
        std::printf(">> fixed: write zuvuruve0x2.txt \n");
    return stage::Close;
}
