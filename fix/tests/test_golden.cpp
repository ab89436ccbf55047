// Golden transcripts: three whole sessions of the real program (the Moon with
// the Sun, with Venus and with Polaris), each a first start in an empty
// directory through the automatic run to the stop choice. Their standard
// output and the three files they leave are compared byte for byte with the
// expected texts in fix/tests/golden/<session>/.
//
// A deliberate change of the program's output is taken over with
//
//   LUNARDIST_UPDATE_GOLDEN=1 ./fix_tests --gtest_filter='Golden.*'
//
// which rewrites the expected files in the source tree; review their diff
// before committing it.
#include <gtest/gtest.h>

#include <cstdio>

#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "navigator.h"
#include "scripts.h"
#include "session.h"

#ifndef LUNARDIST_GOLDEN_DIR
#error "LUNARDIST_GOLDEN_DIR must name the folder of the expected texts"
#endif

namespace {

struct goldensession {
    const char* name;
    std::string script;
};

// The navigator's readings are fixed literals (to a tenth of a minute, as a
// sextant is read), so that the scripts never change with the program.
std::vector<goldensession> goldensessions()
{
    // The Sun's lower limb in the morning: readings taken at 08:00:00 UTC at
    // 45 N 17 30 W, entered with 07:50:00 and the default position.
    navsight sun;
    sun.hour = 7;
    sun.minute = 50;
    sun.second = 0;
    sun.temp = 21.0;
    sun.press = 1003.0;
    sun.ic = -1.3;
    sun.eye = 4.5;
    sun.hs1deg = 38;
    sun.hs1min = 27.6;
    sun.body2 = 0;
    sun.hs2deg = 24;
    sun.hs2min = 35.9;
    sun.limb = 1;
    sun.sideanswer = 1;
    sun.lddeg = 91;
    sun.ldmin = 41.9;

    // Polaris with the Moon's upper limb: readings taken at 04:05:30 UTC at
    // 44 30 N 17 W, entered with the default time and position.
    navsight polaris;
    polaris.moonbody = 3;
    polaris.hs1deg = 26;
    polaris.hs1min = 11.0;
    polaris.body2 = 8;
    polaris.star = 43;
    polaris.hs2deg = 44;
    polaris.hs2min = 30.9;
    polaris.limb = 1;
    polaris.sideanswer = 1;
    polaris.lddeg = 95;
    polaris.ldmin = 5.0;

    // Venus: every answer ENTER, the program's own defaults.
    return {{"moon-sun", scriptrun(sun)},
            {"moon-venus", script::fullsession()},
            {"moon-polaris", scriptrun(polaris)}};
}

const char* const keptfiles[] = {"zuvuruve0x0.txt", "zuvuruve0x1.txt",
                                 "zuvuruve0x2.txt"};

bool updating()
{
    const char* v = std::getenv("LUNARDIST_UPDATE_GOLDEN");
    return v != nullptr && std::string(v) == "1";
}

// Where two texts first differ: line number and both lines.
std::string firstdifference(const std::string& want, const std::string& got)
{
    size_t p = 0;
    while (p < want.size() && p < got.size() && want[p] == got[p]) ++p;
    int lineno = 1;
    for (size_t i = 0; i < p; ++i)
        if (want[i] == '\n') ++lineno;
    const size_t start = want.rfind('\n', p == 0 ? 0 : p - 1);
    const size_t from = (start == std::string::npos || p == 0) ? 0 : start + 1;
    auto lineat = [from](const std::string& t) {
        if (from >= t.size()) return std::string("<end of text>");
        return t.substr(from, t.find('\n', from) - from);
    };
    return "first difference in line " + std::to_string(lineno) + " (sizes " +
           std::to_string(want.size()) + " expected, " +
           std::to_string(got.size()) + " got)\n  expected: " + lineat(want) +
           "\n  got:      " + lineat(got);
}

void checkgolden(const std::string& dir, const std::string& file,
                 const std::string& got)
{
    const std::string path = dir + "/" + file;
    if (updating()) {
        ::mkdir(LUNARDIST_GOLDEN_DIR, 0777);
        ::mkdir(dir.c_str(), 0777);
        const bool changed = testsupport::readText(path) != got;
        testsupport::writeText(path, got);
        ASSERT_EQ(testsupport::readText(path), got) << "cannot write " << path;
        std::printf("golden file %s: %s\n", changed ? "rewritten" : "unchanged",
                    path.c_str());
        return;
    }
    const std::string want = testsupport::readText(path);
    ASSERT_FALSE(want.empty()) << "no expected text at " << path;
    EXPECT_TRUE(want == got) << path << ": " << firstdifference(want, got);
}

} // namespace

TEST(Golden, WholeSessionsMatchTheirTranscriptsAndFiles)
{
    const std::vector<goldensession> cases = goldensessions();
    std::vector<std::string> scripts;
    for (const goldensession& c : cases) scripts.push_back(c.script);
    std::vector<workdir> dirs(cases.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 60);

    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const session& r = runs[i];
        ASSERT_FALSE(r.timedout);
        EXPECT_EQ(r.code, 0);
        const std::string dir =
            std::string(LUNARDIST_GOLDEN_DIR) + "/" + cases[i].name;
        checkgolden(dir, "stdout.txt", r.out);
        for (const char* f : keptfiles) {
            ASSERT_TRUE(dirs[i].exists(f)) << f;
            checkgolden(dir, f, dirs[i].read(f));
        }
    }
}
