// A round played live against the table server, recorded with the layout-1 recorder as the live
// client received it, saved and played back in the game's table view: the end of the replay and a
// seek to its middle show the table the live view showed, the other seats' cards-left counts with it. Damaged copies of
// the file are refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <tuple>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/EngineCompression.h"
#include "framework/shell/ReplayHeader1.h"
#include "framework/shell/ReplayRecorder1.h"
#include "framework/shell/ReplayStepHeader.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtGameFrame.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtNotify.h"
#include "game/CMrVtPlayerBoard.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Paths.h"
#include "tests/cardgame/CardViewFixture.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/game/GameScene.h"
#include "tests/game/MrVtTestFrame.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/RawRoundDriver.h"
#include "tests/tools/TableServerHarness.h"

namespace {

constexpr std::int32_t kUser = 1001;
constexpr int kChair = 2;
constexpr int kW = 1280;
constexpr int kH = 700;

TableServerSettings Settings()
{
    TableServerSettings s;
    s.table.roomId = RawTableClient::kRoom;
    s.table.tableNumber = RawTableClient::kTable;
    s.table.robotDelayMs = 1000;
    s.table.humansToStart = 1;
    s.table.seed = 11;
    return s;
}

// What the table shows: every card sprite's card, holder and state, each seat's cards-left count
// (0 when its counter is hidden), and the round's result.
struct TableState {
    std::vector<std::tuple<int, int, int, int>> cards;
    std::array<int, 5> cardsLeft{};
    std::vector<std::uint8_t> result;
    std::vector<std::string> names;
    bool operator==(const TableState&) const = default;
};

// The game's view in a headless scene seated as the live client was, with the game's dispatcher.
struct TableScene {
    explicit TableScene(const std::string& namePrefix = "P") : connection(scene.App()), notify(scene.App(), data)
    {
        scene.App().seats = 5;
        scene.App().gameData = &data;
        scene.App().connection = &connection;
        scene.App().notify = &notify;
        scene.App().SetIdentity(kUser, RawTableClient::kTable, kChair, 0);
        for (int chair = 0; chair < 5; ++chair) {
            scene.Seat(chair, kUser + chair - kChair, namePrefix + std::to_string(chair), 0);
            scene.App().SeatRecord(chair).seat = chair;
        }
    }
    ~TableScene()
    {
        scene.App().gameData = nullptr;
        scene.App().connection = nullptr;
        scene.App().notify = nullptr;
    }
    CMrVtMainView* AddView() { return view = scene.AddView<CMrVtMainView>(kW, kH); }
    TableState State()
    {
        TableState state;
        for (int i = 0; i < CMrVtMainView::kCards; ++i) {
            CMrVtCard* card = view->GetCard(i);
            state.cards.emplace_back(card->GetCardId(), card->GetChair(), card->GetCardState(), card->IsShown());
        }
        for (int seat = 0; seat < 5; ++seat) {
            ImageNumberObject* counter = view->GetGameBoard(seat)->GetCardsLeftCounter();
            state.cardsLeft[static_cast<std::size_t>(seat)] = counter->IsShown() != 0 ? counter->GetValue() : 0;
        }
        state.result.resize(ResultRecord::kBytes);
        data.GetResultRecord().Write(state.result.data());
        for (int chair = 0; chair < 5; ++chair) {
            state.names.emplace_back(scene.App().SeatRecord(chair).name);
        }
        return state;
    }

