// Temporary files and the signals that end the process. New content is
// written into an unnamed temporary file (O_TMPFILE) that gets a name only
// just before the rename (a missing file gets its own name at once), so a
// process killed while writing leaves nothing behind; where the file system
// has no unnamed temporary files, a named one (the target's name, ".tmp-"
// and six letters or digits) is used. The ending signals remove a temporary
// name that is still pending, only while it is still the file this process
// made, and then end the process all the same. SIGKILL can leave a name
// behind; the first write of a name in a later run removes such stray files
// of the same user once they are old.
#include "foundations/files/files.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <set>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace files {

// ---------------------------------------------------------------------------
// The ways of writing
// ---------------------------------------------------------------------------

filepath forcedpath = filepath::automatic;
bool forcednoexchange = false;

runmemory& memory()
{
    static runmemory m;
    return m;
}

void runmemory::reset()
{
    for (int fd : refusingfolders) ::close(fd);
    *this = runmemory();
}

namespace {

// Records that the system turned the way `way` down; a way that a test
// chose stays chosen.
void turndown(filepath way)
{
    if (forcedpath == filepath::automatic)
        memory().turneddown[static_cast<int>(way)] = true;
}

} // namespace

// In a run each way until the system turns it down; under filetestpath()
// only the way chosen.
bool maytake(filepath way)
{
    if (forcedpath != filepath::automatic) return way == forcedpath;
    return !memory().turneddown[static_cast<int>(way)];
}

bool unnamedways()
{
    return maytake(filepath::emptypath) || maytake(filepath::procfd);
}

namespace {

bool namedways()
{
    return maytake(filepath::named) || maytake(filepath::namednolink);
}

// ---------------------------------------------------------------------------
// Signals
// ---------------------------------------------------------------------------

// The signals that end the process by default and can be caught, other
// than those of a fault in the program itself.
const int endsignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,
                          SIGALRM, SIGTERM, SIGUSR1, SIGUSR2};

// The temporary names that may exist and are not yet renamed or removed,
// each with the file it was made for; read by the signal handler, so fixed
// slots of fixed buffers, each marked in use by a flag set last. A run
// holds one temporary at a time; the slots leave room for more.
struct pendingslot {
    int dir; // the folder the name is in
    char name[4096];
    dev_t dev;
    ino_t ino;
    volatile std::sig_atomic_t set;
};
pendingslot pendings[4];

bool signalsset = false; // filesignals() has run

extern "C" void removepending(int sig)
{
    // Only the file this process made: a name that has gone meanwhile
    // (renamed into place) may by now be another process's.
    for (pendingslot& p : pendings) {
        struct stat st;
        if (p.set &&
            ::fstatat(p.dir, p.name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_dev == p.dev && st.st_ino == p.ino)
            ::unlinkat(p.dir, p.name, 0);
    }
    // The handler was reset to the default action on entry: the signal now
    // ends the process as it would have without the handler.
    ::raise(sig);
}

bool isdefault(const struct sigaction& a)
{
    return !(a.sa_flags & SA_SIGINFO) && a.sa_handler == SIG_DFL;
}

sigset_t endset()
{
    sigset_t set;
    sigemptyset(&set);
    for (int sig : endsignals) sigaddset(&set, sig);
    return set;
}

} // namespace

signalsheld::signalsheld(bool all)
{
    sigset_t set = endset();
    if (all) sigfillset(&set);
    ::pthread_sigmask(SIG_BLOCK, &set, &old_);
}

signalsheld::~signalsheld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }

void ensuresignals()
{
    if (!signalsset) filesignals();
}

// ---------------------------------------------------------------------------
// Temporary names and stray temporary files
// ---------------------------------------------------------------------------

namespace {

// What stands between a name and the six characters of its temporary
// names: a marker that a person naming a copy would not choose.
const char tempmarker[] = ".tmp-";
const size_t tempmarkerlen = sizeof tempmarker - 1;

} // namespace

