// The parts of the file module that its four files share: what a step
// returns, how a name is looked at, a file's permissions, and the temporary
// file. Only the module's own files include it; the program uses the
// functions declared in foundations/foundations.h.
#ifndef FOUNDATIONS_FILES_FILES_H
#define FOUNDATIONS_FILES_FILES_H

#include "foundations/foundations.h"
#include "foundations/files/testhooks.h"

#include <csignal>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

namespace files {

// ---------------------------------------------------------------------------
// What a step returns
// ---------------------------------------------------------------------------

// Why a step failed: the errno of a system call, or the module's own words
// for a refusal of its own (with the errno behind it, where there is one).
// Both empty: done. `final`: nothing else is tried on that name (a
// replacement that met another file under its temporary name, or that
// changed what stands under the name and could not put it back).
struct cause {
    int err = 0;
    std::string own;
    bool final = false;

    bool failed() const { return err != 0 || !own.empty(); }
    // The system error `e` and nothing else (ENOENT: nothing stands there).
    bool is(int e) const { return own.empty() && err == e; }
};

inline cause done() { return {}; }
inline cause syserror(int e) { return {e, std::string(), false}; }
cause lasterror(); // errno, as it stands
inline cause refusal(std::string words, int detail = 0)
{
    return {detail, std::move(words), false};
}
// The text of a cause: the system's for an errno, the module's own words
// followed by the system's text of the errno behind them.
std::string causetext(const cause& c);

// The words for a name that no longer leads to the file looked at, and
// for one that leads nowhere any more.
extern const char changedwords[];
extern const char removedwords[];

// True where two statuses are of the same file.
inline bool samefile(const struct stat& a, const struct stat& b)
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// ---------------------------------------------------------------------------
// Names (names.cpp)
// ---------------------------------------------------------------------------


// The entry under /proc of the descriptor `fd`, which leads to exactly the
// file it refers to.
struct procpath {
    explicit procpath(int fd);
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
    void reset();
    void foundin(int folder, const std::string& name);
    // A name in its folder as a path, for the steps that only take one
    // (an ACL read where /proc is missing).
    std::string pathof(const std::string& name) const;
    int fd = -1;
    struct stat st {};
    int dir = -1;
    std::string part;
    std::string folder; // the folder part of the name as it was given
};

extern bool forcednoproc; // tests: as on a system without /proc

// True where the entry under /proc of a descriptor could not be used
// (`res` the result of the call through it): /proc is missing.
bool noproc(int res);

// Opens the folder part of `name` (as it is given) into `p`, with the last
// part of the name, without looking in it yet.
cause openfolder(const char* name, pathfd& p);
// Looks at what stands under `p.part` in `p.dir` now, a symbolic link not
// followed (ENOENT: nothing; `p` keeps the folder and the last part, so
// that a file can be made there).
cause lookhere(pathfd& p);
// What `name` leads to, through the trusted links only (see names.cpp).
cause lookfollowing(const char* name, pathfd& p);
// A symbolic link of the effective user or of root.
bool trustedlink(const struct stat& st);
// Opens the regular file `p` refers to, exactly that file, for reading
// (O_RDONLY) or for writing in place (O_WRONLY).
// On an overlay file system, a file copied up as it is opened for writing
// is taken as the file looked at, which `p` then describes.
cause openlooked(pathfd& p, int how, int& fd);
// May the existing regular file `p` be written, replaced or removed.
cause maywrite(const pathfd& p);
// May the folder `dir` receive new files.
cause folderwritable(int dir);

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

// The permissions of the regular file `p` looked at under `name` in its
// folder, read
// without opening it.
cause readpermissions(const pathfd& p, const std::string& name,
                      permissions& out);
// The permissions of the open file `fd`.
cause readpermissions(int fd, permissions& out);
// Gives the open file `fd` the permissions `want`: owner and group, then
// the ACL (or none), then the mode. Done only where the file then has
// exactly them. In two steps for a file still to be written: its owner,
// group and ACL before (a write leaves them), its mode after (a write may
// clear the set-id bits).
cause givepermissions(int fd, const permissions& want);
cause giveownerandacl(int fd, const permissions& want);
cause givemode(int fd, const permissions& want);

// The mode a new file is created with: 0666, as any program's.
const mode_t newfilemode = 0666;
// Gives the new unnamed file `fd` in the folder of `p` the creation mode
// `mode` less the umask, where that folder has no default ACL (older kernels leave the umask out);
// where the folder's default ACL cannot be read, no more than both.
cause giveumask(int fd, const pathfd& p, mode_t mode);
// The creation mode of the regular file that replaces the symbolic link
// `name` in the folder of `p`: 0666, less whatever would open it to someone
// other than the writer more than the file the link leads to; and the bits a new
// file owned by `uid` and `gid` (with named ACL entries where `named`), as
// the file system made it, may have there.
mode_t linkreplacementmode(const char* name, const pathfd& p);
mode_t linkkeep(const char* name, uid_t uid, gid_t gid, bool named);
// The access ACL of the folder of `p` (none where it has none), read as a
// file's is by readpermissions().
cause readfolderacl(const pathfd& p, acl& out);
// The access ACL of the open file `fd` (none where it has none).
cause readacl(int fd, acl& out);

// ---------------------------------------------------------------------------
// Temporaries and the ending signals (temporaries.cpp)
// ---------------------------------------------------------------------------

// What the module remembers in a run: the ways the system turned down,
// the folders that refused renames (each held open, so that its identity
// cannot pass to another folder while it is remembered), the names whose
// stray temporaries were swept, the causes already told, why the last
// public call failed and the way its write took. Tests forget it all
// between cases.
struct runmemory {
    bool turneddown[6] = {};
    std::vector<int> refusingfolders; // O_PATH descriptors
    std::set<std::string> swept;
    std::set<std::string> told;
    cause lastfailure;
    filepath lastpath = filepath::automatic;
    void reset();
};
runmemory& memory();

// Tests: the way chosen, the wait for a lock, names never exchanged.
extern filepath forcedpath;
extern int lockwaitms;
const int defaultlockwaitms = 10000;
extern bool forcednoexchange;

bool maytake(filepath way);
bool unnamedways();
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
// the temporary goes when the object does, unless its name was kept.
struct tempfile {
    tempfile() = default;
    ~tempfile();
    tempfile(const tempfile&) = delete;
    tempfile& operator=(const tempfile&) = delete;
    int fd = -1;          // open until it is closed or has its final name
    bool unnamed = false; // made without a name (O_TMPFILE)
    std::string name;     // its temporary name while it has one (pending)
    int slot = -1;        // where the signal handler finds the name
    int dir = AT_FDCWD;   // the folder it is in (not owned)
};

// A temporary name beside `name`: name.tmp-XXXXXX with six letters or
// digits.
std::string tempname(const std::string& name);
// In the folder of the file `p` describes, beside its name `p.part`.
void sweepstray(const pathfd& p);
cause openunnamed(const pathfd& p, mode_t mode, tempfile& t);
cause opennamed(const pathfd& p, mode_t mode, tempfile& t);
cause writeall(int fd, const std::string& text);
cause closetemp(tempfile& t);
// The temporary name is no longer pending, and stays (renamed, or holding
// what must not be removed).
void keepname(tempfile& t);
void droptemp(tempfile& t);
// Names in the temporary's own folder.
cause nameunnamed(tempfile& t, const std::string& name);
cause tempnameunnamed(tempfile& t, const std::string& name);
cause renametemp(tempfile& t, const std::string& name);
cause placenamednew(tempfile& t, const std::string& name);

// ---------------------------------------------------------------------------
// Locks (locks.cpp)
// ---------------------------------------------------------------------------

// Takes a flock(2) lock of the open file `fd`, exclusive or shared, waiting
// for another holder up to the wait; `held` says whether it was taken. A
// lock the file system refuses is done without it; one kept by another
// holder past the wait is refused.
cause waitforlock(int fd, bool exclusive, bool& held);

// The exclusive lock of a folder, held for its lifetime.
class foldlock {
public:
    foldlock() = default;
    ~foldlock();
    foldlock(const foldlock&) = delete;
    foldlock& operator=(const foldlock&) = delete;
    // The folder `dir` (opened O_PATH), opened for reading to lock it.
    cause take(int dir);
    bool held() const { return held_; }

private:
    int fd_ = -1;
    bool held_ = false;
};

} // namespace files

#endif
