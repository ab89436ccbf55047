// Runs that write the same file at once, locks held by others, files with
// further hard links, and every outcome of an exchange of names said as it
// stands.
#include "foundations/files/tests/fixture.h"

#include <sys/file.h>
#include <sys/mount.h>

namespace {

class Runs : public FileNames {
protected:
    // The names in the folder that hold a temporary of the module.
    static int temporaries(const char* folder = ".")
    {
        int n = 0;
        for (const std::string& e : testsupport::listDir(folder))
            if (e.find(".tmp-") != std::string::npos) ++n;
        return n;
    }
};

// Two or three runs rewrite the same file over and over while another
// reads it: each write is done, whole, one after the other; the last one
// stands; a read returns one text whole; no temporary is left. By exchange
// of names (the user's own file) and in place (a way forced here; another
// user's file that the user may write, where the suite runs as root).
TEST_F(Runs, EachWriteWholeTheLastStandsNothingLeftBehind)
{
    struct row {
        const char* name;
        writeway way;
        bool asuser; // another user's 0666 file in a folder anyone may write
        int writers;
    };
    const row rows[] = {
        {"exchange, two", writeway::automatic, false, 2},
        {"exchange, three", writeway::automatic, false, 3},
        {"in place, two", writeway::inplace, false, 2},
        {"in place, three", writeway::inplace, false, 3},
        {"another user's file, three", writeway::automatic, true, 3},
    };
    const int rounds = 150;
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (r.asuser && ::geteuid() != 0) continue;
        const std::string sub = std::string("f") + std::to_string(&r - rows);
        ASSERT_EQ(::mkdir(sub.c_str(), r.asuser ? 0777 : 0755), 0);
        if (r.asuser) {
            ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
            ASSERT_EQ(::chmod(sub.c_str(), 01777), 0);
        }
        const std::string rec = sub + "/rec";
        // Texts of different lengths, each of one letter, so that a mix of
        // two shows.
        std::vector<std::string> texts;
        for (int w = 0; w < r.writers; ++w)
            texts.push_back(std::string(w == 0 ? 3000 : 100 + 700 * w,
                                        static_cast<char>('a' + w)) +
                            "\n");
        put(rec.c_str(), texts[0], 0666);
        ASSERT_EQ(::chmod(rec.c_str(), 0666), 0);
        trap::forced = r.way;
        std::optional<identity> as;
        if (r.asuser) as = unprivileged;
        // Each writer writes its text over and over while the reader reads.
        auto writes = [&](int w) {
            int bad = 0;
            rewrites(rec.c_str(), {texts[w]}, rounds,
                     [&bad](const fileoutcome& o) {
                         if (o.ok()) return;
                         std::fprintf(stderr, "not written: %s\n",
                                      filecause(o).c_str());
                         ++bad;
                     });
            return bad == 0 ? 0 : 1;
        };
        auto reads = [&] {
            int bad = 0;
            for (int k = 0; k < rounds; ++k) {
                std::string got;
                const readas res =
                    readof(filereadall(rec.c_str(), got, 1 << 16));
                bool known = false;
                for (const std::string& t : texts) known = known || got == t;
                if (res != readas::read || !known) ++bad;
            }
            return bad == 0 ? 0 : 1;
        };
        std::vector<pid_t> kids;
        for (int w = 0; w <= r.writers; ++w) {
            const pid_t pid = startchild(
                [&] { return w < r.writers ? writes(w) : reads(); }, as);
            ASSERT_GE(pid, 0);
            kids.push_back(pid);
        }
        trap::forced = writeway::automatic;
        for (size_t i = 0; i < kids.size(); ++i) {
            const int status = waitchild(kids[i]);
            EXPECT_EQ(exitcode(status), 0)
                << (i < static_cast<size_t>(r.writers) ? "writer " : "reader ")
                << i << ": status " << status;
        }
        const std::string last = get(rec.c_str());
        bool known = false;
        for (const std::string& t : texts) known = known || last == t;
        EXPECT_TRUE(known) << "a mix of " << last.size() << " bytes";
        EXPECT_EQ(temporaries(sub.c_str()), 0);
        if (r.asuser) {
            struct stat st;
            ASSERT_EQ(::stat(rec.c_str(), &st), 0);
            EXPECT_EQ(st.st_uid, 0u);
            EXPECT_EQ(st.st_mode & 07777, 0666u);
        }
    }
}

