// Standard input scripts of whole sessions, built from the answers of each
// page. Every answer here is ENTER alone (the remembered default) unless a
// test composes its own.
#ifndef FIX_TESTS_SCRIPTS_H
#define FIX_TESTS_SCRIPTS_H

#include <string>

namespace script {

// Reset question answered with ENTER, then the wait after the dialogue.
const std::string reset = "\n\n";
// The wait of the EXAMPLE page.
const std::string example = "\n";
// Sight 1: date, time, earth conditions, latitude, longitude, body, index
// correction, height of eye, sextant altitude.
const std::string sight1 = std::string(9, '\n');
// The wait of the result page.
const std::string result = "\n";
// Observation menu: ENTER goes on (to sight 2, then to the lunar distance).
const std::string next = "\n";
// Sight 2: body, sextant altitude.
const std::string sight2 = "\n\n";
// Lunar distance: limb, the wait after the east/west line, side, distance,
// the wait after the echo, and the wait before the automatic run.
const std::string lunar = std::string(6, '\n');

// Both sights and the lunar distance on the defaults of a first start.
inline std::string tofirstfix()
{
    return reset + example + sight1 + result + next + sight2 + result + next +
           lunar;
}

// The whole session of a navigator on the defaults: the automatic run to
// the converged fix, 31 lunar passes, then 9 (stop) and the closing wait.
inline std::string fullsession() { return tofirstfix() + "9\n" + "\n"; }

} // namespace script

#endif // FIX_TESTS_SCRIPTS_H