    GameScene scene;
    CMrVtGameData data;
    RecordingCardConnection connection;
    CMrVtNotify notify;
    CMrVtMainView* view = nullptr;
};

// The project's recorder, its replay's file bytes written where the test says (a save names the
// file by the date in the platform's folder).
class Recorder : public ReplayRecorder1 {
public:
    void WriteTo(const std::string& path)
    {
        const auto bytes = replay_.MakeFileBytes(20261219, 120000);
        ASSERT_TRUE(bytes.has_value());
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
    }
};

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The file again with its whole (header and uncompressed body) changed by edit; the body size follows.
std::vector<std::uint8_t> Repack(const std::vector<std::uint8_t>& file,
                                 const std::function<void(std::vector<std::uint8_t>&)>& edit)
{
    constexpr std::size_t kHeader = ReplayHeader1::kBytes;
    ReplayHeader1 header = ReplayHeader1::Read(file.data());
    const auto body =
        UncompressBuffer(static_cast<std::size_t>(header.bodySize), file.data() + kHeader, file.size() - kHeader);
    if (!body) {
        ADD_FAILURE() << "the recorded body does not inflate";
        return {};
    }
    std::vector<std::uint8_t> whole(file.begin(), file.begin() + kHeader);
    whole.insert(whole.end(), body->begin(), body->end());
    edit(whole);
    header.bodySize = static_cast<std::int32_t>(whole.size() - kHeader);
    header.Write(whole.data());
    const auto packed = CompressBuffer(whole.data() + kHeader, whole.size() - kHeader);
    std::vector<std::uint8_t> out(whole.begin(), whole.begin() + kHeader);
    out.insert(out.end(), packed->begin(), packed->end());
    return out;
}

std::vector<std::uint8_t> Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class ReplayRound : public ::testing::Test {
protected:
    // Plays a round live in a view with the recorder attached; the file saved, the live table at
    // the middle (and the replay's time then) and at the end.
    void PlayLive()
    {
        // The scene's engine clock is the one installed: the server's deadlines and robots follow it.
        TableScene live;
        live.AddView();
        platform::ManualClock& clock = live.scene.Scene().Engine().Clock();
        TableServerHarness server(Settings());
        RawTableClient client(server.Port());
        ASSERT_EQ(client.Enter(kUser, kChair), 210200);
        RawRoundDriver driver(client, clock, kUser, kChair);
        auto* recorder = live.scene.Add<Recorder>();
        recorder->StartRecording();
        recorder->RecordTable();
        const platform::Millis begin = clock.Now();
        driver.onPush = [&](const testsupport::ZekReceived& m) {
            recorder->RecordStep(m.header.id, m.body.data(), m.body.size());
            live.notify.DispatchNotify(m.header.id, m.body.data(), m.body.size());
        };
        // The view's animations run while the server goes on, as at a live table: what the server
        // sent is taken every half second of the view's ticks, so that a robot's move (a second
        // after the one before) comes in a step of its own, at its own time, however slowly the
        // ticks run. The own seat's turn runs out in one move of the clock. Once done() holds, the
        // view settles; what came meanwhile is taken after the time that the play stood at, which is
        // the time of the last step taken.
        platform::Millis taken = begin;
        const auto playUntil = [&](const std::function<bool()>& done) {
            for (int i = 0; i < 2000; ++i) {
                if (!driver.Step(driver.OwnTurn() ? RawRoundDriver::kTurnOutMs : 0)) {
                    return false;
                }
                taken = clock.Now();
                live.scene.Scene().AdvanceMs(500);
                if (done()) {
                    live.scene.Scene().AdvanceMs(4500);
                    return true;
                }
            }
            return false;
        };
        ASSERT_TRUE(driver.Start()) << server.Dump();
        ASSERT_TRUE(playUntil([&] { return driver.throws.size() >= 6; })) << server.Dump();
        middle = live.State();
        middleMs = static_cast<std::uint32_t>(taken - begin);
        ASSERT_TRUE(playUntil([&] { return driver.ended; })) << server.Dump();
        end = live.State();
        stepsOffset = static_cast<std::size_t>(recorder->GetStepsOffset());
        path = (folder.Path() / "round.lqrep").string();
        ASSERT_NO_FATAL_FAILURE(recorder->WriteTo(path));
        driver.onPush = nullptr;
    }

    testsupport::TempFolder folder{"mrvt-replay-round-"};
    TableState middle;
    TableState end;
    std::uint32_t middleMs = 0;
    std::size_t stepsOffset = 0; // where the first step's header lies in the uncompressed file
    std::string path;
};

TEST_F(ReplayRound, TheRecordedRoundPlaysBackToTheLiveTableAndSeeksToItsMiddle)
{
    ASSERT_NO_FATAL_FAILURE(PlayLive());
    ASSERT_FALSE(path.empty());
    ASSERT_FALSE(Slurp(path).empty()) << path;
    // The window's replay test plays this file: it asks for a copy.
    if (const char* keep = std::getenv("MRVT_REPLAY_KEEP")) {
        WriteFile(keep, Slurp(path));
    }
    ASSERT_FALSE(middle == end);
    for (int seat = 1; seat < 5; ++seat) {
        EXPECT_GT(middle.cardsLeft[static_cast<std::size_t>(seat)], 0) << "seat " << seat << " shows its cards left";
    }
    const auto& places = ResultRecord::Read(end.result.data()).nPlaces;
    ASSERT_TRUE(std::any_of(std::begin(places), std::end(places), [](std::int32_t p) { return p > 0; }));

    // Seated under other names: the replay brings the recorded ones back.
    TableScene replay("X");
    replay.scene.App().SetReplayMode(1);
    replay.AddView();
    auto* panel = dynamic_cast<ReplayRecorder1*>(replay.scene.Scene().Root().GetObject(replay.view->GetTableChildId()));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->OpenFile(path), 1);
    EXPECT_FALSE(replay.State() == end) << "only the first step played";
    while (panel->PlayStep() >= 0) {
        replay.scene.Scene().AdvanceMs(5000);
    }
    replay.scene.Scene().AdvanceMs(5000);
    EXPECT_TRUE(replay.State() == end) << "the end of the replay";

