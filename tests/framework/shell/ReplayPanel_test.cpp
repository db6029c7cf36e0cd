// The replay panel in the controls' headless scene: a replay file opened and played through the
// application's dispatcher with the engine's delay tasks on the manual clock (waits capped by the
// maximum step delay, equal time stamps together), stepping and seeking with sounds off, the
// buttons' states, another game's file, each layout read by its own header, and the recorders:
// what they record and where they save.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>

#include "framework/shell/ReplayPanel.h"
#include "platform/Paths.h"
#include "tests/framework/shell/ReplayPanelTest.h"

namespace replaytest {
namespace {

const std::vector<Step> kThirtySecondsApart = {{0, 211040, 1}, {30000, 221170, 2}, {60000, 221170, 3}};

TEST_F(ReplayPanelTest, TheTableViewGetsThePanelOfItsLayoutOnlyWhenItRecordsOrReplays)
{
    struct Case {
        bool replay, match;
        bool made;
        ReplayLayout layout;
    };
    const Case cases[] = {
        {false, false, false, ReplayLayout::Table},
        {true, false, true, ReplayLayout::Table},
        {true, true, true, ReplayLayout::Match},
    };
    for (const Case& c : cases) {
        app.SetReplayMode(c.replay ? 1 : 0);
        app.SetMatchMode(c.match);
        ReplayPanel* panel = ReplayPanel::CreateForView(scene.Root());
        ASSERT_EQ(panel != nullptr, c.made);
        if (panel == nullptr) {
            continue;
        }
        EXPECT_EQ(panel->GetReplay().GetLayout(), c.layout);
        EXPECT_EQ(panel->GetMaxStepDelay(), 5000u);
        EXPECT_DOUBLE_EQ(panel->GetZ(), 10000);
        EXPECT_EQ(panel->IsShown(), 1);
        scene.Root().DeleteObject(panel, FALSE);
    }
}

TEST_F(ReplayPanelTest, TheControlsStandInARowAcrossTheBoardInEitherLayout)
{
    // The board is 300 x 40, each button 20 wide and the slider 100: the play button's centre lies 30
    // inside the board's left, each next button's 15 past the right edge of the one before, the
    // slider's 10 past the step-forward button (105 + 10 + 10 + 50) and the file button's 30 inside
    // the right.
    using B = ReplayPanel::Button;
    struct Control {
        const char* name;
        BaseObject* object;
        double offset; // the centre's x from the board's left edge
    };
    app.SetReplayMode(1);
    for (const bool match : {false, true}) {
        app.SetMatchMode(match);
        ReplayPanel* panel = ReplayPanel::CreateForView(scene.Root());
        ASSERT_NE(panel, nullptr);
        CanvasObject* board = panel->GetBoard();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->GetWidth(), 300);
        const Control controls[] = {
            {"play", panel->GetButton(B::Play), 30},     {"restart", panel->GetButton(B::Restart), 55},
            {"back", panel->GetButton(B::StepBack), 80}, {"forward", panel->GetButton(B::StepForward), 105},
            {"slider", panel->GetSlider(), 175},         {"open", panel->GetButton(B::OpenFile), 270},
        };
        for (const bool moved : {false, true}) {
            if (moved) {
                panel->SetPos(200, 100); // dragged: the controls go with the board
            }
            SCOPED_TRACE(std::string(match ? "match" : "table") + (moved ? ", moved" : ""));
            for (const Control& c : controls) {
                ASSERT_NE(c.object, nullptr) << c.name;
                EXPECT_DOUBLE_EQ(c.object->GetX(), board->GetLeft() + c.offset) << c.name;
                EXPECT_DOUBLE_EQ(c.object->GetY(), board->GetY()) << c.name;
                EXPECT_DOUBLE_EQ(c.object->GetZ(), board->GetZ() + 0.01) << c.name;
                EXPECT_TRUE(c.object->IsShown()) << c.name;
            }
        }
        scene.Root().DeleteObject(panel, FALSE);
    }
}

TEST_F(ReplayPanelTest, NoWaitIsLongerThanTheMaximumStepDelay)
{
    for (const std::uint32_t maxDelay : {5000u, ReplayPanel::kDefaultMaxStepDelayMs}) {
        SCOPED_TRACE(maxDelay);
        ReplayPanel* panel = MakePanel();
        panel->SetMaxStepDelay(maxDelay);
        ASSERT_EQ(panel->OpenFile(WriteReplay(kThirtySecondsApart)), 1);
        EXPECT_EQ(app.IsReplayMode(), 1);
        // Opening plays the first step; play plays the next at once and waits for the third.
        EXPECT_EQ(Seen(), (std::vector<std::string>{"211040:1"}));
        Press(panel, ReplayPanel::kEventPlay);
        EXPECT_TRUE(panel->IsPlaying());
        EXPECT_EQ(Seen(), (std::vector<std::string>{"221170:2"}));
        // The wait starts at the object module's next update and ends at an update: within 50 ms.
        scene.AdvanceMs(maxDelay - 50);
        EXPECT_TRUE(Seen().empty());
        scene.AdvanceMs(100);
        EXPECT_EQ(Seen(), (std::vector<std::string>{"221170:3"}));
        // At the end nothing is pending and the panel still counts as playing.
        scene.AdvanceMs(30000);
        EXPECT_TRUE(Seen().empty());
        EXPECT_TRUE(panel->IsPlaying());
        scene.Root().DeleteObject(panel, FALSE);
    }
}

TEST_F(ReplayPanelTest, StepsOfOneTimeStampPlayInOneTickInFileOrder)
{
    ReplayPanel* panel = MakePanel();
    panel->SetMaxStepDelay(5000);
    ASSERT_EQ(panel->OpenFile(
                  WriteReplay({{0, 10, 1}, {500, 11, 2}, {1500, 12, 3}, {1500, 13, 4}, {1500, 14, 5}, {4000, 15, 6}})),
              1);
    Press(panel, ReplayPanel::kEventPlay);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"10:1", "11:2"}));
    scene.AdvanceMs(1450);
    EXPECT_TRUE(Seen().empty());
    scene.AdvanceMs(100);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"12:3", "13:4", "14:5"}));
    // Stopping ends the wait; playing again plays the next step at once.
    Press(panel, ReplayPanel::kEventPlay);
    EXPECT_FALSE(panel->IsPlaying());
    scene.AdvanceMs(5000);
    EXPECT_TRUE(Seen().empty());
    Press(panel, ReplayPanel::kEventPlay);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"15:6"}));
}

