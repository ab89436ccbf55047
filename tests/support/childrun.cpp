/*
 * Starts a program as a child process and talks to it. The constructor makes every pipe or
 * pseudo-terminal before the fork, the child wires them to its standard streams and execs, and the
 * parent keeps the other ends non-blocking. pump and drain append whatever output is ready to out_
 * and err_. type, waitFor, waitNext and waitIdle all read the output while they wait. finish ends
 * the input, reads the rest, reaps the child and must come last. The file also holds a temporary
 * directory, a working-directory guard, small file helpers and a drop to an unprivileged user.
 */
#include "tests/support/childrun.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <algorithm>
#include <thread>

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <sys/resource.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// Turns a fractional number of seconds into a deadline on the steady clock, so a change of wall
// time cannot stretch a wait.
Clock::time_point after(double seconds)
{
    return Clock::now() + std::chrono::duration_cast<Clock::duration>(
                              std::chrono::duration<double>(seconds));
}

// Sets the descriptor to -1, which every caller reads as "closed", so a second call does nothing.
void closefd(int& fd)
{
    if (fd >= 0) ::close(fd);
    fd = -1;
}

void nonblocking(int fd)
{
    if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Reads what `fd` has now into `into`; closes it at its end.
void drain(int& fd, std::string& into)
{
    // Relies on a non-blocking descriptor: it reads until EAGAIN (nothing more now), retries on
    // EINTR, and closes on end of file or any other error.
    char buf[65536];
    while (fd >= 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n > 0) {
            into.append(buf, static_cast<size_t>(n));
        } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
            closefd(fd);
        } else if (errno == EAGAIN) {
            break;
        }
    }
}

// The state letter of process `pid` in /proc/PID/stat (the field after the
// command name in parentheses): 'S' asleep in an interruptible wait, 'Z'
// ended; 0 when there is no such process.
char procstate(int pid)
{
    // Searches from the last ')' because the command name may itself contain ')' or spaces; the
    // state letter sits two characters after it.
    const std::string stat =
        readText("/proc/" + std::to_string(pid) + "/stat");
    const size_t p = stat.rfind(')');
    return p != std::string::npos && p + 2 < stat.size() ? stat[p + 2] : 0;
}

} // namespace

