// The program's files in the working directory: reading one whole, creating
// one only where nothing stands under its name, replacing one by rename and
// removing one.
//
// One rule for every file: only regular files are read or replaced, and
// whether a file (or its folder) may be read or written is decided by its
// own mode bits as well as by the system's access check for the user and
// groups the process runs as (its effective ids, which every other step
// uses too), so a privileged user meets the same refusals as anyone else.
// Every failure keeps its cause: the errno of the system call that failed,
// or the module's own words for its own refusals.
//
// A name is looked at through a descriptor that opens nothing (O_PATH), and
// a file is opened for reading only through that descriptor (its entry under
// /proc) once it has shown itself a regular file: a FIFO or a device put
// under the name at any moment is never opened. (One put there in the
// instant between the look and the final rename or removal goes as the file
// it took the place of would have, still unopened: only someone who may
// change the folder can do that, and they could remove it as well.) The one
// exception is a system without /proc: there the file is opened by its name
// in the folder where it was looked at, no link followed, without blocking,
// and read only when it is still the file looked at, so a FIFO or a device
// node (which only root can make) put in the file's place at that very
// instant can be opened, though never waited on and never read. A symbolic
// link is followed only where it belongs to the user the process runs as or
// to root (who may change any file anyway): under a name, each link of a
// chain, and each link in the folder part of a link's target. Another user's
// link anywhere on that way counts as a file that may not be read, and under
// a name as one that may be neither read nor replaced, so that a privileged
// run never reads what a link laid by someone else points at. The folder
// part of a name given to the module is opened as it is given; the program
// gives bare names.
//
// New content is written into an unnamed temporary file (O_TMPFILE) that
// gets a name only just before the rename (a missing file gets its own name
// at once), so a process killed while writing leaves nothing behind. Where
// the file system has no unnamed temporary files, a named one is used. The
// temporary has its final permissions before it takes any name, so it is
// never more open than the file it becomes. A new file gets what a plain
// creation with 0666 gives in its folder (the mode less the umask, or the
// folder's default ACL with its mask): both kinds of temporary are created
// so. A replacement gets the replaced file's permissions: all twelve mode
// bits, owner and group (where the process may), and its access ACL, or
// none where it had none; where owner or group cannot be kept, narrowed so
// that nobody but the writer may do more with it than with the old file
// (see narrowfor). Its named temporary is created private (0600) until it
// has them. A write is refused only where its result would let someone do
// what the old file did not, or where the old file's permissions cannot be
// read: where the system cannot read or refuses to give the old file's
// ACL (one the new file took from its folder already excepted), where an
// ACL the new file took from its folder grants more and cannot be removed,
// or where a mode the system refuses to set leaves the new file more open
// to others, the old file stays as it is and the write fails. A step with
// nothing to do is not asked of the system (no ACL removed where there is
// none), and one the system refuses whose outcome holds already is no
// failure, so a file system that refuses to change ACLs or modes writes
// files as any program would. Temporary names are the target's name,
// ".tmp-" and six letters or digits.
//
// The signals that ask a process to end (SIGHUP, SIGINT, SIGQUIT, SIGPIPE,
// SIGALRM, SIGTERM, SIGUSR1, SIGUSR2) remove a temporary name that is still
// pending, and only while it is still the file this process made, before
// the process ends by the signal all the same. SIGKILL, which no process can
// catch, can leave a temporary name behind: a named temporary from its
// creation on (empty or part-written while it is being written), an unnamed
// one, whole, between its naming and the rename. The first write of a name
// in a later run removes such stray files of the same user once they are
// old. SIGXFSZ is ignored, so that a write past a file-size limit (standard
// output's as well) fails like any other failed write instead of ending the
// process. filesignals() sets this up at the start of the program; the
// first write does it where the program did not.
#include "foundations/foundations.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <set>
#include <string>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

const mode_t anyread = S_IRUSR | S_IRGRP | S_IROTH;
const mode_t anywrite = S_IWUSR | S_IWGRP | S_IWOTH;
// The mode the named temporary file of a replacement is created with: its
// owner's only, until it has the replaced file's permissions.
const mode_t privatemode = S_IRUSR | S_IWUSR;
// The mode any other temporary file is created with, as any new file: the
// system narrows it by the umask, or takes the folder's default ACL.
const mode_t newfilemode = 0666;

// ---------------------------------------------------------------------------
// Causes of failure
// ---------------------------------------------------------------------------
// Every step returns 0 when done, the errno of a system call that failed,
// or `refused` for a refusal of the module's own, whose words (and the
// errno behind it, where there is one) wait in `ownwords`/`owndetail`.

const int refused = -1;
const char* ownwords = nullptr;
int owndetail = 0;

int refuse(const char* words, int detail = 0)
{
    ownwords = words;
    owndetail = detail;
    return refused;
}

// Why the last public call failed: nothing (`err` 0, `own` null) after one
// that succeeded or found nothing under the name.
struct failure {
    const char* own = nullptr;
    int err = 0;
};
failure lastfailure;

// Records the outcome `res` of a public call and returns it.
int settle(int res)
{
    lastfailure = res == refused ? failure{ownwords, owndetail}
                                 : failure{nullptr, res};
    return res;
}

// ---------------------------------------------------------------------------
// Signals
// ---------------------------------------------------------------------------

// The signals that end the process by default and can be caught, other
// than those of a fault in the program itself.
const int endsignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,
                          SIGALRM, SIGTERM, SIGUSR1, SIGUSR2};

// The temporary name that may exist and is not yet renamed or removed, and
// the file it was made for; read by the signal handler, so fixed buffers
// and a flag.
char pendingname[4096];
dev_t pendingdev = 0;
ino_t pendingino = 0;
volatile std::sig_atomic_t pendingset = 0;

bool signalsset = false; // filesignals() has run

