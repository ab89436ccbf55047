// Runs that write the same file at once, locks held by others, files with
// further hard links, and every outcome of an exchange of names said as it
// stands.
#include "foundations/tests/files/fixture.h"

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
        filepath way;
        bool asuser; // another user's 0666 file in a folder anyone may write
        int writers;
    };
    const row rows[] = {
        {"exchange, two", filepath::automatic, false, 2},
        {"exchange, three", filepath::automatic, false, 3},
        {"in place, two", filepath::inplace, false, 2},
        {"in place, three", filepath::inplace, false, 3},
        {"another user's file, three", filepath::automatic, true, 3},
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
        filetestpath(r.way);
        std::optional<identity> as;
        if (r.asuser) as = unprivileged;
        // Each writer writes its text over and over while the reader reads.
        auto writes = [&](int w) {
            int bad = 0;
            rewrites(rec.c_str(), {texts[w]}, rounds, [&bad](bool done) {
                if (done) return;
                std::fprintf(stderr, "not written: %s\n",
                             filelastcause().c_str());
                ++bad;
            });
            return bad == 0 ? 0 : 1;
        };
        auto reads = [&] {
            int bad = 0;
            for (int k = 0; k < rounds; ++k) {
                std::string got;
                const fileread res = filereadall(rec.c_str(), got, 1 << 16);
                bool known = false;
                for (const std::string& t : texts) known = known || got == t;
                if (res != fileread::read || !known) ++bad;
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
        filetestpath(filepath::automatic);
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

// A lock that another program keeps past the wait: a write is refused and
// the file stays as it was; a read is refused too. A folder that cannot be
// locked (one its user may write but not read) does not stop the write.
TEST_F(Runs, LockKeptByAnotherRefusesWithItsCause)
{
    filetestlockwait(200);
    put("rec", "old\n", 0644);
    const int folder = ::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ASSERT_GE(folder, 0);
    // Another open file description, as another process's.
    ASSERT_EQ(::flock(folder, LOCK_EX), 0);
    EXPECT_FALSE(filereplace("rec", "new\n", false));
    EXPECT_EQ(filelastcause(), "another process keeps its folder locked");
    EXPECT_FALSE(filecreatenew("other", "new\n", false));
    EXPECT_FALSE(fileremove("rec"));
    EXPECT_EQ(get("rec"), "old\n");
    std::string text;
    EXPECT_EQ(filereadall("rec", text, 100), fileread::read); // not held
    ::close(folder);

    const int file = ::open("rec", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(file, 0);
    ASSERT_EQ(::flock(file, LOCK_EX), 0);
    EXPECT_EQ(filereadall("rec", text, 100), fileread::unreadable);
    EXPECT_EQ(filelastcause(), "another process keeps it locked");
    filetestpath(filepath::inplace);
    EXPECT_FALSE(filereplace("rec", "new\n", false));
    EXPECT_EQ(filelastcause(), "another process keeps it locked");
    filetestpath(filepath::automatic);
    ::close(file);
    EXPECT_EQ(get("rec"), "old\n");

    alsoasuser([] {
        ASSERT_EQ(::mkdir("shut", 0700), 0);
        put("shut/rec", "old\n", 0644);
        ASSERT_EQ(::chmod("shut", 0300), 0);
        EXPECT_TRUE(filereplace("shut/rec", "new\n", false)) << filelastcause();
        ASSERT_EQ(::chmod("shut", 0700), 0);
        EXPECT_EQ(get("shut/rec"), "new\n");
    });
}

// A file with a further hard link in the folder: written in place only
// where nobody could have laid that name without being able to write the
// file; else parted from it by a replacement where one can be exact, else
// refused. The level of fs.protected_hardlinks is read as 0 and as 1.
TEST_F(Runs, FurtherHardLinkLaidByOthersIsNeverWrittenThrough)
{
    enum class end { inplace, parted, refused };
    struct row {
        const char* name;
        int level;
        bool root;        // runs as root (else as the unprivileged user)
        mode_t folder;    // the folder holding both names
        uid_t owner;      // the file's owner (-1: the user who runs)
        mode_t mode;
        end want;
    };
    const uid_t me = static_cast<uid_t>(-1);
    const row rows[] = {
        {"own file, own folder", 0, false, 0755, me, 0644, end::inplace},
        {"own file, own folder, protected", 1, false, 0755, me, 0644, end::inplace},
        {"root's file in another user's folder", 0, true, 0755, nobody, 0600, end::parted},
        {"root's file, protected", 1, true, 0755, nobody, 0600, end::inplace},
        {"another's writable-by-all file, open folder", 0, false, 01777, 0, 0666, end::inplace},
        {"another's file, open folder, writable by group", 0, false, 01777, 0, 0660, end::refused},
        {"another's file, open folder, protected", 1, false, 01777, 0, 0660, end::inplace},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.name);
        if (::geteuid() != 0) {
            if (r.root || r.owner != me) continue;
        }
        const std::string sub = std::string("h") + std::to_string(&r - rows);
        ASSERT_EQ(::chmod(dir.c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(sub.c_str(), 0755), 0);
        const std::string rec = sub + "/rec", other = sub + "/other";
        put(rec.c_str(), "old\n", r.mode);
        ASSERT_EQ(::link(rec.c_str(), other.c_str()), 0);
        const bool asuser = ::geteuid() == 0 && !r.root;
        const uid_t runner = asuser ? nobody : ::geteuid();
        // The folder's owner: root for a folder anyone may write, as /tmp;
        // for root's row the user who laid the link; else the user who
        // runs.
        const uid_t folderowner = r.folder == 01777 ? 0 : r.root ? r.owner : runner;
        const uid_t fileowner = r.root ? 0 : r.owner == me ? runner : r.owner;
        ASSERT_EQ(::chown(rec.c_str(), fileowner, fileowner), 0);
        ASSERT_EQ(::chmod(rec.c_str(), r.mode), 0);
        ASSERT_EQ(::chown(sub.c_str(), folderowner, folderowner), 0);
        ASSERT_EQ(::chmod(sub.c_str(), r.folder), 0);
        const ino_t before = inodeof(rec.c_str());
        // The user is in the file's group (root's), which may write the
        // group-writable ones.
        std::optional<identity> as;
        if (asuser) as = identity{nobody, nobody, {0}};
        const int status = inchild(
            [&] {
                trap::protectedhardlinks = r.level;
                trap::protectedregular = 0;
                const bool ok = filereplace(rec.c_str(), "new\n", false);
                if (!ok) std::fprintf(stderr, "%s\n", filelastcause().c_str());
                return ok ? 0 : 1;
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
            EXPECT_EQ(modeof(other.c_str()), r.mode);
            break;
        case end::refused:
            EXPECT_EQ(get(rec.c_str()), "old\n");
            EXPECT_EQ(get(other.c_str()), "old\n");
            break;
        }
        ::chmod(sub.c_str(), 0755);
    }
}

// What an exchange of names brings out, said as it stands: a file put under
// the temporary name just before the exchange is not left under the name;
// an exchange that cannot be undone leaves the file that stood there under
// a name the sweep of temporaries never takes, says so, and is not followed
// by a write in place.
TEST_F(Runs, ExchangeOutcomeSaidAsItStands)
{
    if (!emptypathlinks()) filetestpath(filepath::named);
    put("rec", "old\n", 0644);
    trap::onexchange = [] {
        for (const std::string& e : testsupport::listDir("."))
            if (e.find(".tmp-") != std::string::npos) {
                put("laid", "laid\n", 0644);
                ASSERT_EQ(::rename("laid", e.c_str()), 0);
            }
    };
    EXPECT_FALSE(filereplace("rec", "new\n", false));
    EXPECT_EQ(filelastcause(),
              "another file was put under its temporary name meanwhile");
    EXPECT_EQ(get("rec"), "old\n");
    // The file laid there stays where it was put, untouched.
    int laid = 0;
    for (const std::string& e : testsupport::listDir("."))
        if (e.find(".tmp-") != std::string::npos) {
            EXPECT_EQ(get(e.c_str()), "laid\n");
            ::unlink(e.c_str());
            ++laid;
        }
    EXPECT_EQ(laid, 1);

    // The old file comes out with other permissions, so the exchange is
    // undone; that fails.
    trap::onexchange = [] { ASSERT_EQ(::chmod("rec", 0600), 0); };
    trap::exchanges = 0;
    trap::exchangefails = 2;
    EXPECT_FALSE(filereplace("rec", "newer\n", false));
    const std::string cause = filelastcause();
    EXPECT_NE(cause.find("could not be put back and stands under rec.kept-"),
              std::string::npos)
        << cause;
    EXPECT_EQ(get("rec"), "newer\n"); // not written over in place
    int kept = 0;
    for (const std::string& e : testsupport::listDir("."))
        if (e.find("rec.kept-") == 0) {
            EXPECT_EQ(get(e.c_str()), "old\n");
            EXPECT_NE(cause.find(e), std::string::npos);
            ++kept;
        }
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(temporaries(), 0);
    filetestpath(filepath::automatic);
}

// Where names cannot be exchanged, the rename follows a last look, and what
// stood under the name keeps a second name until the rename is done: a file
// moved under the name after the last look is put back and the write
// refused; a chmod made then is given to the new file.
TEST_F(Runs, PlainRenameKeepsWhatWasPutInItsPlace)
{
    filetestnoexchange(true);
    put("rec", "old\n", 0644);
    EXPECT_TRUE(filereplace("rec", "one\n", false)) << filelastcause();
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
        {"chmod", [] { ASSERT_EQ(::chmod("rec", 0600), 0); }, true, "two\n", 0600},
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
        EXPECT_EQ(filereplace("rec", "two\n", false), r.written)
            << filelastcause();
        EXPECT_TRUE(fired);
        if (!r.written) {
            EXPECT_EQ(filelastcause(),
                      "another file was put in its place meanwhile");
        }
        EXPECT_EQ(get("rec"), r.text);
        EXPECT_EQ(modeof("rec"), r.mode);
        EXPECT_EQ(temporaries(), 0);
    }
    filetestnoexchange(false);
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
    const std::string opts = "lowerdir=" + dir + "/l,upperdir=" + dir +
                             "/u,workdir=" + dir + "/w";
    if (::mount("overlay", "m", "overlay", 0, opts.c_str()) != 0)
        GTEST_SKIP() << "no overlay here: " << std::strerror(errno);
    trap::protectedhardlinks = 1;
    for (int noproc = 0; noproc < 2; ++noproc) {
        SCOPED_TRACE(noproc ? "without /proc" : "with /proc");
        filetestnoproc(noproc != 0);
        const std::string name = noproc ? "m/other" : "m/rec";
        EXPECT_TRUE(filereplace(name.c_str(), "new\n", false)) << filelastcause();
        filetestnoproc(false);
        EXPECT_EQ(get(name.c_str()), "new\n");
    }
    EXPECT_EQ(::umount("m"), 0);
}

namespace lease {
volatile std::sig_atomic_t broken = 0;
extern "C" void onbreak(int) { broken = 1; }
} // namespace lease

// A file whose read lease another process holds: a write in place waits
// until the holder gives it up, without /proc as with it, where the open by
// name must not block on a FIFO.
TEST_F(Runs, LeaseHeldByAnotherIsWaitedForWithoutProc)
{
    put("rec", "old\n", 0644);
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t holder = startchild([&ready] {
        struct sigaction sa {};
        sa.sa_handler = lease::onbreak;
        ::sigaction(SIGIO, &sa, nullptr);
        const int fd = ::open("rec", O_RDONLY | O_CLOEXEC);
        const bool held = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
        const char word = held ? 'y' : 'n';
        static_cast<void>(::write(ready[1], &word, 1));
        if (!held) {
            if (fd >= 0) ::close(fd);
            return 2;
        }
        // Holds it a moment after the break is asked for, then lets go.
        for (int i = 0; i < 500 && !lease::broken; ++i) ::usleep(10000);
        ::usleep(200000);
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
        ::close(fd);
        return lease::broken ? 0 : 1;
    });
    ::close(ready[1]);
    char word = 0;
    ASSERT_EQ(::read(ready[0], &word, 1), 1);
    ::close(ready[0]);
    if (word != 'y') {
        waitchild(holder);
        GTEST_SKIP() << "this file system takes no lease";
    }
    filetestnoproc(true);
    filetestpath(filepath::inplace);
    EXPECT_TRUE(filereplace("rec", "new\n", false)) << filelastcause();
    filetestpath(filepath::automatic);
    filetestnoproc(false);
    EXPECT_EQ(exitcode(waitchild(holder)), 0);
    EXPECT_EQ(get("rec"), "new\n");
}

} // namespace
