// Folders, the settings files with their defaults, and the machine id with its fallbacks.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkSettings.h"
#include "net/ZekLog.h"
#include "platform/Gbk.h"
#include "platform/HostWindow.h"
#include "platform/Ini.h"
#include "platform/Paths.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

// The name "mrvt" leads to the mrvt.ini the tests write, and 21651 is the port that remains when
// the command line gives 0 for it.
class SettingsApp : public CGameApp {
public:
    SettingsApp() : CGameApp("mrvt", 21651, 2, 1) {}
    int GetSeatCount() override { return 5; }
};

// Reports no address and leaves the buffer alone, which sends GetMachineId to the stored id.
int NoAdapters(std::uint8_t*, std::size_t)
{
    return 0;
}

// The return value counts addresses, not bytes: 2 for the twelve bytes copied, six to an address.
int TwoAdapters(std::uint8_t* buffer, std::size_t capacity)
{
    const std::uint8_t bytes[12] = {0x00, 0x1a, 0x2b, 0x3c, 0x4d, 0x5e, 0xde, 0xad, 0xbe, 0xef, 0x00, 0x01};
    std::memcpy(buffer, bytes, std::min(capacity, sizeof bytes));
    return 2;
}

// The address source is set outside the fixture and would outlive it, so the destructor clears it,
// even when an ASSERT ends a test early.
class FrameworkSettingsTest : public ::testing::Test {
protected:
    ~FrameworkSettingsTest() override { SetMacAddressSourceForTesting(nullptr); }

    // The buffer starts full of 'x', so a zero in the last byte can only have been written by
    // GetMachineId. With a 30-character id this means that the byte after the terminator is
    // cleared as well.
    std::string MachineId()
    {
        char id[32];
        std::memset(id, 'x', sizeof id);
        GetMachineId(id);
        EXPECT_EQ(id[31], '\0');
        return id;
    }

    // Built anew for every test, as gtest makes one fixture object per test, so files written by
    // one test are set up again by the next that needs them.
    SettingsFolders folders;
};

TEST_F(FrameworkSettingsTest, MachineIdIsTheAdaptersAddressesFirst)
{
    SetMacAddressSourceForTesting(&TwoAdapters);
    // Twelve bytes give 24 hex digits, and seven zeros fill the id up to 31 characters.
    EXPECT_EQ(MachineId(), "001a2b3c4d5edeadbeef00010000000");
}

TEST_F(FrameworkSettingsTest, WithoutAdaptersTheStoredIdIsUsed)
{
    SetMacAddressSourceForTesting(&NoAdapters);
    // The ini's folder has to exist before the value is written; create_directories accepts one
    // that is already there.
    std::filesystem::create_directories(std::filesystem::path(folders.SharedIni()).parent_path());
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "UniqueID", std::string(40, 'q').c_str(), folders.SharedIni()));
    EXPECT_EQ(MachineId(), std::string(31, 'q')) << "at most 31 characters of the value";
}