extern "C" void removepending(int sig)
{
    // Only the file this process made: a name that has gone meanwhile
    // (renamed into place) may by now be another process's.
    struct stat st;
    if (pendingset && ::lstat(pendingname, &st) == 0 &&
        st.st_dev == pendingdev && st.st_ino == pendingino)
        ::unlink(pendingname);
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

// Holds the ending signals back for its lifetime; one that arrives
// meanwhile is handled when it ends.
class signalsheld {
public:
    signalsheld()
    {
        const sigset_t set = endset();
        ::pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~signalsheld() { ::pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    signalsheld(const signalsheld&) = delete;
    signalsheld& operator=(const signalsheld&) = delete;

private:
    sigset_t old_;
};

void ensuresignals()
{
    if (!signalsset) filesignals();
}

// ---------------------------------------------------------------------------
// The ways of writing
// ---------------------------------------------------------------------------

filepath forcedpath = filepath::automatic; // set by tests
filepath lastpath = filepath::automatic;   // the way of the last write

// The ways the system has turned down in this run (by filepath value).
bool turneddown[5] = {};

// Whether the way `way` may be taken: in a run each way until the system
// turns it down, under filetestpath() only the way chosen.
bool maytake(filepath way)
{
    if (forcedpath != filepath::automatic) return way == forcedpath;
    return !turneddown[static_cast<int>(way)];
}

// Records that the system turned the way `way` down; a way that a test
// chose stays chosen.
void turndown(filepath way)
{
    if (forcedpath == filepath::automatic)
        turneddown[static_cast<int>(way)] = true;
}

bool unnamedways()
{
    return maytake(filepath::emptypath) || maytake(filepath::procfd);
}

bool namedways()
{
    return maytake(filepath::named) || maytake(filepath::namednolink);
}

// ---------------------------------------------------------------------------
// Names and look-ups
// ---------------------------------------------------------------------------

// Folder part of a path: "." for a bare name.
std::string folderof(const std::string& name)
{
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

// Last part of a path: the name itself for a bare name.
std::string baseof(const std::string& name)
{
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

// The entry under /proc of the descriptor `fd`, which leads to exactly the
// file it refers to.
struct procpath {
    explicit procpath(int fd)
    {
        std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd);
    }
    char text[32];
};

// A file looked at without being opened: an O_PATH descriptor, which reads
// and writes nothing and does not open a FIFO or a device, and its status;
// once a look has found it, also the folder it was found in (O_PATH) and
// its name there, by which it is opened where /proc is missing.
struct pathfd {
    pathfd() = default;
    ~pathfd() { reset(); }
    pathfd(const pathfd&) = delete;
    pathfd& operator=(const pathfd&) = delete;
    void reset()
    {
        if (fd >= 0) ::close(fd);
        if (dir >= 0) ::close(dir);
        fd = dir = -1;
        part.clear();
    }
    // Records that the file was found under `name` in the folder `folder`,
    // whose descriptor this takes over.
    void foundin(int folder, const std::string& name)
    {
        dir = folder;
        part = name;
    }
    int fd = -1;
    struct stat st {};
    int dir = -1;
    std::string part;
};

// Set by tests: look and open as on a system without /proc.
bool forcednoproc = false;

// Opens the folder part of `name` as it is given (the program's own names
// are bare names in the working folder) for looking in it; -1 with errno
// set where it cannot. `last` gets the last part of `name` ("." for a name
// that ends in a slash).
int openfolderof(const char* name, std::string& last)
{
    last = baseof(name);
    if (last.empty()) last = ".";
    return ::openat(AT_FDCWD, folderof(name).c_str(),
                    O_PATH | O_DIRECTORY | O_CLOEXEC);
}

// Looks at what stands under `part` (no slash in it) in the folder `dir`,
// a symbolic link not followed: 0 with `p` describing it, or the errno of
// the failure (ENOENT: nothing stands there).
int lookin(int dir, const std::string& part, pathfd& p)
{
    p.reset();
    p.fd = ::openat(dir, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (p.fd >= 0 && ::fstat(p.fd, &p.st) == 0) return 0;
    const int e = errno;
    p.reset();
    return e;
}

// Looks at what stands under `name` itself, a symbolic link not followed.
int lookat(const char* name, pathfd& p)
{
    p.reset();
    std::string last;
    const int folder = openfolderof(name, last);
    if (folder < 0) return errno;
    const int res = lookin(folder, last, p);
    if (res != 0) {
        ::close(folder);
        return res;
    }
    p.foundin(folder, last);
    return 0;
}

// A symbolic link of the user the process runs as or of root: the only kind
// of link the module follows or replaces. Root may change any file anyway,
// so a link of root's can be laid against nobody; another user's link could
// lead a run to what only that run may read.
bool trustedlink(const struct stat& st)
{
    return S_ISLNK(st.st_mode) && (st.st_uid == ::geteuid() || st.st_uid == 0);
}

// The most links one look follows, as the system's own path resolution.
const int maxlinks = 40;

// What follows the slashes from `from` on in `path`; "." where nothing
// does (the path named a folder).
std::string afterslashes(const std::string& path, size_t from)
{
    const size_t next = path.find_first_not_of('/', from);
    return next == std::string::npos ? "." : path.substr(next);
}

// Takes the next component off the path still to walk, `rest` (a path
// relative to the folder reached; the caller has dealt with a leading
// slash): the component in `part`, and in `rest` what follows it, without
// its slashes. A component followed by slashes alone must be a folder: "."
// is left to walk in it. False when this was the last component.
bool nextpart(std::string& rest, std::string& part)
{
    const size_t slash = rest.find('/');
    part = rest.substr(0, slash);
    if (slash == std::string::npos) {
        rest.clear();
        return false;
    }
    rest = afterslashes(rest, slash);
    return true;
}

// Looks up `name` for reading. The folder part of `name` is opened as it
// is given (the program's own names are bare names in the working folder);
// from its last part on, the path is walked one component at a time with
// nothing followed (O_PATH | O_NOFOLLOW). Every symbolic link met on the
// way, under the name, in the folder part of a link's target or at its end,
// is followed only where it belongs to the user the process runs as or to
// root; its target is read from that same link and walked in its place,
// from the link's own folder (or from the root for an absolute target). At
// most `maxlinks` links in all. A folder that is not a link may belong to
// anyone. 0 with `p` describing a file that is not a link, and the folder
// it stands in; ENOENT when nothing at all stands under `name`; a refusal
// for another user's link anywhere on the way and for a link that leads
// nowhere; another errno for anything else.
int lookfollowing(const char* name, pathfd& p)
{
    p.reset();
    std::string rest; // the components still to walk
    int dir = openfolderof(name, rest);
    if (dir < 0) return errno;
    int links = 0; // links followed so far
    int res = 0;
    for (;;) {
        if (rest[0] == '/') { // an absolute target: from the root
            ::close(dir);
            dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0) {
                res = errno;
                break;
            }
            rest = afterslashes(rest, 0);
        }
        std::string part;
        const bool more = nextpart(rest, part);
        res = lookin(dir, part, p);
        if (res != 0) {
            if (res == ENOENT && links > 0)
                res = refuse("a symbolic link on the way leads nowhere");
            break;
        }
        if (S_ISLNK(p.st.st_mode)) {
            if (!trustedlink(p.st)) {
                res = refuse("another user's symbolic link on the way");
                break;
            }
            if (links == maxlinks) {
                res = ELOOP;
                break;
            }
            ++links;
            char target[4096];
            const ssize_t n = ::readlinkat(p.fd, "", target, sizeof target);
            if (n <= 0 || static_cast<size_t>(n) >= sizeof target) {
                res = n < 0 ? errno : ENAMETOOLONG;
                break;
            }
            // The target takes the link's place in the path; the folder
            // stays the link's own.
            std::string walked(target, static_cast<size_t>(n));
            rest = more ? walked + "/" + rest : walked;
            continue;
        }
        if (!more) { // the last component: `p` describes it
            p.foundin(dir, part);
            dir = -1;
            break;
        }
        if (!S_ISDIR(p.st.st_mode)) {
            res = ENOTDIR;
            break;
        }
        ::close(dir);
        dir = p.fd; // the folder reached; the walk goes on in it
        p.fd = -1;
    }
    if (dir >= 0) ::close(dir);
    if (res != 0) p.reset();
    return res;
}

// True where the entry under /proc of a descriptor could not be used
// (`res` the result of the call through it): /proc is missing.
bool noproc(int res) { return forcednoproc || (res < 0 && errno == ENOENT); }

// The words for a name that no longer leads to the file looked at.
const char changedwords[] = "another file was put in its place meanwhile";

// Opens the regular file that `p` refers to for reading, into `fd`,
// through its entry under /proc, so that it is exactly the file looked at
// (the name may lead elsewhere by now). Where /proc is missing, by its name
// in the folder it was found in, with no link followed and without
// blocking, and only when that still is the same file.
int openfile(const pathfd& p, int& fd)
{
    fd = forcednoproc
             ? -1
             : ::open(procpath(p.fd).text, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (noproc(fd))
        fd =
            ::openat(p.dir, p.part.c_str(),
                     O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno;
    struct stat st;
    int res = ::fstat(fd, &st) == 0 ? 0 : errno;
    if (res == 0 && (!S_ISREG(st.st_mode) || st.st_dev != p.st.st_dev ||
                     st.st_ino != p.st.st_ino))
        res = refuse(changedwords);
    if (res != 0) {
        ::close(fd);
        fd = -1;
    }
    return res;
}

// Whether the existing regular file `p` may be replaced or removed: its
// mode has a write bit and the system grants writing it to the user and
// groups the process runs as (its effective ids, as for every other step),
// so that a privileged run meets the refusals of its mode bits too. No read
// is needed: a file its owner may only write is replaced as a shell would
// write it. Where /proc is missing, the system is asked by the file's name
// in its folder, no link followed. 0, or why not.
int mayreplace(const pathfd& p)
{
    if ((p.st.st_mode & anywrite) == 0) return EACCES;
    const int res = forcednoproc ? -1
                                 : ::faccessat(AT_FDCWD, procpath(p.fd).text,
                                               W_OK, AT_EACCESS);
    if (!noproc(res)) return res == 0 ? 0 : errno;
    return ::faccessat(p.dir, p.part.c_str(), W_OK,
                       AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0
               ? 0
               : errno;
}

// Whether the folder `folder` may receive new files: its mode has a write
// bit and the system grants writing and searching it to the effective user
// and groups. 0, or why not.
int folderwritable(const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0) return errno;
    if (!S_ISDIR(st.st_mode)) return ENOTDIR;
    if ((st.st_mode & anywrite) == 0) return EACCES;
    return ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) == 0
               ? 0
               : errno;
}

// ---------------------------------------------------------------------------
// Temporary names and stray temporary files
// ---------------------------------------------------------------------------

// What stands between a name and the six characters of its temporary
// names: a marker that a person naming a copy would not choose.
const char tempmarker[] = ".tmp-";
const size_t tempmarkerlen = sizeof tempmarker - 1;

// A temporary name beside `name`: name.tmp-XXXXXX with six letters or digits.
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

// A temporary file of ours that has stood this long was left by a process
// killed before renaming or removing it (SIGKILL cannot be caught): a live
// writer holds its temporary for a moment only.
const time_t strayage = 300;

// True when `entry` is a temporary name of `base`: base.tmp-XXXXXX with six
// letters or digits, as tempname() makes them.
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

// Removes the stray temporary files of `name` that killed runs left behind,
// once per name and process, before the first write of that name: regular
// files of the effective user only, and only those older than `strayage`.
void sweepstray(const std::string& name)
{
    std::string folder = folderof(name);
    std::string base = baseof(name);
    // Once per name and process: the program keeps its working folder.
    static std::set<std::string> swept;
    if (!swept.insert(name).second) return;
    DIR* d = ::opendir(folder.c_str());
    if (!d) return;
    time_t now = std::time(nullptr);
    while (dirent* e = ::readdir(d)) {
        if (!istempof(e->d_name, base)) continue;
        std::string path = folder == "." ? e->d_name : folder + "/" + e->d_name;
        struct stat lst;
        if (::lstat(path.c_str(), &lst) != 0 || !S_ISREG(lst.st_mode)) continue;
        if (lst.st_uid != ::geteuid() || now - lst.st_mtime < strayage)
            continue;
        ::unlink(path.c_str());
    }
    ::closedir(d);
}

// ---------------------------------------------------------------------------
// The temporary file
// ---------------------------------------------------------------------------
// Every step below returns 0 when done, else the errno of its failure or
// `refused` (see refuse).

// What a replaced regular file hands on to its replacement: its status
// (mode, owner, group) and its access ACL as the system stores it ("": it
// has none).
struct permissions {
    struct stat st;
    std::string acl;
};

// A temporary file in the folder of the target, being written.
struct tempfile {
    int fd = -1;          // open until it is closed or has its final name
    bool unnamed = false; // made without a name (O_TMPFILE)
    std::string name;     // its temporary name while it has one (pending)
};

// Gives the temporary file `t` the temporary name `name` through `make`
// (an exclusive creation or link, which fails with EEXIST where the name is
// taken), with the ending signals held back until the name is registered
// as pending: a signal never finds the name unregistered, and never removes
// a name that turned out to be taken.
template <class Make>
int claimname(tempfile& t, const std::string& name, Make make)
{
    if (name.size() >= sizeof pendingname) return ENAMETOOLONG;
    signalsheld held;
    int res = make(name.c_str());
    struct stat st;
    if (res == 0 && ::fstat(t.fd, &st) != 0) res = errno; // cannot be
    if (res != 0) return res;
    std::memcpy(pendingname, name.c_str(), name.size() + 1);
    pendingdev = st.st_dev;
    pendingino = st.st_ino;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pendingset = 1;
    t.name = name;
    return 0;
}

// The temporary name is no longer pending: renamed (`keep`) or removed.
void endname(tempfile& t, bool keep)
{
    if (t.name.empty()) return;
    if (!keep) ::unlink(t.name.c_str());
    pendingset = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    t.name.clear();
}

int closetemp(tempfile& t)
{
    const int res = ::close(t.fd) == 0 ? 0 : errno;
    t.fd = -1;
    return res;
}

// Drops a temporary file that is not used.
void droptemp(tempfile& t)
{
    if (t.fd >= 0) ::close(t.fd);
    t.fd = -1;
    endname(t, false);
}

// Opens an unnamed temporary file.
int openunnamed(const std::string& target, tempfile& t)
{
    t.fd = ::open(folderof(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                  newfilemode);
    if (t.fd >= 0) {
        t.unnamed = true;
        return 0;
    }
    const int e = errno;
    if (e == EOPNOTSUPP || e == EISDIR || e == EINVAL) {
        turndown(filepath::emptypath);
        turndown(filepath::procfd);
    }
    return e;
}

// Creates a named temporary file with the mode `mode`, pending from the
// moment it exists.
int opennamed(const std::string& target, mode_t mode, tempfile& t)
{
    int res = EEXIST;
    for (int tries = 0; tries < 100 && res == EEXIST; ++tries)
        res = claimname(t, tempname(target), [&t, mode](const char* name) {
            t.fd = ::open(name, O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, mode);
            return t.fd >= 0 ? 0 : errno;
        });
    return res;
}

int writeall(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return EIO;
        done += static_cast<size_t>(n);
    }
    return 0;
}

// The umask of the process. It is set for a moment to the strictest one,
// so that nothing created meanwhile is more open than it would be.
mode_t currentumask()
{
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

// The name of a file's access ACL among its extended attributes.
const char accessaclname[] = "system.posix_acl_access";

// True for the failures that mean a file has no access ACL: none is set, or
// the file system keeps none.
bool noacl(int err) { return err == ENODATA || err == EOPNOTSUPP; }

// Reads an access ACL, as the system stores it, through `get` (a getxattr
// call of the file's kind, taking the buffer and its size) into `acl`; ""
// where the file has none. 0, or the errno of the failure.
template <class Get>
int readaclwith(Get get, std::string& acl)
{
    for (;;) {
        acl.clear();
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return noacl(errno) ? 0 : errno;
        if (size == 0) return 0;
        acl.resize(static_cast<size_t>(size));
        const ssize_t n = get(&acl[0], acl.size());
        if (n >= 0) {
            acl.resize(static_cast<size_t>(n));
            return 0;
        }
        const int e = errno;
        acl.clear();
        if (e != ERANGE) return noacl(e) ? 0 : e;
        // The ACL grew meanwhile: read it again.
    }
}

// Reads the access ACL of the open file `fd`.
int readacl(int fd, std::string& acl)
{
    return readaclwith(
        [fd](void* buf, size_t size) {
            return ::fgetxattr(fd, accessaclname, buf, size);
        },
        acl);
}

// Reads the access ACL of the regular file `p`, found under `name`,
// without opening it (reading an ACL takes no permission on the file):
// through its entry under /proc, or where /proc is missing by its name, no
// link followed, and only while the name still leads to that file. 0, or
// why it cannot be read.
int readoldacl(const pathfd& p, const char* name, std::string& acl)
{
    if (!forcednoproc) {
        const procpath proc(p.fd);
        const int res = readaclwith(
            [&proc](void* buf, size_t size) {
                return ::getxattr(proc.text, accessaclname, buf, size);
            },
            acl);
        if (res != ENOENT) return res; // ENOENT: /proc is missing
    }
    int res = readaclwith(
        [name](void* buf, size_t size) {
            return ::lgetxattr(name, accessaclname, buf, size);
        },
        acl);
    struct stat st;
    if (res == 0 && (::lstat(name, &st) != 0 || st.st_dev != p.st.st_dev ||
                     st.st_ino != p.st.st_ino))
        res = refuse(changedwords);
    return res;
}

// Reads the default ACL of the folder `folder`, from which a file created
// in it takes its access ACL ("" where it has none).
int readdefaultacl(const std::string& folder, std::string& acl)
{
    return readaclwith(
        [&folder](void* buf, size_t size) {
            return ::getxattr(folder.c_str(), "system.posix_acl_default", buf,
                              size);
        },
        acl);
}

// True where the folder `folder` has a default ACL, from which the system
// takes the mode of a file created in it (the umask then plays no part).
bool hasdefaultacl(const std::string& folder)
{
    std::string acl;
    return readdefaultacl(folder, acl) == 0 && !acl.empty();
}

// What the temporary file `fd`, made in the folder `folder`, took from the
// folder's default ACL: its own access ACL, or where that cannot be read,
// the default ACL itself, whose named entries a new file takes unchanged
// ("" for a folder without one). 0, or why neither can be read.
int takenacl(int fd, const std::string& folder, std::string& acl)
{
    return readacl(fd, acl) == 0 ? 0 : readdefaultacl(folder, acl);
}

// An access ACL as the system stores it: a version (2), then entries of a
// tag, permission bits (read 4, write 2, execute 1) and an id, each field
// little-endian.
const size_t aclheader = 4, aclentrysize = 8;
enum : unsigned {
    aclownertag = 0x01, // the owner
    aclusertag = 0x02,  // a named user
    aclgrouptag = 0x04, // the owning group
    aclnamedgrouptag = 0x08,
    aclmasktag = 0x10, // the most any named entry or the owning group gets
    aclothertag = 0x20,
};

unsigned aclfield(const std::string& acl, size_t at, int bytes)
{
    unsigned v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(acl[at + i]);
    return v;
}

// Calls `each(tag, permbits, id, at)` for every entry of `acl`, where `at`
// is the place of its permission bits.
template <class Each>
void foreachentry(const std::string& acl, Each each)
{
    for (size_t at = aclheader; at + aclentrysize <= acl.size();
         at += aclentrysize)
        each(aclfield(acl, at, 2), aclfield(acl, at + 2, 2),
             aclfield(acl, at + 4, 4), at + 2);
}

// The permission bits of the first entry of `acl` with the tag `tag`; 7
// where it has none.
unsigned aclbits(const std::string& acl, unsigned tag)
{
    unsigned bits = 8;
    foreachentry(acl, [&](unsigned t, unsigned perm, unsigned, size_t) {
        if (t == tag && bits == 8) bits = perm & 7;
    });
    return bits == 8 ? 7 : bits;
}

// Narrows to `limit` (permission bits) the entries of `acl` with the tag
// `tag` (and, where `id` is not -1, that id).
void narrowentries(std::string& acl, unsigned tag, unsigned limit,
                   unsigned id = ~0u)
{
    foreachentry(acl, [&](unsigned t, unsigned perm, unsigned i, size_t at) {
        if (t != tag || (id != ~0u && i != id)) return;
        acl[at] = static_cast<char>(perm & limit);
    });
}

// The permissions a replacement gets: those of the replaced file, where
// the process may keep its owner and group. Every user other than the
// writer may do with the new file at most what the old one let them do.
// Where the old group is not kept (the writer may not give it), the group
// the file is in now gets no more than the old file gave everyone who was
// not its owner (its others bits, and its group bits where they are fewer;
// with an ACL, the owning-group entry likewise), the members of the old
// group, now among the others, no more than its group bits, and the
// set-group-ID bit goes. Where the old owner is not kept (a replacement by
// another user makes the file the writer's), the old owner, now in the
// group class or among the others, gets no more than the old owner bits
// (with an ACL, a named entry for that user and the named groups, which
// the old owner may belong to, likewise), and the set-user-ID bit goes.
// Everything else stays exactly as it was.
void narrowfor(const struct stat& now, const permissions& old, mode_t& mode,
               std::string& acl)
{
    mode = old.st.st_mode & 07777;
    acl = old.acl;
    const unsigned ownerbits = (mode >> 6) & 7, otherbits = mode & 7;
    // What the members of the owning group got: with an ACL its entry
    // within the mask (the mode's group bits).
    const unsigned groupbits =
        (mode >> 3) & 7 & (acl.empty() ? 7 : aclbits(acl, aclgrouptag));
    unsigned grouplimit = 7, otherlimit = 7;
    if (now.st_gid != old.st.st_gid) {
        grouplimit &= otherbits & groupbits;
        otherlimit &= groupbits;
        // A member of the new group and of a named group gets what either
        // entry grants: a named group that got less than the others keeps
        // getting no more.
        foreachentry(acl, [&](unsigned tag, unsigned perm, unsigned, size_t) {
            if (tag == aclnamedgrouptag) grouplimit &= perm;
        });
        mode &= ~static_cast<mode_t>(S_ISGID);
    }
    if (now.st_uid != old.st.st_uid) {
        grouplimit &= ownerbits;
        otherlimit &= ownerbits;
        mode &= ~static_cast<mode_t>(S_ISUID);
        narrowentries(acl, aclusertag, ownerbits, old.st.st_uid);
        narrowentries(acl, aclnamedgrouptag, ownerbits);
    }
    mode &= ~static_cast<mode_t>(07 & ~otherlimit);
    narrowentries(acl, aclothertag, otherlimit);
    // With an ACL the mode's group bits are its mask, which the named
    // entries keep; the owning group is its own entry.
    if (acl.empty())
        mode &= ~static_cast<mode_t>((07 & ~grouplimit) << 3);
    else
        narrowentries(acl, aclgrouptag, grouplimit);
}

// True where the access ACL `acl` that a file took from its folder grants,
// once the file has the mode `mode`, nobody more than the others bits of
// that mode: each named user's and named group's entry, within the mask
// that the mode's group bits become, stays within them. (The owner, the
// owning group and the others get the mode's bits.) A named user or group
// could be the group's or the owner's, who may have had more; they are
// held to the others bits all the same. The folder's default ACL itself
// gives the same answer, for a new file takes its named entries unchanged.
bool grantsnomore(const std::string& acl, mode_t mode)
{
    const unsigned maskbits = (mode >> 3) & 7, otherbits = mode & 7;
    bool more = false;
    foreachentry(acl, [&](unsigned tag, unsigned perm, unsigned, size_t) {
        if (tag == aclusertag || tag == aclnamedgrouptag)
            more = more || (perm & maskbits & ~otherbits) != 0;
    });
    return !more;
}

// True where the ACLs `a` and `b` have the same entries with the same
// permissions, but for those of the owner, the mask and the others, which
// a file's mode sets.
bool sameentries(const std::string& a, const std::string& b)
{
    if (a.size() != b.size() || a.compare(0, aclheader, b, 0, aclheader) != 0)
        return false;
    bool same = true;
    foreachentry(a, [&](unsigned tag, unsigned perm, unsigned id, size_t at) {
        const size_t entry = at - 2; // `at` is the place of the permissions
        same = same && aclfield(b, entry, 2) == tag &&
               aclfield(b, entry + 4, 4) == id;
        if (tag != aclownertag && tag != aclmasktag && tag != aclothertag)
            same = same && aclfield(b, at, 2) == perm;
    });
    return same;
}

// Gives the open file `fd` the mode `mode`. Where the system refuses to
// change it, the file is taken as it is where it grants nobody but the
// writer a bit that `mode` does not (it has that mode already, say; its
// owner bits count only where it is not the writer's own): a file system
// that refuses every change of mode then writes files as any program
// would, never more open than they should be.
int givemode(int fd, mode_t mode)
{
    if (::fchmod(fd, mode) == 0) return 0;
    const int e = errno;
    struct stat st;
    if (::fstat(fd, &st) != 0) return e;
    mode_t more = st.st_mode & 07777 & ~mode;
    if (st.st_uid == ::geteuid()) more &= ~static_cast<mode_t>(S_IRWXU);
    return more == 0 ? 0 : e;
}

// Gives the temporary file `fd`, made in the folder `folder` and to have
// the mode `mode`, the access ACL `acl`. An ACL the system refuses fails
// the write, unless the file has it already (its folder's default ACL gave
// it the same entries, which the mode then completes). A file that is to
// have none loses any ACL it took from its folder's default ACL; where it
// took none, nothing is asked of the system (a file system that refuses to
// change ACLs then writes the file as it writes any other), and where one
// cannot be removed, it stays if it gives nobody more than the mode does;
// otherwise the write fails.
int giveacl(int fd, const std::string& folder, mode_t mode,
            const std::string& acl)
{
    std::string taken;
    if (!acl.empty()) {
        if (::fsetxattr(fd, accessaclname, acl.data(), acl.size(), 0) == 0)
            return 0;
        const int e = errno;
        if (takenacl(fd, folder, taken) == 0 && sameentries(taken, acl))
            return 0;
        return refuse("its ACL cannot be given", e);
    }
    const int readres = takenacl(fd, folder, taken);
    if (readres == 0 && taken.empty()) return 0; // nothing to remove
    if (::fremovexattr(fd, accessaclname) == 0) return 0;
    const int e = errno;
    if (noacl(e) || (readres == 0 && grantsnomore(taken, mode))) return 0;
    return refuse("the ACL its folder gives new files would open it to "
                  "others and cannot be removed",
                  e);
}

// Gives the temporary file `t`, made in the folder `folder`, its final
// permissions: owner, group, access ACL and mode. A replacement gets those
// of the replaced regular file `old` (see narrowfor): owner and group where
// the process may (a privileged run must not take the navigator's files;
// an ordinary user's new file stays its own, as with any replacement by
// rename, but keeps the old group where the user belongs to it), then the
// access ACL or none, then all twelve mode bits. In this order each step
// leaves the earlier ones as they are: a change of owner or group may clear
// the set-id bits, setting an ACL rewrites the group bits, and the mode,
// last, rewrites the ACL's mask to the same group bits. A new file (null)
// keeps what its creation with 0666 gave it, as any new file in its folder;
// only an unnamed one outside a folder with a default ACL is given 0666
// less the umask, since kernels before 6.0 leave the umask out of an
// unnamed file on a file system without ACLs.
int giveownergroupaclmode(const tempfile& t, const std::string& folder,
                        const permissions* old)
{
    const int fd = t.fd;
    if (old == nullptr) {
        if (!t.unnamed || hasdefaultacl(folder)) return 0;
        return givemode(fd, newfilemode & ~currentumask());
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) return errno;
    if (st.st_uid != old->st.st_uid || st.st_gid != old->st.st_gid) {
        // Both where the process may; else the group alone, as chgrp
        // would, or the owner alone where only the group is refused.
        const bool given =
            ::fchown(fd, old->st.st_uid, old->st.st_gid) == 0 ||
            ::fchown(fd, static_cast<uid_t>(-1), old->st.st_gid) == 0 ||
            ::fchown(fd, old->st.st_uid, static_cast<gid_t>(-1)) == 0;
        if (given && ::fstat(fd, &st) != 0) return errno;
    }
    mode_t mode = 0;
    std::string acl;
    narrowfor(st, *old, mode, acl);
    const int res = giveacl(fd, folder, mode, acl);
    if (res != 0) return res;
    return givemode(fd, mode);
}

// A temporary file holding `text` with its final permissions (see
// giveownergroupaclmode), forced to the disk when `durable`: unnamed where
// the way allows, else named. A named one is created as the new file
// would be, or for a replacement private to its owner until it has the old
// file's permissions.
int maketemp(const std::string& target, const std::string& text,
             const permissions* old, bool durable, tempfile& t)
{
    ensuresignals();
    int res = EOPNOTSUPP;
    if (unnamedways()) res = openunnamed(target, t);
    if (res != 0 && namedways())
        res = opennamed(target, old != nullptr ? privatemode : newfilemode, t);
    if (res != 0) return res;
    res = writeall(t.fd, text);
    if (res == 0) res = giveownergroupaclmode(t, folderof(target), old);
    if (res == 0 && durable && ::fsync(t.fd) != 0) res = errno;
    if (res != 0) droptemp(t);
    return res;
}

// Links the unnamed temporary file `fd` under `name`: through the
// descriptor itself where the process may (the shortest way), else through
// its entry under /proc. EEXIST when something stands under the name.
int linkunnamed(int fd, const char* name)
{
    if (maytake(filepath::emptypath)) {
        if (::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) {
            lastpath = filepath::emptypath;
            return 0;
        }
        const int e = errno;
        if (e != EPERM && e != ENOENT && e != EINVAL) return e;
        turndown(filepath::emptypath);
    }
    if (!maytake(filepath::procfd)) return EPERM;
    if (::linkat(AT_FDCWD, procpath(fd).text, AT_FDCWD, name,
                 AT_SYMLINK_FOLLOW) != 0) {
        const int e = errno;
        if (e != EEXIST) turndown(filepath::procfd);
        return e;
    }
    lastpath = filepath::procfd;
    return 0;
}

// Gives the unnamed temporary file its final name `name`, only where
// nothing stands under it (EEXIST otherwise), and closes it. Once named,
// the file is written (its data was written, and where asked forced to the
// disk, before): a failing close changes nothing.
int nameunnamed(tempfile& t, const char* name)
{
    const int res = linkunnamed(t.fd, name);
    if (res == 0) static_cast<void>(closetemp(t));
    return res;
}

// Gives the unnamed temporary file a temporary name beside `name`, pending
// from the moment it exists, and closes it.
int tempnameunnamed(tempfile& t, const char* name)
{
    int res = EEXIST;
    for (int tries = 0; tries < 100 && res == EEXIST; ++tries)
        res = claimname(t, tempname(name), [&t](const char* tmp) {
            return linkunnamed(t.fd, tmp);
        });
    return res == 0 ? closetemp(t) : res;
}

// Renames the temporary file, closed, from its temporary name to `name`.
int renametemp(tempfile& t, const char* name)
{
    const int res = ::rename(t.name.c_str(), name) == 0 ? 0 : errno;
    endname(t, res == 0);
    return res;
}

// Renames `from` to `to` only where nothing stands under `to` (EEXIST
// otherwise); on a file system that cannot refuse the replacement itself,
// only while `to` is seen free.
int renamenoreplace(const char* from, const char* to)
{
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    struct stat lst;
    if (::lstat(to, &lst) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    return ::rename(from, to) == 0 ? 0 : errno;
}

// A named temporary file, closed, becomes the new file `name` only where
// nothing stands under the name: a hard link, or on a file system without
// hard links a rename that does not replace.
int placenamednew(tempfile& t, const char* name)
{
    int res = closetemp(t);
    if (res == 0) {
        res = maytake(filepath::named)
                  ? (::link(t.name.c_str(), name) == 0 ? 0 : errno)
                  : EPERM;
        if (res == 0) {
            lastpath = filepath::named;
        } else if (res != EEXIST && maytake(filepath::namednolink)) {
            res = renamenoreplace(t.name.c_str(), name);
            if (res == 0) {
                lastpath = filepath::namednolink;
                endname(t, true);
            }
        }
    }
    endname(t, false);
    return res;
}

int createnew(const char* name, const std::string& text, bool durable)
{
    tempfile t;
    int res = maketemp(name, text, nullptr, durable, t);
    if (res != 0) return res;
    if (!t.unnamed) return placenamednew(t, name);
    res = nameunnamed(t, name);
    droptemp(t);
    // The file system cannot link it: a named temporary instead.
    if (res != 0 && res != EEXIST && !unnamedways())
        return createnew(name, text, durable);
    return res;
}

int replacefile(const char* name, const std::string& text,
                const permissions* old, bool missing, bool durable)
{
    tempfile t;
    int res = maketemp(name, text, old, durable, t);
    if (res != 0) return res;
    if (t.unnamed) {
        // Nothing to replace: the file gets its own name at once, unless a
        // file of that name has appeared meanwhile. Otherwise it is named
        // only now, just before the rename.
        res = missing ? nameunnamed(t, name) : EEXIST;
        if (res == 0) return 0;
        if (res == EEXIST) res = tempnameunnamed(t, name);
        if (res != 0) {
            droptemp(t);
            // The file system cannot link it: a named temporary instead.
            if (res != EEXIST && !unnamedways())
                return replacefile(name, text, old, missing, durable);
            return res;
        }
    } else {
        res = closetemp(t);
        if (res != 0) {
            droptemp(t);
            return res;
        }
        lastpath = filepath::named;
    }
    return renametemp(t, name);
}

// True when the regular file open as `fd`, of the status `st`, holds
// exactly `text` (and, when `durable`, its data is on the disk).
bool holds(int fd, const struct stat& st, const std::string& text, bool durable)
{
    if (static_cast<unsigned long long>(st.st_size) != text.size())
        return false;
    std::string old;
    char buf[4096];
    bool same = true;
    while (old.size() <= text.size()) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) same = false;
        if (n <= 0) break;
        old.append(buf, static_cast<size_t>(n));
    }
    same = same && old == text;
    if (same && durable && ::fsync(fd) != 0) same = false;
    return same;
}

} // namespace

void filesignals()
{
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

void filetestpath(filepath way) { forcedpath = way; }

void filetestnoproc(bool missing) { forcednoproc = missing; }

filepath filelastpath() { return lastpath; }

namespace {

// Reads `name` whole (see filereadall): 0, ENOENT where nothing stands
// under the name, else why it cannot be read.
int readwhole(const char* name, std::string& text, size_t maxbytes)
{
    // Nothing is opened before the name has shown a readable regular file.
    pathfd p;
    int res = lookfollowing(name, p);
    if (res != 0) return res;
    if (!S_ISREG(p.st.st_mode)) return refuse("not a regular file");
    if ((p.st.st_mode & anyread) == 0) return EACCES;
    int fd = -1;
    res = openfile(p, fd);
    if (res != 0) return res;
    char buf[4096];
    while (text.size() < maxbytes) {
        size_t want = sizeof buf;
        if (maxbytes - text.size() < want) want = maxbytes - text.size();
        ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) res = errno;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return res;
}

int createfile(const char* name, const std::string& text, bool durable)
{
    struct stat lst;
    if (::lstat(name, &lst) == 0) return EEXIST;
    if (errno != ENOENT) return errno;
    const int res = folderwritable(folderof(name));
    if (res != 0) return res;
    sweepstray(name);
    return createnew(name, text, durable);
}

// Whether what `p` describes, found under a name, may be replaced or
// removed: a regular file that may be written (see mayreplace), or a
// symbolic link of the effective user or of root. 0, or why not.
int mayreplaceorremove(const pathfd& p)
{
    if (S_ISREG(p.st.st_mode)) return mayreplace(p);
    if (trustedlink(p.st)) return 0;
    if (S_ISLNK(p.st.st_mode)) return refuse("another user's symbolic link");
    return refuse("not a regular file");
}

int replacename(const char* name, const std::string& text, bool durable)
{
    // An existing regular file hands on its permissions; a symbolic link of
    // the effective user or of root is replaced, not followed, by a new
    // file; anything else is left alone.
    pathfd p;
    int res = lookat(name, p);
    const bool missing = res == ENOENT;
    if (res != 0 && !missing) return res;
    if (!missing) {
        res = mayreplaceorremove(p);
        if (res != 0) return res;
    }
    res = folderwritable(folderof(name));
    if (res != 0) return res;
    sweepstray(name);
    if (missing || !S_ISREG(p.st.st_mode))
        return replacefile(name, text, nullptr, missing, durable);

    // A file that already holds the text is left as it is (forced to the
    // disk when `durable`): the automatic run rewrites the same record many
    // times over. It is opened as the user the process runs as; one that
    // user may write but not read is not compared, only replaced.
    int fd = -1;
    res = openfile(p, fd);
    if (res != 0 && res != EACCES) return res;
    if (fd >= 0) {
        const bool same = holds(fd, p.st, text, durable);
        ::close(fd);
        if (same) return 0;
    }
    // The new file gets the old one's permissions: an ACL that cannot be
    // read leaves the file as it is.
    permissions old;
    old.st = p.st;
    res = readoldacl(p, name, old.acl);
    if (res == refused) return res;
    if (res != 0) return refuse("its ACL cannot be read", res);
    return replacefile(name, text, &old, false, durable);
}

int removename(const char* name)
{
    // The same rules as for a replacement: a regular file that may be
    // replaced, or a symbolic link of the effective user or of root (the
    // link goes, never its target), in a folder that may receive new files.
    // Nothing else is removed.
    pathfd p;
    int res = lookat(name, p);
    if (res == 0) res = mayreplaceorremove(p);
    if (res == 0) res = folderwritable(folderof(name));
    if (res == 0 && ::unlink(name) != 0) res = errno;
    return res;
}

} // namespace

fileread filereadall(const char* name, std::string& text, size_t maxbytes)
{
    text.clear();
    const int res = readwhole(name, text, maxbytes);
    if (res == ENOENT) {
        settle(0);
        return fileread::missing;
    }
    if (settle(res) != 0) {
        text.clear();
        return fileread::unreadable;
    }
    return fileread::read;
}

bool filecreatenew(const char* name, const std::string& text, bool durable)
{
    return settle(createfile(name, text, durable)) == 0;
}

bool filereplace(const char* name, const std::string& text, bool durable)
{
    return settle(replacename(name, text, durable)) == 0;
}

bool fileremove(const char* name)
{
    const int res = removename(name);
    // A missing name: nothing removed, and nothing that refused it.
    settle(res == ENOENT ? 0 : res);
    return res == 0;
}

std::string filelastcause()
{
    const failure f = lastfailure;
    if (f.own == nullptr) return f.err == 0 ? "" : std::strerror(f.err);
    std::string cause = f.own;
    if (f.err != 0) cause += std::string(": ") + std::strerror(f.err);
    return cause;
}

void filereportcause(const char* name, const char* what)
{
    const std::string cause = filelastcause();
    if (cause.empty()) return;
    // Once a file, outcome and cause in a run: the same refusal recurs at
    // every pass of the automatic run.
    static std::set<std::string> told;
    const std::string line =
        std::string("lunardist: ") + name + ": " + what + ": " + cause + "\n";
    if (!told.insert(line).second) return;
    (void)std::fputs(line.c_str(), stderr);
}
