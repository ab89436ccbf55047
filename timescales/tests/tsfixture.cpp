/*
 * Gives each test a fresh temporary folder as its working directory and removes it afterwards, and
 * runs the test driver as a child process over two pipes, feeding it input and collecting its
 * standard output. TearDown relies on dir and oldcwd, which SetUp fills, so SetUp must run first.
 */
#include "tsfixture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <csignal>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

void TempDirTest::SetUp()
{
    const char* base = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp replaces the six X characters in place,
    // so the pattern is copied into a writable NUL-terminated buffer.
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/timescalesXXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    ASSERT_NE(mkdtemp(buf.data()), nullptr);
    dir = buf.data();
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    oldcwd = cwd;
    ASSERT_EQ(chdir(dir.c_str()), 0);
}

void TempDirTest::TearDown()
{
    // The old working directory is restored first, so the folder is no longer current when it is
    // removed.
    if (!oldcwd.empty()) {
        EXPECT_EQ(chdir(oldcwd.c_str()), 0);
    }
    if (dir.empty()) return;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            std::string p = dir + "/" + e->d_name;
            chmod(p.c_str(), 0600);
            unlink(p.c_str());
        }
        closedir(d);
    }
    rmdir(dir.c_str());
}

std::string rundriver(const std::vector<std::string>& args, const std::string& input,
                      const std::string& cwd)
{
    // A driver that ends before taking all its input must not kill the test.
    std::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    if (pipe(in) != 0 || pipe(out) != 0) return "pipe failed";
    // Flushes every output stream so buffered text is not written twice, once by each process
    // after fork.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        dup2(in[0], 0);
        dup2(out[1], 1);
        // The original pipe descriptors are closed once duplicated, so each pipe has a single
        // writer and the reads on either side can see end of file.
        close(in[0]);
        close(in[1]);
        close(out[0]);
        close(out[1]);
        if (chdir(cwd.c_str()) != 0) _exit(126);
        std::vector<char*> argv;
        std::string prog = TSDRIVER;
        argv.push_back(const_cast<char*>(prog.c_str()));
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(prog.c_str(), argv.data());
        // Reached only if execv fails; exit codes 126 and 127 both make the parent append "<driver
        // failed>".
        _exit(127);
    }
    close(in[0]);
    close(out[1]);
    // The inputs are far smaller than a pipe's buffer, so writing them all
    // before reading cannot block.
    size_t done = 0;
    while (done < input.size()) {
        ssize_t w = write(in[1], input.data() + done, input.size() - done);
        if (w <= 0) break;
        done += static_cast<size_t>(w);
    }
    // Closing the write end gives the driver end of input, which ends its reading of whatever
    // input is left.
    close(in[1]);
    std::string result;
    char buf[4096];
    ssize_t got;
    while ((got = read(out[0], buf, sizeof buf)) > 0) result.append(buf, static_cast<size_t>(got));
    close(out[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        result += "<driver failed>";
    return result;
}

std::string readtext(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

void writetext(const std::string& path, const std::string& text)
{
    std::ofstream f(path, std::ios::binary);
    f << text;
}