TEST_F(ReplayPanelTest, SeekingReplaysFromTheFirstStepWithTheSoundsOff)
{
    ReplayPanel* panel = MakePanel();
    ASSERT_EQ(panel->OpenFile(WriteReplay({{0, 10, 1}, {1000, 11, 2}, {2000, 12, 3}, {3000, 13, 4}, {4000, 14, 5}})),
              1);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"10:1"}));
    const std::size_t sounds = SoundsPlayed();
    EXPECT_EQ(sounds, 1u);

    struct Case {
        double ratio;
        std::vector<std::string> replayed;
        int stepIndex;
    };
    const Case cases[] = {
        // Forward: the steps in between, before the time.
        {0.6, {"11:2", "12:3"}, 3},
        // Back: from the first step again.
        {0.3, {"10:1", "11:2"}, 2},
        {1.0, {"12:3", "13:4"}, 4},
        // The end again (a ratio above 1 counts as 1): the step at the cursor is not before the
        // time, so the game is replayed from its first step up to the time.
        {1.2, {"10:1", "11:2", "12:3", "13:4"}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ratio);
        UserSetsSlider(panel, c.ratio);
        EXPECT_EQ(Seen(), c.replayed);
        EXPECT_EQ(panel->GetStepIndex(), c.stepIndex);
        // The slider (and the time label read from it) stays where the user put it, not at the step
        // played last.
        EXPECT_DOUBLE_EQ(panel->GetSlider()->GetRatio(), std::min(c.ratio, 1.0));
    }
    EXPECT_EQ(SoundsPlayed(), sounds);
    // Sounds are on again afterwards.
    Press(panel, ReplayPanel::kEventRestart);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"10:1"}));
    EXPECT_EQ(SoundsPlayed(), sounds + 1);
}

