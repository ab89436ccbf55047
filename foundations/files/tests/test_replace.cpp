// Replacing a regular file: renamed into place where the new file can be
// given exactly the old one's owner, group, mode and ACL as they stand just
// before the rename, else written in place, so that nobody ends with more
// or less than before; a write in place changes nothing until it can
// finish; a symbolic link is replaced by a file no more open than the one
// it led to.
#include "foundations/files/tests/fixture.h"

namespace {

// A user as the system knows it: ids and further groups.
struct account {
    const char* who;
    uid_t uid;
    gid_t gid;
    std::vector<gid_t> groups;
};

// Owner, group, mode and access ACL of `name`, and its inode.
struct standing {
    uid_t uid = 0;
    gid_t gid = 0;
    trap::perms perms{0, ""};
    ino_t ino = 0;
};
standing standingof(const char* name)
{
    standing s;
    struct stat st;
    if (::lstat(name, &st) != 0) return s;
    s.uid = st.st_uid;
    s.gid = st.st_gid;
    s.perms = permsof(name);
    s.ino = st.st_ino;
    return s;
}

// Lays out `name` holding "old\n" with the owner, group, mode and ACL
// given (none: the file keeps no ACL, whatever its folder's default ACL).
// False where the file system takes no ACL.
bool layout(const char* name, uid_t owner, gid_t group, mode_t mode,
            const std::string& acl)
{
    put(name, "old\n", 0600);
    if (acl.empty()) {
        EXPECT_TRUE(::removexattr(name, "system.posix_acl_access") == 0 ||
                    errno == ENODATA || errno == EOPNOTSUPP);
    } else if (::setxattr(name, "system.posix_acl_access", acl.data(),
                          acl.size(), 0) != 0) {
        return false;
    }
    EXPECT_EQ(::chown(name, owner, group), 0);
    EXPECT_EQ(::chmod(name, mode), 0);
    return true;
}

// What each of `users` may do with `name` (1 read, 2 write), as the
// system answers open(2) for them.
std::vector<int> whomay(const char* name, const std::vector<account>& users)
{
    std::vector<int> may;
    for (const account& a : users)
        may.push_back(mayopen(name, a.uid, a.gid, a.groups));
    return may;
}

const uid_t stranger = 4002; // another user, the owner of others' files
const gid_t theirs = 5000;   // their group
const uid_t writer = 4001;   // the user who runs the program
const gid_t crew = 4242;     // the writer's further group

// The old file's layout, who writes it, what the system refuses meanwhile,
// and whether the new content arrives by rename (a new file) or in place.
struct replacerow {
    const char* what;
    uid_t owner;
    gid_t group;
    mode_t mode;
    std::string acl; // the old file's own ("": none)
    bool byroot;     // root writes it, else `writer`
    std::vector<gid_t> writergroups;
    bool sticky;            // in root's sticky folder, else the writer's own
    std::string defaultacl; // the folder's ("": none)
    int ownerchange, groupchange, aclchange, modechange; // refusals
    bool renamed;
};

// Each row is written by the program and, side by side, by a shell's
// `echo new > twin` (open with O_TRUNC, write) as the same user: the file
// is written, and its owner, group, mode and ACL, and what the old owner, a
// member of the old group, a member of the writer's group, a named user
// and anyone else may open it for, are the same before and after, and the
// same as the twin's. Where the new file can be given exactly all of them
// it is a new file (a new inode), else the old one written in place.
TEST_F(FileNames, ReplacedExactlyElseWrittenInPlace)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "laying out owners and groups needs root";
    const gid_t other = 4244; // a group the writer is not of
    const std::vector<gid_t> plain = {crew};
    const std::string namesone = maskedacl(6, 6, 4, {{user, 4, 1}});
    const std::string ownacl = maskedacl(6, 0, 0, {{user, 6, 1000}});
    const std::string namesuser = maskedacl(6, 6, 0, {{user, 6, 5003}});
    const std::string namesowner = maskedacl(4, 6, 0, {{user, 6, stranger}});
    const std::string namesnobody = maskedacl(6, 4, 0, {{user, 6, 5005}});
    const gid_t guests = 5200; // a named group
    const std::string shutsgroups =
        maskedacl(6, 0, 4, {{namedgroup, 0, guests}});
    const std::string shutsguests =
        maskedacl(6, 6, 4, {{namedgroup, 0, guests}});
    const std::string ownersgroup =
        maskedacl(4, 6, 0, {{namedgroup, 6, guests}});
    const std::vector<replacerow> rows = {
        {"another user's 0466, the writer among the others", stranger, theirs,
         0466, "", false, plain, false, "", 0, 0, 0, 0, false},
        {"another user's 0066", stranger, theirs, 0066, "", false, plain,
         false, "", 0, 0, 0, 0, false},
        {"another user's 0262, the writer of its group", stranger, theirs,
         0262, "", false, {crew, theirs}, false, "", 0, 0, 0, 0, false},
        {"root, where chown and chgrp are refused", stranger, theirs, 0640, "",
         true, plain, false, "", EPERM, EPERM, 0, 0, false},
        {"its group not the writer's, with an ACL", writer, theirs, 0664,
         namesone, false, plain, false, "", 0, 0, 0, 0, false},
        {"its own ACL, where ACL changes are refused", writer, writer, 0660,
         ownacl, false, plain, false, "", 0, 0, EACCES, 0, false},
        {"0660 in a folder whose default ACL names a user, ACL changes "
         "refused",
         writer, writer, 0660, "", false, plain, false, namesnobody, 0, 0,
         EACCES, 0, false},
        {"0600 where chmod is refused", writer, writer, 0600, "", false, plain,
         false, "", 0, 0, 0, EPERM, false},
        {"0640 where chmod is refused", writer, writer, 0640, "", false, plain,
         false, "", 0, 0, 0, EPERM, false},
        {"0200 where chmod is refused", writer, writer, 0200, "", false, plain,
         false, "", 0, 0, 0, EPERM, false},
        {"0600 where chmod is ignored", writer, writer, 0600, "", false, plain,
         false, "", 0, 0, 0, -1, false},
        {"another user's 0666 in a sticky folder", stranger, theirs, 0666, "",
         false, plain, true, "", 0, 0, 0, 0, false},
        {"its group not the writer's, 0664", writer, other, 0664, "", false,
         plain, false, "", 0, 0, 0, 0, false},
        {"its group not the writer's, 0620", writer, other, 0620, "", false,
         plain, false, "", 0, 0, 0, 0, false},
        {"its group not the writer's, 02664", writer, other, 02664, "", false,
         plain, false, "", 0, 0, 0, 0, false},
        {"its group not the writer's, a named user", writer, other, 0660,
         namesuser, false, plain, false, "", 0, 0, 0, 0, false},
        {"its group not the writer's, shutting out its group and a named one",
         writer, other, 0664, shutsgroups, false, plain, false, "", 0, 0, 0,
         0, false},
        {"its group not the writer's, shutting out a named group", writer,
         other, 0664, shutsguests, false, plain, false, "", 0, 0, 0, 0, false},
        {"another user's, of the writer's group, 0664", stranger, crew, 0664,
         "", false, plain, false, "", 0, 0, 0, 0, false},
        {"another user's, of the writer's group, 04666", stranger, crew, 04666,
         "", false, plain, false, "", 0, 0, 0, 0, false},
        {"another user's, of the writer's group, naming a group", stranger,
         crew, 0460, ownersgroup, false, plain, false, "", 0, 0, 0, 0, false},
        {"another user's, of the writer's group, naming its owner", stranger,
         crew, 0460, namesowner, false, plain, false, "", 0, 0, 0, 0, false},
        {"another user's 0646", stranger, other, 0646, "", false, plain, false,
         "", 0, 0, 0, 0, false},
        {"the writer's own", writer, writer, 0644, "", false, plain, false, "",
         0, 0, 0, 0, true},
        {"the writer's own, of its further group, 02664", writer, crew, 02664,
         "", false, plain, false, "", 0, 0, 0, 0, true},
        {"the writer's own, with an ACL, in a default-ACL folder", writer,
         writer, 0660, ownacl, false, plain, false, namesnobody, 0, 0, 0, 0,
         true},
        {"root, another user's", stranger, theirs, 0640, "", true, plain,
         false, "", 0, 0, 0, 0, true},
        {"root, another user's 06755 with an ACL", stranger, theirs, 06755,
         namesone, true, plain, false, "", 0, 0, 0, 0, true},
    };
    ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
    int skipped = 0;
    for (size_t k = 0; k < rows.size(); ++k) {
        const replacerow& r = rows[k];
        SCOPED_TRACE(r.what);
        const std::string folder = "f" + std::to_string(k);
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        if (r.sticky) {
            ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
        } else {
            ASSERT_EQ(::chown(folder.c_str(), writer, writer), 0);
        }
        if (!r.defaultacl.empty() &&
            ::setxattr(folder.c_str(), "system.posix_acl_default",
                       r.defaultacl.data(), r.defaultacl.size(), 0) != 0) {
            ++skipped;
            continue;
        }
        const std::string rec = folder + "/rec", twin = folder + "/twin";
        if (!layout(rec.c_str(), r.owner, r.group, r.mode, r.acl) ||
            !layout(twin.c_str(), r.owner, r.group, r.mode, r.acl)) {
            ++skipped;
            continue;
        }
        const std::vector<account> users = {
            {"the old owner", r.owner, 5004, {}},
            {"a member of the old group", 5001, 5001, {r.group}},
            {"a member of the writer's group", 5002, writer, {}},
            {"a named user", 1, 1, {}},
            {"a member of the writer's and a named group", 5007, writer,
             {guests}},
            {"anyone else", 5005, 5005, {}},
        };
        const standing was = standingof(rec.c_str());
        const std::vector<int> before = whomay(rec.c_str(), users);

        std::optional<identity> as;
        if (!r.byroot) as = identity{writer, writer, r.writergroups};
        const int status = inchild(
            [&] {
                // Without the system's protection of files in sticky
                // folders (the sticky row is about the rename it refuses).
                trap::protectedregular = 0;
                trap::ownerchange = r.ownerchange;
                trap::groupchange = r.groupchange;
                trap::aclchange = r.aclchange;
                trap::modechange = r.modechange;
                if (::chdir(folder.c_str()) != 0) return notready;
                int failed = 0;
                if (!filereplace("rec", "new\n", false).ok()) failed |= 1;
                if ((trap::lastway() == writeway::inplace) == r.renamed)
                    failed |= 2;
                const int fd = ::open("twin", O_WRONLY | O_TRUNC | O_CLOEXEC);
                if (fd < 0 || ::write(fd, "new\n", 4) != 4) failed |= 4;
                if (fd >= 0) ::close(fd);
                return failed;
            },
            as);
        EXPECT_EQ(exitcode(status), 0)
            << "status " << status << " (exit 1: not written, 2: "
            << (r.renamed ? "written in place" : "renamed")
            << ", 4: the shell's write failed, " << leftopen
            << ": a descriptor left open)";
        // Read as root, whatever the mode bits say.
        EXPECT_EQ(testsupport::readText(rec), "new\n");
        EXPECT_EQ(testsupport::readText(twin), "new\n");
        const standing now = standingof(rec.c_str());
        const standing shell = standingof(twin.c_str());
        EXPECT_EQ(now.uid, was.uid);
        EXPECT_EQ(now.gid, was.gid);
        EXPECT_EQ(now.uid, shell.uid);
        EXPECT_EQ(now.gid, shell.gid);
        EXPECT_EQ(now.perms, shell.perms);
        // The system clears the set-id bits of a file another user writes.
        EXPECT_EQ(now.perms.mode | 06000, was.perms.mode | 06000);
        EXPECT_EQ(now.perms.acl, was.perms.acl);
        EXPECT_EQ(now.ino != was.ino, r.renamed);
        const std::vector<int> after = whomay(rec.c_str(), users);
        const std::vector<int> twinafter = whomay(twin.c_str(), users);
        for (size_t u = 0; u < users.size(); ++u) {
            EXPECT_EQ(after[u], before[u]) << users[u].who;
            EXPECT_EQ(after[u], twinafter[u]) << users[u].who;
        }
        EXPECT_EQ(testsupport::listDir(folder),
                  (std::vector<std::string>{"rec", "twin"}));
    }
    if (skipped != 0)
        GTEST_SKIP() << skipped
                     << " rows with an ACL not run: this file system takes "
                        "no ACL";
}

