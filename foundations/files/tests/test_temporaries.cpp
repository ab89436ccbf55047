// Temporary files and the ending signals: no temporary left by a signal,
// another process's temporary left alone, and stale temporaries of a
// killed run swept.
#include "foundations/files/tests/fixture.h"

namespace {

// SIGINT and SIGTERM while a file is written again and again, renamed
// into place or (in a folder without a write bit) written in place, the
// old text and the new of different lengths: the process ends by the
// signal, the file holds the one or the other whole, never a mix, and no
// temporary file is left (the named one is removed by the handler). Large
// texts keep a temporary file in existence most of the time. A write in
// place makes no temporary: it is tried on one way only.
TEST_P(FileStore, EndingSignalWhileWritingLeavesOneTextWhole)
{
    const std::string oldtext(1 << 20, 'o');
    struct row {
        const char* folder;
        bool inplace;
        size_t newsize;
        useconds_t first, later; // the signal's delay in the first round,
                                 // and how much longer in each later one
    } const rows[] = {
        {"renamed", false, 1 << 20, 1000, 1700},
        {"inplace", true, 1 << 19, 500, 900},
    };
    for (const row& r : rows) {
        if (r.inplace && GetParam() != writeway::automatic) continue;
        SCOPED_TRACE(r.folder);
        const std::string rec = std::string(r.folder) + "/rec";
        const std::string newtext(r.newsize, 'n');
        ASSERT_EQ(::mkdir(r.folder, 0755), 0);
        put(rec.c_str(), oldtext, 0644);
        if (r.inplace) {
            ASSERT_EQ(::chmod(r.folder, 0555), 0);
        }
        for (int round = 0; round < 8; ++round) {
            const int sig = round % 2 ? SIGTERM : SIGINT;
            put(rec.c_str(), oldtext, 0644);
            const int status = killedwhilewriting(
                rec.c_str(), newtext, oldtext, sig, r.first + r.later * round);
            ASSERT_TRUE(WIFSIGNALED(status)) << status;
            EXPECT_EQ(WTERMSIG(status), sig);
            EXPECT_EQ(testsupport::listDir(r.folder),
                      std::vector<std::string>{"rec"})
                << round;
            const std::string now = get(rec.c_str());
            EXPECT_TRUE(now == oldtext || now == newtext)
                << "round " << round << ": " << now.size() << " bytes";
        }
        ASSERT_EQ(::chmod(r.folder, 0755), 0);
    }
}

// Every signal that ends a process, at each moment a temporary name stands
// (just after it was made, just before it takes the file's place): the
// process ends by the signal, no temporary name is left, and the file keeps
// its old text, or, where the signal waited for the exchange of the two
// names to finish, holds the new one whole. A signal the process ignored
// from its start stays ignored.
TEST_P(FileStore, EndingSignalTakesThePendingTemporaryAlong)
{
    for (trap::moment when :
         {trap::moment::aftermaking, trap::moment::beforerename}) {
        for (int sig : {SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM,
                        SIGUSR1, SIGUSR2}) {
            const std::string where = "signal " + std::to_string(sig) +
                                      " moment " +
                                      std::to_string(static_cast<int>(when));
            put("f", "old\n", 0644);
            const int status = replacedwithtrap("f", "new\n", when, sig);
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig)
                << where << ", status " << status;
            EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"})
                << where;
            const std::string now = get("f");
            EXPECT_TRUE(now == "old\n" ||
                        (when == trap::moment::beforerename && now == "new\n"))
                << where << ": " << now;
        }
    }
    put("f", "old\n", 0644);
    const int status =
        replacedwithtrap("f", "new\n", trap::moment::beforerename, SIGHUP, SIGHUP);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
    EXPECT_EQ(get("f"), "new\n");
}

// A temporary name that another process takes at the very moment this one
// tries it, with a signal right after: the signal ends the process and
// removes nothing, for that name is not this process's.
TEST_P(FileStore, SignalAfterANameClashLeavesTheOtherFileAlone)
{
    put("f", "old\n", 0644);
    const int status = replacedwithtrap("f", "new\n", trap::moment::clash, SIGTERM);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
    const std::vector<std::string> names = testsupport::listDir(".");
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "f");
    EXPECT_EQ(names[1].substr(0, 6), "f.tmp-");
    EXPECT_EQ(get(names[1].c_str()), "another run's\n");
    EXPECT_EQ(get("f"), "old\n");
}

