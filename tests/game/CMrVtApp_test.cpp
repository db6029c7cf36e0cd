// The game's application: its settings with their defaults and the six keys written at the end,
// the chat commands (which lines are the game's, what each asks of the view, the sample result
// lines), the game's answers to the card layer, and the start of a replay without the lobby.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/panel/AdvertBar.h"
#include "framework/panel/SubSystem.h"
#include "game/CMainFrame.h"
#include "game/CMrVtApp.h"
#include "game/CMrVtGameFrame.h"
#include "platform/Gbk.h"
#include "platform/Ini.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/game/MrVtTestFrame.h"
#include "tests/platform/ScopedEnv.h"
#include "tests/support/PrivateRuntimeFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

using testsupport::ReadTestFile;

// Members are built from top to bottom and destroyed in reverse, so the folders and the log exist
// before the application and outlast it. Keep app last.
class CMrVtAppTest : public ::testing::Test {
protected:
    // The user's game ini, where the settings are written.
    std::string Ini() const { return folders.UserIni(); }
    // Swapping with an empty vector hands over the journal and clears it in one step, so each call
    // returns just what the view was asked since the previous one.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        lines.swap(app.frame.journal);
        return lines;
    }

    SettingsFolders folders;
    LogFolder log;
    MrVtTestApp app;
};

TEST_F(CMrVtAppTest, AMissingSectionGivesTheDefaultsAndTheEndWritesAllSixKeys)
{
    app.LoadSettings();
    const CMrVtApp::GameSettings& s = app.Settings();
    EXPECT_EQ(s.sortType, 1);
    // One sum covers five switches; with values of 0 or 1 it is zero only when all of them are
    // off.
    EXPECT_EQ(s.soundEffect + s.music + s.rejectKanPaiAsk + s.rejectPassSound + s.cardSelect, 0);

    app.Settings().music = 1;
    app.Settings().sortType = 4;
    // ExitInstance is what writes the settings. The read below falls back to "missing", so a key
    // left at its default of 0 must still be present in the file to pass.
    app.ExitInstance();
    const char* keys[] = {"SoundEffect", "Music", "RejectKanPaiAsk", "RejectPassSound", "SortType", "CardSelect"};
    const int written[] = {0, 1, 0, 0, 4, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(GetPrivateProfileString("GAMESET", keys[i], "missing", Ini()), std::to_string(written[i])) << keys[i];
    }
}

// Each user's choices are his own: the program folder's ini gives the defaults (an earlier version's
// choices kept there among them) and is never written; a user's choice stands over it. Before, music
// ticked in one run was on for every user of the program folder.
TEST_F(CMrVtAppTest, EachUsersSettingsStandOverTheProgramFoldersDefaults)
{
    const std::string defaults = "[GAMESET]\r\nMusic=1\r\nSortType=3\r\n";
    folders.WriteProgramFile("mrvt.ini", defaults);
    app.LoadSettings();
    EXPECT_EQ(app.Settings().music, 1) << "the program folder's default";
    EXPECT_EQ(app.Settings().sortType, 3);
    app.Settings().music = 0;
    app.Settings().soundEffect = 1;
    app.ExitInstance();
    // The whole file is compared, line ends included, so even rewriting it with equal values in
    // another layout would fail.
    EXPECT_EQ(ReadTestFile(platform::NativePath(folders.Program() + "mrvt.ini")), defaults);
    EXPECT_EQ(GetPrivateProfileString("GAMESET", "Music", "missing", Ini()), "0");

    // The same user's next start has his own choices.
    app.Settings() = {};
    // The settings in memory were cleared just above, so the values checked next can come only
    // from the files: Music is 0 in the user's ini against 1 in the program folder's.
    app.LoadSettings();
    EXPECT_EQ(app.Settings().music, 0);
    EXPECT_EQ(app.Settings().soundEffect, 1);
    EXPECT_EQ(app.Settings().sortType, 3);

    // Another user of the same program folder starts from its defaults.
    testsupport::TempFolder otherUser{"mrvt-other-"};
    // From here to the end of the test the configuration folder is an empty one. The application
    // is the same object and still holds music 0 and soundEffect 1, so LoadSettings has to look up
    // the user's ini afresh and overwrite both values, even SoundEffect, which neither file names
    // now.
    const platform::testing::ScopedEnv otherConfig("XDG_CONFIG_HOME", otherUser.Path().c_str());
    app.LoadSettings();
    EXPECT_EQ(app.Settings().music, 1);
    EXPECT_EQ(app.Settings().soundEffect, 0);
}