// The file written in place: the only way left where the folder takes no
// new file, as root and as an ordinary user.
class InPlace : public FileNames {
protected:
    void SetUp() override
    {
        FileNames::SetUp();
        put("rec", std::string(1 << 20, 'o'), 0644);
        ASSERT_EQ(::chmod(".", 0555), 0);
    }
    void TearDown() override
    {
        ::chmod(".", 0755);
        FileNames::TearDown();
    }
};

// An ending signal while the file is written in place, at the worst
// moment (the new text written over the old and its length not yet set),
// whether it is one of the ending signals or another that ends a process
// (the CPU limit's, a profiler's, a real-time one): it ends the process
// once the write is whole.
TEST_F(InPlace, SignalMidwayEndsTheProcessOnceTheWriteIsWhole)
{
    const std::string oldtext(1 << 20, 'o');
    const std::string newtext(1 << 19, 'n');
    for (int sig : {SIGTERM, SIGPROF, SIGXCPU, SIGRTMIN}) {
        SCOPED_TRACE(sig);
        put("rec", oldtext, 0644);
        const int status =
            replacedwithtrap("rec", newtext, trap::moment::midwrite, sig);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
        const std::string now = get("rec");
        EXPECT_TRUE(now == newtext) << now.size() << " bytes, not the new text";
    }
}