// Temporary files that a killed run left (SIGKILL between naming and rename)
// are removed by the first write of their name in a later run once they are
// clearly stale, and only they: regular files of this user under the exact
// temporary pattern. Whatever a person might name a copy stays. The sweep
// comes before the write makes a temporary of its own, whatever the way.
TEST_F(FileNames, FirstWriteRemovesOnlyItsOwnStaleTemporaries)
{
    auto age = [](const std::string& name, time_t seconds) {
        struct timespec t[2];
        t[0].tv_sec = t[1].tv_sec = std::time(nullptr) - seconds;
        t[0].tv_nsec = t[1].tv_nsec = 0;
        ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), t, AT_SYMLINK_NOFOLLOW),
                  0);
    };
    const std::string rec = "rec.txt";
    const std::string stale = rec + ".tmp-Ab3xZ9";
    put(stale.c_str(), "whole record\n", 0644);
    age(stale, 3600);

    struct keptcase {
        std::string suffix;
        const char* what;
    };
    const std::vector<keptcase> kept = {
        {".backup", "a copy"},        {".before", "a copy"},
        {".orig01", "a copy"},        {".copy22", "a copy"},
        {".bak", "a copy"},           {".tmp", "a copy"},
        {".old", "a copy"},           {".saved1", "a copy"},
        {".Ab3xZ9", "an older name"}, {".tmp-ABCDEFG", "seven characters"},
        {".tmp-ab-def", "not letters"}, {".tmp-young1", "a young one"},
        {".tmp-other1", "another user's"}, {".tmp-Folder", "a folder"},
        {".tmp-Linked", "a link"},    {".tmp-Fifo00", "a FIFO"},
    };
    for (const keptcase& k : kept) {
        const std::string n = rec + k.suffix;
        if (k.suffix == ".tmp-Folder") {
            ASSERT_EQ(::mkdir(n.c_str(), 0755), 0);
        } else if (k.suffix == ".tmp-Linked") {
            ASSERT_EQ(::symlink(stale.c_str(), n.c_str()), 0);
        } else if (k.suffix == ".tmp-Fifo00") {
            ASSERT_EQ(::mkfifo(n.c_str(), 0644), 0);
        } else {
            put(n.c_str(), "not ours\n", 0644);
        }
        if (k.suffix == ".tmp-other1" &&
            (::geteuid() != 0 || ::chown(n.c_str(), nobody, nobody) != 0))
            ASSERT_EQ(::unlink(n.c_str()), 0); // needs root: not tested
        else if (k.suffix != ".tmp-young1")
            age(n, 3600);
    }
    put("other.txt.tmp-Ab3xZ9", "another name's\n", 0644);
    age("other.txt.tmp-Ab3xZ9", 3600);

    EXPECT_TRUE(filereplace(rec.c_str(), "new\n", false).ok());
    EXPECT_EQ(get(rec.c_str()), "new\n");
    EXPECT_EQ(modeof(stale.c_str()), 07777u + 1) << "stale temporary kept";
    for (const keptcase& k : kept) {
        const std::string n = rec + k.suffix;
        struct stat st;
        if (k.suffix == ".tmp-other1" && ::geteuid() != 0) continue;
        EXPECT_EQ(::lstat(n.c_str(), &st), 0) << n << ": " << k.what;
    }

    // The Delta-T file's creation sweeps its own name the same way.
    const std::string dt = "dt.txt";
    const std::string dtstale = dt + ".tmp-Q1w2E3";
    const std::string dtcopy = dt + ".Q1w2E3";
    put(dtstale.c_str(), "whole table\n", 0644);
    put(dtcopy.c_str(), "a copy\n", 0644);
    age(dtstale, 3600);
    age(dtcopy, 3600);
    EXPECT_TRUE(filecreatenew(dt.c_str(), "table\n", false).ok());
    EXPECT_EQ(modeof(dtstale.c_str()), 07777u + 1);
    EXPECT_EQ(get(dtcopy.c_str()), "a copy\n");
}

} // namespace