    panel->SeekToTime(middleMs + 1);
    replay.scene.Scene().AdvanceMs(5000);
    EXPECT_TRUE(replay.State() == middle) << "the middle of the replay";
}

// A press on a panel button through the engine's input, where the panel shows it, and what the step
// sets going has the time to run its course.
void Press(ControlScene& scene, ReplayPanel& panel, ReplayPanel::Button which, std::uint32_t settleMs = 8000)
{
    ButtonObject* button = panel.GetButton(which);
    ASSERT_NE(button, nullptr);
    const int x = static_cast<int>(button->GetX());
    const int y = static_cast<int>(button->GetY());
    scene.User().Move(x, y);
    scene.User().Click(x, y);
    scene.NextUpdate();
    scene.NextUpdate();
    scene.AdvanceMs(settleMs);
}

// The replay played in the window's way: the panel's buttons pressed through the engine's input.
// Stepping back replays the round from its first step, and the chat holds the lines of the steps up
// to the cursor, each once, as it held them when the replay first came there (the enthronement's
// comes from the deal's delayed step); the controls of a player and the turn clock stay away, and
// the panel lies clear of the cards.
TEST_F(ReplayRound, StepsBackByThePanelsButtonLeaveTheChatAtTheCursorAndShowNoPlayersControls)
{
    ASSERT_NO_FATAL_FAILURE(PlayLive());
    TableScene replay("X");
    replay.scene.AddSkinImages(kShellSkinImages);
    ChatRecorder chat;
    replay.scene.App().frame.subSystem = &chat;
    replay.scene.App().SetReplayMode(1);
    replay.AddView();
    auto* panel = dynamic_cast<ReplayRecorder1*>(replay.scene.Scene().Root().GetObject(replay.view->GetTableChildId()));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->OpenFile(path), 1);
    replay.view->Start();
    ControlScene& scene = replay.scene.Scene();
    const auto press = [&](ReplayPanel::Button which) { Press(scene, *panel, which); };
    const auto enthroned = [&] {
        return std::count_if(chat.shown.begin(), chat.shown.end(), [](const std::string& text) {
            return text.find("\xA1\xBE\xB5\xC7\xBB\xF9\xA1\xBF") != std::string::npos; // 【登基】
        });
    };
    // Step by step into the play, keeping the chat of each step.
    std::map<int, std::vector<std::string>> chatAt;
    while (panel->GetStepIndex() < 40 && enthroned() == 0) {
        ASSERT_NO_FATAL_FAILURE(press(ReplayPanel::Button::StepForward));
        chatAt[panel->GetStepIndex()] = chat.shown;
    }
    ASSERT_EQ(enthroned(), 1) << "the round's enthronement is in the chat";
    const int enthronedAt = panel->GetStepIndex();
    for (int i = 0; i < 4; ++i) {
        ASSERT_NO_FATAL_FAILURE(press(ReplayPanel::Button::StepForward));
        chatAt[panel->GetStepIndex()] = chat.shown;
    }
    // Back to before the enthronement, and on again.
    const int reached = panel->GetStepIndex();
    while (panel->GetStepIndex() >= enthronedAt) {
        ASSERT_NO_FATAL_FAILURE(press(ReplayPanel::Button::StepBack));
        EXPECT_EQ(chat.shown, chatAt[panel->GetStepIndex()])
            << "the chat after stepping back to step " << panel->GetStepIndex();
    }
    EXPECT_EQ(enthroned(), 0) << "the enthronement is not yet";
    while (panel->GetStepIndex() < reached) {
        ASSERT_NO_FATAL_FAILURE(press(ReplayPanel::Button::StepForward));
        EXPECT_EQ(chat.shown, chatAt[panel->GetStepIndex()])
            << "the chat after stepping on to step " << panel->GetStepIndex();
    }
    EXPECT_EQ(enthroned(), 1);
    ASSERT_NO_FATAL_FAILURE(press(ReplayPanel::Button::StepForward));
    // The controls of a player and the clock are not the viewer's.
    for (ButtonObject* button : {replay.view->GetAutoPlayButton(), replay.view->GetVoiceButton(),
                                 replay.view->GetThrowButton(), replay.view->GetPassButton()}) {
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->IsShown(), 0);
    }
    EXPECT_EQ(replay.view->GetClock()->IsShown(), 0) << "no clock counts a recorded turn";
    // Nothing of the round goes to a server.
    EXPECT_TRUE(replay.connection.throws.empty());
    EXPECT_TRUE(replay.connection.passes.empty());
    replay.scene.App().frame.subSystem = nullptr;
}

