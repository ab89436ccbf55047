// The program's files in the working directory: reading one whole, creating
// one only where nothing stands under its name, and replacing one by rename.
//
// One rule for every file: only regular files are read or replaced, and
// whether a file (or its folder) may be read or written is decided by its
// own mode bits as well as by the system's access check, so a privileged
// user meets the same refusals as anyone else.
//
// New content is written into an unnamed temporary file (O_TMPFILE) that
// gets a name only just before the rename (a missing file gets its own name
// at once), so a process killed while writing leaves nothing behind. Where
// the file system has no unnamed temporary files, a named one is used.
// Temporary names are the target's name, ".tmp-" and six letters or digits.
// SIGINT and SIGTERM remove a named temporary that is still pending before
// the process ends; SIGKILL, which no process can catch, can still leave the
// finished temporary file if it strikes between its naming and the rename:
// the first write of a name in a later run removes such stray files of the
// same user once they are old. SIGXFSZ is ignored, so that a write past a
// file-size limit fails like any other failed write instead of ending the
// process.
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
#include <unistd.h>

namespace {

const mode_t anyread = S_IRUSR | S_IRGRP | S_IROTH;
const mode_t anywrite = S_IWUSR | S_IWGRP | S_IWOTH;

filepath forcedpath = filepath::automatic; // set by tests
filepath lastpath = filepath::automatic;   // the way of the last write

// The name of a named temporary file that may exist and is not yet renamed;
// read by the signal handler, so it is a fixed buffer and a flag.
char pendingname[4096];
volatile std::sig_atomic_t pendingset = 0;

extern "C" void removepending(int sig)
{
    if (pendingset) ::unlink(pendingname);
    // The handler was reset to the default action on entry: the signal now
    // ends the process as it would have without the handler.
    ::raise(sig);
}

// Installs the handler for SIGINT and SIGTERM once, where their action is
// still the default one (a signal the process ignores stays ignored), and
// ignores SIGXFSZ where its action is the default one (ending the process):
// a write past the file-size limit then fails with EFBIG.
void installhandler()
{
    static bool installed = false;
    if (installed) return;
    installed = true;
    struct sigaction oldxfsz;
    if (::sigaction(SIGXFSZ, nullptr, &oldxfsz) == 0 &&
        !(oldxfsz.sa_flags & SA_SIGINFO) && oldxfsz.sa_handler == SIG_DFL)
        ::signal(SIGXFSZ, SIG_IGN);
    for (int sig : {SIGINT, SIGTERM}) {
        struct sigaction old;
        if (::sigaction(sig, nullptr, &old) != 0) continue;
        if ((old.sa_flags & SA_SIGINFO) || old.sa_handler != SIG_DFL) continue;
        struct sigaction sa;
        std::memset(&sa, 0, sizeof sa);
        sa.sa_handler = removepending;
        sigemptyset(&sa.sa_mask);
        sa.sa_flags = static_cast<int>(SA_RESETHAND | SA_RESTART);
        ::sigaction(sig, &sa, nullptr);
    }
}

// Registers `name` as pending. False (nothing registered) for a name too
// long for the handler's buffer: such a temporary is not made at all, so
// that the handler can never remove a file under a cut name.
bool setpending(const std::string& name)
{
    pendingset = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    const int n =
        std::snprintf(pendingname, sizeof pendingname, "%s", name.c_str());
    if (n < 0 || static_cast<size_t>(n) >= sizeof pendingname) return false;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    pendingset = 1;
    return true;
}

void clearpending()
{
    pendingset = 0;
    std::atomic_signal_fence(std::memory_order_seq_cst);
}

// Folder part of a path: "." for a bare name.
std::string folderof(const std::string& name)
{
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

// A folder may receive new files when its mode has a write bit and the
// system grants writing and searching it.
bool folderwritable(const std::string& folder)
{
    struct stat st;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    return (st.st_mode & anywrite) != 0 &&
           ::access(folder.c_str(), W_OK | X_OK) == 0;
}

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
// killed between naming it and renaming it (SIGKILL cannot be caught): a
// live writer holds its temporary for a moment only.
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
    size_t slash = name.rfind('/');
    std::string base =
        slash == std::string::npos ? name : name.substr(slash + 1);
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

bool writeall(int fd, const std::string& text)
{
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

// A temporary file in the folder of the target, being written.
struct tempfile {
    int fd = -1;
    bool named = false; // false: unnamed until linked
    std::string name;   // name of a named temporary (pending while set)
};

// Whether unnamed temporary files are tried; cleared for the rest of the run
// once the file system turns them down.
bool unnamedok = true;

// Opens an unnamed temporary file. It is created like any new file, with
// mode 0666 less the umask.
bool openunnamed(const std::string& target, tempfile& t)
{
    if (forcedpath == filepath::named || forcedpath == filepath::namednolink ||
        !unnamedok)
        return false;
    t.fd = ::open(folderof(target).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                  0666);
    if (t.fd >= 0) return true;
    if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)
        unnamedok = false;
    return false;
}

// Opens a named temporary file, registered as pending from before it exists
// until it is renamed or removed; created like the unnamed one, with mode
// 0666 less the umask.
bool opennamed(const std::string& target, tempfile& t)
{
    for (int tries = 0; tries < 100; ++tries) {
        t.name = tempname(target);
        if (!setpending(t.name)) return false;
        t.fd = ::open(t.name.c_str(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC,
                      0666);
        if (t.fd >= 0) {
            t.named = true;
            return true;
        }
        int e = errno;
        clearpending();
        if (e != EEXIST) return false;
    }
    return false;
}

// Drops a temporary file that is not used.
void droptemp(tempfile& t)
{
    if (t.fd >= 0) ::close(t.fd);
    t.fd = -1;
    if (t.named) {
        ::unlink(t.name.c_str());
        clearpending();
    }
}

// Hands the owner, group and permission bits of the replaced regular file
// `old` on to the temporary one (nothing for a new file: null). The owner
// and group only where the process may (a privileged run must not take the
// navigator's files); the bits after them, since a change of owner may
// clear the set-id bits.
bool keepattributes(int fd, const struct stat* old)
{
    if (old == nullptr) return true;
    struct stat st;
    if (::fstat(fd, &st) == 0 &&
        (st.st_uid != old->st_uid || st.st_gid != old->st_gid)) {
        // Where the process may not (an ordinary user), the new file stays
        // the writer's, as with any replacement by rename.
        const bool given = ::fchown(fd, old->st_uid, old->st_gid) == 0;
        static_cast<void>(given);
    }
    return ::fchmod(fd, old->st_mode & 07777) == 0;
}

// A temporary file holding `text`, with the attributes of the replaced file
// `old` (null: a new file), forced to the disk when `durable`; unnamed when
// `unnamed` and the file system allows.
bool maketemp(const std::string& target, const std::string& text,
              const struct stat* old, bool durable, bool unnamed, tempfile& t)
{
    installhandler();
    if (!(unnamed && openunnamed(target, t)) && !opennamed(target, t))
        return false;
    bool ok = writeall(t.fd, text);
    if (ok) ok = keepattributes(t.fd, old);
    if (ok && durable) ok = ::fsync(t.fd) == 0;
    if (!ok) droptemp(t);
    return ok;
}

// Gives the unnamed temporary file the name `name`; fails with EEXIST when
// something already stands under it.
bool linkunnamed(int fd, const char* name)
{
    // The descriptor itself where the process may (the shortest way), else
    // its entry under /proc.
    static bool emptypath = true;
    if (forcedpath == filepath::emptypath ||
        (emptypath && forcedpath != filepath::procfd)) {
        if (::linkat(fd, "", AT_FDCWD, name, AT_EMPTY_PATH) == 0) {
            lastpath = filepath::emptypath;
            return true;
        }
        if (errno == EEXIST || forcedpath == filepath::emptypath) return false;
        if (errno != EPERM && errno != ENOENT && errno != EINVAL) return false;
        emptypath = false;
    }
    char path[64];
    const int n = std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    if (n < 0 || static_cast<size_t>(n) >= sizeof path) return false;
    if (::linkat(AT_FDCWD, path, AT_FDCWD, name, AT_SYMLINK_FOLLOW) != 0)
        return false;
    lastpath = filepath::procfd;
    return true;
}

const int renamefailed = -1;

// The two steps that give the unnamed file `fd` the name `name`: a link
// under the temporary name `tmp`, then the rename. 0 when done, the errno of
// a failed link (EEXIST: `tmp` is taken), or renamefailed (the temporary
// name removed again).
int linkrenamehere(int fd, const char* tmp, const char* name)
{
    if (!linkunnamed(fd, tmp)) return errno != 0 ? errno : EIO;
    if (::rename(tmp, name) == 0) return 0;
    ::unlink(tmp);
    return renamefailed;
}

// A hard link `name` to the named temporary `tmp`; as on a file system
// without hard links when the tests ask for it.
bool hardlink(const char* tmp, const char* name)
{
    if (forcedpath == filepath::namednolink) {
        errno = EPERM;
        return false;
    }
    return ::link(tmp, name) == 0;
}

bool createnew(const char* name, const std::string& text, bool durable,
               bool unnamed)
{
    tempfile t;
    if (!maketemp(name, text, nullptr, durable, unnamed, t)) return false;
    if (!t.named) {
        // The link fails rather than replaces when a file of that name has
        // appeared meanwhile.
        bool linked = linkunnamed(t.fd, name);
        int e = errno;
        bool closed = ::close(t.fd) == 0;
        if (linked && !closed) ::unlink(name);
        if (linked || e == EEXIST || forcedpath == filepath::emptypath)
            return linked && closed;
        unnamedok = false; // the file system cannot link it: named instead
        return createnew(name, text, durable, false);
    }
    bool ok = ::close(t.fd) == 0;
    if (ok) {
        ok = hardlink(t.name.c_str(), name);
        if (ok) lastpath = filepath::named;
        struct stat lst;
        if (!ok && errno != EEXIST && ::lstat(name, &lst) != 0 &&
            errno == ENOENT) {
            // File systems without hard links: a plain rename, still only
            // while the name is free.
            ok = ::rename(t.name.c_str(), name) == 0;
            if (ok) lastpath = filepath::namednolink;
        }
    }
    ::unlink(t.name.c_str());
    clearpending();
    return ok;
}

bool replacefile(const char* name, const std::string& text,
                 const struct stat* old, bool missing, bool durable,
                 bool unnamed)
{
    tempfile t;
    if (!maketemp(name, text, old, durable, unnamed, t)) return false;
    if (!t.named && missing) {
        // Nothing to replace: the file gets its own name at once (unless a
        // file of that name has appeared meanwhile), no temporary name.
        if (linkunnamed(t.fd, name)) return ::close(t.fd) == 0;
    }
    if (!t.named) {
        // Named only now, just before the rename; pending until renamed.
        int res = EEXIST;
        for (int tries = 0; tries < 100 && res == EEXIST; ++tries) {
            t.name = tempname(name);
            if (!setpending(t.name)) {
                res = renamefailed; // a name too long: nothing was linked
                break;
            }
            res = linkrenamehere(t.fd, t.name.c_str(), name);
            clearpending();
        }
        bool closed = ::close(t.fd) == 0;
        t.fd = -1;
        if (res == 0) return closed;
        if (res == EEXIST || res == renamefailed ||
            forcedpath == filepath::emptypath)
            return false;
        unnamedok = false; // the file system cannot link it: named instead
        return replacefile(name, text, old, missing, durable, false);
    }
    bool ok = ::close(t.fd) == 0;
    if (ok) ok = ::rename(t.name.c_str(), name) == 0;
    if (ok) lastpath = filepath::named;
    if (!ok) ::unlink(t.name.c_str());
    clearpending();
    return ok;
}

// True when the regular file `name`, as `lst` describes it, holds exactly
// `text` (and, when `durable`, its data is on the disk).
bool holds(const char* name, const struct stat& lst, const std::string& text,
           bool durable)
{
    if (static_cast<unsigned long long>(lst.st_size) != text.size())
        return false;
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat st;
    bool same = ::fstat(fd, &st) == 0 && st.st_ino == lst.st_ino &&
                st.st_dev == lst.st_dev && S_ISREG(st.st_mode);
    std::string old;
    char buf[4096];
    while (same && old.size() <= text.size()) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) same = false;
        if (n <= 0) break;
        old.append(buf, static_cast<size_t>(n));
    }
    same = same && old == text;
    if (same && durable && ::fsync(fd) != 0) same = false;
    ::close(fd);
    return same;
}

// True when the existing regular file that `lst` describes may be replaced
// or removed: its mode has a read and a write bit and the system grants
// both.
bool mayreplace(const char* name, const struct stat& lst)
{
    return (lst.st_mode & anyread) != 0 && (lst.st_mode & anywrite) != 0 &&
           ::access(name, R_OK | W_OK) == 0;
}

} // namespace