// The time on the module's clock, in seconds: the clock its waits for
// locks go by, which a test may make run fast.
double clockseconds()
{
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

namespace lease {
volatile std::sig_atomic_t broken = 0;
volatile std::sig_atomic_t stop = 0;
extern "C" void onbreak(int) { broken = 1; }
extern "C" void onstop(int) { stop = 1; }
} // namespace lease

// How a lease's holder answers the system's asking it to give the lease
// up: a moment later (a read lease), never (a write lease kept until it is
// sent SIGUSR1), or at once and then takes it again (a write lease, until
// SIGUSR1), as the lease protocol lets a holder do.
enum class leasing { givesup, keeps, retakes };

// A process that holds a lease on `name`, started as another process's
// would be, once it has the lease (-1 where the file system takes none).
pid_t leaseholder(const char* name, leasing how)
{
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = startchild([name, how, &ready] {
        struct sigaction sa {};
        sa.sa_handler = lease::onbreak;
        ::sigaction(SIGIO, &sa, nullptr);
        sa.sa_handler = lease::onstop;
        ::sigaction(SIGUSR1, &sa, nullptr);
        const int kind = how == leasing::givesup ? F_RDLCK : F_WRLCK;
        const int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::fcntl(fd, F_SETLEASE, kind) == 0;
        const char word = held ? 'y' : 'n';
        static_cast<void>(::write(ready[1], &word, 1));
        if (!held) {
            if (fd >= 0) ::close(fd);
            return 2;
        }
        if (how == leasing::givesup) {
            for (int i = 0; i < 500 && !lease::broken; ++i) ::usleep(10000);
            ::usleep(200000);
        }
        while (how != leasing::givesup && !lease::stop) {
            if (how == leasing::retakes && lease::broken) {
                lease::broken = 0;
                ::fcntl(fd, F_SETLEASE, F_UNLCK);
                ::fcntl(fd, F_SETLEASE, F_WRLCK);
            }
            ::usleep(500);
        }
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::close(fd);
        return how != leasing::givesup || lease::broken ? 0 : 1;
    });
    ::close(ready[1]);
    char word = 0;
    const bool held = pid > 0 && ::read(ready[0], &word, 1) == 1 && word == 'y';
    ::close(ready[0]);
    if (pid > 0 && !held) waitchild(pid);
    return held ? pid : -1;
}

// A process that locks the folder `folder`, holds it `holdms` milliseconds,
// lets it go for a moment and locks it again, over and over until it is
// sent SIGUSR1, as another process could to make each write that meets it
// wait; started once it holds the folder.
pid_t relocker(const char* folder, int holdms)
{
    int ready[2];
    if (::pipe(ready) != 0) return -1;
    const pid_t pid = startchild([folder, holdms, &ready] {
        struct sigaction sa {};
        sa.sa_handler = lease::onstop; // no SA_RESTART: a wait ends with it
        ::sigaction(SIGUSR1, &sa, nullptr);
        const int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        bool told = false;
        while (fd >= 0 && !lease::stop) {
            if (::flock(fd, LOCK_EX) != 0) continue;
            if (!told) told = ::write(ready[1], "y", 1) == 1;
            ::usleep(static_cast<useconds_t>(holdms) * 1000);
            ::flock(fd, LOCK_UN);
            ::usleep(30000);
        }
        if (fd >= 0) ::close(fd);
        return fd >= 0 ? 0 : 2;
    });
    ::close(ready[1]);
    char word = 0;
    const bool held = pid > 0 && ::read(ready[0], &word, 1) == 1;
    ::close(ready[0]);
    return held ? pid : -1;
}

// What other processes keep, by a lock of their own or by a lease (with
// /proc or without), costs a run about 10 seconds of waiting in all,
// however many writes meet it and whether the keeper keeps it or lets it
// go now and then and takes it again: a write that meets it waits while
// the run may still wait, and is refused with its cause, writing nothing;
// later ones are refused after a short wait (a creation and a removal in a
// kept folder too, and a read where the keeping holds reads off); once it
// is let go, the next write goes through. Each row is a run of its own;
// the module's clock runs ten times as fast here. A run whose waiting is
// spent still takes turns with another run of the program.
TEST_F(Runs, KeptLocksCostARunOneWait)
{
    enum class keeps {
        folder,
        file,
        sharedfile,
        lease,
        leasebyproc,
        leaseretaken,
        relocked
    };
    struct row {
        const char* name;
        keeps how;
        bool blocksreads;
        const char* cause;
    } const rows[] = {
        {"the folder, by another's lock", keeps::folder, false,
         "another process keeps its folder locked"},
        {"the file, by another's lock", keeps::file, true,
         "another process keeps it locked"},
        {"the file, by another's shared lock", keeps::sharedfile, false,
         "another process keeps it locked"},
        {"the file, by another's lease, without /proc", keeps::lease, true,
         "another process keeps it locked"},
        {"the file, by another's lease, with /proc", keeps::leasebyproc, true,
         "another process keeps it locked"},
        {"the file, by another's lease taken again at each break, without "
         "/proc",
         keeps::leaseretaken, true, "another process keeps it locked"},
        {"the folder, let go now and then and locked again", keeps::relocked,
         false, "another process keeps its folder locked"},
    };
    trap::fastclock(10);
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        forgetrun();
        const std::string sub = "k" + std::to_string(&r - rows);
        ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
        const std::string rec = sub + "/rec";
        put(rec.c_str(), "old\n", 0644);
        // Another open file description holds a flock(2) lock as another
        // process's would; the leases and the lock taken again are another
        // process's.
        int kept = -1;
        pid_t keeper = -1;
        if (r.how == keeps::lease || r.how == keeps::leasebyproc ||
            r.how == keeps::leaseretaken) {
            keeper = leaseholder(rec.c_str(), r.how == keeps::leaseretaken
                                                  ? leasing::retakes
                                                  : leasing::keeps);
            if (keeper < 0) {
                std::printf("[ note ] this file system takes no lease\n");
                continue;
            }
            trap::noproc = r.how != keeps::leasebyproc;
        } else if (r.how == keeps::relocked) {
            // Held for 3 s of the module's clock, let go for a moment.
            keeper = relocker(sub.c_str(), 300);
            ASSERT_GE(keeper, 0);
        } else {
            const bool folder = r.how == keeps::folder;
            kept = ::open(folder ? sub.c_str() : rec.c_str(),
                          O_RDONLY | O_CLOEXEC | (folder ? O_DIRECTORY : 0));
            ASSERT_GE(kept, 0);
            ASSERT_EQ(
                ::flock(kept, r.how == keeps::sharedfile ? LOCK_SH : LOCK_EX),
                0);
        }
        // Where the keeper lets go now and then, a write may go through in
        // between: what counts is the time the run waits in all.
        const bool between =
            r.how == keeps::relocked || r.how == keeps::leaseretaken;
        const double start = clockseconds();
        const fileoutcome first = filereplace(rec.c_str(), "new\n", false);
        if (!between) {
            EXPECT_EQ(first.kind, filekind::locked);
            EXPECT_EQ(filecause(first), r.cause);
            EXPECT_GE(clockseconds() - start, 9.5);
        }
        for (int k = 0; k < 4; ++k) {
            const double before = clockseconds();
            const fileoutcome o = filereplace(rec.c_str(), "newer\n", false);
            if (between) continue;
            EXPECT_EQ(filecause(o), r.cause) << "write " << k;
            EXPECT_LT(clockseconds() - before, 1.0) << "write " << k;
        }
        if (r.how == keeps::folder) {
            EXPECT_EQ(filecause(filecreatenew((sub + "/other").c_str(), "new\n",
                                              false)),
                      r.cause);
            EXPECT_EQ(filecause(fileremove(rec.c_str())), r.cause);
        }
        std::string text;
        const fileoutcome read = filereadall(rec.c_str(), text, 100);
        if (!between) {
            EXPECT_EQ(filecause(read), r.blocksreads ? r.cause : "");
            EXPECT_EQ(text, r.blocksreads ? "" : "old\n");
        }
        EXPECT_LT(clockseconds() - start, 13.0) << "the run waited again";

        if (kept >= 0) ::close(kept);
        if (keeper >= 0) {
            ::kill(keeper, SIGUSR1);
            EXPECT_EQ(exitcode(waitchild(keeper)), 0);
        }
        EXPECT_TRUE(wasdone(filereplace(rec.c_str(), "newest\n", false)));
        trap::noproc = false;
        EXPECT_EQ(get(rec.c_str()), "newest\n");
        EXPECT_EQ(testsupport::listDir(sub), std::vector<std::string>{"rec"});
    }

    // A run whose waiting another process has spent still takes turns with
    // another run of the program writing the same file (each holds the
    // folder a moment).
    forgetrun();
    ASSERT_EQ(::mkdir("turns", 0755), 0);
    put("turns/rec", "old\n", 0644);
    const int folder = ::open("turns", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    EXPECT_EQ(filereplace("turns/rec", "new\n", false).kind, filekind::locked);
    ::close(folder);
    trap::clockrate = 1;
    const pid_t other = startchild([] {
        int refused = 0;
        rewrites("turns/rec", {"theirs\n"}, 200,
                 [&refused](const fileoutcome& o) { refused += !o.ok(); });
        return refused == 0 ? 0 : 1;
    });
    int refused = 0;
    rewrites("turns/rec", {"ours\n"}, 200, [&refused](const fileoutcome& o) {
        if (!o.ok()) std::fprintf(stderr, "%s\n", filecause(o).c_str());
        refused += !o.ok();
    });
    EXPECT_EQ(refused, 0);
    EXPECT_EQ(exitcode(waitchild(other)), 0);

    // A folder that cannot be locked (one its user may write but not read)
    // does not stop the write.
    alsoasuser([] {
        ASSERT_EQ(::mkdir("shut", 0700), 0);
        put("shut/rec", "old\n", 0644);
        ASSERT_EQ(::chmod("shut", 0300), 0);
        EXPECT_TRUE(wasdone(filereplace("shut/rec", "new\n", false)));
        ASSERT_EQ(::chmod("shut", 0700), 0);
        EXPECT_EQ(get("shut/rec"), "new\n");
    });
}

// A file with a further hard link in the folder: written in place only
// where nobody could have laid that name without being able to write the
// file (the system protects hard links, or anyone may write it: its owner,
// its group class and the others, with no ACL entry that withholds it);
// else parted from it by a replacement where one can be exact, else
// refused. The level of fs.protected_hardlinks is read as 0 and as 1.
TEST_F(Runs, FurtherHardLinkLaidByOthersIsNeverWrittenThrough)
{
    enum class end { inplace, parted, refused };
    const uid_t me = static_cast<uid_t>(-1); // the user who runs
    const uid_t third = 4002;                // a third user
    struct row {
        const char* name;
        int level;
        bool root;     // runs as root (else as the unprivileged user)
        mode_t folder; // the folder holding both names
        uid_t owner;   // the file's owner
        gid_t group;   // the file's group (me: its owner's)
        mode_t mode;
        std::string acl; // the file's own ("": none)
        end want;
        bool chmodignored = false;   // the file system takes chmod, changing
                                     // nothing
        const char* cause = nullptr; // a refusal's words, where checked
    };
    // A third user's file that others may write, but not the user who laid
    // its name: an ACL entry gives that user read only.
    const std::string withheld = maskedacl(6, 6, 6, {{user, 4, nobody}});
    const std::vector<row> rows = {
        {"own file, own folder", 0, false, 0755, me, me, 0644, "",
         end::inplace},
        {"own file, own folder, protected", 1, false, 0755, me, me, 0644, "",
         end::inplace},
        {"root's file in another user's folder", 0, true, 0755, 0, 0, 0600, "",
         end::parted},
        {"root's file, protected", 1, true, 0755, 0, 0, 0600, "", end::inplace},
        {"another's writable-by-all file, open folder", 0, false, 01777, 0, 0,
         0666, "", end::inplace},
        {"another's file, open folder, writable by group", 0, false, 01777, 0,
         0, 0660, "", end::refused},
        {"another's file, open folder, protected", 1, false, 01777, 0, 0, 0660,
         "", end::inplace},
        {"a third user's 0666 file an ACL keeps the folder's user from writing",
         0, true, 0755, third, third, 0666, withheld, end::parted},
        {"a third user's 0646 file of the folder user's group, which may only read",
         0, true, 0755, third, nobody, 0646, "", end::parted},
        {"a third user's 0666 file with an ACL, protected", 1, true, 0755,
         third, third, 0666, withheld, end::inplace},
        {"root's file in another user's folder, chmod ignored", 0, true, 0755,
         0, 0, 0600, "", end::refused, true,
         "it has further hard links that someone who may not write it could "
         "have laid, and it cannot be replaced exactly: Operation not "
         "permitted"},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (::geteuid() != 0) {
            if (r.root || r.owner != me) continue;
        }
        const std::string sub =
            std::string("h") + std::to_string(&r - &rows[0]);
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
        const std::string rec = sub + "/rec", other = sub + "/other";
        put(rec.c_str(), "old\n", r.mode);
        if (!r.acl.empty() && ::setxattr(rec.c_str(), "system.posix_acl_access",
                                         r.acl.data(), r.acl.size(), 0) != 0) {
            std::printf("[ note ] %s: this file system takes no ACL\n", r.name);
            continue;
        }
        ASSERT_EQ(::link(rec.c_str(), other.c_str()), 0);
        const bool asuser = ::geteuid() == 0 && !r.root;
        const uid_t runner = asuser ? nobody : ::geteuid();
        // The folder's owner: root for a folder anyone may write, as /tmp;
        // where root runs, the user who laid the link; else the user who
        // runs.
        const uid_t folderowner = r.folder == 01777 ? 0
                                  : r.root          ? nobody
                                                    : runner;
        const uid_t fileowner = r.owner == me ? runner : r.owner;
        const gid_t filegroup = r.group == me ? fileowner : r.group;
        ASSERT_EQ(::chown(rec.c_str(), fileowner, filegroup), 0);
        ASSERT_EQ(::chmod(rec.c_str(), r.mode), 0);
        ASSERT_EQ(::chown(sub.c_str(), folderowner, folderowner), 0);
        ASSERT_EQ(::chmod(sub.c_str(), r.folder), 0);
        const ino_t before = inodeof(rec.c_str());
        const trap::perms was = permsof(other.c_str());
        // The user is in the file's group (root's), which may write the
        // group-writable ones.
        std::optional<identity> as;
        if (asuser) as = identity{nobody, nobody, {0}};
        const int status = inchild(
            [&] {
                trap::protectedhardlinks = r.level;
                trap::protectedregular = 0;
                if (r.chmodignored) trap::modechange = -1;
                const fileoutcome o = filereplace(rec.c_str(), "new\n", false);
                if (o.ok()) return 0;
                std::fprintf(stderr, "%s\n", filecause(o).c_str());
                return r.cause != nullptr && filecause(o) != r.cause ? 2 : 1;
            },
            as);
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), r.want == end::refused ? 1 : 0);
        switch (r.want) {
        case end::inplace:
            EXPECT_EQ(inodeof(rec.c_str()), before);
            EXPECT_EQ(get(other.c_str()), "new\n");
            break;
        case end::parted:
            EXPECT_NE(inodeof(rec.c_str()), before);
            EXPECT_EQ(get(rec.c_str()), "new\n");
            EXPECT_EQ(get(other.c_str()), "old\n");
            EXPECT_EQ(permsof(other.c_str()), was);
            EXPECT_EQ(permsof(rec.c_str()), was);
            break;
        case end::refused:
            EXPECT_EQ(get(rec.c_str()), "old\n");
            EXPECT_EQ(get(other.c_str()), "old\n");
            break;
        }
        ::chmod(sub.c_str(), 0755);
    }
}

