// The look at a name before a write, and the choice of the way the write
// takes from what the look found. The look holds a regular file it finds
// (so that runs that cannot lock the folder take turns by the file), reads
// its text to compare, and tells what a way depends on: whether its names
// can have been laid by someone who may not write it, whether its file
// system shows the permissions it stores, whether its folder takes new
// names and renames. The choice is made in one place, choose().
#include "foundations/files/module.h"

#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace files {

namespace {

// The most of an old file that is read to compare it with the new text and
// to put it back should a write in place fail.
const size_t oldtextmost = 1 << 20;

// The system's protection of files in a sticky folder that others may
// write (/tmp, say): where fs.protected_regular is set, a program that opens
// such a file of another user (not the folder's owner) as a shell's
// redirection does (O_CREAT) is refused, so that nobody is led to write
// into a file someone else laid there. The module opens a file it writes
// without O_CREAT, so it keeps the same rule itself. 1: folders that anyone
// may write; 2: also those that their group may write.
outcome notprotected(const place& p)
{
    if (p.st.st_uid == ::geteuid()) return done();
    struct stat folder;
    if (::fstat(p.folder, &folder) != 0) return lasterror();
    if ((folder.st_mode & S_ISVTX) == 0 || folder.st_uid == p.st.st_uid)
        return done();
    // Where the level cannot be read (no /proc), it is taken as set.
    const int level = systemlevel("/proc/sys/fs/protected_regular", 1);
    if ((level >= 1 && (folder.st_mode & S_IWOTH) != 0) ||
        (level >= 2 && (folder.st_mode & S_IWGRP) != 0))
        return refused(filereason::nopermission);
    return done();
}

// True where the file `p` has further hard links, as its file system tells
// now: a FUSE file system may show a count it keeps from a moment ago, when
// another run's new file still had its temporary name beside it. Only a
// count above one is asked again.
bool furthernames(place& p)
{
    if (p.st.st_nlink <= 1) return false;
    struct statx sx;
    if (::statx(p.fd, "", AT_EMPTY_PATH | AT_STATX_FORCE_SYNC, STATX_NLINK,
                &sx) == 0 &&
        (sx.stx_mask & STATX_NLINK) != 0)
        p.st.st_nlink = sx.stx_nlink;
    return p.st.st_nlink > 1;
}

// True where the regular file `p`, found with further hard links, can have
// had none of its names in this folder laid by someone who could not write
// it: where the system lets only those who own a file or may read and write
// it link it (fs.protected_hardlinks), or where every user who may add
// names to the folder could write the file themselves (anyone may write it,
// or nobody but the file's owner or root may add names, or only the file's
// own group, which may write it). Where the level cannot be read, it is
// taken as not set.
bool namesbywriters(const place& p)
{
    if (systemlevel("/proc/sys/fs/protected_hardlinks", 0) >= 1) return true;
    permissions perms;
    const bool known = readpermissions(p, p.entry, perms).ok();
    if (known && anyonemaywrite(perms)) return true;
    struct stat folder;
    if (::fstat(p.folder, &folder) != 0) return false;
    if (folder.st_uid != 0 && folder.st_uid != p.st.st_uid) return false;
    const mode_t wx = S_IWOTH | S_IXOTH, gwx = S_IWGRP | S_IXGRP;
    if ((folder.st_mode & wx) == wx) return false;
    if ((folder.st_mode & gwx) != gwx) return true;
    // Its group class may add names: only the folder's own group, which
    // must be the file's and may write it.
    if (!known || foldermayhaveacl(p) || folder.st_gid != p.st.st_gid)
        return false;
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

// File systems that may show owners, modes and ACLs other than those they
// store (users mapped, ACLs hidden or kept in a form of their own,
// permissions added): there a new file given what the system shows need
// not have what the old one had. FUSE, NFS, SMB/CIFS and 9p; any file
// system whose type cannot be told counts as one.
bool showsotherthanstored(int fd)
{
    static const std::uint32_t types[] = {
        0x65735546, // FUSE
        0x6969,     // NFS
        0x517B,     // SMB
        0xFF534D42, // CIFS
        0xFE534D42, // SMB2
        0x01021997, // 9p
    };
    std::uint32_t type = 0;
    if (!filesystemtype(fd, type)) return true;
    for (std::uint32_t t : types)
        if (type == t) return true;
    return false;
}

// Holds the regular file `p` exclusively for the rest of its replacement
// (the only lock of a run that cannot lock the folder). It is opened for
// reading (readable then, to compare its text), else for writing; one the
// process may do neither with is not held, and the steps that follow meet
// the system's answer themselves. Changed where by the time it is held the
// name leads elsewhere (another run replaced it meanwhile).
outcome hold(place& p, heldfile& h)
{
    int fd = -1;
    outcome o = openlooked(p, O_RDONLY, fd);
    h.readable = o.ok();
    if (systemsaid(o, EACCES)) o = openlooked(p, O_WRONLY, fd);
    h.fd = ownedfd(fd);
    // Opened by its name (without /proc), the name led elsewhere already.
    if (o.kind == filekind::removed) return ofkind(filekind::changed);
    if (systemsaid(o, EACCES)) return done();
    if (!o.ok()) return o;
    bool held = false;
    o = holdlock(h.fd.get(), true, filereason::file, held);
    if (!o.ok()) return o;
    if (!namestands(p.folder, p.entry, p.st)) return ofkind(filekind::changed);
    // Its names as they stand now that no run changes them.
    struct stat now;
    if (::fstat(p.fd, &now) == 0) p.st = now;
    return done();
}

} // namespace

outcome look(place& p, const std::string& text, bool durable, sight& s)
{
    outcome o = lookunder(p);
    if (o.kind == filekind::missing) {
        s.what = stands::nothing;
        s.foldertakesfiles = folderwritable(p.folder);
        return done();
    }
    if (!o.ok()) return o;
    if (S_ISLNK(p.st.st_mode)) {
        s.what = trustedlink(p.st) ? stands::ownlink : stands::otherslink;
        if (s.what == stands::ownlink)
            s.foldertakesfiles = folderwritable(p.folder);
        return done();
    }
    if (!S_ISREG(p.st.st_mode)) {
        s.what = stands::other;
        return done();
    }
    s.what = stands::regular;
    s.writable = maywrite(p);
    if (!s.writable.ok()) return done();
    s.unprotected = notprotected(p);
    if (!s.unprotected.ok()) return done();
    o = hold(p, s.held);
    if (!o.ok()) return o;
    // It is read through the descriptor that holds it, opened as the user
    // the process runs as; one that user may write but not read is not
    // compared, only written. One byte more than is kept tells a file too
    // long to keep.
    if (s.held.readable) {
        s.oldtextread =
            static_cast<unsigned long long>(p.st.st_size) <= oldtextmost &&
            readupto(s.held.fd.get(), oldtextmost + 1, s.oldtext).ok() &&
            s.oldtext.size() <= oldtextmost;
        // Left as it is (the automatic run rewrites the same record many
        // times over), forced to the disk where that is asked; where that
        // fails, it is written anew.
        s.sametext = s.oldtextread && s.oldtext == text &&
                     (!durable || ::fsync(s.held.fd.get()) == 0);
        if (s.sametext) return done();
    }
    s.furthernames = furthernames(p);
    s.namesbywriters = s.furthernames && namesbywriters(p);
    s.showsother = showsotherthanstored(p.fd);
    s.folderrefuses = refusedrenames(p.folder);
    s.foldertakesfiles = folderwritable(p.folder);
    return done();
}

namespace {

// The facilities of a way that makes a new file: its temporary unnamed
// where the system has unnamed temporaries and a way to name them, else
// named; a new file named by a hard link where the system makes them; its
// place taken by an exchange of names where the system exchanges them.
plan newfileplan(way how)
{
    plan pl;
    pl.how = how;
    pl.linkway = available(facility::linkbydescriptor)
                     ? facility::linkbydescriptor
                     : facility::linkbyproc;
    pl.unnamed = available(facility::unnamedtemp) &&
                 (available(facility::linkbydescriptor) ||
                  available(facility::linkbyproc));
    pl.bylink = available(facility::hardlink);
    pl.byexchange = available(facility::exchange);
    return pl;
}

plan refusal(const outcome& why)
{
    plan pl;
    pl.how = way::refuse;
    pl.why = why;
    return pl;
}

plan plainly(way how)
{
    plan pl;
    pl.how = how;
    return pl;
}

// The errno behind a failure, for the words of a refusal that it led to:
// the system's, or the one the system gives for the module's own reason.
int errnobehind(const outcome& o)
{
    if (o.kind == filekind::failed) return o.err;
    if (o.kind == filekind::refused) return errnoof(o.why);
    return 0;
}

} // namespace

// A missing name is created, a trusted link replaced by a new file, where
// the folder takes new files. A regular file that may be written and that
// the system does not protect: left as it is where it holds the text;
// written in place where its further names can only have been laid by
// those who may write it (a rename would part it from them); else replaced
// exactly by a new file where the new file can have exactly its
// permissions (not on a file system that may show other permissions than
// it stores, nor in a folder that refuses renames or takes no new files,
// nor where that failed for this file already); else written in place,
// but refused where further names may have been laid by others.
plan choose(const sight& s, const outcome& inexact)
{
    switch (s.what) {
    case stands::otherslink: return refusal(refused(filereason::otherslink));
    case stands::other: return refusal(refused(filereason::notregular));
    case stands::nothing:
    case stands::ownlink:
        if (!s.foldertakesfiles.ok()) return refusal(s.foldertakesfiles);
        return newfileplan(s.what == stands::nothing ? way::create
                                                     : way::replacelink);
    case stands::regular: break;
    }
    if (!s.writable.ok()) return refusal(s.writable);
    if (!s.unprotected.ok()) return refusal(s.unprotected);
    if (s.sametext) return plainly(way::nothing);
    if (s.furthernames && s.namesbywriters) return plainly(way::inplace);
    const bool exact = !s.showsother && !s.folderrefuses &&
                       s.foldertakesfiles.ok() && inexact.ok();
    if (exact) {
        plan pl = newfileplan(way::exchange);
        if (!pl.byexchange) pl.how = way::rename;
        return pl;
    }
    if (s.furthernames) {
        const outcome why = !inexact.ok() ? inexact : s.foldertakesfiles;
        return refusal(refused(filereason::linkslaid, errnobehind(why)));
    }
    return plainly(way::inplace);
}

} // namespace files
