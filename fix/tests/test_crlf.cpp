// Scripts written with CR-LF line ends: the real-sky cases typed that way
// run exactly as with LF, to the same transcript, fix and files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "navigator.h"
#include "session.h"
#include "sightcases.h"

namespace {

TEST(CrLf, SharedCasesGiveTheSameFixesAsWithLf)
{
    jvalue root;
    const casesload load = loadcases(root);
    if (load == casesload::absent)
        GTEST_SKIP() << "no cases file at " << casespath();
    ASSERT_EQ(load, casesload::ok) << "cannot read " << casespath();
    const jvalue& cases = root["cases"];

    // Each case twice, LF and CR-LF, all side by side.
    std::vector<std::string> scripts;
    for (const jvalue& c : cases.items) {
        const std::string lf = scriptrun(navfromcase(c));
        scripts.push_back(lf);
        scripts.push_back(testsupport::crlf(lf));
    }
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 60);

    for (size_t i = 0; i < cases.items.size(); ++i) {
        SCOPED_TRACE(cases.items[i]["id"].str);
        const session& lf = runs[2 * i];
        const session& cr = runs[2 * i + 1];
        ASSERT_FALSE(lf.timedout);
        ASSERT_FALSE(cr.timedout);
        EXPECT_EQ(0, lf.code);
        EXPECT_EQ(0, cr.code);
        const lunarresult want = lastresult(lf.out);
        const lunarresult got = lastresult(cr.out);
        ASSERT_TRUE(want.found && want.converged);
        ASSERT_TRUE(got.found && got.converged);
        EXPECT_EQ(want.hours(), got.hours());
        EXPECT_EQ(want.lat(), got.lat());
        EXPECT_EQ(want.lon(), got.lon());
        // Nothing of the input is echoed, so the whole run is the same.
        EXPECT_TRUE(lf.out == cr.out) << "transcripts differ";
        for (const char* f :
             {"zuvuruve0x0.txt", "zuvuruve0x1.txt", "zuvuruve0x2.txt"})
            EXPECT_EQ(dirs[2 * i].read(f), dirs[2 * i + 1].read(f)) << f;
    }
}

} // namespace
