// A file's permissions as values: owner, group, the twelve mode bits and its
// access ACL, entry by entry. They are read from the file looked at or from
// an open file, and given to an open temporary file, which counts as given
// only where the file then has exactly them. Also the modes a new file is
// created with: 0666 as any program's, and for the file that replaces a
// symbolic link no more open to others than the file the link leads to.
#include "foundations/files/module.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace files {

namespace {

// The names of a file's access ACL and a folder's default ACL among their
// extended attributes.
const char accessaclname[] = "system.posix_acl_access";
const char defaultaclname[] = "system.posix_acl_default";

// True for the failures that mean a file has no ACL: none is set, or the
// file system keeps none.
bool noacl(int err) { return err == ENODATA || err == EOPNOTSUPP; }

// An ACL as the system stores it: a version (2), then entries of a tag,
// permission bits and an id, each field little-endian.
const size_t aclheader = 4, aclentrysize = 8;
const unsigned aclversion = 2;

unsigned field(const std::string& bytes, size_t at, int size)
{
    unsigned v = 0;
    for (int i = size - 1; i >= 0; --i)
        v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
}

void putfield(std::string& bytes, unsigned v, int size)
{
    for (int i = 0; i < size; ++i)
        bytes += static_cast<char>((v >> (8 * i)) & 0xff);
}

outcome parseacl(const std::string& bytes, acl& out)
{
    out.entries.clear();
    if (bytes.empty()) return done();
    if (bytes.size() < aclheader ||
        (bytes.size() - aclheader) % aclentrysize != 0 ||
        field(bytes, 0, 4) != aclversion)
        return refused(filereason::unknownacl);
    for (size_t at = aclheader; at < bytes.size(); at += aclentrysize)
        out.entries.push_back({field(bytes, at, 2), field(bytes, at + 2, 2),
                               field(bytes, at + 4, 4)});
    return done();
}

std::string aclbytes(const acl& a)
{
    std::string bytes;
    putfield(bytes, aclversion, 4);
    for (const aclentry& e : a.entries) {
        putfield(bytes, e.tag, 2);
        putfield(bytes, e.perm, 2);
        putfield(bytes, e.id, 4);
    }
    return bytes;
}

// How often an ACL that grew between the call that sizes it and the call
// that reads it is read again: a change of a moment; someone who changes it
// all the time gets the system's answer.
const int maxaclreads = 10;

// Reads an ACL through `get` (a getxattr call of the file's kind, taking
// the buffer and its size) into `out`; none where the file has none.
template <class Get>
outcome readaclwith(Get get, acl& out)
{
    out.entries.clear();
    for (int reads = 1;; ++reads) {
        const ssize_t size = get(nullptr, 0);
        if (size < 0) return noacl(errno) ? done() : lasterror();
        if (size == 0) return done();
        std::string bytes(static_cast<size_t>(size), '\0');
        const ssize_t n = get(&bytes[0], bytes.size());
        if (n >= 0) {
            bytes.resize(static_cast<size_t>(n));
            return parseacl(bytes, out);
        }
        if (errno != ERANGE || reads == maxaclreads)
            return noacl(errno) ? done() : lasterror();
        // The ACL grew meanwhile: read it again.
    }
}

// Reads the ACL `attr` of what the descriptor `fd` (O_PATH) refers to,
// which takes no permission on it: through its entry under /proc, or where
// /proc is missing (`byname` then) by `path`, a link at its end followed
// only where `follow`.
outcome readaclat(int fd, const std::string& path, bool follow,
                  const char* attr, acl& out, bool& byname)
{
    const procpath proc(fd);
    const outcome o = readaclwith(
        [&proc, attr](void* buf, size_t size) {
            return ::getxattr(proc.text, attr, buf, size);
        },
        out);
    byname = systemsaid(o, ENOENT); // /proc is missing
    if (!byname) return o;
    return readaclwith(
        [&path, follow, attr](void* buf, size_t size) {
            return follow ? ::getxattr(path.c_str(), attr, buf, size)
                          : ::lgetxattr(path.c_str(), attr, buf, size);
        },
        out);
}

// An ACL of the folder of `p`, where /proc is missing by the folder's name
// as it was given.
outcome readfolderattr(const place& p, const char* attr, acl& out)
{
    bool byname = false;
    return readaclat(p.folder, p.foldername.empty() ? "." : p.foldername, true,
                     attr, out, byname);
}

outcome readdefaultacl(const place& p, acl& out)
{
    return readfolderattr(p, defaultaclname, out);
}

// The permission bits of the first entry of `a` with the tag `tag`; 7 where
// it has none.
unsigned bitsof(const acl& a, unsigned tag)
{
    for (const aclentry& e : a.entries)
        if (e.tag == tag) return e.perm & 7;
    return 7;
}

// The umask of the process. It is set for a moment to the strictest one,
// so that nothing created meanwhile is more open than it would be.
mode_t currentumask()
{
    const mode_t mask = ::umask(077);
    ::umask(mask);
    return mask;
}

} // namespace