TEST_F(CMrVtAppTest, TheSettingsAnswerTheCardLayersQuestions)
{
    // Five of the six keys are set to 1 so that no answer can pass as a default, and SortType is 3
    // instead of its default 1. A SoundEffect of 1 means muted, and RejectKanPaiAsk is what
    // GetRejectCardView reports.
    folders.WriteProgramFile("mrvt.ini", "[GAMESET]\r\nSoundEffect=1\r\nMusic=1\r\nRejectKanPaiAsk=1\r\n"
                                         "RejectPassSound=1\r\nSortType=3\r\nCardSelect=1\r\n");
    app.LoadSettings();
    EXPECT_EQ(app.IsSoundMuted(), 1);
    EXPECT_EQ(app.GetRejectCardView(), 1);
    EXPECT_EQ(app.GetRejectPassSound(), 1);
    EXPECT_EQ(app.GetCardSelect(), 1);
    EXPECT_EQ(app.Settings().sortType, 3);
    EXPECT_EQ(app.GetSeatCount(), 5);
    EXPECT_EQ(app.GetMaxHandCards(), 64);
    EXPECT_EQ(app.GetAppName(), "mrvt");
    EXPECT_EQ(app.GetDefaultPort(), 21651);
    // Both version numbers are checked in one figure: major 2 and minor 1 give 2 * 10 + 1 = 21.
    EXPECT_EQ(app.GetVersionMajor() * 10 + app.GetVersionMinor(), 21);
}

// A chat line, the value OnChatCommand must return for it, and the calls the journal must then
// hold, in order.
struct CommandCase {
    const char* text;
    int result;
    std::vector<std::string> lines;
};

TEST_F(CMrVtAppTest, TheChatCommandsAreComparedWholeAndWithCase)
{
    // The result and the calls are independent: "/cardmaster" acts on the view yet returns 0,
    // while "/GameWin" returns 1 and asks nothing of it. "/quitgame" differs from the real command
    // in case alone, and "/DealCard " in one trailing blank; both must be left alone.
    const CommandCase cases[] = {
        {"/cardmaster", 0, {"ShowExtraControls|1"}},
        {"/kuv",
         1,
         {"OnCardsShown|0|27|45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45,45"}},
        {"/test", 1, {"OnCardViewAsked|13|0|0|3"}},
        {"/DealCard", 1, {"ResetTable", "OnDealStart"}},
        {"/ReMindPass", 1, {"ShowPassHint"}},
        {"/AutoPlay", 1, {"ToggleAutoPlayFlag"}},
        {"/FreshCard", 1, {"RefreshCardSprites"}},
        {"/showgamewin", 1, {"ShowRoundResult"}},
        {"/GameWin", 1, {}},
        {"/quitgame", 0, {}},
        {"/DealCard ", 0, {}},
        {"hello", 0, {}},
        {"", 0, {}},
    };
    for (const CommandCase& c : cases) {
        EXPECT_EQ(app.OnChatCommand(c.text), c.result) << c.text;
        // Taking the journal after each command keeps one case's calls out of the next, and
        // comparing the whole list also catches a call too many.
        EXPECT_EQ(Take(), c.lines) << c.text;
    }
    EXPECT_EQ(app.OnChatCommand(nullptr), 0);
}

TEST_F(CMrVtAppTest, TheClockMovesToOneOfTheFirstFourChairs)
{
    // The chair is drawn at random, so 39 seeds are tried. The pattern accepts chairs 0 to 3
    // though the table has five seats, and the last field must be 30 each time.
    for (std::uint32_t seed = 1; seed < 40; ++seed) {
        app.SeedRandom(seed);
        EXPECT_EQ(app.OnChatCommand("/MoveClock"), 1);
        const std::vector<std::string> lines = Take();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_TRUE(std::regex_match(lines[0], std::regex("MoveClock\\|[0-3]\\|30"))) << lines[0];
    }
}

