// The traps of the file module's tests: the system calls the module makes,
// interposed, each just the system call unless a test has set a trap.
#include "foundations/files/tests/fixture.h"

#include <dlfcn.h>
#include <sys/mman.h>

namespace {

// The mode argument of an open that may create a file, from the arguments
// after its flags.
mode_t creationmode(int flags, va_list ap)
{
    // O_TMPFILE carries the O_DIRECTORY bits too, so it is matched whole rather than by any shared
    // bit; the mode arrives promoted to int through the variadic arguments, and without O_CREAT or
    // O_TMPFILE none was passed, so 0 is returned without reading one.
    if ((flags & O_CREAT) == 0 && (flags & O_TMPFILE) != O_TMPFILE) return 0;
    return static_cast<mode_t>(va_arg(ap, int));
}

// Fails the call with `e`.
int failwith(int e)
{
    errno = e;
    return -1;
}

// What the traps do around an open at `dir` of `path` that may make a
// temporary file: one made by name exclusively, or an unnamed one.
int opening(int dir, const char* path, int flags, mode_t mode)
{
    // With trap::noproc set, every path under /proc looks missing, as on a system without it
    // mounted.
    if (trap::noproc && trap::inproc(path)) return failwith(ENOENT);
    const bool unnamed = (flags & O_TMPFILE) == O_TMPFILE;
    // Forcing either named way makes unnamed temporaries unsupported, so the module has to fall
    // back to a name.
    if (unnamed && (trap::forced == writeway::named ||
                    trap::forced == writeway::namednolink))
        return failwith(EOPNOTSUPP);
    // Only an exclusive creation whose name matches the temporary pattern counts as making a named
    // temporary; other creations pass through untouched.
    const bool exclusive = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL) &&
                           trap::istemp(path);
    if (exclusive && trap::firing(trap::moment::clash))
        return trap::clash(dir, path);
    // The raw system call is used because calling openat here would re-enter this interposed
    // openat.
    const int fd = static_cast<int>(::syscall(SYS_openat, dir, path, flags, mode));
    const bool created = exclusive || unnamed;
    // The group and mode changes go straight to the kernel too, so the fchown and fchmod traps
    // below never see or refuse them.
    if (fd >= 0 && created && trap::createdgroup != 0)
        static_cast<void>(::syscall(SYS_fchown, fd, -1, trap::createdgroup));
    if (fd >= 0 && exclusive && trap::createdas != 0)
        static_cast<void>(::syscall(SYS_fchmod, fd, trap::createdas));
    // A named temporary is recorded by its descriptor (empty path with AT_EMPTY_PATH); an unnamed
    // one is recorded later, when linkat gives it a name.
    if (fd >= 0 && exclusive) {
        trap::note(fd, "", AT_EMPTY_PATH, true);
        trap::took = writeway::named;
    }
    // Raising here delivers the signal while the temporary name already stands and nothing has
    // replaced the file.
    if (fd >= 0 && exclusive && trap::firing(trap::moment::aftermaking))
        ::raise(trap::sig);
    return fd;
}

} // namespace

// The beforeopen action fires only for a plain read-only open, not for O_PATH lookups, creations
// or folder opens.
extern "C" int openat(int dir, const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = creationmode(flags, ap);
    va_end(ap);
    // A file opened for reading, not looked at (O_PATH) nor created.
    const bool reading = (flags & (O_PATH | O_CREAT | O_DIRECTORY)) == 0 &&
                         (flags & O_ACCMODE) == O_RDONLY;
    if (reading && trap::firing(trap::moment::beforeopen)) trap::action();
    return opening(dir, path, flags, mode);
}