outcome readacl(int fd, acl& out)
{
    return readaclwith(
        [fd](void* buf, size_t size) {
            return ::fgetxattr(fd, accessaclname, buf, size);
        },
        out);
}

bool acl::named() const
{
    for (const aclentry& e : entries)
        if (e.tag == acluser || e.tag == aclnamedgroup) return true;
    return false;
}

namespace {

// Owner, group and mode from a file's status.
void fromstat(const struct stat& st, permissions& out)
{
    out.uid = st.st_uid;
    out.gid = st.st_gid;
    out.mode = st.st_mode & 07777;
}

} // namespace

outcome readpermissions(int fd, permissions& out)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return lasterror();
    fromstat(st, out);
    return readacl(fd, out.acl);
}

bool foldermayhaveacl(const place& p)
{
    acl entries;
    return !readfolderattr(p, accessaclname, entries).ok() || !entries.none();
}

bool anyonemaywrite(const permissions& p)
{
    const mode_t allwrite = S_IWUSR | S_IWGRP | S_IWOTH;
    if ((p.mode & allwrite) != allwrite) return false;
    for (const aclentry& e : p.acl.entries)
        if ((e.perm & 2) == 0) return false;
    return true;
}

// Where /proc is missing, the ACL is read by the file's name, no link
// followed, and kept only while the name still leads to that file.
outcome readpermissions(const place& p, const std::string& name,
                        permissions& out)
{
    struct stat st;
    if (::fstat(p.fd, &st) != 0) return lasterror();
    fromstat(st, out);
    bool byname = false;
    outcome o =
        readaclat(p.fd, p.pathof(name), false, accessaclname, out.acl, byname);
    if (!byname) return o;
    if (o.ok() && !namestands(p.folder, name, st))
        o = ofkind(filekind::changed);
    return o;
}

// Owner and group first (a change of either may clear the set-id bits),
// then the ACL (which sets the group bits). A step with nothing to do is
// not asked of the system, so a file system that refuses such changes still
// takes a file that has its permissions already.
outcome giveownerandacl(int fd, const permissions& want)
{
    permissions now;
    const outcome o = readpermissions(fd, now);
    if (!o.ok()) return o;
    if (now.uid != want.uid || now.gid != want.gid) {
        const uid_t uid =
            now.uid == want.uid ? static_cast<uid_t>(-1) : want.uid;
        const gid_t gid =
            now.gid == want.gid ? static_cast<gid_t>(-1) : want.gid;
        if (::fchown(fd, uid, gid) != 0) return lasterror();
    }
    if (now.acl == want.acl) return done();
    if (want.acl.none()) {
        if (::fremovexattr(fd, accessaclname) != 0 && !noacl(errno))
            return lasterror();
        return done();
    }
    const std::string bytes = aclbytes(want.acl);
    if (::fsetxattr(fd, accessaclname, bytes.data(), bytes.size(), 0) != 0)
        return lasterror();
    return done();
}

// The mode, last, which sets the ACL's mask to the same group bits; then
// what the file has is read back.
outcome givemode(int fd, const permissions& want)
{
    struct stat st;
    if (::fstat(fd, &st) != 0) return lasterror();
    if ((st.st_mode & 07777) != want.mode && ::fchmod(fd, want.mode) != 0)
        return lasterror();
    permissions now;
    const outcome o = readpermissions(fd, now);
    if (!o.ok()) return o;
    return now == want ? done() : refused(filereason::inexact);
}

