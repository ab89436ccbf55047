// The file module: whole reads, creation only where nothing stands, and
// replacement by rename, with both kinds of temporary file (unnamed, and the
// named one used where the file system has no unnamed files). Each test runs
// in a fresh temporary folder, as root as well as as a user.
#include "foundations/foundations.h"
#include "tests/support/childrun.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

void put(const char* name, const std::string& text, mode_t mode)
{
    int fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, text.data(), text.size()),
              static_cast<ssize_t>(text.size()));
    ::close(fd);
    ASSERT_EQ(::chmod(name, mode), 0);
}

std::string get(const char* name)
{
    std::string text;
    EXPECT_EQ(filereadall(name, text, 1 << 20), fileread::read) << name;
    return text;
}

mode_t modeof(const char* name)
{
    struct stat st;
    if (::lstat(name, &st) != 0) return 07777 + 1;
    return st.st_mode & 07777;
}

// A fresh folder as the working directory; the parameter chooses the named
// temporary files.
class FileStore : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/filestoreXXXXXX";
        ASSERT_NE(::mkdtemp(tmpl), nullptr);
        dir = tmpl;
        ASSERT_NE(::getcwd(old, sizeof old), nullptr);
        ASSERT_EQ(::chdir(dir.c_str()), 0);
        oldmask = ::umask(022);
        filetempnamed(GetParam());
    }
    void TearDown() override
    {
        filetempnamed(false);
        ::umask(oldmask);
        ::chmod(dir.c_str(), 0700);
        EXPECT_EQ(::chdir(old), 0);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }
    std::string dir;
    char old[4096];
    mode_t oldmask = 022;
};

INSTANTIATE_TEST_SUITE_P(TempKinds, FileStore, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "Named" : "Unnamed";
                         });

TEST_P(FileStore, ReadsOnlyReadableRegularFiles)
{
    std::string text = "left alone";
    EXPECT_EQ(filereadall("f", text, 100), fileread::missing);
    EXPECT_EQ(text, "");

    put("f", "0123456789", 0644);
    EXPECT_EQ(get("f"), "0123456789");
    EXPECT_EQ(filereadall("f", text, 4), fileread::read);
    EXPECT_EQ(text, "0123");

    // The mode bits decide, for root too.
    put("noread", "secret", 0200);
    EXPECT_EQ(filereadall("noread", text, 100), fileread::unreadable);
    EXPECT_EQ(text, "");

    // Neither a FIFO (which would block an ordinary open), a device, a
    // folder nor a dangling link is read, and none is missing.
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);
    ASSERT_EQ(::symlink("/dev/zero", "device"), 0);
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    for (const char* name : {"fifo", "device", "folder", "dangling"})
        EXPECT_EQ(filereadall(name, text, 100), fileread::unreadable) << name;

    // A link to a regular file reads that file.
    ASSERT_EQ(::symlink("f", "link"), 0);
    EXPECT_EQ(get("link"), "0123456789");
}

TEST_P(FileStore, CreatesOnlyWhereNothingStands)
{
    ::umask(027);
    EXPECT_TRUE(filecreatenew("new", "abc\n", true));
    EXPECT_EQ(get("new"), "abc\n");
    EXPECT_EQ(modeof("new"), 0640u);

    put("old", "kept", 0644);
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);
    for (const char* name : {"new", "old", "dangling", "fifo"})
        EXPECT_FALSE(filecreatenew(name, "other\n", false)) << name;
    EXPECT_EQ(get("new"), "abc\n");
    EXPECT_EQ(get("old"), "kept");
    EXPECT_EQ(testsupport::listDir("."),
              (std::vector<std::string>{"dangling", "fifo", "new", "old"}));
}

TEST_P(FileStore, ReplaceKeepsThePermissionBits)
{
    // Each existing mode comes back exactly, 0666 included (a mode that a
    // new file would not get under this umask).
    for (mode_t mode : {0666u, 0644u, 0604u, 0755u, 0660u}) {
        put("f", "old\n", mode);
        EXPECT_TRUE(filereplace("f", "new text\n", false)) << mode;
        EXPECT_EQ(get("f"), "new text\n");
        EXPECT_EQ(modeof("f"), mode);
    }
    // A new file gets 0666 less the umask.
    ::umask(002);
    EXPECT_TRUE(filereplace("g", "x\n", true));
    EXPECT_EQ(modeof("g"), 0664u);
    // Writing what the file already holds leaves it as it is.
    EXPECT_TRUE(filereplace("g", "x\n", true));
    EXPECT_EQ(get("g"), "x\n");
    EXPECT_EQ(testsupport::listDir("."), (std::vector<std::string>{"f", "g"}));
}

TEST_P(FileStore, ReplaceLeavesProtectedAndOddFilesAlone)
{
    // Without a write bit or without a read bit (root included), a folder,
    // a FIFO: nothing changes, nothing is left behind.
    put("readonly", "kept\n", 0444);
    put("writeonly", "kept\n", 0200);
    ASSERT_EQ(::mkdir("folder", 0755), 0);
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);
    for (const char* name : {"readonly", "writeonly", "folder", "fifo"})
        EXPECT_FALSE(filereplace(name, "new\n", true)) << name;
    EXPECT_EQ(modeof("readonly"), 0444u);
    EXPECT_EQ(get("readonly"), "kept\n");
    ASSERT_EQ(::chmod("writeonly", 0600), 0);
    EXPECT_EQ(get("writeonly"), "kept\n");
    EXPECT_EQ(
        testsupport::listDir("."),
        (std::vector<std::string>{"fifo", "folder", "readonly", "writeonly"}));
}

