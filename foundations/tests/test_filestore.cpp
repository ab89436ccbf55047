// The file module: whole reads, creation only where nothing stands, and
// replacement by rename and removal, with each way of writing a file (an
// unnamed temporary linked through its descriptor or through /proc, a named
// temporary, and a file system without hard links). Each test runs in a
// fresh temporary folder; the refusals run as root and, where the suite runs
// as root, as an unprivileged user too.
#include "foundations/foundations.h"
#include "tests/support/childrun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <ostream>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

// Names the way in the test list.
void PrintTo(filepath way, std::ostream* os) { *os << static_cast<int>(way); }

namespace {

void put(const char* name, const std::string& text, mode_t mode)
{
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
    ::close(fd);
    ASSERT_EQ(::chmod(name, mode), 0);
}

std::string get(const char* name)
{
    std::string text;
    EXPECT_EQ(filereadall(name, text, 1 << 20), fileread::read) << name;
    return text;
}

mode_t modeof(const char* name)
{
    struct stat st;
    if (::lstat(name, &st) != 0) return 07777 + 1;
    return st.st_mode & 07777;
}

// True where a file descriptor can be linked into a folder directly
// (AT_EMPTY_PATH), which takes a privilege an ordinary user lacks.
bool emptypathlinks()
{
    int fd = ::open(".", O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    bool ok = ::linkat(fd, "", AT_FDCWD, "probe", AT_EMPTY_PATH) == 0;
    ::close(fd);
    if (ok) ::unlink("probe");
    return ok;
}

const uid_t nobody = testsupport::unprivilegedId;

// A fresh folder as the working directory; the parameter chooses the way
// new content reaches its name (automatic: as in a run).
class FileStore : public ::testing::TestWithParam<filepath> {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/filestoreXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_NE(::getcwd(old, sizeof old), nullptr);
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        oldmask = ::umask(022);
        if (GetParam() == filepath::emptypath && !emptypathlinks())
            GTEST_SKIP() << "this process may not link a file descriptor "
                            "(AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH)";
        filetestpath(GetParam());
    }
    void TearDown() override
    {
        filetestpath(filepath::automatic);
        ::umask(oldmask);
        ::chmod(dir.c_str(), 0700);
        EXPECT_EQ(::chdir(old), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // The way a write took, where the test chose one. A file system without
    // hard links shows only where a new file is created; a replacement
    // renames the named temporary either way.
    void expectway(bool created)
    {
        filepath want = GetParam();
        if (want == filepath::namednolink && !created) want = filepath::named;
        if (want != filepath::automatic) {
            EXPECT_EQ(filelastpath(), want);
        }
    }

    // Runs `body` here and, where the suite runs as root, once more in a
    // child process that has dropped to an unprivileged user, in a fresh
    // folder of that user's: the refusals must hold for both.
    void alsoasuser(const std::function<void()>& body)
    {
        body();
        if (::geteuid() != 0 || HasFatalFailure()) return;
        const std::string sub = dir + "/asuser";
        ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
        ASSERT_TRUE(testsupport::giveToUnprivileged(sub));
        ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
        std::fflush(stdout);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::chdir(sub.c_str()) != 0 || !testsupport::dropToUnprivileged())
                ::_exit(3);
            body();
            std::fflush(stdout);
            ::_exit(HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the same checks as an unprivileged user failed (status "
            << status << ")";
    }

    std::string dir;
    char old[4096];
    mode_t oldmask = 022;
};

INSTANTIATE_TEST_SUITE_P(
    Ways, FileStore,
    ::testing::Values(filepath::automatic, filepath::emptypath,
                      filepath::procfd, filepath::named, filepath::namednolink),
    [](const ::testing::TestParamInfo<filepath>& i) {
        switch (i.param) {
        case filepath::automatic: return "Automatic";
        case filepath::emptypath: return "EmptyPathLink";
        case filepath::procfd: return "ProcFdLink";
        case filepath::named: return "Named";
        case filepath::namednolink: return "NamedWithoutHardLinks";
        }
        return "Unknown";
    });

TEST_P(FileStore, ReadsOnlyReadableRegularFiles)
{
    std::string text = "left alone";
    EXPECT_EQ(filereadall("f", text, 100), fileread::missing);
    EXPECT_EQ(text, "");

    put("f", "0123456789", 0644);
    EXPECT_EQ(get("f"), "0123456789");
    EXPECT_EQ(filereadall("f", text, 4), fileread::read);
    EXPECT_EQ(text, "0123");

    // A link to a regular file reads that file.
    ASSERT_EQ(::symlink("f", "link"), 0);
    EXPECT_EQ(get("link"), "0123456789");

    alsoasuser([] {
        std::string t;
        // The mode bits decide, for root too.
        put("noread", "secret", 0200);
        EXPECT_EQ(filereadall("noread", t, 100), fileread::unreadable);
        EXPECT_EQ(t, "");
        // Neither a FIFO, a device, a folder nor a dangling link is read,
        // and none is missing.
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        ASSERT_EQ(::symlink("/dev/zero", "device"), 0);
        ASSERT_EQ(::mkdir("folder", 0755), 0);
        ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
        for (const char* name : {"fifo", "device", "folder", "dangling"})
            EXPECT_EQ(filereadall(name, t, 100), fileread::unreadable) << name;
    });
}

// A FIFO or a device under the name is not even opened: an open would
// release a writer waiting on the FIFO, or do whatever the device does on
// open. The watch sees every open of the node.
TEST_P(FileStore, NeverOpensAFifoOrADevice)
{
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);
    std::vector<const char*> names = {"fifo"};
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod("device", S_IFCHR | 0666, makedev(1, 3)), 0);
        names.push_back("device");
    }
    for (const char* name : names) {
        int in = ::inotify_init1(IN_NONBLOCK);
        ASSERT_GE(in, 0);
        ASSERT_GE(::inotify_add_watch(in, name, IN_OPEN), 0);
        std::string text;
        EXPECT_EQ(filereadall(name, text, 100), fileread::unreadable);
        EXPECT_FALSE(filereplace(name, "new\n", false));
        EXPECT_FALSE(filecreatenew(name, "new\n", false));
        EXPECT_FALSE(fileremove(name));
        char events[4096];
        EXPECT_LT(::read(in, events, sizeof events), 0) << name << " opened";
        ::close(in);
    }
    if (::geteuid() != 0)
        std::printf("[ note ] device node not tested: needs root\n");
}

TEST_P(FileStore, CreatesOnlyWhereNothingStands)
{
    ::umask(027);
    EXPECT_TRUE(filecreatenew("new", "abc\n", true));
    expectway(true);
    EXPECT_EQ(get("new"), "abc\n");
    EXPECT_EQ(modeof("new"), 0640u);

    put("old", "kept", 0644);
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);
    for (const char* name : {"new", "old", "dangling", "fifo"})
        EXPECT_FALSE(filecreatenew(name, "other\n", false)) << name;
    EXPECT_EQ(get("new"), "abc\n");
    EXPECT_EQ(get("old"), "kept");
    EXPECT_EQ(testsupport::listDir("."),
              (std::vector<std::string>{"dangling", "fifo", "new", "old"}));
}

