// Console dialogue: input layer, number-picking readers, prompted readers.
#include "console/console.h"

#include "foundations/foundations.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// ---------------------------------------------------------------------------
// Input layer
// ---------------------------------------------------------------------------

namespace {

char inbuf[4096];
int inpos = 0;
int inlen = 0;
bool sawend = false; // standard input has ended (or failed): never read again
bool ateof = false;  // a read has come back empty because of that
int outerror = 0;    // errno of the first failed flush of standard output

// Refills the buffer; false at end of input or after a read error, which
// is then remembered for good. A non-blocking standard input that has
// nothing queued yet is waited for (poll) and read again: having nothing
// yet is not the end of input.
bool fill()
{
    if (sawend) return false;
    for (;;) {
        const ssize_t r = read(STDIN_FILENO, inbuf, sizeof inbuf);
        if (r > 0) {
            inpos = 0;
            inlen = static_cast<int>(r);
            return true;
        }
        if (r < 0 && errno == EINTR) continue;
        if (r < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A hang-up or an error shows up in the next read.
            pollfd p = {STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, -1) >= 0 || errno == EINTR) continue;
        }
        sawend = true;
        inpos = inlen = 0;
        return false;
    }
}

// After a CR has been taken: true when the next byte is an LF, which is then
// taken too, so that CR-LF counts as one line end. Any other byte stays
// pending. Where the buffer is empty, a pipe or a file is read on (a script
// sends its LF right behind the CR; a non-blocking pipe is waited for like a
// blocking one), while a terminal is only asked for what is already queued,
// so that a wait never hangs on a key that is not coming.
bool takelfaftercr()
{
    if (inpos >= inlen) {
        if (sawend) return false;
        if (isatty(STDIN_FILENO)) {
            pollfd p = {STDIN_FILENO, POLLIN, 0};
            if (poll(&p, 1, 0) <= 0) return false;
        }
        if (!fill()) return false;
    }
    if (inbuf[inpos] != '\n') return false;
    ++inpos;
    return true;
}

} // namespace

bool conflush()
{
    errno = 0;
    if (std::fflush(stdout) != 0 && outerror == 0) outerror = errno;
    return !std::ferror(stdout);
}

int conoutputerror() { return outerror; }

int conreadline(char* buf, int maxchars)
{
    (void)conflush();
    int n = 0;
    while (n < maxchars) {
        if (inpos >= inlen && !fill()) break;
        char c = inbuf[inpos++];
        // CR-LF is one line end: the CR is dropped.
        if (c == '\r' && takelfaftercr()) c = '\n';
        buf[n++] = c;
        if (c == '\n') break;
    }
    buf[n] = '\0';
    // A last line without a line end is an answer like any other; the end of
    // input counts from the read that finds nothing at all.
    if (n == 0 && sawend) ateof = true;
    return n;
}

int conreadchar()
{
    (void)conflush();
    if (inpos >= inlen && !fill()) {
        ateof = true;
        return -1;
    }
    const int c = static_cast<unsigned char>(inbuf[inpos++]);
    // A CR-LF line end is taken whole and answered as the LF, so that the
    // next read does not find an empty line.
    if (c == '\r' && takelfaftercr()) return '\n';
    return c;
}

void condiscard()
{
    if (!isatty(STDIN_FILENO)) return;
    inpos = inlen = 0;
    tcflush(STDIN_FILENO, TCIFLUSH);
}

bool coneof() { return ateof; }

bool conemptyline(const char* line)
{
    return line[0] == '\0' || (line[0] == '\n' && line[1] == '\0');
}

// ---------------------------------------------------------------------------
// Number-picking line readers
// ---------------------------------------------------------------------------

namespace {

// Longest line a number-picking reader takes, without its NUL; the rest of
// a longer line is left for the next read.
const int NUMLINEMAX = 61;

// The persistent state of one number-picking reader.
struct NumLine {
    char str1[NUMLINEMAX + 1];     // line buffer of a new read
    char str2[NUMLINEMAX + 1];     // saved copy of the last line read
    char stringin[NUMLINEMAX + 2]; // a blank and the saved line, cut up
};

NumLine lineparsenth = {"", " ", ""};
NumLine lineparse4nth = {"", " ", ""};
NumLine lineparsefd = {"", " ", ""};

bool isdelim(char c) { return c == ' ' || c == ',' || c == ';'; }

// Reads a new line for position 1 and saves it. Returns the token at
// position n of the saved line (cut out in place, NUL-terminated), or null
// when the default stands: an empty line (nothing but its line end) or end of
// input at position 1, or fewer tokens than n.
const char* picktoken(NumLine& st, int n)
{
    if (n <= 1) {
        conreadline(st.str1, NUMLINEMAX);
        std::strcpy(st.str2, st.str1);
        if (conemptyline(st.str1)) return nullptr;
        n = 1;
    }
    st.stringin[0] = ' ';
    std::strcpy(st.stringin + 1, st.str2);
    char* p = st.stringin;
    int pos = 0;
    for (;;) {
        while (*p && isdelim(*p)) ++p;
        if (!*p) return nullptr;
        char* tok = p;
        while (*p && !isdelim(*p)) ++p;
        if (*p) *p++ = '\0';
        if (++pos == n) return tok;
    }
}

int pickint(NumLine& st, int n, int def)
{
    const char* tok = picktoken(st, n);
    if (!tok) return def;
    int v = 0;
    if (!parseinteger(tok, v)) v = 0;
    return v;
}

} // namespace

