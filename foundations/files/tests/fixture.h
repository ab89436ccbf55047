// What the tests of the file module share: the traps they set in the
// system calls the module makes, a fresh folder for each test, and the
// helpers that lay out files, ACLs and users and read back what the system
// says of them. Each test runs in a fresh temporary folder; the refusals
// run as root and, where the suite runs as root, as an unprivileged user
// too.
#ifndef FOUNDATIONS_FILES_TESTS_FIXTURE_H
#define FOUNDATIONS_FILES_TESTS_FIXTURE_H

#include "foundations/files/files.h"
#include "foundations/files/module.h"
#include "tests/support/childrun.h"
#include <gtest/gtest.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <ostream>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <grp.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/vfs.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/sysmacros.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

// The ways new content reaches its name: as in a run (the first way the
// system allows); an unnamed temporary linked through its descriptor, or
// through its entry under /proc; a named temporary, a new file hard-linked
// to its name, or on a file system without hard links renamed there (a
// replacement exchanges the named temporary either way); the old file
// written in place.
enum class writeway { automatic, bydescriptor, byproc, named, namednolink, inplace };

// Names the way in the test list.
inline void PrintTo(writeway way, std::ostream* os) { *os << static_cast<int>(way); }

// An outcome as a test expects it: done, else a failure that says the
// outcome's words.
inline ::testing::AssertionResult wasdone(const fileoutcome& o)
{
    if (o.ok()) return ::testing::AssertionSuccess() << "done";
    return ::testing::AssertionFailure()
           << "not done (kind " << static_cast<int>(o.kind)
           << "): " << filecause(o);
}

// What a read came to, as the program takes it: nothing there, read, or
// not readable.
enum class readas { missing, read, unreadable };
inline readas readof(const fileoutcome& o)
{
    if (o.ok()) return readas::read;
    return o.kind == filekind::missing ? readas::missing : readas::unreadable;
}

// Forgets all the module remembers in a run (the ways the system turned
// down, the folders that refused renames, what other processes kept
// locked, the names swept, the causes told), as a new run would.
inline void forgetrun() { files::memory() = files::runmemory(); }

