// The file module: whole reads, creation only where nothing stands, and
// replacement by rename and removal, with each way of writing a file (an
// unnamed temporary linked through its descriptor or through /proc, a named
// temporary, and a file system without hard links). Each test runs in a
// fresh temporary folder; the refusals run as root and, where the suite runs
// as root, as an unprivileged user too.
#include "foundations/foundations.h"
#include "tests/support/childrun.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <ostream>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// Names the way in the test list.
void PrintTo(filepath way, std::ostream* os) { *os << static_cast<int>(way); }

// Traps in three system calls that the file module makes, for the tests
// that must meet the moment between two of its steps: a signal raised just
// after a temporary name was made or just before a temporary file is
// renamed, and a temporary name taken by another process at the moment the
// module makes it. Each trap fires once; they are set in forked children
// only. The mode each temporary file is asked for and has at its creation
// is noted always.
// With no trap set each call is just the system call.
namespace trap {

enum class moment { none, aftermaking, beforerename, clash };
moment when = moment::none;
int sig = 0;
// A temporary file at its creation.
struct creation {
    bool unnamed;
    mode_t asked; // the mode argument of the open
    mode_t mask;  // the umask then
    mode_t got;   // the permission bits it got
};
std::vector<creation> created;
// The permission bits of each temporary file as it takes a name: an unnamed
// one its temporary name, either kind the file's own by the rename.
std::vector<mode_t> named;

bool istemp(const char* path) { return std::strstr(path, ".tmp-") != nullptr; }

bool firing(moment m)
{
    if (when != m) return false;
    when = moment::none;
    return true;
}

// Another process's file under the temporary name `path`, made just before
// the module's own attempt, which then fails with EEXIST; the signal comes
// right after.
int clash(const char* path)
{
    const int fd = ::openat(AT_FDCWD, path, O_CREAT | O_EXCL | O_WRONLY, 0644);
    if (fd >= 0) {
        const ssize_t n = ::write(fd, "another run's\n", 14);
        static_cast<void>(n);
        ::close(fd);
    }
    ::raise(sig);
    errno = EEXIST;
    return -1;
}

} // namespace trap

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    if ((flags & O_CREAT) != 0 || unnamed) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    const bool exclusive = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) &&
                           trap::istemp(path);
    if (exclusive && trap::firing(trap::moment::clash)) return trap::clash(path);
    const int fd = ::openat(AT_FDCWD, path, flags, mode);
    struct stat st;
    if (fd >= 0 && (exclusive || unnamed) && ::fstat(fd, &st) == 0) {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        trap::created.push_back({unnamed, mode, mask, st.st_mode & 07777});
    }
    if (fd >= 0 && exclusive && trap::firing(trap::moment::aftermaking))
        ::raise(trap::sig);
    return fd;
}