void filetestpath(filepath way) { forcedpath = way; }

filepath filelastpath() { return lastpath; }

fileread filereadall(const char* name, std::string& text, size_t maxbytes)
{
    text.clear();
    // The name is looked at before anything is opened: only a regular file
    // (or a link to one) is opened at all, so that a FIFO or a device under
    // the name is never touched.
    struct stat named;
    if (::stat(name, &named) != 0) {
        struct stat lst;
        if (errno == ENOENT && ::lstat(name, &lst) != 0 && errno == ENOENT)
            return fileread::missing;
        return fileread::unreadable;
    }
    if (!S_ISREG(named.st_mode) || (named.st_mode & anyread) == 0)
        return fileread::unreadable;
    // Non-blocking all the same, and the descriptor must be that same file:
    // something swapped in between counts as not readable.
    int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return fileread::unreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_dev != named.st_dev || st.st_ino != named.st_ino) {
        ::close(fd);
        return fileread::unreadable;
    }
    char buf[4096];
    bool ok = true;
    while (text.size() < maxbytes) {
        size_t want = sizeof buf;
        if (maxbytes - text.size() < want) want = maxbytes - text.size();
        ssize_t n = ::read(fd, buf, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    if (!ok) {
        text.clear();
        return fileread::unreadable;
    }
    return fileread::read;
}

bool filecreatenew(const char* name, const std::string& text, bool durable)
{
    struct stat lst;
    if (::lstat(name, &lst) == 0 || errno != ENOENT) return false;
    if (!folderwritable(folderof(name))) return false;
    sweepstray(name);
    return createnew(name, text, durable, true);
}

bool filereplace(const char* name, const std::string& text, bool durable)
{
    // An existing regular file keeps its permission bits, owner and group;
    // a symbolic link is replaced, not followed, by a new file; anything
    // else is left alone.
    const struct stat* old = nullptr; // the regular file replaced
    bool missing = false;
    struct stat lst;
    if (::lstat(name, &lst) == 0) {
        if (S_ISREG(lst.st_mode)) {
            if (!mayreplace(name, lst)) return false;
            old = &lst;
        } else if (!S_ISLNK(lst.st_mode)) {
            return false;
        }
    } else if (errno == ENOENT) {
        missing = true;
    } else {
        return false;
    }
    if (!folderwritable(folderof(name))) return false;
    sweepstray(name);
    // A file that already holds the text is left as it is (forced to the
    // disk when `durable`): the automatic run rewrites the same record many
    // times over.
    if (old != nullptr && holds(name, lst, text, durable)) return true;
    return replacefile(name, text, old, missing, durable, true);
}

bool fileremove(const char* name)
{
    // The same rules as for a replacement: a regular file that may be
    // replaced, or a symbolic link (the link goes, never its target), in a
    // folder that may receive new files. Nothing else is removed.
    struct stat lst;
    if (::lstat(name, &lst) != 0) return false;
    if (S_ISREG(lst.st_mode)) {
        if (!mayreplace(name, lst)) return false;
    } else if (!S_ISLNK(lst.st_mode)) {
        return false;
    }
    if (!folderwritable(folderof(name))) return false;
    return ::unlink(name) == 0;
}