// A change made to the old file while the new content is being written, or
// at the last moment before the new file takes its place (its mode, an ACL
// entry, its owner), is what the new file gets.
TEST_P(FileStore, ChangeMadeMeanwhileIsKept)
{
    const std::string two =
        maskedacl(6, 4, 0, {{user, 6, 1000}, {user, 4, 1001}});
    const std::string one = maskedacl(6, 4, 0, {{user, 4, 1001}});
    struct changerow {
        const char* what;
        mode_t mode;
        std::string acl;
        std::function<void()> change;
        bool needsroot;
    } const rows[] = {
        {"chmod 600", 0644, "", [] { ::chmod("rec", 0600); }, false},
        {"an ACL entry removed", 0640, two,
         [one] {
             ::setxattr("rec", "system.posix_acl_access", one.data(),
                        one.size(), 0);
         },
         false},
        {"chown to another user", 0644, "",
         [] { ::chown("rec", nobody, nobody); }, true},
    };
    for (const changerow& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.needsroot && ::geteuid() != 0) continue;
        for (std::function<void()>* when : {&trap::onwrite, &trap::onexchange}) {
        SCOPED_TRACE(when == &trap::onwrite ? "while the text is written"
                                            : "just before the exchange");
        ::unlink("rec");
        put("rec", "old\n", 0600);
        if (!r.acl.empty() &&
            ::setxattr("rec", "system.posix_acl_access", r.acl.data(),
                       r.acl.size(), 0) != 0)
            GTEST_SKIP() << "this file system takes no ACL";
        ASSERT_EQ(::chmod("rec", r.mode), 0);
        r.change();
        const standing want = standingof("rec");
        // Undo the change, to make it again while the module writes.
        ::unlink("rec");
        put("rec", "old\n", 0600);
        if (!r.acl.empty()) {
            ASSERT_EQ(::setxattr("rec", "system.posix_acl_access",
                                 r.acl.data(), r.acl.size(), 0),
                      0);
        }
        ASSERT_EQ(::chmod("rec", r.mode), 0);
        const standing was = standingof("rec");
        ASSERT_FALSE(was.perms == want.perms && was.uid == want.uid);
        const trap::setting armed(*when, r.change);
        EXPECT_TRUE(wasdone(filereplace("rec", "new\n", false)));
        EXPECT_FALSE(*when) << "the change was never made";
        expectway(false);
        const standing now = standingof("rec");
        EXPECT_EQ(get("rec"), "new\n");
        EXPECT_EQ(now.perms, want.perms);
        EXPECT_EQ(now.uid, want.uid);
        EXPECT_EQ(now.gid, want.gid);
        EXPECT_NE(now.ino, was.ino);
        }
    }
}