outcome givepermissions(int fd, const permissions& want)
{
    const outcome o = giveownerandacl(fd, want);
    return o.ok() ? givemode(fd, want) : o;
}

// Where the system refuses to change the mode, the file is taken as it is
// where it grants nobody but the writer a bit that the mode would not: a
// file system that refuses every change of mode then creates files as any
// program would.
outcome giveumask(int fd, const place& p, mode_t mode)
{
    acl defaults;
    const bool known = readdefaultacl(p, defaults).ok();
    if (known && !defaults.none()) return done();
    mode_t want = mode & ~currentumask();
    // A default ACL that cannot be read may have given the file its mode:
    // then no bit beyond both.
    if (!known) {
        struct stat st;
        if (::fstat(fd, &st) != 0) return lasterror();
        want &= st.st_mode & 07777;
    }
    if (::fchmod(fd, want) == 0) return done();
    const outcome o = lasterror();
    struct stat st;
    if (::fstat(fd, &st) != 0) return o;
    mode_t more = st.st_mode & 07777 & ~want;
    if (st.st_uid == ::geteuid()) more &= ~static_cast<mode_t>(S_IRWXU);
    return more == 0 ? done() : o;
}

// What the file the link leads to lets others do, as the system resolves
// the link (its status and ACL only; nothing is opened): the bits a new file
// owned by `uid` and `gid` (with named ACL entries where `named`) may have
// in its place. Anyone but the writer gets from the new file no more than
// the least the target gave anyone who may be in the same class of the new
// file: its owner (where that is not the writer), its named entries and
// owning group (where the new file's group class may hold others than the
// target's owning group), and its others; a new file of another owner than
// the writer (as some file systems make them) gives that owner no more than
// the target gave it. A link that leads nowhere protects nothing. Where the
// target cannot be looked at, the writer's owner bits alone.
mode_t linkkeep(const place& p, uid_t uid, gid_t gid, bool named)
{
    const mode_t writeronly = uid == ::geteuid() ? S_IRWXU : 0;
    const std::string name = p.pathof(p.entry);
    struct stat t;
    if (::stat(name.c_str(), &t) != 0)
        return errno == ENOENT ? 0777 : writeronly;
    acl tacl;
    if (!readaclwith(
             [&name](void* buf, size_t size) {
                 return ::getxattr(name.c_str(), accessaclname, buf, size);
             },
             tacl)
             .ok())
        return writeronly;
    const unsigned ownerbits = (t.st_mode >> 6) & 7,
                   groupbits = (t.st_mode >> 3) & 7, otherbits = t.st_mode & 7;
    // With an ACL the mode's group bits are its mask.
    const unsigned groupentry =
        groupbits & (tacl.none() ? 7 : bitsof(tacl, aclgroup));
    unsigned namedleast = 7;
    for (const aclentry& e : tacl.entries)
        if (e.tag == acluser || e.tag == aclnamedgroup)
            namedleast &= e.perm & groupbits;
    const unsigned ownerlimit = t.st_uid == ::geteuid() ? 7 : ownerbits;
    // Anyone: no more than the others, a named entry, the target's owner
    // and, where they are not of the new file's group, its group members.
    const unsigned strangers = otherbits & namedleast & ownerlimit;
    const unsigned others = strangers & (t.st_gid == gid ? 7 : groupentry);
    const unsigned group = (t.st_gid == gid && !named && !tacl.named())
                               ? groupentry & ownerlimit
                               : strangers & groupentry;
    const unsigned owner = uid == ::geteuid() ? 7
                           : uid == t.st_uid  ? ownerbits
                                              : strangers & groupentry;
    return owner << 6 | group << 3 | others;
}

mode_t linkreplacementmode(const place& p)
{
    struct stat f;
    acl dacl;
    if (::fstat(p.folder, &f) != 0 || !readdefaultacl(p, dacl).ok())
        return newfilemode & S_IRWXU;
    // The new file's group: its folder's in a set-group-ID folder.
    const gid_t gid = (f.st_mode & S_ISGID) != 0 ? f.st_gid : ::getegid();
    return newfilemode & linkkeep(p, ::geteuid(), gid, dacl.named());
}

} // namespace files
