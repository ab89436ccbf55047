// Temporary files, the signals that end the process, and what the module
// remembers in a run. New content is written into an unnamed temporary file
// (O_TMPFILE) that gets a name only just before it takes its place (a
// missing file gets its own name at once), so a process killed while
// writing leaves nothing behind; where the file system has no unnamed
// temporary files, a named one (the target's name, ".tmp-" and six letters
// or digits) is used. The ending signals remove a temporary name that is
// still pending, only while it is still the file this process made, and
// then end the process all the same. SIGKILL can leave a name behind; the
// first write of a name in a later run removes such stray files of the same
// user once they are old.
#include "foundations/files/module.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace files {

// ---------------------------------------------------------------------------
// What the module remembers in a run
// ---------------------------------------------------------------------------

runmemory& memory()
{
    static runmemory m;
    return m;
}

bool available(facility f) { return !memory().turneddown[static_cast<int>(f)]; }

void turndown(facility f) { memory().turneddown[static_cast<int>(f)] = true; }

bool refusedrenames(int folder)
{
    struct stat here;
    if (::fstat(folder, &here) != 0) return false;
    for (const ownedfd& fd : memory().refusingfolders) {
        struct stat held;
        if (::fstat(fd.get(), &held) == 0 && samefile(held, here)) return true;
    }
    return false;
}