extern "C" int linkat(int fromdir, const char* from, int todir, const char* to,
                      int flags) noexcept
{
    const bool temp = trap::istemp(to);
    if (temp && trap::firing(trap::moment::clash)) return trap::clash(to);
    struct stat st;
    if (temp && ::fstatat(fromdir, from, &st,
                          (flags & AT_EMPTY_PATH) != 0 ? AT_EMPTY_PATH : 0) == 0)
        trap::named.push_back(st.st_mode & 07777);
    const int res =
        static_cast<int>(::syscall(SYS_linkat, fromdir, from, todir, to, flags));
    if (res == 0 && temp && trap::firing(trap::moment::aftermaking))
        ::raise(trap::sig);
    return res;
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    struct stat st;
    if (trap::istemp(from) && ::lstat(from, &st) == 0)
        trap::named.push_back(st.st_mode & 07777);
    if (trap::istemp(from) && trap::firing(trap::moment::beforerename))
        ::raise(trap::sig);
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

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

// A fresh folder as the working directory of a test, with umask 022.
class TestFolder {
protected:
    void enter()
    {
        char tmpl[] = "/tmp/filestoreXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_NE(::getcwd(old, sizeof old), nullptr);
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        oldmask = ::umask(022);
    }
    void leave()
    {
        ::umask(oldmask);
        ::chmod(dir.c_str(), 0700);
        EXPECT_EQ(::chdir(old), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    // Runs `body` here and, where the suite runs as root, once more in a
    // child process that has dropped to an unprivileged user, in a fresh
    // folder of that user's: the refusals must hold for both. `prepare`,
    // where given, first lays out each folder as root, told the user that
    // the body will run as.
    void alsoasuser(const std::function<void()>& body,
                    const std::function<void(uid_t)>& prepare = {})
    {
        if (prepare) prepare(::geteuid());
        if (::testing::Test::HasFatalFailure()) return;
        body();
        if (::geteuid() != 0 || ::testing::Test::HasFatalFailure()) return;
        const std::string sub = dir + "/asuser";
        ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
        ASSERT_TRUE(testsupport::giveToUnprivileged(sub));
        ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
        if (prepare) {
            ASSERT_EQ(::chdir(sub.c_str()), 0);
            prepare(nobody);
            ASSERT_EQ(::chdir(dir.c_str()), 0);
            if (::testing::Test::HasFatalFailure()) return;
        }
        std::fflush(stdout);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::chdir(sub.c_str()) != 0 || !testsupport::dropToUnprivileged())
                ::_exit(3);
            body();
            std::fflush(stdout);
            ::_exit(::testing::Test::HasFailure() ? 1 : 0);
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

// The parameter chooses the way new content reaches its name (automatic:
// as in a run).
class FileStore : public ::testing::TestWithParam<filepath>,
                  protected TestFolder {
protected:
    void SetUp() override
    {
        enter();
        if (HasFatalFailure()) return;
        if (GetParam() == filepath::emptypath && !emptypathlinks())
            GTEST_SKIP() << "this process may not link a file descriptor "
                            "(AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH)";
        filetestpath(GetParam());
    }
    void TearDown() override
    {
        filetestpath(filepath::automatic);
        leave();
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
};

// Where the way of writing plays no part.
class FileNames : public ::testing::Test, protected TestFolder {
protected:
    void SetUp() override { enter(); }
    void TearDown() override { leave(); }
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

// No other user can open a temporary file and keep reading while it is
// written: a named one is created for its owner alone; an unnamed one has no
// name, and is created as any new file (0666, which the system narrows by
// the umask or the folder's default ACL).
void expectcreatedprivate()
{
    EXPECT_FALSE(trap::created.empty());
    for (const trap::creation& c : trap::created) {
        if (c.unnamed) {
            EXPECT_EQ(c.asked, 0666u);
            EXPECT_EQ(c.got, 0666u & ~c.mask);
        } else {
            EXPECT_EQ(c.got, 0600u);
        }
    }
    trap::created.clear();
}

TEST_P(FileStore, CreatesOnlyWhereNothingStands)
{
    ::umask(027);
    trap::created.clear();
    EXPECT_TRUE(filecreatenew("new", "abc\n", true));
    expectway(true);
    EXPECT_EQ(get("new"), "abc\n");
    EXPECT_EQ(modeof("new"), 0640u);
    expectcreatedprivate();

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
    // The temporary file has that mode before it takes any name, so that
    // no one else may open it before (0600 and 0660 among the modes).
    trap::created.clear();
    for (mode_t mode : {0666u, 0644u, 0604u, 0755u, 0660u, 0600u}) {
        put("f", "old\n", mode);
        trap::named.clear();
        EXPECT_TRUE(filereplace("f", "new text\n", false)) << mode;
        expectway(false);
        EXPECT_EQ(get("f"), "new text\n");
        EXPECT_EQ(modeof("f"), mode);
        EXPECT_FALSE(trap::named.empty());
        for (mode_t m : trap::named) EXPECT_EQ(m, mode);
    }
    // A new file gets 0666 less the umask.
    ::umask(002);
    EXPECT_TRUE(filereplace("g", "x\n", true));
    expectway(false);
    EXPECT_EQ(modeof("g"), 0664u);
    expectcreatedprivate();
    // Writing what the file already holds leaves it as it is.
    EXPECT_TRUE(filereplace("g", "x\n", true));
    EXPECT_EQ(get("g"), "x\n");
    EXPECT_EQ(testsupport::listDir("."), (std::vector<std::string>{"f", "g"}));
}

// An ACL in the form the system keeps it as an extended attribute: a
// version, then one entry of tag, permissions and id (for a named user)
// each, in the order of their tags.
struct aclentry {
    unsigned tag, perm, id;
};
std::string aclattr(const std::vector<aclentry>& entries)
{
    std::string a;
    auto le = [&a](unsigned v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            a += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    le(2, 4);
    for (const aclentry& e : entries) {
        le(e.tag, 2);
        le(e.perm, 2);
        le(e.id, 4);
    }
    return a;
}

// The access ACL of a file ("" where it has none beyond its mode).
std::string accessacl(const char* name)
{
    char buf[256];
    const ssize_t n =
        ::getxattr(name, "system.posix_acl_access", buf, sizeof buf);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "";
}

// In a folder with a default ACL (the system then ignores the umask) a new
// file gets what any program's file created there with 0666 gets: its mode
// and its ACL, the mask included. On the named way, the way of a file
// system without unnamed temporary files, it gets 0666 less the umask. A
// replaced file keeps its own mode.
TEST_P(FileStore, NewFilesTakeTheFolderDefaultAcl)
{
    const unsigned none = 0xffffffffu;
    // rw for the owner, the user nobody, the group and the others.
    const std::string acl =
        aclattr({{0x01, 6, none}, {0x02, 6, nobody}, {0x04, 6, none},
                 {0x10, 6, none}, {0x20, 6, none}});
    ASSERT_EQ(::mkdir("shared", 0755), 0);
    if (::setxattr("shared", "system.posix_acl_default", acl.data(),
                   acl.size(), 0) != 0)
        GTEST_SKIP() << "this file system takes no default ACL: "
                     << std::strerror(errno);
    const int fd = ::open("shared/plain", O_CREAT | O_EXCL | O_WRONLY, 0666);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const mode_t plain = modeof("shared/plain");
    const std::string plainacl = accessacl("shared/plain");
    ASSERT_EQ(plain, 0666u) << "the default ACL was not applied";
    ASSERT_NE(plainacl, "");

    EXPECT_TRUE(filecreatenew("shared/new", "abc\n", false));
    expectway(true);
    EXPECT_TRUE(filereplace("shared/missing", "abc\n", false));
    const bool named = GetParam() == filepath::named ||
                       GetParam() == filepath::namednolink;
    for (const char* name : {"shared/new", "shared/missing"}) {
        SCOPED_TRACE(name);
        if (named) {
            EXPECT_EQ(modeof(name), 0644u);
        } else {
            EXPECT_EQ(modeof(name), plain);
            EXPECT_EQ(accessacl(name), plainacl);
        }
    }
    put("shared/kept", "old\n", 0640);
    EXPECT_TRUE(filereplace("shared/kept", "new\n", false));
    EXPECT_EQ(modeof("shared/kept"), 0640u);
    trap::created.clear();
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

// The child of a signal test: the file module's signal settings as at the
// start of a program (the signals' actions default, `ignored` ignored),
// then the replacement of "f" with the trap set. Exit 0 when it was
// replaced.
void replacewithtrap(trap::moment when, int sig, int ignored = 0)
{
    const struct rlimit nocore = {0, 0};
    ::setrlimit(RLIMIT_CORE, &nocore); // SIGQUIT leaves no core file
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
                  SIGUSR2})
        ::signal(s, s == ignored ? SIG_IGN : SIG_DFL);
    filesignals();
    trap::when = when;
    trap::sig = sig;
    ::_exit(filereplace("f", "new\n", false) ? 0 : 1);
}

// The wait status of a child that ran replacewithtrap() (-1: none ran).
int replacedwithtrap(trap::moment when, int sig, int ignored = 0)
{
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid == 0) replacewithtrap(when, sig, ignored);
    int status = -1;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

// Every signal that ends a process, at each moment a temporary name stands
// (just after it was made, just before the rename): the process ends by the
// signal, the file keeps its old text, and no temporary name is left. A
// signal the process ignored from its start stays ignored.
TEST_P(FileStore, EndingSignalTakesThePendingTemporaryAlong)
{
    for (trap::moment when :
         {trap::moment::aftermaking, trap::moment::beforerename}) {
        for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM,
                        SIGUSR1, SIGUSR2}) {
            const std::string where = "signal " + std::to_string(sig) +
                                      " moment " +
                                      std::to_string(static_cast<int>(when));
            put("f", "old\n", 0644);
            const int status = replacedwithtrap(when, sig);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
                << where << ", status " << status;
            EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"})
                << where;
            EXPECT_EQ(get("f"), "old\n") << where;
        }
    }
    put("f", "old\n", 0644);
    const int status =
        replacedwithtrap(trap::moment::beforerename, SIGHUP, SIGHUP);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
    EXPECT_EQ(get("f"), "new\n");
}

// A temporary name that another process takes at the very moment this one
// tries it, with a signal right after: the signal ends the process and
// removes nothing, for that name is not this process's.
TEST_P(FileStore, SignalAfterANameClashLeavesTheOtherFileAlone)
{
    put("f", "old\n", 0644);
    const int status = replacedwithtrap(trap::moment::clash, SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const std::vector<std::string> names = testsupport::listDir(".");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "f");
    EXPECT_EQ(names[1].substr(0, 6), "f.tmp-");
    EXPECT_EQ(get(names[1].c_str()), "another run's\n");
    EXPECT_EQ(get("f"), "old\n");
}

// A FIFO exchanged with the file under its name again and again
// (renameat2 RENAME_EXCHANGE by another thread) while the name is read and
// rewritten with what it holds, as root and as the folder's owner: the
// FIFO is never opened, nor replaced. A writer waits on the FIFO all the
// while; its open returns only when someone opens the FIFO for reading, so
// each return is an open.
TEST_F(FileNames, FifoExchangedUnderTheNameIsNeverOpened)
{
    alsoasuser([] {
        const std::string text = "0123456789\n";
        put("rec", text, 0644);
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        ASSERT_EQ(::link("fifo", "swap"), 0); // its name in the exchange
        std::atomic<bool> stop{false};
        std::atomic<int> opens{0};
        std::thread writer([&] {
            for (;;) {
                const int fd = ::open("fifo", O_WRONLY | O_CLOEXEC);
                if (fd < 0 && errno == EINTR) continue;
                if (fd < 0) break;
                ::close(fd);
                if (stop) break;
                ++opens;
            }
        });
        std::thread racer([&] {
            for (int i = 0; i < 2000000 && !stop; ++i)
                ::renameat2(AT_FDCWD, "rec", AT_FDCWD, "swap", RENAME_EXCHANGE);
        });
        std::string got;
        for (int k = 0; k < 20000; ++k) {
            filereadall("rec", got, 100);
            filereplace("rec", text, false);
        }
        stop = true;
        racer.join();
        // The last open releases the writer; the flag ends it.
        const int last = ::open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        ::close(last);
        EXPECT_EQ(opens, 0) << "the FIFO was opened";
        struct stat a, b;
        ASSERT_EQ(::lstat("rec", &a), 0);
        ASSERT_EQ(::lstat("swap", &b), 0);
        EXPECT_TRUE((S_ISFIFO(a.st_mode) && S_ISREG(b.st_mode)) ||
                    (S_ISREG(a.st_mode) && S_ISFIFO(b.st_mode)));
    });
}

// Another user's symbolic link anywhere on the way to a file only the
// runner may read (as root: a root-only file): under the name, at the end
// of a chain of the runner's own links, or in the folder part of a link's
// target (relative or absolute), there or further down a chain of folder
// links. None is read through; the runner's own link at the name is
// replaced or removed as any link of the runner's (its target stays as it
// was), another user's is neither. The same chains built of the runner's
// own links are read.
TEST_F(FileNames, AnotherUsersLinkIsNeitherFollowedNorReplaced)
{
    if (::geteuid() != 0) GTEST_SKIP() << "laying another user's link needs root";
    const std::string secret = "1999 12 31\n51 28.654321\n";
    struct chain {
        const char* name;
        bool read;     // read through to the secret
        bool replaced; // the name is the runner's link: replaced and removed
    };
    const chain chains[] = {
        {"theirs", false, false},   // another user's link to the secret
        {"through", false, true},   // own link -> theirs
        {"viatheirs", false, true}, // own link -> theirdir/rec
        {"viaabs", false, true},    // own link -> /.../theirdir/rec
        {"viachain", false, true},  // own link -> mychain/rec, mychain ->
                                    // theirdir
        {"mine", true, true},       // own link -> secret
        {"viamine", true, true},    // own link -> mydir/rec
        {"viamyabs", true, true},   // own link -> /.../mydir/./rec
    };
    alsoasuser(
        [&] {
            for (const chain& c : chains) {
                SCOPED_TRACE(c.name);
                std::string got = "left";
                if (c.read) {
                    EXPECT_EQ(get(c.name), secret);
                } else {
                    EXPECT_EQ(filereadall(c.name, got, 100),
                              fileread::unreadable);
                    EXPECT_EQ(got, "");
                }
                EXPECT_EQ(filereplace(c.name, "new\n", false), c.replaced);
                struct stat st;
                ASSERT_EQ(::lstat(c.name, &st), 0);
                EXPECT_EQ(S_ISREG(st.st_mode), c.replaced);
                if (c.replaced) {
                    EXPECT_EQ(get(c.name), "new\n");
                }
                EXPECT_EQ(fileremove(c.name), c.replaced);
                EXPECT_EQ(::lstat(c.name, &st) == 0, !c.replaced);
            }
            char target[64] = "";
            EXPECT_GT(::readlink("theirs", target, sizeof target - 1), 0);
            EXPECT_STREQ(target, "secret");
            EXPECT_EQ(modeof("secret"), 0600u);
            EXPECT_EQ(get("secret"), secret);
            EXPECT_EQ(get("vault/rec"), secret);
            EXPECT_EQ(modeof("vault/rec"), 0600u);
            EXPECT_EQ(
                testsupport::listDir("."),
                (std::vector<std::string>{"mychain", "mydir", "secret",
                                          "theirdir", "theirs", "vault"}));
        },
        [&](uid_t runner) {
            const uid_t other = runner == 0 ? nobody : 0;
            char here[4096];
            ASSERT_NE(::getcwd(here, sizeof here), nullptr);
            const std::string abs = here;
            auto owned = [](const char* name, uid_t uid) {
                ASSERT_EQ(::lchown(name, uid, uid), 0) << name;
            };
            auto link = [&](const std::string& to, const char* name,
                            uid_t uid) {
                ASSERT_EQ(::symlink(to.c_str(), name), 0) << name;
                owned(name, uid);
            };
            put("secret", secret, 0600);
            owned("secret", runner);
            ASSERT_EQ(::mkdir("vault", 0700), 0);
            owned("vault", runner);
            put("vault/rec", secret, 0600);
            owned("vault/rec", runner);
            link("secret", "theirs", other);
            link("theirs", "through", runner);
            link("vault", "theirdir", other);
            link("theirdir/rec", "viatheirs", runner);
            link(abs + "/theirdir/rec", "viaabs", runner);
            link("theirdir", "mychain", runner);
            link("mychain/rec", "viachain", runner);
            link("secret", "mine", runner);
            link("vault", "mydir", runner);
            link("mydir/rec", "viamine", runner);
            link(abs + "//mydir/./rec", "viamyabs", runner);
        });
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