// The user's own symbolic link is replaced by a regular file that nobody
// but the writer may open for more than the file the link led to, and for
// no more than a new file: the system's answer for a member of the
// target's group, a named user and anyone else, on the target before and
// on the new file after.
TEST_P(FileStore, ReplacedLinkOpensNoMoreThanItsTarget)
{
    const gid_t mine = ::getegid();
    const gid_t another = 5000;
    const bool root = ::geteuid() == 0;
    struct linkrow {
        const char* what;
        mode_t target; // 0: the link leads nowhere
        bool othergroup;
        std::string acl;
        mode_t umask;
        mode_t after;
    } const rows[] = {
        {"0600", 0600, false, "", 022, 0600},
        {"0644", 0644, false, "", 022, 0644},
        {"0640 of the writer's group", 0640, false, "", 022, 0640},
        {"0640 of another group", 0640, true, "", 022, 0600},
        {"0664 under umask 002", 0664, false, "", 002, 0664},
        {"0666 under umask 022", 0666, false, "", 022, 0644},
        {"0604", 0604, false, "", 022, 0604},
        {"0644 shutting out a named user", 0644, false,
         maskedacl(6, 4, 4, {{user, 0, 5005}}), 022, 0600},
        {"nowhere", 0, false, "", 022, 0644},
    };
    for (const linkrow& r : rows) {
        SCOPED_TRACE(r.what);
        if (r.othergroup && !root) continue;
        ::unlink("rec");
        ::unlink("target");
        ::umask(r.umask);
        ASSERT_EQ(::symlink("target", "rec"), 0);
        const std::vector<account> users = {
            {"a member of the target's group", 5001, 5001,
             {r.othergroup ? another : mine}},
            {"a named user", 5005, 5005, {}},
            {"anyone else", 5006, 5006, {}},
        };
        std::vector<int> before(users.size(), 0);
        if (r.target != 0) {
            put("target", "secret\n", 0600);
            if (!r.acl.empty() &&
                ::setxattr("target", "system.posix_acl_access", r.acl.data(),
                           r.acl.size(), 0) != 0)
                GTEST_SKIP() << "this file system takes no ACL";
            if (r.othergroup) {
                ASSERT_EQ(::chown("target", 0, another), 0);
            }
            ASSERT_EQ(::chmod("target", r.target), 0);
            if (root) before = whomay("target", users);
        }
        EXPECT_TRUE(wasdone(filereplace("rec", "new\n", false)));
        EXPECT_EQ(modeof("rec"), r.after);
        EXPECT_EQ(get("rec"), "new\n");
        if (r.target != 0) {
            EXPECT_EQ(get("target"), "secret\n");
            if (root) {
                const std::vector<int> after = whomay("rec", users);
                for (size_t u = 0; u < users.size(); ++u)
                    EXPECT_EQ(after[u] & ~before[u], 0) << users[u].who;
            }
        }
    }
    ::umask(022);
}