// What the viewer sees of the cards: the own hand's ids and each chair's thrown ones, sorted.
struct SeenCards {
    std::vector<int> hand;
    std::array<std::vector<int>, 5> thrown;
    bool operator==(const SeenCards&) const = default;
};

SeenCards SeenOn(CMrVtMainView& view)
{
    SeenCards seen;
    for (int i = 0; i < CMrVtMainView::kCards; ++i) {
        CMrVtCard* card = view.GetCard(i);
        if (card->GetCardState() == CCardSprite::kStateInHand && card->GetChair() == kChair) {
            seen.hand.push_back(card->GetCardId());
        } else if (card->GetCardState() == CCardSprite::kStateOnTable && card->GetChair() >= 0 &&
                   card->GetChair() < 5) {
            seen.thrown[static_cast<std::size_t>(card->GetChair())].push_back(card->GetCardId());
        }
    }
    std::sort(seen.hand.begin(), seen.hand.end());
    for (auto& ids : seen.thrown) {
        std::sort(ids.begin(), ids.end());
    }
    return seen;
}

std::string Describe(const SeenCards& seen)
{
    std::string text = "hand " + std::to_string(seen.hand.size()) + ":";
    for (int id : seen.hand) {
        text += " " + std::to_string(id);
    }
    for (int chair = 0; chair < 5; ++chair) {
        text += "; chair " + std::to_string(chair) + " threw";
        for (int id : seen.thrown[static_cast<std::size_t>(chair)]) {
            text += " " + std::to_string(id);
        }
    }
    return text;
}

// The file opened in a game view as the window opens it, the panel placed.
struct ReplayTable {
    ReplayTable(const std::string& namePrefix, const std::string& path) : table(namePrefix)
    {
        table.scene.AddSkinImages(kShellSkinImages);
        table.scene.App().SetReplayMode(1);
        table.AddView();
        panel = dynamic_cast<ReplayRecorder1*>(table.scene.Scene().Root().GetObject(table.view->GetTableChildId()));
        if (panel == nullptr || panel->OpenFile(path) != 1) {
            panel = nullptr;
            return;
        }
        table.view->Start();
        table.scene.Scene().AdvanceMs(4000);
    }
    void Press(ReplayPanel::Button which, std::uint32_t settleMs = 8000)
    {
        ::Press(table.scene.Scene(), *panel, which, settleMs);
    }

