// Shared helpers of the timescales tests: a fresh temporary working folder per
// test, and running the console driver as a child process.
#ifndef TIMESCALES_TESTS_TSFIXTURE_H
#define TIMESCALES_TESTS_TSFIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Creates an empty temporary folder, makes it the working folder for the
// test and removes it (with its files) afterwards.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dir;
    std::string oldcwd;
};

// Runs the driver with `args` in folder `cwd`, feeding `input` to its
// standard input; returns what it wrote to standard output.
std::string rundriver(const std::vector<std::string>& args, const std::string& input,
                      const std::string& cwd);

std::string readtext(const std::string& path);
void writetext(const std::string& path, const std::string& text);

#endif
