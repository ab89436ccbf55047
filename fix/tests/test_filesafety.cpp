// The program's files under odd conditions and its exit status: runs killed
// at random moments leave no temporary file and no short sight file, a FIFO
// under a file's name never blocks the program, another user's link under
// a file's name is not read, an existing sight file keeps its permission
// bits, and a run whose sight file or standard output could not be written
// ends with exit code 1 and says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "scripts.h"
#include "session.h"

namespace {

// The program started in `cwd` with standard input from the file `input`
// and standard output to `output` (standard error to `errors`, where
// given), under the file-size limit `sizelimit` in bytes where it is not
// negative; returns its process id.
pid_t startprogram(const std::string& cwd, const std::string& input,
                   const std::string& output, const std::string& errors = "",
                   long sizelimit = -1)
{
    pid_t pid = ::fork();
    if (pid != 0) return pid;
    const struct rlimit lim = {static_cast<rlim_t>(sizelimit),
                               static_cast<rlim_t>(sizelimit)};
    if (sizelimit >= 0 && ::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(127);
    int in = ::open(input.c_str(), O_RDONLY);
    int out = ::open(output.c_str(), O_WRONLY);
    if (in < 0 || out < 0 || ::chdir(cwd.c_str()) != 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::close(in);
    ::close(out);
    if (!errors.empty()) {
        int err = ::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (err < 0) ::_exit(127);
        ::dup2(err, 2);
        ::close(err);
    }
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

// The seed of the kill moments: LUNARDIST_KILL_SEED where set (to repeat a
// run), else a random one. Printed either way.
unsigned killseed()
{
    const char* v = std::getenv("LUNARDIST_KILL_SEED");
    const unsigned seed = v != nullptr && *v != '\0'
                              ? static_cast<unsigned>(std::strtoul(v, nullptr, 10))
                              : std::random_device{}();
    std::printf("kill moments from seed %u (LUNARDIST_KILL_SEED repeats it)\n",
                seed);
    return seed;
}

// Automatic runs killed at random moments by SIGINT, SIGTERM or SIGKILL:
// afterwards each sight file is whole (nine or ten lines) and the Delta-T
// file whole. SIGINT and SIGTERM leave nothing but the program's files.
// SIGKILL cannot be caught: killed in the moment between naming a finished
// temporary file and renaming it, the process leaves that file behind (whole,
// never short), and the next run in that folder removes it once it is old.
// Where the kill moments fall does not change any of these verdicts.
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

    const unsigned seed = killseed();
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> moment(0.0, runtime);
    const int signals[] = {SIGINT, SIGTERM, SIGKILL};
    const std::string deltaend =
        " the program next time will rebuild it in original form.\n";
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
                const std::string base = name.substr(0, 20);
                EXPECT_TRUE((base == "zuvuruve0x1.txt.tmp-" ||
                             base == "zuvuruve0x2.txt.tmp-") &&
                            name.size() == 26)
                    << name << ", " << where;
            }
            const int n = linecount(text);
            EXPECT_TRUE(n == 9 || n == 10) << name << ", " << where;
        }
        if (stray) {
            // Made old (as after an hour), then a whole run: gone.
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
}

// The one line on standard error of a run whose output to a full device
// failed, with the cause of the first failed write.
void expectoutputfailure(const std::string& said)
{
    EXPECT_EQ(said,
              "lunardist: cannot write standard output: No space left on "
              "device\n");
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
        // Output to a full device: the run goes through and says it failed,
        // on standard error, since nobody can read the output.
        workdir w;
        const std::string errors = scripts.file("errors");
        EXPECT_EQ(waitexit(startprogram(w.path, input, "/dev/full", errors)),
                  1);
        EXPECT_EQ(linecount(w.read("zuvuruve0x1.txt")), 10);
        expectoutputfailure(testsupport::readText(errors));
        // The same where the run stops at the end of its input.
        EXPECT_EQ(waitexit(startprogram(w.path, "/dev/null", "/dev/full",
                                        errors)),
                  1);
        expectoutputfailure(testsupport::readText(errors));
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

// Under a file-size limit too small for any of its files, the program is
// not killed (SIGXFSZ): each write fails, is reported, and leaves no partial
// or temporary file; the run ends with exit code 1.
TEST(FileSafety, FileSizeLimitFailsWritesOnly)
{
    workdir w;
    testsupport::ChildOptions o;
    o.cwd = w.path;
    o.fileSizeLimit = 16;
    session r = testsupport::runChild(LUNARDIST_EXE, {}, script::fullsession(),
                                      o, 20);
    EXPECT_EQ(r.code, 1);
    EXPECT_TRUE(has(r.out, " !!! file zuvuruve0x1.txt not written\n"));
    EXPECT_TRUE(has(r.out, "\n           --- END ---\n"));
    EXPECT_TRUE(testsupport::listDir(w.path).empty());
}

// Every file that cannot be written, read or removed says why on standard
// error, once per file and cause in a run, however often the run meets it,
// after the line that standard output keeps as it was (in a log of both):
// a file it may not write, a file-size limit, a FIFO under a sight file's
// name and under the Delta-T file's, a reset in a protected folder. A
// first run, and a reset that finds nothing to remove, say nothing there.
TEST(FileSafety, EveryRefusalSaysItsCauseOnce)
{
    auto run = [](const workdir& w, long sizelimit = -1) {
        testsupport::ChildOptions o;
        o.cwd = w.path;
        o.captureErr = true;
        o.fileSizeLimit = sizelimit;
        return testsupport::runChild(LUNARDIST_EXE, {}, script::fullsession(),
                                     o, 20);
    };
    const std::string tag = "lunardist: zuvuruve0x";
    {
        workdir w;
        session first = run(w);
        EXPECT_EQ(first.code, 0);
        EXPECT_EQ(first.err, "");
        ASSERT_EQ(::chmod(w.file("zuvuruve0x1.txt").c_str(), 0444), 0);
        session r = run(w);
        EXPECT_EQ(r.code, 1);
        EXPECT_GT(countof(r.out, " !!! file zuvuruve0x1.txt not written\n"),
                  1);
        EXPECT_EQ(r.err, tag + "1.txt: not written: Permission denied\n");
        // Both into one log: the cause stands after its line.
        workdir scripts;
        scripts.write("input", script::fullsession());
        const std::string cmd = "cd '" + w.path + "' && '" LUNARDIST_EXE
                                "' < '" + scripts.file("input") + "' > '" +
                                scripts.file("log") + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 1 << 8);
        EXPECT_TRUE(has(scripts.read("log"),
                        " !!! file zuvuruve0x1.txt not written\n" + tag +
                            "1.txt: not written: Permission denied\n"));
    }
    {
        workdir w;
        session r = run(w, 16);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, tag + "0.txt: not written: File too large\n" + tag +
                             "1.txt: not written: File too large\n" + tag +
                             "2.txt: not written: File too large\n");
    }
    {
        workdir w;
        ASSERT_EQ(::mkfifo(w.file("zuvuruve0x1.txt").c_str(), 0666), 0);
        session r = run(w);
        EXPECT_EQ(r.code, 1);
        EXPECT_EQ(r.err, tag + "1.txt: not readable: not a regular file\n" +
                             tag + "1.txt: not written: not a regular file\n");
        EXPECT_EQ(
            countof(r.out, " !!! file zuvuruve0x1.txt not readable\n"), 1);
    }
    {
        workdir w;
        ASSERT_EQ(::mkfifo(w.file("zuvuruve0x0.txt").c_str(), 0666), 0);
        session r = run(w);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.err, tag + "0.txt: not readable: not a regular file\n");
    }
    {
        // Reset of all three files in a folder that takes no changes.
        workdir w;
        ASSERT_EQ(run(w).code, 0);
        ASSERT_EQ(::chmod(w.path.c_str(), 0555), 0);
        testsupport::ChildOptions o;
        o.cwd = w.path;
        o.captureErr = true;
        session r =
            testsupport::runChild(LUNARDIST_EXE, {}, "1\n2\n\n9\n", o, 20);
        ASSERT_EQ(::chmod(w.path.c_str(), 0755), 0);
        EXPECT_TRUE(
            has(r.out, " !!! file zuvuruve0x0.txt is WRITE PROTECTED"));
        EXPECT_EQ(r.err, tag + "1.txt: not removed: Permission denied\n" +
                             tag + "2.txt: not removed: Permission denied\n" +
                             tag + "0.txt: not removed: Permission denied\n");
    }
    {
        workdir w;
        testsupport::ChildOptions o;
        o.cwd = w.path;
        o.captureErr = true;
        session r = testsupport::runChild(LUNARDIST_EXE, {}, "1\n\n2\n\n\n9\n",
                                          o, 20);
        EXPECT_TRUE(
            has(r.out, " !!! file zuvuruve0x1.txt possibly PROTECTED"));
        EXPECT_EQ(r.err, "");
    }
}

} // namespace