// Traps in the system calls that the file module makes. They stand in for
// the systems a test needs: one without /proc, without the exchange of
// names, without unnamed temporary files, hard links or the link of a
// descriptor, a FUSE or network file system, a clock that runs fast (for
// the waits on locks). They meet the moments between two of the module's
// steps: a signal raised just after a temporary name was made or just
// before a temporary file is renamed, a temporary name taken by another
// process at the moment the module makes it, an ACL that the system fails
// to read or refuses to give, and an action of the test just before a file
// is opened for reading by its name. Each trap of a moment fires once; a
// system lasts while it is set. The permissions each temporary file has as
// it takes a name are noted always, and so is the way each write took.
// With no trap set each call is just the system call.
namespace trap {

// The way forced on the module, by refusing it the others as a system
// without them would (automatic: as the system allows): an unnamed
// temporary's link through its descriptor refused (byproc); no unnamed
// temporaries (named), and no hard links either (namednolink); a FUSE file
// system, whose files are written in place (inplace).
inline writeway forced = writeway::automatic;
// The way the last write took, as the system calls made show it (automatic:
// none seen since it was last read).
inline writeway took = writeway::automatic;
// A system without /proc: every path under it is missing.
inline bool noproc = false;
// A file system that cannot exchange names (EINVAL).
inline bool noexchange = false;
// How many times faster the monotonic clock runs than it does (1: as it
// does), from the moment `clockfrom` was read: a wait of the module's for
// another's lock then ends that many times sooner.
inline long clockrate = 1;
inline struct timespec clockfrom {};

enum class moment {
    none,
    aftermaking,
    beforerename,
    clash,
    aclunreadable,
    aclrefused,
    beforeopen,
    midwrite // a file written in place, its length not yet set
};
inline moment when = moment::none;
inline int sig = 0;
inline std::function<void()> action; // what happens at beforeopen

// The file system's answer to every change of an ACL (0: as the system
// does), and to every read of one (EOPNOTSUPP: a file system without
// ACLs), as some FUSE and network file systems answer.
inline int aclchange = 0;
inline int aclread = 0;
inline int aclfdread = 0; // only reads through a descriptor (as of a temporary)
// The answer to every change of a file's mode through its descriptor (0:
// as the system does), as a file system that refuses chmod answers; -1:
// taken without a word and nothing changed, as one that ignores it.
inline int modechange = 0;
// The answer to every change of a file's group through its descriptor (0:
// as the system does), as a file system that refuses chgrp answers.
inline int groupchange = 0;
// Likewise for a change of a file's owner, as a file system that refuses
// chown (or NFS with root squashing) answers.
inline int ownerchange = 0;
// A FUSE file system under every file looked at (fstatfs says so).
inline bool fuse = false;
// Likewise any file system by its magic number (0: as the system says).
inline unsigned long fsmagic = 0;
// The answer to every reservation of space (fallocate; 0: as the system
// does), and a full disk from the byte `fullfrom` on (-1: none) for every
// positioned write, as a file system without fallocate answers when full.
inline int reserving = 0;
inline long long fullfrom = -1;
// The mode a file system gives every new file whatever was asked (0: as
// asked), as a FUSE file system mounted to create files a+rw does; and the
// group it gives every new file (0: the system's choice), as a file system
// mounted with grpid gives the folder's.
inline mode_t createdas = 0;
inline gid_t createdgroup = 0;
// The system's fs.protected_regular and fs.protected_hardlinks as the
// module reads them (-1: as set).
inline int protectedregular = -1;
inline int protectedhardlinks = -1;
// The exchange of names that fails (counted from 1 since it was set; 0:
// none), and its errno, as a file system with an I/O error answers.
inline int exchangefails = 0;
inline int exchangeerror = EIO;
inline int exchanges = 0;
// How many of the names the module draws for a file it sets aside for good
// (name.kept-XXXXXX) are found taken: a file "laid\n" is put under each
// just before the module moves the file there, as anyone who may write the
// folder could have laid it.
inline int laykept = 0;
// What happens at the next write of the module to a file (not to standard
// output or standard error): a change made to the old file while the new
// content is being written. Fires once.
inline std::function<void()> onwrite;
// What happens just before the module exchanges a temporary with the file
// it replaces: a change made at the last moment. Fires once.
inline std::function<void()> onexchange;
// What happens just before the module gives what stands under a name a
// temporary second name (where names are not exchanged). Fires once.
inline std::function<void()> onlink;
// What happens just after the first such exchange. Fires once.
inline std::function<void()> afterexchange;
inline bool isacl(const char* name)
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
inline std::ostream& operator<<(std::ostream& os, const perms& p)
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
inline std::vector<naming> namings;

// Notes the permissions of the file `path` (relative to `dir`; with
// AT_EMPTY_PATH in `flags` and an empty path, `dir` itself) as it takes a
// name.
inline void note(int dir, const char* path, int flags, bool creation = false)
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

inline bool istemp(const char* path) { return std::strstr(path, ".tmp-") != nullptr; }

inline bool firing(moment m)
{
    if (when != m) return false;
    when = moment::none;
    return true;
}

// Another process's file under the temporary name `path`, made just before
// the module's own attempt, which then fails with EEXIST; the signal comes
// right after.
inline int clash(int dir, const char* path)
{
    const int fd = static_cast<int>(::syscall(
        SYS_openat, dir, path, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644));
    if (fd >= 0) {
        const ssize_t n = ::write(fd, "another run's\n", 14);
        static_cast<void>(n);
        ::close(fd);
    }
    ::raise(sig);
    errno = EEXIST;
    return -1;
}

// A read of an ACL, by descriptor, by name or by the name of a link: the
// trap's answer, else the system's.
inline ssize_t readingacl(const char* name)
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
inline int changingacl(const char* name, moment m = moment::none)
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

// Sets every trap back to none, as each test starts and ends, and forgets
// the namings noted.
inline void reset()
{
    when = moment::none;
    sig = 0;
    action = nullptr;
    aclchange = aclread = aclfdread = 0;
    modechange = groupchange = ownerchange = 0;
    fuse = false;
    fsmagic = 0;
    reserving = 0;
    fullfrom = -1;
    createdas = 0;
    createdgroup = 0;
    protectedregular = protectedhardlinks = -1;
    exchangefails = 0;
    exchangeerror = EIO;
    exchanges = 0;
    laykept = 0;
    onwrite = onexchange = onlink = afterexchange = nullptr;
    namings.clear();
    forced = took = writeway::automatic;
    noproc = noexchange = false;
    clockrate = 1;
}

// The way the last write took, forgotten as it is read.
inline writeway lastway()
{
    const writeway w = took;
    took = writeway::automatic;
    return w;
}

// The monotonic clock runs `rate` times faster from now on.
inline void fastclock(long rate)
{
    ::syscall(SYS_clock_gettime, CLOCK_MONOTONIC, &clockfrom);
    clockrate = rate;
}

// True for a path under /proc, as a system without it has none.
inline bool inproc(const char* path)
{
    return path != nullptr && std::strncmp(path, "/proc/", 6) == 0;
}

// A trap set for the rest of a scope: at its end the trap is set back to
// what it was.
template <class T>
class setting {
public:
    template <class V>
    setting(T& trap, V value) : trap_(trap), was_(std::move(trap))
    {
        trap_ = std::move(value);
    }
    ~setting() { trap_ = std::move(was_); }
    setting(const setting&) = delete;
    setting& operator=(const setting&) = delete;

private:
    T& trap_;
    T was_;
};

} // namespace trap