TEST_F(ReplayPanelTest, HostileStepsPlayFromAPaddedCopyAndAFailingStepIsDropped)
{
    // Replays are shared between players: each file holds one 40-byte step with no zero byte that a
    // receiver reads as a full record.
    app.notify.readsPadded = true;
    const std::string data = std::string(MRVT_SOURCE_DIR) + "/tests/framework/shell/data/hostile-replays/";
    for (const char* name : {"chat-step-40-bytes.lqrep", "notice-step-40-bytes.lqrep"}) {
        SCOPED_TRACE(name);
        ReplayPanel* panel = MakePanel();
        ASSERT_EQ(panel->OpenFile(data + name), 1);
        ASSERT_EQ(Seen().size(), 1u);
        ASSERT_EQ(app.notify.paddedTexts.size(), 1u);
        EXPECT_EQ(app.notify.paddedTexts[0], 40u) << "the copy ends in zeros after the step's bytes";
        app.notify.paddedTexts.clear();
        scene.Root().DeleteObject(panel, FALSE);
    }
    // A step whose handler throws is dropped; the steps after it still play.
    app.notify.throwsOn = 11;
    ReplayPanel* panel = MakePanel();
    ASSERT_EQ(panel->OpenFile(WriteReplay({{0, 10, 1}, {0, 11, 2}, {0, 12, 3}})), 1);
    Press(panel, ReplayPanel::kEventPlay);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"10:1", "11:2", "12:3"}));
    EXPECT_EQ(panel->GetStepIndex(), 3);
}

TEST_F(ReplayPanelTest, StepButtonsFollowTheStepIndex)
{
    ReplayPanel* panel = MakePanel();
    using B = ReplayPanel::Button;
    // Nothing loaded: only the file can be opened.
    for (const B b : {B::Play, B::Restart, B::StepBack, B::StepForward}) {
        EXPECT_FALSE(Enabled(panel, b));
    }
    EXPECT_TRUE(Enabled(panel, B::OpenFile));

    ASSERT_EQ(panel->OpenFile(WriteReplay({{0, 10, 1}, {1000, 11, 2}, {2000, 12, 3}})), 1);
    Seen();
    EXPECT_EQ(panel->GetStepIndex(), 1);
    EXPECT_TRUE(Enabled(panel, B::Play));
    EXPECT_TRUE(Enabled(panel, B::StepBack));
    // Back from step 1 to step 0 rewinds and replays nothing.
    Press(panel, ReplayPanel::kEventStepBack);
    EXPECT_EQ(panel->GetStepIndex(), 0);
    EXPECT_TRUE(Seen().empty());
    EXPECT_FALSE(Enabled(panel, B::StepBack));
    for (int i = 1; i <= 3; ++i) {
        Press(panel, ReplayPanel::kEventStepForward);
        EXPECT_EQ(panel->GetStepIndex(), i);
    }
    EXPECT_EQ(Seen(), (std::vector<std::string>{"10:1", "11:2", "12:3"}));
    EXPECT_FALSE(Enabled(panel, B::StepForward));
    // Back from the end replays the first two again; stepping stops playback first.
    Press(panel, ReplayPanel::kEventPlay);
    Press(panel, ReplayPanel::kEventStepBack);
    EXPECT_FALSE(panel->IsPlaying());
    EXPECT_EQ(Seen(), (std::vector<std::string>{"10:1", "11:2"}));
    EXPECT_TRUE(Enabled(panel, B::StepForward));
    // A step-back lock keeps the table game's step back disabled.
    panel->SetStepBackAllowed(0);
    panel->UpdateButtons();
    EXPECT_FALSE(Enabled(panel, B::StepBack));
}

