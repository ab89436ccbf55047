// Test helper: runs the real program in a fresh temporary working directory
// with a scripted standard input and a timeout, and gives back its standard
// output, its exit code and the files it leaves.
//
//   workdir w;                                   // fresh empty directory
//   session r = runsession(w, "\n\n...", 10);    // whole script at once
//   EXPECT_EQ(r.code, 0);
//   EXPECT_NE(r.out.find(" ==> POSITION has CONVERGED:"), std::string::npos);
//   std::string f1 = w.read("zuvuruve0x1.txt");
//
// For a dialogue that must change a file between two prompts:
//
//   testsupport::LiveChild p = liveprog(w);
//   p.type("\n\n");
//   ASSERT_TRUE(p.waitNext("### ENTER: 1=repeat", 5));
//   w.write("zuvuruve0x2.txt", "...");
//   p.type("2\n");
//   session r = p.finish(10);
#ifndef FIX_TESTS_SESSION_H
#define FIX_TESTS_SESSION_H

#include <string>

#include "tests/support/childrun.h"

#ifndef LUNARDIST_EXE
#error "LUNARDIST_EXE must name the program under test"
#endif

using workdir = testsupport::TempDir;
using session = testsupport::ChildResult;

// The program started in `w`, fed step by step.
inline testsupport::LiveChild liveprog(const workdir& w)
{
    testsupport::ChildOptions o;
    o.cwd = w.path;
    return testsupport::LiveChild(LUNARDIST_EXE, {}, o);
}

// Runs the program once in `w` with the whole `input` as its standard input
// (then end of input), stopping it after `seconds`.
inline session runsession(const workdir& w, const std::string& input,
                          double seconds = 10.0)
{
    testsupport::ChildOptions o;
    o.cwd = w.path;
    return testsupport::runChild(LUNARDIST_EXE, {}, input, o, seconds);
}

// Number of times `what` occurs in `text` (non-overlapping).
inline int countof(const std::string& text, const std::string& what)
{
    int n = 0;
    for (size_t p = text.find(what); p != std::string::npos;
         p = text.find(what, p + what.size()))
        ++n;
    return n;
}

// True when `what` occurs in `text`.
inline bool has(const std::string& text, const std::string& what)
{
    return text.find(what) != std::string::npos;
}

// Line `n` (1-based) of a text, without its line end ("" past the end).
inline std::string lineof(const std::string& text, int n)
{
    size_t p = 0;
    for (int i = 1; i < n; ++i) {
        p = text.find('\n', p);
        if (p == std::string::npos) return "";
        ++p;
    }
    return text.substr(p, text.find('\n', p) - p);
}

#endif // FIX_TESTS_SESSION_H