void rememberrefusing(int folder)
{
    if (refusedrenames(folder)) return;
    ownedfd copy(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (copy.get() >= 0) memory().refusingfolders.push_back(std::move(copy));
}

// ---------------------------------------------------------------------------
// Signals
// ---------------------------------------------------------------------------

namespace {

// The signals that end the process by default and can be caught, other
// than those of a fault in the program itself.
const int endsignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,
                          SIGALRM, SIGTERM, SIGUSR1, SIGUSR2};

// The temporary names that may exist and are not yet renamed or removed,
// each with the file it was made for; read by the signal handler, so fixed
// slots of fixed buffers, each marked in use by a flag set last. A run
// holds one temporary at a time; the slots leave room for more.
struct pendingslot {
    int folder; // the folder the name is in
    char name[4096];
    dev_t dev;
    ino_t ino;
    volatile std::sig_atomic_t set;
};
const int slots = 4;
pendingslot pendings[slots];

bool signalsset = false; // filesignals() has run

extern "C" void removepending(int sig)
{
    // Only the file this process made: a name that has gone meanwhile
    // (renamed into place) may by now be another process's.
    for (pendingslot& p : pendings) {
        struct stat st;
        if (p.set &&
            ::fstatat(p.folder, p.name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            st.st_dev == p.dev && st.st_ino == p.ino)
            ::unlinkat(p.folder, p.name, 0);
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

// `name`, `marker` and six letters or digits drawn at random.
std::string drawname(const std::string& name, const char* marker)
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
    std::string t = name + marker;
    for (int i = 0; i < 6; ++i) {
        // xorshift64: enough to make a clash with an existing name rare.
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        t += chars[state % (sizeof chars - 1)];
    }
    return t;
}

} // namespace

std::string tempname(const std::string& name)
{
    return drawname(name, tempmarker);
}

std::string keptname(const std::string& name)
{
    return drawname(name, ".kept-");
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
void sweepstray(const place& p)
{
    // Once per name and process: the program keeps its working folder.
    if (!memory().swept.insert(p.pathof(p.entry)).second) return;
    const int fd = ::openat(p.folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    DIR* d = ::fdopendir(fd);
    if (!d) {
        ::close(fd);
        return;
    }
    time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(d)) {
        if (!istempof(e->d_name, p.entry)) continue;
        struct stat lst;
        if (::fstatat(p.folder, e->d_name, &lst, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(lst.st_mode))
            continue;
        if (lst.st_uid != ::geteuid() || now - lst.st_mtime < strayage)
            continue;
        ::unlinkat(p.folder, e->d_name, 0);
    }
    ::closedir(d);
}

// ---------------------------------------------------------------------------
// The temporary file
// ---------------------------------------------------------------------------

namespace {

// Gives the temporary file `t` the temporary name `name` through `make`
// (an exclusive creation or link, which comes to exists where the name is
// taken), with the ending signals held back until the name is registered as
// pending: a signal never finds the name unregistered, and never removes a
// name that turned out to be taken.
template <class Make>
outcome claimname(tempfile& t, const std::string& name, Make make)
{
    int slot = 0;
    while (slot < slots && pendings[slot].set) ++slot;
    if (slot == slots) return refused(filereason::tootemporaries);
    pendingslot& p = pendings[slot];
    if (name.size() >= sizeof p.name) return refused(filereason::nametoolong);
    signalsheld held;
    outcome o = make(name.c_str());
    struct stat st;
    if (o.ok() && ::fstat(t.fd, &st) != 0) o = lasterror(); // cannot be
    if (!o.ok()) return o;
    p.folder = t.folder;
    std::memcpy(p.name, name.c_str(), name.size() + 1);
    p.dev = st.st_dev;
    p.ino = st.st_ino;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    p.set = 1;
    t.name = name;
    t.slot = slot;
    return done();
}

// Draws temporary names beside `name` for `t` until `make` claims one that
// nothing stood under; where every one drawn was taken, the system's
// answer to the last.
template <class Make>
outcome claimtempname(tempfile& t, const std::string& name, Make make)
{
    outcome o = ofkind(filekind::exists);
    for (int draws = 0; draws < maxnamedraws && o.kind == filekind::exists;
         ++draws)
        o = claimname(t, tempname(name), make);
    return o.kind == filekind::exists ? systemerror(EEXIST) : o;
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
        ::fstatat(t.folder, t.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
        st.st_dev == p.dev && st.st_ino == p.ino)
        ::unlinkat(t.folder, t.name.c_str(), 0);
    p.set = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t.name.clear();
    t.slot = -1;
}

// Links the unnamed temporary file `fd` under `name` in the folder
// `folder`, through the descriptor itself (AT_EMPTY_PATH: the shortest
// way, where the process may) or through its entry under /proc, as `way`
// says. Exists where something stands under the name; where the system
// turns the way down, it is remembered so.
outcome linkunnamed(int fd, int folder, const char* name, facility way)
{
    const int res = way == facility::linkbydescriptor
                        ? ::linkat(fd, "", folder, name, AT_EMPTY_PATH)
                        : ::linkat(AT_FDCWD, procpath(fd).text, folder, name,
                                   AT_SYMLINK_FOLLOW);
    if (res == 0) return done();
    const int e = errno;
    if (e == EEXIST) return ofkind(filekind::exists);
    // Linking by descriptor takes a privilege (ENOENT without it), and a
    // file system may refuse it; the link through /proc fails for any
    // reason that says /proc or the link is not to be had here.
    if (way == facility::linkbyproc || e == EPERM || e == ENOENT ||
        e == EINVAL) {
        turndown(way);
        return refused(filereason::wayturneddown, e);
    }
    return systemerror(e);
}

// Renames `from` to `to` in the folder `folder` only where nothing stands
// under `to` (exists otherwise); on a file system that cannot refuse the
// replacement itself, only while `to` is seen free.
outcome renamenoreplace(int folder, const char* from, const char* to)
{
    if (::renameat2(folder, from, folder, to, RENAME_NOREPLACE) == 0)
        return done();
    if (errno == EEXIST) return ofkind(filekind::exists);
    if (errno != EINVAL && errno != ENOSYS) return lasterror();
    struct stat lst;
    if (::fstatat(folder, to, &lst, AT_SYMLINK_NOFOLLOW) == 0)
        return ofkind(filekind::exists);
    if (errno != ENOENT) return lasterror();
    return ::renameat(folder, from, folder, to) == 0 ? done() : lasterror();
}

} // namespace

void settlename(tempfile& t) { endname(t, true); }

tempfile::~tempfile() { droptemp(*this); }

outcome closetemp(tempfile& t)
{
    const outcome o = ::close(t.fd) == 0 ? done() : lasterror();
    t.fd = -1;
    return o;
}

void droptemp(tempfile& t)
{
    if (t.fd >= 0) ::close(t.fd);
    t.fd = -1;
    endname(t, false);
}

outcome openunnamed(const place& p, mode_t mode, tempfile& t)
{
    ensuresignals();
    t.folder = p.folder;
    t.fd = ::openat(p.folder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
    if (t.fd >= 0) {
        t.unnamed = true;
        return done();
    }
    const int e = errno;
    // A file system (or kernel) without unnamed temporary files.
    if (e == EOPNOTSUPP || e == EISDIR || e == EINVAL) {
        turndown(facility::unnamedtemp);
        return refused(filereason::wayturneddown, e);
    }
    return systemerror(e);
}

// Pending from the moment it exists. One that the file system made more
// open to the group or the others than `mode`, for reading or writing (as
// some FUSE file systems make every new file), is removed at once, before
// anything is written to it: others could hold it open.
outcome opennamed(const place& p, mode_t mode, tempfile& t)
{
    ensuresignals();
    t.folder = p.folder;
    outcome o = claimtempname(t, p.entry, [&t, mode](const char* name) {
        t.fd = ::openat(t.folder, name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                        mode);
        if (t.fd >= 0) return done();
        return errno == EEXIST ? ofkind(filekind::exists) : lasterror();
    });
    struct stat st;
    if (o.ok() && ::fstat(t.fd, &st) != 0) o = lasterror();
    if (o.ok() && (st.st_mode & 066 & ~mode) != 0)
        o = refused(filereason::newfilesopen);
    if (!o.ok()) droptemp(t);
    return o;
}

outcome writeall(int fd, const char* data, size_t size, off_t at)
{
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::pwrite(fd, data + written, size - written,
                                   at + static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lasterror();
        if (n == 0) return refused(filereason::wrotenothing);
        written += static_cast<size_t>(n);
    }
    return done();
}

outcome readupto(int fd, size_t most, std::string& text)
{
    char buf[4096];
    while (text.size() < most) {
        size_t want = sizeof buf;
        if (most - text.size() < want) want = most - text.size();
        const ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lasterror();
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    return done();
}

// Only where nothing stands under the name (exists otherwise); then closed.
// Once named, the file is written (its data was written, and where asked
// forced to the disk, before): a failing close changes nothing.
outcome nameunnamed(tempfile& t, const std::string& name, facility way)
{
    const outcome o = linkunnamed(t.fd, t.folder, name.c_str(), way);
    if (o.ok()) static_cast<void>(closetemp(t));
    return o;
}

// A temporary name beside `name`, pending from the moment it exists; the
// file stays open.
outcome tempnameunnamed(tempfile& t, const std::string& name, facility way)
{
    return claimtempname(t, name, [&t, way](const char* tmp) {
        return linkunnamed(t.fd, t.folder, tmp, way);
    });
}

outcome renametemp(tempfile& t, const std::string& name)
{
    const outcome o =
        ::renameat(t.folder, t.name.c_str(), t.folder, name.c_str()) == 0
            ? done()
            : lasterror();
    endname(t, o.ok());
    return o;
}

// A hard link, or on a file system without hard links a rename that does
// not replace. A file system that refuses the link turns it down for the
// run.
outcome placenamednew(tempfile& t, const std::string& name, bool bylink)
{
    // The lock it holds stays held through a second descriptor until its
    // temporary name is gone, so that another run that finds it meanwhile
    // waits and sees it with one name.
    const ownedfd held(::fcntl(t.fd, F_DUPFD_CLOEXEC, 0));
    outcome o = closetemp(t);
    if (o.ok() && bylink) {
        if (::linkat(t.folder, t.name.c_str(), t.folder, name.c_str(), 0) != 0)
            o = errno == EEXIST ? ofkind(filekind::exists) : lasterror();
        if (o.kind == filekind::failed) {
            turndown(facility::hardlink);
            o = refused(filereason::wayturneddown, o.err);
        }
    } else if (o.ok()) {
        o = renamenoreplace(t.folder, t.name.c_str(), name.c_str());
        if (o.ok()) endname(t, true);
    }
    endname(t, false);
    return o;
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