std::string tempname(const std::string& name)
{
    static const char chars[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    static unsigned long long state = 0;
    if (state == 0) {
        struct timespec ts;
        ::clock_gettime(CLOCK_REALTIME, &ts);
        state = ((static_cast<unsigned long long>(ts.tv_nsec) << 20) ^
                 static_cast<unsigned long long>(ts.tv_sec) ^
                 (static_cast<unsigned long long>(::getpid()) << 40)) |
                1u;
    }
    std::string t = name + tempmarker;
    for (int i = 0; i < 6; ++i) {
        // xorshift64: enough to make a clash with an existing name rare.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        t += chars[state % (sizeof chars - 1)];
    }
    return t;
}

namespace {

// A temporary file of ours that has stood this long was left by a process
// killed before renaming or removing it (SIGKILL cannot be caught): a live
// writer holds its temporary for a moment only.
const time_t strayage = 300;

// True when `entry` is a temporary name of `base`, as tempname() makes them.
bool istempof(const char* entry, const std::string& base)
{
    if (std::strncmp(entry, base.c_str(), base.size()) != 0) return false;
    const char* p = entry + base.size();
    if (std::strncmp(p, tempmarker, tempmarkerlen) != 0) return false;
    p += tempmarkerlen;
    for (int i = 0; i < 6; ++i, ++p)
        if (!((*p >= 'A' && *p <= 'Z') || (*p >= 'a' && *p <= 'z') ||
              (*p >= '0' && *p <= '9')))
            return false;
    return *p == '\0';
}

} // namespace

// Once per name and process, before the first write of the name `p`
// describes: regular files of the effective user only, and only those
// older than `strayage`.
void sweepstray(const pathfd& p)
{
    // Once per name and process: the program keeps its working folder.
    if (!memory().swept.insert(p.pathof(p.part)).second) return;
    const int fd = ::openat(p.dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(d)) {
        if (!istempof(e->d_name, p.part)) continue;
        struct stat lst;
        if (::fstatat(p.dir, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(lst.st_mode))
            continue;
        if (lst.st_uid != ::geteuid() || now - lst.st_mtime < strayage)
            continue;
        ::unlinkat(p.dir, e->d_name, 0);
    }
    ::closedir(d);
}

// ---------------------------------------------------------------------------
// The temporary file
// ---------------------------------------------------------------------------

namespace {

// Gives the temporary file `t` the temporary name `name` through `make`
// (an exclusive creation or link, which fails with EEXIST where the name is
// taken), with the ending signals held back until the name is registered
// as pending: a signal never finds the name unregistered, and never removes
// a name that turned out to be taken.
template <class Make>
cause claimname(tempfile& t, const std::string& name, Make make)
{
    int slot = 0;
    while (slot < 4 && pendings[slot].set) ++slot;
    if (slot == 4) return syserror(EBUSY); // cannot be: one at a time
    pendingslot& p = pendings[slot];
    if (name.size() >= sizeof p.name) return syserror(ENAMETOOLONG);
    signalsheld held;
    cause c = make(name.c_str());
    struct stat st;
    if (!c.failed() && ::fstat(t.fd, &st) != 0) c = lasterror(); // cannot be
    if (c.failed()) return c;
    p.dir = t.dir;
    std::memcpy(p.name, name.c_str(), name.size() + 1);
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    p.set = 1;
    t.name = name;
    t.slot = slot;
    return done();
}

// The temporary name is no longer pending: renamed (`keep`) or removed,
// only while it still holds the temporary this process made (another
// process may have put a file of its own there meanwhile).
void endname(tempfile& t, bool keep)
{
    if (t.name.empty()) return;
    if (t.slot < 0) { // a name that was never pending
        t.name.clear();
        return;
    }
    pendingslot& p = pendings[t.slot];
    struct stat st;
    if (!keep &&
        ::fstatat(t.dir, t.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_dev == p.dev && st.st_ino == p.ino)
        ::unlinkat(t.dir, t.name.c_str(), 0);
    p.set = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t.name.clear();
    t.slot = -1;
}

// Links the unnamed temporary file `fd` under `name` in the folder `dir`:
// through the descriptor itself where the process may (the shortest way),
// else through its entry under /proc. EEXIST when something stands under
// the name.
cause linkunnamed(int fd, int dir, const char* name)
{
    if (maytake(filepath::emptypath)) {
        if (::linkat(fd, "", dir, name, AT_EMPTY_PATH) == 0) {
            memory().lastpath = filepath::emptypath;
            return done();
        }
        const int e = errno;
        if (e != EPERM && e != ENOENT && e != EINVAL) return syserror(e);
        turndown(filepath::emptypath);
    }
    if (!maytake(filepath::procfd)) return syserror(EPERM);
    if (::linkat(AT_FDCWD, procpath(fd).text, dir, name, AT_SYMLINK_FOLLOW) !=
        0) {
        const int e = errno;
        if (e != EEXIST) turndown(filepath::procfd);
        return syserror(e);
    }
    memory().lastpath = filepath::procfd;
    return done();
}

// Renames `from` to `to` in the folder `dir` only where nothing stands
// under `to` (EEXIST otherwise); on a file system that cannot refuse the
// replacement itself, only while `to` is seen free.
cause renamenoreplace(int dir, const char* from, const char* to)
{
    if (::renameat2(dir, from, dir, to, RENAME_NOREPLACE) == 0) return done();
    if (errno != EINVAL && errno != ENOSYS) return lasterror();
    struct stat lst;
    if (::fstatat(dir, to, &lst, AT_SYMLINK_NOFOLLOW) == 0)
        return syserror(EEXIST);
    if (errno != ENOENT) return lasterror();
    return ::renameat(dir, from, dir, to) == 0 ? done() : lasterror();
}

} // namespace

void keepname(tempfile& t) { endname(t, true); }

tempfile::~tempfile() { droptemp(*this); }

cause closetemp(tempfile& t)
{
    const cause c = ::close(t.fd) == 0 ? done() : lasterror();
    t.fd = -1;
    return c;
}

void droptemp(tempfile& t)
{
    if (t.fd >= 0) ::close(t.fd);
    t.fd = -1;
    endname(t, false);
}

cause openunnamed(const pathfd& p, mode_t mode, tempfile& t)
{
    ensuresignals();
    t.dir = p.dir;
    if (!unnamedways()) return syserror(EOPNOTSUPP);
    t.fd = ::openat(p.dir, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (t.fd >= 0) {
        t.unnamed = true;
        return done();
    }
    const int e = errno;
    if (e == EOPNOTSUPP || e == EISDIR || e == EINVAL) {
        turndown(filepath::emptypath);
        turndown(filepath::procfd);
    }
    return syserror(e);
}

// Pending from the moment it exists. One that the file system made more
// open to the group or the others than `mode`, for reading or writing (as
// some FUSE file systems make every new file), is removed at once, before
// anything is written to it: others could hold it open.
cause opennamed(const pathfd& p, mode_t mode, tempfile& t)
{
    ensuresignals();
    t.dir = p.dir;
    if (!namedways()) return syserror(EOPNOTSUPP);
    cause c = syserror(EEXIST);
    for (int tries = 0; tries < 100 && c.is(EEXIST); ++tries)
        c = claimname(t, tempname(p.part), [&t, mode](const char* name) {
            t.fd = ::openat(t.dir, name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                            mode);
            return t.fd >= 0 ? done() : lasterror();
        });
    struct stat st;
    if (!c.failed() && ::fstat(t.fd, &st) != 0) c = lasterror();
    if (!c.failed() && (st.st_mode & 066 & ~mode) != 0)
        c = refusal("the file system makes new files more open than asked");
    if (c.failed()) droptemp(t);
    return c;
}

cause writeall(int fd, const std::string& text)
{
    size_t written = 0;
    while (written < text.size()) {
        ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lasterror();
        if (n == 0) return syserror(EIO);
        written += static_cast<size_t>(n);
    }
    return done();
}

// Only where nothing stands under the name (EEXIST otherwise); then closed.
// Once named, the file is written (its data was written, and where asked
// forced to the disk, before): a failing close changes nothing.
cause nameunnamed(tempfile& t, const std::string& name)
{
    const cause c = linkunnamed(t.fd, t.dir, name.c_str());
    if (!c.failed()) static_cast<void>(closetemp(t));
    return c;
}

// A temporary name beside `name`, pending from the moment it exists; the
// file stays open.
cause tempnameunnamed(tempfile& t, const std::string& name)
{
    cause c = syserror(EEXIST);
    for (int tries = 0; tries < 100 && c.is(EEXIST); ++tries)
        c = claimname(t, tempname(name), [&t](const char* tmp) {
            return linkunnamed(t.fd, t.dir, tmp);
        });
    return c;
}

cause renametemp(tempfile& t, const std::string& name)
{
    const cause c =
        ::renameat(t.dir, t.name.c_str(), t.dir, name.c_str()) == 0
            ? done()
            : lasterror();
    endname(t, !c.failed());
    return c;
}

// A hard link, or on a file system without hard links a rename that does
// not replace.
cause placenamednew(tempfile& t, const std::string& name)
{
    // The lock it holds stays held through a second descriptor until its
    // temporary name is gone, so that another run that finds it meanwhile
    // waits and sees it with one name.
    const int held = ::fcntl(t.fd, F_DUPFD_CLOEXEC, 0);
    cause c = closetemp(t);
    if (!c.failed()) {
        c = maytake(filepath::named)
                ? (::linkat(t.dir, t.name.c_str(), t.dir, name.c_str(), 0) == 0
                       ? done()
                       : lasterror())
                : syserror(EPERM);
        if (!c.failed()) {
            memory().lastpath = filepath::named;
        } else if (!c.is(EEXIST) && maytake(filepath::namednolink)) {
            c = renamenoreplace(t.dir, t.name.c_str(), name.c_str());
            if (!c.failed()) {
                memory().lastpath = filepath::namednolink;
                endname(t, true);
            }
        }
    }
    endname(t, false);
    if (held >= 0) ::close(held);
    return c;
}

} // namespace files

void filesignals()
{
    using namespace files;
    signalsset = true;
    // SIGXFSZ where its action is the default one (ending the process): a
    // write past the file-size limit then fails with EFBIG.
    struct sigaction old;
    if (::sigaction(SIGXFSZ, nullptr, &old) == 0 && isdefault(old))
        ::signal(SIGXFSZ, SIG_IGN);
    // The handler where the action is still the default one: a signal the
    // process ignores stays ignored. One handler at a time: the others are
    // held back while it runs.
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_handler = removepending;
    sa.sa_mask = endset();
    sa.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);
    for (int sig : endsignals)
        if (::sigaction(sig, nullptr, &old) == 0 && isdefault(old))
            ::sigaction(sig, &sa, nullptr);
}
