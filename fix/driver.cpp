// The driver of the fix procedure: the stage loop, the start-up with its
// banner, and the loop head.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "console/console.h"
#include "fix/fix.h"
#include "fix/fixutil.h"
#include "timescales/timescales.h"

namespace {

// True when everything printed has reached standard output. Where it has
// not, nobody can read the output: the failure is told on standard error,
// with the cause of the first write that failed where the system gave one.
bool outputwritten()
{
    if (conflush()) return true;
    const int err = conoutputerror();
    (void)std::fprintf(stderr, "lunardist: cannot write standard output: %s\n",
                       err != 0 ? std::strerror(err) : "write error");
    return false;
}

} // namespace

void eofcheck()
{
    if (!coneof()) return;
    // Prompts end without a line end, so the stop line starts a line of its
    // own.
    std::printf("\n !!! end of input: run stopped\n");
    // The exit code is 1 whether this last write succeeds or not; a failed
    // output is still told on standard error.
    (void)outputwritten();
    std::exit(1);
}

stage dostart(fixstate& s)
{
    // The state starts with its built-in defaults; sight 2 takes the date,
    // time and position of sight 1.
    s = fixstate{};
    copydatetime(s.rec.sight2, s.rec.sight1);
    copyposition(s.rec.sight2, s.rec.sight1);

    // Makes sure that the Delta-T prediction file exists (its value is not
    // needed here).
    delta0x(s.rec.sight1.year);
    eofcheck();

    skip(pagelines);
    static const char* const banner[] = {
        " LUNAR DISTANCE for Astro-Navigation. V13 ",
        " ~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~~ ",
        " Determine position of a ship at sea",
        " by LUNAR DISTANCE to other celestial bodies.",
        " Aproximate Date, Time & Position is required,",
        " and precise Sextant result for Lunar Distance.",
        " Sextant-height of Moon & second body needed,",
        " expected in degrees and angular minutes,",
        " Degrees positive for NORTH and EAST,",
        " negative for SOUTH and WEST.",
        " Three Sextant-values determine position & time.",
        "   WARNING: There may be more than one solution.",
        " The values are entered one after the other.",
        " The program remembers the input-values.",
        " PROGRAM-Details: ",
        " a) Enter Date, Time and Position, and then",
        "    1. and 2. observation by sextant.",
        " b) Enter Lunar Distance. (Time auto-adjusted).",
        " c) Finally auto-iteration until convergence.",
        " (Delta-T prediction from file zuvuruve0x0.txt).\n",
    };
    for (const char* line : banner) std::printf("%s\n", line);
    return stage::Reset;
}

stage dotop(fixstate&) { return stage::Load; }

// Exit code of a run that reached its end: 0, or 1 when a sight file could
// not be written during the run, the latitude was refused or standard output
// could not be written (a failure is not reported as success).
static int exitcode(const fixstate& s)
{
    const bool outok = outputwritten();
    return s.writefailed || s.latituderefused || !outok ? 1 : 0;
}

int runfix()
{
    fixstate s;
    stage st = stage::Start;
    for (;;) {
        stage cur = st;
        switch (cur) {
        case stage::Start: st = dostart(s); break;
        case stage::Reset: st = doreset(s); break;
        case stage::Top: st = dotop(s); break;
        case stage::Load: st = doload(s); break;
        case stage::Example: st = doexample(s); break;
        case stage::Entry: st = doentry(s); break;
        case stage::Reduce: st = doreduce(s); break;
        case stage::ResultPage: st = doresultpage(s); break;
        case stage::FinalPage: st = dofinalpage(s); break;
        case stage::Store: st = dostore(s); break;
        case stage::EphemerisPage: st = doephemerispage(s); break;
        case stage::ObservationMenu: st = doobsmenu(s); break;
        case stage::Renew: st = dorenew(s); break;
        case stage::Fix: st = dofix(s); break;
        case stage::FinalMenu: st = dofinalmenu(s); break;
        case stage::Iterate: st = doiterate(s); break;
        case stage::LunarPass: st = dolunarpass(s); break;
        case stage::FinalWrite: st = dofinalwrite(s); break;
        case stage::Close: st = doclose(s); break;
        case stage::End: return exitcode(s);
        }
        // A stage that met the end of input ends the run here at the
        // latest, so no loop of stages can run on without input. The
        // closing wait is the one read whose end of input is normal.
        if (cur != stage::Close) eofcheck();
    }
}
