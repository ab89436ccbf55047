// The lunar pass: the distance dialogue, the clearing and the correction of
// the time, end to end with the real program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "fix/fix.h"
#include "navigator.h"
#include "session.h"
#include "skygen.h"

namespace {

// Sights taken at 2017-06-17 08:00:00 UTC at 44 deg 46.99' N 17 deg 11.60' W
// and entered with the time two minutes early and the position some miles
// off.
navsight truesights(int moonbody, int body2)
{
    navsight n;
    n.hour = 7;
    n.minute = 58;
    n.second = 0;
    n.latdeg = 44;
    n.latmin = 40.0;
    n.londeg = -17;
    n.lonmin = -2.0;
    n.moonbody = moonbody;
    n.body2 = body2;
    n.ic = 0.7;
    n.eye = 3.0;
    makereadings(n, 2017, 6, 17, 8, 0, 0, 44.0 + 46.99 / 60.0,
                 -(17.0 + 11.6 / 60.0));
    return n;
}

}  // namespace

TEST(lunarpass, ClosedLoopFindsTrueTimeAndPositionWithEitherLimb)
{
    struct limbs {
        int moon, body2;
    } const cases[] = {{2, 0}, {3, 1}, {2, 1}, {3, 0}};
    for (const limbs& c : cases) {
        SCOPED_TRACE("Moon body " + std::to_string(c.moon) + ", Sun body " +
                     std::to_string(c.body2));
        navsight n = truesights(c.moon, c.body2);
        ASSERT_EQ(n.sideanswer, 1);  // the Sun lies east of the Moon
        workdir w;
        session r = runsession(w, scriptrun(n), 30);
        ASSERT_FALSE(r.timedout);
        EXPECT_EQ(r.code, 0);
        lunarresult res = lastresult(r.out);
        ASSERT_TRUE(res.found);
        EXPECT_TRUE(res.converged);
        EXPECT_LE(std::fabs(res.hours() - 8.0) * 3600.0, 1.0)
            << res.hour << " h " << res.minute << " min " << res.second
            << " s";
        EXPECT_LT(nmapart(res.lat(), res.lon(), 44.0 + 46.99 / 60.0,
                          -(17.0 + 11.6 / 60.0)),
                  0.1);
        EXPECT_EQ(r.out.find("!!!"), std::string::npos);
    }
}
