// The table server's replays in the real window: two rounds played at the server with the user's
// replay folder ($XDG_DATA_HOME/mrvt/replays) as its own leave two files there; the client (a private
// copy, whose program folder has no replays of other runs) started on the first
// opens the folder menu by a click on the panel's folder button, and a click on the menu's first
// item (the newest: the second round) opens that round instead: at once the own hand shows its whole
// deal and the chat that round's lines alone, as in a client started on that file, nothing of the
// first round's; and so does the restart button near that round's end. A client started on a
// damaged file opens a good one from the same menu with its players in the user list and the
// record list, as a client started on it shows them; and a round of a silver table comes back in
// a silver room: the record tab and the user list's columns are not those of a score room. While
// nothing plays, the panel stands below the undealt cards' piles and covers none of them. The
// chat's input takes no line while a replay plays: what is typed and sent by Return or the send
// button stands neither in the input nor among the recorded lines. With
// MRVT_SCREENSHOT_DIR set, the menu, the chosen round and the restarted one are left there.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Paths.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestNeeds.h"
#include "tests/tools/RawRoundDriver.h"
#include "tests/tools/ReplayWindow.h"
#include "tests/tools/TableServerHarness.h"

namespace {

namespace fs = std::filesystem;
using Point = ReplayWindow::Point;

constexpr std::int32_t kUser = 1001;
constexpr int kChair = 1;

// In a 1280 x 800 screen: the panel's folder button (the panel lies between the top seats' thrown
// cards and the side seats') and the menu's first item just above the panel.
constexpr Point kRestart{345, 320};
constexpr Point kSliderEnd{575, 320};
constexpr Point kFolder{676, 321};
constexpr Point kFirstItem{495, 276};
// While no replay plays the panel stands below the undealt cards' two piles in the middle, and its
// menu of two rounds above it; the piles, and the colour of the panel's board.
constexpr Point kFolderBelowPiles{676, 401};
constexpr Point kFirstItemBelowPiles{495, 350};
constexpr ReplayWindow::Area kPiles{443, 283, 551, 374};
constexpr std::uint32_t kBoardColour = 0x283744;
// The side panel's record tab, the OK of the box that refuses a damaged file, and a place on the
// felt where a click does nothing.
constexpr Point kRecordTab{1128, 39};
constexpr Point kRefusalOk{640, 445};
constexpr Point kFelt{150, 200};
// The side panel's record list and user list, the record tab, and the user list's column titles.
constexpr ReplayWindow::Area kLists{996, 50, 1276, 440};
constexpr ReplayWindow::Area kTab{1086, 28, 1170, 50};
constexpr ReplayWindow::Area kColumnTitles{996, 222, 1256, 242};
// The chat's input and its send button, and the input's box.
constexpr Point kChatInput{1090, 776};
constexpr Point kChatSend{1240, 776};
constexpr ReplayWindow::Area kInputBox{1004, 764, 1204, 788};

// The pixels of the area whose every channel lies within the tolerance of the colour's.
int PixelsNear(const std::string& screen, ReplayWindow::Area area, std::uint32_t rgb, int tolerance)
{
    const std::vector<std::uint8_t> pixels = ReplayWindow::Pixels(screen, area);
    const auto near = [&](std::uint8_t value, int shift) {
        return std::abs(static_cast<int>(value) - static_cast<int>((rgb >> shift) & 0xFF)) <= tolerance;
    };
    int n = 0;
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        n += near(pixels[i], 16) && near(pixels[i + 1], 8) && near(pixels[i + 2], 0) ? 1 : 0;
    }
    return n;
}

class ReplayChooserXvfb : public ::testing::Test {
protected:
    void SetUp() override
    {
        MRVT_NEEDS_PROGRAMS("Xvfb", "xdotool", "xwd");
        ASSERT_NO_FATAL_FAILURE(MakeProgramFolder());
        ASSERT_NO_FATAL_FAILURE(RecordRounds());
        std::string error;
        ASSERT_TRUE(window.Start(&error)) << error;
    }
    void TearDown() override { EXPECT_TRUE(window.Stop()) << "a process of the client outlived the end of its group"; }

