// The steps that carry out a way of writing, the loop that looks at a name,
// chooses the way and carries it out, and the module's public calls. A
// regular file is replaced by a new file put in its place where the new
// file can be given exactly the old one's permissions as they stand at that
// moment; where it cannot, the old file is written in place, which keeps
// all of them by construction and changes nothing until it can finish.
// docs/files.md states the rules.
#include "foundations/files/module.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace files {
namespace {

// The mode the named temporary file of a replacement is created with: its
// owner's only, until it has the replaced file's permissions.
const mode_t privatemode = S_IRUSR | S_IWUSR;

// How often the new file that replaces a symbolic link is narrowed again
// where the file system keeps making it more open than asked: once for
// the mode, once more for the group it really got; a third time it is
// refused.
const int maxnarrowings = 2;

// How often the permissions of an old file that changed while its
// replacement was made are given to the new file: a chmod or an ACL change
// made by someone at that moment is taken; permissions that keep changing
// are left to a write in place, which keeps whatever they are.
const int maxpermissionlooks = 3;

// The most steps of one write: each look that finds the name replaced
// before the file could be held (another run wrote it) leads to another,
// as each way the system turns down leads to another choice; a hundred
// means someone replaces the name all the time.
const int maxsteps = 100;

// How often a read looks again where the file was replaced just as it was
// opened by its name (without /proc): another run's writes take
// milliseconds.
const int maxreadlooks = 10;

// ---------------------------------------------------------------------------
// The temporary file
// ---------------------------------------------------------------------------

// Narrows the new temporary `t` in the folder of `p`, created with the mode
// `mode` in place of the symbolic link there, to what the link's target
// allows for the owner and group the file system really gave it (a folder
// or file system may give another group, or another owner, than this
// process would expect). An unnamed one is narrowed by its mode; a named
// one, which others may have opened already, is dropped unwritten and made
// anew.
outcome narrowforlink(tempfile& t, const place& p, mode_t mode)
{
    for (int narrowings = 0;; ++narrowings) {
        struct stat st;
        if (::fstat(t.fd, &st) != 0) return lasterror();
        acl entries;
        const bool named = !readacl(t.fd, entries).ok() || entries.named();
        const mode_t keep = linkkeep(p, st.st_uid, st.st_gid, named);
        const mode_t more = st.st_mode & 0777 & ~keep;
        if (more == 0) return done();
        if (narrowings == maxnarrowings)
            return refused(filereason::newfilesopen);
        if (t.unnamed) {
            if (::fchmod(t.fd, st.st_mode & 07777 & ~more) != 0)
                return lasterror();
            continue;
        }
        droptemp(t);
        mode &= keep;
        const outcome o = opennamed(p, mode, t);
        if (!o.ok()) return o;
    }
}

// A temporary file holding `text`, forced to the disk when `durable`:
// unnamed or named as the plan `pl` says. A new file (no `old`) is created
// with the mode `mode`, as a plain creation with it gives in the folder,
// and where it takes the place of a symbolic link (`forlink`), no more open
// than the link's target; a replacement's is given the permissions `old`,
// its named temporary private to its owner until then.
outcome maketemp(const place& p, const plan& pl, const std::string& text,
                 mode_t mode, const permissions* old, bool forlink,
                 bool durable, tempfile& t)
{
    outcome o = pl.unnamed
                    ? openunnamed(p, old != nullptr ? newfilemode : mode, t)
                    : opennamed(p, old != nullptr ? privatemode : mode, t);
    if (!o.ok()) return o;
    // A replacement's owner, group and ACL before the text (a refusal
    // costs no write), its mode after it (a write may clear set-id bits).
    if (old != nullptr)
        o = giveownerandacl(t.fd, *old);
    else if (t.unnamed)
        o = giveumask(t.fd, p, mode);
    if (o.ok() && forlink) o = narrowforlink(t, p, mode);
    // Held (the temporary it ends as, where narrowing made it anew) until
    // it has taken its name, so that another run that finds it there waits
    // (where the folder cannot be locked).
    if (o.ok()) static_cast<void>(::flock(t.fd, LOCK_EX | LOCK_NB));
    if (o.ok()) o = writeall(t.fd, text.data(), text.size(), 0);
    if (o.ok() && old != nullptr) o = givemode(t.fd, *old);
    if (o.ok() && durable && ::fsync(t.fd) != 0) o = lasterror();
    if (!o.ok()) droptemp(t);
    return o;
}

// ---------------------------------------------------------------------------
// Putting a new file in the place of what stood under the name
// ---------------------------------------------------------------------------

// Done while the entry of `p` still leads to the file `p` describes.
outcome stillthere(const place& p)
{
    struct stat now;
    if (::fstatat(p.folder, p.entry.c_str(), &now, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? ofkind(filekind::removed) : lasterror();
    if (!samefile(now, p.st)) return ofkind(filekind::changed);
    return done();
}

// Gives the open temporary `t` the old file's permissions `now`, where they
// changed from `old` meanwhile.
outcome giveagain(tempfile& t, permissions& old, const permissions& now,
                  bool durable)
{
    old = now;
    outcome o = givepermissions(t.fd, old);
    if (o.ok() && durable && ::fsync(t.fd) != 0) o = lasterror();
    return o;
}

// Looks at what `p` describes again: changed or removed where the name no
// longer leads to it; for an old regular file (`old`), its permissions are
// given to the open temporary `t` where they changed meanwhile (a chmod, an
// ACL entry removed), until they hold still.
outcome lookagain(tempfile& t, const place& p, permissions* old, bool durable)
{
    for (int looks = 1;; ++looks) {
        permissions now;
        outcome o = stillthere(p);
        if (!o.ok() || old == nullptr) return o;
        o = readpermissions(p, p.entry, now);
        if (!o.ok() || now == *old) return o;
        if (looks == maxpermissionlooks) return refused(filereason::unsteady);
        o = giveagain(t, *old, now, durable);
        if (!o.ok()) return o;
    }
}

// Moves what stands under `name` in `folder` to a name of its own beside
// `base`, `<base>.kept-XXXXXX`: one that nothing stood under (another is
// drawn while the one drawn is taken, and nothing is ever put over a file)
// and that no sweep of stray temporaries takes. Kept, saying where it
// stands (under `name` still, where even that move fails), with `err`
// behind it.
outcome keepaside(int folder, const std::string& name, const std::string& base,
                  int err)
{
    outcome o = ofkind(filekind::kept);
    o.err = err;
    o.where = name;
    for (int draws = 0; draws < maxnamedraws; ++draws) {
        const std::string aside = keptname(base);
        int res = ::renameat2(folder, name.c_str(), folder, aside.c_str(),
                              RENAME_NOREPLACE);
        // A file system that cannot refuse a rename's replacement: a hard
        // link, which never replaces, then the old name goes.
        if (res != 0 && (errno == EINVAL || errno == ENOSYS)) {
            res = ::linkat(folder, name.c_str(), folder, aside.c_str(), 0);
            if (res == 0)
                static_cast<void>(::unlinkat(folder, name.c_str(), 0));
        }
        if (res == 0) {
            o.where = aside;
            break;
        }
        if (errno != EEXIST) break;
    }
    return o;
}

// What an exchange of names brought out: under the name, the temporary
// this run wrote, or another file someone put under the temporary name just
// before; under the temporary name, the file looked at (with the
// permissions the temporary was given, or others), another file, or
// nothing (removed just after).
enum class cameout {
    looked,
    permissionschanged,
    another,
    nothing,
    notours,
    error
};

cameout lookafterexchange(const tempfile& t, const place& p,
                          const permissions* old, permissions& now, outcome& o)
{
    struct stat ours, under, out;
    if (::fstat(t.fd, &ours) != 0 ||
        ::fstatat(p.folder, p.entry.c_str(), &under, AT_SYMLINK_NOFOLLOW) !=
            0) {
        o = lasterror();
        return cameout::error;
    }
    if (!samefile(ours, under)) return cameout::notours;
    if (::fstatat(p.folder, t.name.c_str(), &out, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT) return cameout::nothing;
        o = lasterror();
        return cameout::error;
    }
    if (!samefile(out, p.st)) return cameout::another;
    if (old == nullptr) return cameout::looked;
    o = readpermissions(p, t.name, now);
    if (!o.ok()) return cameout::error;
    return now == *old ? cameout::looked : cameout::permissionschanged;
}

// The exchange made: the file looked at (`what` looked) now under the
// temporary name goes, the new file stays under the name.
outcome exchanged(tempfile& t, const place& p, cameout what)
{
    if (what == cameout::looked)
        static_cast<void>(::unlinkat(p.folder, t.name.c_str(), 0));
    settlename(t);
    static_cast<void>(closetemp(t));
    return done();
}

// An exchange that brought out `what` and cannot be undone (`err`): where
// it brought out the file looked at with permissions changed meanwhile
// (`now`), the new file under the name is given them and the exchange
// stands; else what stood under the name is set aside for good, and the
// outcome says where.
outcome cannotundo(tempfile& t, const place& p, cameout what,
                   const permissions& now, bool durable, int err)
{
    if (what == cameout::permissionschanged &&
        givepermissions(t.fd, now).ok() && (!durable || ::fsync(t.fd) == 0))
        return exchanged(t, p, cameout::looked);
    const std::string name = t.name;
    settlename(t);
    return keepaside(p.folder, name, p.entry, err);
}

// Exchanges the named temporary `t` with what `p` describes under its
// entry (the old regular file, whose permissions the temporary was given as
// `old`, or the symbolic link it replaces), then acts on what came out:
// where it is that file, with those permissions, it goes (and where it was
// removed meanwhile, nothing is left to do); where the permissions changed
// meanwhile they are given and the exchange made again; where another file
// came out, or the name does not hold the temporary, the exchange is undone
// and the write refused. So nothing made before the exchange is lost. A
// file system that cannot exchange names turns the way down, changing
// nothing.
outcome exchangein(tempfile& t, const place& p, permissions* old, bool durable)
{
    for (int looks = 1;; ++looks) {
        // Every signal waits: a process ended between an exchange and the
        // one that undoes it would leave another file under the temporary
        // name.
        signalsheld held(true);
        if (::renameat2(p.folder, t.name.c_str(), p.folder, p.entry.c_str(),
                        RENAME_EXCHANGE) != 0) {
            const int e = errno;
            if (e != EINVAL && e != ENOSYS && e != EOPNOTSUPP)
                return systemerror(e);
            turndown(facility::exchange);
            return refused(filereason::wayturneddown, e);
        }
        permissions now;
        outcome o;
        const cameout what = lookafterexchange(t, p, old, now, o);
        if (what == cameout::looked || what == cameout::nothing)
            return exchanged(t, p, what);
        if (::renameat2(p.folder, t.name.c_str(), p.folder, p.entry.c_str(),
                        RENAME_EXCHANGE) != 0)
            return cannotundo(t, p, what, now, durable, errno);
        // Back as before: where it ends here, the temporary goes while the
        // signals still wait.
        switch (what) {
        case cameout::another: o = ofkind(filekind::changed); break;
        case cameout::notours: o = ofkind(filekind::notours); break;
        case cameout::permissionschanged:
            o = looks == maxpermissionlooks ? refused(filereason::unsteady)
                                            : giveagain(t, *old, now, durable);
            break;
        default: break; // an error, in `o`
        }
        if (!o.ok()) {
            droptemp(t);
            return o;
        }
    }
}

// Renames the temporary `t` over what `p` describes under its entry, where
// the file system cannot exchange names. What stands under the name is
// first given a second, temporary name of its own, so that after the
// rename it can be looked at: where it is not the file looked at, it is put
// back under the name (the new text gone) and the write refused; where its
// permissions changed meanwhile, the new file is given them. Only a file
// moved under the name between those two steps is lost to the rename, and
// on a file system without hard links the last look is all there is.
outcome renameover(tempfile& t, const place& p, const permissions* old)
{
    signalsheld held(true);
    std::string aside;
    bool asidemade = false;
    for (int draws = 0; draws < maxnamedraws && !asidemade; ++draws) {
        aside = tempname(p.entry);
        if (::linkat(p.folder, p.entry.c_str(), p.folder, aside.c_str(), 0) ==
            0)
            asidemade = true;
        else if (errno != EEXIST)
            break;
    }
    outcome o = renametemp(t, p.entry);
    if (!o.ok() || !asidemade) {
        if (asidemade)
            static_cast<void>(::unlinkat(p.folder, aside.c_str(), 0));
        if (o.ok()) o = closetemp(t);
        return o;
    }
    struct stat out;
    permissions now;
    if (::fstatat(p.folder, aside.c_str(), &out, AT_SYMLINK_NOFOLLOW) == 0 &&
        !samefile(out, p.st)) {
        // Another file stood under the name: it goes back there.
        if (::renameat(p.folder, aside.c_str(), p.folder, p.entry.c_str()) != 0)
            return keepaside(p.folder, aside, p.entry, errno);
        return ofkind(filekind::changed);
    }
    // A change of its permissions made meanwhile is given to the new file;
    // where it cannot be, the old file goes back under the name, so that it
    // can be written in place, as long as the name still holds the new file
    // (else the old one is set aside, and what was put there stays).
    if (old != nullptr && readpermissions(p, aside, now).ok() && now != *old &&
        !givepermissions(t.fd, now).ok()) {
        struct stat ours;
        if (::fstat(t.fd, &ours) != 0 || !namestands(p.folder, p.entry, ours))
            return keepaside(p.folder, aside, p.entry, 0);
        if (::renameat(p.folder, aside.c_str(), p.folder, p.entry.c_str()) != 0)
            return keepaside(p.folder, aside, p.entry, errno);
        return refused(filereason::inexact);
    }
    static_cast<void>(::unlinkat(p.folder, aside.c_str(), 0));
    // The name holds the new file, its data written: a failing close
    // changes nothing.
    static_cast<void>(closetemp(t));
    return done();
}

// Puts the temporary `t` in the place of what `p` describes under its
// entry (see exchangein; `old` for an old regular file): named first where
// it is unnamed, exchanged with it or renamed over it as the plan `pl`
// says, after a last look. Nothing has changed where it fails (unless the
// outcome says what did), and the temporary is gone.
outcome movein(tempfile& t, const place& p, const plan& pl, permissions* old,
               bool durable)
{
    outcome o = t.unnamed ? tempnameunnamed(t, p.entry, pl.linkway) : done();
    if (o.ok()) o = lookagain(t, p, old, durable);
    if (o.ok())
        o = pl.byexchange ? exchangein(t, p, old, durable)
                          : renameover(t, p, old);
    // Neither placed nor removed: the folder takes new names only.
    const std::string temp = t.name;
    struct stat ours {};
    const bool open = t.fd >= 0 && ::fstat(t.fd, &ours) == 0;
    droptemp(t);
    if (!o.ok() && open && !temp.empty() && namestands(p.folder, temp, ours))
        rememberrefusing(p.folder);
    return o;
}

// ---------------------------------------------------------------------------
// Writing the old file in place
// ---------------------------------------------------------------------------

// Sets the length of the open file `fd` to `size`. Some file systems (vfat
// through FUSE) refuse even an ftruncate that changes nothing: there a file
// of that length already is taken as it is.
outcome setlength(int fd, size_t size)
{
    if (::ftruncate(fd, static_cast<off_t>(size)) == 0) return done();
    const outcome o = lasterror();
    struct stat st;
    if (systemsaid(o, EPERM) && ::fstat(fd, &st) == 0 &&
        static_cast<size_t>(st.st_size) == size)
        return done();
    return o;
}

// Reserves the space the text `text` needs in the open file `fd` of the
// size `oldsize`, before a byte of it changes: by fallocate, or where the
// file system cannot, by writing first what goes beyond the old end (the
// old content untouched; cut off again where it fails).
outcome reserve(int fd, const std::string& text, size_t oldsize)
{
    if (text.empty() || ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0,
                                    static_cast<off_t>(text.size())) == 0)
        return done();
    if (errno != EOPNOTSUPP && errno != ENOSYS) return lasterror();
    if (text.size() <= oldsize) return done();
    const outcome o = writeall(fd, text.data() + oldsize, text.size() - oldsize,
                               static_cast<off_t>(oldsize));
    if (!o.ok())
        static_cast<void>(::ftruncate(fd, static_cast<off_t>(oldsize)));
    // A file system that refuses a write starting at a file's end (vfat
    // through FUSE): nothing reserved, the text is written from the start
    // as a shell would write it.
    if (systemsaid(o, EPERM)) return done();
    return o;
}

// Writes `text` over the content of the open file `fd`, the file `p` still
// under its name: from the start, the length set after it. Nothing changes
// before the file-size limit is known to allow the new text and its space
// is reserved, so a limit or a full disk refuses the write with the old
// file whole. Signals are held meanwhile; only SIGKILL or a power cut can
// leave a mix of both. Where a write fails all the same, the old text
// (`oldtext`, where it was read) is written back.
outcome writeover(int fd, const place& p, const std::string& text,
                  const std::string* oldtext, bool durable)
{
    const outcome there = stillthere(p);
    if (!there.ok()) return there;
    struct rlimit limit;
    if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 &&
        limit.rlim_cur != RLIM_INFINITY && text.size() > limit.rlim_cur)
        return refused(filereason::toolarge);
    struct stat st;
    if (::fstat(fd, &st) != 0) return lasterror();
    // Every signal that could end the process midway waits (SIGXCPU,
    // SIGPROF and the real-time signals as well as the ending ones).
    signalsheld held(true);
    outcome o = reserve(fd, text, static_cast<size_t>(st.st_size));
    if (!o.ok()) return o;
    o = writeall(fd, text.data(), text.size(), 0);
    if (o.ok()) o = setlength(fd, text.size());
    if (o.ok() && durable && ::fsync(fd) != 0) o = lasterror();
    if (!o.ok() && oldtext != nullptr &&
        writeall(fd, oldtext->data(), oldtext->size(), 0).ok())
        static_cast<void>(::ftruncate(fd, static_cast<off_t>(oldtext->size())));
    return o;
}

// Writes the regular file `p` in place: opened for writing as exactly the
// file looked at, as the system allows the process. The look holds the
// file, so readers and other writers of the program wait.
outcome writeinplace(place& p, const std::string& text,
                     const std::string* oldtext, bool durable)
{
    ensuresignals();
    int fd = -1;
    outcome o = openlooked(p, O_WRONLY, fd);
    if (!o.ok()) return o;
    o = writeover(fd, p, text, oldtext, durable);
    if (::close(fd) != 0 && o.ok()) o = lasterror();
    return o;
}

// ---------------------------------------------------------------------------
// The ways
// ---------------------------------------------------------------------------

// A new file under the missing entry of `p`.
outcome createnew(const place& p, const plan& pl, const std::string& text,
                  bool durable)
{
    sweepstray(p);
    tempfile t;
    const outcome o =
        maketemp(p, pl, text, newfilemode, nullptr, false, durable, t);
    if (!o.ok()) return o;
    if (!t.unnamed) return placenamednew(t, p.entry, pl.bylink);
    return nameunnamed(t, p.entry, pl.linkway);
}

// A new file in the place of the trusted symbolic link `p`, no more open to
// others than the file it leads to.
outcome replacelink(const place& p, const plan& pl, const std::string& text,
                    bool durable)
{
    sweepstray(p);
    tempfile t;
    const outcome o = maketemp(p, pl, text, linkreplacementmode(p), nullptr,
                               true, durable, t);
    if (!o.ok()) return o;
    return movein(t, p, pl, nullptr, durable);
}

// A new file in the place of the regular file `p`, with exactly the old
// file's permissions as they stand at that moment.
outcome replaceexactly(const place& p, const plan& pl, const std::string& text,
                       bool durable)
{
    permissions old;
    outcome o = readpermissions(p, p.entry, old);
    if (!o.ok()) return o;
    sweepstray(p);
    tempfile t;
    o = maketemp(p, pl, text, newfilemode, &old, false, durable, t);
    if (!o.ok()) return o;
    return movein(t, p, pl, &old, durable);
}

outcome carryout(const plan& pl, place& p, const sight& s,
                 const std::string& text, bool durable)
{
    switch (pl.how) {
    case way::nothing: return done();
    case way::create: return createnew(p, pl, text, durable);
    case way::replacelink: return replacelink(p, pl, text, durable);
    case way::exchange:
    case way::rename: return replaceexactly(p, pl, text, durable);
    case way::inplace:
        return writeinplace(p, text, s.oldtextread ? &s.oldtext : nullptr,
                            durable);
    case way::refuse: break;
    }
    return pl.why;
}

// True where an exact replacement that came to `o` left the name as it
// was, so that the old file is to be written in place: one of its steps
// failed or was refused, nothing stood in its way.
bool leftasitwas(const outcome& o)
{
    return o.kind == filekind::failed || o.kind == filekind::refused;
}

// One loop: look, choose, carry out. It looks anew where the name was
// replaced before the file could be held, and where a file another run
// made appeared under a missing name (the folder not locked). It chooses
// anew on the same look where the system turned a way down (the choice
// then leaves it out) and where an exact replacement failed (the file is
// then written in place, or refused).
outcome replacename(place& p, const std::string& text, bool durable,
                    bool folderlocked)
{
    sight s;
    bool looked = false;
    outcome inexact; // why an exact replacement failed on this look
    for (int steps = 1; steps <= maxsteps; ++steps) {
        outcome o;
        if (!looked) {
            s = sight();
            o = look(p, text, durable, s);
            if (o.kind == filekind::changed) continue;
            if (!o.ok()) return o;
            looked = true;
            inexact = done();
        }
        const plan pl = choose(s, inexact);
        o = carryout(pl, p, s, text, durable);
        if (refusedfor(o, filereason::wayturneddown)) continue;
        if ((pl.how == way::exchange || pl.how == way::rename) &&
            leftasitwas(o)) {
            inexact = o;
            continue;
        }
        if (o.kind == filekind::exists) {
            // Another run made the file meanwhile: with the folder held,
            // that is no run of the program's, and the write stops.
            if (folderlocked) return ofkind(filekind::changed);
            looked = false;
            continue;
        }
        return o;
    }
    return ofkind(filekind::changed);
}

// A new file where nothing stands under the entry of `p`.
outcome createfile(place& p, const std::string& text, bool durable)
{
    outcome o = lookunder(p);
    if (o.ok()) return ofkind(filekind::exists);
    if (o.kind != filekind::missing) return o;
    sight s;
    s.foldertakesfiles = folderwritable(p.folder);
    for (int steps = 1; steps <= maxsteps; ++steps) {
        o = carryout(choose(s, done()), p, s, text, durable);
        if (!refusedfor(o, filereason::wayturneddown)) return o;
    }
    return o;
}

// Nothing is opened before the name has shown a readable regular file.
outcome readonce(const char* name, std::string& text, size_t maxbytes)
{
    place p;
    outcome o = lookfollowing(name, p);
    if (!o.ok()) return o;
    if (!S_ISREG(p.st.st_mode)) return refused(filereason::notregular);
    if ((p.st.st_mode & (S_IRUSR | S_IRGRP | S_IROTH)) == 0)
        return refused(filereason::nopermission);
    int fd = -1;
    o = openlooked(p, O_RDONLY, fd);
    if (!o.ok()) return o;
    // A write in place by another run is waited for.
    bool held = false;
    o = holdlock(fd, false, filereason::file, held);
    if (o.ok()) o = readupto(fd, maxbytes, text);
    ::close(fd);
    return o;
}

// Where the file looked at was replaced by another run just as it was
// opened by its name (without /proc), it is looked at anew.
outcome readwhole(const char* name, std::string& text, size_t maxbytes)
{
    for (int looks = 1;; ++looks) {
        text.clear();
        const outcome o = readonce(name, text, maxbytes);
        if (o.kind != filekind::changed || looks == maxreadlooks) return o;
    }
}

// Whether what `p` describes, found under a name, may be replaced or
// removed: a regular file that may be written, or a trusted symbolic link.
outcome mayreplaceorremove(const place& p)
{
    if (S_ISREG(p.st.st_mode)) return maywrite(p);
    if (trustedlink(p.st)) return done();
    if (S_ISLNK(p.st.st_mode)) return refused(filereason::otherslink);
    return refused(filereason::notregular);
}

// The same rules as for a replacement, in a folder that may receive new
// files: the link goes, never its target. Nothing else is removed.
outcome removename(place& p)
{
    outcome o = lookunder(p);
    if (o.ok()) o = mayreplaceorremove(p);
    if (o.ok()) o = folderwritable(p.folder);
    if (o.ok() && ::unlinkat(p.folder, p.entry.c_str(), 0) != 0)
        o = lasterror();
    return o;
}

// Starts a public call that writes or removes `name`: the folder part of
// the name is opened into `p` (the only step that goes by the name; all
// others work in that folder), and the folder is locked for the call.
outcome begin(const char* name, place& p, folderlock& lock)
{
    const outcome o = openfolder(name, p);
    return o.ok() ? lock.take(p.folder) : o;
}

// The words of a refusal for `why`: the system's for the condition it
// names, or the module's own.
std::string reasonwords(filereason why)
{
    if (const int e = errnoof(why)) return std::strerror(e);
    switch (why) {
    case filereason::notregular: return "not a regular file";
    case filereason::otherslink: return "another user's symbolic link";
    case filereason::otherslinkonway:
        return "another user's symbolic link on the way";
    case filereason::linkleadsnowhere:
        return "a symbolic link on the way leads nowhere";
    case filereason::newfilesopen:
        return "the file system makes new files more open than asked";
    case filereason::linkslaid:
        return "it has further hard links that someone who may not write it "
               "could have laid, and it cannot be replaced exactly";
    case filereason::wayturneddown:
        return "the file system turned this way of writing down";
    case filereason::folder: return "another process keeps its folder locked";
    case filereason::file: return "another process keeps it locked";
    default: return "";
    }
}

// `words`, followed by the system's text of `err` where there is one.
std::string withdetail(std::string words, int err)
{
    if (err != 0) words += std::string(": ") + std::strerror(err);
    return words;
}

} // namespace

