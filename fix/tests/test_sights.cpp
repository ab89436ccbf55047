// Independent real-sky sights: each case is entered as a navigator would, the
// procedure runs to its converged fix, and the fix is compared with the
// truth within the case's own tolerance.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "session.h"
#include "navigator.h"
#include "sightcases.h"

TEST(LunarSights, EveryCaseConvergesOnTheTruth)
{
    jvalue root;
    const casesload got = loadcases(root);
    if (got == casesload::absent)
        GTEST_SKIP() << "no cases file at " << casespath();
    ASSERT_EQ(got, casesload::ok) << "cannot read " << casespath();
    const jvalue& cases = root["cases"];

    // Enter every case as a navigator would, once with the case's own answer
    // to the side question and once with ENTER alone there; the runs go side
    // by side.
    std::vector<std::string> scripts;
    for (const jvalue& c : cases.items) {
        navsight n = navfromcase(c);
        scripts.push_back(scriptrun(n));
        n.sidebyenter = true;
        scripts.push_back(scriptrun(n));
    }
    std::vector<workdir> dirs(scripts.size());
    const std::vector<session> runs = runsessions(dirs, scripts, 60);

    for (size_t i = 0; i < runs.size(); ++i) {
        const jvalue& c = cases.items[i / 2];
        const bool byenter = i % 2 == 1;
        const std::string id = c["id"].str;
        SCOPED_TRACE(id + " " + c["note"].str +
                     (byenter ? ", side by ENTER" : ", side answered"));
        const session& r = runs[i];
        ASSERT_FALSE(r.timedout);
        EXPECT_EQ(r.code, 0);
        // The side the program offers is the case's.
        const bool east = c["navigator"]["side_answer"].num < 1.5;
        EXPECT_NE(r.out.find(sideoffered(east)), std::string::npos);
        EXPECT_EQ(r.out.find("time correction failed"), std::string::npos);
        lunarresult res = lastresult(r.out);
        ASSERT_TRUE(res.found);
        EXPECT_TRUE(res.converged);
        EXPECT_EQ(countof(r.out, " ==> POSITION has CONVERGED:"),
                  countof(r.out, "For FINAL CHECK"));

        const jvalue& truth = c["truth"];
        const double ttrue = truth["utc"][3].num + truth["utc"][4].num / 60.0 +
                             truth["utc"][5].num / 3600.0;
        const double dt = std::fabs(res.hours() - ttrue) * 3600.0;
        const double dp = nmapart(truth["lat_deg"].num, truth["lon_deg"].num,
                                  res.lat(), res.lon());
        const jvalue& tol = c["tolerance_vs_truth"];
        EXPECT_LE(dt, tol["time_s"].num) << "time off by " << dt << " s";
        EXPECT_LE(dp, tol["position_nm"].num)
            << "position off by " << dp << " nm";
        if (byenter) continue;
        std::printf(
            "  %s: time off %.0f s (tolerance %.1f), position off "
            "%.2f nm (tolerance %.2f)\n",
            id.c_str(), dt, tol["time_s"].num, dp, tol["position_nm"].num);
    }
}