    // The client's own program folder: a copy of the program (its folder is where earlier versions
    // kept their replays, which the menu offers too) and links to everything else it reads.
    void MakeProgramFolder()
    {
        const fs::path built = platform::NativePath(platform::ProgramFolder());
        fs::create_directories(bin);
        for (const fs::directory_entry& entry : fs::directory_iterator(built)) {
            const std::string name = entry.path().filename().string();
            if (name == "replays" || name.ends_with(".log")) {
                continue;
            }
            // Other tests' clients write and remove their files in the built temporary folder.
            if (name == "temp") {
                fs::create_directories(bin / name);
                continue;
            }
            if (name == "mrvt") {
                fs::copy_file(entry.path(), bin / name);
            } else if (entry.is_directory() && name != "skins") {
                fs::copy(entry.path(), bin / name, fs::copy_options::recursive);
            } else {
                fs::create_symlink(entry.path(), bin / name);
            }
        }
    }

    // Two rounds at the server from one seat; the replay files it wrote, oldest first.
    void RecordRounds()
    {
        platform::ManualClock clock;
        TableServerSettings settings;
        settings.table.roomId = RawTableClient::kRoom;
        settings.table.tableNumber = RawTableClient::kTable;
        settings.table.seed = 3;
        settings.table.silverTable = silverTable;
        settings.replayFolder = replays.string();
        TableServerHarness server(settings);
        RawTableClient seat(server.Port());
        ASSERT_EQ(seat.Enter(kUser, kChair), 210200) << server.Dump();
        RawRoundDriver driver(seat, clock, kUser, kChair);
        for (int round = 1; round <= 2; ++round) {
            driver.started = false;
            driver.ended = false;
            ASSERT_TRUE(driver.Start()) << server.Dump();
            ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
            ASSERT_TRUE(server.WaitFor("replay written ", static_cast<std::size_t>(round))) << server.Dump();
            // The chooser orders by the time of writing.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        for (const fs::directory_entry& entry : fs::directory_iterator(replays)) {
            files.push_back(entry.path());
        }
        std::sort(files.begin(), files.end());
        ASSERT_EQ(files.size(), 2u);
    }

    void StartClient(const fs::path& replay)
    {
        std::string error;
        ASSERT_TRUE(window.StartClient(bin / "mrvt", replay, &error)) << error;
    }
    // One click, then the steady screen, which must differ from before.
    std::string ClickAndSettle(Point at, const std::string& before, const char* what)
    {
        window.Click(at);
        const std::string after = window.SteadyScreen();
        EXPECT_NE(after, before) << what << "\n" << window.ClientOutput();
        return after;
    }

    // Once the window stands still (a client that starts slowly has no window yet), the record tab
    // held (so that the advert tab does not come back by itself), the pointer away from it, and the
    // screen once steady.
    std::string SteadyWithRecords()
    {
        (void)window.SteadyScreen();
        window.Click(kRecordTab);
        window.Click(kFelt);
        return window.SteadyScreen();
    }

    ReplayWindow window;
    fs::path bin = window.Folder() / "bin";
    // The user's replay folder below the client's home, which the folder button lists.
    fs::path replays = window.Folder() / ".local/share/mrvt/replays";
    std::vector<fs::path> files;
    bool silverTable = false; // the rounds are played at a silver table
};

class ReplayRoomXvfb : public ReplayChooserXvfb {
protected:
    ReplayRoomXvfb() { silverTable = true; }
};

TEST_F(ReplayChooserXvfb, TheFolderButtonListsTheServersRoundsAndOpensTheChosenOne)
{
    const auto hand = [](const std::string& screen) { return ReplayWindow::Pixels(screen, ReplayWindow::kHand); };
    const auto chat = [](const std::string& screen) { return ReplayWindow::Pixels(screen, ReplayWindow::kChat); };
    // The second round's deal and chat, as a client started on its file shows them.
    ASSERT_NO_FATAL_FAILURE(StartClient(files[1]));
    const std::string second = window.SteadyScreen();
    EXPECT_TRUE(window.StopClient());
    ASSERT_NO_FATAL_FAILURE(StartClient(files[0]));
    const std::string first = window.SteadyScreen();
    ASSERT_NE(hand(first), hand(second)) << "two deals";
    const std::string menu = ClickAndSettle(kFolder, first, "the folder button shows the menu of the rounds");
    ReplayWindow::Keep("replay-chooser.xwd", menu);
    // The other round's table comes whole, its deal dealt, and its chat alone, while the replay
    // stands before its first step. The steady screen tells: a slow client (a sanitizer's build)
    // may draw the new hand over more than one frame.
    window.Click(kFirstItem);
    (void)window.ScreenOnceChanged(menu, ReplayWindow::kHand);
    const std::string chosen = window.SteadyScreen();
    ReplayWindow::Keep("replay-chosen.xwd", chosen);
    EXPECT_TRUE(hand(chosen) == hand(second)) << "the menu's first item is the second round, dealt at once";
    EXPECT_TRUE(chat(window.SteadyScreen()) == chat(second)) << "the chat of the second round alone";
    // Near its end, the restart button brings back the same at once.
    const std::string end = ClickAndSettle(kSliderEnd, window.SteadyScreen(), "the slider's end");
    window.Click(kRestart);
    (void)window.ScreenOnceChanged(end, ReplayWindow::kHand);
    const std::string restarted = window.SteadyScreen();
    ReplayWindow::Keep("replay-restarted.xwd", restarted);
    EXPECT_TRUE(hand(restarted) == hand(second)) << "the deal, dealt at once";
    EXPECT_TRUE(chat(window.SteadyScreen()) == chat(second)) << "the chat holds the first step's lines alone";
    EXPECT_EQ(window.ClientOutput().find("refused"), std::string::npos) << window.ClientOutput();
}