TEST_F(ReplayPanelTest, EachLayoutPlaysSeeksAndLocksByItsOwnHeader)
{
    struct Case {
        ReplayLayout layout;
        bool lockable;     // the step-back lock holds in this layout
        bool washoutShown; // playback begins with the elimination round caption
    };
    const std::vector<Step> steps = {{0, 211040, 1}, {1000, 11, 2}, {4000, 12, 3}};
    for (const Case& c : {Case{ReplayLayout::Table, true, false}, Case{ReplayLayout::Match, false, true}}) {
        SCOPED_TRACE(static_cast<int>(c.layout));
        app.SetReplayMode(1);
        app.SetMatchMode(c.layout == ReplayLayout::Match);
        app.frame.journal.clear();
        ReplayPanel* panel = ReplayPanel::CreateForView(scene.Root());
        ASSERT_NE(panel, nullptr);
        ASSERT_EQ(panel->GetReplay().GetLayout(), c.layout);
        ASSERT_EQ(panel->OpenFile(WriteReplay(steps, "mrvt", "layout.lqrep", c.layout)), 1);
        EXPECT_EQ(Seen(), (std::vector<std::string>{"211040:1"}));
        EXPECT_EQ(std::count(app.frame.journal.begin(), app.frame.journal.end(), "ShowWashoutRound"),
                  c.washoutShown ? 1 : 0);
        // The slider follows the duration the layout's header gives, and seeking uses it.
        Press(panel, ReplayPanel::kEventStepForward);
        EXPECT_DOUBLE_EQ(panel->GetSlider()->GetRatio(), 0.25);
        Seen();
        UserSetsSlider(panel, 0.5);
        EXPECT_EQ(Seen(), (std::vector<std::string>{"211040:1", "11:2"})) << "back to 2 s from the first step";
        panel->SetStepBackAllowed(0);
        panel->UpdateButtons();
        EXPECT_EQ(Enabled(panel, ReplayPanel::Button::StepBack), !c.lockable);
        // A file of the other layout is another game's to this client (its name field is elsewhere),
        // also when it is longer than this layout's header.
        const ReplayLayout other = c.layout == ReplayLayout::Match ? ReplayLayout::Table : ReplayLayout::Match;
        std::vector<Step> many;
        for (int i = 0; i < 100; ++i) {
            many.push_back({static_cast<std::uint32_t>(i * 7), 211000 + i * 13, static_cast<std::uint8_t>(i * 31)});
        }
        app.frame.journal.clear();
        EXPECT_EQ(panel->OpenFile(WriteReplay(many, "mrvt", "other-layout.lqrep", other)), 0);
        EXPECT_TRUE(panel->GetReplay().IsEmpty());
        ASSERT_EQ(app.frame.journal.size(), 1u);
        EXPECT_EQ(app.frame.journal[0].rfind("InfoBox|\xD3\xCE\xCF\xB7\xC0\xE0\xD0\xCD\xB2\xBB\xB7\xFB", 0),
                  0u); // 游戏类型不符
        scene.Root().DeleteObject(panel, FALSE);
    }
}