// The second call must find the id stored by the first. If an id were made on each call, the last
// comparison would fail, and a machine would change its identity from run to run.
TEST_F(FrameworkSettingsTest, WithoutAdaptersOrStoredIdANewIdIsStoredAndReused)
{
    SetMacAddressSourceForTesting(&NoAdapters);
    const std::string first = MachineId();
    ASSERT_EQ(first.size(), 30u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    EXPECT_EQ(GetPrivateProfileString("SYSTEM", "UniqueID", "", folders.SharedIni()), first);
    EXPECT_EQ(MachineId(), first);
}

TEST_F(FrameworkSettingsTest, PlatformPathsFollowTheSharedIni)
{
    SettingsApp app;
    app.SetIdentity(1001, 0, 0, 0);
    // Without a platform installation what the client and the lobby write of the platform's goes to
    // the user's data folder, what they only read comes from the program folder: never the working
    // folder.
    EXPECT_EQ(GetPlatformDir(), "");
    const std::string data = platform::SystemPath(platform::UserDataFolder()) + "/";
    EXPECT_EQ(app.GetUserDataFile(), data + "users/1001.dat");
    EXPECT_EQ(GetAdvertDomainFile(), data + "Share/advert/domain.dat");
    EXPECT_EQ(app.GetLobbyIniPath(), folders.Program() + "DireZadu.ini");
    EXPECT_EQ(app.GetCharacterDir(17), folders.Program() + "Share/Image/Character/17/");
    // The same app object is asked again after the platform program is set, and its answers move
    // to the platform folder. These paths therefore have to be worked out at each call and not
    // kept from the first one.
    folders.SetPlatformProgram();
    EXPECT_EQ(GetPlatformExePath(), folders.Platform() + "lobby");
    EXPECT_EQ(GetPlatformDir(), folders.Platform());
    EXPECT_EQ(app.GetLobbyIniPath(), folders.Platform() + "DireZadu.ini");
    EXPECT_EQ(app.GetUserDataFile(), folders.Platform() + "users/1001.dat");
    EXPECT_EQ(app.GetCharacterDir(17), folders.Platform() + "Share/Image/Character/17/");
    EXPECT_EQ(GetAdvertDomainFile(), folders.Platform() + "Share/advert/domain.dat");
    // The game's own settings stay in the program folder and the user's ini stays where it was,
    // with or without a platform.
    EXPECT_EQ(app.GetIniPath(), folders.Program() + "mrvt.ini");
    EXPECT_EQ(app.GetUserIniPath(), folders.UserIni());
    // The temporary folder is the user's, however writable the program folder is.
    const std::string cache = platform::SystemPath(platform::UserCacheFolder()) + "/";
    // Asked before the folder is looked for on disk, because the directory must exist once its
    // path has been handed out.
    EXPECT_EQ(app.GetTempDir(), cache + "temp/");
    EXPECT_TRUE(std::filesystem::is_directory(platform::NativePath(cache + "temp")));
    EXPECT_FALSE(std::filesystem::exists(platform::NativePath(folders.Program() + "temp")));
}

// Each state of the files is read through a new application, so nothing kept by an earlier one can
// supply the answer. The first block has no files at all and shows the built-in colours.
TEST_F(FrameworkSettingsTest, SkinIniFallsBackToTheDefaultThenToNone)
{
    {
        SettingsApp app;
        EXPECT_EQ(app.GetSkinIniPath(), "");
        EXPECT_EQ(app.GetAdvBkColor(), RGB(225, 240, 229));
        EXPECT_EQ(app.GetAdvHeaderColor(), RGB(8, 88, 53));
        EXPECT_EQ(app.IsMatch(), 0);
    }
    folders.WriteProgramFile("skins/skin.ini", "[CommColors]\nAdvBk=10 20\nTitleText=1 2 3\n");
    // Path names a file that doesn't exist, so skins/skin.ini is used in its place. There AdvBk
    // has two numbers and the last one repeats: "10 20" becomes RGB(10, 20, 20).
    folders.WriteProgramFile("mrvt.ini", "[SKIN]\nPath=" + folders.Program() + "missing.ini\n[Test]\nIsMatch=1\n");
    SettingsApp app;
    EXPECT_EQ(app.GetSkinIniPath(), folders.Program() + "skins/skin.ini");
    EXPECT_EQ(app.GetAdvBkColor(), RGB(10, 20, 20));
    EXPECT_EQ(app.GetTitleTextColor(), RGB(1, 2, 3));
    EXPECT_EQ(app.GetAdvTextColor(), RGB(0, 0, 0));
    EXPECT_EQ(app.IsMatch(), 1);
    folders.WriteProgramFile("other.ini", "[CommColors]\nAdvBk=1\n");
    // This time the named file exists and wins, although skins/skin.ini is still there. Its single
    // number fills all three parts: RGB(1, 1, 1).
    folders.WriteProgramFile("mrvt.ini", "[SKIN]\nPath=" + folders.Program() + "other.ini\n");
    EXPECT_EQ(SettingsApp().GetAdvBkColor(), RGB(1, 1, 1));
}

TEST_F(FrameworkSettingsTest, AdvertAndPayPagesAndTheFileSettings)
{
    SettingsApp app;
    // Nine fields are enough to be accepted, while the eight in the lobby test below are not. The
    // first field, 9, comes back as the folder in the advert address.
    app.SetProcessCommandLine("9|h|3|4|5|6|7|8|0");
    ASSERT_EQ(app.ParseCommandLine(), 1);
    std::strcpy(app.RoomRecord().advertHost, "ads.example");
    EXPECT_EQ(app.GetAdvertUrl(), "http://ads.example/advert/window/9/qv.htm");
    EXPECT_EQ(app.GetPayUrl(), "");
    EXPECT_EQ(app.GetKeyFilePath(), platform::SystemPath(platform::UserConfigFolder() / "keys"));
    EXPECT_EQ(app.GetLogFolder(), "");
    // Written while app is alive: the next calls must return the file's values, so these settings
    // are read when asked for. The spaces around the WWW3 value are dropped, and that value takes
    // the place of the address built from the room's host.
    folders.WriteProgramFile("mrvt.ini", "[ADVERT]\nWWW3=  http://a/b  \nPay=http://pay\n[Files]\nKeyFile=/k/f\n"
                                         "LogFolder=/l\n");
    EXPECT_EQ(app.GetAdvertUrl(), "http://a/b");
    EXPECT_EQ(app.GetPayUrl(), "http://pay");
    EXPECT_EQ(app.GetKeyFilePath(), "/k/f");
    EXPECT_EQ(app.GetLogFolder(), "/l");
}

// Replaces the question, the lobby start and the message with records, so no box opens and no
// process is started. An empty asked or told means that the call wasn't made, and both texts are
// kept in GBK as the application passes them.
class LobbyAskingApp : public SettingsApp {
public:
    int AskYesNo(const std::string& text) override
    {
        asked = text;
        return answer;
    }
    int StartLobby() override
    {
        ++lobbyStarts;
        return 1;
    }
    void TellUser(const std::string& text) override { told = text; }
    std::string asked;
    std::string told;
    int answer = 0;
    int lobbyStarts = 0;
};

TEST_F(FrameworkSettingsTest, AShortCommandLineOffersTheLobbyAndEnds)
{
    // The answer doubles as the expected number of starts: 0 starts no lobby, 1 starts it once.
    for (int answer : {0, 1}) {
        LobbyAskingApp app;
        app.answer = answer;
        app.SetProcessCommandLine("1|h|3|4|5|6|7|8");
        EXPECT_EQ(app.ParseCommandLine(), 0) << "the program ends whatever the answer";
        EXPECT_EQ(platform::GbkToUtf8(app.asked), "该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(frame2.0)");
        EXPECT_EQ(app.lobbyStarts, answer);
    }
    LobbyAskingApp bad;
    // Enough fields this time, but the twelfth is 70000 and a port ends at 65535.
    bad.SetProcessCommandLine("1|h|3|4|5|6|7|8|9|0|t|70000");
    EXPECT_EQ(bad.ParseCommandLine(), 0);
    EXPECT_EQ(bad.asked, "") << "a bad port is an error, not the lobby question";
    LobbyAskingApp standalone;
    // A standalone program is given no command line at all, and parsing still succeeds.
    standalone.SetStandalone(1);
    EXPECT_EQ(standalone.ParseCommandLine(), 1);
}

TEST_F(FrameworkSettingsTest, AFileNamedAloneThatIsNoReplayIsReportedInsteadOfTheLobbyQuestion)
{
    // This file exists but lacks the .lqrep ending, so the message has to give another reason than
    // for a missing file.
    const std::string existing = folders.Platform() + "notes.txt";
    SettingsFolders::WriteFile(platform::NativePath(existing), "x");
    // A name full of line breaks would push the reason out of the box: each shows as '?'.
    const std::string broken = folders.Platform() + "notes\n\n\ttxt";
    SettingsFolders::WriteFile(platform::NativePath(broken), "x");
    struct Case {
        std::string line;
        std::string told; // UTF-8
    };
    // Control characters, the delete character \x7F among them, each become one '?', and quotes
    // around a name are removed. The last name has 316 characters: its first 53 (9 + 44) and last
    // 107 (100 + 7) are shown, 160 in all, with the ellipsis in place of the 156 between them.
    const Case cases[] = {
        {"/no/such/round.lqrep", "找不到文件：/no/such/round.lqrep"},
        {"\"/no/such/round.lqrep\"", "找不到文件：/no/such/round.lqrep"},
        {existing, "无法打开文件：" + existing + "（它不是存盘文件 .lqrep）"},
        {broken, "无法打开文件：" + folders.Platform() + "notes???txt（它不是存盘文件 .lqrep）"},
        {"/no/such/" + std::string(40, '\n') + "round\x7F.lqrep",
         "找不到文件：/no/such/" + std::string(40, '?') + "round?.lqrep"},
        // Too long to show whole: its start and end, on one line.
        {"/no/such/" + std::string(300, '\n') + "x.lqrep",
         "找不到文件：/no/such/" + std::string(44, '?') + "……" + std::string(100, '?') + "x.lqrep"},
    };
    for (const Case& c : cases) {
        LobbyAskingApp app;
        // A yes is prepared so that a question asked by mistake would also show up as a lobby
        // start.
        app.answer = 1;
        app.SetProcessCommandLine(c.line);
        EXPECT_EQ(app.ParseCommandLine(), 0) << c.line;
        EXPECT_EQ(app.asked, "") << c.line << ": the lobby question does not answer a file name";
        EXPECT_EQ(platform::GbkToUtf8(app.told), c.told);
        EXPECT_EQ(app.lobbyStarts, 0);
    }
}

TEST_F(FrameworkSettingsTest, TheCommandLineFillsTheApplication)
{
    SettingsApp app;
    // The quotes around the whole line must go before the fields are split, or the first would not
    // read as 7. Counting fields from 0, number 3 is the lobby window (4097), 5 the user, 6 the
    // table, 7 the seat and 8 the looking-on mark.
    app.SetProcessCommandLine("\"7|10.1.2.3|3|4097|5|1001|12|2|1|0|Room A|0|4|8|0\"");
    ASSERT_EQ(app.ParseCommandLine(), 1);
    EXPECT_EQ(app.GetGameId(), 7);
    EXPECT_EQ(app.GetServerHost(), "10.1.2.3");
    // Field 11 is 0, which leaves the port given to the constructor.
    EXPECT_EQ(app.GetServerPort(), 21651);
    EXPECT_EQ(app.GetLobbyWnd(), 4097u);
    EXPECT_EQ(app.GetUserId(), 1001);
    EXPECT_EQ(app.GetTableId(), 12);
    EXPECT_EQ(app.GetSeatNo(), 2);
    EXPECT_EQ(app.IsLookOn(), 1);
    EXPECT_EQ(app.GetAppTitle(), "Room A");
    // Fields 12 and 13 are bit sets, counted from 0 as in the method names: 4 has bit 2 set and 8
    // has bit 3.
    EXPECT_EQ(app.IsFlag12Bit2(), 1);
    EXPECT_EQ(app.IsFlag13Bit3(), 1);
    EXPECT_EQ(app.IsFlag13Bit24Allowed(), 0) << "looking on";
}

TEST_F(FrameworkSettingsTest, StartLobbyRunsTheProgramWithoutAShell)
{
    // Only the message is replaced; StartLobby is the application's own here, unlike in
    // LobbyAskingApp.
    struct TellingApp : SettingsApp {
        void TellUser(const std::string& text) override { told = text; }
        std::string told;
    } app;
    EXPECT_EQ(app.StartLobby(), 0) << "no program named";
    EXPECT_NE(platform::GbkToUtf8(app.told).find("无法启动游戏大厅"), std::string::npos)
        << "the user is not told why: " << platform::GbkToUtf8(app.told);
    folders.SetPlatformProgram();
    const std::string marker = folders.Platform() + "started";
    // The script leaves a marker file, so the test can tell that the program really ran and not
    // just that the start was reported.
    SettingsFolders::WriteFile(platform::NativePath(folders.Platform() + "lobby"),
                               "#!/bin/sh\necho \"$#\" > '" + marker + "'\n");
    // Without execute permission the system would refuse to start the script.
    std::filesystem::permissions(platform::NativePath(folders.Platform() + "lobby"), std::filesystem::perms::owner_all);
    EXPECT_EQ(app.StartLobby(), 1);
    // StartLobby can return before the script has done its work, so the marker is awaited in up to
    // 500 steps of 10 ms.
    for (int i = 0; i < 500 && !std::filesystem::exists(marker); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_TRUE(std::filesystem::exists(marker)) << "the lobby did not run within 5 s";
}

// A lobby program under a folder whose name is not ASCII (a home such as /home/张三/) that cannot
// start: the user is told why and the log says so, each with the program's path as it is.
TEST_F(FrameworkSettingsTest, ALobbyThatCannotStartIsToldAndLoggedWithItsPathAsItIs)
{
    struct TellingApp : SettingsApp {
        void TellUser(const std::string& text) override { told = text; }
        std::string told;
    } app;
    testsupport::TempFolder logs;
    ZekLogSetFolder(logs.Path());
    folders.SetPlatformProgram();
    const std::string lobby = folders.Platform() + "\xD5\xC5\xC8\xFD/lobby"; // 张三/lobby
    // The content is plain text and no permission to execute is set, so the start has to fail.
    SettingsFolders::WriteFile(platform::NativePath(lobby), "no program\n");
    // Points the stored program path at this file, in place of the one set by SetPlatformProgram.
    // The folder name goes in as GBK bytes.
    ASSERT_TRUE(WritePrivateProfileString("SYSTEM", "ExePath", lobby.c_str(), folders.SharedIni()));
    EXPECT_EQ(app.StartLobby(), 0);
    // The log folder is shared by the whole process, so it is put back before the files are read
    // and before other tests log.
    ZekLogSetFolder({});
    // The reason the system gave, after the path it names.
    const std::string reason = "\xE5\xBC\xA0\xE4\xB8\x89/lobby: "; // 张三/lobby in UTF-8
    // The message is converted from GBK before the search, while the log is searched as it stands:
    // the log has to hold UTF-8.
    const std::string told = platform::GbkToUtf8(app.told);
    EXPECT_NE(told.find(reason), std::string::npos) << told;
    std::string logged;
    // All files in the folder are joined, so the test doesn't depend on how the log names them.
    for (const auto& file : std::filesystem::directory_iterator(logs.Path())) {
        logged += testsupport::ReadTestFile(file.path());
    }
    EXPECT_NE(logged.find(reason), std::string::npos) << logged;
}

// The desktop is measured when the program starts, not when the application is built: the program
// chooses its display in between.
TEST_F(FrameworkSettingsTest, ADesktopAtMost800PixelsWideIsASmallScreen)
{
    // 800 and 801 lie on either side of the limit; 800 itself still counts as small.
    const struct {
        int width;
        int small;
    } cases[] = {{640, 1}, {800, 1}, {801, 0}, {1280, 0}};
    for (const auto& c : cases) {
        SettingsApp app;
        platform::SetNullWorkArea(RECT{0, 0, c.width, 600});
        // Lets InitInstance succeed without a command line from the lobby.
        app.SetStandalone(1);
        EXPECT_EQ(app.InitInstance(), 1);
        EXPECT_EQ(app.IsSmallScreen(), c.small) << "a desktop " << c.width << " pixels wide";
        app.ExitInstance();
    }
    // The work area is global too; a wide desktop is left for the tests that follow.
    platform::SetNullWorkArea(RECT{0, 0, 1280, 1024});
}

} // namespace