namespace {

// Standard output a regular file that meets the file-size limit before
// any file is written (all three present): the program is not ended by
// SIGXFSZ, goes through, rewrites its sight files and ends with exit code
// 1, telling why its output failed.
TEST(FileSafety, OutputPastTheFileSizeLimitIsToldNotFatal)
{
    workdir scripts;
    scripts.write("input", script::fullsession());
    scripts.write("output", "");
    const std::string input = scripts.file("input");
    workdir w;
    ASSERT_EQ(waitexit(startprogram(w.path, input, "/dev/null")), 0);
    const std::string errors = scripts.file("errors");
    pid_t pid = startprogram(w.path, input, scripts.file("output"), errors,
                             4 * 1024);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(testsupport::readText(errors),
              "lunardist: cannot write standard output: File too large\n");
    EXPECT_EQ(scripts.read("output").size(), 4u * 1024);
    EXPECT_EQ(testsupport::listDir(w.path),
              (std::vector<std::string>{"zuvuruve0x0.txt", "zuvuruve0x1.txt",
                                        "zuvuruve0x2.txt"}));
    EXPECT_EQ(linecount(w.read("zuvuruve0x1.txt")), 10);
}

// A root run in a folder where another user has laid a link on the way to a
// file that only root may read, in the navigator's folder (the issue of a
// run as root): under the name of sight file 1, or further on, where root's
// own link under that name leads through another user's link (at its end,
// or in the folder part of its target, to a root-only folder). The program
// does not read the file (" !!! file ... not readable", as for any file it
// may not read), and none of its numbers reach the output or another file.
// Another user's link under the name is not replaced either (" !!! file
// ... not written", exit code 1); root's own link is replaced by a file of
// the run's own values, its target left as it was.
TEST(FileSafety, AnotherUsersLinkIsNotReadByARootRun)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    const uid_t nobody = testsupport::unprivilegedId;
    // A sight file of the first kind with a date and a latitude of its own.
    const std::string secret = "1999 12 31 \n3 57 14 \n51 28.654321 \n"
                               "-17 -11.599439 \n2 33 \n24 14.000000 0 \n"
                               "0.000000 1.830000 \n"
                               "0.000000 127.469695 0.000000 \n"
                               "16.100000 1026.400000 \n48.116667 1 \n";
    const std::string name = "zuvuruve0x1.txt";
    // The links laid in the navigator's folder, to a root-only folder
    // that holds the file under the same name.
    struct layout {
        const char* what;
        const char* theirlink;   // the other user's link ("": the name)
        const char* theirtarget; // in the root-only folder ("": the folder)
        const char* roottarget;  // of root's link under the name ("": none)
        bool replaced;           // the name ends up a file of the run's
    };
    const layout layouts[] = {
        {"their link under the name", "", "zuvuruve0x1.txt", "", false},
        {"root's link to their link", "theirs", "zuvuruve0x1.txt", "theirs",
         true},
        {"root's link through their folder link", "via", "",
         "via/zuvuruve0x1.txt", true},
    };
    for (const layout& l : layouts) {
        SCOPED_TRACE(l.what);
        workdir outside;
        ASSERT_EQ(::chmod(outside.path.c_str(), 0700), 0);
        outside.write(name, secret);
        const std::string target = outside.file(name);
        ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
        workdir w;
        runsession(w, script::fullsession(), 20);
        ASSERT_TRUE(testsupport::giveToUnprivileged(w.path));
        const std::string link = w.file(name);
        ASSERT_EQ(::unlink(link.c_str()), 0);
        const std::string theirs = l.theirtarget[0] == '\0'
                                       ? outside.path
                                       : outside.file(l.theirtarget);
        const std::string theirlink =
            l.theirlink[0] == '\0' ? link : w.file(l.theirlink);
        ASSERT_EQ(::symlink(theirs.c_str(), theirlink.c_str()), 0);
        ASSERT_EQ(::lchown(theirlink.c_str(), nobody, nobody), 0);
        if (l.roottarget[0] != '\0') {
            ASSERT_EQ(::symlink(l.roottarget, link.c_str()), 0);
        }

        session r = runsession(w, script::fullsession(), 20);
        EXPECT_TRUE(has(r.out, " !!! file zuvuruve0x1.txt not readable\n"));
        EXPECT_EQ(has(r.out, " !!! file zuvuruve0x1.txt not written\n"),
                  !l.replaced);
        EXPECT_EQ(r.code, l.replaced ? 0 : 1);
        EXPECT_TRUE(has(r.out, "\n           --- END ---\n"));
        struct stat st;
        ASSERT_EQ(::lstat(link.c_str(), &st), 0);
        EXPECT_EQ(S_ISREG(st.st_mode), l.replaced);
        EXPECT_EQ(st.st_uid, l.replaced ? 0u : nobody);
        EXPECT_EQ(outside.read(name), secret);
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u);
        std::vector<std::string> texts = {r.out, w.read("zuvuruve0x2.txt")};
        if (l.replaced) texts.push_back(w.read(name));
        for (const std::string& text : texts)
            for (const char* number : {"1999", "28.65"})
                EXPECT_FALSE(has(text, number)) << number;
        std::vector<std::string> names = {"zuvuruve0x0.txt", name,
                                          "zuvuruve0x2.txt"};
        if (l.theirlink[0] != '\0') names.push_back(l.theirlink);
        std::sort(names.begin(), names.end());
        EXPECT_EQ(testsupport::listDir(w.path), names);
    }
}