inline void put(const char* name, const std::string& text, mode_t mode)
{
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
    ::close(fd);
    ASSERT_EQ(::chmod(name, mode), 0);
}

inline std::string get(const char* name)
{
    std::string text;
    EXPECT_TRUE(wasdone(filereadall(name, text, 1 << 20))) << name;
    return text;
}

inline mode_t modeof(const char* name)
{
    struct stat st;
    if (::lstat(name, &st) != 0) return 07777 + 1;
    return st.st_mode & 07777;
}

// The number of descriptors this process has open.
inline int openfds()
{
    return static_cast<int>(testsupport::listDir("/proc/self/fd").size());
}

// True where a file descriptor can be linked into a folder directly
// (AT_EMPTY_PATH), which takes a privilege an ordinary user lacks.
inline bool emptypathlinks()
{
    int fd = ::open(".", O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    bool ok = ::linkat(fd, "", AT_FDCWD, "probe", AT_EMPTY_PATH) == 0;
    ::close(fd);
    if (ok) ::unlink("probe");
    return ok;
}

const uid_t nobody = testsupport::unprivilegedId;

// The ids a child process of a test takes: user, group and further groups.
struct identity {
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};
// The unprivileged user the suite drops to where it runs as root.
const identity unprivileged{nobody, nobody, {}};

// Exit codes of a child process of a test beyond those its body gives: it
// could not take its ids (or its place, its limits), and it left a
// descriptor open where all else went well.
constexpr int notready = 100;
constexpr int leftopen = 9;

// Starts `body` in a child process of the test that first takes the ids
// `as`, where given. The child ends with the code `body` returns, but with
// `leftopen` where that is 0 and the child has not the descriptors it had
// at its start (the module leaves none open), and with `notready` where
// the ids were refused. Its process id (-1: none started).
inline pid_t startchild(const std::function<int()>& body,
                        const std::optional<identity>& as = std::nullopt)
{
    std::fflush(stdout);
    const pid_t pid = ::fork();
    if (pid != 0) return pid;
    const int fds = openfds();
    if (as && (::setgroups(as->groups.size(), as->groups.data()) != 0 ||
               ::setgid(as->gid) != 0 || ::setuid(as->uid) != 0))
        ::_exit(notready);
    const int code = body();
    std::fflush(stdout);
    ::_exit(code == 0 && openfds() != fds ? leftopen : code);
}

// The wait status of the child process `pid` (-1: none to wait for).
inline int waitchild(pid_t pid)
{
    int status = -1;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return status;
}

// Runs `body` in a child process as startchild() does, and gives its wait
// status once it has ended (-1: none ran).
inline int inchild(const std::function<int()>& body,
                   const std::optional<identity>& as = std::nullopt)
{
    return waitchild(startchild(body, as));
}

// The exit code in the wait status `status`; -1 where no child ran or a
// signal ended it.
inline int exitcode(int status)
{
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A fresh folder as the working directory of a test, with umask 022. The
// test, and each child process it starts through inchild(), must end with
// the descriptors it had at its start: the module leaves none open.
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
        forgetrun();
        trap::reset();
        fds = openfds();
    }
    void leave()
    {
        // The module forgets what it remembered in the test (folders it
        // holds among it), as a new run would; no trap is left set.
        forgetrun();
        trap::reset();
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
        const int status = inchild(
            [&] {
                if (::chdir(sub.c_str()) != 0) return notready;
                body();
                return ::testing::Test::HasFailure() ? 1 : 0;
            },
            unprivileged);
        EXPECT_EQ(exitcode(status), 0)
            << "the same checks as an unprivileged user failed (status "
            << status
            << (exitcode(status) == leftopen ? ": a descriptor left open" : "")
            << ")";
    }

    std::string dir;
    char old[4096];
    mode_t oldmask = 022;
    int fds = 0; // the descriptors open at the start
};