TEST_F(CMrVtAppTest, TheSampleWinFillsTheResultRecordBeforeTheViewShowsIt)
{
    // Nineteen seeds sample the random changes. The bounds are lopsided, -500 to 499, which makes
    // 1000 possible values. All five chairs must lie within them, whereas the places are fixed and
    // compared for the first four chairs.
    for (std::uint32_t seed = 1; seed < 20; ++seed) {
        app.SeedRandom(seed);
        app.OnChatCommand("/showgamewin");
        const ResultRecord& r = app.GameData().GetResultRecord();
        for (int chair = 0; chair < 5; ++chair) {
            EXPECT_GE(r.result.scoreChange[chair], -500);
            EXPECT_LE(r.result.scoreChange[chair], 499);
            EXPECT_GE(r.result.silverChange[chair], -500);
            EXPECT_LE(r.result.silverChange[chair], 499);
        }
        EXPECT_EQ(std::vector<int>(r.nPlaces, r.nPlaces + 4), (std::vector<int>{3, 1, 4, 2}));
        EXPECT_EQ(r.result.endKind, 1);
    }
}

TEST_F(CMrVtAppTest, TheSampleResultPostsItsLinesAndAChatLineOfAnotherSeat)
{
    app.frame.withChatPanel = true;
    // Seats without a user get distinct ids, such as 2002 for seat 2, so that the sender of the
    // chat line can be told from its id. A seat that already has a user keeps it.
    for (int seat = 0; seat < 4; ++seat) {
        if (app.SeatRecord(seat).userId == 0) {
            app.SeatRecord(seat).userId = 2000 + seat;
        }
    }
    for (std::uint32_t seed = 1; seed < 30; ++seed) {
        app.frame.chatPanel.texts.clear();
        app.frame.chatPanel.lines.clear();
        app.SeedRandom(seed);
        EXPECT_EQ(app.OnChatCommand("/chat"), 1);
        const std::vector<std::string>& texts = app.frame.chatPanel.texts;
        // Nine texts: the title, two round lines, the title again, four seat lines and a closing
        // line break. The panel is emptied for each seed, so the count covers one command.
        ASSERT_EQ(texts.size(), 9u);
        const std::string title = platform::Utf8ToGbk("<c=1513387><size=16>===[本局结束]===\r\n");
        EXPECT_EQ(texts[0], title);
        EXPECT_EQ(texts[1], platform::Utf8ToGbk("\r\n<c=255><size=16>淘汰赛第三轮\r\n"));
        EXPECT_EQ(texts[2], platform::Utf8ToGbk("\r\n<c=16711680><size=16><第2桌,第3局>\r\n"));
        EXPECT_EQ(texts[3], title);
        for (int seat = 0; seat < 4; ++seat) {
            const std::string& line = texts[4 + static_cast<std::size_t>(seat)];
            // The player's own line has a colour of its own, used both for the name and for the
            // score after it.
            const std::string colour = seat == app.GetSeatNo() ? "1513387" : "4210752";
            const std::string head = "<c=" + colour + ">[" + app.GetSeatName(seat) + "]";
            ASSERT_GE(line.size(), 36u) << line;
            EXPECT_EQ(line.substr(0, head.size()), head);
            // Blanks pad the name so that the score starts at byte 36, counting the colour tag. A
            // head of 19 bytes, "<c=4210752>[" with a six-byte name and "]", gets 17 blanks. A
            // head already longer than 36 bytes gets none, and the score follows at once.
            EXPECT_EQ(line.find_first_not_of(' ', head.size()), std::max<std::size_t>(36, head.size())) << line;
            // The panel's text is GBK while the pattern below is written in UTF-8, so the score is
            // converted before matching.
            const std::string score = platform::GbkToUtf8(line.substr(line.find_first_not_of(' ', head.size())));
            // A gain keeps its sign (or a blank for the others); a loss carries its minus.
            const std::string gain = seat == app.GetSeatNo() ? "\\+" : " ";
            // For a change of 12, the own seat must read "+12" and another seat " 12"; a loss of
            // 12 reads "-12" for either.
            EXPECT_TRUE(std::regex_match(score, std::regex("<c=" + colour + ">(" + gain + "[0-9]+|-[0-9]+)分\r\n")))
                << score;
        }
        EXPECT_EQ(texts[8], "\r\n");
        ASSERT_EQ(app.frame.chatPanel.lines.size(), 1u);
        const GameChatRecord& chat = app.frame.chatPanel.lines[0];
        EXPECT_EQ(chat.Text(), platform::Utf8ToGbk("打好牌才是关键，什么都是浮云"));
        EXPECT_TRUE(chat.userId == 2000 || chat.userId == app.SeatRecord(2).userId || chat.userId == 2003 ||
                    chat.userId == app.SeatRecord(1).userId)
            << chat.userId;
        // Whichever seat the seed draws as the speaker, it must not be seat 0.
        EXPECT_NE(chat.userId, app.SeatRecord(0).userId);
    }
}

