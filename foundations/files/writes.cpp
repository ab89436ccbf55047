// The module's public functions: reading a file whole, creating one where
// nothing stands, replacing one, and removing one, each keeping the cause
// of its failure. A regular file is replaced by a temporary put in its place
// where the temporary can be given exactly the old file's permissions as
// they stand at that moment; where it cannot, the old file is written in
// place, which keeps all of them by construction and changes nothing until
// it can finish. docs/files.md states the rules.
#include "foundations/files/files.h"

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <set>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace files {
namespace {

// The mode the named temporary file of a replacement is created with: its
// owner's only, until it has the replaced file's permissions.
const mode_t privatemode = S_IRUSR | S_IWUSR;

// The most of an old file that is read to compare it with the new text and
// to put it back should a write in place fail.
const size_t keptmost = 1 << 20;

// Narrows the new temporary `t` beside what `p` describes, created with the
// mode `mode` in place of the symbolic link `link`, to what its target allows for the
// owner and group the file system really gave it (a folder or file system
// may give another group, or another owner, than this process would
// expect). An unnamed one is narrowed by its mode; a named one, which
// others may have opened already, is dropped unwritten and made anew.
cause narrowforlink(tempfile& t, const pathfd& p, const char* link,
                    mode_t mode)
{
    for (int tries = 0;; ++tries) {
        struct stat st;
        if (::fstat(t.fd, &st) != 0) return lasterror();
        acl entries;
        const bool named = readacl(t.fd, entries).failed() || entries.named();
        const mode_t keep = linkkeep(link, st.st_uid, st.st_gid, named);
        const mode_t more = st.st_mode & 0777 & ~keep;
        if (more == 0) return done();
        if (tries == 2)
            return refusal("the file system makes new files more open than "
                           "asked");
        if (t.unnamed) {
            if (::fchmod(t.fd, st.st_mode & 07777 & ~more) != 0)
                return lasterror();
            continue;
        }
        droptemp(t);
        mode &= keep;
        const cause c = opennamed(p, mode, t);
        if (c.failed()) return c;
    }
}

// A temporary file holding `text`, forced to the disk when `durable`:
// unnamed where the way allows, else named. A new file (no `old`) is
// created with the mode `mode`, as a plain creation with it gives in the
// folder, and where it takes the place of the symbolic link `link`, no more
// open than the link's target; a replacement's is given the permissions
// `old`, its named temporary private to its owner until then.
cause maketemp(const pathfd& p, const std::string& text, mode_t mode,
               const permissions* old, bool durable, tempfile& t,
               const char* link = nullptr)
{
    cause c = openunnamed(p, old != nullptr ? newfilemode : mode, t);
    if (c.failed()) c = opennamed(p, old != nullptr ? privatemode : mode, t);
    if (c.failed()) return c;
    // Held until it has taken its name, so that another run that finds it
    // there waits (where the folder cannot be locked).
    static_cast<void>(::flock(t.fd, LOCK_EX | LOCK_NB));
    // A replacement's owner, group and ACL before the text (a refusal
    // costs no write), its mode after it (a write may clear set-id bits).
    if (old != nullptr)
        c = giveownerandacl(t.fd, *old);
    else if (t.unnamed)
        c = giveumask(t.fd, p, mode);
    if (!c.failed() && link != nullptr) c = narrowforlink(t, p, link, mode);
    if (!c.failed()) c = writeall(t.fd, text);
    if (!c.failed() && old != nullptr) c = givemode(t.fd, *old);
    if (!c.failed() && durable && ::fsync(t.fd) != 0) c = lasterror();
    if (c.failed()) droptemp(t);
    return c;
}

// A new file under the name `p.part`, where nothing stands there.
cause createnew(const pathfd& p, const std::string& text, bool durable)
{
    tempfile t;
    cause c = maketemp(p, text, newfilemode, nullptr, durable, t);
    if (c.failed()) return c;
    if (!t.unnamed) return placenamednew(t, p.part);
    c = nameunnamed(t, p.part);
    droptemp(t);
    // The file system cannot link it: a named temporary instead.
    if (c.failed() && !c.is(EEXIST) && !unnamedways())
        return createnew(p, text, durable);
    return c;
}

// Later writes in a folder that refused a rename and the removal of the
// temporary name beside it (an append-only folder) go in place at once
// instead of leaving a temporary each time.
bool refusesrenames(const pathfd& p)
{
    struct stat here;
    if (::fstat(p.dir, &here) != 0) return false;
    for (int fd : memory().refusingfolders) {
        struct stat st;
        if (::fstat(fd, &st) == 0 && samefile(st, here)) return true;
    }
    return false;
}

void rememberrefusing(const pathfd& p)
{
    if (refusesrenames(p)) return;
    const int fd = ::fcntl(p.dir, F_DUPFD_CLOEXEC, 0);
    if (fd >= 0) memory().refusingfolders.push_back(fd);
}

// File systems that may show owners, modes and ACLs other than those they
// store (users mapped, ACLs hidden or kept in a form of their own,
// permissions added): there a new file given what the system shows need
// not have what the old one had. FUSE, NFS, SMB/CIFS and 9p.
bool showsotherthanstored(unsigned long magic)
{
    static const unsigned long magics[] = {
        0x65735546, // FUSE
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x01021997, // 9p
    };
    // The type is a 32-bit number, kept sign-extended on some systems.
    for (unsigned long m : magics)
        if ((magic & 0xFFFFFFFFul) == m) return true;
    return false;
}

// Why the regular file `p` is not replaced by rename at all: a file system
// whose permissions as seen may not be those stored, a folder that refused
// renames before.
cause renameunfit(const pathfd& p)
{
    struct statfs fs;
    if (::fstatfs(p.fd, &fs) != 0) return lasterror();
    if (showsotherthanstored(static_cast<unsigned long>(fs.f_type)))
        return refusal("a file system that may store other permissions than "
                       "it shows");
    if (refusesrenames(p)) return refusal("the folder refuses renames");
    return done();
}

// Done while the name `p.part` still leads to the file `p` describes.
cause stillthere(const pathfd& p)
{
    struct stat now;
    if (::fstatat(p.dir, p.part.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? refusal(removedwords) : lasterror();
    if (!samefile(now, p.st)) return refusal(changedwords);
    return done();
}

// Gives the open temporary `t` the old file's permissions `now`, where they
// changed from `old` meanwhile.
cause giveagain(tempfile& t, permissions& old, const permissions& now,
                bool durable)
{
    old = now;
    cause c = givepermissions(t.fd, old);
    if (!c.failed() && durable && ::fsync(t.fd) != 0) c = lasterror();
    return c;
}

// Looks at what `p` describes again: a cause where the name no longer
// leads to it; for an old regular file (`old`), its permissions are given
// to the open temporary `t` where they changed meanwhile (a chmod, an ACL
// entry removed), until they hold still.
cause lookagain(tempfile& t, const pathfd& p, permissions* old, bool durable)
{
    for (int looks = 1;; ++looks) {
        permissions now;
        cause c = stillthere(p);
        if (c.failed() || old == nullptr) return c;
        c = readpermissions(p, p.part, now);
        if (c.failed() || now == *old) return c;
        if (looks == 3) return syserror(EAGAIN); // changing all the time
        c = giveagain(t, *old, now, durable);
        if (c.failed()) return c;
    }
}

// What an exchange of names brought out: under the name, the temporary
// this run wrote, or another file someone put under the temporary name just
// before; under the temporary name, the file looked at (with the
// permissions the temporary was given, or others), another file, or
// nothing (removed just after).
enum class cameout { looked, permissionschanged, another, nothing, notours, error };

cameout lookafterexchange(const tempfile& t, const pathfd& p,
                          const permissions* old, permissions& now, cause& c)
{
    struct stat ours, under, out;
    if (::fstat(t.fd, &ours) != 0 ||
        ::fstatat(p.dir, p.part.c_str(), &under, AT_SYMLINK_NOFOLLOW) != 0) {
        c = lasterror();
        return cameout::error;
    }
    if (!samefile(ours, under)) return cameout::notours;
    if (::fstatat(p.dir, t.name.c_str(), &out, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return cameout::nothing;
        c = lasterror();
        return cameout::error;
    }
    if (!samefile(out, p.st)) return cameout::another;
    if (old == nullptr) return cameout::looked;
    c = readpermissions(p, t.name, now);
    if (c.failed()) return cameout::error;
    return now == *old ? cameout::looked : cameout::permissionschanged;
}

// A name beside `name` that the sweep of stray temporaries never takes,
// for a file that could not be put back.
std::string asidename(const std::string& base)
{
    const size_t mark = base.rfind(".tmp-");
    return (mark == std::string::npos ? base : base.substr(0, mark)) +
           ".kept-" + std::to_string(::getpid()) + "-" +
           std::to_string(static_cast<long long>(::time(nullptr)));
}

// After an exchange that cannot be undone: the file that stood under the
// name is moved out of the temporary name, which the sweep of stray
// temporaries would take, and the cause says where it stands.
cause cannotputback(tempfile& t, int err)
{
    std::string where = t.name;
    const std::string aside = asidename(t.name);
    if (::renameat2(t.dir, t.name.c_str(), t.dir, aside.c_str(),
                    RENAME_NOREPLACE) == 0)
        where = aside;
    keepname(t);
    cause c = refusal("the file that stood under its name could not be put "
                      "back and stands under " + where,
                      err);
    c.final = true;
    return c;
}

// Exchanges the named temporary `t` with what `p` describes under `name`
// (the old regular file, whose permissions the temporary was given as
// `old`, or the symbolic link it replaces), then acts on what came out:
// where it is that file, with those permissions, it goes (and where it was
// removed meanwhile, nothing is left to do); where the permissions changed
// meanwhile they are given and the exchange made again; where another file
// came out, or the name does not hold the temporary, the exchange is undone
// and the write refused. So nothing made before the exchange is lost. The
// errno of a file system that cannot exchange names (EINVAL), which changes
// nothing.
cause exchangein(tempfile& t, const pathfd& p, permissions* old, bool durable)
{
    if (forcednoexchange) return syserror(EINVAL);
    for (int looks = 1;; ++looks) {
        // Every signal waits: a process ended between an exchange and the
        // one that undoes it would leave another file under the temporary
        // name.
        signalsheld held(true);
        if (::renameat2(p.dir, t.name.c_str(), p.dir, p.part.c_str(),
                        RENAME_EXCHANGE) != 0)
            return lasterror();
        permissions now;
        cause c;
        const cameout what = lookafterexchange(t, p, old, now, c);
        if (what == cameout::looked || what == cameout::nothing) {
            // The old file, now under the temporary name, goes.
            if (what == cameout::looked)
                static_cast<void>(::unlinkat(p.dir, t.name.c_str(), 0));
            keepname(t);
            static_cast<void>(closetemp(t));
            return done();
        }
        if (::renameat2(p.dir, t.name.c_str(), p.dir, p.part.c_str(),
                        RENAME_EXCHANGE) != 0)
            return cannotputback(t, errno);
        // Back as before: where it ends here, the temporary goes while the
        // signals still wait.
        if (what == cameout::another) c = refusal(changedwords);
        if (what == cameout::notours) {
            c = refusal("another file was put under its temporary name "
                        "meanwhile");
            c.final = true;
        }
        if (what == cameout::permissionschanged && looks == 3)
            c = syserror(EAGAIN); // ever changing
        if (!c.failed()) c = giveagain(t, *old, now, durable);
        if (c.failed()) {
            droptemp(t);
            return c;
        }
    }
}

// Renames the temporary `t` over what `p` describes under `name`, where the
// file system cannot exchange names. What stands under the name is first
// given a second, temporary name of its own, so that after the rename it
// can be looked at: where it is not the file looked at, it is put back
// under the name (the new text gone) and the write refused; where its
// permissions changed meanwhile, the new file is given them. Only a file
// moved under the name between those two steps is lost to the rename, and
// on a file system without hard links the last look is all there is.
cause renameover(tempfile& t, const pathfd& p, permissions* old)
{
    signalsheld held(true);
    std::string aside;
    bool kept = false;
    for (int tries = 0; tries < 100 && !kept; ++tries) {
        aside = tempname(p.part);
        if (::linkat(p.dir, p.part.c_str(), p.dir, aside.c_str(), 0) == 0)
            kept = true;
        else if (errno != EEXIST)
            break;
    }
    cause c = renametemp(t, p.part);
    if (c.failed() || !kept) {
        if (kept) static_cast<void>(::unlinkat(p.dir, aside.c_str(), 0));
        if (!c.failed()) c = closetemp(t);
        return c;
    }
    struct stat out;
    permissions now;
    if (::fstatat(p.dir, aside.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
        !samefile(out, p.st)) {
        // Another file stood under the name: it goes back there.
        if (::renameat(p.dir, aside.c_str(), p.dir, p.part.c_str()) != 0) {
            t.name = aside; // where it stands now
            return cannotputback(t, errno);
        }
        c = refusal(changedwords);
        c.final = true;
        return c;
    }
    if (old != nullptr && !readpermissions(p, aside, now).failed() &&
        now != *old)
        c = givepermissions(t.fd, now);
    static_cast<void>(::unlinkat(p.dir, aside.c_str(), 0));
    const cause closed = closetemp(t);
    return c.failed() ? c : closed;
}

// Puts the temporary `t` in the place of what `p` describes under `name`
// (see exchangein; `old` for an old regular file): named first where it is
// unnamed, exchanged with it where the file system can exchange names, else
// renamed over it after a last look. A cause where it cannot, or where the
// name no longer leads there; nothing has changed then (unless the cause
// says it has), and the temporary is gone.
cause movetemporaryin(tempfile& t, const pathfd& p, permissions* old,
                      bool durable)
{
    cause c = t.unnamed ? tempnameunnamed(t, p.part) : done();
    if (!c.failed()) c = lookagain(t, p, old, durable);
    if (!c.failed()) {
        if (!t.unnamed) memory().lastpath = filepath::named;
        c = exchangein(t, p, old, durable);
        if (c.is(EINVAL) || c.is(ENOSYS) || c.is(EOPNOTSUPP))
            c = renameover(t, p, old);
    }
    // Neither placed nor removed: the folder takes new names only.
    const std::string temp = t.name;
    struct stat ours {};
    const bool open = t.fd >= 0 && ::fstat(t.fd, &ours) == 0;
    droptemp(t);
    struct stat left;
    if (c.failed() && !c.final && open && !temp.empty() &&
        ::fstatat(p.dir, temp.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 &&
        samefile(left, ours))
        rememberrefusing(p);
    return c;
}

// Replaces the regular file `p` by a temporary put in its place, where the
// temporary gets exactly the old file's permissions as they stand at that
// moment. A cause where it cannot, or where the name no longer leads to the
// old file; nothing has changed then (unless the cause says it has).
cause replacebytemporary(const pathfd& p, const std::string& text,
                         bool durable)
{
    cause c = renameunfit(p);
    if (!c.failed()) c = folderwritable(p.dir);
    if (c.failed()) return c;
    permissions old;
    c = readpermissions(p, p.part, old);
    if (c.failed()) return c;
    sweepstray(p);
    tempfile t;
    c = maketemp(p, text, newfilemode, &old, durable, t);
    if (c.failed()) return c;
    const bool unnamed = t.unnamed;
    c = movetemporaryin(t, p, &old, durable);
    // The file system cannot link it: a named temporary instead.
    if (c.failed() && unnamed && !c.is(EEXIST) && !unnamedways())
        return replacebytemporary(p, text, durable);
    return c;
}

// Replaces the trusted symbolic link `p` under `name` by a new file created
// with the mode `mode`, no more open to others than the file it leads to
// (which the system finds through `name`).
cause replacelink(const char* name, const pathfd& p, const std::string& text,
                  mode_t mode, bool durable)
{
    tempfile t;
    cause c = maketemp(p, text, mode, nullptr, durable, t, name);
    if (c.failed()) return c;
    const bool unnamed = t.unnamed;
    c = movetemporaryin(t, p, nullptr, durable);
    // The file system cannot link it: a named temporary instead.
    if (c.failed() && unnamed && !c.is(EEXIST) && !unnamedways())
        return replacelink(name, p, text, mode, durable);
    return c;
}

// Writes `size` bytes of `data` into the open file `fd` at `at`.
cause writeat(int fd, const char* data, size_t size, off_t at)
{
    size_t written = 0;
    while (written < size) {
        const ssize_t n = ::pwrite(fd, data + written, size - written,
                                   at + static_cast<off_t>(written));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return lasterror();
        if (n == 0) return syserror(EIO);
        written += static_cast<size_t>(n);
    }
    return done();
}

// Sets the length of the open file `fd` to `size`. Some file systems (vfat
// through FUSE) refuse even an ftruncate that changes nothing: there a file
// of that length already is taken as it is.
cause setlength(int fd, size_t size)
{
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0) return done();
    const cause c = lasterror();
    struct stat st;
    if (c.is(EPERM) && ::fstat(fd, &st) == 0 &&
        static_cast<size_t>(st.st_size) == size)
        return done();
    return c;
}

// Reserves the space the text `text` needs in the open file `fd` of the
// size `oldsize`, before a byte of it changes: by fallocate, or where the
// file system cannot, by writing first what goes beyond the old end (the
// old content untouched; cut off again where it fails).
cause reserve(int fd, const std::string& text, size_t oldsize)
{
    if (text.empty() ||
        ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0,
                    static_cast<off_t>(text.size())) == 0)
        return done();
    if (errno != EOPNOTSUPP && errno != ENOSYS) return lasterror();
    if (text.size() <= oldsize) return done();
    const cause c = writeat(fd, text.data() + oldsize, text.size() - oldsize,
                            static_cast<off_t>(oldsize));
    if (c.failed())
        static_cast<void>(::ftruncate(fd, static_cast<off_t>(oldsize)));
    // A file system that refuses a write starting at a file's end (vfat
    // through FUSE): nothing reserved, the text is written from the start
    // as a shell would write it.
    if (c.is(EPERM)) return done();
    return c;
}

// Writes `text` over the content of the open file `fd`, the file `p` still
// under its name: from the start, the length set after it. Nothing changes
// before the file-size limit is known to allow the new text and its space
// is reserved, so a limit or a full disk refuses the write with the old
// file whole. Signals are held meanwhile; only SIGKILL or a power cut can
// leave a mix of both. Where a write fails all the same, the
// old text is written back where it was read.
cause writeover(int fd, const pathfd& p, const std::string& text,
                const std::string* oldtext, bool durable)
{
    const cause there = stillthere(p);
    if (there.failed()) return there;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY && text.size() > limit.rlim_cur)
        return syserror(EFBIG);
    struct stat st;
    if (::fstat(fd, &st) != 0) return lasterror();
    // Every signal that could end the process midway waits (SIGXCPU,
    // SIGPROF and the real-time signals as well as the ending ones).
    signalsheld held(true);
    cause c = reserve(fd, text, static_cast<size_t>(st.st_size));
    if (c.failed()) return c;
    c = writeat(fd, text.data(), text.size(), 0);
    if (!c.failed()) c = setlength(fd, text.size());
    if (!c.failed() && durable && ::fsync(fd) != 0) c = lasterror();
    if (c.failed() && oldtext != nullptr &&
        !writeat(fd, oldtext->data(), oldtext->size(), 0).failed())
        static_cast<void>(::ftruncate(fd, static_cast<off_t>(oldtext->size())));
    return c;
}

// Writes the regular file `p` in place: opened for writing as exactly the
// file looked at, as the system allows the process. The caller holds the
// file (holdregular), so readers and other writers of the program wait.
cause writeinplace(pathfd& p, const std::string& text,
                   const std::string* oldtext, bool durable)
{
    ensuresignals();
    int fd = -1;
    cause c = openlooked(p, O_WRONLY, fd);
    if (c.failed()) return c;
    c = writeover(fd, p, text, oldtext, durable);
    if (::close(fd) != 0 && !c.failed()) c = lasterror();
    if (!c.failed()) memory().lastpath = filepath::inplace;
    return c;
}

// Reads what the open file `fd` holds into `text`, at most `most` bytes.
cause readupto(int fd, size_t most, std::string& text)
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

// A level the system keeps under /proc/sys (a single digit), or `unknown`
// where it cannot be read.
int systemlevel(const char* path, int unknown)
{
    if (forcednoproc) return unknown;
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return unknown;
    char digit = 0;
    const bool read = ::read(fd, &digit, 1) == 1 && digit >= '0' && digit <= '9';
    ::close(fd);
    return read ? digit - '0' : unknown;
}

// The system's protection of files in a sticky folder that others may
// write (/tmp, say): where fs.protected_regular is set, a program that opens
// such a file of another user (not the folder's owner) as a shell's
// redirection does (O_CREAT) is refused, so that nobody is led to write
// into a file someone else laid there. The module opens a file it writes
// without O_CREAT, so it keeps the same rule itself. 1: folders that anyone
// may write; 2: also those that their group may write.
cause protectedinsticky(const pathfd& p)
{
    if (p.st.st_uid == ::geteuid()) return done();
    struct stat folder;
    if (::fstat(p.dir, &folder) != 0) return lasterror();
    if ((folder.st_mode & S_ISVTX) == 0 || folder.st_uid == p.st.st_uid)
        return done();
    // Where the level cannot be read (no /proc), it is taken as set.
    const int level = systemlevel("/proc/sys/fs/protected_regular", 1);
    if ((level >= 1 && (folder.st_mode & S_IWOTH) != 0) ||
        (level >= 2 && (folder.st_mode & S_IWGRP) != 0))
        return syserror(EACCES);
    return done();
}

// True where the file `p` has further hard links, as its file system tells
// now: a FUSE file system may show a count it keeps from a moment ago, when
// another run's new file still had its temporary name beside it. Only a
// count above one is asked again.
bool furthernames(pathfd& p)
{
    if (p.st.st_nlink <= 1) return false;
    struct statx sx;
    if (::statx(p.fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_NLINK,
                &sx) == 0 &&
        (sx.stx_mask & STATX_NLINK) != 0)
        p.st.st_nlink = sx.stx_nlink;
    return p.st.st_nlink > 1;
}

// True where the folder of `p` may have an access ACL that lets named
// users or groups add names: it has one, or it cannot be told.
bool folderacl(const pathfd& p)
{
    acl entries;
    return readfolderacl(p, entries).failed() || !entries.none();
}

// True where the regular file `p`, found with further hard links, can have had none of its names in this folder laid by someone who
// could not write it: where the system lets only those who own a file or
// may read and write it link it (fs.protected_hardlinks), or where every
// user who may add names to the folder could write the file themselves
// (anyone may write it, or nobody but the file's owner or root may add
// names, or only the file's own group, which may write it). Where the
// level cannot be read, it is taken as not set.
bool namesfromwriters(const pathfd& p)
{
    if (systemlevel("/proc/sys/fs/protected_hardlinks", 0) >= 1) return true;
    if ((p.st.st_mode & S_IWOTH) != 0) return true;
    struct stat folder;
    if (::fstat(p.dir, &folder) != 0) return false;
    if (folder.st_uid != 0 && folder.st_uid != p.st.st_uid) return false;
    const mode_t wx = S_IWOTH | S_IXOTH, gwx = S_IWGRP | S_IXGRP;
    if ((folder.st_mode & wx) == wx) return false;
    if ((folder.st_mode & gwx) != gwx) return true;
    // Its group class may add names: only the folder's own group, which
    // must be the file's and may write it.
    if (folderacl(p) || folder.st_gid != p.st.st_gid) return false;
    permissions perms;
    if (readpermissions(p, p.part, perms).failed()) return false;
    if (perms.acl.none()) return (perms.mode & S_IWGRP) != 0;
    // A named entry may give one of the group's members less.
    if (perms.acl.named()) return false;
    unsigned group = 0, mask = 7;
    for (const aclentry& e : perms.acl.entries) {
        if (e.tag == aclgroup) group = e.perm;
        if (e.tag == aclmask) mask = e.perm;
    }
    return (group & mask & 2) != 0;
}

// Whether what `p` describes, found under a name, may be replaced or
// removed: a regular file that may be written, or a trusted symbolic link.
cause mayreplaceorremove(const pathfd& p)
{
    if (S_ISREG(p.st.st_mode)) return maywrite(p);
    if (trustedlink(p.st)) return done();
    if (S_ISLNK(p.st.st_mode)) return refusal("another user's symbolic link");
    return refusal("not a regular file");
}

// An open descriptor of a file that this run holds locked, closed (and so
// let go) with it.
struct heldfile {
    heldfile() = default;
    ~heldfile()
    {
        if (fd >= 0) ::close(fd);
    }
    heldfile(const heldfile&) = delete;
    heldfile& operator=(const heldfile&) = delete;
    int fd = -1;
    bool readable = false; // opened for reading, not only for writing
};

// The regular file `p` is held exclusively for the rest of its replacement
// (the only lock of a run that cannot lock the folder); `again` where by
// the time it is held the name leads elsewhere (another run replaced it
// meanwhile): the file is to be looked at anew. It is opened for reading
// (kept `readable`, to compare its text), else for writing; one the process
// may do neither with is not held, and the steps that follow meet the
// system's answer themselves.
cause holdregular(pathfd& p, heldfile& h, bool& again)
{
    again = false;
    cause c = openlooked(p, O_RDONLY, h.fd);
    h.readable = !c.failed();
    if (c.is(EACCES)) c = openlooked(p, O_WRONLY, h.fd);
    // Opened by its name (without /proc), the name led elsewhere already.
    again = c.own == changedwords || c.own == removedwords;
    if (again || c.is(EACCES)) return done();
    if (c.failed()) return c;
    bool held = false;
    c = waitforlock(h.fd, true, held);
    if (c.failed()) return c;
    struct stat now;
    again = ::fstatat(p.dir, p.part.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0 ||
            !samefile(now, p.st);
    // Its names as they stand now that no run changes them.
    if (!again && ::fstat(p.fd, &now) == 0) p.st = now;
    return done();
}

// One look at what stands under `p.part` in the folder `p.dir` (opened for
// `name`) and the replacement it leads to; `again` where the look is to be
// made anew (see holdregular), and where, with the folder not locked, a
// file another run made appeared under a missing name meanwhile.
cause replaceonce(const char* name, pathfd& p, const std::string& text,
                  bool durable, bool folderlocked, bool& again)
{
    again = false;
    heldfile h;
    cause c = lookhere(p);
    const bool missing = c.is(ENOENT);
    if (c.failed() && !missing) return c;
    if (!missing) {
        c = mayreplaceorremove(p);
        if (c.failed()) return c;
    }
    if (missing || !S_ISREG(p.st.st_mode)) {
        c = folderwritable(p.dir);
        if (c.failed()) return c;
        sweepstray(p);
        // Nothing to replace: a new file, not put over one that appeared
        // meanwhile (it was never looked at). A trusted link is replaced,
        // not followed, by a new file no more open to others than the file
        // it leads to.
        if (missing) {
            c = createnew(p, text, durable);
            again = c.is(EEXIST) && !folderlocked;
            return c.is(EEXIST) ? refusal(changedwords) : c;
        }
        return replacelink(name, p, text, linkreplacementmode(name, p),
                           durable);
    }

    c = protectedinsticky(p);
    if (c.failed()) return c;
    // The file is held as well, for a run that could not lock the folder
    // (one that may not read it) takes turns by the file alone.
    c = holdregular(p, h, again);
    if (c.failed() || again) return c;

    // A file that already holds the text is left as it is (forced to the
    // disk when `durable`): the automatic run rewrites the same record many
    // times over. It is read through the descriptor that holds it, opened as
    // the user the process runs as; one that user may write but not read is
    // not compared, only written.
    std::string oldtext;
    bool kept = false;
    if (h.readable) {
        // One byte more than is kept tells a file too long to keep.
        kept = static_cast<unsigned long long>(p.st.st_size) <= keptmost &&
               !readupto(h.fd, keptmost + 1, oldtext).failed() &&
               oldtext.size() <= keptmost;
        if (kept && oldtext == text && (!durable || ::fsync(h.fd) == 0))
            return done();
    }
    // A file with further hard links is written in place only where none of
    // its names here can have been laid by someone who could not write it;
    // else it is parted from them by a replacement, or not written.
    const bool further = furthernames(p);
    const bool linked = further && !namesfromwriters(p);
    if (!further || linked) {
        c = replacebytemporary(p, text, durable);
        if (!c.failed()) return done();
        // Once a replacement has met what it must not pass, or changed
        // anything, nothing else is tried.
        if (c.final) return c;
        if (linked)
            return refusal("it has further hard links that someone who may "
                           "not write it could have laid, and it cannot be "
                           "replaced exactly",
                           c.own.empty() ? c.err : 0);
    }
    return writeinplace(p, text, kept ? &oldtext : nullptr, durable);
}

cause replacename(const char* name, pathfd& p, const std::string& text,
                  bool durable, bool folderlocked)
{
    for (int looks = 1;; ++looks) {
        bool again = false;
        const cause c =
            replaceonce(name, p, text, durable, folderlocked, again);
        if (!again) return c;
        if (looks == 100) return refusal(changedwords);
    }
}

// Nothing is opened before the name has shown a readable regular file.
cause readonce(const char* name, std::string& text, size_t maxbytes)
{
    pathfd p;
    cause c = lookfollowing(name, p);
    if (c.failed()) return c;
    if (!S_ISREG(p.st.st_mode)) return refusal("not a regular file");
    if ((p.st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0)
        return syserror(EACCES);
    int fd = -1;
    c = openlooked(p, O_RDONLY, fd);
    if (c.failed()) return c;
    // A write in place by another run is waited for.
    bool held = false;
    c = waitforlock(fd, false, held);
    if (!c.failed()) c = readupto(fd, maxbytes, text);
    ::close(fd);
    return c;
}

// Where the file looked at was replaced by another run just as it was
// opened by its name (without /proc), it is looked at anew.
cause readwhole(const char* name, std::string& text, size_t maxbytes)
{
    for (int looks = 1;; ++looks) {
        text.clear();
        const cause c = readonce(name, text, maxbytes);
        if (c.own != changedwords || looks == 10) return c;
    }
}

cause createfile(pathfd& p, const std::string& text, bool durable)
{
    cause c = lookhere(p);
    if (!c.failed()) return syserror(EEXIST);
    if (!c.is(ENOENT)) return c;
    c = folderwritable(p.dir);
    if (c.failed()) return c;
    sweepstray(p);
    return createnew(p, text, durable);
}

// The same rules as for a replacement, in a folder that may receive new
// files: the link goes, never its target. Nothing else is removed.
cause removename(pathfd& p)
{
    cause c = lookhere(p);
    if (!c.failed()) c = mayreplaceorremove(p);
    if (!c.failed()) c = folderwritable(p.dir);
    if (!c.failed() && ::unlinkat(p.dir, p.part.c_str(), 0) != 0)
        c = lasterror();
    return c;
}

bool settle(const cause& c)
{
    memory().lastfailure = c;
    if (c.failed()) memory().lastpath = filepath::automatic;
    return !c.failed();
}

// Starts a public call that writes or removes `name`: the way of the last
// call is forgotten, the folder part of the name is opened into `p` (the
// only step that goes by the name; all others work in that folder), and
// the folder is locked for the call.
cause begin(const char* name, pathfd& p, foldlock& lock)
{
    memory().lastpath = filepath::automatic;
    const cause c = openfolder(name, p);
    return c.failed() ? c : lock.take(p.dir);
}

} // namespace
} // namespace files

fileread filereadall(const char* name, std::string& text, size_t maxbytes)
{
    using namespace files;
    text.clear();
    const cause c = readwhole(name, text, maxbytes);
    if (c.is(ENOENT)) {
        settle(done());
        return fileread::missing;
    }
    if (!settle(c)) {
        text.clear();
        return fileread::unreadable;
    }
    return fileread::read;
}

bool filecreatenew(const char* name, const std::string& text, bool durable)
{
    files::pathfd p;
    files::foldlock lock;
    files::cause c = files::begin(name, p, lock);
    if (!c.failed()) c = files::createfile(p, text, durable);
    // Something stands there already (another run made it just now, say):
    // nothing created, and nothing that refused it.
    if (c.is(EEXIST)) {
        files::settle(files::done());
        return false;
    }
    return files::settle(c);
}

bool filereplace(const char* name, const std::string& text, bool durable)
{
    files::pathfd p;
    files::foldlock lock;
    files::cause c = files::begin(name, p, lock);
    if (!c.failed())
        c = files::replacename(name, p, text, durable, lock.held());
    return files::settle(c);
}

bool fileremove(const char* name)
{
    files::pathfd p;
    files::foldlock lock;
    files::cause c = files::begin(name, p, lock);
    if (!c.failed()) c = files::removename(p);
    // A missing name: nothing removed, and nothing that refused it.
    files::settle(c.is(ENOENT) ? files::done() : c);
    return !c.failed();
}

std::string filelastcause()
{
    return files::causetext(files::memory().lastfailure);
}

void filereportcause(const char* name, const char* what)
{
    const std::string cause = filelastcause();
    if (cause.empty()) return;
    // Once a file, outcome and cause in a run: the same refusal recurs at
    // every pass of the automatic run.
    const std::string line =
        std::string("lunardist: ") + name + ": " + what + ": " + cause + "\n";
    if (!files::memory().told.insert(line).second) return;
    (void)std::fputs(line.c_str(), stderr);
}

void filetestpath(filepath way) { files::forcedpath = way; }

void filetestnoproc(bool missing) { files::forcednoproc = missing; }

void filetestnoexchange(bool never) { files::forcednoexchange = never; }

void filetestlockwait(int ms) { files::lockwaitms = ms; }

void filetestreset()
{
    files::memory().reset();
    files::forcedpath = filepath::automatic;
    files::forcednoproc = false;
    files::forcednoexchange = false;
    files::lockwaitms = files::defaultlockwaitms;
}

filepath filelastpath() { return files::memory().lastpath; }