    TableScene table;
    ReplayRecorder1* panel = nullptr;
};

// Step by step (the step-forward button) and by a seek to the time of each step (from wherever the
// replay stood, behind or ahead), the own hand and every chair's thrown cards are the same: what the
// steps before set going (the deal, the start of play after the choice) has happened before the next
// step plays in both, as it had at the live table.
TEST_F(ReplayRound, EveryStepShowsTheCardsThatASeekToItsTimeShows)
{
    // Longer than anything a step sets going (the deal's cards come one every 30 ms).
    constexpr std::uint32_t kSettleMs = 4000;
    ASSERT_NO_FATAL_FAILURE(PlayLive());
    struct Step {
        std::uint32_t time;
        SeenCards seen;
    };
    std::vector<Step> steps;
    {
        ReplayTable stepped("X", path);
        ASSERT_NE(stepped.panel, nullptr);
        steps.push_back({stepped.panel->GetCurrentStepTime(), SeenOn(*stepped.table.view)});
        const int count = stepped.panel->GetReplay().GetStepCount();
        while (stepped.panel->GetStepIndex() < count) {
            const int before = stepped.panel->GetStepIndex();
            ASSERT_NO_FATAL_FAILURE(stepped.Press(ReplayPanel::Button::StepForward, kSettleMs));
            ASSERT_EQ(stepped.panel->GetStepIndex(), before + 1) << "the press played a step";
            steps.push_back({stepped.panel->GetCurrentStepTime(), SeenOn(*stepped.table.view)});
        }
    }
    EXPECT_TRUE(std::any_of(steps.begin(), steps.end(), [](const Step& s) {
        return !s.seen.thrown[static_cast<std::size_t>(kChair)].empty();
    })) << "the own chair threw";

    ReplayTable sought("Y", path);
    ASSERT_NE(sought.panel, nullptr);
    // Forward through the round, then back from its end to each step.
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < steps.size(); ++k) {
        order.push_back(k);
    }
    for (std::size_t k = steps.size(); k-- > 0;) {
        order.push_back(k);
    }
    std::size_t compared = 0;
    for (const std::size_t k : order) {
        // A seek plays every step before its time: the steps that share the time of the next one
        // cannot be told apart by one.
        if (k + 1 < steps.size() && steps[k + 1].time == steps[k].time) {
            continue;
        }
        sought.panel->SeekToTime(steps[k].time + 1);
        sought.table.scene.Scene().AdvanceMs(kSettleMs);
        const SeenCards seen = SeenOn(*sought.table.view);
        ASSERT_TRUE(seen == steps[k].seen)
            << "step " << k << " at " << steps[k].time << " ms\n stepped: " << Describe(steps[k].seen)
            << "\n sought:  " << Describe(seen);
        ++compared;
    }
    EXPECT_GT(compared, steps.size());
}