TEST_F(CMrVtAppTest, QuitGameEndsTheMainWindowsLoop)
{
    // Published names are looked up in the runtime folder, so a private one keeps this window
    // apart from those of other running programs.
    testsupport::PrivateRuntimeFolder runtime;
    class Window : public platform::Window {};
    Window window;
    std::string error;
    ASSERT_TRUE(window.CreatePublished("MrvtQuitTest", {}, &error)) << error;
    app.SetMainWindow(window.GetSafeHwnd());
    EXPECT_EQ(app.OnChatCommand("/QuitGame"), 1);
    MSG msg{};
    bool quit = false;
    // The loop runs until the queue is empty instead of stopping at WM_QUIT, and the flag stays
    // set once it is found. A quit message left behind would reach the next test that reads the
    // queue.
    while (PeekMessage(&msg, PM_REMOVE)) {
        quit = quit || msg.message == WM_QUIT;
    }
    EXPECT_TRUE(quit);
}

// A replay on the command line: no lobby, the fixed identity, and the frame's start posted to the
// main window because no start-up record will come.
class ReplayStartApp : public MrVtTestApp {
public:
    // Stands in for the game's real frame with a bare published window. ADD_FAILURE is used
    // because the ASSERT macros return without a value and so cannot stand in a function that
    // returns a handle; the 0 then makes InitInstance fail as well.
    HWND OpenMainWindow() override
    {
        std::string error;
        if (!window.CreatePublished("MrvtReplayFrame", {}, &error)) {
            ADD_FAILURE() << error;
            return 0;
        }
        return window.GetSafeHwnd();
    }
    class Window : public platform::Window {};
    // A member, because the handle given to the application has to stay valid after OpenMainWindow
    // returns.
    Window window;
};

TEST(CMrVtAppReplay, AReplayStartsWithoutTheLobbyUnderTheFixedIdentity)
{
    // The folders and environment settings are declared before the application, so they are in
    // force when it is built and are undone only after it has gone.
    SettingsFolders folders;
    LogFolder log;
    testsupport::PrivateRuntimeFolder runtime;
    testsupport::TempFolder dataHome{"mrvt-data-"};
    platform::testing::ScopedEnv data{"XDG_DATA_HOME", dataHome.Path().c_str()};
    const std::string replay = folders.Program() + "round.lqrep";
    folders.WriteProgramFile("round.lqrep", "replay");
    ReplayStartApp app;
    // The path is quoted as on a real command line, which keeps it one argument even if the
    // folder's name contains a blank.
    app.SetProcessCommandLine("\"" + replay + "\"");
    ASSERT_EQ(app.InitInstance(), 1);
    EXPECT_EQ(app.IsReplayMode(), 1);
    EXPECT_EQ(app.IsStandalone(), 1);
    // Apart from the game's number, 30, the identity is all zeros, and seat 0 plays without
    // looking on. The lobby window is 0 and the server is the local machine.
    EXPECT_EQ(app.GetGameId(), 30);
    EXPECT_EQ(app.GetUserId(), 0);
    EXPECT_EQ(app.GetRoomId(), 0);
    EXPECT_EQ(app.GetTableId(), 0);
    EXPECT_EQ(app.GetSeatNo(), 0);
    EXPECT_EQ(app.IsLookOn(), 0);
    EXPECT_EQ(app.GetLobbyWnd(), 0u);
    EXPECT_EQ(app.GetServerHost(), "127.0.0.1");
    EXPECT_EQ(app.GetAppTitle(), "\xC5\xD7\xD0\xC7 \xBB\xD8\xB7\xC5"); // 抛星 回放
    EXPECT_EQ(app.TableRecord().seatedCount, 5);
    MSG msg{};
    bool started = false;
    while (PeekMessage(&msg, PM_REMOVE)) {
        // One message must match in both its number and its window; the same number posted to
        // another window does not count.
        started = started || (msg.message == WM_APP + 1457 && msg.hwnd == app.GetMainWindow());
    }
    EXPECT_TRUE(started);
    app.ExitInstance();
}