// What an exchange of names brings out, said as it stands. A file put
// under the temporary name just before the exchange is not left under the
// name. Where the exchange cannot be undone: after a chmod made meanwhile,
// the new file under the name takes it, and the write is done; after a
// file moved under the name meanwhile, that file is set aside under a name
// nothing stood under (others may have laid names of that kind
// beforehand) and that no later sweep of temporaries takes, and the cause
// says where. Nothing is written in place after it, and no temporary is
// left.
TEST_F(Runs, ExchangeOutcomeSaidAsItStands)
{
    if (!emptypathlinks()) trap::forced = writeway::named;
    auto undertemporary = [] {
        for (const std::string& e : testsupport::listDir("."))
            if (e.find(".tmp-") != std::string::npos) {
                put("laid", "laid\n", 0644);
                ASSERT_EQ(::rename("laid", e.c_str()), 0);
            }
    };
    auto movedin = [] {
        put("moved", "moved\n", 0640);
        ASSERT_EQ(::rename("moved", "rec"), 0);
    };
    auto chmodded = [] { ASSERT_EQ(::chmod("rec", 0600), 0); };
    struct row {
        const char* name;
        std::function<void()> meanwhile; // just before the exchange
        bool undofails;
        int taken; // names for the file set aside taken before it is moved
        filekind kind;
        const char* text; // under the name after
        mode_t mode;
    } const rows[] = {
        {"a file laid under the temporary name", undertemporary, false, 0,
         filekind::notours, "old\n", 0644},
        {"a chmod, the undo failing", chmodded, true, 0, filekind::done,
         "new\n", 0600},
        {"a file moved in, the undo failing, names laid beforehand", movedin,
         true, 3, filekind::kept, "new\n", 0644},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        for (const std::string& e : testsupport::listDir("."))
            ASSERT_EQ(::unlink(e.c_str()), 0);
        put("rec", "old\n", 0644);
        trap::onexchange = r.meanwhile;
        trap::exchanges = 0;
        trap::exchangefails = r.undofails ? 2 : 0;
        trap::laykept = r.taken;
        const fileoutcome o = filereplace("rec", "new\n", false);
        trap::exchangefails = 0;
        EXPECT_EQ(o.kind, r.kind) << filecause(o);
        EXPECT_EQ(get("rec"), r.text); // not written over in place
        EXPECT_EQ(modeof("rec"), r.mode);
        if (r.kind == filekind::notours) {
            EXPECT_EQ(filecause(o),
                      "another file was put under its temporary name "
                      "meanwhile");
            // The file laid there stays where it was put, untouched.
            int laid = 0;
            for (const std::string& e : testsupport::listDir("."))
                if (e.find(".tmp-") != std::string::npos) {
                    EXPECT_EQ(get(e.c_str()), "laid\n");
                    ::unlink(e.c_str());
                    ++laid;
                }
            EXPECT_EQ(laid, 1);
        }
        if (r.kind == filekind::kept) {
            EXPECT_EQ(filecause(o),
                      "the file that stood under its name could not be put "
                      "back and stands under " +
                          o.where + ": " + std::strerror(EIO));
            EXPECT_EQ(o.where.rfind("rec.kept-", 0), 0u) << o.where;
            EXPECT_EQ(get(o.where.c_str()), "moved\n");
            EXPECT_EQ(modeof(o.where.c_str()), 0640u);
            // The names laid beforehand keep what they held.
            int laid = 0;
            for (const std::string& e : testsupport::listDir("."))
                if (e.find("rec.kept-") == 0 && e != o.where) {
                    EXPECT_EQ(get(e.c_str()), "laid\n") << e;
                    ++laid;
                }
            EXPECT_EQ(laid, r.taken);
            // A later run sweeps old temporaries, not the file set aside.
            const struct timespec hourago[2] = {{std::time(nullptr) - 3600, 0},
                                                {std::time(nullptr) - 3600, 0}};
            for (const std::string& e : testsupport::listDir("."))
                ASSERT_EQ(::utimensat(AT_FDCWD, e.c_str(), hourago,
                                      AT_SYMLINK_NOFOLLOW),
                          0);
            forgetrun();
            EXPECT_TRUE(wasdone(filereplace("rec", "later\n", false)));
            EXPECT_EQ(get(o.where.c_str()), "moved\n");
        }
        EXPECT_EQ(temporaries(), 0);
    }
}