TEST_F(ReplayPanelTest, AReplayWithoutDurationNeverMovesTheSlider)
{
    ReplayPanel* panel = MakePanel();
    ASSERT_EQ(panel->OpenFile(WriteReplay({{0, 10, 1}, {0, 11, 2}, {0, 12, 3}})), 1);
    Press(panel, ReplayPanel::kEventPlay);
    EXPECT_EQ(Seen().size(), 3u);
    EXPECT_EQ(panel->GetSlider()->GetRatio(), 0.0);

    ReplayPanel* timed = MakePanel();
    ASSERT_EQ(timed->OpenFile(WriteReplay({{0, 10, 1}, {1000, 11, 2}, {4000, 12, 3}})), 1);
    Press(timed, ReplayPanel::kEventStepForward);
    EXPECT_DOUBLE_EQ(timed->GetSlider()->GetRatio(), 0.25);
}

TEST_F(ReplayPanelTest, AnotherGamesFileDropsTheReplayButNotTheButtons)
{
    ReplayPanel* panel = MakePanel();
    ASSERT_EQ(panel->OpenFile(WriteReplay({{0, 10, 1}, {1000, 11, 2}})), 1);
    Seen();
    EXPECT_EQ(panel->OpenFile(WriteReplay({{0, 10, 1}}, "other", "other.lqrep")), 0);
    ASSERT_EQ(app.frame.journal.size(), 1u);
    EXPECT_EQ(app.frame.journal[0].rfind("InfoBox|\xD3\xCE\xCF\xB7\xC0\xE0\xD0\xCD\xB2\xBB\xB7\xFB", 0),
              0u); // 游戏类型不符
    EXPECT_TRUE(panel->GetReplay().IsEmpty());
    EXPECT_TRUE(Enabled(panel, ReplayPanel::Button::Play));
    Press(panel, ReplayPanel::kEventPlay);
    Press(panel, ReplayPanel::kEventStepForward);
    Press(panel, ReplayPanel::kEventStepBack);
    UserSetsSlider(panel, 0.5);
    scene.AdvanceMs(2000);
    EXPECT_TRUE(Seen().empty());
    // A file that is not there changes nothing.
    EXPECT_EQ(panel->OpenFile((folder.Path() / "missing.lqrep").string()), 0);
}

TEST_F(ReplayPanelTest, ATooltipNamesTheButtonUnderThePointer)
{
    ReplayPanel* panel = MakePanel();
    using B = ReplayPanel::Button;
    const std::pair<B, int> cases[] = {{B::Play, 4}, {B::Restart, 4}, {B::StepBack, 6}, {B::OpenFile, 8}};
    for (const auto& [which, bytes] : cases) {
        ButtonObject* button = panel->GetButton(which);
        EventRecord hover{panel->GetId(), ReplayPanel::kEventHover, button->GetId(), 0};
        panel->OnEvent(&hover);
        CanvasObject* tip = panel->GetTooltip();
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->GetCanvasWidth(), 6 * bytes + 6);
        EXPECT_EQ(tip->GetCanvasHeight(), 18);
        EXPECT_DOUBLE_EQ(tip->GetWidth(), 6 * bytes + 6) << "the box shows the text at its size";
        EXPECT_DOUBLE_EQ(tip->GetHeight(), 18);
        EXPECT_EQ(tip->IsShown(), 1);
        EXPECT_DOUBLE_EQ(tip->GetX(), button->GetRight());
        EventRecord end{panel->GetId(), ReplayPanel::kEventHoverEnd, button->GetId(), 0};
        panel->OnEvent(&end);
        EXPECT_EQ(tip->IsShown(), 0);
    }
    // Another object's id shows nothing.
    EventRecord other{panel->GetId(), ReplayPanel::kEventHover, panel->GetId(), 0};
    panel->OnEvent(&other);
    EXPECT_EQ(panel->GetTooltip()->IsShown(), 0);
}

