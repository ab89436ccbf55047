// The lunar-distance fix procedure: the driver state of one run, the stages of
// the procedure and one function per stage.
//
// The procedure is a state machine: `runfix` owns one `fixstate`, starts at
// stage Start and calls the function of the current stage, which does its
// work on the state and returns the next stage, until the run ends.
#ifndef FIX_FIX_H
#define FIX_FIX_H

#include "fix/fixcalc.h"

// The remembered inputs of one sight (kept in the driver and mirrored in the
// sight files zuvuruve0x1.txt and zuvuruve0x2.txt).
struct sightrec {
    int year = 2017; // UTC date
    int month = 6;
    int day = 17;
    int hour = 3; // UTC time
    int minute = 57;
    int second = 14;
    int latdeg = 44;       // assumed latitude: whole degrees, north positive
    double latmin = 46.99; // minutes, signed like latdeg (own sign at 0 deg)
    int londeg = -17;      // assumed longitude: whole degrees, east positive
    double lonmin = -11.6; // minutes, signed like londeg
    int body = 2;          // body code (0..8)
    int star = 33;         // star number (used when body is 8)
    int hsdeg = 24;        // sextant altitude: whole degrees
    double hsmin = 14.0;   // and minutes
    double course = 0.0;   // degrees (sight 2 only)
    double speed = 0.0;    // knots; negative: a distance in nautical miles
};

// Stages of the procedure, the file of each stage's function and the stages
// it can lead to:
//
//   stage            file          next stages
//   Start            driver.cpp    Reset
//   Reset            records.cpp   Top
//   Top              driver.cpp    Load
//   Load             records.cpp   Example
//   Example          records.cpp   Entry
//   Entry            entry.cpp     Reduce; Close (latitude beyond 90 degrees)
//   Reduce           reduce.cpp    ResultPage; FinalPage (after Renew);
//                                  Top (figures out of range)
//   ResultPage       reduce.cpp    Store
//   Store            records.cpp   EphemerisPage
//   EphemerisPage    reduce.cpp    ObservationMenu
//   ObservationMenu  menus.cpp     Example, Top, Load, Renew, Close
//   Renew            position.cpp  LunarPass (time not yet corrected); Reduce
//   FinalPage        reduce.cpp    Fix
//   Fix              position.cpp  FinalMenu; Top (position error)
//   FinalMenu        menus.cpp     Renew, Top, Iterate, LunarPass, FinalWrite
//   Iterate          menus.cpp     Top
//   LunarPass        lunar.cpp     Entry (first pass); Top
//   FinalWrite       records.cpp   Close
//   Close            menus.cpp     End
//   End              driver.cpp    (the run ends with its exit code)
enum class stage {
    Start,
    Reset,
    Top,
    Load,
    Example,
    Entry,
    Reduce,
    ResultPage,
    FinalPage,
    Store,
    EphemerisPage,
    ObservationMenu,
    Renew,
    Fix,
    FinalMenu,
    Iterate,
    LunarPass,
    FinalWrite,
    Close,
    End
};

// The records of the two sights and the results kept from the last
// reduction of each.
struct sightrecords {
    sightrec sight1{};
    sightrec sight2{2017, 6,     17, 3,  57, 14,   44,  46.99,
                    -17,  -11.6, 4,  33, 7,  47.8, 0.0, 0.0};
    sightrec worksight{}; // copy of the record of the sight in work

    // The third number of line 8 of the sight files: pi, read and written
    // back unchanged by every load and rewrite and written as 0 by the final
    // write; nothing computes with it.
    double carriedpi = 180.0 * (2.0 * 3.14159265359 / 360.0);

    // Kept from the last reduction of sight 1 (altitudes and azimuth in
    // degrees, semi-diameter in arcminutes, intercept in nautical miles)...
    double ho1 = 0.0, ha1 = 0.0, zn1 = 0.0, sda1 = 0.0, paralt1 = 0.0,
           icpt1 = 0.0;
    // ... and its position: start of the dead reckoning of the Renew stage.
    int ret1latdeg = 0, ret1londeg = 0;
    double ret1latmin = 0.0, ret1lonmin = 0.0;
    // Kept from the last reduction of sight 2.
    double ho2 = 0.0, ha2 = 0.0, zn2 = 0.0, icpt2 = 0.0;

    // Sight 1 as the navigator last entered it: the time correction must
    // stay near its time, and after a failed correction the next start
    // offers its date, time and position again (`restore1`), not those of
    // the failed pass.
    sightrec entered1{};
    bool entered1set = false;
    bool restore1 = false;
};

// Settings shared by both sights.
struct sharedsettings {
    double ic = 0.0;       // index correction, arcminutes
    double eye = 1.83;     // height of eye, metres
    double temp = 16.1;    // air temperature, degrees Celsius
    double press = 1026.4; // air pressure, hPa
    double deltat = 0.0;   // Delta-T in use, seconds
    int argset = 1;        // passed through the earth conditions to the Moon
};