// Another user's file in a sticky folder that anyone may write: where the
// system protects such files (fs.protected_regular), the write is refused
// as a shell's redirection is, for root as well; the folder owner's files,
// the writer's own and any file where the protection is off are written.
TEST_F(FileNames, ProtectedFileInAStickyFolderIsRefusedAsByTheShell)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "laying out another user's file needs root";
    ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
    ASSERT_EQ(::mkdir("shared", 01777), 0);
    ASSERT_EQ(::chmod("shared", 01777), 0);
    struct row {
        const char* what;
        uid_t owner;  // of the file
        bool byroot;  // else `writer` writes
        int level;    // fs.protected_regular (-2: cannot be read)
        bool written;
    } const rows[] = {
        {"another user's, protected", stranger, false, 1, false},
        {"another user's, protected, by root", stranger, true, 1, false},
        {"another user's, unprotected", stranger, false, 0, true},
        {"the folder owner's, protected", 0, false, 2, true},
        {"the writer's own, protected", writer, false, 2, true},
        // Where the setting cannot be read, it is taken as set.
        {"another user's, without /proc", stranger, false, -2, false},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        ::unlink("shared/rec");
        ASSERT_TRUE(layout("shared/rec", r.owner, r.owner, 0666, ""));
        std::optional<identity> as;
        if (!r.byroot) as = identity{writer, writer, {}};
        const int status = inchild(
            [&r] {
                if (r.level == -2)
                    trap::noproc = true;
                else
                    trap::protectedregular = r.level;
                if (::chdir("shared") != 0) return notready;
                const fileoutcome o = filereplace("rec", "new\n", false);
                const bool written = o.ok();
                const std::string cause = filecause(o);
                return written == r.written &&
                               cause ==
                                   (r.written ? "" : std::strerror(EACCES))
                           ? 0
                           : 1;
            },
            as);
        EXPECT_EQ(exitcode(status), 0) << status;
        EXPECT_EQ(testsupport::readText("shared/rec"),
                  r.written ? "new\n" : "old\n");
    }
}

