// Runs the console test driver as a child process with a chosen standard
// input (a pipe fed with a script, /dev/null, or a terminal) and captures
// its standard output.
#ifndef CONSOLE_TESTS_CHILD_H
#define CONSOLE_TESTS_CHILD_H

#include <string>
#include <utility>
#include <vector>

struct ChildResult {
    std::string out;    // everything the driver wrote to standard output
    int status = -1;    // exit code, or -1 when it did not exit normally
    bool timedout = false;
};

// Feeds `input` through a pipe (closed after it) and waits for the end.
ChildResult runWithPipe(const std::vector<std::string>& args, const std::string& input);
// Several independent runs at once (each its own pipe), results in order.
std::vector<ChildResult> runAllWithPipe(const std::vector<std::pair<std::vector<std::string>, std::string>>& runs);
// Standard input from /dev/null.
ChildResult runWithDevNull(const std::vector<std::string>& args);

// A driver running with a pipe or a terminal as standard input, fed step
// by step: the test waits for an output text before typing the next input.
class LiveChild {
public:
    LiveChild(const std::vector<std::string>& args, bool terminal);
    ~LiveChild();
    void type(const std::string& text);
    // Waits (at most a few seconds) until the output so far ends with or
    // contains `text`; false on timeout.
    bool waitFor(const std::string& text);
    // Closes the input (pipe only) and waits for the driver to end.
    ChildResult finish();
    const std::string& out() const { return out_; }

private:
    bool pump(int timeoutms);
    int pid_ = -1;
    int in_ = -1;   // write end of the pipe, or the terminal's master side
    int outfd_ = -1;
    bool terminal_ = false;
    std::string out_;
};

#endif