int parsenth(int n, int def) { return pickint(lineparsenth, n, def); }

int parse4nth(int automode, int n, int def)
{
    if (automode == 1) return def;
    return pickint(lineparse4nth, n, def);
}

double parsefd(int n, double def)
{
    const char* tok = picktoken(lineparsefd, n);
    if (!tok) return def;
    double v = 0.0;
    if (!parsedecimal(tok, v)) v = 0.0;
    return v;
}

// ---------------------------------------------------------------------------
// Prompted readers and the page separator
// ---------------------------------------------------------------------------
// The results of the writes to standard output are not looked at here: the
// program checks standard output once, at the end of the run.

namespace {

// Longest line a prompted reader takes, and the stop question's.
const int PROMPTLINEMAX = 59;
const int ISTOPLINEMAX = 21;

char lies1str[PROMPTLINEMAX + 1];
char readtwostr[PROMPTLINEMAX + 1];

// Up to two numbers at the start of the line, each after optional white
// space; the scan stops at the first missing number.
void scantwo(const char* line, double& a, double& b)
{
    const char* end = line;
    double v;
    if (!parsedecimal(line, v, &end)) return;
    a = v;
    if (parsedecimal(end, v)) b = v;
}

// The two-number read of lies2 and lies20: the prompt with the defaults (as
// whole degrees and minutes to two decimals, or both with six decimals), one
// line, and the numbers at its start; a missing number keeps its default.
void readtwo(bool degmin, double defdeg, double defmin, double& deg,
             double& min)
{
    if (degmin)
        std::printf("[Default: %.0f %.2f ] ", defdeg, defmin);
    else
        std::printf("[Default: %f %f ] ", defdeg, defmin);
    std::printf("Input: ");
    conreadline(readtwostr, PROMPTLINEMAX);
    deg = defdeg;
    min = defmin;
    scantwo(readtwostr, deg, min);
}

} // namespace

void lies1(int mode, double def, double& out)
{
    if (mode == 0)
        std::printf(" [Default: %d ] Input: ", toint(def + 0.5));
    else if (mode == 1)
        std::printf(" [Default: %.1f ] Input: ", def);
    else if (mode == 2)
        std::printf(" [Default: %.2f ] Input: ", def);
    else if (mode >= 3)
        std::printf(" [Default: %.8f ] Input: ", def);
    else if (mode == -2)
        std::printf("   Input: ");
    conreadline(lies1str, PROMPTLINEMAX);
    double v;
    out = parsedecimal(lies1str, v) ? v : def;
}

void lies2(double defdeg, double defmin, double& deg, double& min)
{
    double d, m;
    readtwo(true, defdeg, defmin, d, m);
    // The minutes take the sign of the degrees. A minus typed on zero
    // degrees ("-0 30") marks a value below one degree as negative: it goes
    // to the minutes, and the degrees become a plain zero.
    const bool negzero = (d == 0 && std::signbit(d));
    if (d < 0 || negzero)
        m = -std::fabs(m);
    else if (d > 0)
        m = std::fabs(m);
    if (negzero) d = 0.0;
    deg = d;
    min = m;
}

int skip(int n)
{
    if (n <= 0) return 0;
    (void)std::fputs(" >skip> \n", stdout);
    for (int i = 0; i < n; ++i) (void)std::fputs(" \n", stdout);
    return n;
}

void lies20(double defdeg, double defmin, double& deg, double& min)
{
    double d, m;
    readtwo(false, defdeg, defmin, d, m);
    deg = d;
    min = m;
}

int istop(int def)
{
    (void)std::fputs("  \n", stdout);
    (void)std::fputs(" <<<<<< Enter 0 to STOP, or hit [ENTER] >>>>>> \n",
                     stdout);
    (void)std::fputs("              Input: ", stdout);
    char line[ISTOPLINEMAX + 1];
    conreadline(line, ISTOPLINEMAX);
    (void)std::fputs(" \n", stdout);
    int answer = def;
    if (!conemptyline(line)) {
        if (!parseinteger(line, answer)) answer = 0;
    }
    return answer == 0 ? 0 : 1;
}

void spaces()
{
    for (int i = 0; i < 30; ++i) (void)std::fputs(" \n", stdout);
}

void pausx()
{
    (void)std::fputs(" \n \n", stdout);
    (void)std::fputs("                    hit [enter] to continue...\n",
                     stdout);
    conreadchar();
}