int errnoof(filereason why)
{
    switch (why) {
    case filereason::toomanylinks: return ELOOP;
    case filereason::nametoolong: return ENAMETOOLONG;
    case filereason::notafolder: return ENOTDIR;
    case filereason::nopermission: return EACCES;
    case filereason::unknownacl: return EINVAL;
    case filereason::toolarge: return EFBIG;
    case filereason::wrotenothing: return EIO;
    case filereason::tootemporaries: return EBUSY;
    case filereason::unsteady: return EAGAIN;
    case filereason::inexact: return EPERM;
    default: return 0;
    }
}

} // namespace files

std::string filecause(const fileoutcome& o)
{
    using namespace files;
    switch (o.kind) {
    case filekind::done:
    case filekind::missing:
    case filekind::exists: return "";
    case filekind::changed:
        return "another file was put in its place meanwhile";
    case filekind::removed: return "it was removed meanwhile";
    case filekind::locked: return reasonwords(o.why);
    case filekind::notours:
        return "another file was put under its temporary name meanwhile";
    case filekind::kept:
        return withdetail(
            "the file that stood under its name could not be "
            "put back and stands under " +
                o.where,
            o.err);
    case filekind::refused: return withdetail(reasonwords(o.why), o.err);
    case filekind::failed: return std::strerror(o.err);
    }
    return "";
}