TEST_P(FileStore, ReplaceKeepsThePermissionBits)
{
    // Each existing mode comes back exactly, 0666 included (a mode that a
    // new file would not get under this umask).
    for (mode_t mode : {0666u, 0644u, 0604u, 0755u, 0660u}) {
        put("f", "old\n", mode);
        EXPECT_TRUE(filereplace("f", "new text\n", false)) << mode;
        expectway(false);
        EXPECT_EQ(get("f"), "new text\n");
        EXPECT_EQ(modeof("f"), mode);
    }
    // A new file gets 0666 less the umask.
    ::umask(002);
    EXPECT_TRUE(filereplace("g", "x\n", true));
    expectway(false);
    EXPECT_EQ(modeof("g"), 0664u);
    // Writing what the file already holds leaves it as it is.
    EXPECT_TRUE(filereplace("g", "x\n", true));
    EXPECT_EQ(get("g"), "x\n");
    EXPECT_EQ(testsupport::listDir("."), (std::vector<std::string>{"f", "g"}));
}

// A run as root leaves the navigator's files the navigator's: the new file
// takes the old one's owner and group.
TEST_P(FileStore, ReplaceKeepsOwnerAndGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "changing an owner needs root";
    put("f", "old\n", 0640);
    ASSERT_EQ(::chown("f", nobody, nobody), 0);
    EXPECT_TRUE(filereplace("f", "new\n", true));
    struct stat st;
    ASSERT_EQ(::lstat("f", &st), 0);
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, nobody);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(get("f"), "new\n");
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
}

