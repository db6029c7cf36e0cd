/*
 * Checks how the platform layer turns the program's GBK paths with backslashes into paths for the
 * file API and back, and where it finds the program's, the user's and the runtime folder. The
 * folder tests set environment variables first and then ask for the folder, as the answer follows
 * the variables at the time of the call. Two fixtures serve the runtime folder: one names a
 * private base in XDG_RUNTIME_DIR, the other points TMPDIR at an empty folder and leaves the
 * runtime variable to each test. The modes, owners and links that the tests check are real ones on
 * disk, and one test forks to see what is left when a process ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Paths.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestNeeds.h"

namespace {

using platform::testing::ScopedEnv;
using testsupport::TempFolder;
namespace fs = std::filesystem;

TEST(PathsTest, NativePathTurnsSystemPathsIntoFileApiPaths)
{
    struct Case {
        const char* what;
        std::string system;
        std::string native;
    };
    // The second byte of a GBK character can be 0x5C, the code of a backslash, so separators have
    // to be found by character and not by byte. In \x81\x5C\\x the first two bytes are one
    // character and only the third becomes a slash. A separator at the end is kept, too.
    const Case cases[] = {
        {"relative with backslashes", "skins\\skin.ini", "skins/skin.ini"},
        {"folder with a trailing backslash", "/opt/mrvt/temp\\", "/opt/mrvt/temp/"},
        {"mixed separators", "/opt/mrvt/users\\12.dat", "/opt/mrvt/users/12.dat"},
        {"slashes stay", "a/b/c", "a/b/c"},
        {"GBK folder name", "\xC6\xA4\xB7\xF4\\a.ini", "皮肤/a.ini"}, // 皮肤
        // 乗\x
        {"trail byte equal to a backslash stays in its character", "\x81\x5C\\x", "乗/x"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        // Compared as strings: two fs::path values compare element by element, so a doubled slash
        // inside the path would go unseen.
        EXPECT_EQ(platform::NativePath(c.system).string(), c.native) << c.what;
    }
}

TEST(PathsTest, NativePathWorksOnACopy)
{
    const std::string system = "skins\\skin.ini";
    const fs::path native = platform::NativePath(system);
    EXPECT_EQ(system, "skins\\skin.ini");
    // The way back does not restore the backslash: a system path made from a native one has
    // forward slashes, and only the encoding of the names changes.
    EXPECT_EQ(platform::SystemPath(native), "skins/skin.ini");
    // 皮肤/乗
    EXPECT_EQ(platform::SystemPath(fs::path("皮肤/乗")), "\xC6\xA4\xB7\xF4/\x81\x5C");
}

TEST(PathsTest, FilesNamedInGbkLandUnderUtf8Names)
{
    TempFolder folder;
    // \皮肤.ini
    const std::string system = platform::SystemPath(folder.Path()) + "\\\xC6\xA4\xB7\xF4.ini";
    // The stream is a temporary, so the file is written and closed before the next line looks for
    // it.
    std::ofstream(platform::NativePath(system)) << "x";
    EXPECT_TRUE(fs::exists(folder / "皮肤.ini"));
}

TEST(PathsTest, ProgramFolderIsTheExecutablesFolder)
{
    const std::string folder = platform::ProgramFolder();
    ASSERT_FALSE(folder.empty());
    EXPECT_EQ(folder.back(), '/');
    // Asked of the file system and not of the text, so that another spelling of the same folder,
    // such as one with a slash at its end, still counts as equal.
    EXPECT_TRUE(fs::equivalent(platform::NativePath(folder), fs::read_symlink("/proc/self/exe").parent_path()));

    // Given without a slash at the end, the folder comes back with one, so callers can append a
    // file name directly. An empty value takes the override away again, which later tests in this
    // process rely on.
    platform::SetProgramFolderForTesting("/srv/game");
    EXPECT_EQ(platform::ProgramFolder(), "/srv/game/");
    platform::SetProgramFolderForTesting({});
    EXPECT_EQ(platform::ProgramFolder(), folder);
}

TEST(PathsTest, TheDataHomeIsTheSharedFolderAboveTheProgramsOwn)
{
    ScopedEnv home("HOME", "/home/player");
    {
        ScopedEnv set("XDG_DATA_HOME", "/custom/place");
        EXPECT_EQ(platform::UserDataHome(), fs::path("/custom/place"));
    }
    // The XDG rules accept absolute paths only, so a relative value counts as unset and the
    // default under HOME is used.
    ScopedEnv relative("XDG_DATA_HOME", "relative/place");
    EXPECT_EQ(platform::UserDataHome(), fs::path("/home/player/.local/share"));
    EXPECT_EQ(platform::UserDataFolder(), platform::UserDataHome() / "mrvt");
}

TEST(PathsTest, UserFoldersFollowTheXdgRules)
{
    ScopedEnv home("HOME", "/home/player");
    struct Case {
        const char* variable;
        fs::path (*folder)();
        const char* homeDefault;
    };
    const Case cases[] = {
        {"XDG_CONFIG_HOME", platform::UserConfigFolder, "/home/player/.config/mrvt"},
        {"XDG_DATA_HOME", platform::UserDataFolder, "/home/player/.local/share/mrvt"},
        {"XDG_CACHE_HOME", platform::UserCacheFolder, "/home/player/.cache/mrvt"},
        {"XDG_STATE_HOME", platform::UserStateFolder, "/home/player/.local/state/mrvt"},
    };
    // The four variables share one rule: an absolute value gets mrvt appended, while an unset,
    // empty or relative one gives the default under HOME. Each setting has a block of its own, so
    // that no two of them overlap.
    for (const Case& c : cases) {
        {
            ScopedEnv set(c.variable, "/custom/place");
            EXPECT_EQ(c.folder(), fs::path("/custom/place/mrvt")) << c.variable;
        }
        {
            ScopedEnv unset(c.variable, nullptr);
            EXPECT_EQ(c.folder(), fs::path(c.homeDefault)) << c.variable << " unset";
        }
        {
            ScopedEnv empty(c.variable, "");
            EXPECT_EQ(c.folder(), fs::path(c.homeDefault)) << c.variable << " empty";
        }
        {
            ScopedEnv relative(c.variable, "relative/place");
            EXPECT_EQ(c.folder(), fs::path(c.homeDefault)) << c.variable << " relative";
        }
    }
}

class RuntimeFolderTest : public ::testing::Test {
protected:
    // The base has to be closed to others or the folder in it is refused, so every test starts
    // from 0700 and loosens it only where that is the point.
    void SetUp() override { chmod(base_.Path().c_str(), 0700); }

    // Declared before env_, whose initializer reads its path; members are initialized in the order
    // of their declaration.
    TempFolder base_;
    ScopedEnv env_{"XDG_RUNTIME_DIR", base_.Path().c_str()};
};

TEST_F(RuntimeFolderTest, IsMadePrivateWhenMissing)
{
    const std::optional<fs::path> folder = platform::UserRuntimeFolder();
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(*folder, base_ / "mrvt");
    struct stat st {};
    ASSERT_EQ(stat(folder->c_str(), &st), 0);
    // The mask 07777 takes in the set-id and sticky bits as well, so the mode must be 0700 with
    // nothing added.
    EXPECT_EQ(st.st_mode & 07777, 0700u);
    EXPECT_EQ(platform::UserRuntimeFolder(), folder) << "a second call finds the same folder";
}

TEST_F(RuntimeFolderTest, IsRefusedWhenOthersMayEnter)
{
    struct Case {
        const char* what;
        mode_t baseMode;
        mode_t ownMode; // 0: no folder of our own made beforehand
    };
    const Case cases[] = {
        {"base open to all", 0755, 0},
        {"base open to the group", 0750, 0},
        {"base writable by all", 0777, 0},
        {"own folder open to all", 0700, 0755},
        {"own folder writable by the group", 0700, 0720},
    };
    for (const Case& c : cases) {
        // Clears what the case before left, so that an ownMode of 0 really means that there is no
        // folder yet.
        fs::remove_all(base_ / "mrvt");
        chmod(base_.Path().c_str(), c.baseMode);
        if (c.ownMode != 0) {
            mkdir((base_ / "mrvt").c_str(), 0700);
            // mkdir takes the umask off the mode it is given, chmod does not: with a umask of 022,
            // mkdir with 0720 would give 0700 and the case would test nothing.
            chmod((base_ / "mrvt").c_str(), c.ownMode);
        }
        EXPECT_FALSE(platform::UserRuntimeFolder().has_value()) << c.what;
    }
}

TEST_F(RuntimeFolderTest, BaseMayBeNamedThroughALink)
{
    TempFolder links;
    fs::create_directory_symlink(base_.Path(), links / "run");
    ScopedEnv env("XDG_RUNTIME_DIR", (links / "run").c_str());
    // The path keeps the name of the link and is not resolved, while the folder itself appears in
    // the link's target. Only the base may be a link; one in the place of mrvt is refused.
    EXPECT_EQ(platform::UserRuntimeFolder(), links / "run" / "mrvt");
    EXPECT_TRUE(fs::is_directory(base_ / "mrvt"));
}

TEST_F(RuntimeFolderTest, IsRefusedWhenNotAFolderOfOurs)
{
    TempFolder elsewhere;
    chmod(elsewhere.Path().c_str(), 0700);
    fs::create_directory_symlink(elsewhere.Path(), base_ / "mrvt");
    EXPECT_FALSE(platform::UserRuntimeFolder().has_value()) << "a link in the place of the folder";
    fs::remove(base_ / "mrvt");

    base_.Write("mrvt", "");
    EXPECT_FALSE(platform::UserRuntimeFolder().has_value()) << "a file in the place of the folder";
    fs::remove(base_ / "mrvt");
}

// Without XDG_RUNTIME_DIR the folder lies in a private folder made afresh in the temporary folder,
// which the process then names in XDG_RUNTIME_DIR for itself and the programs it starts.
class FallbackRuntimeFolderTest : public ::testing::Test {
protected:
    // The name an older client used for every process of the user: anyone could make it first.
    fs::path FixedName() const { return temp_ / ("mrvt-runtime-" + std::to_string(geteuid())); }
    // A folder made for the fallback, checked to be private and fresh; XDG_RUNTIME_DIR names its
    // base when it was published, and is left as it was otherwise.
    void ExpectFresh(const std::optional<fs::path>& folder, const std::string& what, const char* variable = nullptr)
    {
        // A failed ASSERT leaves only this helper, not the test that called it, so a caller may
        // still go on with an empty folder.
        ASSERT_TRUE(folder.has_value()) << what;
        const fs::path base = folder->parent_path();
        EXPECT_EQ(folder->filename(), "mrvt") << what;
        EXPECT_EQ(base.parent_path(), temp_.Path()) << what;
        // Searching backwards from position 0 can match only at the start, so this tests for the
        // prefix.
        EXPECT_EQ(base.filename().string().rfind("mrvt-runtime-", 0), 0u) << what;
        EXPECT_NE(base, FixedName()) << what;
        const char* named = std::getenv("XDG_RUNTIME_DIR");
        // An unset variable and a null argument both become an empty path, so one comparison
        // covers "still unset" as well as "still has this value".
        const fs::path expected = variable != nullptr ? fs::path(variable) : fs::path();
        EXPECT_EQ(named != nullptr ? fs::path(named) : fs::path(), expected) << what;
        for (const fs::path& made : {base, *folder}) {
            struct stat st {};
            // lstat does not follow links, so a link to a private folder would fail the check for
            // a directory.
            ASSERT_EQ(lstat(made.c_str(), &st), 0) << made;
            EXPECT_TRUE(S_ISDIR(st.st_mode)) << made;
            EXPECT_EQ(st.st_mode & 07777, 0700u) << made;
            EXPECT_EQ(st.st_uid, geteuid()) << made;
        }
    }

    // Declared before tmpdir_, which takes its path from it.
    TempFolder temp_;
    ScopedEnv tmpdir_{"TMPDIR", temp_.Path().c_str()};
};

// Made where it is first needed, the folder is the process's own: the environment, which other
// threads may be reading by then, is left alone. Published at the start, XDG_RUNTIME_DIR names it
// for the programs the process starts.
TEST_F(FallbackRuntimeFolderTest, IsMadePrivateWhenTheVariableIsUnsetOrRelativeAndNamedOnlyWhenPublished)
{
    // The cast gives both list elements the type const char*; a bare nullptr would have a type of
    // its own and the list could not be deduced.
    for (const char* value : {static_cast<const char*>(nullptr), "relative"}) {
        ScopedEnv env("XDG_RUNTIME_DIR", value);
        const std::optional<fs::path> folder = platform::UserRuntimeFolder();
        ExpectFresh(folder, value ? value : "unset", value);
        EXPECT_EQ(platform::UserRuntimeFolder(), folder) << "a second call finds the same folder";
        ASSERT_TRUE(platform::PublishRuntimeFolder());
        // Publishing names the base, the parent of mrvt, because a reader of XDG_RUNTIME_DIR
        // appends mrvt itself.
        ExpectFresh(platform::UserRuntimeFolder(), "published", folder->parent_path().c_str());
        EXPECT_EQ(platform::UserRuntimeFolder(), folder) << "the published folder is the one in use";
        // With its base gone, the folder found so far can no longer be used, and the next round
        // has to make another.
        fs::remove_all(folder->parent_path());
    }
    // Now publishing comes first, with no earlier call in this round that made the folder.
    ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    ASSERT_TRUE(platform::PublishRuntimeFolder());
    const char* named = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(named, nullptr);
    ExpectFresh(platform::UserRuntimeFolder(), "published first", named);
    ScopedEnv set("XDG_RUNTIME_DIR", temp_.Path().c_str());
    EXPECT_TRUE(platform::PublishRuntimeFolder());
    EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), temp_.Path().string()) << "a variable that is set stays";
}

// Whatever another user (or anything else) put in the place of a fixed name, the fallback is had.
TEST_F(FallbackRuntimeFolderTest, NothingMadeBeforeHandCanTakeItsPlace)
{
    TempFolder elsewhere;
    chmod(elsewhere.Path().c_str(), 0700);
    const std::pair<const char*, std::function<void()>> squatters[] = {
        {"a link to a private folder", [&] { fs::create_directory_symlink(elsewhere.Path(), FixedName()); }},
        {"a folder open to others",
         [&] {
             mkdir(FixedName().c_str(), 0700);
             chmod(FixedName().c_str(), 0777);
         }},
        {"a file", [&] { temp_.Write(FixedName().filename().string(), ""); }},
        {"another user's folder",
         [&] {
             mkdir(FixedName().c_str(), 0700);
             // Only root can give a folder away. For other users this case is a private folder of
             // their own under the fixed name, which must not be used either.
             if (geteuid() == 0) {
                 EXPECT_EQ(chown(FixedName().c_str(), 65534, 65534), 0);
             }
         }},
    };
    for (const auto& [what, squat] : squatters) {
        ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
        squat();
        const std::optional<fs::path> folder = platform::UserRuntimeFolder();
        ExpectFresh(folder, what);
        EXPECT_FALSE(fs::exists(elsewhere / "mrvt")) << "nothing is made through the link";
        // remove_all deletes a link itself and not what it points to, so elsewhere stays for the
        // check in the next rounds.
        fs::remove_all(FixedName());
        if (folder) {
            fs::remove_all(folder->parent_path()); // the next one is made afresh
        }
    }
}

// The folder goes with the process that made it, sockets and pages inside it too; a process that
// found it named in XDG_RUNTIME_DIR (a program it started) leaves it.
TEST_F(FallbackRuntimeFolderTest, IsRemovedWhenTheProcessThatMadeItEnds)
{
    ScopedEnv unset("XDG_RUNTIME_DIR", nullptr);
    // Carries the folder's path from the child to the test, which cannot know the name beforehand
    // and needs it after the child has ended.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        (void)platform::PublishRuntimeFolder();
        const std::optional<fs::path> folder = platform::UserRuntimeFolder();
        const std::string path = folder ? folder->string() : "";
        std::ofstream(*folder / "page-1.html") << "x";
        const pid_t grandchild = fork();
        if (grandchild == 0) {
            // Started by the process that made it: finds it and leaves it.
            std::exit(platform::UserRuntimeFolder() == folder ? 0 : 1);
        }
        // The grandchild leaves through std::exit as well, so it runs the exit handlers it
        // inherited. Waiting for it here lets the child see that its page outlived that.
        int status = 0;
        waitpid(grandchild, &status, 0);
        const std::string line = path + (WIFEXITED(status) && WEXITSTATUS(status) == 0 ? "\n" : " unfound\n");
        [[maybe_unused]] const ssize_t written = write(report[1], line.data(), line.size());
        // std::exit runs exit handlers but does not destroy the fixture, so temp_ is not what
        // removes the folder in the child. The status tells whether the page was still there just
        // before the end.
        std::exit(fs::exists(*folder / "page-1.html") ? 0 : 1);
    }
    // Without this the loop below would never see the end of the pipe, as the test itself would
    // still hold it open for writing.
    close(report[1]);
    std::string line;
    char buffer[512];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;) {
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(report[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the folder was there until the end";
    ASSERT_FALSE(line.empty());
    ASSERT_EQ(line.back(), '\n') << line;
    // The line names the mrvt folder, so its parent is the base made for the fallback and the
    // parent of that is temp_.
    const fs::path folder = line.substr(0, line.size() - 1);
    ASSERT_FALSE(folder.empty()) << "no folder was made";
    EXPECT_EQ(folder.parent_path().parent_path(), temp_.Path()) << line;
    EXPECT_FALSE(fs::exists(folder.parent_path())) << folder.parent_path() << " is left behind";
}

TEST_F(RuntimeFolderTest, IsRefusedWhenAnotherUserOwnsIt)
{
    if (geteuid() != 0) {
        // A user namespace's root has no other user to give it to: it maps only the caller's own.
        MRVT_LACKING("root: giving a folder to another user takes it");
    }
    mkdir((base_ / "mrvt").c_str(), 0700);
    ASSERT_EQ(chown((base_ / "mrvt").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(platform::UserRuntimeFolder().has_value()) << "own folder of another user";
    // Removed so that the last check can tell whether the refused call made a folder in a base of
    // another user.
    fs::remove(base_ / "mrvt");

    ASSERT_EQ(chown(base_.Path().c_str(), 65534, 65534), 0);
    EXPECT_FALSE(platform::UserRuntimeFolder().has_value()) << "base of another user";
    EXPECT_FALSE(fs::exists(base_ / "mrvt")) << "nothing is made in another user's folder";
}

TEST(PathsTest, EnsureFolderMakesParents)
{
    TempFolder folder;
    EXPECT_TRUE(platform::EnsureFolder(folder / "a/b/c"));
    EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
    // A folder that already exists counts as success, so callers need not look first. A file in
    // its place, or in the place of a parent, is a failure.
    EXPECT_TRUE(platform::EnsureFolder(folder / "a/b/c"));
    folder.Write("file", "");
    EXPECT_FALSE(platform::EnsureFolder(folder / "file"));
    EXPECT_FALSE(platform::EnsureFolder(folder / "file/below"));
}

} // namespace
