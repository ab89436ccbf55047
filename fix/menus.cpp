// The observation menu after each reduced sight, the final menu after each
// fix with the automatic iteration, the iteration step and the closing block.
#include <cmath>
#include <cstdio>

#include "console/console.h"
#include "fix/fix.h"
#include "fix/fixutil.h"
#include "foundations/foundations.h"
#include "sight/sight.h"

namespace {

// Iterations in a row without convergence after which the final menu stops
// the automatic continuation and asks.
const int maxiterations = 20;

} // namespace

// Asks what follows a reduced sight and maps the answer to the next stage. In automatic mode
// nothing is read: after sight 1 it takes the next observation, and after sight 2 it renews the
// position.
stage doobsmenu(fixstate& s)
{
    int choice;
    for (;;) {
        if (s.obsno == 1)
            std::printf(" ### ENTER: 1=repeat 9=stop, or hit RETURN ");
        else
            std::printf(" ### ENTER: 2=repeat[2.obs.] or hit RETURN ");
        if (!s.automode) {
            choice = parsenth(1, obsnone);
            eofcheck();
        } else {
            choice = s.obsno == 1 ? obsnext1 : obsrenew2;
        }
        // A negative answer asks again. Plain RETURN gives obsnone, which is resolved below
        // separately for each observation.
        if (choice >= 0) break;
    }

    if (s.obsno == 1) {
        // After sight 1, RETURN moves on to sight 2 through the top stage, 0 or obsagain1 redoes
        // sight 1 from the example page, and any other value closes.
        if (choice == obsnone) choice = obsnext1;
        if (choice == 0 || choice == obsagain1) return stage::Example;
        if (choice == obsnext1) {
            s.obsno = 2;
            return stage::Top;
        }
        return stage::Close;
    }
    // After sight 2, RETURN renews the position, obsback2 returns to sight 1 and obsreload2
    // reloads the file; anything unmatched closes.
    if (choice == obsnone) choice = obsrenew2;
    switch (choice) {
    case obsagain2: return stage::Example;
    case obsback2: s.obsno = 1; return stage::Top;
    case obsreload2: return stage::Load;
    case obsrenew2: return stage::Renew;
    default: return stage::Close;
    }
}

// Repeats until a recognised choice. The default is the lunar pass while no distance has been
// entered, and another iteration once one has.
stage dofinalmenu(fixstate& s)
{
    for (;;) {
        int choice = !s.ldentered ? finallunar : finaliterate;

        bool asked = false;
        // Below convergedmiles the iteration ends and the choice falls to the lunar pass.
        if (std::fabs(s.fix.fixerr) < convergedmiles) {
            // Converged: the fix latitude becomes the remembered latitude of
            // both sights (the longitudes stay).
            s.rec.sight1.latdeg = s.rec.worksight.latdeg;
            s.rec.sight1.latmin = s.rec.worksight.latmin;
            s.rec.sight2.latdeg = s.rec.worksight.latdeg;
            s.rec.sight2.latmin = s.rec.worksight.latmin;
            std::printf(" ## ENTER: 1=restart, 5=ZORVIK, 9=stop:\n");
            std::printf(" For FINAL CHECK, press again RETURN !\n");
            choice = finallunar;
            s.itercount = 0;
        } else if (s.rec.worksight.latdeg >= -maxautolatdeg &&
                   s.rec.worksight.latdeg <= maxautolatdeg) {
            // itercount counts iterations in a row, so with maxiterations at 20 the twentieth
            // consecutive iteration is followed by a question instead of a 21st automatic one.
            // Setting asked keeps that answer from being read again below.
            if (choice == finaliterate && s.itercount >= maxiterations) {
                // A fix that keeps moving: stop iterating by itself and let
                // the navigator decide.
                std::printf(" !!! no convergence after %d iterations\n",
                            maxiterations);
                std::printf(" ## ENTER: 1=restart, 4=ITERATE, 9=stop:");
                s.automode = false;
                s.itercount = 0;
                choice = parsenth(1, finaliterate);
                eofcheck();
                asked = true;
            } else {
                std::printf(" ## ENTER: 1=restart, 4=ITERATE, 9=stop:");
            }
        } else {
            // Beyond maxautolatdeg there is no automatic run: the lunar state is cleared and the
            // choice falls to the lunar pass.
            std::printf(" continue with RETURN, 1=start, or 9=stop\n");
            s.automode = false;
            s.lunarpass = 0;
            s.ldentered = false;
            choice = finallunar;
        }
        // Cleared on every path. In this file only doiterate sets it again.
        s.automode = false;

        // Asks only before the first pass or after more than maxlunarpasses. Passes in between go
        // on without input, and this menu does not count them.
        if (choice == finallunar && !asked) {
            if (s.lunarpass <= 0) {
                choice = parsenth(1, finallunar);
                eofcheck();
            }
            if (s.lunarpass > maxlunarpasses) {
                choice = parsenth(1, finallunar);
                eofcheck();
                s.lunarpass = 0;
            }
        }

        // Any other choice breaks the streak that the limit above checks.
        if (choice == finaliterate)
            s.itercount++;
        else
            s.itercount = 0;

        switch (choice) {
        case finalrenew: return stage::Renew;
        case finalrestart:
            s.automode = false;
            s.obsno = 1;
            s.ldsolved = false;
            s.ldentered = false;
            return stage::Top;
        case finaliterate: return stage::Iterate;
        case finallunar: return stage::LunarPass;
        case finalstop: return stage::FinalWrite;
        // An unknown value shows the menu again.
        default: break; // the menu again
        }
    }
}