// The last reduction: what the entry of the sight produced for it, and its
// results (degrees; hp, sd and the corrections in arcminutes).
struct reductionvalues {
    // Intercept (nautical miles) and azimuth of the sight last loaded or
    // reduced (line 8 of the sight files).
    double icpt = 0.0;
    double zn = 180.0;

    // From the entry: decimal sextant altitude, and the sidereal time and
    // nutation of the UT instant of the sight.
    double hs = 0.0;
    double gmst = 0.0;
    double dpsi = 0.0, deps = 0.0, eps = 0.0;

    // The body's place and the Sun's right ascension and JDE.
    double dec = 0.0, gha = 0.0, gast = 0.0, ra = 0.0, sha = 0.0;
    double sunra = 0.0, jde = 0.0;
    double hp = 0.0, sd = 0.0; // handed to the altitude correction
    // Altitudes and corrections.
    double lha = 0.0, hc = 0.0;
    double par = 0.0, dip = 0.0, refr = 0.0, sda = 0.0, corr = 0.0;
    double ho = 0.0, ha = 0.0;
    // Position used by the last full reduction (the Renew stage reuses it).
    double redlat = 0.0, redlon = 0.0;
};

// The lunar distance and the time correction.
struct lunarvalues {
    // Remembered across runs (line 10 of file 1).
    double ldmeas = 48.0 + 7.0 / 60.0; // degrees
    int side = 1;      // +1 second body east of the Moon, -1 west
    double limb = 1.0; // 1 near limb, 2 far limb
    // The side the dialogue offered, from the ephemerides (+1 east, -1
    // west): a failed time correction names a wrong side answer as its
    // cause only where the answer differs from it.
    int sideoffered = 1;

    int ldloop = 0; // correction cycles of the last pass
    double ldapp = 0.0, ldclear = 0.0, ldtrue = 0.0; // degrees
    double t0 = 0.0, t1 = 0.0; // old and corrected time, hours
};

// Positions of the fix, decimal degrees.
struct fixvalues {
    // Assumed positions of the two sights, later their intercept points.
    double pos1lat = 0.0;
    double pos1lon = 0.0;
    double pos2lat = 0.0;
    double pos2lon = 0.0;
    // The renewed position (origin of the lines of position) and the fix
    // with its distance from it (nautical miles).
    double drlat = 0.0, drlon = 0.0;
    double fixlat = 0.0, fixlon = 0.0, fixerr = 0.0;
    // Julian Days of the dead-reckoning run.
    double jdstart = 0.0;
    double jdend = 0.0;
};

// Everything the procedure keeps for the whole run, with its start values.
struct fixstate {
    sightrecords rec;
    sharedsettings set;
    reductionvalues red;
    lunarvalues lunar;
    fixvalues fix;

    // Flags and counters.
    int obsno = 1;            // sight in work: 1 or 2
    bool automode = false;    // automatic mode
    bool ldsolved = false;    // time corrected by the lunar distance
    bool ldentered = false;   // lunar distance entered
    int lunarpass = 0;        // lunar passes since the counter was cleared
    bool renewpos = false;    // the Renew stage has just run
    int badlop = 0;           // bad intersections since the last result page
    int itercount = 0;        // consecutive iterations without convergence
    bool unreadable1 = false; // sight file 1 exists but cannot be read (warned)
    bool unreadable2 = false; // the same for sight file 2
    bool writefailed = false; // a sight file could not be written in the run
    bool latituderefused = false; // the run ended on a latitude beyond 90
};

// End of standard input: when the console has met it, print the stop line
// and end the process with exit code 1 (the sight files keep what the last
// write left). Called after every read of the procedure.
void eofcheck();

// The stage functions: each works on the state and returns the next stage.
stage dostart(fixstate& s);
stage doreset(fixstate& s);
stage dotop(fixstate& s);
stage doload(fixstate& s);
stage doexample(fixstate& s);
stage doentry(fixstate& s);
stage doreduce(fixstate& s);
stage doresultpage(fixstate& s);
stage dofinalpage(fixstate& s);
stage dostore(fixstate& s);
stage doephemerispage(fixstate& s);
stage doobsmenu(fixstate& s);
stage dorenew(fixstate& s);
stage dofix(fixstate& s);
stage dofinalmenu(fixstate& s);
stage doiterate(fixstate& s);
stage dolunarpass(fixstate& s);
stage dofinalwrite(fixstate& s);
stage doclose(fixstate& s);

// Keeps the results of the sight just reduced (part of the Store stage).
void keepresults(fixstate& s);

// Sight files: write the record of sight `obsno` (1 or 2) as after a
// reduction. Used by the Store stage.
void storesight(fixstate& s);

// The whole procedure; returns the exit code of the process.
int runfix();

#endif // FIX_FIX_H