TEST_F(ReplayPanelTest, TheSnapshotFollowsEveryReplayedStartStep)
{
    ReplayFile replay(ReplayLayout::Table);
    BeginReplay(replay, "mrvt", 0);
    ASSERT_TRUE(replay.AppendStep(0, 211040, Bytes{1}));
    ASSERT_TRUE(replay.AppendStep(10, 221170, Bytes{2}));
    // The snapshot record: a step header {time, id, length} and its body.
    const Bytes snapshot{0, 0, 0, 0, 0x10, 0x27, 0, 0, 1, 0, 0, 0, 9};
    ASSERT_TRUE(replay.AppendSnapshot(snapshot));
    const auto bytes = replay.MakeFileBytes(0, 0);
    ReplayPanel* panel = MakePanel();
    ASSERT_EQ(panel->LoadReplay(bytes->data(), bytes->size()), 1);
    panel->Restart();
    Press(panel, ReplayPanel::kEventStepForward);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"211040:1", "10000:9", "221170:2"}));
}

TEST_F(ReplayPanelTest, TheChooserOffersTheReplaysBelowTheProgramsFolder)
{
    fs::create_directories(folder.Path() / "replays" / "1001" / "mrvt");
    const std::string saved = WriteReplay({{0, 10, 1}}, "mrvt", "replays/1001/mrvt/a.LQREP");
    WriteReplay({{0, 10, 1}}, "mrvt", "replays/notes.txt");
    const std::vector<std::string> files =
        ReplayChooser::ListFiles({folder.Path().string() + "/replays/", folder.Path().string() + "/none/"});
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0], saved);
    EXPECT_TRUE(ReplayChooser::ListFiles({folder.Path().string() + "/none/"}).empty());

    ReplayPanel* panel = MakePanel();
    ReplayChooser& chooser = const_cast<ReplayChooser&>(panel->GetChooser());
    chooser.Show(*panel, {folder.Path().string() + "/replays/"});
    EventRecord chosen{panel->GetId(), ReplayChooser::kEventFileChosen, 0, 0};
    panel->OnEvent(&chosen);
    EXPECT_EQ(Seen(), (std::vector<std::string>{"10:1"}));
    // An index that was not offered opens nothing.
    chosen.param1 = 7;
    panel->OnEvent(&chosen);
    EXPECT_TRUE(Seen().empty());
}

TEST_F(RecorderTest, ARecordingHoldsTheTableAndTheStepsStampedSinceItsStart)
{
    auto* recorder = MakePanel<FixedTimeRecorder<ReplayRecorder1>>();
    recorder->StartRecording();
    EXPECT_EQ(recorder->IsRecording(), 1);
    EXPECT_EQ(recorder->RecordTable(), 5);
    scene.Engine().Clock().Advance(1500);
    const Bytes body{7, 8};
    recorder->RecordStep(221170, body.data(), body.size());
    scene.Engine().Clock().Advance(2500);
    recorder->RecordStep(211080, body.data(), body.size());

    const ReplayFile& replay = recorder->GetReplay();
    EXPECT_EQ(replay.GetStepCount(), 2);
    EXPECT_EQ(replay.GetDurationMs(), 4000u);
    EXPECT_EQ(replay.GetUserId(), 1001);
    EXPECT_EQ(replay.GetSeat(), 2);
    EXPECT_EQ(replay.GetPlayerCount(), 5);
    EXPECT_EQ(replay.GetHeader1()->startDate, 20090105);
    EXPECT_EQ(replay.GetHeader1()->startTime, 70809);
    const auto first = replay.GetStep(replay.GetStepsOffset());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->timeMs, 1500u);
    EXPECT_EQ(first->id, 221170);

    // Not written: no file, yet the path and an empty replay.
    // 年 月 日 时 分 秒
    const std::string expected = folders.Platform() + "replays/1001/Table/Table_2009\xC4\xEA"
                                                      "1\xD4\xC2"
                                                      "5\xC8\xD5"
                                                      "7\xCA\xB1"
                                                      "8\xB7\xD6"
                                                      "9\xC3\xEB.lqrep";
    EXPECT_EQ(recorder->SaveRecording(0), expected);
    EXPECT_FALSE(FileExists(expected));
    EXPECT_EQ(recorder->IsRecording(), 0);
    EXPECT_TRUE(recorder->GetReplay().IsEmpty());
    // Steps after the end are not recorded.
    recorder->RecordStep(221170, body.data(), body.size());
    EXPECT_TRUE(recorder->GetReplay().IsEmpty());
}

