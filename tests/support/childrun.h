// Test support shared by the suites that run a program end to end: a child
// process with a scripted standard input (a pipe, /dev/null or a terminal,
// all at once or step by step), a working directory and a timeout, whose
// standard output, standard error and exit code are captured; and a fresh
// temporary working directory.
//
//   testsupport::TempDir w;                        // fresh empty directory
//   ChildResult r = testsupport::runChild(PROGRAM, {"arg"}, "1\n\n", {w.path});
//   EXPECT_EQ(r.code, 0);
//
// Step by step, for a test that must look at the output (or change a file)
// before typing the next answer:
//
//   testsupport::LiveChild c(PROGRAM, {}, {w.path});
//   c.type("\n\n");
//   ASSERT_TRUE(c.waitNext("### ENTER: 1=repeat", 5));
//   c.type("2\n");
//   ChildResult r = c.finish();
#ifndef TESTS_SUPPORT_CHILDRUN_H
#define TESTS_SUPPORT_CHILDRUN_H

#include <string>
#include <vector>

namespace testsupport {

struct ChildResult {
    std::string out;       // everything the child wrote to standard output
    std::string err;       // its standard error, when captured
    int code = -1;         // exit code; -1 when killed, crashed or timed out
    bool timedout = false; // the run was stopped by the timeout
};

// What the child's standard input is.
enum class Input {
    Pipe,     // a pipe the test writes to; finish() closes it
    DevNull,  // /dev/null: end of input at once
    Terminal, // a pseudo-terminal (echo off) that is the child's
              // controlling terminal; it stays open until the child ends
};

struct ChildOptions {
    std::string cwd; // working directory; "" keeps the test's own
    Input input = Input::Pipe;
    bool captureErr = false; // standard error into ChildResult::err
                             // (otherwise it is the test's standard error)
    bool discardOut = false; // standard output to /dev/null, not captured
    long fileSizeLimit = -1; // the child's file-size limit in bytes, as
                             // `ulimit -f` sets it (-1: unchanged)
    bool asUser = false;     // where the test runs as root: the child drops
                             // to the unprivileged user below
    bool nonblockingInput = false; // with Input::Pipe: the child's end of the
                                   // pipe is non-blocking (O_NONBLOCK), as
                                   // some launchers leave it
};

// A program running as a child process, fed step by step. A child that ends
// before taking all its input does not disturb the test (SIGPIPE is ignored).
class LiveChild {
public:
    LiveChild(const std::string& program, const std::vector<std::string>& args,
              const ChildOptions& options = {});
    ~LiveChild();
    LiveChild(const LiveChild&) = delete;
    LiveChild& operator=(const LiveChild&) = delete;

    // Types `text` on the standard input, reading the output meanwhile so
    // that a long input cannot block on a child blocked on its output. A
    // child that has gone takes nothing more.
    void type(const std::string& text);

    // Waits at most `seconds` until `text` occurs anywhere in the output so
    // far; false on timeout or at the end of the output without it.
    bool waitFor(const std::string& text, double seconds = 10.0);
    // The same, but only after the place where the previous waitNext matched;
    // on success the next search starts behind this match.
    bool waitNext(const std::string& text, double seconds = 10.0);

    // With a piped standard input: waits at most `seconds` until the child
    // has taken everything typed so far off the pipe and is asleep in the
    // system, that is, waiting for more input (when all it does is reading
    // standard input and writing its output). False when the child ends
    // first, on timeout, or without a piped input. So the next text typed
    // reaches the child by a read of its own.
    bool waitIdle(double seconds = 10.0);

    // Ends a piped standard input, reads the rest of the output (at most
    // `seconds`) and waits for the exit (at most `seconds` more), killing a
    // child that is still running.
    ChildResult finish(double seconds = 10.0);

    const std::string& out() const { return out_; }

private:
    void write(const std::string& text);
    bool pump(int timeoutms); // false once all output has ended

    int pid_ = -1;
    int in_ = -1; // write end of the input pipe, or the terminal's master
    int outfd_ = -1;
    int errfd_ = -1;
    bool terminal_ = false;
    bool reaped_ = false;
    size_t cursor_ = 0;
    std::string out_;
    std::string err_;
};

// Runs `program args...` once with the whole `input` as its standard input
// (then end of input, or with Input::DevNull nothing at all).
ChildResult runChild(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& input, const ChildOptions& options = {},
                     double seconds = 10.0);

// Several independent runs of one program side by side, each with its own
// arguments, input and working directory; the results in the same order.
struct ChildRun {
    std::vector<std::string> args;
    std::string input;
    std::string cwd;
    bool captureErr = false; // standard error into ChildResult::err
};
std::vector<ChildResult> runChildren(const std::string& program,
                                     const std::vector<ChildRun>& runs,
                                     double seconds = 10.0);

// A fresh empty directory under the system's temporary folder ($TMPDIR or
// /tmp), removed with everything in it (protected files too) at the end of
// its scope. `path` is empty when it could not be made.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "lunardist");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string path;

    std::string file(const std::string& name) const
    {
        return path + "/" + name;
    }
    bool exists(const std::string& name) const;
    std::string read(const std::string& name) const; // "" when unreadable
    void write(const std::string& name, const std::string& text) const;
};

// Makes `dir` the working directory of the test process (`ok` tells whether
// it worked) until restore() or the end of the object's scope.
class CurrentDir {
public:
    explicit CurrentDir(const std::string& dir);
    ~CurrentDir() { restore(); }
    CurrentDir(const CurrentDir&) = delete;
    CurrentDir& operator=(const CurrentDir&) = delete;
    bool ok = false;
    // Goes back to the former working directory; false when that failed.
    bool restore();

private:
    std::string old_;
};

// Whole content of a file ("" when it cannot be read), and writing one.
std::string readText(const std::string& path);
void writeText(const std::string& path, const std::string& text);

// Names in a folder, sorted, without those that begin with a dot.
std::vector<std::string> listDir(const std::string& dir);

// The unprivileged user and group that tests run as root drop to.
constexpr unsigned unprivilegedId = 65534;

// Drops the calling process, run as root, to that user and group for good.
// System calls only, so a child may call it between fork and exec. False
// when any step failed.
bool dropToUnprivileged();

// Gives `path` and everything below it (links themselves, not their
// targets) to that user and group; false when any of it failed.
bool giveToUnprivileged(const std::string& path);

// A script with every line end written as CR-LF, as on another system.
std::string crlf(const std::string& text);

} // namespace testsupport

#endif // TESTS_SUPPORT_CHILDRUN_H