fileoutcome filereadall(const char* name, std::string& text, size_t maxbytes)
{
    text.clear();
    const fileoutcome o = files::readwhole(name, text, maxbytes);
    if (!o.ok()) text.clear();
    return o;
}

fileoutcome filecreatenew(const char* name, const std::string& text,
                          bool durable)
{
    files::place p;
    files::folderlock lock;
    const fileoutcome o = files::begin(name, p, lock);
    return o.ok() ? files::createfile(p, text, durable) : o;
}

fileoutcome filereplace(const char* name, const std::string& text, bool durable)
{
    files::place p;
    files::folderlock lock;
    const fileoutcome o = files::begin(name, p, lock);
    return o.ok() ? files::replacename(p, text, durable, lock.held()) : o;
}

fileoutcome fileremove(const char* name)
{
    files::place p;
    files::folderlock lock;
    fileoutcome o = files::begin(name, p, lock);
    if (o.ok()) o = files::removename(p);
    // A missing folder, or a name gone just before its removal: nothing
    // stands under the name.
    if (files::systemsaid(o, ENOENT)) return files::ofkind(filekind::missing);
    return o;
}

void filereportcause(const char* name, const char* what, const fileoutcome& o)
{
    const std::string cause = filecause(o);
    if (cause.empty()) return;
    // Once a file, outcome and cause in a run: the same refusal recurs at
    // every pass of the automatic run.
    const std::string line =
        std::string("lunardist: ") + name + ": " + what + ": " + cause + "\n";
    if (!files::memory().told.insert(line).second) return;
    (void)std::fputs(line.c_str(), stderr);
}