TEST_F(RecorderTest, ASavedReplayReadsBackAndNamesItsPlayerBesideIt)
{
    auto* recorder = MakePanel<FixedTimeRecorder<ReplayRecorder1>>();
    for (const char* name : {"me", "renamed"}) {
        std::snprintf(app.SeatRecord(2).name, sizeof app.SeatRecord(2).name, "%s", name);
        recorder->StartRecording();
        recorder->RecordTable();
        const Bytes body{std::uint8_t(name[0])};
        recorder->RecordStep(221170, body.data(), body.size());
        const std::string path = recorder->SaveRecording(1);
        // Two saves in one second give one path: the second replaces the first.
        const auto file = ReadWholeFile(path);
        ASSERT_TRUE(file);
        ReplayFile back(ReplayLayout::Table);
        ASSERT_EQ(back.Load(std::span(reinterpret_cast<const std::uint8_t*>(file->data()), file->size()), "mrvt"),
                  ReplayLoadResult::Loaded);
        EXPECT_EQ(back.GetStep(back.GetStepsOffset())->body[0], std::uint8_t(name[0]));
        EXPECT_EQ(ReadWholeFile(folders.Platform() + "replays/1001/user.text").value_or(""), name);
    }
    EXPECT_TRUE(FileExists(folders.Platform() + "replays/skins/ico_Table.pps"));
}

TEST_F(RecorderTest, TitlesThatWouldLeaveTheReplayFolderStayInside)
{
    struct Case {
        const char* title;
        const char* level;
    };
    const Case cases[] = {
        {"../..", ".._.."},
        {"..", "_"},
        {"a/../../b", "a_.._.._b"},
        {"x\\y:z*?", "x_y_z__"},
        {"", "_"},
        // 腬表
        {"\xC4\x5C\xB1\xED", "\xC4\x5C\xB1\xED"}, // a GBK pair ending in '\' stays whole
        {"\x01tab\t", "_tab_"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ReplayPanel::SafePathLevel(c.title), c.level) << c.title;
    }
}

// Without the platform's program in the shared settings a replay is saved in the user's data folder
// (the program folder may not be written, and is every user's), where the folder button finds it
// first, before the replays an earlier version kept in the program folder.
TEST_F(ReplayPanelTest, WithoutThePlatformsProgramAReplayIsSavedInTheUsersDataFolderWhereTheChooserLooks)
{
    fs::create_directories(platform::NativePath(MakeModulePath("replays/1001/mrvt")));
    const std::string older = MakeModulePath("replays/1001/mrvt/older.lqrep");
    std::ofstream(platform::NativePath(older)) << "x";
    fs::last_write_time(platform::NativePath(older), fs::file_time_type::clock::now() - std::chrono::hours(1));
    app.SeatRecord(2).userId = 1001;
    auto* recorder = MakePanel<FixedTimeRecorder<ReplayRecorder1>>();
    recorder->StartRecording();
    recorder->RecordTable();
    const Bytes body{7};
    recorder->RecordStep(221170, body.data(), body.size());
    const std::string path = recorder->SaveRecording(1);
    EXPECT_EQ(path.rfind(folders.UserData() + "replays/1001/", 0), 0u) << path;
    EXPECT_TRUE(FileExists(path));
    Press(recorder, ReplayPanel::kEventOpenFile);
    EXPECT_EQ(recorder->GetChooser().FileAt(0), path);
    EXPECT_EQ(recorder->GetChooser().FileAt(1), older);
    EXPECT_EQ(recorder->GetChooser().FileAt(2), "");
}

} // namespace
} // namespace replaytest