// Where names cannot be exchanged, the rename follows a last look, and what
// stood under the name keeps a second name until the rename is done: a file
// moved under the name after the last look is put back and the write
// refused; a chmod made then is given to the new file.
TEST_F(Runs, PlainRenameKeepsWhatWasPutInItsPlace)
{
    trap::noexchange = true;
    put("rec", "old\n", 0644);
    EXPECT_TRUE(wasdone(filereplace("rec", "one\n", false)));
    EXPECT_EQ(get("rec"), "one\n");
    EXPECT_EQ(modeof("rec"), 0644u);
    EXPECT_EQ(temporaries(), 0);

    struct row {
        const char* name;
        std::function<void()> act;
        bool written;
        const char* text;
        mode_t mode;
    };
    const row rows[] = {
        {"moved in",
         [] {
             put("in", "in\n", 0640);
             ASSERT_EQ(::rename("in", "rec"), 0);
         },
         false, "in\n", 0640},
        {"chmod", [] { ASSERT_EQ(::chmod("rec", 0600), 0); }, true, "two\n",
         0600},
        // The old file goes back under the name and is written in place.
        {"a chmod the new file cannot be given",
         [] {
             ASSERT_EQ(::chmod("rec", 0600), 0);
             trap::modechange = EPERM;
         },
         true, "two\n", 0600},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        put("rec", "one\n", 0644);
        // After the last look, just before what stands there is held.
        bool fired = false;
        const trap::setting armed(trap::onlink, [&] {
            fired = true;
            r.act();
        });
        const fileoutcome o = filereplace("rec", "two\n", false);
        trap::modechange = 0;
        EXPECT_EQ(o.ok(), r.written) << filecause(o);
        EXPECT_TRUE(fired);
        if (!r.written) {
            EXPECT_EQ(filecause(o),
                      "another file was put in its place meanwhile");
        }
        EXPECT_EQ(get("rec"), r.text);
        EXPECT_EQ(modeof("rec"), r.mode);
        EXPECT_EQ(temporaries(), 0);
    }
    trap::noexchange = false;
}