// A whole session in `w` as the navigator: an unprivileged user where the
// test runs as root.
session navigatorsession(const workdir& w)
{
    testsupport::ChildOptions o;
    o.cwd = w.path;
    o.asUser = true;
    return testsupport::runChild(LUNARDIST_EXE, {}, script::fullsession(), o,
                                 20);
}

// A run as root in the navigator's folder leaves the sight files the
// navigator's, so that the navigator's own next run can still write them.
TEST(FileSafety, RootRunKeepsTheNavigatorsFiles)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    workdir w;
    runsession(w, script::fullsession(), 20);
    ASSERT_TRUE(testsupport::giveToUnprivileged(w.path));
    EXPECT_EQ(runsession(w, script::fullsession(), 20).code, 0);
    for (const char* name : {"zuvuruve0x1.txt", "zuvuruve0x2.txt"}) {
        struct stat st;
        ASSERT_EQ(::stat(w.file(name).c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, testsupport::unprivilegedId) << name;
        EXPECT_EQ(st.st_gid, testsupport::unprivilegedId) << name;
    }
    // The navigator's next run writes them without complaint.
    session r = navigatorsession(w);
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(has(r.out, "not written"));
}

// Another user's sight files that the navigator may write but not own
// (0466: their owner may only read them): a whole session writes them in
// place, every time, and ends with exit code 0; they stay their owner's,
// with their group and mode.
TEST(FileSafety, AnotherUsersWritableFilesAreWrittenInPlace)
{
    if (::geteuid() != 0) GTEST_SKIP() << "needs root";
    workdir w;
    runsession(w, script::fullsession(), 20);
    ASSERT_TRUE(testsupport::giveToUnprivileged(w.path));
    const uid_t owner = 4002;
    const gid_t group = 5000;
    struct stat was[2];
    std::string text[2];
    const char* names[] = {"zuvuruve0x1.txt", "zuvuruve0x2.txt"};
    // An hour old, so that each write shows in the time of last change.
    const struct timespec hourago[2] = {{std::time(nullptr) - 3600, 0},
                                        {std::time(nullptr) - 3600, 0}};
    for (int k = 0; k < 2; ++k) {
        const std::string f = w.file(names[k]);
        text[k] = w.read(names[k]);
        ASSERT_EQ(::chown(f.c_str(), owner, group), 0);
        ASSERT_EQ(::chmod(f.c_str(), 0466), 0);
        ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), hourago, 0), 0);
        ASSERT_EQ(::stat(f.c_str(), &was[k]), 0);
    }
    session r = navigatorsession(w);
    EXPECT_EQ(r.code, 0);
    EXPECT_FALSE(has(r.out, "not written"));
    EXPECT_EQ(r.err, "");
    for (int k = 0; k < 2; ++k) {
        struct stat st;
        ASSERT_EQ(::stat(w.file(names[k]).c_str(), &st), 0);
        EXPECT_GT(st.st_mtime, was[k].st_mtime) << names[k] << " not written";
        EXPECT_EQ(w.read(names[k]), text[k]);
        EXPECT_EQ(st.st_uid, owner) << names[k];
        EXPECT_EQ(st.st_gid, group) << names[k];
        EXPECT_EQ(st.st_mode & 07777, 0466u) << names[k];
        EXPECT_EQ(st.st_ino, was[k].st_ino) << names[k];
    }
}

} // namespace
