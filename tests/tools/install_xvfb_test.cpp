// A round in the real window from an installed copy that its user cannot write to: the build is
// installed under a temporary prefix, which the run sees read-only (a mount namespace of its own),
// and tools/run.sh --prefix plays from it with a fresh home. The player plays a round by clicks and
// takes a screenshot, and the client ends as a close ends it: what it wrote (its settings, logs,
// temporary folder, the replays and the lobby's allowed-domain list) is in the user's folders, and
// nothing was written anywhere else (the install, the working folder, the temporary folder).
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <system_error>
#include <thread>

#include "tests/support/ProcessGroup.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/tools/InstalledCopy.h"
#include "tests/tools/RunScriptXvfb.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadTestFile;

// Where the buttons stand in a 1280 x 800 screen that the window fills (as for RoundXvfb).
constexpr RunScriptXvfb::Point kStart{622, 620};
constexpr RunScriptXvfb::Point kHint{495, 577};
constexpr RunScriptXvfb::Point kThrow{575, 577};
constexpr RunScriptXvfb::Point kMiddleCard{496, 700};
constexpr RunScriptXvfb::Point kScreenshot{1086, 749};

// Every file and folder below the folder with its size and time of change.
std::map<std::string, std::string> Tree(const fs::path& folder)
{
    std::map<std::string, std::string> tree;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const fs::file_status status = it->symlink_status();
        const std::string size = fs::is_regular_file(status) ? std::to_string(it->file_size()) : "-";
        const auto time = fs::is_symlink(status) ? 0 : it->last_write_time().time_since_epoch().count();
        tree[it->path().lexically_relative(folder).string()] = size + " " + std::to_string(time);
    }
    return tree;
}

// The names of the files in the folder whose names end so.
std::set<std::string> FilesEndingIn(const fs::path& folder, const std::string& end)
{
    std::set<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(folder, error), last; !error && it != last; it.increment(error)) {
        const std::string name = it->path().filename().string();
        if (name.ends_with(end)) {
            names.insert(name);
        }
    }
    return names;
}

class InstallXvfb : public RunScriptXvfb {
protected:
    InstallXvfb() : RunScriptXvfb({1280, 800}, "") {}

    void SetUp() override
    {
        MRVT_NEEDS_PROGRAMS("cmake");
        std::string why;
        if (!testsupport::ProcessGroup::CanMakeFoldersReadOnly(&why)) {
            MRVT_LACKING(why);
        }
        std::string log;
        ASSERT_TRUE(copy.Install(&log)) << log;
        ASSERT_NO_FATAL_FAILURE(RunScriptXvfb::SetUp());
        fs::create_directories(Temporary());
    }

    fs::path Temporary() const { return Home() / "tmp"; }

    InstalledCopy copy;
};

TEST_F(InstallXvfb, ARoundPlaysFromAReadOnlyInstallAndWritesOnlyInTheUsersFolders)
{
    const std::map<std::string, std::string> installed = Tree(copy.Prefix());
    ASSERT_FALSE(installed.empty());
    readOnlyFolder = copy.Prefix();
    StartGame("--prefix '" + copy.Prefix().string() + "'", "TMPDIR='" + Temporary().string() + "'");
    ASSERT_TRUE(WaitFor([&] { return Logged("accepted link=1"); }, 120)) << RunOutput();
    // The run sees the install read-only (the client with it, in the same mount namespace as the
    // table server): the mount's options begin with "ro".
    const std::string mounts = ReadTestFile("/proc/" + std::to_string(ProgramPid("tableserver")) + "/mountinfo");
    EXPECT_TRUE(
        std::regex_search(mounts, std::regex("\\n[0-9]+ [0-9]+ [0-9:]+ [^ ]+ " + copy.Prefix().string() + " ro[, ]")))
        << mounts;
    ASSERT_TRUE(StartRound(kStart)) << ServerLog();
    Picture("install-dealt");
    ASSERT_TRUE(PlayRoundByClicks(kMiddleCard, kHint, kThrow)) << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Picture("install-round-end");
    const fs::path temp = Home() / ".cache/mrvt/temp";
    Click(kScreenshot);
    EXPECT_TRUE(WaitFor([&] { return !FilesEndingIn(temp, ".jpg").empty(); }, 20))
        << "no screenshot in the user's temporary folder\n"
        << ClientOutput();
    // The client ends as a close of its window ends it, and the lobby and the servers with it.
    ASSERT_TRUE(SignalProgram("mrvt", SIGTERM)) << RunOutput();
    EXPECT_TRUE(WaitFor([&] { return RunOutput().find("mrvt's output is in") != std::string::npos; }, 60))
        << RunOutput();

    // The install is as it was installed.
    EXPECT_EQ(Tree(copy.Prefix()), installed);
    EXPECT_TRUE(fs::is_empty(WorkFolder())) << "the working folder was written";
    EXPECT_TRUE(fs::is_empty(Temporary())) << "the temporary folder was left with files";
    // The home holds the user's folders (and what this fixture and the run put there).
    const std::set<std::string> fixture = {".config", ".local", ".cache", "bin",       "runtime",
                                           "run.out", "work",   "tmp",    "screen.xwd"};
    for (const fs::directory_entry& entry : fs::directory_iterator(Home())) {
        EXPECT_TRUE(fixture.count(entry.path().filename().string()) == 1) << entry.path();
    }
    // The settings the client wrote at its end, its logs, the replay the server wrote of the round
    // and the lobby's allowed-domain list are in the user's folders.
    const std::string settings = ReadTestFile(Home() / ".config/mrvt/mrvt.ini");
    EXPECT_NE(settings.find("[GAMESET]"), std::string::npos) << settings;
    EXPECT_NE(settings.find("SortType="), std::string::npos) << settings;
    const fs::path state = Home() / ".local/state/mrvt";
    EXPECT_TRUE(fs::exists(state / "GameRun.log"));
    EXPECT_FALSE(FilesEndingIn(state, ".log").empty());
    EXPECT_FALSE(FilesEndingIn(Home() / ".local/share/mrvt/replays", ".lqrep").empty());
    EXPECT_EQ(ReadTestFile(Home() / ".local/share/mrvt/Share/advert/domain.dat").size(), 64u);
    // The install brought the replay files' type: the client registered nothing of its own.
    EXPECT_FALSE(fs::exists(Home() / ".local/share/applications"));
    EXPECT_FALSE(fs::exists(Home() / ".local/share/mime"));
    // Nothing it meant to write was refused.
    EXPECT_EQ(ClientOutput().find("cannot be written"), std::string::npos) << ClientOutput();
}

} // namespace
