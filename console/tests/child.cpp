/*
 * Starts the console test driver as a child process, with standard input from a pipe, a
 * pseudo-terminal or /dev/null and standard output to a pipe, and collects that output. LiveChild
 * owns the child's pid, the input end it writes with type() and the output read end that pump()
 * drains into out_. waitFor() and finish() both go through pump(); finish() also closes a pipe
 * input, reads until end of output and reaps the child. runWithPipe and runAllWithPipe are built
 * on LiveChild, while runWithDevNull forks on its own. Every wait is bounded by TIMEOUT_MS.
 */
#include "child.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#ifndef CONSOLE_DRIVER
#error "CONSOLE_DRIVER must name the test driver executable"
#endif

namespace {

// Upper bound in milliseconds for each wait on output or on the child's exit.
const int TIMEOUT_MS = 10000;

// The returned pointers point into `store`, so `store` must stay alive and unchanged until execv;
// the driver path comes first and a null entry last, as execv requires.
std::vector<char*> argvOf(const std::vector<std::string>& args, std::vector<std::string>& store)
{
    store.clear();
    store.push_back(CONSOLE_DRIVER);
    for (const auto& a : args) store.push_back(a);
    std::vector<char*> v;
    for (auto& s : store) v.push_back(&s[0]);
    v.push_back(nullptr);
    return v;
}

// Checks every millisecond without blocking; on timeout the child is killed and still reaped.
// Returns the exit code, or -1 for a signal, a wait error or a timeout.
int waitChild(int pid, bool& timedout)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
    int st = 0;
    for (;;) {
        const int r = waitpid(pid, &st, WNOHANG);
        if (r == pid) break;
        if (r < 0 && errno != EINTR) return -1;
        if (std::chrono::steady_clock::now() > deadline) {
            timedout = true;
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            return -1;
        }
        usleep(1000);
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// Set at static initialisation, so a write to a driver that has exited fails in type() instead of
// ending the test process.
struct IgnoreSigpipe {
    IgnoreSigpipe() { std::signal(SIGPIPE, SIG_IGN); }
} ignoreSigpipe;

} // namespace

LiveChild::LiveChild(const std::vector<std::string>& args, bool terminal) : terminal_(terminal)
{
    int outp[2];
    if (pipe(outp) != 0) throw std::runtime_error("pipe");
    int inread = -1;
    std::string slavename;
    // The master side becomes the input end; the slave's name is taken before the fork so the
    // child can open it.
    if (terminal) {
        in_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (in_ < 0 || grantpt(in_) != 0 || unlockpt(in_) != 0) throw std::runtime_error("pty");
        slavename = ptsname(in_);
    } else {
        int inp[2];
        if (pipe(inp) != 0) throw std::runtime_error("pipe");
        inread = inp[0];
        in_ = inp[1];
    }
    std::vector<std::string> store;
    std::vector<char*> argv = argvOf(args, store);
    pid_ = fork();
    if (pid_ < 0) throw std::runtime_error("fork");
    if (pid_ == 0) {
        if (terminal) {
            // The child gets a session of its own before it opens the slave, with echo turned off
            // so typed text is not written back.
            setsid();
            const int s = open(slavename.c_str(), O_RDWR);
            if (s < 0) _exit(126);
            termios t;
            tcgetattr(s, &t);
            t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            tcsetattr(s, TCSANOW, &t);
            dup2(s, STDIN_FILENO);
            close(s);
            close(in_);
        } else {
            dup2(inread, STDIN_FILENO);
            close(inread);
            close(in_);
        }
        dup2(outp[1], STDOUT_FILENO);
        close(outp[0]);
        close(outp[1]);
        execv(argv[0], argv.data());
        // 127 marks a failed exec, 126 a slave that could not be opened.
        _exit(127);
    }
    // The parent must close its copy of the output write end, or reading would never see end of
    // output.
    if (inread >= 0) close(inread);
    close(outp[1]);
    outfd_ = outp[0];
}

LiveChild::~LiveChild()
{
    if (in_ >= 0) close(in_);
    if (outfd_ >= 0) close(outfd_);
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

void LiveChild::type(const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t w = write(in_, text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR) continue;
        // Short writes are continued and EINTR retried.
        if (w <= 0) return; // the driver has gone: what it read is what counts
        done += static_cast<size_t>(w);
    }
}

// Reads what is there within `timeoutms`; false at end of output.
bool LiveChild::pump(int timeoutms)
{
    // A poll timeout or poll error counts as still running; only a read of 0 or a read error means
    // end of output.
    pollfd p{outfd_, POLLIN, 0};
    const int r = poll(&p, 1, timeoutms);
    if (r <= 0) return true;
    char buf[4096];
    const ssize_t n = read(outfd_, buf, sizeof buf);
    if (n <= 0) return false;
    out_.append(buf, static_cast<size_t>(n));
    return true;
}

bool LiveChild::waitFor(const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
    while (out_.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        // At end of output, whatever has arrived decides the answer.
        if (!pump(50)) return out_.find(text) != std::string::npos;
    }
    return true;
}

ChildResult LiveChild::finish()
{
    // Closing the pipe gives the driver its end of input; a terminal stays open until the
    // destructor, so that driver has to end on its own.
    if (!terminal_ && in_ >= 0) {
        close(in_);
        in_ = -1;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
    ChildResult r;
    while (pump(50)) {
        if (std::chrono::steady_clock::now() > deadline) {
            r.timedout = true;
            break;
        }
    }
    // waitChild has a full timeout of its own after the drain.
    r.status = waitChild(pid_, r.timedout);
    // Cleared so the destructor does not kill a pid that has already been reaped.
    pid_ = -1;
    r.out = out_;
    return r;
}

ChildResult runWithPipe(const std::vector<std::string>& args, const std::string& input)
{
    LiveChild c(args, false);
    c.type(input);
    return c.finish();
}

std::vector<ChildResult> runAllWithPipe(const std::vector<std::pair<std::vector<std::string>, std::string>>& runs)
{
    std::vector<std::unique_ptr<LiveChild>> children;
    // All children are started and fed before any is finished, so they run at the same time.
    for (const auto& r : runs) {
        children.push_back(std::make_unique<LiveChild>(r.first, false));
        children.back()->type(r.second);
    }
    std::vector<ChildResult> results;
    for (auto& c : children) results.push_back(c->finish());
    return results;
}

ChildResult runWithDevNull(const std::vector<std::string>& args)
{
    std::vector<std::string> store;
    std::vector<char*> argv = argvOf(args, store);
    int outp[2];
    if (pipe(outp) != 0) throw std::runtime_error("pipe");
    const int pid = fork();
    if (pid == 0) {
        // /dev/null makes the first read meet end of input.
        const int nul = open("/dev/null", O_RDONLY);
        dup2(nul, STDIN_FILENO);
        dup2(outp[1], STDOUT_FILENO);
        close(outp[0]);
        close(outp[1]);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(outp[1]);
    ChildResult r;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(TIMEOUT_MS);
    char buf[4096];
    for (;;) {
        pollfd p{outp[0], POLLIN, 0};
        if (poll(&p, 1, 50) > 0) {
            const ssize_t n = read(outp[0], buf, sizeof buf);
            if (n <= 0) break;
            r.out.append(buf, static_cast<size_t>(n));
        }
        if (std::chrono::steady_clock::now() > deadline) {
            r.timedout = true;
            break;
        }
    }
    close(outp[0]);
    r.status = waitChild(pid, r.timedout);
    return r;
}