// A file put under the name meanwhile, while the new content is written or
// just before the new file takes the place of what stood there at the look
// (a file, the user's link, or nothing), is not replaced: it stays under
// the name, untouched, for its content is the user's, not what was looked
// at; a link's target stays as it was.
TEST_P(FileStore, FilePutInItsPlaceMeanwhileIsLeftAlone)
{
    enum class stood { file, link, nothing };
    struct row {
        const char* what;
        stood before;
        std::function<void()>* when;
    } const rows[] = {
        {"a file, while the text is written", stood::file, &trap::onwrite},
        {"a file, just before the exchange", stood::file, &trap::onexchange},
        {"a link, while the text is written", stood::link, &trap::onwrite},
        {"a link, just before the exchange", stood::link, &trap::onexchange},
        {"nothing, while the text is written", stood::nothing,
         &trap::onwrite},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.what);
        for (const std::string& n : testsupport::listDir("."))
            ASSERT_EQ(::unlink(n.c_str()), 0) << n;
        if (r.before == stood::file) put("rec", "old\n", 0644);
        if (r.before == stood::link) {
            put("target", "secret\n", 0600);
            ASSERT_EQ(::symlink("target", "rec"), 0);
        }
        if (r.before != stood::nothing) put("moved", "someone's\n", 0600);
        const trap::setting armed(*r.when, [&r] {
            if (r.before == stood::nothing) {
                put("rec", "someone's\n", 0600);
            } else {
                ASSERT_EQ(::rename("moved", "rec"), 0);
            }
        });
        const fileoutcome o = filereplace("rec", "new\n", false);
        EXPECT_FALSE(*r.when) << "no file was put there";
        EXPECT_EQ(o.kind, filekind::changed);
        EXPECT_EQ(filecause(o), "another file was put in its place meanwhile");
        EXPECT_EQ(get("rec"), "someone's\n");
        EXPECT_EQ(modeof("rec"), 0600u);
        if (r.before == stood::link) {
            EXPECT_EQ(get("target"), "secret\n");
            EXPECT_EQ(testsupport::listDir("."),
                      (std::vector<std::string>{"rec", "target"}));
        } else {
            EXPECT_EQ(testsupport::listDir("."),
                      std::vector<std::string>{"rec"});
        }
    }
}