// Starts the next automatic round from a new position for sight 1, which is the fix carried back
// over the run's time span.
stage doiterate(fixstate& s)
{
    s.automode = true;
    skip(pagelines);
    std::printf(" ITERATION started:\n");
    std::printf(" Just repeat all steps by hitting ENTER, \n");
    std::printf(" but do not change any parameters.\n\n");
    std::printf(" You may repeat the iteration several times,\n");
    std::printf(" until there is no more change\n");
    std::printf(" in the FINAL POSITION.\n\n");
    std::printf(" ...now hit ENTER to continue:\n");
    // With a distance entered the pause is skipped and the iteration continues at once.
    if (!s.ldentered) {
        conreadchar();
        eofcheck();
    }

    // Back from the fix along the course of the dead-reckoning run turned
    // round (the course of sight 2, as the renewal of the position uses).
    double course = s.rec.sight2.course;
    // The reverse course is kept within 0 to 360: course 90 gives 270, and course 300 gives 120.
    double back = course - 180.0;
    if (back < 0.0) back += 360.0;
    std::printf("kursav0 kursbak, velav %f %f %f\n", course, back,
                s.rec.sight2.speed);
    verspos(s.fix.jdstart, s.fix.jdend, s.rec.sight2.speed, back, s.fix.fixlat,
            s.fix.fixlon, s.fix.pos1lat, s.fix.pos1lon);

    // Sight 1 gets the carried-back position, and sight 2 gets the fix that dofix left in the
    // working record.
    setposfields(s.rec.sight1, s.fix.pos1lat, s.fix.pos1lon);
    copyposition(s.rec.sight2, s.rec.worksight);

    s.obsno = 1;
    return stage::Top;
}

stage doclose(fixstate&)
{
    std::printf(" \n");
    std::printf(
        " Computations after Jean Meeus, the book of astronomical algorithms:\n");
    std::printf(
        " 'Astronomical Algorithms', 2nd edition 1998. Data sources:\n");
    std::printf(" Earth,Planets: VSOP87D; Stars: FK5-catalog.\n");
    std::printf(
        " Almanac values checked with a nautical almanac program and its web pages.\n");
    std::printf(" Nutation Model IAU1980. Moon-precision:\n");
    std::printf(
        " LEA-406b series of S. M. Kudryavtsev (2007); Delta-T after\n");
    std::printf(
        " the historical Delta-T tables and their published predictions;\n");
    std::printf(" star places compared with NASA-JPL-HORIZONS.\n");
    std::printf(" Precision about +- 1'',years 1800-2200,see:\n");
    std::printf(" NASA-JPL-HORIZONS-prog., Mod:[DE441],USA\n");
    std::printf(" \n");
    std::printf(" Program: lunar distance navigation, by its authors.\n");
    std::printf(" Version 13, December 2026.\n");
    std::printf("\n           --- END ---\n");
    // Waits for one key so the page stays visible before the end stage.
    conreadchar();
    return stage::End;
}
