// ReplaceFile: the permissions the new file gets from what stood at its name (a regular file of the
// same owner gives its permission bits and nothing more; a link, another's file or nothing gives what
// the umask leaves), and a failure that says the system's reason and leaves nothing behind.
// WriteNewFile: a taken name is never replaced; the next free numbered one is taken instead.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "platform/ReplaceFile.h"
#include "tests/support/TempFolder.h"

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;

// Sets the umask for the test's life and puts the old one back.
class ScopedUmask {
public:
    explicit ScopedUmask(mode_t mask) : old_(umask(mask)) {}
    ~ScopedUmask() { umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

mode_t ModeOf(const fs::path& path)
{
    struct stat st {};
    EXPECT_EQ(lstat(path.c_str(), &st), 0) << path;
    return st.st_mode;
}

std::size_t FilesIn(const fs::path& folder)
{
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder)) {
        ++n;
    }
    return n;
}

TEST(ReplaceFile, TakesOnlyThePermissionBitsOfTheOwnRegularFileItReplaces)
{
    const ScopedUmask mask(022);
    struct Case {
        const char* what;
        mode_t before;   // the mode of the file at the name (0: none there)
        bool link;       // a link at the name points to that file
        bool otherOwner; // the file belongs to another user
        mode_t expected;
    };
    const Case cases[] = {
        {"a new file", 0, false, false, 0644},
        {"an own file's bits", 0600, false, false, 0600},
        {"an own file open to all", 0777, false, false, 0777},
        {"setuid, setgid and sticky dropped", 07777, false, false, 0777},
        {"a link to a setuid file", 06777, true, false, 0644},
        {"a link to an own private file", 0600, true, false, 0644},
        {"another user's file", 0640, false, true, 0644},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const fs::path target = folder / "replay.lqrep";
        const fs::path pointed = folder / "elsewhere";
        const fs::path planted = c.link ? pointed : target;
        if (c.before != 0) {
            folder.Write(planted.filename(), "old");
            ASSERT_EQ(chmod(planted.c_str(), c.before), 0) << c.what;
            if (c.link) {
                fs::create_symlink(pointed, target);
            }
            if (c.otherOwner && chown(planted.c_str(), 54321, 54321) != 0) {
                continue; // only the superuser gives a file away
            }
        }
        std::string error;
        ASSERT_TRUE(platform::ReplaceFile(target, "new", &error)) << c.what << ": " << error;
        const mode_t mode = ModeOf(target);
        EXPECT_TRUE(S_ISREG(mode)) << c.what << ": the name holds a file of its own";
        EXPECT_EQ(mode & 07777, c.expected)
            << c.what << ": expected " << std::oct << c.expected << ", got " << (mode & 07777);
        EXPECT_EQ(folder.Read("replay.lqrep"), "new") << c.what;
        if (c.link) {
            EXPECT_EQ(folder.Read("elsewhere"), "old") << c.what << ": what the link pointed to is left alone";
            EXPECT_EQ(ModeOf(pointed) & 07777, c.before) << c.what;
        }
    }
}

TEST(ReplaceFile, AFailureSaysTheSystemsReasonAndLeavesNothing)
{
    TempFolder folder;
    folder.Write("plain", "a file where a folder should be");
    struct Case {
        fs::path target;
        const char* reason;
    };
    const Case cases[] = {
        {folder / "missing" / "replay.lqrep", "No such file or directory"},
        {folder / "plain" / "replay.lqrep", "Not a directory"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::ReplaceFile(c.target, "bytes", &error)) << c.target;
        EXPECT_NE(error.find(c.reason), std::string::npos)
            << c.target << ": expected the reason \"" << c.reason << "\", got \"" << error << "\"";
    }
    EXPECT_EQ(FilesIn(folder.Path()), 1u) << "no temporary file is left";
    EXPECT_EQ(folder.Read("plain"), "a file where a folder should be");
}

TEST(WriteNewFile, TakesTheFirstFreeNameAndReplacesNothing)
{
    struct Case {
        std::vector<std::string> taken;
        const char* expected;
    };
    const Case cases[] = {
        {{}, "round1.lqrep"},
        {{"round1.lqrep"}, "round1-2.lqrep"},
        {{"round1.lqrep", "round1-2.lqrep"}, "round1-3.lqrep"},
        {{"round1-2.lqrep"}, "round1.lqrep"},
        {{"round1.lqrep", "round1-3.lqrep"}, "round1-2.lqrep"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        for (const std::string& name : c.taken) {
            folder.Write(name, "other " + name);
        }
        std::string error;
        const fs::path written = platform::WriteNewFile(folder.Path(), "round1", ".lqrep", "new", &error);
        EXPECT_EQ(written, folder / c.expected) << error;
        EXPECT_EQ(folder.Read(c.expected), "new");
        for (const std::string& name : c.taken) {
            EXPECT_EQ(folder.Read(name), "other " + name) << "a taken name keeps its file";
        }
        EXPECT_EQ(FilesIn(folder.Path()), c.taken.size() + 1) << "no temporary file is left";
    }
}

TEST(WriteNewFile, AFailureSaysTheSystemsReason)
{
    TempFolder folder;
    std::string error;
    EXPECT_EQ(platform::WriteNewFile(folder / "missing", "round1", ".lqrep", "new", &error), fs::path());
    EXPECT_NE(error.find("No such file or directory"), std::string::npos) << error;
}

} // namespace