TEST_F(ReplayRoomXvfb, AfterADamagedFileTheChosenRoundComesWithItsPlayersInTheRoomItWasPlayedIn)
{
    const auto area = [](const std::string& screen, ReplayWindow::Area a) { return ReplayWindow::Pixels(screen, a); };
    ASSERT_NO_FATAL_FAILURE(StartClient(files[1]));
    const std::string direct = SteadyWithRecords();
    ReplayWindow::Keep("replay-room-direct.xwd", direct);
    EXPECT_TRUE(window.StopClient());

    // A damaged file: refused, with nobody at the table and the room of no kind (a score room's
    // columns).
    const std::string bytes = ReplayWindow::Slurp(files[1]);
    const fs::path damaged = window.Folder() / "damaged.lqrep";
    ASSERT_TRUE(testsupport::WriteTestFile(damaged, bytes.substr(0, 400)));
    ASSERT_NO_FATAL_FAILURE(StartClient(damaged));
    (void)window.SteadyScreen();
    window.Click(kRefusalOk);
    const std::string refused = SteadyWithRecords();
    ReplayWindow::Keep("replay-room-refused.xwd", refused);
    EXPECT_TRUE(area(direct, kLists) != area(refused, kLists)) << "the direct start lists the round's players";
    EXPECT_TRUE(area(direct, kColumnTitles) != area(refused, kColumnTitles))
        << "the round of a silver table shows the user list's columns of a score room";
    EXPECT_TRUE(area(direct, kTab) != area(refused, kTab)) << "the round of a silver table shows 积分记录";
    EXPECT_EQ(PixelsNear(refused, kPiles, kBoardColour, 6), 0) << "the panel covers the undealt cards' piles";

    const std::string menu =
        ClickAndSettle(kFolderBelowPiles, refused, "the folder button shows the menu of the rounds");
    window.Click(kFirstItemBelowPiles);
    (void)window.ScreenOnceChanged(menu, ReplayWindow::kHand);
    const std::string chosen = SteadyWithRecords();
    ReplayWindow::Keep("replay-room-chosen.xwd", chosen);
    EXPECT_TRUE(area(chosen, kLists) == area(direct, kLists))
        << "the round chosen after the damaged file lists its players and records as a direct start";
    EXPECT_TRUE(area(chosen, kTab) == area(direct, kTab));
}

TEST_F(ReplayChooserXvfb, TheChatInputTakesNoLineWhileAReplayPlays)
{
    const auto area = [](const std::string& screen, ReplayWindow::Area a) { return ReplayWindow::Pixels(screen, a); };
    ASSERT_NO_FATAL_FAILURE(StartClient(files[1]));
    const std::string before = window.SteadyScreen();
    window.Click(kChatInput);
    window.Type("replay chat");
    window.Key("Return");
    window.Click(kChatInput);
    window.Type("by the button");
    window.Click(kChatSend);
    window.Click(kFelt);
    const std::string after = window.SteadyScreen();
    ReplayWindow::Keep("replay-chat-input.xwd", after);
    EXPECT_TRUE(area(after, ReplayWindow::kChat) == area(before, ReplayWindow::kChat))
        << "a line typed during the replay stands among the recorded ones";
    EXPECT_TRUE(area(after, kInputBox) == area(before, kInputBox)) << "the input took the typing";
}

} // namespace