// The parameter chooses the way new content reaches its name (automatic:
// as in a run).
class FileStore : public ::testing::TestWithParam<writeway>,
                  protected TestFolder {
protected:
    void SetUp() override
    {
        enter();
        if (HasFatalFailure()) return;
        if (GetParam() == writeway::bydescriptor && !emptypathlinks())
            GTEST_SKIP() << "this process may not link a file descriptor "
                            "(AT_EMPTY_PATH needs CAP_DAC_READ_SEARCH)";
        trap::forced = GetParam();
    }
    void TearDown() override
    {
        leave();
    }

    // The way a write took, where the test chose one. A file system without
    // hard links shows only where a new file is created (a missing name
    // replaced included); a replacement renames the named temporary either
    // way.
    void expectway(bool created)
    {
        writeway want = GetParam();
        if (want == writeway::namednolink && !created) want = writeway::named;
        const writeway took = trap::lastway();
        if (want != writeway::automatic) {
            EXPECT_EQ(took, want);
        }
    }
};

// Where the way of writing plays no part.
class FileNames : public ::testing::Test, protected TestFolder {
protected:
    void SetUp() override { enter(); }
    void TearDown() override { leave(); }
};

// An ACL in the form the system keeps it as an extended attribute: a
// version, then one entry of tag, permissions and id (for a named user)
// each, in the order of their tags.
struct aclentry {
    unsigned tag, perm, id;
};
inline std::string aclattr(const std::vector<aclentry>& entries)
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
inline std::string accessacl(const char* name)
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
inline std::string maskedacl(unsigned owner, unsigned group, unsigned others,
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
inline std::string fileacl() { return maskedacl(6, 0, 0, {{user, 6, 1000}}); }

// A file's permissions as a user sees them: mode bits and access ACL.
inline trap::perms permsof(const char* name)
{
    return {modeof(name), accessacl(name)};
}

// How a write ended: a new file created, the old file replaced by a
// temporary, or the old file written in place.
enum class ended { created, replaced, inplace };

// What a user sees of the temporary files of one write: each had, as it
// took any name, the permissions `want` of the file it became (or, after a
// write in place, of the old file: one whose rename the system refused), so
// that no one else could open it before; only a named temporary made to
// take an old file's place was, at its creation, its owner's alone (0600:
// an ACL it took from its folder then grants nobody else anything, for its
// group bits are its mask) until it had the old file's permissions. A write
// in place may have made no temporary at all; any other made one.
inline void expectnamings(const trap::perms& want, ended how)
{
    if (how != ended::inplace) {
        EXPECT_FALSE(trap::namings.empty());
    }
    for (const trap::naming& n : trap::namings) {
        if (n.creation && how != ended::created) {
            EXPECT_EQ(n.got.mode, 0600u);
        } else {
            EXPECT_EQ(n.got, want);
        }
    }
    trap::namings.clear();
}

// What the user `uid` (of the group `gid` and the further groups `groups`)
// may do with the file `name`, as the system answers an open(2) by that
// user: 1 read, 2 write.
inline int mayopen(const char* name, uid_t uid, gid_t gid,
                   const std::vector<gid_t>& groups)
{
    const int status = inchild(
        [name] {
            int may = 0;
            for (int way : {O_RDONLY, O_WRONLY}) {
                const int fd = ::open(name, way | O_NONBLOCK | O_CLOEXEC);
                if (fd >= 0) {
                    may |= way == O_RDONLY ? 1 : 2;
                    ::close(fd);
                }
            }
            return may;
        },
        identity{uid, gid, groups});
    return exitcode(status);
}

// The inode under `name` (0 where nothing stands there): a rename puts a
// new one in place, a write in place keeps it.
inline ino_t inodeof(const char* name)
{
    struct stat st;
    return ::lstat(name, &st) == 0 ? st.st_ino : 0;
}

// Writes `text` over the file `name` as a shell's `>` does (opened for
// writing and truncated): what the system itself then leaves of the file's
// permissions. False where the system refuses.
inline bool shellwrite(const char* name, const std::string& text)
{
    const int fd = ::open(name, O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0) return false;
    const bool whole =
        ::write(fd, text.data(), text.size()) ==
        static_cast<ssize_t>(text.size());
    return ::close(fd) == 0 && whole;
}

// The ending signals' actions as at the start of a program run from a
// terminal (the default ones, `ignored` ignored), whatever this process
// was started with (a background job ignores SIGINT), then the file
// module's settings for them.
inline void startsignals(int ignored = 0)
{
    for (int s : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
                  SIGUSR2})
        ::signal(s, s == ignored ? SIG_IGN : SIG_DFL);
    filesignals();
}

