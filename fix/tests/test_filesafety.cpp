// The program's files under odd conditions and its exit status: runs killed
// at random moments leave no temporary file and no short sight file, a FIFO
// under a file's name never blocks the program, an existing sight file keeps
// its permission bits, and a run whose sight file or standard output could
// not be written ends with exit code 1.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scripts.h"
#include "session.h"

namespace {

// The program started in `cwd` with standard input from the file `input`
// and standard output to `output`; returns its process id.
pid_t startprogram(const std::string& cwd, const std::string& input,
                   const std::string& output)
{
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    int in = ::open(input.c_str(), O_RDONLY);
    int out = ::open(output.c_str(), O_WRONLY);
    if (in < 0 || out < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::close(in);
    ::close(out);
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::execl(LUNARDIST_EXE, LUNARDIST_EXE, static_cast<char*>(nullptr));
    ::_exit(127);
}

int waitexit(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -2;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int linecount(const std::string& text)
{
    int n = 0;
    for (char c : text) n += c == '\n';
    return n;
}

// Automatic runs killed at random moments by SIGINT, SIGTERM or SIGKILL:
// afterwards each sight file is whole (nine or ten lines) and the Delta-T
// file whole. SIGINT and SIGTERM leave nothing but the program's files.
// SIGKILL cannot be caught: killed in the moment between naming a finished
// temporary file and renaming it, the process leaves that file behind (whole,
// never short); such a moment is rare, so few kills may meet it, and the next
// run in that folder removes it once it is clearly stale.
TEST(FileSafety, KilledRunsLeaveNoStrayOrShortFile)
{
    workdir scripts;
    scripts.write("input", script::fullsession());
    const std::string input = scripts.file("input");

    // The length of a whole run sets the range of the kill moments.
    auto t0 = std::chrono::steady_clock::now();
    {
        workdir w;
        ASSERT_EQ(waitexit(startprogram(w.path, input, "/dev/null")), 0);
    }
    const double runtime =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0)
            .count();

    const unsigned seed = std::random_device{}();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> moment(0.0, runtime);
    const int signals[] = {SIGINT, SIGTERM, SIGKILL};
    const std::string deltaend =
        " the program next time will rebuild it in original form.\n";
    int leftbykill = 0;
    for (int k = 0; k < 42; ++k) {
        const int sig = signals[k % 3];
        workdir w;
        pid_t pid = startprogram(w.path, input, "/dev/null");
        ASSERT_GT(pid, 0);
        ::usleep(static_cast<useconds_t>(moment(rng) * 1e6));
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        const std::string where = "kill " + std::to_string(k) + " signal " +
                                  std::to_string(sig) + " seed " +
                                  std::to_string(seed);
        bool stray = false;
        for (const std::string& name : testsupport::listDir(w.path)) {
            const std::string text = w.read(name);
            if (name == "zuvuruve0x0.txt") {
                EXPECT_EQ(text.substr(text.size() -
                                      std::min(text.size(), deltaend.size())),
                          deltaend)
                    << where;
                continue;
            }
            const bool sightfile =
                name == "zuvuruve0x1.txt" || name == "zuvuruve0x2.txt";
            if (!sightfile) {
                stray = true;
                EXPECT_EQ(sig, SIGKILL) << name << ", " << where;
                const std::string base = name.substr(0, 16);
                EXPECT_TRUE((base == "zuvuruve0x1.txt." ||
                             base == "zuvuruve0x2.txt.") &&
                            name.size() == 22)
                    << name << ", " << where;
            }
            const int n = linecount(text);
            EXPECT_TRUE(n == 9 || n == 10) << name << ", " << where;
        }
        leftbykill += stray;
        if (stray) {
            // Made stale (as after a minute), then a whole run: gone.
            for (const std::string& name : testsupport::listDir(w.path)) {
                struct timespec t[2] = {{std::time(nullptr) - 3600, 0},
                                        {std::time(nullptr) - 3600, 0}};
                const std::string path = w.file(name);
                ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), t, 0), 0);
            }
            ASSERT_EQ(waitexit(startprogram(w.path, input, "/dev/null")), 0);
            EXPECT_EQ(
                testsupport::listDir(w.path),
                (std::vector<std::string>{"zuvuruve0x0.txt", "zuvuruve0x1.txt",
                                          "zuvuruve0x2.txt"}))
                << where;
        }
    }
    EXPECT_LE(leftbykill, 2) << "seed " << seed;
}