// On an overlay file system, opening a file of the lower layer for writing
// copies it up, which gives it another identity; a file with a further
// name there is still written (in place, where the system protects hard
// links), the copy parted from its other name as the overlay does.
TEST_F(Runs, OverlayFileCopiedUpAsItIsOpenedIsWritten)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting an overlay needs root";
    for (const char* d : {"l", "u", "w", "m"}) ASSERT_EQ(::mkdir(d, 0755), 0);
    put("l/rec", "old\n", 0644);
    ASSERT_EQ(::link("l/rec", "l/other"), 0);
    const std::string opts =
        "lowerdir=" + dir + "/l,upperdir=" + dir + "/u,workdir=" + dir + "/w";
    if (::mount("overlay", "m", "overlay", 0, opts.c_str()) != 0)
        GTEST_SKIP() << "no overlay here: " << std::strerror(errno);
    trap::protectedhardlinks = 1;
    for (int noproc = 0; noproc < 2; ++noproc) {
        SCOPED_TRACE(noproc ? "without /proc" : "with /proc");
        trap::noproc = noproc != 0;
        const std::string name = noproc ? "m/other" : "m/rec";
        EXPECT_TRUE(wasdone(filereplace(name.c_str(), "new\n", false)));
        trap::noproc = false;
        EXPECT_EQ(get(name.c_str()), "new\n");
    }
    EXPECT_EQ(::umount("m"), 0);
}

// A file whose read lease another process holds: a write in place waits
// until the holder gives it up, without /proc as with it, where the open by
// name must not block on a FIFO.
TEST_F(Runs, LeaseHeldByAnotherIsWaitedForWithoutProc)
{
    put("rec", "old\n", 0644);
    const pid_t holder = leaseholder("rec", leasing::givesup);
    if (holder < 0) GTEST_SKIP() << "this file system takes no lease";
    trap::noproc = true;
    trap::forced = writeway::inplace;
    EXPECT_TRUE(wasdone(filereplace("rec", "new\n", false)));
    trap::forced = writeway::automatic;
    trap::noproc = false;
    EXPECT_EQ(exitcode(waitchild(holder)), 0);
    EXPECT_EQ(get("rec"), "new\n");
}

} // namespace
