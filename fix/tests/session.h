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
//   liveprog p(w);
//   p.send("\n\n");
//   ASSERT_TRUE(p.waitfor("### ENTER: 1=repeat", 5));
//   w.write("zuvuruve0x2.txt", "...");
//   p.send("2\n");
//   session r = p.finish(10);
#ifndef FIX_TESTS_SESSION_H
#define FIX_TESTS_SESSION_H

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef LUNARDIST_EXE
#error "LUNARDIST_EXE must name the program under test"
#endif

// A fresh empty directory under the system's temporary folder, removed with
// everything in it when the object goes out of scope.
struct workdir {
    std::string path;

    workdir()
    {
        std::string tmpl =
            (std::filesystem::temp_directory_path() / "lunardist-XXXXXX")
                .string();
        char* made = ::mkdtemp(tmpl.data());
        path = made ? std::string(made) : std::string();
    }
    ~workdir()
    {
        if (path.empty()) return;
        std::error_code ec;
        // Make everything removable again (tests may protect files).
        for (auto& e : std::filesystem::recursive_directory_iterator(path, ec))
            ::chmod(e.path().c_str(), 0700);
        std::filesystem::remove_all(path, ec);
    }
    workdir(const workdir&) = delete;
    workdir& operator=(const workdir&) = delete;

    std::string file(const std::string& name) const
    {
        return path + "/" + name;
    }
    bool exists(const std::string& name) const
    {
        struct stat st;
        return ::lstat(file(name).c_str(), &st) == 0;
    }
    // Whole content of a file ("" when it cannot be read).
    std::string read(const std::string& name) const
    {
        std::ifstream in(file(name), std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void write(const std::string& name, const std::string& text) const
    {
        std::ofstream out(file(name), std::ios::binary | std::ios::trunc);
        out << text;
    }
};

// Result of one run of the program.
struct session {
    std::string out;        // everything written to standard output
    int code = -1;          // exit code; -1 when killed or timed out
    bool timedout = false;  // the run was stopped by the timeout
};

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

// The program running as a child process in a working directory, its
// standard input and output connected to pipes.
class liveprog {
public:
    explicit liveprog(const workdir& w) : liveprog(w.path) {}
    explicit liveprog(const std::string& dir)
    {
        // Close-on-exec, so that a second program started meanwhile does not
        // hold this one's standard input open.
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0) return;
        if (::pipe2(out, O_CLOEXEC) != 0) {
            ::close(in[0]);
            ::close(in[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], STDIN_FILENO);
            ::dup2(out[1], STDOUT_FILENO);
            ::close(in[0]); ::close(in[1]);
            ::close(out[0]); ::close(out[1]);
            if (::chdir(dir.c_str()) != 0) ::_exit(127);
            ::execl(LUNARDIST_EXE, LUNARDIST_EXE, static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        tochild_ = in[1];
        fromchild_ = out[0];
        ::fcntl(fromchild_, F_SETFL, ::fcntl(fromchild_, F_GETFL) | O_NONBLOCK);
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~liveprog()
    {
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            int st;
            ::waitpid(pid_, &st, 0);
        }
        if (tochild_ >= 0) ::close(tochild_);
        if (fromchild_ >= 0) ::close(fromchild_);
    }
    liveprog(const liveprog&) = delete;
    liveprog& operator=(const liveprog&) = delete;

    // Types `text` on the program's standard input.
    void send(const std::string& text)
    {
        size_t done = 0;
        auto until = clock::now() + std::chrono::seconds(30);
        while (done < text.size() && tochild_ >= 0 && clock::now() < until) {
            pollfd fds[2] = {{tochild_, POLLOUT, 0}, {fromchild_, POLLIN, 0}};
            if (::poll(fds, 2, 1000) < 0 && errno != EINTR) break;
            if (fds[1].revents) drain();
            if (fds[0].revents & (POLLERR | POLLHUP)) break;
            if (fds[0].revents & POLLOUT) {
                ssize_t n = ::write(tochild_, text.data() + done,
                                    text.size() - done);
                if (n < 0 && errno != EINTR && errno != EAGAIN) break;
                if (n > 0) done += static_cast<size_t>(n);
            }
        }
    }

    // Waits until `text` appears in the output after the place where the
    // previous wait matched; true when it did within `seconds`.
    bool waitfor(const std::string& text, double seconds)
    {
        auto until = clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            size_t p = out_.find(text, cursor_);
            if (p != std::string::npos) {
                cursor_ = p + text.size();
                return true;
            }
            if (eof_ || clock::now() >= until) return false;
            if (fromchild_ < 0) return false;
            pollfd fd{fromchild_, POLLIN, 0};
            ::poll(&fd, 1, 50);
            drain();
        }
    }

    // Ends standard input, reads the rest of the output and waits for the
    // exit; the process is killed when it has not ended within `seconds`.
    session finish(double seconds)
    {
        if (tochild_ >= 0) {
            ::close(tochild_);
            tochild_ = -1;
        }
        session r;
        if (pid_ <= 0) return r;  // the program could not be started
        auto until = clock::now() + std::chrono::duration<double>(seconds);
        while (!eof_ && clock::now() < until) {
            pollfd fd{fromchild_, POLLIN, 0};
            ::poll(&fd, 1, 50);
            drain();
        }
        int st = 0;
        for (;;) {
            pid_t w = ::waitpid(pid_, &st, WNOHANG);
            if (w == pid_) break;
            if (clock::now() >= until) {
                r.timedout = true;
                ::kill(pid_, SIGKILL);
                ::waitpid(pid_, &st, 0);
                break;
            }
            ::usleep(2000);
        }
        reaped_ = true;
        drain();
        r.out = out_;
        r.code = (!r.timedout && WIFEXITED(st)) ? WEXITSTATUS(st) : -1;
        return r;
    }

    const std::string& output() const { return out_; }

private:
    using clock = std::chrono::steady_clock;

    void drain()
    {
        if (fromchild_ < 0) {
            eof_ = true;
            return;
        }
        char buf[65536];
        for (;;) {
            ssize_t n = ::read(fromchild_, buf, sizeof buf);
            if (n > 0) { out_.append(buf, static_cast<size_t>(n)); continue; }
            if (n == 0) eof_ = true;
            break;
        }
    }

    pid_t pid_ = -1;
    int tochild_ = -1;
    int fromchild_ = -1;
    bool eof_ = false;
    bool reaped_ = false;
    size_t cursor_ = 0;
    std::string out_;
};

// Runs the program once in `w` with the whole `input` as its standard input
// (then end of input), stopping it after `seconds`.
inline session runsession(const workdir& w, const std::string& input,
                          double seconds = 10.0)
{
    liveprog p(w);
    p.send(input);
    return p.finish(seconds);
}

#endif  // FIX_TESTS_SESSION_H