// Rounds played at the table server from the test's seat, written by the server's replay writer
// (the files a player opens); oldest first.
std::vector<std::filesystem::path> ServerReplays(const std::filesystem::path& folder, int rounds)
{
    platform::ManualClock clock;
    TableServerSettings settings = Settings();
    settings.table.seed = 5;
    settings.replayFolder = folder.string();
    TableServerHarness server(settings);
    RawTableClient seat(server.Port());
    std::vector<std::filesystem::path> files;
    if (seat.Enter(kUser, kChair) != 210200) {
        ADD_FAILURE() << server.Dump();
        return files;
    }
    RawRoundDriver driver(seat, clock, kUser, kChair);
    for (int round = 1; round <= rounds; ++round) {
        driver.started = false;
        driver.ended = false;
        if (!driver.Start() || !driver.StepUntil([&] { return driver.ended; }) ||
            !server.WaitFor("replay written ", static_cast<std::size_t>(round))) {
            ADD_FAILURE() << server.Dump();
            return files;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The table and the chat a viewer sees.
struct Viewed {
    TableState table;
    std::vector<std::string> chat;
    bool operator==(const Viewed&) const = default;
};

// The panel's restart button pressed at the round's end (and in its middle), and another file
// opened there, show at once the table and the chat that file's first step gives once its time has
// passed (the deal dealt): nothing of the later table, no line of the later chat.
TEST_F(ReplayRound, TheRestartButtonAndAnotherFileShowTheFirstStepsTableAndChatAtOnce)
{
    const std::vector<std::filesystem::path> files = ServerReplays(folder.Path() / "server", 2);
    ASSERT_EQ(files.size(), 2u);
    const auto open = [](const std::filesystem::path& file, Viewed* viewed) {
        ReplayTable replay("X", file.string());
        ASSERT_NE(replay.panel, nullptr);
        ChatRecorder chat;
        replay.table.scene.App().frame.subSystem = &chat;
        ASSERT_EQ(replay.panel->OpenFile(file.string()), 1);
        replay.table.scene.Scene().AdvanceMs(20000);
        *viewed = {replay.table.State(), chat.shown};
        replay.table.scene.App().frame.subSystem = nullptr;
    };
    Viewed first;
    Viewed second;
    ASSERT_NO_FATAL_FAILURE(open(files[0], &first));
    ASSERT_NO_FATAL_FAILURE(open(files[1], &second));
    ASSERT_FALSE(first.table == second.table) << "two deals";
    ASSERT_FALSE(first.chat.empty()) << "the first step's lines";

    ReplayTable replay("X", files[0].string());
    ASSERT_NE(replay.panel, nullptr);
    ChatRecorder chat;
    replay.table.scene.App().frame.subSystem = &chat;
    ASSERT_EQ(replay.panel->OpenFile(files[0].string()), 1);
    ControlScene& scene = replay.table.scene.Scene();
    const auto viewed = [&] { return Viewed{replay.table.State(), chat.shown}; };
    // Played to its end by the play button, then to its middle by a step back from there.
    ASSERT_NO_FATAL_FAILURE(Press(scene, *replay.panel, ReplayPanel::Button::Play, 0));
    for (int i = 0; i < 200 && replay.panel->GetStepIndex() < replay.panel->GetReplay().GetStepCount(); ++i) {
        scene.AdvanceMs(5000);
    }
    ASSERT_EQ(replay.panel->GetStepIndex(), replay.panel->GetReplay().GetStepCount());
    ASSERT_FALSE(viewed() == first);
    ASSERT_NO_FATAL_FAILURE(Press(scene, *replay.panel, ReplayPanel::Button::Restart, 0));
    EXPECT_TRUE(viewed() == first) << "restarted at the end: " << chat.shown.size() << " lines";
    replay.panel->SeekToTime(replay.panel->GetReplay().GetDurationMs() / 2);
    ASSERT_FALSE(viewed() == first);
    ASSERT_NO_FATAL_FAILURE(Press(scene, *replay.panel, ReplayPanel::Button::Restart, 0));
    EXPECT_TRUE(viewed() == first) << "restarted in the middle";
    // Another file, chosen at the end of this one.
    replay.panel->SeekToTime(replay.panel->GetReplay().GetDurationMs());
    ASSERT_EQ(replay.panel->OpenFile(files[1].string()), 1);
    EXPECT_TRUE(viewed() == second) << "the other file";
    replay.table.scene.App().frame.subSystem = nullptr;
}

// The game's own application plays the file in its root object's table view: a replay has no
// server, and nothing the viewer's table does while the round plays tries to reach one (the
// network library logs every request that finds no connection).
TEST_F(ReplayRound, TheGamesViewerSendsNoRequestWhileTheRoundPlays)
{
    ASSERT_NO_FATAL_FAILURE(PlayLive());
    SettingsFolders folders;
    MrVtTestApp app;
    app.SetGameFrame(nullptr);
    app.SetReplayMode(1);
    ControlScene scene{1280, 800};
    auto* frame = scene.Add<CMrVtGameFrame>();
    frame->Layout();
    auto* view = dynamic_cast<CMrVtMainView*>(frame->GetMainGame());
    ASSERT_NE(view, nullptr);
    auto* panel = dynamic_cast<ReplayPanel*>(scene.Root().GetObject(view->GetTableChildId()));
    ASSERT_NE(panel, nullptr);
    ASSERT_EQ(panel->OpenFile(path), 1);
    while (panel->PlayStep() >= 0) {
        scene.AdvanceMs(3000);
    }
    scene.AdvanceMs(30000);
    std::string logged;
    std::error_code noLog;
    for (const auto& entry : std::filesystem::directory_iterator(platform::UserStateFolder(), noLog)) {
        if (entry.path().filename().string().rfind("ZEKLog", 0) == 0) {
            const auto bytes = Slurp(entry.path().string());
            logged.append(bytes.begin(), bytes.end());
        }
    }
    EXPECT_EQ(logged.find("not connected"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("could not be sent"), std::string::npos) << logged;
}

TEST_F(ReplayRound, DamagedCopiesAreRefusedWithTheBoard)
{
    ASSERT_NO_FATAL_FAILURE(PlayLive());
    const std::vector<std::uint8_t> good = Slurp(path);
    ASSERT_GT(good.size(), 200u);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<std::uint8_t> flipped = good;
    flipped[flipped.size() - 20] ^= 0x10;
    const std::size_t step = stepsOffset;
    const std::vector<Case> cases{
        {"cut in the first step's body",
         Repack(good, [&](std::vector<std::uint8_t>& w) { w.resize(step + ReplayStepHeader::kBytes + 3); })},
        {"a step length past the end", Repack(good,
                                              [&](std::vector<std::uint8_t>& w) {
                                                  const std::uint32_t length =
                                                      static_cast<std::uint32_t>(w.size() - step);
                                                  platform::StoreLe32(w.data() + step + 8, length);
                                              })},
        {"a bit flipped in the compressed body", flipped},
        {"cut in the compressed body", {good.begin(), good.end() - static_cast<std::ptrdiff_t>(good.size() / 3)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string damaged = (folder.Path() / "damaged.lqrep").string();
        WriteFile(damaged, c.bytes);
        TableScene replay;
        replay.scene.App().SetReplayMode(1);
        replay.AddView();
        auto* panel =
            dynamic_cast<ReplayRecorder1*>(replay.scene.Scene().Root().GetObject(replay.view->GetTableChildId()));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->OpenFile(damaged), 0);
        EXPECT_EQ(panel->GetStepIndex(), 0) << "nothing played";
        EXPECT_TRUE(panel->GetReplay().IsEmpty()) << "nothing kept";
        for (auto button : {ReplayPanel::Button::Play, ReplayPanel::Button::Restart, ReplayPanel::Button::StepBack,
                            ReplayPanel::Button::StepForward}) {
            ASSERT_NE(panel->GetButton(button), nullptr);
            EXPECT_FALSE(panel->GetButton(button)->IsEnabled());
        }
        // "录像文件已损坏，无法观看!"
        EXPECT_EQ(replay.scene.App().frame.boards,
                  (std::vector<std::string>{"\xC2\xBC\xCF\xF1\xCE\xC4\xBC\xFE\xD2\xD1\xCB\xF0\xBB\xB5\xA3\xAC"
                                            "\xCE\xDE\xB7\xA8\xB9\xDB\xBF\xB4!|10"}));
    }
}

// The header alone changed: another game's file is refused, another version's plays after the warning.
TEST_F(ReplayRound, AnotherGamesFileIsRefusedAndAnotherVersionsPlaysAfterTheWarning)
{
    ASSERT_NO_FATAL_FAILURE(PlayLive());
    const std::vector<std::uint8_t> good = Slurp(path);
    ASSERT_GE(good.size(), ReplayHeader1::kBytes);
    const auto withHeader = [&](const std::function<void(ReplayHeader1&)>& edit) {
        std::vector<std::uint8_t> bytes = good;
        ReplayHeader1 header = ReplayHeader1::Read(bytes.data());
        edit(header);
        header.Write(bytes.data());
        return bytes;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        int opened;
        std::string board; // how the board begins
    };
    const std::vector<Case> cases{
        {"another game", withHeader([](ReplayHeader1& h) { h.SetAppName("othergame"); }), 0,
         "\xD3\xCE\xCF\xB7\xC0\xE0\xD0\xCD\xB2\xBB\xB7\xFB"}, // 游戏类型不符
        {"another version", withHeader([](ReplayHeader1& h) { h.versionMinor += 1; }), 1,
         // 当前游戏版本:2,1，录像版本:2,2
         "\xB5\xB1\xC7\xB0\xD3\xCE\xCF\xB7\xB0\xE6\xB1\xBE:2,1\xA3\xAC\xC2\xBC\xCF\xF1\xB0\xE6\xB1\xBE:2,2"}, // 当前游戏版本
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string file = (folder.Path() / "changed.lqrep").string();
        WriteFile(file, c.bytes);
        TableScene replay;
        replay.scene.App().SetReplayMode(1);
        replay.AddView();
        auto* panel =
            dynamic_cast<ReplayRecorder1*>(replay.scene.Scene().Root().GetObject(replay.view->GetTableChildId()));
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(panel->OpenFile(file), c.opened);
        EXPECT_EQ(panel->GetStepIndex(), c.opened) << "the first step played only when opened";
        ASSERT_EQ(replay.scene.App().frame.boards.size(), 1u);
        EXPECT_EQ(replay.scene.App().frame.boards[0].rfind(c.board, 0), 0u) << replay.scene.App().frame.boards[0];
    }
}

// Replays are handed between players: steps shorter than the records their receivers read (the
// shared hostile files, and every step of the recorded round cut to three bytes) play through the
// game's dispatcher and view within their bytes (run under the sanitizers).
TEST_F(ReplayRound, ShortStepsPlayThroughTheGamesViewWithinTheirBytes)
{
    ASSERT_NO_FATAL_FAILURE(PlayLive());
    const std::size_t first = stepsOffset;
    const std::vector<std::uint8_t> cut = Repack(Slurp(path), [&](std::vector<std::uint8_t>& w) {
        std::vector<std::uint8_t> steps;
        std::size_t at = first;
        while (at + ReplayStepHeader::kBytes <= w.size()) {
            const std::uint32_t length = platform::LoadLe32(w.data() + at + 8);
            const std::size_t kept = std::min<std::size_t>(length, 3);
            steps.insert(steps.end(), w.begin() + static_cast<std::ptrdiff_t>(at),
                         w.begin() + static_cast<std::ptrdiff_t>(at + ReplayStepHeader::kBytes + kept));
            platform::StoreLe32(steps.data() + steps.size() - kept - 4, static_cast<std::uint32_t>(kept));
            at += ReplayStepHeader::kBytes + length;
        }
        w.resize(first);
        w.insert(w.end(), steps.begin(), steps.end());
        ReplayHeader1 header = ReplayHeader1::Read(w.data());
        header.snapshotOffset = -1;
        header.Write(w.data());
    });
    const std::string shortSteps = (folder.Path() / "short-steps.lqrep").string();
    WriteFile(shortSteps, cut);
    const std::string shared = std::string(MRVT_SOURCE_DIR) + "/tests/framework/shell/data/hostile-replays/";
    for (const std::string& file :
         {shortSteps, shared + "chat-step-40-bytes.lqrep", shared + "notice-step-40-bytes.lqrep"}) {
        SCOPED_TRACE(file);
        TableScene replay;
        replay.scene.App().SetReplayMode(1);
        replay.AddView();
        auto* panel =
            dynamic_cast<ReplayRecorder1*>(replay.scene.Scene().Root().GetObject(replay.view->GetTableChildId()));
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->OpenFile(file), 1);
        while (panel->PlayStep() >= 0) {
            replay.scene.Scene().AdvanceMs(5000);
        }
        EXPECT_EQ(panel->GetStepIndex(), panel->GetReplay().GetStepCount()) << "every step played";
    }
}

} // namespace