// Reads of the two /proc/sys/fs protection settings are answered from a memory file holding the
// set level, e.g. 2 gives "2\n", rewound so the reader starts at its first byte; a negative level,
// or noproc, leaves the real path to be opened.
extern "C" int open(const char* path, int flags, ...)
{
    va_list ap;
    va_start(ap, flags);
    const mode_t mode = creationmode(flags, ap);
    va_end(ap);
    const int level =
        trap::noproc ? -1
        : std::strcmp(path, "/proc/sys/fs/protected_regular") == 0
            ? trap::protectedregular
        : std::strcmp(path, "/proc/sys/fs/protected_hardlinks") == 0
            ? trap::protectedhardlinks
            : -1;
    if (level >= 0) {
        const int fd = ::memfd_create("protected_level", MFD_CLOEXEC);
        const std::string value = std::to_string(level) + "\n";
        if (fd >= 0 && (::write(fd, value.data(), value.size()) < 0 ||
                        ::lseek(fd, 0, SEEK_SET) != 0)) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    return opening(AT_FDCWD, path, flags, mode);
}

// The real faccessat is looked up once through RTLD_NEXT and kept in a static, so later calls only
// forward.
extern "C" int faccessat(int dir, const char* path, int mode,
                         int flags) noexcept
{
    if (trap::noproc && trap::inproc(path)) return failwith(ENOENT);
    using real = int (*)(int, const char*, int, int);
    static const real system =
        reinterpret_cast<real>(::dlsym(RTLD_NEXT, "faccessat"));
    return system(dir, path, mode, flags);
}

extern "C" int linkat(int fromdir, const char* from, int todir, const char* to,
                      int flags) noexcept
{
    // The checks run in order: no /proc, then no privilege to link a descriptor, then no hard
    // links at all with EPERM, which refuses every link, the module's own included.
    const bool bydescriptor = (flags & AT_EMPTY_PATH) != 0;
    const bool byproc = trap::inproc(from);
    if (byproc && trap::noproc) return failwith(ENOENT);
    // A process without the privilege to link a descriptor.
    if (bydescriptor && trap::forced == writeway::byproc)
        return failwith(ENOENT);
    // A file system without hard links.
    if (trap::forced == writeway::namednolink) return failwith(EPERM);
    // A temporary file taking its temporary name (through its descriptor or
    // its entry under /proc), or what stands under a name taking a second,
    // temporary one.
    const bool making = trap::istemp(to) && (bydescriptor || byproc);
    // An aside link gives a second, temporary name to what already stands under a real name; it is
    // not recorded and does not set trap::took.
    const bool aside = trap::istemp(to) && !making && !trap::istemp(from);
    if (aside && trap::onlink) {
        // The action is moved out and cleared before it runs, so it fires once even if it links
        // again itself.
        const std::function<void()> act = std::move(trap::onlink);
        trap::onlink = nullptr;
        act();
    }
    // A clash is only staged when the temporary's name is being made, not for an aside link.
    if (making && trap::firing(trap::moment::clash))
        return trap::clash(todir, to);
    if (!aside) trap::note(fromdir, from, flags);
    const int res =
        static_cast<int>(::syscall(SYS_linkat, fromdir, from, todir, to, flags));
    // trap::took tells the test which way the write really took: by descriptor, through /proc, or
    // named.
    if (res == 0 && !aside)
        trap::took = bydescriptor ? writeway::bydescriptor
                     : byproc     ? writeway::byproc
                                  : writeway::named;
    if (res == 0 && making && trap::firing(trap::moment::aftermaking))
        ::raise(trap::sig);
    return res;
}

// A plain rename is made as renameat2 with no flags; the signal before it comes while the
// temporary still stands under its own name.
extern "C" int renameat(int fromdir, const char* from, int todir,
                        const char* to) noexcept
{
    if (trap::istemp(from)) trap::note(fromdir, from, 0);
    if (trap::istemp(from) && trap::firing(trap::moment::beforerename))
        ::raise(trap::sig);
    return static_cast<int>(
        ::syscall(SYS_renameat2, fromdir, from, todir, to, 0));
}

extern "C" int renameat2(int fromdir, const char* from, int todir,
                         const char* to, unsigned int flags) noexcept
{
    // With trap::noexchange, exchanges fail with EINVAL, as where the kernel or file system cannot
    // exchange.
    const bool exchange = (flags & RENAME_EXCHANGE) != 0;
    if (exchange && trap::noexchange) return failwith(EINVAL);
    if (trap::istemp(from)) trap::note(fromdir, from, 0);
    if (trap::istemp(from) && exchange && trap::onexchange) {
        const std::function<void()> act = std::move(trap::onexchange);
        trap::onexchange = nullptr;
        act();
    }
    // Here the beforerename signal is raised only for an exchange; a plain renameat2 of a
    // temporary passes without it.
    if (trap::istemp(from) && exchange &&
        trap::firing(trap::moment::beforerename))
        ::raise(trap::sig);
    // The exchange counter moves only while exchangefails is set; with 2, the first exchange goes
    // through and the second fails with exchangeerror.
    if (exchange && trap::exchangefails != 0 &&
        ++trap::exchanges == trap::exchangefails)
        return failwith(trap::exchangeerror);
    // Each unit of laykept makes one no-replace rename to a ".kept-" name find that name already
    // taken by a file holding "laid\n".
    if ((flags & RENAME_NOREPLACE) != 0 && std::strstr(to, ".kept-") &&
        trap::laykept > 0) {
        --trap::laykept;
        const int fd = static_cast<int>(::syscall(
            SYS_openat, todir, to, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0644));
        if (fd >= 0) {
            static_cast<void>(::syscall(SYS_write, fd, "laid\n", 5));
            ::close(fd);
        }
    }
    const int res = static_cast<int>(
        ::syscall(SYS_renameat2, fromdir, from, todir, to, flags));
    // A new file renamed to its name without replacing anything.
    if (res == 0 && trap::istemp(from) && !trap::istemp(to) &&
        (flags & RENAME_NOREPLACE) != 0)
        trap::took = writeway::namednolink;
    // afterexchange runs once, and only after an exchange that succeeded.
    if (res == 0 && trap::istemp(from) && exchange && trap::afterexchange) {
        const std::function<void()> act = std::move(trap::afterexchange);
        trap::afterexchange = nullptr;
        act();
    }
    return res;
}


extern "C" ssize_t fgetxattr(int fd, const char* name, void* value,
                             size_t size) noexcept
{
    // A refusal from readingacl ends the call with -1 before the system is asked; aclfdread fails
    // ACL reads by descriptor only, while reads by path below still succeed.
    if (trap::readingacl(name) < 0) return -1;
    if (trap::isacl(name) && trap::aclfdread != 0) return failwith(trap::aclfdread);
    return ::syscall(SYS_fgetxattr, fd, name, value, size);
}

extern "C" ssize_t getxattr(const char* path, const char* name, void* value,
                            size_t size) noexcept
{
    if (trap::noproc && trap::inproc(path)) return failwith(ENOENT);
    if (trap::readingacl(name) < 0) return -1;
    return ::syscall(SYS_getxattr, path, name, value, size);
}

extern "C" ssize_t lgetxattr(const char* path, const char* name, void* value,
                             size_t size) noexcept
{
    if (trap::noproc && trap::inproc(path)) return failwith(ENOENT);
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
    // Only a real change of group or owner fails; -1 for a field leaves that field alone and
    // passes the trap, and a group failure is checked first.
    if (trap::groupchange != 0 && group != static_cast<gid_t>(-1))
        return failwith(trap::groupchange);
    if (trap::ownerchange != 0 && owner != static_cast<uid_t>(-1))
        return failwith(trap::ownerchange);
    return static_cast<int>(::syscall(SYS_fchown, fd, owner, group));
}

extern "C" int fchmod(int fd, mode_t mode) noexcept
{
    // A negative modechange makes fchmod report success while the mode stays as it was.
    if (trap::modechange < 0) return 0; // taken, and nothing changes
    if (trap::modechange != 0) return failwith(trap::modechange);
    return static_cast<int>(::syscall(SYS_fchmod, fd, mode));
}

extern "C" int fremovexattr(int fd, const char* name) noexcept
{
    if (trap::changingacl(name) < 0) return -1;
    return static_cast<int>(::syscall(SYS_fremovexattr, fd, name));
}

// Every FileStore test runs once for each of these five ways; the names become the suffixes of the
// test names.
INSTANTIATE_TEST_SUITE_P(
    Ways, FileStore,
    ::testing::Values(writeway::automatic, writeway::bydescriptor,
                      writeway::byproc, writeway::named,
                      writeway::namednolink),
    [](const ::testing::TestParamInfo<writeway>& i) {
        switch (i.param) {
        case writeway::automatic: return "Automatic";
        case writeway::bydescriptor: return "EmptyPathLink";
        case writeway::byproc: return "ProcFdLink";
        case writeway::named: return "Named";
        case writeway::namednolink: return "NamedWithoutHardLinks";
        case writeway::inplace: return "InPlace";
        }
        return "Unknown";
    });

extern "C" int ftruncate(int fd, off_t length) noexcept
{
    // The midwrite signal comes before the length is set, in the middle of a write in place.
    if (trap::firing(trap::moment::midwrite)) ::raise(trap::sig);
    const int res = static_cast<int>(::syscall(SYS_ftruncate, fd, length));
    // Only a write in place sets a file's length.
    if (res == 0) trap::took = writeway::inplace;
    return res;
}

extern "C" int fstatfs(int fd, struct statfs* buf) noexcept
{
    // The faked type is reported when trap::fuse is set or the way is forced to be in place;
    // trap::fsmagic is applied last, so it wins over both.
    const int res = static_cast<int>(::syscall(SYS_fstatfs, fd, buf));
    if (res == 0 && (trap::fuse || trap::forced == writeway::inplace))
        buf->f_type = 0x65735546;
    if (res == 0 && trap::fsmagic != 0)
        buf->f_type = static_cast<decltype(buf->f_type)>(trap::fsmagic);
    return res;
}

extern "C" int fallocate(int fd, int mode, off_t offset, off_t len)
{
    // A set trap::reserving fails every space reservation with that error.
    if (trap::reserving != 0) return failwith(trap::reserving);
    return static_cast<int>(::syscall(SYS_fallocate, fd, mode, offset, len));
}

// Every write of the module, to a temporary or in place, is positioned.
extern "C" ssize_t pwrite(int fd, const void* buf, size_t size, off_t at)
{
    // onwrite runs before the first positioned write after it was set, then is cleared.
    if (trap::onwrite) {
        const std::function<void()> act = std::move(trap::onwrite);
        trap::onwrite = nullptr;
        act();
    }
    // Writing stops at byte trap::fullfrom: with 100, a write of 20 at 90 is cut to 10 bytes, and
    // one at 100 fails with ENOSPC.
    if (trap::fullfrom >= 0 &&
        at + static_cast<off_t>(size) > static_cast<off_t>(trap::fullfrom)) {
        if (at >= static_cast<off_t>(trap::fullfrom)) return failwith(ENOSPC);
        size = static_cast<size_t>(trap::fullfrom - at);
    }
    return ::syscall(SYS_pwrite64, fd, buf, size, at);
}

extern "C" int clock_gettime(clockid_t clock, struct timespec* ts) noexcept
{
    const int res = static_cast<int>(::syscall(SYS_clock_gettime, clock, ts));
    // Only the monotonic clock is sped up, and a rate of 1 leaves it as it is.
    if (res != 0 || clock != CLOCK_MONOTONIC || trap::clockrate == 1)
        return res;
    // Time since trap::clockfrom is multiplied by the rate: from 10 s, a real 12 s at rate 5 reads
    // as 10 + 2 * 5 = 20 s.
    const long long from = trap::clockfrom.tv_sec * 1000000000LL +
                           trap::clockfrom.tv_nsec;
    const long long now = ts->tv_sec * 1000000000LL + ts->tv_nsec;
    const long long fast = from + (now - from) * trap::clockrate;
    ts->tv_sec = static_cast<time_t>(fast / 1000000000LL);
    ts->tv_nsec = static_cast<long>(fast % 1000000000LL);
    return 0;
}