// The wait status of a child process that replaces `name` with `text`, the
// trap `when` set to raise `sig`, from the start of a program's signal
// settings (`sig` at its default action, `ignored` ignored): exit 0 where
// it was replaced (-1: none ran).
inline int replacedwithtrap(const char* name, const std::string& text,
                            trap::moment when, int sig, int ignored = 0)
{
    return inchild([&] {
        const struct rlimit nocore = {0, 0};
        // No core file at SIGQUIT or SIGXCPU.
        ::setrlimit(RLIMIT_CORE, &nocore);
        ::signal(sig, SIG_DFL);
        startsignals(ignored);
        trap::when = when;
        trap::sig = sig;
        return filereplace(name, text, false).ok() ? 0 : 1;
    });
}

// Writes the file `name` over and over with the texts `texts` in turn,
// `times` writes in all (-1: without end), and tells `after`, where given,
// what each came to.
inline void rewrites(const char* name, const std::vector<std::string>& texts,
                     long times,
                     const std::function<void(const fileoutcome&)>& after = {})
{
    for (long k = 0; times < 0 || k < times; ++k) {
        const fileoutcome o = filereplace(
            name, texts[static_cast<size_t>(k) % texts.size()], false);
        if (after) after(o);
    }
}

// The wait status of a child process that writes `name` again and again,
// alternately `a` and `b`, from the start of a program's signal settings,
// and is sent the signal `sig` `delay` microseconds after its first write
// (-1 where none could be run).
inline int killedwhilewriting(const char* name, const std::string& a,
                              const std::string& b, int sig, useconds_t delay)
{
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = startchild([&]() -> int {
        ::close(ready[0]);
        startsignals();
        bool told = false;
        rewrites(name, {a, b}, -1, [&](const fileoutcome&) {
            if (!told) {
                told = ::write(ready[1], "x", 1) == 1;
                ::close(ready[1]);
            }
        });
        return 0;
    });
    ::close(ready[1]);
    char c;
    const bool started = pid > 0 && ::read(ready[0], &c, 1) == 1;
    ::close(ready[0]);
    if (pid < 0) return -1;
    if (started) ::usleep(delay);
    ::kill(pid, started ? sig : SIGKILL);
    const int status = waitchild(pid);
    return started ? status : -1;
}

#endif