TEST_P(FileStore, SymbolicLinkIsReplacedNotFollowed)
{
    put("target", "precious\n", 0600);
    ASSERT_EQ(::symlink("target", "f"), 0);
    EXPECT_TRUE(filereplace("f", "new\n", false));
    EXPECT_EQ(get("target"), "precious\n");
    struct stat st;
    ASSERT_EQ(::lstat("f", &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 07777, 0644u);
    EXPECT_EQ(get("f"), "new\n");
}

TEST_P(FileStore, FolderWithoutWriteBitReceivesNothing)
{
    put("f", "old\n", 0644);
    ASSERT_EQ(::chmod(".", 0500), 0);
    EXPECT_FALSE(filereplace("f", "new\n", false));
    EXPECT_FALSE(filereplace("g", "new\n", false));
    EXPECT_FALSE(filecreatenew("h", "new\n", false));
    ASSERT_EQ(::chmod(".", 0700), 0);
    EXPECT_EQ(get("f"), "old\n");
    EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
}

// SIGINT and SIGTERM while a file is being replaced: the process ends by
// the signal, the file holds the old or the new text whole, and no
// temporary file is left (the named one is removed by the handler). A large
// text keeps the temporary file in existence most of the time.
TEST_P(FileStore, SignalDuringReplaceLeavesNoTemporaryFile)
{
    const std::string oldtext(1 << 20, 'o');
    const std::string newtext(1 << 20, 'n');
    for (int round = 0; round < 8; ++round) {
        const int sig = round % 2 ? SIGTERM : SIGINT;
        put("f", oldtext, 0644);
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(ready[0]);
            bool told = false;
            for (int k = 0;; ++k) {
                filereplace("f", k % 2 ? oldtext : newtext, false);
                if (!told) {
                    told = ::write(ready[1], "x", 1) == 1;
                    ::close(ready[1]);
                }
            }
        }
        ::close(ready[1]);
        char c;
        ASSERT_EQ(::read(ready[0], &c, 1), 1);
        ::close(ready[0]);
        ::usleep(1000 + 1700 * round);
        ::kill(pid, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"})
            << round;
        const std::string now = get("f");
        EXPECT_TRUE(now == oldtext || now == newtext) << round;
    }
}

} // namespace

// Temporary files that a killed run left (SIGKILL between naming and rename)
// are removed by the first write of their name in a later run, once they are
// clearly stale; anything else under a similar name stays.
TEST_P(FileStore, FirstWriteRemovesStaleTemporaries)
{
    auto age = [](const char* name, time_t seconds) {
        struct timespec t[2];
        t[0].tv_sec = t[1].tv_sec = std::time(nullptr) - seconds;
        t[0].tv_nsec = t[1].tv_nsec = 0;
        ASSERT_EQ(::utimensat(AT_FDCWD, name, t, AT_SYMLINK_NOFOLLOW), 0);
    };
    // The sweep runs once per name and process: each kind of temporary
    // file gets its own names.
    const bool named = GetParam();
    const char* rec = named ? "rec.txt" : "unnamed.txt";
    std::string stale[] = {std::string(rec) + ".Ab3xZ9",
                           std::string(rec) + ".000000"};
    for (const std::string& n : stale) {
        put(n.c_str(), "whole record\n", 0644);
        age(n.c_str(), 3600);
    }
    const std::string young = std::string(rec) + ".young1"; // just written
    put(young.c_str(), "a write in progress\n", 0644);
    std::string kept[] = {std::string(rec) + ".bak",
                          std::string(rec) + ".ABCDEFG",
                          std::string(rec) + ".ab-def", "other.txt.Ab3xZ9"};
    for (const std::string& n : kept) {
        put(n.c_str(), "not ours\n", 0644);
        age(n.c_str(), 3600);
    }
    const std::string folder = std::string(rec) + ".Folder";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);

    EXPECT_TRUE(filereplace(rec, "new\n", false));
    EXPECT_EQ(get(rec), "new\n");
    for (const std::string& n : stale)
        EXPECT_EQ(modeof(n.c_str()), 07777u + 1) << n;
    for (const std::string& n : kept)
        EXPECT_EQ(get(n.c_str()), "not ours\n") << n;
    EXPECT_EQ(get(young.c_str()), "a write in progress\n");
    EXPECT_EQ(modeof(folder.c_str()), 0755u);

    // The Delta-T file's creation sweeps its own name the same way.
    const char* dt = named ? "dt.txt" : "dtunnamed.txt";
    const std::string dtstale = std::string(dt) + ".Q1w2E3";
    put(dtstale.c_str(), "whole table\n", 0644);
    age(dtstale.c_str(), 3600);
    EXPECT_TRUE(filecreatenew(dt, "table\n", false));
    EXPECT_EQ(modeof(dtstale.c_str()), 07777u + 1);
}