LiveChild::LiveChild(const std::string& program,
                     const std::vector<std::string>& args,
                     const ChildOptions& options)
    : terminal_(options.input == Input::Terminal)
{
    // A write into the pipe of a child that has ended then fails with EPIPE instead of killing the
    // whole test process.
    std::signal(SIGPIPE, SIG_IGN);

    // Everything the child needs is made before the fork: between fork and
    // exec it may only make system calls (other threads may hold locks).
    std::vector<std::string> store{program};
    store.insert(store.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into store, so store must live until the exec.
    for (std::string& s : store) argv.push_back(&s[0]);
    argv.push_back(nullptr);
    const std::string cwd = options.cwd;

    // All descriptors are close-on-exec, so that a child started meanwhile
    // by another thread does not hold this one's input open.
    int outp[2] = {-1, -1}, errp[2] = {-1, -1}, inp[2] = {-1, -1};
    char slave[128] = "";
    // With discardOut no output pipe is made, outp stays -1, and outfd_ ends up -1.
    bool ready = options.discardOut || ::pipe2(outp, O_CLOEXEC) == 0;
    if (ready && options.captureErr) ready = ::pipe2(errp, O_CLOEXEC) == 0;
    if (ready && options.input == Input::Pipe) {
        ready = ::pipe2(inp, O_CLOEXEC) == 0;
        in_ = inp[1];
        if (ready && options.nonblockingInput) nonblocking(inp[0]);
    } else if (ready && terminal_) {
        // The parent keeps the master side of the terminal; the child opens the slave by the name
        // kept in slave.
        in_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        ready = in_ >= 0 && ::grantpt(in_) == 0 && ::unlockpt(in_) == 0 &&
                ::ptsname_r(in_, slave, sizeof slave) == 0;
    }
    // The fork happens only when every descriptor was made; otherwise pid_ stays -1 and the
    // cleanup below closes what exists.
    if (ready) pid_ = ::fork();
    if (pid_ == 0) {
        int infd = inp[0];
        if (terminal_) {
            ::setsid(); // the terminal becomes the controlling one
            // The slave is opened without O_NOCTTY after setsid, and echo is turned off so typed
            // text is not written back on the terminal.
            infd = ::open(slave, O_RDWR);
            termios t;
            if (infd >= 0 && ::tcgetattr(infd, &t) == 0) {
                t.c_lflag &= ~static_cast<tcflag_t>(ECHO);
                ::tcsetattr(infd, TCSANOW, &t);
            }
        } else if (options.input == Input::DevNull) {
            infd = ::open("/dev/null", O_RDONLY);
        }
        const int outfd =
            options.discardOut ? ::open("/dev/null", O_WRONLY) : outp[1];
        // A failed redirection exits with 126, which keeps it apart from 127, a failed exec.
        if (infd < 0 || outfd < 0 || ::dup2(infd, STDIN_FILENO) < 0 ||
            ::dup2(outfd, STDOUT_FILENO) < 0 ||
            (errp[1] >= 0 && ::dup2(errp[1], STDERR_FILENO) < 0))
            ::_exit(126);
        // Closes the extra descriptor opened above (the slave or /dev/null) once it is duplicated;
        // inp[0] is close-on-exec and needs no close here.
        if (infd > STDERR_FILENO && infd != inp[0]) ::close(infd);
        if (options.discardOut && outfd > STDERR_FILENO) ::close(outfd);
        if (!cwd.empty() && ::chdir(cwd.c_str()) != 0) ::_exit(126);
        if (options.fileSizeLimit >= 0) {
            // Sets the soft and the hard limit to the same value.
            const rlimit lim = {static_cast<rlim_t>(options.fileSizeLimit),
                                static_cast<rlim_t>(options.fileSizeLimit)};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(126);
        }
        // The drop happens only where the effective user is root.
        if (options.asUser && ::geteuid() == 0 && !dropToUnprivileged())
            ::_exit(126);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    // The parent closes the child's ends, so end of file on the output arrives once the child
    // closes its own.
    closefd(outp[1]);
    closefd(errp[1]);
    closefd(inp[0]);
    outfd_ = outp[0];
    errfd_ = errp[0];
    if (pid_ < 0) { // could not start: no input, no output
        closefd(in_);
        closefd(outfd_);
        closefd(errfd_);
    }
    // Non-blocking descriptors let drain and write return at once instead of stalling the test.
    nonblocking(in_);
    nonblocking(outfd_);
    nonblocking(errfd_);
}

LiveChild::~LiveChild()
{
    // Closing the input first lets a child that reads it see end of file; a child not yet reaped
    // is killed and waited for, so none is left behind.
    closefd(in_);
    if (pid_ > 0 && !reaped_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    closefd(outfd_);
    closefd(errfd_);
}

bool LiveChild::pump(int timeoutms)
{
    if (outfd_ < 0 && errfd_ < 0) return false;
    // poll ignores an entry whose descriptor is -1, so one stream that has ended does no harm.
    pollfd fds[2] = {{outfd_, POLLIN, 0}, {errfd_, POLLIN, 0}};
    if (::poll(fds, 2, timeoutms) > 0) {
        drain(outfd_, out_);
        drain(errfd_, err_);
    }
    return outfd_ >= 0 || errfd_ >= 0;
}

void LiveChild::type(const std::string& text)
{
    size_t done = 0;
    // Typing stops after 30 seconds in all, even with text left.
    const auto until = after(30.0);
    while (done < text.size() && in_ >= 0 && Clock::now() < until) {
        pollfd fds[3] = {
            {in_, POLLOUT, 0}, {outfd_, POLLIN, 0}, {errfd_, POLLIN, 0}};
        // Waits for room on the input or output to read, at most one second; reading here keeps a
        // child that is blocked on a full output pipe from blocking the writer.
        if (::poll(fds, 3, 1000) < 0 && errno != EINTR) break;
        if (fds[1].revents || fds[2].revents) {
            drain(outfd_, out_);
            drain(errfd_, err_);
        }
        if (fds[0].revents) {
            const ssize_t n =
                ::write(in_, text.data() + done, text.size() - done);
            if (n > 0)
                done += static_cast<size_t>(n);
            else if (n < 0 && errno != EINTR && errno != EAGAIN)
                break; // the child has gone
        }
    }
}

bool LiveChild::waitFor(const std::string& text, double seconds)
{
    const auto until = after(seconds);
    while (out_.find(text) == std::string::npos) {
        if (Clock::now() >= until) return false;
        // pump returns false once all output has ended; one last search decides the result.
        if (!pump(50)) return out_.find(text) != std::string::npos;
    }
    return true;
}

bool LiveChild::waitNext(const std::string& text, double seconds)
{
    const auto until = after(seconds);
    for (;;) {
        // Each search starts at cursor_, so one match is never counted twice.
        const size_t p = out_.find(text, cursor_);
        if (p != std::string::npos) {
            cursor_ = p + text.size();
            return true;
        }
        // On timeout or at the end of output it returns false only when the text is still missing;
        // otherwise the next pass finds it and moves the cursor.
        if (Clock::now() >= until || !pump(50)) {
            if (out_.find(text, cursor_) == std::string::npos) return false;
        }
    }
}

bool LiveChild::waitIdle(double seconds)
{
    if (pid_ <= 0 || reaped_ || terminal_ || in_ < 0) return false;
    const auto until = after(seconds);
    for (;;) {
        const char state = procstate(pid_);
        if (state == 'Z' || state == 0) return false;
        int queued = -1;
        // Idle means asleep ('S') with no unread bytes left in the input pipe; for example, after
        // "2\n" has been typed and read, FIONREAD gives 0.
        if (state == 'S' && ::ioctl(in_, FIONREAD, &queued) == 0 &&
            queued == 0)
            return true;
        if (Clock::now() >= until) return false;
        // The output is read meanwhile, so that the child never sleeps on a
        // full output pipe.
        if (!pump(1)) ::poll(nullptr, 0, 1);
    }
}

ChildResult LiveChild::finish(double seconds)
{
    // A terminal stays open; a pipe is closed so the child sees end of input.
    if (!terminal_) closefd(in_);
    ChildResult r;
    if (pid_ > 0 && !reaped_) {
        // First phase: reads until both output streams end or the deadline passes.
        auto until = after(seconds);
        while (pump(50)) {
            if (Clock::now() >= until) {
                r.timedout = true;
                break;
            }
        }
        // Second phase gets its own deadline and checks waitpid every millisecond.
        until = after(seconds);
        int st = 0;
        while (!r.timedout) {
            const pid_t w = ::waitpid(pid_, &st, WNOHANG);
            if (w == pid_) break;
            if ((w < 0 && errno != EINTR) || Clock::now() >= until)
                r.timedout = true;
            else
                ::usleep(1000);
        }
        if (r.timedout) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        // Set after a kill too, so the destructor does not kill and wait a second time.
        reaped_ = true;
        drain(outfd_, out_);
        drain(errfd_, err_);
        // -1 for a timeout or an end by signal; st is used only when waitpid returned this child.
        r.code = (!r.timedout && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
    }
    r.out = out_;
    r.err = err_;
    return r;
}

ChildResult runChild(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& input, const ChildOptions& options,
                     double seconds)
{
    LiveChild c(program, args, options);
    c.type(input);
    return c.finish(seconds);
}

std::vector<ChildResult> runChildren(const std::string& program,
                                     const std::vector<ChildRun>& runs,
                                     double seconds)
{
    std::vector<ChildResult> results(runs.size());
    std::vector<std::thread> threads;
    for (size_t i = 0; i < runs.size(); ++i)
        threads.emplace_back([&, i] {
            ChildOptions o;
            o.cwd = runs[i].cwd;
            o.captureErr = runs[i].captureErr;
            results[i] =
                runChild(program, runs[i].args, runs[i].input, o, seconds);
        });
    for (std::thread& t : threads) t.join();
    return results;
}

TempDir::TempDir(const std::string& prefix)
{
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec) base = "/tmp";
    std::string pattern = (base / (prefix + "-XXXXXX")).string();
    // mkdtemp rewrites the XXXXXX in pattern itself; on failure path stays empty and the
    // destructor does nothing.
    if (::mkdtemp(&pattern[0]) != nullptr) path = pattern;
}

TempDir::~TempDir()
{
    if (path.empty()) return;
    std::error_code ec;
    // Make everything removable again (tests may protect files).
    ::chmod(path.c_str(), 0700);
    // Each entry is made writable before the iterator goes into it; symlinks are skipped because
    // chmod would change their targets.
    for (const auto& e :
         std::filesystem::recursive_directory_iterator(path, ec))
        if (!e.is_symlink(ec)) ::chmod(e.path().c_str(), 0700);
    std::filesystem::remove_all(path, ec);
}

bool TempDir::exists(const std::string& name) const
{
    struct stat st;
    // lstat counts a dangling symlink as existing.
    return ::lstat(file(name).c_str(), &st) == 0;
}

std::string TempDir::read(const std::string& name) const
{
    return readText(file(name));
}

void TempDir::write(const std::string& name, const std::string& text) const
{
    writeText(file(name), text);
}

CurrentDir::CurrentDir(const std::string& dir)
{
    char buf[4096];
    // On failure ok stays false and the working directory is untouched.
    if (::getcwd(buf, sizeof buf) == nullptr) return;
    old_ = buf;
    ok = ::chdir(dir.c_str()) == 0;
    if (!ok) old_.clear();
}

bool CurrentDir::restore()
{
    // Clearing old_ makes a second call, such as the destructor's after an explicit restore, a
    // no-op that returns true.
    if (old_.empty()) return true;
    const bool back = ::chdir(old_.c_str()) == 0;
    old_.clear();
    return back;
}

std::string readText(const std::string& path)
{
    // A file that cannot be opened gives an empty string.
    std::ifstream f(path, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

void writeText(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f << text;
}

std::vector<std::string> listDir(const std::string& dir)
{
    std::vector<std::string> names;
    // readdir gives no set order, hence the sort; "." and ".." fall under the dot rule.
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') names.push_back(e->d_name);
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

std::string crlf(const std::string& text)
{
    std::string s;
    for (char c : text) {
        // "a\nb" becomes "a\r\nb"; an existing "\r\n" becomes "\r\r\n".
        if (c == '\n') s += '\r';
        s += c;
    }
    return s;
}

bool dropToUnprivileged()
{
    // Groups and group id go before the user id, because after setuid the process may no longer
    // change them.
    return ::setgroups(0, nullptr) == 0 && ::setgid(unprivilegedId) == 0 &&
           ::setuid(unprivilegedId) == 0;
}

namespace {

int giveone(const char* path, const struct stat*, int, struct FTW*)
{
    // A nonzero return makes nftw stop and report failure.
    return ::lchown(path, unprivilegedId, unprivilegedId) == 0 ? 0 : 1;
}

} // namespace

bool giveToUnprivileged(const std::string& path)
{
    // FTW_PHYS walks links without following them; nftw keeps at most 16 directories open.
    return ::nftw(path.c_str(), giveone, 16, FTW_PHYS) == 0;
}

} // namespace testsupport
