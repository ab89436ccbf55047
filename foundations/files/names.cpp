// Looking up names: what stands under a name, what a name leads to through
// symbolic links, and opening exactly the file looked at. A name is looked
// at through a descriptor that opens nothing (O_PATH), and a file is opened
// only through that descriptor (its entry under /proc) once it has shown
// itself a regular file, so a FIFO or a device put under the name at any
// moment is never opened. Without /proc the file is opened by its name in
// the folder it was found in, no link followed, without blocking, and used
// only when it is still the file looked at. Only the effective user's and
// root's links are followed: another user's could lead a privileged run to
// what only that run may read.
#include "foundations/files/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace files {

const char changedwords[] = "another file was put in its place meanwhile";
const char removedwords[] = "it was removed meanwhile";

cause lasterror() { return syserror(errno); }

std::string causetext(const cause& c)
{
    if (c.own.empty()) return c.err == 0 ? "" : std::strerror(c.err);
    std::string text = c.own;
    if (c.err != 0) text += std::string(": ") + std::strerror(c.err);
    return text;
}

namespace {

// Folder part of a path: "." for a bare name; last part of a path.
std::string folderof(const std::string& name)
{
    size_t slash = name.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return name.substr(0, slash);
}

std::string baseof(const std::string& name)
{
    size_t slash = name.rfind('/');
    return slash == std::string::npos ? name : name.substr(slash + 1);
}

} // namespace

procpath::procpath(int fd)
{
    std::snprintf(text, sizeof text, "/proc/self/fd/%d", fd);
}

void pathfd::reset()
{
    if (fd >= 0) ::close(fd);
    if (dir >= 0) ::close(dir);
    fd = dir = -1;
    part.clear();
    folder.clear();
}

std::string pathfd::pathof(const std::string& name) const
{
    if (folder.empty() || folder == ".") return name;
    return folder == "/" ? "/" + name : folder + "/" + name;
}

// Records that the file was found under `name` in the folder `folder`,
// whose descriptor this takes over.
void pathfd::foundin(int folder, const std::string& name)
{
    dir = folder;
    part = name;
}

bool forcednoproc = false;

bool noproc(int res) { return forcednoproc || (res < 0 && errno == ENOENT); }

namespace {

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
// a symbolic link not followed, into `fd` (O_PATH) and `st` (ENOENT:
// nothing stands there, and `fd` is -1).
cause lookinto(int dir, const std::string& part, int& fd, struct stat& st)
{
    fd = ::openat(dir, part.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &st) == 0) return done();
    const cause c = lasterror();
    if (fd >= 0) ::close(fd);
    fd = -1;
    return c;
}

cause lookin(int dir, const std::string& part, pathfd& p)
{
    p.reset();
    return lookinto(dir, part, p.fd, p.st);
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

// Takes the next component off the path still to walk, `rest`: the
// component in `part`, and in `rest` what follows it, without its slashes.
// A component followed by slashes alone must be a folder: "." is left to
// walk in it. False when this was the last component.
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

} // namespace

cause openfolder(const char* name, pathfd& p)
{
    p.reset();
    std::string last;
    const int folder = openfolderof(name, last);
    if (folder < 0) return lasterror();
    p.foundin(folder, last);
    p.folder = folderof(name);
    return done();
}

cause lookhere(pathfd& p)
{
    if (p.fd >= 0) ::close(p.fd);
    return lookinto(p.dir, p.part, p.fd, p.st);
}

bool trustedlink(const struct stat& st)
{
    return S_ISLNK(st.st_mode) && (st.st_uid == ::geteuid() || st.st_uid == 0);
}