class NoWindowApp : public MrVtTestApp {
public:
    HWND OpenMainWindow() override { return 0; }
};

TEST(CMrVtAppReplay, WithoutAMainWindowTheStartFails)
{
    SettingsFolders folders;
    LogFolder log;
    testsupport::TempFolder dataHome{"mrvt-data-"};
    platform::testing::ScopedEnv data{"XDG_DATA_HOME", dataHome.Path().c_str()};
    // The replay file does exist, so the missing window is what is left to make the start fail.
    folders.WriteProgramFile("round.lqrep", "replay");
    NoWindowApp app;
    app.SetProcessCommandLine(folders.Program() + "round.lqrep");
    EXPECT_EQ(app.InitInstance(), 0);
    // ExitInstance is called after the failed start too, so it must cope with an application that
    // never got its main window.
    app.ExitInstance();
}

TEST(CMrVtAppWindow, TheMainWindowIsTheGamesFrameRunningTheGamesRootObject)
{
    SettingsFolders folders;
    LogFolder log;
    testsupport::PrivateRuntimeFolder runtime;
    // SDL's dummy driver lets the frame set up its sound on a machine without an audio device.
    platform::testing::ScopedEnv audio{"SDL_AUDIODRIVER", "dummy"};
    MrVtTestApp app;
    // Takes away the root object the application holds, so the one found below has to be made
    // along with the main window.
    app.SetGameFrame(nullptr);
    const HWND window = app.OpenMainWindow();
    ASSERT_NE(window, 0u);
    ASSERT_NE(app.GetMainFrame(), nullptr);
    EXPECT_EQ(app.GetMainFrame()->GetSafeHwnd(), window);
    // The cast gives null for a root object of another class, so this checks the type as well as
    // the presence.
    EXPECT_NE(dynamic_cast<CMrVtGameFrame*>(app.GetMainFrame()->GetGameFrame()), nullptr);
    EXPECT_NE(app.GetMainFrame()->GetDialogBar(), nullptr);
    // The advert page is a child of the main window, made with the side panel.
    auto* panel = dynamic_cast<SubSystem*>(app.GetMainFrame()->GetGameFrame()->GetSubSystem());
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(panel->GetAdvertBar(), nullptr);
    EXPECT_NE(panel->GetAdvertBar()->GetPage(), nullptr);
    // The window is destroyed while the application still exists, and the loop below then empties
    // the queue so that no leftover message reaches a later test.
    app.GetMainFrame()->Destroy();
    MSG msg{};
    while (PeekMessage(&msg, PM_REMOVE)) {
    }
}

TEST_F(CMrVtAppTest, TheEnterReplyOfARunningGameGivesTheGameDataItsTableRecordOnAResetTable)
{
    // A few fields are moved off their initial values, among them chair 3 and card 44 held by
    // chair 1, so that a game data object left in its initial state cannot equal the record.
    TableRecord record = InitialTableRecord();
    record.start.dwStatus = 0x101;
    record.start.nCurrentChair = 3;
    record.play.entries[7].nCardID = 44;
    record.play.entries[7].nHolder = 1;
    record.play.nGuardRevealed = 1;
    // The connection has copied the reply's table record into the application's by now.
    record.Write(app.GetTableRecord().data());
    // Drops whatever was journalled so far; the order checked below must come from the reply
    // alone.
    Take();
    // The buffer passed in is the application's own table record, not a copy. Resetting the table
    // must therefore not wipe it before the game data has read it, or the comparison below fails.
    app.OnEnterPlayingReply(app.GetTableRecord().data(), TableRecord::kBytes);
    EXPECT_EQ(app.GameData().GetTableRecord(), record);
    EXPECT_EQ(app.GameData().GetCurrentChair(), 3);
    const std::vector<std::string> lines = Take();
    // Both calls are located first and asserted to be present. Comparing the two iterators then
    // gives their order, since they point into the same vector.
    const auto reset = std::find(lines.begin(), lines.end(), "ResetTable");
    const auto told = std::find(lines.begin(), lines.end(), "OnEnterReply2");
    ASSERT_NE(reset, lines.end());
    ASSERT_NE(told, lines.end()) << "the root object hears of it, and the view restores from it";
    EXPECT_LT(reset, told) << "the table is reset before the record is restored";
}

} // namespace
