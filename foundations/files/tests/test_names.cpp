// The file module's look at names: reading only readable regular files,
// never opening a FIFO or a device, following only trusted links, the walk
// checked against the system's own path resolution, the file looked at
// opened without /proc, and every decision made for the effective ids.
#include "foundations/files/tests/fixture.h"

#include <linux/capability.h>

namespace {

TEST_F(FileNames, ReadsOnlyReadableRegularFiles)
{
    std::string text = "left alone";
    EXPECT_EQ(readof(filereadall("f", text, 100)), readas::missing);
    EXPECT_EQ(text, "");

    put("f", "0123456789", 0644);
    EXPECT_EQ(get("f"), "0123456789");
    EXPECT_EQ(readof(filereadall("f", text, 4)), readas::read);
    EXPECT_EQ(text, "0123");

    // A link to a regular file reads that file.
    ASSERT_EQ(::symlink("f", "link"), 0);
    EXPECT_EQ(get("link"), "0123456789");

    alsoasuser([] {
        std::string t;
        // The mode bits decide, for root too.
        put("noread", "secret", 0200);
        EXPECT_EQ(readof(filereadall("noread", t, 100)), readas::unreadable);
        EXPECT_EQ(t, "");
        // Neither a FIFO, a device, a folder nor a dangling link is read,
        // and none is missing.
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        ASSERT_EQ(::symlink("/dev/zero", "device"), 0);
        ASSERT_EQ(::mkdir("folder", 0755), 0);
        ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
        for (const char* name : {"fifo", "device", "folder", "dangling"})
            EXPECT_EQ(readof(filereadall(name, t, 100)), readas::unreadable) << name;
    });
}

// A FIFO or a device under the name is not even opened: an open would
// release a writer waiting on the FIFO, or do whatever the device does on
// open. The watch sees every open of the node.
TEST_F(FileNames, NeverOpensAFifoOrADevice)
{
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);
    std::vector<const char*> names = {"fifo"};
    if (::geteuid() == 0) {
        ASSERT_EQ(::mknod("device", S_IFCHR | 0666, makedev(1, 3)), 0);
        names.push_back("device");
    }
    for (const char* name : names) {
        int in = ::inotify_init1(IN_NONBLOCK);
        ASSERT_GE(in, 0);
        ASSERT_GE(::inotify_add_watch(in, name, IN_OPEN), 0);
        std::string text;
        EXPECT_EQ(readof(filereadall(name, text, 100)), readas::unreadable);
        EXPECT_FALSE(filereplace(name, "new\n", false).ok());
        EXPECT_FALSE(filecreatenew(name, "new\n", false).ok());
        EXPECT_FALSE(fileremove(name).ok());
        char events[4096];
        EXPECT_LT(::read(in, events, sizeof events), 0) << name << " opened";
        ::close(in);
    }
    if (::geteuid() != 0)
        std::printf("[ note ] device node not tested: needs root\n");
}

