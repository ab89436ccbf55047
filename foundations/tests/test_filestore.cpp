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
#include <grp.h>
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

// Traps in the system calls that the file module makes, for the tests that
// must meet the moment between two of its steps: a signal raised just after
// a temporary name was made or just before a temporary file is renamed, a
// temporary name taken by another process at the moment the module makes
// it, an ACL that the system fails to read or refuses to give, and an
// action of the test just before a file is opened for reading by its name.
// Each trap fires once. A file system that refuses every change of an ACL,
// or keeps none at all, lasts while it is set. The permissions each
// temporary file has as it takes a name are noted always. With no trap set
// each call is just the system call.
namespace trap {

enum class moment {
    none,
    aftermaking,
    beforerename,
    clash,
    aclunreadable,
    aclrefused,
    beforeopen
};
moment when = moment::none;
int sig = 0;
std::function<void()> action; // what happens at beforeopen

// The file system's answer to every change of an ACL (0: as the system
// does), and to every read of one (EOPNOTSUPP: a file system without
// ACLs), as some FUSE and network file systems answer.
int aclchange = 0;
int aclread = 0;
int aclfdread = 0; // only reads through a descriptor (as of a temporary)
// The answer to every change of a file's mode through its descriptor (0:
// as the system does), as a file system that refuses chmod answers.
int modechange = 0;
// The answer to every change of a file's group through its descriptor (0:
// as the system does), as a file system that refuses chgrp answers.
int groupchange = 0;
bool isacl(const char* name)
{
    return std::strncmp(name, "system.posix_acl_", 17) == 0;
}

// A file's permissions: its mode bits and its access ACL as the system
// stores it ("" for none).
struct perms {
    mode_t mode;
    std::string acl;
    bool operator==(const perms& o) const
    {
        return mode == o.mode && acl == o.acl;
    }
};
std::ostream& operator<<(std::ostream& os, const perms& p)
{
    return os << std::oct << p.mode << std::dec << " acl of " << p.acl.size()
              << " bytes";
}

// The permissions of a temporary file as it takes a name: a named one its
// temporary name at its creation, an unnamed one a name by a link, either
// kind the file's own name by a hard link or a rename.
struct naming {
    bool creation; // a named temporary, at its creation
    perms got;
};
std::vector<naming> namings;

// Notes the permissions of the file `path` (relative to `dir`; with
// AT_EMPTY_PATH in `flags` and an empty path, `dir` itself) as it takes a
// name.
void note(int dir, const char* path, int flags, bool creation = false)
{
    const bool itself = (flags & AT_EMPTY_PATH) != 0 && path[0] == '\0';
    const int fd = itself ? dir
                          : static_cast<int>(::syscall(SYS_openat, dir, path,
                                                       O_PATH | O_CLOEXEC));
    if (fd < 0) return;
    // Through the descriptor's entry under /proc, which opens nothing.
    const std::string proc = "/proc/self/fd/" + std::to_string(fd);
    struct stat st;
    if (::stat(proc.c_str(), &st) == 0) {
        char buf[256];
        const ssize_t n =
            ::syscall(SYS_getxattr, proc.c_str(), "system.posix_acl_access",
                      buf, sizeof buf);
        namings.push_back(
            {creation,
             {st.st_mode & 07777,
              n > 0 ? std::string(buf, static_cast<size_t>(n)) : ""}});
    }
    if (!itself) ::close(fd);
}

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

extern "C" int openat(int dir, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    // A file opened for reading, not looked at (O_PATH) nor created.
    const bool reading = (flags & (O_PATH | O_CREAT | O_DIRECTORY)) == 0 &&
                         (flags & O_ACCMODE) == O_RDONLY;
    if (reading && trap::firing(trap::moment::beforeopen)) trap::action();
    return static_cast<int>(::syscall(SYS_openat, dir, path, flags, mode));
}

extern "C" int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if ((flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    const bool exclusive = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) &&
                           trap::istemp(path);
    if (exclusive && trap::firing(trap::moment::clash)) return trap::clash(path);
    const int fd = ::openat(AT_FDCWD, path, flags, mode);
    if (fd >= 0 && exclusive) trap::note(fd, "", AT_EMPTY_PATH, true);
    if (fd >= 0 && exclusive && trap::firing(trap::moment::aftermaking))
        ::raise(trap::sig);
    return fd;
}

extern "C" int linkat(int fromdir, const char* from, int todir, const char* to,
                      int flags) noexcept
{
    const bool temp = trap::istemp(to);
    if (temp && trap::firing(trap::moment::clash)) return trap::clash(to);
    trap::note(fromdir, from, flags);
    const int res =
        static_cast<int>(::syscall(SYS_linkat, fromdir, from, todir, to, flags));
    if (res == 0 && temp && trap::firing(trap::moment::aftermaking))
        ::raise(trap::sig);
    return res;
}

extern "C" int link(const char* from, const char* to) noexcept
{
    if (trap::istemp(from)) trap::note(AT_FDCWD, from, 0);
    return static_cast<int>(
        ::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    if (trap::istemp(from)) trap::note(AT_FDCWD, from, 0);
    if (trap::istemp(from) && trap::firing(trap::moment::beforerename))
        ::raise(trap::sig);
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

extern "C" int renameat2(int fromdir, const char* from, int todir,
                         const char* to, unsigned int flags) noexcept
{
    if (trap::istemp(from)) trap::note(fromdir, from, 0);
    return static_cast<int>(
        ::syscall(SYS_renameat2, fromdir, from, todir, to, flags));
}

// A read of an ACL, by descriptor, by name or by the name of a link: the
// trap's answer, else the system's.
namespace trap {
ssize_t readingacl(const char* name)
{
    if (isacl(name) && firing(moment::aclunreadable)) {
        errno = EIO;
        return -1;
    }
    if (isacl(name) && aclread != 0) {
        errno = aclread;
        return -1;
    }
    return 0;
}
int changingacl(const char* name, moment m = moment::none)
{
    if (isacl(name) && m != moment::none && firing(m)) {
        errno = ENOSPC;
        return -1;
    }
    const int refusal = aclread != 0 ? aclread : aclchange;
    if (isacl(name) && refusal != 0) {
        errno = refusal;
        return -1;
    }
    return 0;
}
} // namespace trap

extern "C" ssize_t fgetxattr(int fd, const char* name, void* value,
                             size_t size) noexcept
{
    if (trap::readingacl(name) < 0) return -1;
    if (trap::isacl(name) && trap::aclfdread != 0) {
        errno = trap::aclfdread;
        return -1;
    }
    return ::syscall(SYS_fgetxattr, fd, name, value, size);
}

extern "C" ssize_t getxattr(const char* path, const char* name, void* value,
                            size_t size) noexcept
{
    if (trap::readingacl(name) < 0) return -1;
    return ::syscall(SYS_getxattr, path, name, value, size);
}

extern "C" ssize_t lgetxattr(const char* path, const char* name, void* value,
                             size_t size) noexcept
{
    if (trap::readingacl(name) < 0) return -1;
    return ::syscall(SYS_lgetxattr, path, name, value, size);
}

extern "C" int fsetxattr(int fd, const char* name, const void* value,
                         size_t size, int flags) noexcept
{
    if (trap::changingacl(name, trap::moment::aclrefused) < 0) return -1;
    return static_cast<int>(
        ::syscall(SYS_fsetxattr, fd, name, value, size, flags));
}

extern "C" int fchown(int fd, uid_t owner, gid_t group) noexcept
{
    if (trap::groupchange != 0 && group != static_cast<gid_t>(-1)) {
        errno = trap::groupchange;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fchown, fd, owner, group));
}

extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    if (trap::modechange != 0) {
        errno = trap::modechange;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

extern "C" int fremovexattr(int fd, const char* name) noexcept
{
    if (trap::changingacl(name) < 0) return -1;
    return static_cast<int>(::syscall(SYS_fremovexattr, fd, name));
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

// The number of descriptors this process has open.
int openfds()
{
    return static_cast<int>(testsupport::listDir("/proc/self/fd").size());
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

// A fresh folder as the working directory of a test, with umask 022. The
// test, and each child process it starts through forkchild(), must end
// with the descriptors it had at its start: the module leaves none open.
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
        fds = openfds();
    }
    void leave()
    {
        EXPECT_EQ(openfds(), fds) << "a descriptor left open";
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
        pid_t pid = forkchild();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::chdir(sub.c_str()) != 0 || !testsupport::dropToUnprivileged())
                ::_exit(3);
            body();
            endchild(::testing::Test::HasFailure() ? 1 : 0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "the same checks as an unprivileged user failed (status "
            << status << (status == leftopen << 8 ? ": a descriptor left open"
                                                  : "")
            << ")";
    }

    // Forks a child process of the test, which counts its descriptors from
    // here on.
    pid_t forkchild()
    {
        std::fflush(stdout);
        const pid_t pid = ::fork();
        if (pid == 0) fds = openfds();
        return pid;
    }
    // Ends a child process with the exit code `code`, or `leftopen` where
    // all went well but a descriptor was left open.
    static constexpr int leftopen = 9;
    [[noreturn]] void endchild(int code) const
    {
        std::fflush(stdout);
        ::_exit(code == 0 && openfds() != fds ? leftopen : code);
    }

    std::string dir;
    char old[4096];
    mode_t oldmask = 022;
    int fds = 0; // the descriptors open at the start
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

// The tags of ACL entries, and the id of an entry that names no one.
enum : unsigned {
    userobj = 0x01,
    user = 0x02,
    groupobj = 0x04,
    namedgroup = 0x08,
    mask = 0x10,
    other = 0x20
};
const unsigned none = 0xffffffffu;

// An ACL with the mask rw: the owner's, the owning group's and the others'
// bits, and the named entries `named` (users and groups), each put in the
// place of its tag.
std::string maskedacl(unsigned owner, unsigned group, unsigned others,
                      const std::vector<aclentry>& named)
{
    std::vector<aclentry> entries = {{userobj, owner, none}};
    for (const aclentry& n : named)
        if (n.tag == user) entries.push_back(n);
    entries.push_back({groupobj, group, none});
    for (const aclentry& n : named)
        if (n.tag == namedgroup) entries.push_back(n);
    entries.push_back({mask, 6, none});
    entries.push_back({other, others, none});
    return aclattr(entries);
}

// An access ACL of a file's own: u::rw, u:1000:rw, g::---, m::rw, o::---
// (its mode shows 0660).
std::string fileacl() { return maskedacl(6, 0, 0, {{user, 6, 1000}}); }

// A file's permissions as a user sees them: mode bits and access ACL.
trap::perms permsof(const char* name)
{
    return {modeof(name), accessacl(name)};
}

// What a user sees of the temporary files of one write: each had, as it
// took any name, the permissions `want` of the file it became, so that no
// one else could open it before; only the named temporary of a replacement
// was, at its creation, its owner's alone (0600: an ACL it took from its
// folder then grants nobody else anything, for its group bits are its
// mask) until it had the replaced file's permissions.
void expectnamings(const trap::perms& want, bool replacement)
{
    EXPECT_FALSE(trap::namings.empty());
    for (const trap::naming& n : trap::namings) {
        if (n.creation && replacement) {
            EXPECT_EQ(n.got.mode, 0600u);
        } else {
            EXPECT_EQ(n.got, want);
        }
    }
    trap::namings.clear();
}

TEST_P(FileStore, CreatesOnlyWhereNothingStands)
{
    ::umask(027);
    trap::namings.clear();
    EXPECT_TRUE(filecreatenew("new", "abc\n", true));
    expectway(true);
    EXPECT_EQ(get("new"), "abc\n");
    EXPECT_EQ(modeof("new"), 0640u);
    expectnamings(permsof("new"), false);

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
    // Each existing mode comes back exactly, 0666 and the set-id and sticky
    // bits included (modes that a new file would not get under this umask),
    // and the temporary file has it before it takes any name (0600 and 0660
    // among the modes).
    for (mode_t mode :
         {0666u, 0644u, 0604u, 0755u, 0660u, 0600u, 06755u, 02664u, 01666u}) {
        put("f", "old\n", mode);
        trap::namings.clear();
        EXPECT_TRUE(filereplace("f", "new text\n", false)) << mode;
        expectway(false);
        EXPECT_EQ(get("f"), "new text\n");
        EXPECT_EQ(modeof("f"), mode);
        expectnamings({mode, ""}, true);
    }
    // A new file gets 0666 less the umask.
    ::umask(002);
    EXPECT_TRUE(filereplace("g", "x\n", true));
    expectway(false);
    EXPECT_EQ(modeof("g"), 0664u);
    expectnamings({0664u, ""}, false);
    // Writing what the file already holds leaves it as it is.
    EXPECT_TRUE(filereplace("g", "x\n", true));
    EXPECT_EQ(get("g"), "x\n");
    EXPECT_EQ(testsupport::listDir("."), (std::vector<std::string>{"f", "g"}));
}

// A file system that refuses every change of mode (as a FUSE file system
// can): a file whose temporary has its mode already is written, and so is
// one whose temporary is open to nobody but the writer more than it (a
// 0644 file's private named temporary; a write-only file's, readable by
// the writer alone), with that mode; where the temporary would be more
// open to others, the old file stays whole and the refusal is the cause.
TEST_P(FileStore, ModeThatCannotBeChangedIsTakenOnlyWhereNoWider)
{
    // The temporary of a replacement: a named one private, an unnamed one
    // created as any new file under the umask 022.
    const bool named = GetParam() == filepath::named ||
                       GetParam() == filepath::namednolink;
    const mode_t temp = named ? 0600 : 0644;
    for (mode_t mode : {0600u, 0644u, 0640u, 0664u, 0200u}) {
        SCOPED_TRACE(mode);
        put("f", "old\n", mode);
        trap::modechange = EPERM;
        const bool written = filereplace("f", "new\n", false);
        const std::string cause = filelastcause();
        trap::modechange = 0;
        const bool nowider = (temp & ~mode & 077) == 0;
        EXPECT_EQ(written, nowider);
        EXPECT_EQ(cause, nowider ? "" : std::strerror(EPERM));
        EXPECT_EQ(modeof("f"), nowider ? temp : mode);
        ASSERT_EQ(::chmod("f", 0600), 0);
        EXPECT_EQ(get("f"), nowider ? "new\n" : "old\n");
    }
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
}

// A written file's permissions are exactly those a plain creation with 0666
// gives in its folder (new), or the replaced file's (replaced): mode bits
// and access ACL, or none where the plain file or the old file has none, on
// every way of writing. Folders without ACLs, with a default ACL that names
// a user, and with a default ACL that leaves the group and the others out
// (umask 000: the system then ignores the umask); old files without an ACL
// and with one of their own. A replaced file whose ACL the system fails to
// read or refuses to give stays whole.
TEST_P(FileStore, PermissionsAreThoseOfAPlainCreationOrOfTheReplacedFile)
{
    struct folder {
        const char* name;
        std::string defaultacl; // "": none
        mode_t umask;
    };
    const folder folders[] = {
        {"plain", "", 022},
        {"named", maskedacl(6, 4, 0, {{user, 6, nobody}}), 022},
        {"private",
         aclattr({{userobj, 6, none}, {groupobj, 0, none}, {other, 0, none}}),
         000},
    };
    const std::string ownacl = fileacl();
    for (const folder& f : folders) {
        SCOPED_TRACE(f.name);
        ::umask(f.umask);
        ASSERT_EQ(::mkdir(f.name, 0755), 0);
        const std::string in = std::string(f.name) + "/";
        if (!f.defaultacl.empty() &&
            ::setxattr(f.name, "system.posix_acl_default", f.defaultacl.data(),
                       f.defaultacl.size(), 0) != 0)
            GTEST_SKIP() << "this file system takes no default ACL: "
                         << std::strerror(errno);
        // New: as any program's file created there with 0666.
        const int fd =
            ::open((in + "plain").c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
        const trap::perms plain = permsof((in + "plain").c_str());
        EXPECT_EQ(plain.acl.empty(), f.name != std::string("named"));
        trap::namings.clear();
        EXPECT_TRUE(filecreatenew((in + "new").c_str(), "abc\n", false));
        expectway(true);
        EXPECT_EQ(permsof((in + "new").c_str()), plain);
        expectnamings(plain, false);
        EXPECT_TRUE(filereplace((in + "missing").c_str(), "abc\n", false));
        EXPECT_EQ(permsof((in + "missing").c_str()), plain);
        expectnamings(plain, false);

        // Replaced: a 0660 file without an ACL (whatever its folder's
        // default) and one with an ACL of its own.
        const std::string bare = in + "bare", own = in + "own";
        put(bare.c_str(), "old\n", 0600);
        ASSERT_TRUE(::removexattr(bare.c_str(), "system.posix_acl_access") ==
                        0 ||
                    errno == ENODATA);
        ASSERT_EQ(::chmod(bare.c_str(), 0660), 0);
        put(own.c_str(), "old\n", 0600);
        if (::setxattr(own.c_str(), "system.posix_acl_access", ownacl.data(),
                       ownacl.size(), 0) != 0)
            GTEST_SKIP() << "this file system takes no ACL: "
                         << std::strerror(errno);
        const trap::perms wantbare = {0660u, ""};
        const trap::perms wantown = {0660u, ownacl};
        ASSERT_EQ(permsof(bare.c_str()), wantbare);
        ASSERT_EQ(permsof(own.c_str()), wantown);
        for (const std::string& name : {bare, own}) {
            SCOPED_TRACE(name);
            const trap::perms want = permsof(name.c_str());
            EXPECT_TRUE(filereplace(name.c_str(), "new\n", false));
            expectway(false);
            EXPECT_EQ(get(name.c_str()), "new\n");
            EXPECT_EQ(permsof(name.c_str()), want);
            expectnamings(want, true);
        }

        // An ACL the system fails to read or refuses to give: the old file
        // stays whole.
        for (trap::moment m :
             {trap::moment::aclunreadable, trap::moment::aclrefused}) {
            trap::when = m;
            EXPECT_FALSE(filereplace(own.c_str(), "refused\n", false));
            const bool fired = trap::when == trap::moment::none;
            trap::when = trap::moment::none;
            EXPECT_TRUE(fired) << "the ACL was never read or given";
            EXPECT_EQ(get(own.c_str()), "new\n");
            EXPECT_EQ(permsof(own.c_str()), wantown);
        }

        // A file system that refuses every change of an ACL (EACCES, EPERM)
        // or keeps none (EOPNOTSUPP to every ACL call): a file without an
        // ACL is written with its permissions exact, for it has no ACL to
        // give and its new file none to remove. Only where the folder's
        // default ACL gives the new file an ACL naming a user (nobody, rw)
        // whom the old file gave less (the 0660 file) does that ACL, which
        // cannot be removed, keep the old file whole, with the cause; a
        // 0666 file gave that user as much already and is written, the ACL
        // staying; a file whose own ACL came from that default ACL as well
        // is written, exact, for its new file has that ACL already, while
        // one whose ACL differs from it in the owning group's entry, in a
        // named user's permissions or in who is named stays whole. Where
        // the new file's ACL cannot even be read, its folder's default ACL
        // tells the same. (A file system without ACLs has no default ACL
        // either.)
        const bool inherits = !plain.acl.empty();
        const std::string open = in + "open", kin = in + "kin";
        const std::string unlike = in + "unlike";
        if (inherits) {
            put(kin.c_str(), "old\n", 0600);
            ASSERT_EQ(::chmod(kin.c_str(), 0660), 0);
            ASSERT_EQ(accessacl(kin.c_str()), f.defaultacl);
        }
        // ACLs unlike the one the folder gives new files in one point each.
        const std::string unlikeacls[] = {
            maskedacl(6, 6, 0, {{user, 6, nobody}}),
            maskedacl(6, 4, 0, {{user, 4, nobody}}),
            maskedacl(6, 4, 0, {{user, 6, 1000}}),
        };
        auto withoutacl = [](const std::string& name, mode_t mode) {
            put(name.c_str(), "old\n", mode);
            ASSERT_TRUE(::removexattr(name.c_str(),
                                      "system.posix_acl_access") == 0 ||
                        errno == ENODATA);
            ASSERT_EQ(::chmod(name.c_str(), mode), 0);
        };
        struct refusal {
            int change, read, fdread;
        } const refusals[] = {{EACCES, 0, 0},
                              {EPERM, 0, 0},
                              {EOPNOTSUPP, EOPNOTSUPP, 0},
                              {EACCES, 0, EACCES}};
        for (const refusal& r : refusals) {
            SCOPED_TRACE(std::string(std::strerror(r.change)) +
                         (r.fdread != 0 ? ", new file's ACL unreadable" : ""));
            if (r.read != 0 && inherits) continue;
            withoutacl(bare, 0660);
            withoutacl(open, 0666);
            const trap::perms kinperms = permsof(kin.c_str());
            trap::aclchange = r.change;
            trap::aclread = r.read;
            trap::aclfdread = r.fdread;
            const bool barewritten = filereplace(bare.c_str(), "new\n", false);
            const std::string cause = filelastcause();
            const bool openwritten = filereplace(open.c_str(), "new\n", false);
            const bool kinwritten =
                inherits && filereplace(kin.c_str(), "new\n", false);
            trap::aclchange = trap::aclread = trap::aclfdread = 0;
            if (inherits) {
                EXPECT_TRUE(kinwritten);
                EXPECT_EQ(get(kin.c_str()), "new\n");
                EXPECT_EQ(permsof(kin.c_str()), kinperms);
                put(kin.c_str(), "old\n", 0660);
                for (const std::string& acl : unlikeacls) {
                    put(unlike.c_str(), "old\n", 0600);
                    ASSERT_EQ(::setxattr(unlike.c_str(),
                                         "system.posix_acl_access", acl.data(),
                                         acl.size(), 0),
                              0);
                    const trap::perms was = permsof(unlike.c_str());
                    trap::aclchange = r.change;
                    trap::aclfdread = r.fdread;
                    EXPECT_FALSE(filereplace(unlike.c_str(), "new\n", false));
                    trap::aclchange = trap::aclfdread = 0;
                    EXPECT_EQ(get(unlike.c_str()), "old\n");
                    EXPECT_EQ(permsof(unlike.c_str()), was);
                }
            }
            EXPECT_EQ(barewritten, !inherits) << cause;
            EXPECT_EQ(get(bare.c_str()), inherits ? "old\n" : "new\n");
            EXPECT_EQ(permsof(bare.c_str()), wantbare);
            if (inherits) {
                EXPECT_EQ(cause, "the ACL its folder gives new files would "
                                 "open it to others and cannot be removed: " +
                                     std::string(std::strerror(r.change)));
            }
            EXPECT_TRUE(openwritten) << filelastcause();
            EXPECT_EQ(get(open.c_str()), "new\n");
            EXPECT_EQ(modeof(open.c_str()), 0666u);
            EXPECT_EQ(accessacl(open.c_str()).empty(), !inherits);
        }
        std::vector<std::string> names = {"bare", "missing", "new",
                                          "open", "own",     "plain"};
        if (inherits) {
            names.insert(names.begin() + 1, "kin");
            names.push_back("unlike");
        }
        EXPECT_EQ(testsupport::listDir(f.name), names);
        trap::namings.clear();
    }
}

// A run as root leaves the navigator's files the navigator's: the new file
// takes the old one's owner and group, and keeps the set-id and sticky bits
// (which a change of owner clears) and an ACL of its own. An ordinary user
// who replaces another user's file makes it the user's own, as any
// replacement by rename, but keeps its group where the user belongs to it,
// with the set-group-id bit.
TEST_P(FileStore, ReplaceKeepsOwnerAndGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "changing an owner needs root";
    struct kept {
        mode_t mode;
        bool acl; // with an ACL of its own
    } const cases[] = {
        {0640, false}, {06755, false}, {02660, true}, {01666, false}};
    for (const kept& k : cases) {
        SCOPED_TRACE(k.mode);
        ::unlink("f");
        put("f", "old\n", 0600);
        const std::string acl = fileacl();
        if (k.acl && ::setxattr("f", "system.posix_acl_access", acl.data(),
                                acl.size(), 0) != 0)
            continue; // a file system without ACLs: the modes suffice
        ASSERT_EQ(::chown("f", nobody, nobody), 0);
        ASSERT_EQ(::chmod("f", k.mode), 0);
        const trap::perms want = permsof("f");
        EXPECT_EQ(want.acl.empty(), !k.acl);
        EXPECT_TRUE(filereplace("f", "new\n", true));
        struct stat st;
        ASSERT_EQ(::lstat("f", &st), 0);
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_gid, nobody);
        EXPECT_EQ(permsof("f"), want);
        EXPECT_EQ(get("f"), "new\n");
        EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
    }

    // A file system that refuses to change a group: root still gives the
    // file its owner, and the group it is left in gets no more than the
    // old file gave everyone.
    ::unlink("f");
    put("f", "old\n", 06664);
    ASSERT_EQ(::chown("f", nobody, nobody), 0);
    ASSERT_EQ(::chmod("f", 06664), 0);
    trap::groupchange = EPERM;
    EXPECT_TRUE(filereplace("f", "new\n", false)) << filelastcause();
    trap::groupchange = 0;
    struct stat st;
    ASSERT_EQ(::lstat("f", &st), 0);
    EXPECT_EQ(st.st_uid, nobody);
    EXPECT_EQ(st.st_gid, ::getegid());
    EXPECT_EQ(st.st_mode & 07777, 04644u);
    EXPECT_EQ(get("f"), "new\n");
    ASSERT_EQ(::unlink("f"), 0);

    // The user nobody, also of the group `crew`, in a folder of its own:
    // root's file of that group and its own file of its own group.
    const gid_t crew = 4242;
    ASSERT_EQ(::chmod(".", 0711), 0);
    ASSERT_EQ(::mkdir("user", 0755), 0);
    ASSERT_EQ(::chown("user", nobody, nobody), 0);
    put("user/crews", "old\n", 0600);
    ASSERT_EQ(::chown("user/crews", 0, crew), 0);
    ASSERT_EQ(::chmod("user/crews", 02664), 0);
    put("user/own", "old\n", 0600);
    ASSERT_EQ(::chown("user/own", nobody, nobody), 0);
    ASSERT_EQ(::chmod("user/own", 02664), 0);
    std::fflush(stdout);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        const bool dropped = ::setgroups(1, &crew) == 0 &&
                             ::setgid(nobody) == 0 && ::setuid(nobody) == 0 &&
                             ::chdir("user") == 0;
        ::_exit(dropped && filereplace("crews", "new\n", false) &&
                        filereplace("own", "new\n", false)
                    ? 0
                    : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    struct who {
        const char* name;
        gid_t gid;
    } const files[] = {{"user/crews", crew}, {"user/own", nobody}};
    for (const who& w : files) {
        SCOPED_TRACE(w.name);
        struct stat st;
        ASSERT_EQ(::lstat(w.name, &st), 0);
        EXPECT_EQ(st.st_uid, nobody);
        EXPECT_EQ(st.st_gid, w.gid);
        EXPECT_EQ(st.st_mode & 07777, 02664u);
        EXPECT_EQ(get(w.name), "new\n");
    }
}

TEST_P(FileStore, ReplaceLeavesProtectedAndOddFilesAlone)
{
    alsoasuser([] {
        // Without a write bit (root included), a folder, a FIFO: nothing
        // changes, nothing is left behind.
        put("readonly", "kept\n", 0444);
        ASSERT_EQ(::mkdir("folder", 0755), 0);
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        for (const char* name : {"readonly", "folder", "fifo"})
            EXPECT_FALSE(filereplace(name, "new\n", true)) << name;
        EXPECT_EQ(modeof("readonly"), 0444u);
        EXPECT_EQ(get("readonly"), "kept\n");
        // A file its owner may write but not read is replaced, as a shell
        // writes it, and keeps its mode; it goes at a removal.
        for (const char* text : {"new\n", "new\n", "newer\n"}) {
            put("writeonly", "old\n", 0200);
            EXPECT_TRUE(filereplace("writeonly", text, true)) << text;
            EXPECT_EQ(modeof("writeonly"), 0200u);
            ASSERT_EQ(::chmod("writeonly", 0600), 0);
            EXPECT_EQ(get("writeonly"), text);
        }
        ASSERT_EQ(::chmod("writeonly", 0200), 0);
        EXPECT_TRUE(fileremove("writeonly"));
        EXPECT_EQ(testsupport::listDir("."),
                  (std::vector<std::string>{"fifo", "folder", "readonly"}));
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
    pid_t pid = forkchild();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        struct rlimit lim = {64, 64};
        if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) ::_exit(3);
        const std::string big(1000, 'n');
        bool written = filereplace("f", big, false) ||
                       filereplace("g", big, false) ||
                       filecreatenew("h", big, false);
        endchild(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << status << " (exit 1: written, " << leftopen
        << ": a descriptor left open)";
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
// own links are read, and so are those through root's links (a folder link
// of root's on the way, as /home -> var/home, a chain ending in root's link,
// root's link under the name), which the runner may also replace and
// remove. As root the other user is an ordinary one; as that user, a third.
TEST_F(FileNames, AnotherUsersLinkIsNeitherFollowedNorReplaced)
{
    if (::geteuid() != 0) GTEST_SKIP() << "laying another user's link needs root";
    const std::string secret = "1999 12 31\n51 28.654321\n";
    struct chain {
        const char* name;
        bool read;     // read through to the secret
        bool replaced; // the name is the runner's or root's link: replaced
                       // and removed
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
        {"roots", true, true},      // root's link -> secret
        {"viaroot", true, true},    // own link -> /.../rootdir/rootrec,
                                    // root's links rootdir -> vault and
                                    // vault/rootrec -> rec
        {"viarootrel", true, true}, // own link -> rootdir/rec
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
            // Root's link under the name is removed as the runner's own,
            // its target left.
            EXPECT_TRUE(fileremove("rootgone"));
            char target[64] = "";
            EXPECT_GT(::readlink("theirs", target, sizeof target - 1), 0);
            EXPECT_STREQ(target, "secret");
            EXPECT_EQ(modeof("secret"), 0600u);
            EXPECT_EQ(get("secret"), secret);
            EXPECT_EQ(get("vault/rec"), secret);
            EXPECT_EQ(modeof("vault/rec"), 0600u);
            EXPECT_EQ(testsupport::listDir("."),
                      (std::vector<std::string>{"mychain", "mydir", "rootdir",
                                                "secret", "theirdir", "theirs",
                                                "vault"}));
        },
        [&](uid_t runner) {
            // Another user than the runner, and not root.
            const uid_t other = runner == 0 ? nobody : nobody - 1;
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
            link("secret", "roots", 0);
            link("secret", "rootgone", 0);
            link("vault", "rootdir", 0);
            link("rec", "vault/rootrec", 0);
            link(abs + "/rootdir/rootrec", "viaroot", runner);
            link("rootdir/rec", "viarootrel", runner);
        });
}

// Where /proc is missing, a file is opened by its name in the folder where
// it was looked at (reached through links into other folders as anywhere),
// with no link followed and without blocking, and read only when it is the
// file looked at; the system's access check is asked of it by its name in
// that folder too.
// Whatever is put in its place between the look and the open is neither
// read nor replaced, and no descriptor is left open: a link to a FIFO
// (another user's, as root) is not followed, so the FIFO is never opened; a
// FIFO itself is opened (the one exception) but never waited on; another
// regular file is not the file looked at.
TEST_F(FileNames, WithoutProcOnlyTheFileLookedAtIsOpened)
{
    struct noproc {
        noproc() { filetestnoproc(true); }
        ~noproc() { filetestnoproc(false); }
    } const withoutproc;
    alsoasuser(
        [this] {
            const bool root = ::geteuid() == 0;
            EXPECT_EQ(get("sub/rec"), "sub\n");
            EXPECT_EQ(get("deep"), "sub\n"); // deep -> subl/rec, subl -> sub
            put("rec", "old\n", 0644);
            EXPECT_TRUE(filereplace("rec", "new\n", false));
            EXPECT_EQ(get("rec"), "new\n");
            EXPECT_TRUE(filereplace("rec", "new\n", false)); // holds it
            // A file that may be written, not read: its ACL read by name.
            put("wo", "old\n", 0200);
            EXPECT_TRUE(filereplace("wo", "new\n", false));
            EXPECT_EQ(modeof("wo"), 0200u);
            ASSERT_EQ(::unlink("wo"), 0);
            // Root's file in the user's folder, beside a writable one of
            // the same name in the working folder (where the suite runs as
            // an ordinary user, it is that user's own).
            struct stat ro;
            ASSERT_EQ(::lstat("sub/ro", &ro), 0);
            const bool mayreplace = root || ro.st_uid == ::geteuid();
            EXPECT_EQ(filereplace("sub/ro", "new\n", false), mayreplace);
            EXPECT_EQ(get("sub/ro"), mayreplace ? "new\n" : "root's\n");

            ASSERT_EQ(::mkfifo("fifo", 0666), 0);
            const int in = ::inotify_init1(IN_NONBLOCK);
            ASSERT_GE(in, 0);
            ASSERT_GE(::inotify_add_watch(in, "fifo", IN_OPEN), 0);
            enum { linktofifo, fifo, otherfile };
            const std::function<bool()> steps[] = {
                [] {
                    std::string t;
                    return filereadall("rec", t, 100) == fileread::read;
                },
                [] { return filereplace("rec", "newer\n", false); },
            };
            for (int kind : {linktofifo, fifo, otherfile}) {
                for (const auto& step : steps) {
                    SCOPED_TRACE(kind);
                    put("rec", "old\n", 0644);
                    if (kind == linktofifo) {
                        ASSERT_EQ(::symlink("fifo", "swap"), 0);
                        if (root) {
                            ASSERT_EQ(::lchown("swap", nobody, nobody), 0);
                        }
                    } else if (kind == fifo) {
                        ASSERT_EQ(::mkfifo("swap", 0666), 0);
                    } else {
                        put("swap", "other\n", 0644);
                    }
                    // In a child, which an open that waits would stop.
                    const pid_t pid = forkchild();
                    ASSERT_GE(pid, 0);
                    if (pid == 0) {
                        ::alarm(10);
                        trap::action = [] { ::rename("swap", "rec"); };
                        trap::when = trap::moment::beforeopen;
                        const bool done = step();
                        endchild(done ? 1
                                 : trap::when != trap::moment::none ? 2
                                                                     : 0);
                    }
                    int status = 0;
                    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                        << "status " << status
                        << " (exit 1: read or replaced, 2: no open by name, "
                        << leftopen << ": a descriptor left open)";
                    struct stat st;
                    ASSERT_EQ(::lstat("rec", &st), 0);
                    EXPECT_EQ(S_ISLNK(st.st_mode), kind == linktofifo);
                    EXPECT_EQ(S_ISFIFO(st.st_mode), kind == fifo);
                    if (kind == otherfile) {
                        EXPECT_EQ(get("rec"), "other\n");
                    }
                    ASSERT_EQ(::unlink("rec"), 0);
                }
            }
            char events[4096];
            EXPECT_LT(::read(in, events, sizeof events), 0)
                << "the FIFO behind the link was opened";
            ::close(in);
        },
        [](uid_t runner) {
            ASSERT_EQ(::mkdir("sub", 0755), 0);
            ASSERT_EQ(::chown("sub", runner, runner), 0);
            put("sub/rec", "sub\n", 0644);
            ASSERT_EQ(::lchown("sub/rec", runner, runner), 0);
            put("sub/ro", "root's\n", 0644);
            put("ro", "writable\n", 0666);
            ASSERT_EQ(::chown("ro", runner, runner), 0);
            ASSERT_EQ(::symlink("sub", "subl"), 0);
            ASSERT_EQ(::lchown("subl", runner, runner), 0);
            ASSERT_EQ(::symlink("subl/rec", "deep"), 0);
            ASSERT_EQ(::lchown("deep", runner, runner), 0);
        });
}

// The walk through the runner's own links reads exactly where the system's
// own path resolution (open(2)) reaches a regular file, the same file, and
// leaves no descriptor open: ".", "..", ".." right after a followed link
// (it leaves the link's target, not the link's folder), repeated slashes, a
// trailing slash on a file, a folder and links to them, an absolute target,
// a path longer than PATH_MAX once its links are expanded, a component
// longer than NAME_MAX, a loop, a file in the middle of a path, and 40 and
// 41 links, folder and file links mixed (the system follows 40).
TEST_F(FileNames, WalkReadsWhatTheSystemOpens)
{
    alsoasuser([] {
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(::mkdir("sub", 0755), 0);
        ASSERT_EQ(::mkdir("sub/deep", 0755), 0);
        put("f", "top\n", 0644);
        put("sub/f", "sub\n", 0644);
        put("sub/deep/f", "deep\n", 0644);
        struct lay {
            const char* name;
            std::string target;
        };
        std::string dots; // "././././" ... : 4000 characters
        while (dots.size() < 4000) dots += "./";
        const std::vector<lay> links = {
            {"dl", "sub/deep"},
            {"fl", "f"},
            {"dot", "./sub/./f"},
            {"dotdot", "sub/deep/../f"},
            {"afterlink", "dl/../f"},
            {"slashes", "sub//deep///f"},
            {"fileslash", "f/"},
            {"dirslash", "sub/"},
            {"linkslash", "fl/"},
            {"dirlinkslash", "dl/"},
            {"absolute", std::string(here) + "/sub/deep/f"},
            {"long1", dots + "long2"},
            {"long2", dots + "sub/f"},
            {"longname", std::string(300, 'n')},
            {"loopa", "loopb"},
            {"loopb", "loopa"},
            {"notdir", "f/f"},
            {"d0", "."},
        };
        for (const lay& l : links)
            ASSERT_EQ(::symlink(l.target.c_str(), l.name), 0) << l.name;
        // c1 -> d0/c2 -> ... -> d0/c20 -> fl -> f: 40 links from c1, 41
        // from c0.
        for (int i = 1; i < 20; ++i) {
            const std::string target = "d0/c" + std::to_string(i + 1);
            const std::string name = "c" + std::to_string(i);
            ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
        }
        ASSERT_EQ(::symlink("fl", "c20"), 0);
        ASSERT_EQ(::symlink("c1", "c0"), 0);

        struct row {
            const char* name;
            const char* text; // what is read; "": nothing
        } const rows[] = {
            {"dot", "sub\n"},       {"dotdot", "sub\n"},
            {"afterlink", "sub\n"}, {"slashes", "deep\n"},
            {"fileslash", ""},      {"dirslash", ""},
            {"linkslash", ""},      {"dirlinkslash", ""},
            {"dl/f", "deep\n"},     {"absolute", "deep\n"},
            {"long1", "sub\n"},     {"longname", ""},
            {"loopa", ""},          {"notdir", ""},
            {"c1", "top\n"},        {"c0", ""},
        };
        for (const row& r : rows) {
            SCOPED_TRACE(r.name);
            std::string system;
            const int fd = ::open(r.name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
                char buf[64];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) system.assign(buf, static_cast<size_t>(n));
            }
            if (fd >= 0) ::close(fd);
            EXPECT_EQ(system, r.text) << "the system reads otherwise";
            std::string got;
            const fileread res = filereadall(r.name, got, 100);
            EXPECT_EQ(res == fileread::read, !system.empty());
            EXPECT_EQ(got, system);
        }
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

namespace {

// What the user `uid` (of the group `gid` and the further groups `groups`)
// may do with the file `name`, as the system answers an open(2) by that
// user: 1 read, 2 write.
int mayopen(const char* name, uid_t uid, gid_t gid,
            const std::vector<gid_t>& groups)
{
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        if (::setgroups(groups.size(), groups.data()) != 0 ||
            ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(100);
        int may = 0;
        for (int way : {O_RDONLY, O_WRONLY}) {
            const int fd = ::open(name, way | O_NONBLOCK | O_CLOEXEC);
            if (fd >= 0) {
                may |= way == O_RDONLY ? 1 : 2;
                ::close(fd);
            }
        }
        ::_exit(may);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

} // namespace

// An ordinary user who replaces a file whose group it may not give (it is
// not of that group), or another user's file (which becomes its own),
// leaves nobody else able to do more with the new file than with the old:
// the system's own answer, before and after, for a member of the old
// group, of the writer's group, of both, the old owner and anyone else,
// with the old file's others bits (or owner bits) as the most the new group
// class (and, for the old owner, the others) may get; with an ACL, the
// owning group's entry, a named group that got less than the others and a
// named entry for the old owner hold too. The set-id bit of an owner or
// group not kept goes. Where owner and group are kept, all stays exact;
// and the file is written every time.
TEST_F(FileNames, NobodyGainsWhereOwnerOrGroupCannotBeKept)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "laying out owners and groups needs root";
    const uid_t writer = nobody;
    const gid_t crew = 4242;     // the writer's further group
    const gid_t theirs = 4244;   // a group the writer is not of
    const uid_t stranger = 4343; // another owner
    const gid_t guests = 5200;   // a named group
    // ACLs of the files' own ("": none).
    const std::string namesuser = maskedacl(6, 6, 0, {{user, 6, 5003}});
    const std::string shutsgroups =
        maskedacl(6, 0, 4, {{namedgroup, 0, guests}});
    const std::string shutsguests =
        maskedacl(6, 6, 4, {{namedgroup, 0, guests}});
    const std::string namesowner = maskedacl(4, 6, 0, {{user, 6, stranger}});
    const std::string ownersgroup =
        maskedacl(4, 6, 0, {{namedgroup, 6, guests}});
    struct layout {
        uid_t owner;
        gid_t group;
        mode_t mode;
        std::string acl;
        mode_t after; // the new file's mode
        gid_t aftergroup;
    } const layouts[] = {
        {writer, theirs, 0664, "", 0644, writer},
        {writer, theirs, 0620, "", 0600, writer},
        {writer, theirs, 02664, "", 0644, writer},
        {writer, theirs, 0660, namesuser, 0660, writer},
        {writer, theirs, 0664, shutsgroups, 0660, writer},
        {writer, theirs, 0664, shutsguests, 0664, writer},
        {stranger, crew, 0664, "", 0664, crew},
        {stranger, crew, 04666, "", 0666, crew},
        {stranger, crew, 0460, namesowner, 0460, crew},
        {stranger, crew, 0460, ownersgroup, 0460, crew},
        {stranger, theirs, 0646, "", 0644, writer},
        {stranger, theirs, 0466, "", 0444, writer},
        {writer, crew, 02664, "", 02664, crew},
    };
    struct identity {
        const char* who;
        uid_t uid; // 0: the old owner
        gid_t gid;
        std::vector<gid_t> groups;
    } const identities[] = {
        {"a member of the old group", 5001, 5001, {theirs, crew}},
        {"a member of the writer's group", 5002, writer, {}},
        {"a member of both groups", 5006, writer, {theirs}},
        {"a member of the writer's and a named group", 5007, writer, {guests}},
        {"the old owner", 0, 5004, {guests}},
        {"the named user", 5003, 5003, {}},
        {"anyone else", 5005, 5005, {}},
    };
    ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
    ASSERT_EQ(::mkdir("user", 0755), 0);
    ASSERT_EQ(::chown("user", writer, writer), 0);
    for (const layout& l : layouts) {
        SCOPED_TRACE(std::to_string(l.owner) + ":" + std::to_string(l.group) +
                     " " + std::to_string(l.mode) +
                     (l.acl.empty() ? "" : " with an ACL"));
        ::unlink("user/rec");
        put("user/rec", "old\n", 0600);
        if (!l.acl.empty() &&
            ::setxattr("user/rec", "system.posix_acl_access", l.acl.data(),
                       l.acl.size(), 0) != 0)
            continue; // a file system without ACLs: the modes suffice
        ASSERT_EQ(::chown("user/rec", l.owner, l.group), 0);
        ASSERT_EQ(::chmod("user/rec", l.mode), 0);
        std::vector<int> before;
        for (const identity& i : identities)
            before.push_back(mayopen("user/rec", i.uid ? i.uid : l.owner,
                                     i.gid, i.groups));

        const pid_t pid = forkchild();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            const bool dropped = ::setgroups(1, &crew) == 0 &&
                                 ::setgid(writer) == 0 &&
                                 ::setuid(writer) == 0 && ::chdir("user") == 0;
            endchild(dropped && filereplace("rec", "new\n", false) ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(get("user/rec"), "new\n");
        struct stat st;
        ASSERT_EQ(::lstat("user/rec", &st), 0);
        EXPECT_EQ(st.st_uid, writer);
        EXPECT_EQ(st.st_gid, l.aftergroup);
        EXPECT_EQ(st.st_mode & 07777, l.after);
        for (size_t k = 0; k < before.size(); ++k) {
            const identity& i = identities[k];
            if (i.uid == 0 && l.owner == writer) continue; // the writer
            const int after =
                mayopen("user/rec", i.uid ? i.uid : l.owner, i.gid, i.groups);
            ASSERT_GE(before[k], 0);
            EXPECT_EQ(after & ~before[k], 0)
                << i.who << " may now "
                << ((after & ~before[k] & 2) != 0 ? "write" : "read");
        }
        if (l.acl == namesuser) {
            // The named user keeps exactly what it had.
            EXPECT_EQ(mayopen("user/rec", 5003, 5003, {}), 3);
        }
    }
}

// Every decision is made for the user and groups the process runs as (its
// effective ids), as the system makes each step: a run whose real user is
// root but whose effective user and group are nobody's meets root's 0644
// file in nobody's folder as a run that is nobody's throughout: neither
// replaced nor removed, with /proc and without.
TEST_F(FileNames, DecisionsAreTheEffectiveUsers)
{
    if (::geteuid() != 0) GTEST_SKIP() << "changing ids needs root";
    ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
    ASSERT_EQ(::mkdir("user", 0755), 0);
    ASSERT_EQ(::chown("user", nobody, nobody), 0);
    for (int run = 0; run < 4; ++run) {
        const bool realroot = run % 2 == 0, withproc = run < 2;
        SCOPED_TRACE(std::string(realroot ? "real user root" : "nobody") +
                     (withproc ? "" : ", without /proc"));
        ::unlink("user/rec");
        put("user/rec", "root's\n", 0644);
        const pid_t pid = forkchild();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            filetestnoproc(!withproc);
            const uid_t real = realroot ? 0 : nobody;
            const bool dropped =
                ::setgroups(0, nullptr) == 0 &&
                ::setresgid(real, nobody, real) == 0 &&
                ::setresuid(real, nobody, real) == 0 && ::chdir("user") == 0;
            if (!dropped) ::_exit(100);
            int done = 0;
            if (filereplace("rec", "new\n", false)) done |= 1;
            if (fileremove("rec")) done |= 2;
            // What the system lets this process do: create a file in its
            // own folder, not write root's.
            if (!filecreatenew("own", "x\n", false)) done |= 4;
            endchild(done);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << "status " << status
            << " (exit 1: replaced, 2: removed, 4: no file of its own)";
        EXPECT_EQ(get("user/rec"), "root's\n");
        ::unlink("user/own");
    }
}

// Each refusal names its cause: the system's text for a system error, the
// module's own words for its own refusals; nothing after a success, after
// reading or removing a missing name.
TEST_F(FileNames, EachRefusalNamesItsCause)
{
    alsoasuser([] {
        put("readonly", "kept\n", 0444);
        put("noread", "kept\n", 0200);
        put("plain", "x\n", 0644);
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        ASSERT_EQ(::mkdir("folder", 0755), 0);
        ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
        ASSERT_EQ(::mkdir("shut", 0755), 0);
        put("shut/rec", "kept\n", 0644);
        ASSERT_EQ(::chmod("shut", 0555), 0);
        const std::string denied = std::strerror(EACCES);
        enum verb { reading, replacing, creating, removing };
        struct row {
            verb how;
            const char* name;
            bool done;
            std::string cause;
        } const rows[] = {
            {reading, "missing", false, ""},
            {reading, "fifo", false, "not a regular file"},
            {reading, "noread", false, denied},
            {reading, "dangling", false,
             "a symbolic link on the way leads nowhere"},
            {reading, "plain", true, ""},
            {replacing, "readonly", false, denied},
            {replacing, "folder", false, "not a regular file"},
            {replacing, "shut/rec", false, denied},
            {creating, "plain", false, std::strerror(EEXIST)},
            {removing, "missing", false, ""},
            {removing, "fifo", false, "not a regular file"},
            {removing, "plain", true, ""},
        };
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + ", verb " +
                         std::to_string(r.how));
            std::string text;
            bool done = false;
            switch (r.how) {
            case reading:
                done = filereadall(r.name, text, 9) == fileread::read;
                break;
            case replacing: done = filereplace(r.name, "new\n", false); break;
            case creating: done = filecreatenew(r.name, "new\n", false); break;
            case removing: done = fileremove(r.name); break;
            }
            EXPECT_EQ(done, r.done);
            EXPECT_EQ(filelastcause(), r.cause);
        }
        ASSERT_EQ(::chmod("shut", 0755), 0);
    });
}
