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
#include "foundations/files/module.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace files {

outcome lasterror() { return systemerror(errno); }

ownedfd::~ownedfd()
{
    if (fd_ >= 0) ::close(fd_);
}

ownedfd& ownedfd::operator=(ownedfd&& o) noexcept
{
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = std::exchange(o.fd_, -1);
    }
    return *this;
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

void place::forget()
{
    if (fd >= 0) ::close(fd);
    fd = -1;
    st = {};
}

void place::reset()
{
    forget();
    if (folder >= 0) ::close(folder);
    folder = -1;
    entry.clear();
    foldername.clear();
}

std::string place::pathof(const std::string& name) const
{
    if (foldername.empty() || foldername == ".") return name;
    return foldername == "/" ? "/" + name : foldername + "/" + name;
}

namespace {

// True where the entry under /proc of a descriptor could not be used (`res`
// the result of the call through it): /proc is missing.
bool noproc(int res) { return res < 0 && errno == ENOENT; }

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

// Looks at what stands under `name` (no slash in it) in the folder
// `folder`, a symbolic link not followed, into `fd` (O_PATH) and `st`;
// missing where nothing stands there (and `fd` is -1).
outcome lookentry(int folder, const std::string& name, int& fd, struct stat& st)
{
    fd = ::openat(folder, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0 && ::fstat(fd, &st) == 0) return done();
    const int e = errno;
    if (fd >= 0) ::close(fd);
    fd = -1;
    return e == ENOENT ? ofkind(filekind::missing) : systemerror(e);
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

outcome openfolder(const char* name, place& p)
{
    p.reset();
    std::string last;
    const int folder = openfolderof(name, last);
    if (folder < 0) return lasterror();
    p.folder = folder;
    p.entry = last;
    p.foldername = folderof(name);
    return done();
}

outcome lookunder(place& p)
{
    p.forget();
    return lookentry(p.folder, p.entry, p.fd, p.st);
}

bool namestands(int folder, const std::string& name, const struct stat& st)
{
    struct stat under;
    return ::fstatat(folder, name.c_str(), &under, AT_SYMLINK_NOFOLLOW) == 0 &&
           samefile(st, under);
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
// folder it stands in; missing when nothing at all stands under `name`.
outcome lookfollowing(const char* name, place& p)
{
    p.reset();
    std::string rest; // the components still to walk
    int folder = openfolderof(name, rest);
    if (folder < 0)
        return errno == ENOENT ? ofkind(filekind::missing) : lasterror();
    int links = 0; // links followed so far
    outcome o;
    for (;;) {
        if (rest[0] == '/') { // an absolute target: from the root
            ::close(folder);
            folder = ::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (folder < 0) {
                o = lasterror();
                break;
            }
            rest = afterslashes(rest, 0);
        }
        std::string part;
        const bool more = nextpart(rest, part);
        p.forget();
        o = lookentry(folder, part, p.fd, p.st);
        if (!o.ok()) {
            if (o.kind == filekind::missing && links > 0)
                o = refused(filereason::linkleadsnowhere);
            break;
        }
        if (S_ISLNK(p.st.st_mode)) {
            if (!trustedlink(p.st)) {
                o = refused(filereason::otherslinkonway);
                break;
            }
            if (links == maxlinks) {
                o = refused(filereason::toomanylinks);
                break;
            }
            ++links;
            char target[4096];
            const ssize_t n = ::readlinkat(p.fd, "", target, sizeof target);
            if (n < 0) {
                o = lasterror();
                break;
            }
            if (n == 0 || static_cast<size_t>(n) >= sizeof target) {
                o = refused(filereason::nametoolong);
                break;
            }
            // The target takes the link's place in the path; the folder
            // stays the link's own.
            std::string walked(target, static_cast<size_t>(n));
            rest = more ? walked + "/" + rest : walked;
            continue;
        }
        if (!more) { // the last component: `p` describes it
            p.folder = folder;
            p.entry = part;
            folder = -1;
            break;
        }
        if (!S_ISDIR(p.st.st_mode)) {
            o = refused(filereason::notafolder);
            break;
        }
        ::close(folder);
        folder = p.fd; // the folder reached; the walk goes on in it
        p.fd = -1;
    }
    if (folder >= 0) ::close(folder);
    if (!o.ok()) p.reset();
    return o;
}

bool filesystemtype(int fd, std::uint32_t& type)
{
    struct statfs fs;
    if (::fstatfs(fd, &fs) != 0) return false;
    // f_type is a 32-bit number, kept sign-extended in a wider field on
    // some systems.
    type = static_cast<std::uint32_t>(fs.f_type);
    return true;
}

int systemlevel(const char* path, int unknown)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return unknown;
    char digit = 0;
    const bool read =
        ::read(fd, &digit, 1) == 1 && digit >= '0' && digit <= '9';
    ::close(fd);
    return read ? digit - '0' : unknown;
}

namespace {

// True where opening the file `p` looked at on an overlay file system
// (opened as `st`) copied it up from a lower layer, which gives it another
// identity (a file with further names in the lower layer, say): the look
// itself now shows the opened file.
bool copiedup(const place& p, const struct stat& st)
{
    const std::uint32_t overlaymagic = 0x794c7630;
    std::uint32_t type = 0;
    struct stat now;
    return filesystemtype(p.fd, type) && type == overlaymagic &&
           ::fstat(p.fd, &now) == 0 && samefile(now, st);
}

// The outcome of an open that failed with `e`: another process's lease
// kept past the wait, or the system's error.
outcome failedopen(int e)
{
    return e == EWOULDBLOCK ? keptlocked(filereason::file) : systemerror(e);
}

// Opens the entry of `p` in its folder by its name, with no link followed
// and without blocking (a FIFO put there is never waited on). What stands
// there instead of a regular file (a link, a FIFO without a reader, a
// device, a socket) or nothing at all is said as a change of the name.
outcome openbyname(const place& p, int how, int& fd)
{
    const int flags = how | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC;
    const int e = whilekept([&p, flags, &fd] {
        fd = ::openat(p.folder, p.entry.c_str(), flags);
        return fd >= 0 ? 0 : errno;
    });
    if (e == 0) return done();
    fd = -1;
    switch (e) {
    case ENOENT: return ofkind(filekind::removed);
    case ELOOP:
    case ENXIO:
    case ENODEV:
    case EOPNOTSUPP: return ofkind(filekind::changed);
    default: return failedopen(e);
    }
}

} // namespace

// Through the file's entry under /proc, so that it is exactly the file
// looked at (the name may lead elsewhere by now). Where /proc is missing,
// by its name in the folder it was found in (see openbyname), and kept
// only when that still is the same file. Either way without blocking: a
// regular file whose lease another process holds answers EWOULDBLOCK while
// the lease is being broken, and the open is tried again, as an open that
// blocks would wait, but only as long as the run may still wait for others
// (locks.cpp): a holder that keeps its lease, or takes it again at each
// break, would otherwise hold every open. Once open, the file is read and
// written as any is, waiting as the system makes it wait.
outcome openlooked(place& p, int how, int& fd)
{
    const int flags = how | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    const procpath proc(p.fd);
    bool byname = false;
    const int e = whilekept([&proc, flags, &fd, &byname] {
        fd = ::open(proc.text, flags);
        byname = noproc(fd);
        return fd >= 0 || byname ? 0 : errno;
    });
    if (e != 0) return failedopen(e);
    if (byname) {
        const outcome o = openbyname(p, how, fd);
        if (!o.ok()) return o;
    }
    struct stat st;
    outcome o = ::fstat(fd, &st) == 0 ? done() : lasterror();
    if (o.ok() && S_ISREG(st.st_mode) && !samefile(st, p.st) && copiedup(p, st))
        p.st = st;
    if (o.ok() && (!S_ISREG(st.st_mode) || !samefile(st, p.st)))
        o = ofkind(filekind::changed);
    if (o.ok() && ::fcntl(fd, F_SETFL, 0) != 0) o = lasterror();
    if (!o.ok()) {
        ::close(fd);
        fd = -1;
    }
    return o;
}

// Its mode has a write bit and the system grants writing it to the user and
// groups the process runs as (its effective ids, as for every other step),
// so that a privileged run meets the refusals of its mode bits too. No read
// is needed: a file its owner may only write is written as a shell would
// write it. Where /proc is missing, the system is asked by the file's name
// in its folder, no link followed.
outcome maywrite(const place& p)
{
    if ((p.st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return refused(filereason::nopermission);
    const int res =
        ::faccessat(AT_FDCWD, procpath(p.fd).text, W_OK, AT_EACCESS);
    if (!noproc(res)) return res == 0 ? done() : lasterror();
    return ::faccessat(p.folder, p.entry.c_str(), W_OK,
                       AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0
               ? done()
               : lasterror();
}

// Its mode has a write bit and the system grants writing and searching it
// to the effective user and groups.
outcome folderwritable(int folder)
{
    struct stat st;
    if (::fstat(folder, &st) != 0) return lasterror();
    if (!S_ISDIR(st.st_mode)) return refused(filereason::notafolder);
    if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return refused(filereason::nopermission);
    return ::faccessat(folder, ".", W_OK | X_OK, AT_EACCESS) == 0 ? done()
                                                                  : lasterror();
}

} // namespace files