// A file system that gives a new file another group than the process's
// own (a folder of another group on a file system mounted with grpid): the
// file that replaces a link is narrowed for the group it really got, so
// that group's members may not read what only the target's group could.
TEST_P(FileStore, ReplacedLinkIsNarrowedForTheGroupItReallyGets)
{
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file a group needs root";
    put("target", "secret\n", 0640);
    ASSERT_EQ(::symlink("target", "rec"), 0);
    trap::createdgroup = 5000;
    EXPECT_TRUE(wasdone(filereplace("rec", "new\n", false)));
    struct stat st;
    ASSERT_EQ(::lstat("rec", &st), 0);
    EXPECT_EQ(st.st_gid, 5000u);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(mayopen("rec", 5001, 5001, {5000}), 0);
    EXPECT_EQ(get("rec"), "new\n");
}

} // namespace

namespace {

// The user's own file where a rename would part it from its other names or
// could not keep what the file system stores (FUSE, NFS, SMB/CIFS and 9p
// may show owners, modes and ACLs other than they store): written in place,
// every name of it holding the new text.
TEST_F(FileNames, OwnFileIsWrittenInPlaceWhereARenameCouldNotKeepIt)
{
    put("rec", "old\n", 0640);
    ASSERT_EQ(::link("rec", "other"), 0);
    const ino_t ino = standingof("rec").ino;
    EXPECT_TRUE(wasdone(filereplace("rec", "new\n", false)));
    EXPECT_EQ(trap::lastway(), writeway::inplace);
    EXPECT_EQ(get("other"), "new\n");
    EXPECT_EQ(standingof("rec").ino, ino);
    ASSERT_EQ(::unlink("other"), 0);

    {
        const trap::setting onfuse(trap::fuse, true);
        EXPECT_TRUE(wasdone(filereplace("rec", "newer\n", false)));
        EXPECT_EQ(trap::lastway(), writeway::inplace);
    }
    EXPECT_EQ(get("rec"), "newer\n");
    // NFS, SMB/CIFS and 9p keep permissions a POSIX ACL need not show.
    for (unsigned long magic : {0x6969ul, 0x517Bul, 0xFF534D42ul, 0xFE534D42ul,
                                0x01021997ul}) {
        SCOPED_TRACE(magic);
        const trap::setting onnetwork(trap::fsmagic, magic);
        EXPECT_TRUE(wasdone(filereplace("rec", std::to_string(magic) + "\n", false)));
        EXPECT_EQ(trap::lastway(), writeway::inplace);
    }
    EXPECT_EQ(standingof("rec").ino, ino);
    EXPECT_EQ(modeof("rec"), 0640u);
    // Elsewhere a new file again.
    EXPECT_TRUE(filereplace("rec", "newest\n", false).ok());
    EXPECT_NE(trap::lastway(), writeway::inplace);
    EXPECT_NE(standingof("rec").ino, ino);
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"rec"});
}

// A named temporary that the file system makes more open than asked (as a
// FUSE file system that creates every file a+rw) is removed before anything
// is written to it, and the file is written in place instead.
TEST_F(FileNames, NamedTemporaryMoreOpenThanAskedNeverHoldsTheText)
{
    put("rec", "old\n", 0600);
    trap::namings.clear();
    trap::forced = writeway::named;
    trap::createdas = 0666;
    EXPECT_TRUE(wasdone(filereplace("rec", "secret\n", false)));
    EXPECT_EQ(trap::lastway(), writeway::inplace);
    EXPECT_EQ(modeof("rec"), 0600u);
    EXPECT_EQ(get("rec"), "secret\n");
    for (const trap::naming& n : trap::namings)
        EXPECT_EQ(n.got.mode, 0666u) << "a temporary was named otherwise";
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"rec"});
}

