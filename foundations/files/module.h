// The file module's own header: what its files share. Only the module's
// sources and its tests include it (they are compiled with
// LUNARDIST_FILES_MODULE); the program uses foundations/files/files.h.
#ifndef LUNARDIST_FILES_MODULE
#error \
    "module.h belongs to the file module alone: include foundations/files/files.h"
#endif
#ifndef FOUNDATIONS_FILES_MODULE_H
#define FOUNDATIONS_FILES_MODULE_H

#include "foundations/files/files.h"

#include <csignal>
#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace files {

// ---------------------------------------------------------------------------
// Outcomes
// ---------------------------------------------------------------------------

// A step comes to the same outcomes as a public call.
using outcome = fileoutcome;

inline outcome done() { return {}; }
inline outcome ofkind(filekind k) { return {k, filereason::none, 0, {}}; }
// A system call that failed with `e`.
inline outcome systemerror(int e)
{
    return {filekind::failed, filereason::none, e, {}};
}
outcome lasterror(); // errno, as it stands
// The errno the system gives for the condition `why` names, whose text is
// the refusal's words (0: the module's own words).
int errnoof(filereason why);
// The module's own refusal for the reason `why` (`e`: the errno behind it).
inline outcome refused(filereason why, int e = 0)
{
    return {filekind::refused, why, e, {}};
}
// Another process keeps `what` (its folder, or the file) locked.
inline outcome keptlocked(filereason what)
{
    return {filekind::locked, what, 0, {}};
}
inline bool refusedfor(const outcome& o, filereason why)
{
    return o.kind == filekind::refused && o.why == why;
}
// The system's error `e`, and nothing else.
inline bool systemsaid(const outcome& o, int e)
{
    return o.kind == filekind::failed && o.err == e;
}

