// The permissions a written file has: those of a plain creation for a new
// file, exactly the old file's for a replacement, whether renamed into
// place or written in place.
#include "foundations/files/tests/fixture.h"

namespace {

TEST_P(FileStore, ReplaceKeepsThePermissionBits)
{
    // Each existing mode comes back exactly, 0666 and the set-id and sticky
    // bits included (modes that a new file would not get under this umask),
    // and the temporary file has it before it takes any name (0600 and 0660
    // among the modes).
    for (mode_t mode :
         {0666u, 0644u, 0604u, 0755u, 0660u, 0600u, 06755u, 02664u, 01666u}) {
        put("f", "old\n", mode);
        trap::namings.clear();
        EXPECT_TRUE(filereplace("f", "new text\n", false).ok()) << mode;
        expectway(false);
        EXPECT_EQ(get("f"), "new text\n");
        EXPECT_EQ(modeof("f"), mode);
        expectnamings({mode, ""}, ended::replaced);
    }
    // A new file gets 0666 less the umask.
    ::umask(002);
    EXPECT_TRUE(filereplace("g", "x\n", true).ok());
    expectway(true);
    EXPECT_EQ(modeof("g"), 0664u);
    expectnamings({0664u, ""}, ended::created);
    // Writing what the file already holds leaves it as it is.
    EXPECT_TRUE(filereplace("g", "x\n", true).ok());
    EXPECT_EQ(get("g"), "x\n");
    EXPECT_EQ(testsupport::listDir("."), (std::vector<std::string>{"f", "g"}));
}

// A file system that refuses every change of mode (as a FUSE file system
// can): a file whose temporary has its mode already (a named temporary is
// created 0600, an unnamed one 0644 under the umask 022) is renamed into
// place; any other is written in place. Either way it keeps its mode
// exactly. A file without a write bit stays refused, as ever.
TEST_P(FileStore, ModeThatCannotBeGivenIsKeptByWritingInPlace)
{
    const bool named =
        GetParam() == writeway::named || GetParam() == writeway::namednolink;
    // The way with an unnamed and with a named temporary: R renamed into
    // place, I written in place, - not written.
    struct row {
        mode_t mode;
        char unnamed, named;
    } const rows[] = {
        {0600, 'I', 'R'}, {0644, 'R', 'I'}, {0640, 'I', 'I'},
        {0664, 'I', 'I'}, {0200, 'I', 'I'}, {0444, '-', '-'},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.mode);
        ::unlink("f");
        put("f", "old\n", r.mode);
        const ino_t was = inodeof("f");
        const trap::setting refused(trap::modechange, EPERM);
        const fileoutcome o = filereplace("f", "new\n", false);
        const bool written = o.ok();
        const char way = named ? r.named : r.unnamed;
        EXPECT_EQ(written, way != '-');
        EXPECT_EQ(filecause(o), written ? "" : std::strerror(EACCES));
        EXPECT_EQ(modeof("f"), r.mode);
        if (way == 'R') {
            expectway(false);
            EXPECT_NE(inodeof("f"), was);
        } else if (way == 'I') {
            EXPECT_EQ(trap::lastway(), writeway::inplace);
            EXPECT_EQ(inodeof("f"), was);
        }
        ASSERT_EQ(::chmod("f", 0600), 0);
        EXPECT_EQ(get("f"), written ? "new\n" : "old\n");
    }
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
}

