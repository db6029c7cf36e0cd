/*
 * Tests how the card client registers its replay file type with the desktop and how a replay on
 * the command line starts it. The fixture points XDG_DATA_HOME at a temporary folder, so a
 * registration shows up there as a desktop entry and a MIME package, which the tests read back as
 * text. Who opens replays depends on the setup: the platform folder's program, the client itself,
 * or no new entry when the type came with the install. The command line tests check the stored
 * path, the replay mode and the standalone state.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cardgame/CCardApp.h"
#include "cardgame/CardResourceNames.h"
#include "platform/FileTypes.h"
#include "platform/Paths.h"
#include "tests/cardgame/CardTestApp.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

using testsupport::ReadTestFile;

class ReplayApp : public CCardApp {
public:
    ReplayApp() : CCardApp("mrvt", 21651, 2, 1) {}
    int GetSeatCount() override { return 5; }
    using CGameApp::SetProcessCommandLine;
};

// The order of the members matters: the variable needs the folder's path, so dataHome comes before
// data, and app is built last, when settings and variable are in place. Destruction runs the other
// way, so app goes first and the variable before the folder.
class CCardAppTest : public ::testing::Test {
protected:
    SettingsFolders settings;
    testsupport::TempFolder dataHome{"mrvt-data-"};
    platform::testing::ScopedEnv data{"XDG_DATA_HOME", dataHome.Path().c_str()};
    ReplayApp app;
};

TEST_F(CCardAppTest, TheReplayPlayerOfThePlatformFolderOpensReplayFiles)
{
    settings.SetPlatformProgram();
    SettingsFolders::WriteFile(platform::NativePath(settings.Platform()) / "share/Image/common/replayico.ico", "icon");
    app.RegisterReplayFileType();
    const std::string entry = ReadTestFile(dataHome / "applications/mrvt-lqreplay.desktop");
    const fs::path platformFolder = platform::NativePath(settings.Platform());
    // The closing newline makes the match reach the end of the value: a path with anything added
    // after it would fail.
    EXPECT_NE(entry.find("Exec=" + platform::DesktopExecValue((platformFolder / "Veravudu.exe").string()) + "\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("Icon=" + (platformFolder / "share/Image/common/replayico.ico").string() + "\n"),
              std::string::npos)
        << entry;
    EXPECT_NE(entry.find("Name=澜栖坊存盘文件\n"), std::string::npos) << entry;
    const std::string package = ReadTestFile(dataHome / "mime/packages/mrvt-lqreplay.xml");
    EXPECT_NE(package.find("<glob pattern=\"*.lqrep\"/>"), std::string::npos) << package;
}

TEST_F(CCardAppTest, WithoutAPlatformFolderTheClientItselfOpensReplayFiles)
{
    LogFolder log;
    // SetPlatformProgram is not called in this test, so the entry has to name the running
    // executable and the icon in the program's own folder.
    settings.WriteProgramFile(platform::NativePath(kReplayIconFile).string(), "icon");
    app.RegisterReplayFileType();
    const std::string entry = ReadTestFile(dataHome / "applications/mrvt-lqreplay.desktop");
    // The program as the system names it, not read as a system path (whose '\\' would be a separator).
    const fs::path program = platform::ExecutablePath();
    EXPECT_TRUE(program.is_absolute()) << program;
    EXPECT_NE(entry.find("Exec=" + platform::DesktopExecValue(program.string()) + "\n"), std::string::npos) << entry;
    const fs::path icon = platform::NativePath(platform::ProgramFolder() + kReplayIconFile);
    EXPECT_NE(entry.find("Icon=" + icon.string() + "\n"), std::string::npos) << "the client's own icon: " << entry;
    EXPECT_TRUE(fs::exists(dataHome / "mime/packages/mrvt-lqreplay.xml"));
    EXPECT_EQ(log.Text().find("not registered"), std::string::npos) << log.Text();
}

// An installed client's type came with its install, in the install's data folder beside its program
// folder: its start writes nothing in the user's data home, with a platform installation or without.
TEST_F(CCardAppTest, AnInstalledClientRegistersNothingOfItsOwn)
{
    testsupport::TempFolder prefix{"mrvt-prefix-"};
    fs::create_directories(prefix / "lib/mrvt");
    const platform::FileType type{kReplayExtension, kReplayClass, kReplayDescription, "", prefix / "games/mrvt"};
    ASSERT_TRUE(platform::FileTypeInstallFiles(type, "mrvt", prefix / "share"));
    platform::SetProgramFolderForTesting(prefix / "lib/mrvt");
    // The pass without a platform comes first, because nothing in the loop undoes
    // SetPlatformProgram.
    for (const bool withPlatform : {false, true}) {
        if (withPlatform) {
            settings.SetPlatformProgram();
        }
        app.RegisterReplayFileType();
        // The folders themselves must be absent, so a file of any name written into them fails the
        // test too.
        EXPECT_FALSE(fs::exists(dataHome / "applications")) << (withPlatform ? "with a platform" : "alone");
        EXPECT_FALSE(fs::exists(dataHome / "mime")) << (withPlatform ? "with a platform" : "alone");
    }
}

TEST_F(CCardAppTest, AReplayFileOnTheCommandLineSwitchesReplayModeOn)
{
    testsupport::TempFolder files{"mrvt-replays-"};
    files.Write("game.lqrep", "x");
    files.Write("my game.lqrep", "x");
    files.Write("game.LQREP", "x");
    fs::create_directories(files / "folder.lqrep");
    const std::string folder = platform::SystemPath(files.Path()) + "/";
    const std::string program = settings.Program() + platform::ProgramFileName();
    struct Case {
        const char* what;
        std::string line;
        std::string path; // stored; empty: none
        int replay;
    };
    // The path and the mode are separate results: game.LQREP exists and its path is stored, but
    // replay stays 0, while a folder or a missing file leaves the path empty as well. An unquoted
    // line counts as one path, so the blank inside "my game.lqrep" is kept and only the blanks
    // around a path are dropped.
    const Case cases[] = {
        {"the lobby's fields", "30|127.0.0.1|31|0|1001|3|1|0|title|21651", "", 0},
        {"quoted program and quoted replay", "\"" + program + "\" \"" + folder + "game.lqrep\"", folder + "game.lqrep",
         1},
        {"the replay alone, as the desktop passes it", folder + "my game.lqrep", folder + "my game.lqrep", 1},
        {"blanks around it", "   " + folder + "game.lqrep  ", folder + "game.lqrep", 1},
        {"the same letters in capitals", folder + "game.LQREP", folder + "game.LQREP", 0},
        {"a folder of that name", folder + "folder.lqrep", "", 0},
        {"a file that is not there", folder + "gone.lqrep", "", 0},
        {"the program alone", "\"" + program + "\"", "", 0},
        {"nothing", "", "", 0},
    };
    for (const Case& c : cases) {
        // A new app for each case, so that a path or mode taken from one line cannot carry over
        // into the next.
        ReplayApp one;
        one.SetProcessCommandLine(c.line);
        one.TakeReplayFromCommandLine();
        EXPECT_EQ(one.GetReplayFilePath(), c.path) << c.what;
        EXPECT_EQ(one.IsReplayMode(), c.replay) << c.what;
        EXPECT_EQ(one.IsStandalone(), c.replay) << c.what << ": a replay runs without the lobby";
    }
}

TEST_F(CCardAppTest, AStartWithAReplayRegistersTheFileTypeAndRunsWithoutTheLobby)
{
    settings.SetPlatformProgram();
    LogFolder log;
    testsupport::TempFolder files{"mrvt-replays-"};
    files.Write("game.lqrep", "x");
    const std::string replay = platform::SystemPath(files.Path()) + "/game.lqrep";
    app.SetProcessCommandLine("\"" + replay + "\"");
    // InitInstance alone has to take the replay and register the type: the test calls neither
    // TakeReplayFromCommandLine nor RegisterReplayFileType itself.
    EXPECT_EQ(app.InitInstance(), 1);
    EXPECT_EQ(app.IsReplayMode(), 1);
    EXPECT_EQ(app.GetReplayFilePath(), replay);
    EXPECT_TRUE(fs::exists(dataHome / "applications/mrvt-lqreplay.desktop")) << "registered in replay mode too";
    app.ExitInstance();
}

} // namespace