// A folder that takes new names but refuses renames and removals (an
// append-only folder): the first write leaves the temporary it could not
// remove and writes the file in place; later writes in the run go in place
// at once and leave nothing more.
TEST_F(FileNames, FolderRefusingRenamesGetsNoMoreTemporaries)
{
    if (::geteuid() != 0) GTEST_SKIP() << "an append-only folder needs root";
    ASSERT_EQ(::mkdir("shut", 0755), 0);
    put("shut/rec", "old\n", 0644);
    const int dirfd = ::open("shut", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(dirfd, 0);
    int flags = 0;
    if (::ioctl(dirfd, FS_IOC_GETFLAGS, &flags) != 0) {
        ::close(dirfd);
        GTEST_SKIP() << "this file system keeps no file flags";
    }
    const int was = flags;
    flags |= FS_APPEND_FL;
    if (::ioctl(dirfd, FS_IOC_SETFLAGS, &flags) != 0) {
        ::close(dirfd);
        GTEST_SKIP() << "this file system takes no append-only folder";
    }
    std::vector<std::string> names[3];
    for (int k = 0; k < 3; ++k) {
        EXPECT_TRUE(wasdone(filereplace("shut/rec", "new " + std::to_string(k) + "\n",
                                false)));
        EXPECT_EQ(trap::lastway(), writeway::inplace);
        names[k] = testsupport::listDir("shut");
    }
    ::ioctl(dirfd, FS_IOC_SETFLAGS, &was);
    ::close(dirfd);
    EXPECT_EQ(get("shut/rec"), "new 2\n");
    EXPECT_LE(names[0].size(), 2u);
    EXPECT_EQ(names[1], names[0]);
    EXPECT_EQ(names[2], names[0]);
}

// A full disk on a file system that cannot reserve space: what goes beyond
// the old end is written first, so the old content stays whole (a file too
// large for its text to be kept for a rewrite).
TEST_F(InPlace, FullDiskWithoutReservationLeavesTheOldContentWhole)
{
    const std::string oldtext((1 << 20) + 4096, 'o');
    put("rec", oldtext, 0644);
    trap::reserving = EOPNOTSUPP;
    trap::fullfrom = static_cast<long long>(oldtext.size()) + 100;
    const fileoutcome o = filereplace("rec", std::string(1 << 21, 'n'), false);
    EXPECT_EQ(o.kind, filekind::failed);
    EXPECT_EQ(filecause(o), std::strerror(ENOSPC));
    const std::string now = testsupport::readText("rec");
    EXPECT_TRUE(now == oldtext) << "the old content changed: " << now.size()
                                << " bytes";
}

// The moments around the exchange of names: a signal of any kind that
// arrives while a file moved in meanwhile is under the temporary name waits
// until it is back under its own name, and nothing is left behind; an old
// file that someone removes just after the exchange leaves the new file
// standing, written.
TEST_F(FileNames, ExchangeOfNamesEndsWhole)
{
    if (!emptypathlinks() && ::geteuid() != 0)
        GTEST_SKIP() << "needs a way to name an unnamed temporary";
    put("rec", "old\n", 0644);
    put("moved", "someone's\n", 0600);
    const int status = inchild([] {
        startsignals();
        ::signal(SIGPROF, SIG_DFL);
        trap::onexchange = [] {
            ::rename("moved", "rec");
            ::raise(SIGPROF);
        };
        filereplace("rec", "new\n", false).ok();
        return 0;
    });
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPROF) << status;
    EXPECT_EQ(get("rec"), "someone's\n");
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"rec"});

    put("rec", "old\n", 0644);
    trap::afterexchange = [] {
        for (const std::string& n : testsupport::listDir("."))
            if (n != "rec") ::unlink(n.c_str());
    };
    EXPECT_TRUE(wasdone(filereplace("rec", "new\n", false)));
    EXPECT_FALSE(trap::afterexchange) << "no exchange was made";
    EXPECT_EQ(get("rec"), "new\n");
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"rec"});
}

} // namespace