// The folder part of `name` is opened as it is given; from its last part
// on, the path is walked one component at a time with nothing followed.
// Every symbolic link met on the way, under the name, in the folder part of
// a link's target or at its end, is followed only where it is trusted; its
// target is read from that same link and walked in its place, from the
// link's own folder (or from the root for an absolute target), at most
// `maxlinks` links in all. A folder that is not a link may belong to
// anyone. Done with `p` describing a file that is not a link, and the
// folder it stands in; ENOENT when nothing at all stands under `name`.
cause lookfollowing(const char* name, pathfd& p)
{
    p.reset();
    std::string rest; // the components still to walk
    int dir = openfolderof(name, rest);
    if (dir < 0) return lasterror();
    int links = 0; // links followed so far
    cause c;
    for (;;) {
        if (rest[0] == '/') { // an absolute target: from the root
            ::close(dir);
            dir = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (dir < 0) {
                c = lasterror();
                break;
            }
            rest = afterslashes(rest, 0);
        }
        std::string part;
        const bool more = nextpart(rest, part);
        c = lookin(dir, part, p);
        if (c.failed()) {
            if (c.is(ENOENT) && links > 0)
                c = refusal("a symbolic link on the way leads nowhere");
            break;
        }
        if (S_ISLNK(p.st.st_mode)) {
            if (!trustedlink(p.st)) {
                c = refusal("another user's symbolic link on the way");
                break;
            }
            if (links == maxlinks) {
                c = syserror(ELOOP);
                break;
            }
            ++links;
            char target[4096];
            const ssize_t n = ::readlinkat(p.fd, "", target, sizeof target);
            if (n <= 0 || static_cast<size_t>(n) >= sizeof target) {
                c = n < 0 ? lasterror() : syserror(ENAMETOOLONG);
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
            c = syserror(ENOTDIR);
            break;
        }
        ::close(dir);
        dir = p.fd; // the folder reached; the walk goes on in it
        p.fd = -1;
    }
    if (dir >= 0) ::close(dir);
    if (c.failed()) p.reset();
    return c;
}

// True where opening the file `p` looked at on an overlay file system
// (opened as `st`) copied it up from a lower layer, which gives it another
// identity (a file with further names in the lower layer, say): the look
// itself now shows the opened file.
bool copiedup(const pathfd& p, const struct stat& st)
{
    const long overlaymagic = 0x794c7630;
    struct statfs fs;
    struct stat now;
    return ::fstatfs(p.fd, &fs) == 0 &&
           static_cast<long>(fs.f_type) == overlaymagic &&
           ::fstat(p.fd, &now) == 0 && samefile(now, st);
}

// Opens `part` in the folder `dir` by its name, with no link followed and
// without blocking (a FIFO put there is never waited on). A regular file
// whose lease another process holds answers EWOULDBLOCK while the lease is
// being broken: the open is tried again until the holder lets it go or the
// system breaks it, as an open that blocks would wait. What stands there
// instead of a regular file (a link, a FIFO without a reader, a device, a
// socket) or nothing at all, is said in the module's own words.
int openbyname(const pathfd& p, int how, cause& c)
{
    const int flags = how | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    const struct timespec nap = {0, 10 * 1000 * 1000};
    for (int tries = 0;; ++tries) {
        const int fd = ::openat(p.dir, p.part.c_str(), flags);
        if (fd >= 0) return fd;
        const int e = errno;
        if (e == EINTR) continue;
        if ((e == EWOULDBLOCK || e == EAGAIN) && tries < 9000) {
            ::nanosleep(&nap, nullptr); // up to 90 s, past any lease break
            continue;
        }
        if (e == ENOENT)
            c = refusal(removedwords);
        else if (e == ELOOP || e == ENXIO || e == ENODEV || e == EOPNOTSUPP)
            c = refusal(changedwords);
        else
            c = syserror(e);
        return -1;
    }
}

// Through the file's entry under /proc, so that it is exactly the file
// looked at (the name may lead elsewhere by now). Where /proc is missing,
// by its name in the folder it was found in (see openbyname), and kept
// only when that still is the same file.
cause openlooked(pathfd& p, int how, int& fd)
{
    fd = forcednoproc
             ? -1
             : ::open(procpath(p.fd).text, how | O_NOCTTY | O_CLOEXEC);
    if (noproc(fd)) {
        cause why;
        fd = openbyname(p, how, why);
        if (fd < 0) return why;
    }
    if (fd < 0) return lasterror();
    struct stat st;
    cause c = ::fstat(fd, &st) == 0 ? done() : lasterror();
    if (!c.failed() && S_ISREG(st.st_mode) && !samefile(st, p.st) &&
        copiedup(p, st))
        p.st = st;
    if (!c.failed() && (!S_ISREG(st.st_mode) || !samefile(st, p.st)))
        c = refusal(changedwords);
    // Opened by its name without blocking: reads and writes of the file
    // looked at wait as they would have.
    if (!c.failed() && (::fcntl(fd, F_GETFL) & O_NONBLOCK) != 0)
        static_cast<void>(::fcntl(fd, F_SETFL, 0));
    if (c.failed()) {
        ::close(fd);
        fd = -1;
    }
    return c;
}

// Its mode has a write bit and the system grants writing it to the user and
// groups the process runs as (its effective ids, as for every other step),
// so that a privileged run meets the refusals of its mode bits too. No read
// is needed: a file its owner may only write is written as a shell would
// write it. Where /proc is missing, the system is asked by the file's name
// in its folder, no link followed.
cause maywrite(const pathfd& p)
{
    if ((p.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return syserror(EACCES);
    const int res = forcednoproc ? -1
                                 : ::faccessat(AT_FDCWD, procpath(p.fd).text,
                                               W_OK, AT_EACCESS);
    if (!noproc(res)) return res == 0 ? done() : lasterror();
    return ::faccessat(p.dir, p.part.c_str(), W_OK,
                       AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0
               ? done()
               : lasterror();
}

// Its mode has a write bit and the system grants writing and searching it
// to the effective user and groups.
cause folderwritable(int dir)
{
    struct stat st;
    if (::fstat(dir, &st) != 0) return lasterror();
    if (!S_ISDIR(st.st_mode)) return syserror(ENOTDIR);
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return syserror(EACCES);
    return ::faccessat(dir, ".", W_OK | X_OK, AT_EACCESS) == 0 ? done()
                                                              : lasterror();
}

} // namespace files