// Exit code of a whole session on the defaults: 0, but 1 when standard
// output cannot be written or a sight file could not be written.
TEST(FileSafety, ExitCodeTellsFailedWrites)
{
    workdir scripts;
    scripts.write("input", script::fullsession());
    const std::string input = scripts.file("input");
    {
        workdir w;
        EXPECT_EQ(waitexit(startprogram(w.path, input, "/dev/null")), 0);
    }
    {
        // Output to a full device: the run goes through and says it failed.
        workdir w;
        EXPECT_EQ(waitexit(startprogram(w.path, input, "/dev/full")), 1);
        EXPECT_EQ(linecount(w.read("zuvuruve0x1.txt")), 10);
    }
    {
        // Sight file 1 protected from the start: every write of it fails.
        workdir w;
        runsession(w, script::reset);
        ASSERT_TRUE(w.exists("zuvuruve0x1.txt"));
        const std::string kept = w.read("zuvuruve0x1.txt");
        ASSERT_EQ(::chmod(w.file("zuvuruve0x1.txt").c_str(), 0444), 0);
        session r = runsession(w, script::fullsession(), 20);
        EXPECT_EQ(r.code, 1);
        EXPECT_TRUE(has(r.out, "\n           --- END ---\n"));
        EXPECT_TRUE(has(r.out, " !!! file zuvuruve0x1.txt not written\n"));
        EXPECT_EQ(w.read("zuvuruve0x1.txt"), kept);
    }
    {
        // End of input keeps its exit code 1.
        workdir w;
        EXPECT_EQ(runsession(w, script::tofirstfix()).code, 1);
    }
}

// A FIFO under the name of any of the three files: the program does not
// wait on it, reaches its pages, and leaves the FIFO in place.
TEST(FileSafety, FifoUnderAFileNameNeverBlocks)
{
    for (const char* name :
         {"zuvuruve0x0.txt", "zuvuruve0x1.txt", "zuvuruve0x2.txt"}) {
        workdir w;
        ASSERT_EQ(::mkfifo(w.file(name).c_str(), 0666), 0);
        session r = runsession(w, script::fullsession(), 20);
        ASSERT_FALSE(r.timedout) << name;
        EXPECT_TRUE(has(r.out, " LUNAR DISTANCE for Astro-Navigation. V13 "))
            << name;
        EXPECT_TRUE(has(r.out, "\n           --- END ---\n")) << name;
        struct stat st;
        ASSERT_EQ(::lstat(w.file(name).c_str(), &st), 0);
        EXPECT_TRUE(S_ISFIFO(st.st_mode)) << name;
        if (std::string(name) != "zuvuruve0x0.txt") {
            EXPECT_TRUE(has(
                r.out, std::string(" !!! file ") + name + " not readable\n"))
                << name;
            EXPECT_EQ(r.code, 1) << name; // it was not written either
        }
    }
}

// Existing sight files keep their permission bits through every rewrite
// and the final write, 0666 included.
TEST(FileSafety, SightFilesKeepTheirPermissionBits)
{
    workdir w;
    runsession(w, script::reset + script::example + script::sight1 +
                      script::result + script::next);
    ASSERT_TRUE(w.exists("zuvuruve0x2.txt"));
    ASSERT_EQ(::chmod(w.file("zuvuruve0x1.txt").c_str(), 0666), 0);
    ASSERT_EQ(::chmod(w.file("zuvuruve0x2.txt").c_str(), 0604), 0);
    session r = runsession(w, script::fullsession(), 20);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(linecount(w.read("zuvuruve0x1.txt")), 10);
    struct stat st;
    ASSERT_EQ(::stat(w.file("zuvuruve0x1.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    ASSERT_EQ(::stat(w.file("zuvuruve0x2.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0604u);
}

} // namespace