// A written file's permissions are exactly those a plain creation with 0666
// gives in its folder (a new file, a missing name replaced), or the
// replaced file's: mode bits and access ACL, or none where the plain file
// or the old file has none, on every way of writing and whatever the system
// refuses. A replaced file is renamed into place where its temporary can be
// given exactly the old file's permissions, and written in place where the
// system refuses a step of that or fails to read an ACL; a temporary never
// takes a name with other permissions than the file it becomes.
TEST_P(FileStore, PermissionsAreThoseOfAPlainCreationOrOfTheReplacedFile)
{
    // Folders without a default ACL, with one that names a user, and with
    // one that leaves the group and the others out (under the umask 000,
    // which the system then ignores).
    struct folder {
        const char* name;
        std::string defaultacl; // "": none
        mode_t umask;
        trap::perms plain; // what a plain creation gives there
    };
    folder plain{"plain", "", 022, {}};
    folder named{"named", maskedacl(6, 4, 0, {{user, 6, nobody}}), 022, {}};
    folder priv{
        "private",
        aclattr({{userobj, 6, none}, {groupobj, 0, none}, {other, 0, none}}),
        000,
        {}};
    for (folder* f : {&plain, &named, &priv}) {
        ::umask(f->umask);
        ASSERT_EQ(::mkdir(f->name, 0755), 0);
        if (!f->defaultacl.empty() &&
            ::setxattr(f->name, "system.posix_acl_default",
                       f->defaultacl.data(), f->defaultacl.size(), 0) != 0)
            GTEST_SKIP() << "this file system takes no default ACL: "
                         << std::strerror(errno);
        const std::string probe = std::string(f->name) + "/plain";
        const int fd = ::open(probe.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
        ASSERT_GE(fd, 0);
        ::close(fd);
        f->plain = permsof(probe.c_str());
    }
    ASSERT_EQ(plain.plain, (trap::perms{0644u, ""}));
    ASSERT_EQ(named.plain, (trap::perms{0660u, named.defaultacl}));
    ASSERT_EQ(priv.plain, (trap::perms{0600u, ""}));

    // What the system refuses while the file is written.
    struct refusal {
        const char* what;
        int change, read, fdread; // its answer to every change of an ACL,
                                  // every read of one, and every read
                                  // through a descriptor (0: as it does)
        trap::moment once;        // one ACL call that fails
    };
    const refusal nothing{"nothing refused", 0, 0, 0, trap::moment::none};
    const refusal eacces{"every ACL change refused (EACCES)", EACCES, 0, 0,
                         trap::moment::none};
    const refusal eperm{"every ACL change refused (EPERM)", EPERM, 0, 0,
                        trap::moment::none};
    const refusal noacls{"no ACLs kept (EOPNOTSUPP to every ACL call)",
                         EOPNOTSUPP, EOPNOTSUPP, 0, trap::moment::none};
    const refusal fdunreadable{
        "every ACL change refused, the new file's ACL unreadable", EACCES, 0,
        EACCES, trap::moment::none};
    const refusal unreadable{"an ACL read failing once", 0, 0, 0,
                             trap::moment::aclunreadable};
    const refusal refused{"an ACL given failing once", 0, 0, 0,
                          trap::moment::aclrefused};

    // The old layouts, in the order of the ways in a row below, and the
    // file each is laid out as in a folder (three for `unlike`).
    enum { newfile, missing, bare, own, open, kin, unlike, layouts };
    struct {
        const char* what;
        const char* file;
    } const layoutof[layouts] = {
        {"a new file", "new"},
        {"a missing name", "missing"},
        {"0660 without an ACL", "bare"},
        {"its own ACL", "own"},
        {"0666 without an ACL", "open"},
        {"the ACL its folder gives", "kin"},
        {"an ACL unlike the one its folder gives", "unlike"},
    };
    // Per old layout: R renamed into place (a new file: created), I written
    // in place, T renamed where the temporary is unnamed (created with the
    // ACL its folder gives) and in place where it is named (created
    // private, the ACL's mask still to be given), - not tried: a folder
    // without a default ACL gives none to inherit, a file system that keeps
    // no ACLs has neither a default ACL nor a file's own, and a new file
    // made while the read of its folder's default ACL fails does not yet
    // get a plain creation's permissions there.
    struct row {
        const folder* f;
        const refusal* r;
        const char* ways;
    } const rows[] = {
        {&plain, &nothing, "RRRRR--"},
        {&plain, &eacces, "RRRIR--"},
        {&plain, &eperm, "RRRIR--"},
        {&plain, &noacls, "RRR-R--"},
        {&plain, &fdunreadable, "RRIII--"},
        {&plain, &unreadable, "RRIII--"},
        {&plain, &refused, "RRRIR--"},
        {&named, &nothing, "RRRRRRR"},
        {&named, &eacces, "RRIIITI"},
        {&named, &eperm, "RRIIITI"},
        {&named, &fdunreadable, "RRIIIII"},
        {&named, &unreadable, "--IIIII"},
        {&named, &refused, "RRRIRTI"},
        {&priv, &nothing, "RRRRR--"},
        {&priv, &eacces, "RRRIR--"},
        {&priv, &eperm, "RRRIR--"},
        {&priv, &fdunreadable, "RRIII--"},
        {&priv, &unreadable, "--III--"},
        {&priv, &refused, "RRRIR--"},
    };
    // ACLs unlike the one the named folder gives new files in one point
    // each: the owning group's entry, the named user's permissions, who is
    // named.
    const std::string unlikeacls[] = {
        maskedacl(6, 6, 0, {{user, 6, nobody}}),
        maskedacl(6, 4, 0, {{user, 4, nobody}}),
        maskedacl(6, 4, 0, {{user, 6, 1000}}),
    };
    const bool namedtemp = GetParam() == writeway::named ||
                           GetParam() == writeway::namednolink;

    // Lays out the old file `name`: the mode `mode` without an ACL, or the
    // ACL `acl` (its mode follows it), or the ACL its folder gives (`kin`).
    auto lay = [](const std::string& name, mode_t mode, const std::string& acl,
                  bool kin) {
        ::unlink(name.c_str());
        put(name.c_str(), "old\n", 0600);
        if (!acl.empty()) {
            ASSERT_EQ(::setxattr(name.c_str(), "system.posix_acl_access",
                                 acl.data(), acl.size(), 0),
                      0)
                << "this file system takes no ACL: " << std::strerror(errno);
            return;
        }
        if (!kin) {
            ASSERT_TRUE(::removexattr(name.c_str(),
                                      "system.posix_acl_access") == 0 ||
                        errno == ENODATA || errno == EOPNOTSUPP);
        }
        ASSERT_EQ(::chmod(name.c_str(), mode), 0);
    };
    auto arm = [](const refusal& r) {
        trap::aclchange = r.change;
        trap::aclread = r.read;
        trap::aclfdread = r.fdread;
        trap::when = r.once;
    };
    auto disarm = [] {
        trap::aclchange = trap::aclread = trap::aclfdread = 0;
        trap::when = trap::moment::none;
    };

    for (const row& r : rows) {
        ::umask(r.f->umask);
        const std::string in = std::string(r.f->name) + "/";
        for (int l = 0; l < layouts; ++l) {
            if (r.ways[l] == '-') continue;
            const char way =
                r.ways[l] != 'T' ? r.ways[l] : namedtemp ? 'I' : 'R';
            std::vector<std::string> names = {in + layoutof[l].file};
            if (l == unlike) {
                names.clear();
                for (int k = 0; k < 3; ++k)
                    names.push_back(in + layoutof[l].file + std::to_string(k));
            }
            for (size_t k = 0; k < names.size(); ++k) {
                const char* name = names[k].c_str();
                SCOPED_TRACE(std::string(r.f->name) + ", " + r.r->what + ", " +
                             layoutof[l].what + " (" + name + ")");
                ::unlink(name);
                if (l == bare) lay(name, 0660, "", false);
                if (l == own) lay(name, 0, fileacl(), false);
                if (l == open) lay(name, 0666, "", false);
                if (l == kin) {
                    lay(name, 0660, "", true);
                    ASSERT_EQ(accessacl(name), r.f->defaultacl);
                }
                if (l == unlike) lay(name, 0, unlikeacls[k], false);
                if (HasFatalFailure()) return;
                const bool created = l == newfile || l == missing;
                const trap::perms want = created ? r.f->plain : permsof(name);
                const ino_t was = inodeof(name);
                trap::namings.clear();
                arm(*r.r);
                const fileoutcome o =
                    l == newfile ? filecreatenew(name, "new\n", false)
                                 : filereplace(name, "new\n", false);
                const writeway took = trap::took;
                disarm();
                EXPECT_TRUE(wasdone(o));
                EXPECT_EQ(get(name), "new\n");
                EXPECT_EQ(permsof(name), want);
                if (way == 'R') {
                    EXPECT_NE(took, writeway::inplace);
                    expectway(l == newfile || l == missing);
                    if (!created) {
                        EXPECT_NE(inodeof(name), was);
                    }
                    expectnamings(want, created ? ended::created
                                                  : ended::replaced);
                } else {
                    EXPECT_EQ(took, writeway::inplace);
                    EXPECT_EQ(inodeof(name), was);
                    expectnamings(want, ended::inplace);
                }
            }
        }
    }
    // No temporary file is left anywhere.
    for (const folder* f : {&plain, &named, &priv})
        for (const std::string& entry : testsupport::listDir(f->name))
            EXPECT_EQ(entry.find(".tmp-"), std::string::npos)
                << f->name << "/" << entry;
}

// A new file made while every read of its folder's default ACL fails (the
// cells left out above): where the module gives an unnamed temporary its
// mode itself, it takes no bit beyond both a plain creation's mode there and
// the mode the umask gives, whichever of the two the system applied; a
// named temporary, created by its name, has a plain creation's. (Every
// read, not only the first: a write whose way the system turns down makes
// its temporary anew.)
TEST_P(FileStore, NewFileWhereTheDefaultAclCannotBeReadIsNoWider)
{
    struct folderrow {
        const char* name;
        std::string defaultacl;
        mode_t umask;
        mode_t plain; // a plain creation's mode there
    } const rows[] = {
        {"named", maskedacl(6, 4, 0, {{user, 6, nobody}}), 022, 0660},
        {"private",
         aclattr({{userobj, 6, none}, {groupobj, 0, none}, {other, 0, none}}),
         000, 0600},
    };
    for (const folderrow& f : rows) {
        SCOPED_TRACE(f.name);
        ::umask(f.umask);
        ASSERT_EQ(::mkdir(f.name, 0755), 0);
        if (::setxattr(f.name, "system.posix_acl_default", f.defaultacl.data(),
                       f.defaultacl.size(), 0) != 0)
            GTEST_SKIP() << "this file system takes no default ACL: "
                         << std::strerror(errno);
        for (const char* file : {"/new", "/missing"}) {
            const std::string name = f.name + std::string(file);
            const trap::setting unreadable(trap::aclread, EIO);
            EXPECT_TRUE(wasdone(
                file[1] == 'n' ? filecreatenew(name.c_str(), "abc\n", false)
                               : filereplace(name.c_str(), "abc\n", false)));
            const mode_t mode = modeof(name.c_str());
            const writeway took = trap::lastway();
            if (took == writeway::named || took == writeway::namednolink) {
                // Created by its name: the system's plain creation.
                EXPECT_EQ(mode, f.plain) << std::oct << mode;
            } else {
                EXPECT_EQ(mode & ~f.plain, 0u) << std::oct << mode;
                EXPECT_EQ(mode & ~(0666 & ~f.umask), 0u) << std::oct << mode;
            }
            EXPECT_EQ(get(name.c_str()), "abc\n");
        }
    }
    ::umask(022);
}

// A run as root leaves the navigator's files the navigator's: the new file
// takes the old one's owner and group, and keeps the set-id and sticky bits
// (which a change of owner clears) and an ACL of its own. Where the file
// system refuses to give the group, root writes the old file in place,
// which keeps owner, group and mode as a shell's write by root keeps them.
// An ordinary user replaces its own file by rename, group and
// set-group-ID bit kept; root's file of a group that user belongs to is
// written in place and stays root's, with its group and mode.
TEST_P(FileStore, ReplaceKeepsOwnerAndGroup)
{
    if (::geteuid() != 0) GTEST_SKIP() << "changing an owner needs root";
    auto lay = [](const char* name, uid_t uid, gid_t gid, mode_t mode) {
        ::unlink(name);
        put(name, "old\n", 0600);
        ASSERT_EQ(::chown(name, uid, gid), 0);
        ASSERT_EQ(::chmod(name, mode), 0);
    };
    auto expectowned = [](const char* name, uid_t uid, gid_t gid,
                          mode_t mode) {
        struct stat st;
        ASSERT_EQ(::lstat(name, &st), 0);
        EXPECT_EQ(st.st_uid, uid);
        EXPECT_EQ(st.st_gid, gid);
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(get(name), "new\n");
    };
    for (mode_t mode : {0640u, 06755u, 01666u}) {
        SCOPED_TRACE(mode);
        lay("f", nobody, nobody, mode);
        const ino_t was = inodeof("f");
        EXPECT_TRUE(filereplace("f", "new\n", true).ok());
        expectway(false);
        EXPECT_NE(inodeof("f"), was);
        expectowned("f", nobody, nobody, mode);
    }

    // A file system that refuses to change a group: in place, the mode
    // left as the system leaves it at a shell's write by root (which keeps
    // the set-id bits).
    lay("f", nobody, nobody, 06664);
    lay("twin", nobody, nobody, 06664);
    ASSERT_TRUE(shellwrite("twin", "new\n"));
    const ino_t was = inodeof("f");
    {
        const trap::setting refused(trap::groupchange, EPERM);
        EXPECT_TRUE(wasdone(filereplace("f", "new\n", false)));
    }
    EXPECT_EQ(trap::lastway(), writeway::inplace);
    EXPECT_EQ(inodeof("f"), was);
    expectowned("f", nobody, nobody, modeof("twin"));
    EXPECT_EQ(testsupport::listDir("."),
              (std::vector<std::string>{"f", "twin"}));

    // The user nobody, also of the group `crew`, in a folder of its own:
    // root's file of that group (and its twin, written as a shell of that
    // user writes it) and its own file of its own group.
    const gid_t crew = 4242;
    ASSERT_EQ(::chmod(".", 0711), 0);
    ASSERT_EQ(::mkdir("user", 0755), 0);
    ASSERT_EQ(::chown("user", nobody, nobody), 0);
    lay("user/crews", 0, crew, 02664);
    lay("user/crewtwin", 0, crew, 02664);
    lay("user/own", nobody, nobody, 02664);
    const ino_t crews = inodeof("user/crews"), own = inodeof("user/own");
    const int status = inchild(
        [] {
            if (::chdir("user") != 0) return notready;
            int failed = 0;
            if (!filereplace("crews", "new\n", false).ok()) failed |= 1;
            if (!filereplace("own", "new\n", false).ok()) failed |= 2;
            if (!shellwrite("crewtwin", "new\n")) failed |= 4;
            return failed;
        },
        identity{nobody, nobody, {crew}});
    EXPECT_EQ(exitcode(status), 0)
        << "status " << status << " (exit 1: root's file not written, 2: "
        << "its own not written, 4: the twin not written)";
    EXPECT_EQ(inodeof("user/crews"), crews);
    expectowned("user/crews", 0, crew, modeof("user/crewtwin"));
    EXPECT_NE(inodeof("user/own"), own);
    expectowned("user/own", nobody, nobody, 02664);
    EXPECT_EQ(testsupport::listDir("user"),
              (std::vector<std::string>{"crews", "crewtwin", "own"}));

    // An ACL of its own, with the set-group-ID bit.
    ::unlink("f");
    put("f", "old\n", 0600);
    const std::string acl = fileacl();
    if (::setxattr("f", "system.posix_acl_access", acl.data(), acl.size(), 0) !=
        0)
        GTEST_SKIP() << "this file system takes no ACL: "
                     << std::strerror(errno);
    ASSERT_EQ(::chown("f", nobody, nobody), 0);
    ASSERT_EQ(::chmod("f", 02660), 0);
    const trap::perms want = permsof("f");
    ASSERT_EQ(want, (trap::perms{02660u, acl}));
    EXPECT_TRUE(filereplace("f", "new\n", true).ok());
    expectway(false);
    expectowned("f", nobody, nobody, 02660);
    EXPECT_EQ(permsof("f"), want);
}

} // namespace
