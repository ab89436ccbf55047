// Creating, replacing and removing: what is written, what is refused and
// why, and what is left alone.
#include "foundations/files/tests/fixture.h"

namespace {

TEST_P(FileStore, CreatesOnlyWhereNothingStands)
{
    ::umask(027);
    trap::namings.clear();
    EXPECT_TRUE(filecreatenew("new", "abc\n", true).ok());
    expectway(true);
    EXPECT_EQ(get("new"), "abc\n");
    EXPECT_EQ(modeof("new"), 0640u);
    expectnamings(permsof("new"), ended::created);

    put("old", "kept", 0644);
    ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
    ASSERT_EQ(::mkfifo("fifo", 0666), 0);
    for (const char* name : {"new", "old", "dangling", "fifo"})
        EXPECT_FALSE(filecreatenew(name, "other\n", false).ok()) << name;
    EXPECT_EQ(get("new"), "abc\n");
    EXPECT_EQ(get("old"), "kept");
    EXPECT_EQ(testsupport::listDir("."),
              (std::vector<std::string>{"dangling", "fifo", "new", "old"}));
}

TEST_P(FileStore, ReplaceLeavesProtectedAndOddFilesAlone)
{
    alsoasuser([] {
        // Without a write bit (root included), a folder, a FIFO: nothing
        // changes, nothing is left behind.
        put("readonly", "kept\n", 0444);
        ASSERT_EQ(::mkdir("folder", 0755), 0);
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        for (const char* name : {"readonly", "folder", "fifo"})
            EXPECT_FALSE(filereplace(name, "new\n", true).ok()) << name;
        EXPECT_EQ(modeof("readonly"), 0444u);
        EXPECT_EQ(get("readonly"), "kept\n");
        // A file its owner may write but not read is replaced, as a shell
        // writes it, and keeps its mode; it goes at a removal.
        for (const char* text : {"new\n", "new\n", "newer\n"}) {
            put("writeonly", "old\n", 0200);
            EXPECT_TRUE(filereplace("writeonly", text, true).ok()) << text;
            EXPECT_EQ(modeof("writeonly"), 0200u);
            ASSERT_EQ(::chmod("writeonly", 0600), 0);
            EXPECT_EQ(get("writeonly"), text);
        }
        ASSERT_EQ(::chmod("writeonly", 0200), 0);
        EXPECT_TRUE(fileremove("writeonly").ok());
        EXPECT_EQ(testsupport::listDir("."),
                  (std::vector<std::string>{"fifo", "folder", "readonly"}));
    });
}

// A trusted link under the name is replaced by a new regular file, its
// target left as it was: nobody but the writer gets more from the new file
// than the target gave.
TEST_P(FileStore, SymbolicLinkIsReplacedNotFollowed)
{
    for (mode_t mode : {0600u, 0644u}) {
        SCOPED_TRACE(mode);
        ::unlink("f");
        put("target", "precious\n", mode);
        ASSERT_EQ(::symlink("target", "f"), 0);
        EXPECT_TRUE(filereplace("f", "new\n", false).ok());
        EXPECT_EQ(get("target"), "precious\n");
        EXPECT_EQ(modeof("target"), mode);
        struct stat st;
        ASSERT_EQ(::lstat("f", &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(get("f"), "new\n");
    }
}

// A folder without a write bit takes no new file and loses none, but a
// writable file in it is written in place, as a shell writes it (no
// temporary is made, whatever the way).
TEST_F(FileNames, FolderWithoutWriteBitIsWrittenOnlyInPlace)
{
    alsoasuser([] {
        put("f", "old\n", 0644);
        const ino_t was = inodeof("f");
        ASSERT_EQ(::chmod(".", 0500), 0);
        EXPECT_TRUE(wasdone(filereplace("f", "new\n", false)));
        EXPECT_EQ(trap::lastway(), writeway::inplace);
        EXPECT_FALSE(filereplace("g", "new\n", false).ok());
        EXPECT_FALSE(filecreatenew("h", "new\n", false).ok());
        EXPECT_FALSE(fileremove("f").ok());
        ASSERT_EQ(::chmod(".", 0700), 0);
        EXPECT_EQ(inodeof("f"), was);
        EXPECT_EQ(modeof("f"), 0644u);
        EXPECT_EQ(get("f"), "new\n");
        EXPECT_EQ(testsupport::listDir("."), std::vector<std::string>{"f"});
    });
}

// Removal follows the rules of replacement: a regular file that may be
// replaced goes, a symbolic link goes without its target, anything else
// stays and the removal fails.
TEST_F(FileNames, RemoveTakesOnlyWhatItCouldReplace)
{
    alsoasuser([] {
        put("target", "precious\n", 0600);
        put("plain", "x\n", 0644);
        put("readonly", "kept\n", 0444);
        ASSERT_EQ(::symlink("target", "link"), 0);
        ASSERT_EQ(::mkdir("folder", 0755), 0);
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        EXPECT_TRUE(fileremove("plain").ok());
        EXPECT_TRUE(fileremove("link").ok());
        for (const char* name : {"readonly", "folder", "fifo", "missing"})
            EXPECT_FALSE(fileremove(name).ok()) << name;
        EXPECT_EQ(get("target"), "precious\n");
        EXPECT_EQ(testsupport::listDir("."),
                  (std::vector<std::string>{"fifo", "folder", "readonly",
                                            "target"}));
        // A protected folder keeps even a writable file.
        ASSERT_EQ(::mkdir("shut", 0755), 0);
        put("shut/rec", "kept\n", 0644);
        ASSERT_EQ(::chmod("shut", 0555), 0);
        EXPECT_FALSE(fileremove("shut/rec").ok());
        ASSERT_EQ(::chmod("shut", 0755), 0);
        EXPECT_EQ(get("shut/rec"), "kept\n");
    });
}

// A write past the file-size limit fails like any failed write, with the
// system's cause: the process goes on (SIGXFSZ does not end it, whether or
// not the module's signal settings were made), the old file stays whole,
// and no temporary file is left. In a folder without a write bit the file
// is refused before its first byte is written in place (a write in place
// makes no temporary: it is tried on one way only), and written in place
// within the limit.
TEST_P(FileStore, FileSizeLimitFailsTheWriteOnly)
{
    struct row {
        const char* folder;
        bool inplace;
        bool signalsset; // the module's signal settings made
        rlim_t limit;
        std::string oldtext;
        size_t newsize;
    } const rows[] = {
        {"renamed", false, false, 64, "old\n", 1000},
        {"inplace", true, true, 4096, std::string(1 << 20, 'o'), 8192},
    };
    for (const row& r : rows) {
        if (r.inplace && GetParam() != writeway::automatic) continue;
        SCOPED_TRACE(r.folder);
        const std::string in = std::string(r.folder) + "/";
        const std::string rec = in + "rec", missing = in + "missing",
                          fresh = in + "new";
        ASSERT_EQ(::mkdir(r.folder, 0755), 0);
        put(rec.c_str(), r.oldtext, 0644);
        if (r.inplace) {
            ASSERT_EQ(::chmod(r.folder, 0555), 0);
        }
        const int status = inchild([&] {
            const struct rlimit lim = {r.limit, r.limit};
            if (::setrlimit(RLIMIT_FSIZE, &lim) != 0) return notready;
            if (r.signalsset) filesignals();
            const std::string big(r.newsize, 'n');
            const std::string toobig = std::strerror(EFBIG);
            int wrong = 0;
            if (filecause(filereplace(rec.c_str(), big, false)) != toobig)
                wrong |= 1;
            if (!r.inplace &&
                filecause(filereplace(missing.c_str(), big, false)) != toobig)
                wrong |= 2;
            if (!r.inplace &&
                filecause(filecreatenew(fresh.c_str(), big, false)) != toobig)
                wrong |= 4;
            return wrong;
        });
        EXPECT_EQ(exitcode(status), 0)
            << status << " (exit 1: the file written or another cause, 2: "
            << "the missing name, 4: the new file; " << leftopen
            << ": a descriptor left open)";
        EXPECT_TRUE(get(rec.c_str()) == r.oldtext) << "the old content changed";
        EXPECT_EQ(testsupport::listDir(r.folder),
                  std::vector<std::string>{"rec"});
        // Within the limit it is written, shorter than before.
        EXPECT_TRUE(wasdone(filereplace(rec.c_str(), "new\n", true)));
        if (r.inplace) {
            EXPECT_EQ(trap::lastway(), writeway::inplace);
        }
        EXPECT_EQ(get(rec.c_str()), "new\n");
        ASSERT_EQ(::chmod(r.folder, 0755), 0);
    }
}

// Each refusal names its cause: the system's text for a system error, the
// module's own words for its own refusals; nothing after a success, after
// reading or removing a missing name.
TEST_F(FileNames, EachRefusalNamesItsCause)
{
    alsoasuser([] {
        put("readonly", "kept\n", 0444);
        put("noread", "kept\n", 0200);
        put("plain", "x\n", 0644);
        ASSERT_EQ(::mkfifo("fifo", 0666), 0);
        ASSERT_EQ(::mkdir("folder", 0755), 0);
        ASSERT_EQ(::symlink("nowhere", "dangling"), 0);
        ASSERT_EQ(::mkdir("shut", 0755), 0);
        put("shut/rec", "kept\n", 0644);
        ASSERT_EQ(::chmod("shut", 0555), 0);
        const std::string denied = std::strerror(EACCES);
        enum verb { reading, replacing, creating, removing };
        struct row {
            verb how;
            const char* name;
            bool done;
            std::string cause;
        } const rows[] = {
            {reading, "missing", false, ""},
            {reading, "fifo", false, "not a regular file"},
            {reading, "noread", false, denied},
            {reading, "dangling", false,
             "a symbolic link on the way leads nowhere"},
            {reading, "plain", true, ""},
            {replacing, "readonly", false, denied},
            {replacing, "folder", false, "not a regular file"},
            {replacing, "shut/rec", true, ""}, // in place
            {creating, "shut/new", false, denied},
            {removing, "shut/rec", false, denied},
            // Something stands there (another run made it just now, say):
            // nothing created, and nothing refused.
            {creating, "plain", false, ""},
            {removing, "missing", false, ""},
            {removing, "fifo", false, "not a regular file"},
            {removing, "plain", true, ""},
        };
        for (const row& r : rows) {
            SCOPED_TRACE(std::string(r.name) + ", verb " +
                         std::to_string(r.how));
            std::string text;
            fileoutcome o;
            switch (r.how) {
            case reading: o = filereadall(r.name, text, 9); break;
            case replacing: o = filereplace(r.name, "new\n", false); break;
            case creating: o = filecreatenew(r.name, "new\n", false); break;
            case removing: o = fileremove(r.name); break;
            }
            EXPECT_EQ(o.ok(), r.done);
            EXPECT_EQ(filecause(o), r.cause);
        }
        ASSERT_EQ(::chmod("shut", 0755), 0);
    });
}

} // namespace