// A FIFO exchanged with the file under its name again and again
// (renameat2 RENAME_EXCHANGE by another thread) while the name is read and
// rewritten with what it holds, as root and as the folder's owner: the
// FIFO is never opened, nor replaced. A writer waits on the FIFO all the
// while; its open returns only when someone opens the FIFO for reading, so
// each return is an open.
TEST_F(FileNames, FifoExchangedUnderTheNameIsNeverOpened)
{
    alsoasuser([] {
        const std::string text = "0123456789\n";
        put("rec", text, 0644);
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        ASSERT_EQ(::link("fifo", "swap"), 0); // its name in the exchange
        std::atomic<bool> stop{false};
        std::atomic<int> opens{0};
        std::thread writer([&] {
            for (;;) {
                const int fd = ::open("fifo", O_WRONLY | O_CLOEXEC);
                if (fd < 0 && errno == EINTR) continue;
                if (fd < 0) break;
                ::close(fd);
                if (stop) break;
                ++opens;
            }
        });
        std::thread racer([&] {
            for (int i = 0; i < 2000000 && !stop; ++i)
                ::renameat2(AT_FDCWD, "rec", AT_FDCWD, "swap", RENAME_EXCHANGE);
        });
        std::string got;
        rewrites("rec", {text}, 20000,
                 [&got](const fileoutcome&) { filereadall("rec", got, 100); });
        stop = true;
        racer.join();
        // The last open releases the writer; the flag ends it.
        const int last = ::open("fifo", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        writer.join();
        ::close(last);
        EXPECT_EQ(opens, 0) << "the FIFO was opened";
        struct stat a, b;
        ASSERT_EQ(::lstat("rec", &a), 0);
        ASSERT_EQ(::lstat("swap", &b), 0);
        EXPECT_TRUE((S_ISFIFO(a.st_mode) && S_ISREG(b.st_mode)) ||
                    (S_ISREG(a.st_mode) && S_ISFIFO(b.st_mode)));
    });
}

// Another user's symbolic link anywhere on the way to a file only the
// runner may read (as root: a root-only file): under the name, at the end
// of a chain of the runner's own links, or in the folder part of a link's
// target (relative or absolute), there or further down a chain of folder
// links. None is read through; the runner's own link at the name is
// replaced or removed as any link of the runner's (its target stays as it
// was), another user's is neither. The same chains built of the runner's
// own links are read, and so are those through root's links (a folder link
// of root's on the way, as /home -> var/home, a chain ending in root's link,
// root's link under the name), which the runner may also replace and
// remove. As root the other user is an ordinary one; as that user, a third.
TEST_F(FileNames, AnotherUsersLinkIsNeitherFollowedNorReplaced)
{
    if (::geteuid() != 0) GTEST_SKIP() << "laying another user's link needs root";
    const std::string secret = "1999 12 31\n51 28.654321\n";
    struct chain {
        const char* name;
        bool read;     // read through to the secret
        bool replaced; // the name is the runner's or root's link: replaced
                       // and removed
    };
    const chain chains[] = {
        {"theirs", false, false},   // another user's link to the secret
        {"through", false, true},   // own link -> theirs
        {"viatheirs", false, true}, // own link -> theirdir/rec
        {"viaabs", false, true},    // own link -> /.../theirdir/rec
        {"viachain", false, true},  // own link -> mychain/rec, mychain ->
                                    // theirdir
        {"mine", true, true},       // own link -> secret
        {"viamine", true, true},    // own link -> mydir/rec
        {"viamyabs", true, true},   // own link -> /.../mydir/./rec
        {"roots", true, true},      // root's link -> secret
        {"viaroot", true, true},    // own link -> /.../rootdir/rootrec,
                                    // root's links rootdir -> vault and
                                    // vault/rootrec -> rec
        {"viarootrel", true, true}, // own link -> rootdir/rec
    };
    alsoasuser(
        [&] {
            for (const chain& c : chains) {
                SCOPED_TRACE(c.name);
                std::string got = "left";
                if (c.read) {
                    EXPECT_EQ(get(c.name), secret);
                } else {
                    EXPECT_EQ(readof(filereadall(c.name, got, 100)),
                              readas::unreadable);
                    EXPECT_EQ(got, "");
                }
                EXPECT_EQ(filereplace(c.name, "new\n", false).ok(), c.replaced);
                struct stat st;
                ASSERT_EQ(::lstat(c.name, &st), 0);
                EXPECT_EQ(S_ISREG(st.st_mode), c.replaced);
                if (c.replaced) {
                    EXPECT_EQ(get(c.name), "new\n");
                }
                EXPECT_EQ(fileremove(c.name).ok(), c.replaced);
                EXPECT_EQ(::lstat(c.name, &st) == 0, !c.replaced);
            }
            // Root's link under the name is removed as the runner's own,
            // its target left.
            EXPECT_TRUE(fileremove("rootgone").ok());
            char target[64] = "";
            EXPECT_GT(::readlink("theirs", target, sizeof target - 1), 0);
            EXPECT_STREQ(target, "secret");
            EXPECT_EQ(modeof("secret"), 0600u);
            EXPECT_EQ(get("secret"), secret);
            EXPECT_EQ(get("vault/rec"), secret);
            EXPECT_EQ(modeof("vault/rec"), 0600u);
            EXPECT_EQ(testsupport::listDir("."),
                      (std::vector<std::string>{"mychain", "mydir", "rootdir",
                                                "secret", "theirdir", "theirs",
                                                "vault"}));
        },
        [&](uid_t runner) {
            // Another user than the runner, and not root.
            const uid_t other = runner == 0 ? nobody : nobody - 1;
            char here[4096];
            ASSERT_NE(::getcwd(here, sizeof here), nullptr);
            const std::string abs = here;
            auto owned = [](const char* name, uid_t uid) {
                ASSERT_EQ(::lchown(name, uid, uid), 0) << name;
            };
            auto link = [&](const std::string& to, const char* name,
                            uid_t uid) {
                ASSERT_EQ(::symlink(to.c_str(), name), 0) << name;
                owned(name, uid);
            };
            put("secret", secret, 0600);
            owned("secret", runner);
            ASSERT_EQ(::mkdir("vault", 0700), 0);
            owned("vault", runner);
            put("vault/rec", secret, 0600);
            owned("vault/rec", runner);
            link("secret", "theirs", other);
            link("theirs", "through", runner);
            link("vault", "theirdir", other);
            link("theirdir/rec", "viatheirs", runner);
            link(abs + "/theirdir/rec", "viaabs", runner);
            link("theirdir", "mychain", runner);
            link("mychain/rec", "viachain", runner);
            link("secret", "mine", runner);
            link("vault", "mydir", runner);
            link("mydir/rec", "viamine", runner);
            link(abs + "//mydir/./rec", "viamyabs", runner);
            link("secret", "roots", 0);
            link("secret", "rootgone", 0);
            link("vault", "rootdir", 0);
            link("rec", "vault/rootrec", 0);
            link(abs + "/rootdir/rootrec", "viaroot", runner);
            link("rootdir/rec", "viarootrel", runner);
        });
}

// Where /proc is missing, a file is opened by its name in the folder where
// it was looked at (reached through links into other folders as anywhere),
// with no link followed and without blocking, and read only when it is the
// file looked at; the system's access check is asked of it by its name in
// that folder too.
// Whatever is put in its place between the look and the open is neither
// read nor replaced, and no descriptor is left open: a link to a FIFO
// (another user's, as root) is not followed, so the FIFO is never opened; a
// FIFO itself is opened (the one exception) but never waited on; another
// regular file is not the file looked at.
TEST_F(FileNames, WithoutProcOnlyTheFileLookedAtIsOpened)
{
    struct noproc {
        noproc() { trap::noproc = true; }
        ~noproc() { trap::noproc = false; }
    } const withoutproc;
    alsoasuser(
        [] {
            const bool root = ::geteuid() == 0;
            EXPECT_EQ(get("sub/rec"), "sub\n");
            EXPECT_EQ(get("deep"), "sub\n"); // deep -> subl/rec, subl -> sub
            put("rec", "old\n", 0644);
            EXPECT_TRUE(filereplace("rec", "new\n", false).ok());
            EXPECT_EQ(get("rec"), "new\n");
            EXPECT_TRUE(filereplace("rec", "new\n", false).ok()); // holds it
            // A file that may be written, not read: its ACL read by name.
            put("wo", "old\n", 0200);
            EXPECT_TRUE(filereplace("wo", "new\n", false).ok());
            EXPECT_EQ(modeof("wo"), 0200u);
            ASSERT_EQ(::unlink("wo"), 0);
            // Root's file in the user's folder, beside a writable one of
            // the same name in the working folder (where the suite runs as
            // an ordinary user, it is that user's own).
            struct stat ro;
            ASSERT_EQ(::lstat("sub/ro", &ro), 0);
            const bool mayreplace = root || ro.st_uid == ::geteuid();
            EXPECT_EQ(filereplace("sub/ro", "new\n", false).ok(), mayreplace);
            EXPECT_EQ(get("sub/ro"), mayreplace ? "new\n" : "root's\n");

            ASSERT_EQ(::mkfifo("fifo", 0666), 0);
            const int in = ::inotify_init1(IN_NONBLOCK);
            ASSERT_GE(in, 0);
            ASSERT_GE(::inotify_add_watch(in, "fifo", IN_OPEN), 0);
            enum { linktofifo, fifo, otherfile };
            // What is put there as the file is first opened is looked at
            // anew, as if it had stood there from the start: a read or a
            // write takes another regular file, a write replaces the user's
            // own link (not what it leads to); a FIFO, and another user's
            // link, are refused, the FIFO never opened.
            const std::function<bool()> steps[] = {
                [] {
                    std::string t;
                    return readof(filereadall("rec", t, 100)) == readas::read &&
                           t == "other\n";
                },
                [] { return filereplace("rec", "newer\n", false).ok(); },
            };
            for (int kind : {linktofifo, fifo, otherfile}) {
                for (const auto& step : steps) {
                    SCOPED_TRACE(kind);
                    const bool write = &step == &steps[1];
                    const int taken =
                        kind == otherfile ||
                        (kind == linktofifo && write && !root);
                    put("rec", "old\n", 0644);
                    if (kind == linktofifo) {
                        ASSERT_EQ(::symlink("fifo", "swap"), 0);
                        if (root) {
                            ASSERT_EQ(::lchown("swap", nobody, nobody), 0);
                        }
                    } else if (kind == fifo) {
                        ASSERT_EQ(::mkfifo("swap", 0666), 0);
                    } else {
                        put("swap", "other\n", 0644);
                    }
                    // In a child, which an open that waits would stop.
                    const int status = inchild([&step] {
                        ::alarm(10);
                        trap::action = [] { ::rename("swap", "rec"); };
                        trap::when = trap::moment::beforeopen;
                        const bool done = step();
                        return done ? 1
                               : trap::when != trap::moment::none ? 2
                                                                   : 0;
                    });
                    EXPECT_EQ(exitcode(status), taken)
                        << "status " << status
                        << " (exit 1: read or replaced, 2: no open by name, "
                        << leftopen << ": a descriptor left open)";
                    struct stat st;
                    ASSERT_EQ(::lstat("rec", &st), 0);
                    EXPECT_EQ(S_ISLNK(st.st_mode), kind == linktofifo && !taken);
                    EXPECT_EQ(S_ISFIFO(st.st_mode), kind == fifo);
                    if (kind != fifo && taken) {
                        EXPECT_EQ(get("rec"), write ? "newer\n" : "other\n");
                    }
                    ASSERT_EQ(::unlink("rec"), 0);
                }
            }
            char events[4096];
            EXPECT_LT(::read(in, events, sizeof events), 0)
                << "the FIFO behind the link was opened";
            ::close(in);
        },
        [](uid_t runner) {
            ASSERT_EQ(::mkdir("sub", 0755), 0);
            ASSERT_EQ(::chown("sub", runner, runner), 0);
            put("sub/rec", "sub\n", 0644);
            ASSERT_EQ(::lchown("sub/rec", runner, runner), 0);
            put("sub/ro", "root's\n", 0644);
            put("ro", "writable\n", 0666);
            ASSERT_EQ(::chown("ro", runner, runner), 0);
            ASSERT_EQ(::symlink("sub", "subl"), 0);
            ASSERT_EQ(::lchown("subl", runner, runner), 0);
            ASSERT_EQ(::symlink("subl/rec", "deep"), 0);
            ASSERT_EQ(::lchown("deep", runner, runner), 0);
        });
}

// The walk through the runner's own links reads exactly where the system's
// own path resolution (open(2)) reaches a regular file, the same file, and
// leaves no descriptor open: ".", "..", ".." right after a followed link
// (it leaves the link's target, not the link's folder), repeated slashes, a
// trailing slash on a file, a folder and links to them, an absolute target,
// a path longer than PATH_MAX once its links are expanded, a component
// longer than NAME_MAX, a loop, a file in the middle of a path, and 40 and
// 41 links, folder and file links mixed (the system follows 40).
TEST_F(FileNames, WalkReadsWhatTheSystemOpens)
{
    alsoasuser([] {
        char here[4096];
        ASSERT_NE(::getcwd(here, sizeof here), nullptr);
        ASSERT_EQ(::mkdir("sub", 0755), 0);
        ASSERT_EQ(::mkdir("sub/deep", 0755), 0);
        put("f", "top\n", 0644);
        put("sub/f", "sub\n", 0644);
        put("sub/deep/f", "deep\n", 0644);
        struct lay {
            const char* name;
            std::string target;
        };
        std::string dots; // "././././" ... : 4000 characters
        while (dots.size() < 4000) dots += "./";
        const std::vector<lay> links = {
            {"dl", "sub/deep"},
            {"fl", "f"},
            {"dot", "./sub/./f"},
            {"dotdot", "sub/deep/../f"},
            {"afterlink", "dl/../f"},
            {"slashes", "sub//deep///f"},
            {"fileslash", "f/"},
            {"dirslash", "sub/"},
            {"linkslash", "fl/"},
            {"dirlinkslash", "dl/"},
            {"absolute", std::string(here) + "/sub/deep/f"},
            {"long1", dots + "long2"},
            {"long2", dots + "sub/f"},
            {"longname", std::string(300, 'n')},
            {"loopa", "loopb"},
            {"loopb", "loopa"},
            {"notdir", "f/f"},
            {"d0", "."},
        };
        for (const lay& l : links)
            ASSERT_EQ(::symlink(l.target.c_str(), l.name), 0) << l.name;
        // c1 -> d0/c2 -> ... -> d0/c20 -> fl -> f: 40 links from c1, 41
        // from c0.
        for (int i = 1; i < 20; ++i) {
            const std::string target = "d0/c" + std::to_string(i + 1);
            const std::string name = "c" + std::to_string(i);
            ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
        }
        ASSERT_EQ(::symlink("fl", "c20"), 0);
        ASSERT_EQ(::symlink("c1", "c0"), 0);

        struct row {
            const char* name;
            const char* text; // what is read; "": nothing
        } const rows[] = {
            {"dot", "sub\n"},       {"dotdot", "sub\n"},
            {"afterlink", "sub\n"}, {"slashes", "deep\n"},
            {"fileslash", ""},      {"dirslash", ""},
            {"linkslash", ""},      {"dirlinkslash", ""},
            {"dl/f", "deep\n"},     {"absolute", "deep\n"},
            {"long1", "sub\n"},     {"longname", ""},
            {"loopa", ""},          {"notdir", ""},
            {"c1", "top\n"},        {"c0", ""},
        };
        for (const row& r : rows) {
            SCOPED_TRACE(r.name);
            std::string system;
            const int fd = ::open(r.name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
                char buf[64];
                const ssize_t n = ::read(fd, buf, sizeof buf);
                if (n > 0) system.assign(buf, static_cast<size_t>(n));
            }
            if (fd >= 0) ::close(fd);
            EXPECT_EQ(system, r.text) << "the system reads otherwise";
            std::string got;
            const readas res = readof(filereadall(r.name, got, 100));
            EXPECT_EQ(res == readas::read, !system.empty());
            EXPECT_EQ(got, system);
        }
    });
}

// Every decision is made for the user and groups the process runs as (its
// effective ids), as the system makes each step, with /proc and without. A
// run whose real user is root but whose effective user and group are
// nobody's meets root's 0644 file in nobody's folder as a run that is
// nobody's throughout: neither replaced nor removed. And where only the
// effective user may write (nobody's file in nobody's 0700 folder, the
// real user root without privileges, whom the folder shuts out), the file
// is replaced and removed and a new one created.
TEST_F(FileNames, DecisionsAreTheEffectiveUsers)
{
    if (::geteuid() != 0) GTEST_SKIP() << "changing ids needs root";
    ASSERT_EQ(::chmod(dir.c_str(), 0711), 0);
    ASSERT_EQ(::mkdir("user", 0755), 0);
    ASSERT_EQ(::chown("user", nobody, nobody), 0);
    ASSERT_EQ(::mkdir("mine", 0700), 0);
    ASSERT_EQ(::chown("mine", nobody, nobody), 0);
    struct run {
        const char* what;
        uid_t real;
        bool withproc;
        const char* folder;
        uid_t owner;  // of the file "rec" there
        bool granted; // replaced, removed, a new file created
    } const runs[] = {
        {"real user root", 0, true, "user", 0, false},
        {"nobody", nobody, true, "user", 0, false},
        {"real user root, without /proc", 0, false, "user", 0, false},
        {"nobody, without /proc", nobody, false, "user", 0, false},
        {"real user root without privileges", 0, true, "mine", nobody, true},
        {"real user root without privileges, without /proc", 0, false, "mine",
         nobody, true},
    };
    for (const run& r : runs) {
        SCOPED_TRACE(r.what);
        const std::string rec = std::string(r.folder) + "/rec";
        ::unlink(rec.c_str());
        put(rec.c_str(), "old\n", 0644);
        ASSERT_EQ(::chown(rec.c_str(), r.owner, r.owner), 0);
        const int status = inchild([&r] {
            trap::noproc = !r.withproc;
            bool dropped = ::setgroups(0, nullptr) == 0 &&
                           ::setresgid(r.real, nobody, r.real) == 0 &&
                           ::setresuid(r.real, nobody, r.real) == 0 &&
                           ::chdir(r.folder) == 0;
            if (r.granted) {
                // No capability left: the real user's view (access(2))
                // is then that of an ordinary user, whom the folder
                // refuses.
                __user_cap_header_struct head = {_LINUX_CAPABILITY_VERSION_3,
                                                 0};
                __user_cap_data_struct caps[2] = {};
                dropped = dropped && ::syscall(SYS_capset, &head, caps) == 0 &&
                          ::access(".", W_OK) != 0;
            }
            if (!dropped) return notready;
            int wrong = 0;
            if (filereplace("rec", "new\n", false).ok() != r.granted) wrong |= 1;
            if (fileremove("rec").ok() != r.granted) wrong |= 2;
            if (!filecreatenew("own", "x\n", false).ok()) wrong |= 4;
            return wrong;
        });
        EXPECT_EQ(exitcode(status), 0)
            << "status " << status
            << " (exit 1: replaced or not, 2: removed or not, 4: no file of "
               "its own, "
            << notready << ": the ids not taken)";
        if (r.granted) {
            EXPECT_EQ(modeof(rec.c_str()), 07777u + 1) << "not removed";
        } else {
            EXPECT_EQ(get(rec.c_str()), "old\n");
        }
        EXPECT_EQ(get((std::string(r.folder) + "/own").c_str()), "x\n");
        ::unlink((std::string(r.folder) + "/own").c_str());
    }
}

} // namespace