// True where two statuses are of the same file.
inline bool samefile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// A descriptor owned: closed with the object.
class ownedfd {
public:
    explicit ownedfd(int fd = -1) : fd_(fd) {}
    ~ownedfd();
    ownedfd(ownedfd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    ownedfd& operator=(ownedfd&& o) noexcept;
    ownedfd(const ownedfd&) = delete;
    ownedfd& operator=(const ownedfd&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

// ---------------------------------------------------------------------------
// Names (names.cpp)
// ---------------------------------------------------------------------------

// The entry under /proc of the descriptor `fd`, which leads to exactly the
// file it refers to.
struct procpath {
    explicit procpath(int fd);
    char text[32];
};

// A name in its folder, and what stands under it: the folder as an O_PATH
// descriptor, with the folder part of the name as it was given (for the
// steps that only take a path: an ACL read where /proc is missing); the
// last part of the name, the entry in that folder; and what a look found
// there, an O_PATH descriptor (which reads and writes nothing and opens no
// FIFO or device) with its status.
struct place {
    place() = default;
    ~place() { reset(); }
    place(const place&) = delete;
    place& operator=(const place&) = delete;
    // Forgets what was looked at; the folder and the entry stay.
    void forget();
    // Forgets everything, the folder included.
    void reset();
    // An entry of the folder as a path.
    std::string pathof(const std::string& name) const;
    int folder = -1;
    std::string foldername;
    std::string entry;
    int fd = -1;
    struct stat st {};
};

// Opens the folder part of `name` (as it is given) into `p`, with the last
// part of the name as its entry, without looking in it yet.
outcome openfolder(const char* name, place& p);
// Looks at what stands under the entry of `p` now, a symbolic link not
// followed (missing: nothing; `p` keeps the folder and the entry, so that a
// file can be made there).
outcome lookunder(place& p);
// What `name` leads to, through the trusted links only (see names.cpp).
outcome lookfollowing(const char* name, place& p);
// True where `name` in the folder `folder` (no link followed) stands for
// the file `st`.
bool namestands(int folder, const std::string& name, const struct stat& st);
// A symbolic link of the effective user or of root.
bool trustedlink(const struct stat& st);
// Opens the regular file `p` refers to, exactly that file, for reading
// (O_RDONLY) or for writing in place (O_WRONLY). On an overlay file system,
// a file copied up as it is opened for writing is taken as the file looked
// at, which `p` then describes.
outcome openlooked(place& p, int how, int& fd);
// May the existing regular file `p` be written, replaced or removed.
outcome maywrite(const place& p);
// May the folder `folder` receive new files.
outcome folderwritable(int folder);
// The type of the file system the descriptor `fd` is on: the 32-bit magic
// number statfs(2) gives. False where it cannot be told.
bool filesystemtype(int fd, std::uint32_t& type);
// A level the system keeps under /proc/sys (a single digit), or `unknown`
// where it cannot be read.
int systemlevel(const char* path, int unknown);

// ---------------------------------------------------------------------------
// Permissions (permissions.cpp)
// ---------------------------------------------------------------------------

// One entry of an access ACL: its tag, permission bits (read 4, write 2,
// execute 1) and the id of a named user or group.
struct aclentry {
    unsigned tag = 0, perm = 0, id = 0;
    bool operator==(const aclentry& o) const
    {
        return tag == o.tag && perm == o.perm && id == o.id;
    }
};
enum : unsigned {
    aclowner = 0x01,
    acluser = 0x02,  // a named user
    aclgroup = 0x04, // the owning group
    aclnamedgroup = 0x08,
    aclmask = 0x10, // the most any named entry or the owning group gets
    aclother = 0x20,
};

// An access ACL, entry by entry; none at all where `entries` is empty.
struct acl {
    std::vector<aclentry> entries;
    bool none() const { return entries.empty(); }
    bool named() const; // has a named user or group
    bool operator==(const acl& o) const { return entries == o.entries; }
    bool operator!=(const acl& o) const { return !(*this == o); }
};

// A file's permissions: owner, group, the twelve mode bits and its access
// ACL.
struct permissions {
    uid_t uid = 0;
    gid_t gid = 0;
    mode_t mode = 0;
    files::acl acl;
    bool operator==(const permissions& o) const
    {
        return uid == o.uid && gid == o.gid && mode == o.mode && acl == o.acl;
    }
    bool operator!=(const permissions& o) const { return !(*this == o); }
};

// True where every user may write a file of the permissions `p`: its
// owner, its group class and the others all have the write bit, and no
// entry of its ACL (a named user or group, the owning group, the mask)
// withholds it.
bool anyonemaywrite(const permissions& p);

// The permissions of the regular file `p` looked at under the entry `name`
// of its folder, read without opening it.
outcome readpermissions(const place& p, const std::string& name,
                        permissions& out);
// The permissions of the open file `fd`.
outcome readpermissions(int fd, permissions& out);
// Gives the open file `fd` the permissions `want`: owner and group, then
// the ACL (or none), then the mode. Done only where the file then has
// exactly them. In two steps for a file still to be written: its owner,
// group and ACL before (a write leaves them), its mode after (a write may
// clear the set-id bits).
outcome givepermissions(int fd, const permissions& want);
outcome giveownerandacl(int fd, const permissions& want);
outcome givemode(int fd, const permissions& want);

// The mode a new file is created with: 0666, as any program's.
const mode_t newfilemode = 0666;
// Gives the new unnamed file `fd` in the folder of `p` the creation mode
// `mode` less the umask, where that folder has no default ACL (older
// kernels leave the umask out); where the folder's default ACL cannot be
// read, no more than both.
outcome giveumask(int fd, const place& p, mode_t mode);
// The creation mode of the regular file that replaces the symbolic link
// under the entry of `p`: 0666, less whatever would open it to someone
// other than the writer more than the file the link leads to.
mode_t linkreplacementmode(const place& p);
// The bits a new file owned by `uid` and `gid` (with named ACL entries
// where `named`), as the file system made it, may have in the place of the
// symbolic link under the entry of `p`.
mode_t linkkeep(const place& p, uid_t uid, gid_t gid, bool named);
// True where the folder of `p` may have an access ACL (one that lets named
// users or groups add names): it has one, or it cannot be told.
bool foldermayhaveacl(const place& p);
// The access ACL of the open file `fd` (none where it has none).
outcome readacl(int fd, acl& out);

// ---------------------------------------------------------------------------
// What the module remembers in a run (temporaries.cpp)
// ---------------------------------------------------------------------------

// The ways of the system a write uses, each until the system turns it down
// in a run: unnamed temporary files (O_TMPFILE), linked to a name through
// their descriptor (AT_EMPTY_PATH) or through their entry under /proc; a
// hard link that names a new file; the exchange of two names.
enum class facility {
    unnamedtemp,
    linkbydescriptor,
    linkbyproc,
    hardlink,
    exchange,
    count
};

// The run's memory: the facilities the system turned down, the folders
// that refused renames (each held open, so that its identity cannot pass to
// another folder while it is remembered), how long the run's waits for
// what other processes keep locked lasted beyond what a wait may last
// without counting (locks.cpp), the names whose stray temporaries were
// swept, and the causes already told.
struct runmemory {
    bool turneddown[static_cast<int>(facility::count)] = {};
    std::vector<ownedfd> refusingfolders;
    long countedwaitms = 0;
    std::set<std::string> swept;
    std::set<std::string> told;
};

// True where the folder `folder` refused a rename and the removal of the
// temporary name beside it earlier in the run (an append-only folder):
// later writes there go in place at once instead of leaving a temporary
// each time.
bool refusedrenames(int folder);
// Remembers the folder `folder` as one that refused them.
void rememberrefusing(int folder);
runmemory& memory();

bool available(facility f);
void turndown(facility f);

// ---------------------------------------------------------------------------
// Signals and temporaries (temporaries.cpp)
// ---------------------------------------------------------------------------

void ensuresignals();

// Holds the ending signals back for its lifetime (with `all`, every signal
// that can be held back); one that arrives meanwhile is handled when it
// ends.
class signalsheld {
public:
    explicit signalsheld(bool all = false);
    ~signalsheld();
    signalsheld(const signalsheld&) = delete;
    signalsheld& operator=(const signalsheld&) = delete;

private:
    sigset_t old_;
};

// A temporary file in the folder of the target, being written. It owns its
// descriptor and its temporary name: the name is registered where the
// ending signals find it from the moment it exists, and whatever is left of
// the temporary goes when the object does, unless its name was settled.
struct tempfile {
    tempfile() = default;
    ~tempfile();
    tempfile(const tempfile&) = delete;
    tempfile& operator=(const tempfile&) = delete;
    int fd = -1;           // open until it is closed or has its final name
    bool unnamed = false;  // made without a name (O_TMPFILE)
    std::string name;      // its temporary name while it has one (pending)
    int slot = -1;         // where the signal handler finds the name
    int folder = AT_FDCWD; // the folder it is in (not owned)
};

// How many names are drawn at most where each one drawn is taken already
// (another run's temporary): a clash is rare, a hundred in a row means the
// folder refuses every new name in some other way.
const int maxnamedraws = 100;

// A temporary name beside `name`: name.tmp-XXXXXX with six letters or
// digits; and a name for a file set aside for good, name.kept-XXXXXX,
// which no sweep takes.
std::string tempname(const std::string& name);
std::string keptname(const std::string& name);
// Removes the stray temporaries of the entry of `p` in its folder, once per
// name and run.
void sweepstray(const place& p);
// A temporary in the folder of `p` with the mode `mode`: unnamed (only
// where the system has them), or named, pending from the moment it exists.
outcome openunnamed(const place& p, mode_t mode, tempfile& t);
outcome opennamed(const place& p, mode_t mode, tempfile& t);
// Writes `size` bytes of `data` into the open file `fd` from the offset
// `at`.
outcome writeall(int fd, const char* data, size_t size, off_t at);
// Reads what the open file `fd` holds, from where it stands, into `text`,
// at most `most` bytes.
outcome readupto(int fd, size_t most, std::string& text);
outcome closetemp(tempfile& t);
// The temporary name is no longer pending, and stays (renamed, or holding
// what must not be removed).
void settlename(tempfile& t);
void droptemp(tempfile& t);
// Names in the temporary's own folder. An unnamed temporary is linked
// through its descriptor or its entry under /proc (`way`); a named one gets
// a new file's name by a hard link (`bylink`), else by a rename that
// replaces nothing. Exists where something stands under the name.
outcome nameunnamed(tempfile& t, const std::string& name, facility way);
outcome tempnameunnamed(tempfile& t, const std::string& name, facility way);
outcome renametemp(tempfile& t, const std::string& name);
outcome placenamednew(tempfile& t, const std::string& name, bool bylink);

// ---------------------------------------------------------------------------
// Locks (locks.cpp)
// ---------------------------------------------------------------------------

// Repeats `attempt` (0 where it is done, else its errno) while it answers
// that another process keeps what it tries (EWOULDBLOCK), as long as the
// run may still wait for others (see locks.cpp). The errno of the last
// attempt (0: done; EWOULDBLOCK: still kept).
int whilekeptwith(int (*attempt)(void*), void* arg);
template <class Attempt>
int whilekept(Attempt attempt)
{
    return whilekeptwith([](void* a) { return (*static_cast<Attempt*>(a))(); },
                         &attempt);
}

// Takes a flock(2) lock of the open file `fd`, exclusive or shared; `held`
// says whether it was taken. A lock the file system refuses is done
// without it; one another process keeps is locked (`what`: the folder or
// the file).
outcome holdlock(int fd, bool exclusive, filereason what, bool& held);

// The exclusive lock of a folder, held for its lifetime.
class folderlock {
public:
    folderlock() = default;
    folderlock(const folderlock&) = delete;
    folderlock& operator=(const folderlock&) = delete;
    // The folder `folder` (opened O_PATH), opened for reading to lock it.
    outcome take(int folder);
    bool held() const { return held_; }

private:
    ownedfd fd_;
    bool held_ = false;
};

// ---------------------------------------------------------------------------
// The look at a name and the choice of a way (sight.cpp)
// ---------------------------------------------------------------------------

// What stands under a name.
enum class stands { nothing, regular, ownlink, otherslink, other };

// An open descriptor of a file that this run holds locked, closed (and so
// let go) with it.
struct heldfile {
    ownedfd fd;
    bool readable = false; // opened for reading, not only for writing
};

// What a look at a name found: what stands there, and for a regular file
// what the choice of a way reads. The look stops at the first check that
// refuses the write; the later facts then keep their defaults.
struct sight {
    stands what = stands::nothing;
    outcome foldertakesfiles; // may the folder take new files
    outcome writable;         // may the regular file be written
    outcome unprotected;      // not another user's file the system protects
    heldfile held;            // the regular file, held
    bool oldtextread = false; // its text was read whole into `oldtext`
    std::string oldtext;
    bool sametext = false;       // it holds the text to be written already
                                 // (on the disk, where that is asked)
    bool furthernames = false;   // it has further hard links
    bool namesbywriters = false; // and none can have been laid by someone
                                 // who may not write it
    bool showsother = false;     // its file system may show other permissions
                                 // than it stores
    bool folderrefuses = false;  // its folder refused renames in the run
};

// Looks at what stands under the entry of `p` for a write of `text`
// (forced to the disk where `durable`), and holds a regular file found
// there. Changed where the name led elsewhere by the time the file was
// held: the look is to be made anew.
outcome look(place& p, const std::string& text, bool durable, sight& s);

// The ways a write takes.
enum class way {
    nothing,     // the file holds the text already
    create,      // a new file under a missing name
    replacelink, // a new file in the place of a symbolic link
    exchange,    // a new file exchanged with the old one
    rename,      // a new file renamed over the old one
    inplace,     // the old file written in place
    refuse,      // not written, for `why`
};

// A way, with the facilities its steps use.
struct plan {
    way how = way::refuse;
    outcome why;          // refuse: the outcome
    bool unnamed = false; // the temporary is unnamed
    facility linkway =
        facility::linkbydescriptor; // how an unnamed one is named
    bool bylink = true;             // a named one gets a new name by a link
    bool byexchange = true;         // a new file takes the place of another
                                    // by an exchange of names, else a rename
};

// Chooses the way of a write from what the look found and what the system
// turned down in the run; `inexact`: why an exact replacement failed on
// this look (done where none did).
plan choose(const sight& s, const outcome& inexact);

} // namespace files

#endif
