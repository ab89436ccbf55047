// The timescales scenarios' fixture: each test runs in a fresh temporary
// working folder, and runs the console driver there as a child process.
#ifndef TIMESCALES_TESTS_TSFIXTURE_H
#define TIMESCALES_TESTS_TSFIXTURE_H

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "tests/support/childrun.h"

using testsupport::readText;
using testsupport::writeText;

// An empty temporary folder, the working folder for the test, removed (with
// its files) afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_FALSE(tmp_.path.empty());
        dir = tmp_.path;
        cwd_ = std::make_unique<testsupport::CurrentDir>(dir);
        ASSERT_TRUE(cwd_->ok);
    }
    void TearDown() override
    {
        if (cwd_) {
            EXPECT_TRUE(cwd_->restore());
        }
    }
    std::string dir;

private:
    testsupport::TempDir tmp_{"timescales"};
    std::unique_ptr<testsupport::CurrentDir> cwd_;
};

// Runs the driver with `args` in folder `cwd`, feeding `input` to its
// standard input (where the test runs as root and `asuser` is set, as an
// unprivileged user); returns what it wrote to standard output, followed by
// "<driver failed>" unless it ended with exit code 0.
inline std::string rundriver(const std::vector<std::string>& args,
                             const std::string& input, const std::string& cwd,
                             bool asuser = false)
{
    testsupport::ChildOptions o;
    o.cwd = cwd;
    o.asUser = asuser;
    const testsupport::ChildResult r =
        testsupport::runChild(TSDRIVER, args, input, o, 60.0);
    return r.code == 0 ? r.out : r.out + "<driver failed>";
}

#endif