TEST_P(FileStore, ReplaceLeavesProtectedAndOddFilesAlone)
{
    alsoasuser([] {
        // Without a write bit or without a read bit (root included), a
        // folder, a FIFO: nothing changes, nothing is left behind.
        put("readonly", "kept\n", 0444);
        put("writeonly", "kept\n", 0200);
        ASSERT_EQ(::mkdir("folder", 0755), 0);
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        for (const char* name : {"readonly", "writeonly", "folder", "fifo"})
            EXPECT_FALSE(filereplace(name, "new\n", true)) << name;
        EXPECT_EQ(modeof("readonly"), 0444u);
        EXPECT_EQ(get("readonly"), "kept\n");
        ASSERT_EQ(::chmod("writeonly", 0600), 0);
        EXPECT_EQ(get("writeonly"), "kept\n");
        EXPECT_EQ(testsupport::listDir("."),
                  (std::vector<std::string>{"fifo", "folder", "readonly",
                                            "writeonly"}));
    });
}

TEST_P(FileStore, SymbolicLinkIsReplacedNotFollowed)
{
    put("target", "precious\n", 0600);
    ASSERT_EQ(::symlink("target", "f"), 0);
    EXPECT_TRUE(filereplace("f", "new\n", false));
    EXPECT_EQ(get("target"), "precious\n");
    struct stat st;
    ASSERT_EQ(::lstat("f", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(get("f"), "new\n");
}

TEST_P(FileStore, FolderWithoutWriteBitReceivesNothing)
{
    alsoasuser([] {
        put("f", "old\n", 0644);
        ASSERT_EQ(::chmod(".", 0500), 0);
        EXPECT_FALSE(filereplace("f", "new\n", false));
        EXPECT_FALSE(filereplace("g", "new\n", false));
        EXPECT_FALSE(filecreatenew("h", "new\n", false));
        EXPECT_FALSE(fileremove("f"));
        ASSERT_EQ(::chmod(".", 0700), 0);
        EXPECT_EQ(get("f"), "old\n");
        EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
    });
}

// Removal follows the rules of replacement: a regular file that may be
// replaced goes, a symbolic link goes without its target, anything else
// stays and the removal fails.
TEST_P(FileStore, RemoveTakesOnlyWhatItCouldReplace)
{
    alsoasuser([] {
        put("target", "precious\n", 0600);
        put("plain", "x\n", 0644);
        put("readonly", "kept\n", 0444);
        ASSERT_EQ(::symlink("target", "link"), 0);
        ASSERT_EQ(::mkdir("folder", 0755), 0);
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        EXPECT_TRUE(fileremove("plain"));
        EXPECT_TRUE(fileremove("link"));
        for (const char* name : {"readonly", "folder", "fifo", "missing"})
            EXPECT_FALSE(fileremove(name)) << name;
        EXPECT_EQ(get("target"), "precious\n");
        EXPECT_EQ(testsupport::listDir("."),
                  (std::vector<std::string>{"fifo", "folder", "readonly",
                                            "target"}));
        // A protected folder keeps even a writable file.
        ASSERT_EQ(::mkdir("shut", 0755), 0);
        put("shut/rec", "kept\n", 0644);
        ASSERT_EQ(::chmod("shut", 0555), 0);
        EXPECT_FALSE(fileremove("shut/rec"));
        ASSERT_EQ(::chmod("shut", 0755), 0);
        EXPECT_EQ(get("shut/rec"), "kept\n");
    });
}

// A write past the file-size limit fails like any failed write: the process
// goes on (SIGXFSZ does not end it), the old file stays whole, and no
// temporary file is left.
TEST_P(FileStore, FileSizeLimitFailsTheWriteOnly)
{
    put("f", "old\n", 0644);
    std::fflush(stdout);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit lim = {64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(3);
        const std::string big(1000, 'n');
        bool written = filereplace("f", big, false) ||
                       filereplace("g", big, false) ||
                       filecreatenew("h", big, false);
        ::_exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(get("f"), "old\n");
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
}

// SIGINT and SIGTERM while a file is being replaced: the process ends by
// the signal, the file holds the old or the new text whole, and no
// temporary file is left (the named one is removed by the handler). A large
// text keeps the temporary file in existence most of the time.
TEST_P(FileStore, SignalDuringReplaceLeavesNoTemporaryFile)
{
    const std::string oldtext(1 << 20, 'o');
    const std::string newtext(1 << 20, 'n');
    for (int round = 0; round < 8; ++round) {
        const int sig = round % 2 ? SIGTERM : SIGINT;
        put("f", oldtext, 0644);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            bool told = false;
            for (int k = 0;; ++k) {
                filereplace("f", k % 2 ? oldtext : newtext, false);
                if (!told) {
                    told = ::write(ready[1], "x", 1) == 1;
                    ::close(ready[1]);
                }
            }
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::usleep(1000 + 1700 * round);
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"})
            << round;
        const std::string now = get("f");
        EXPECT_TRUE(now == oldtext || now == newtext) << round;
    }
}

} // namespace

// Temporary files that a killed run left (SIGKILL between naming and rename)
// are removed by the first write of their name in a later run once they are
// clearly stale, and only they: regular files of this user under the exact
// temporary pattern. Whatever a person might name a copy stays.
TEST_P(FileStore, FirstWriteRemovesOnlyItsOwnStaleTemporaries)
{
    auto age = [](const std::string& name, time_t seconds) {
        struct timespec t[2];
        t[0].tv_sec = t[1].tv_sec = std::time(nullptr) - seconds;
        t[0].tv_nsec = t[1].tv_nsec = 0;
        ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), t, AT_SYMLINK_NOFOLLOW),
                  0);
    };
    // The sweep runs once per name and process: each way gets its names.
    const std::string rec =
        "rec" + std::to_string(static_cast<int>(GetParam())) + ".txt";
    const std::string stale = rec + ".tmp-Ab3xZ9";
    put(stale.c_str(), "whole record\n", 0644);
    age(stale, 3600);

    struct keptcase {
        std::string suffix;
        const char* what;
    };
    const std::vector<keptcase> kept = {
        {".backup", "a copy"},        {".before", "a copy"},
        {".orig01", "a copy"},        {".copy22", "a copy"},
        {".bak", "a copy"},           {".tmp", "a copy"},
        {".old", "a copy"},           {".saved1", "a copy"},
        {".Ab3xZ9", "an older name"}, {".tmp-ABCDEFG", "seven characters"},
        {".tmp-ab-def", "not letters"}, {".tmp-young1", "a young one"},
        {".tmp-other1", "another user's"}, {".tmp-Folder", "a folder"},
        {".tmp-Linked", "a link"},    {".tmp-Fifo00", "a FIFO"},
    };
    for (const keptcase& k : kept) {
        const std::string n = rec + k.suffix;
        if (k.suffix == ".tmp-Folder") {
            ASSERT_EQ(::mkdir(n.c_str(), 0755), 0);
        } else if (k.suffix == ".tmp-Linked") {
            ASSERT_EQ(::symlink(stale.c_str(), n.c_str()), 0);
        } else if (k.suffix == ".tmp-Fifo00") {
            ASSERT_EQ(::mkfifo(n.c_str(), 0644), 0);
        } else {
            put(n.c_str(), "not ours\n", 0644);
        }
        if (k.suffix == ".tmp-other1" &&
            (::geteuid() != 0 || ::chown(n.c_str(), nobody, nobody) != 0))
            ASSERT_EQ(::unlink(n.c_str()), 0); // needs root: not tested
        else if (k.suffix != ".tmp-young1")
            age(n, 3600);
    }
    put("other.txt.tmp-Ab3xZ9", "another name's\n", 0644);
    age("other.txt.tmp-Ab3xZ9", 3600);

    EXPECT_TRUE(filereplace(rec.c_str(), "new\n", false));
    EXPECT_EQ(get(rec.c_str()), "new\n");
    EXPECT_EQ(modeof(stale.c_str()), 07777u + 1) << "stale temporary kept";
    for (const keptcase& k : kept) {
        const std::string n = rec + k.suffix;
        struct stat st;
        if (k.suffix == ".tmp-other1" && ::geteuid() != 0) continue;
        EXPECT_EQ(::lstat(n.c_str(), &st), 0) << n << ": " << k.what;
    }

    // The Delta-T file's creation sweeps its own name the same way.
    const std::string dt =
        "dt" + std::to_string(static_cast<int>(GetParam())) + ".txt";
    const std::string dtstale = dt + ".tmp-Q1w2E3";
    const std::string dtcopy = dt + ".Q1w2E3";
    put(dtstale.c_str(), "whole table\n", 0644);
    put(dtcopy.c_str(), "a copy\n", 0644);
    age(dtstale, 3600);
    age(dtcopy, 3600);
    EXPECT_TRUE(filecreatenew(dt.c_str(), "table\n", false));
    EXPECT_EQ(modeof(dtstale.c_str()), 07777u + 1);
    EXPECT_EQ(get(dtcopy.c_str()), "a copy\n");
}
