// The replay panel's tests share this fixture: the controls' headless scene with the replay skin, an
// application whose dispatcher writes down (and sounds) every message it is handed, replay files
// written to a temporary folder, and recorders whose clock shows a fixed date. Test thread.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/SliderObject.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/GameMatchInfo.h"
#include "framework/shell/ReplayPanel.h"
#include "framework/shell/ReplayRecorder1.h"
#include "framework/shell/ReplayRecorder2.h"
#include "framework/shell/ReplayUpload.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/Ini.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/shell/ShellTestApp.h"
#include "tests/support/TempFolder.h"

namespace replaytest {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

constexpr char kStepSound[] = "SndStep";

// The dispatcher writes down every message it is handed, as "id:first body byte", and plays a
// sound for each, so that a test sees which steps were replayed with the sounds off.
class RecordingNotify : public CGameNotify {
public:
    RecordingNotify(CGameApp& app, SceneObject& sounds) : CGameNotify(app), sounds_(sounds) {}
    void DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override
    {
        seen.push_back(std::to_string(id) + ":" + (length > 0 ? std::to_string(body[0]) : "-"));
        sounds_.PlaySound(kStepSound, 1, nullptr);
        if (readsPadded) {
            // As the side panel reads a record: a text at a fixed offset, up to the padded size.
            const auto* end = static_cast<const std::uint8_t*>(std::memchr(body, 0, kPaddedBytes + 1));
            paddedTexts.push_back(end != nullptr ? static_cast<std::size_t>(end - body) : kPaddedBytes + 1);
        }
        if (id == throwsOn) {
            throw std::runtime_error("a handler that fails");
        }
    }
    std::vector<std::string> seen;
    bool readsPadded = false;
    std::vector<std::size_t> paddedTexts; // where each body's first zero byte was
    std::int32_t throwsOn = 0;

private:
    SceneObject& sounds_;
};

class ReplayApp : public ShellTestApp {
public:
    explicit ReplayApp(SceneObject& sounds) : notify(*this, sounds)
    {
        SetProcessCommandLine("7|127.0.0.1|3|0|0|1001|3|1|0|0|Table|0|0|0|0");
        EXPECT_EQ(ParseCommandLine(), 1);
    }
    CGameNotify* GetNotify() override { return &notify; }
    RecordingNotify notify;
};

struct Step {
    std::uint32_t timeMs;
    std::int32_t id;
    std::uint8_t mark; // the body's first byte
};

class ReplayPanelTest : public ::testing::Test {
protected:
    ReplayPanelTest()
    {
        scene.AddSkin(kRepBitBoard, 300, 40, {0x203040});
        for (const char* button :
             {kRepBtnPlay, kRepBtnStop, kRepBtnReset, kRepBtnPreStep, kRepBtnNextStep, kRepBtnOpenFile}) {
            scene.AddSkin(button, 20, 20, {0x00FF00, 0x00C000, 0x008000, 0x808080});
        }
        scene.AddSkin(kRepProgressBar, 100, 8, {0xFF0000, 0x400000});
        scene.AddSkin(kGameIcon, 16, 16, {0x0000FF});
        scene.AddSound(kStepSound);
        app.SetIdentity(1001, 3, 2, 0);
    }

    template <class Panel = ReplayRecorder1> Panel* MakePanel()
    {
        Panel* panel = scene.Add<Panel>();
        panel->SetPos(200, 100);
        return panel;
    }

    // A replay of the game in the replay's layout with that many empty player blocks and no steps.
    static void BeginReplay(ReplayFile& replay, const std::string& appName, int players)
    {
        if (replay.GetLayout() == ReplayLayout::Match) {
            ReplayHeader2 header;
            header.SetMatchName("match");
            BeginReplayOf<ReplayTableBlock2, ReplayPlayerBlock2>(replay, header, appName, players);
        } else {
            BeginReplayOf<ReplayTableBlock1, ReplayPlayerBlock1>(replay, ReplayHeader1{}, appName, players);
        }
    }
    template <class Table, class Player, class Header>
    static void BeginReplayOf(ReplayFile& replay, Header header, const std::string& appName, int players)
    {
        header.SetAppName(appName);
        header.versionMajor = 2;
        header.versionMinor = 1;
        header.userId = 1001;
        header.seat = 2;
        replay.Begin(header);
        Table table;
        table.playerCount = players;
        replay.AppendTable(table);
        for (int i = 0; i < players; ++i) {
            replay.AppendPlayer(Player{});
        }
    }

    // A replay of this game with the steps, as a file in the temporary folder.
    std::string WriteReplay(const std::vector<Step>& steps, const std::string& appName = "mrvt",
                            const std::string& name = "game.lqrep", ReplayLayout layout = ReplayLayout::Table)
    {
        ReplayFile replay(layout);
        BeginReplay(replay, appName, 5);
        for (const Step& step : steps) {
            const Bytes body{step.mark, 0, 0, 0};
            EXPECT_TRUE(replay.AppendStep(step.timeMs, step.id, body));
        }
        const auto bytes = replay.MakeFileBytes(20090105, 70809);
        const fs::path path = folder.Path() / name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes->data()), static_cast<std::streamsize>(bytes->size()));
        return path.string();
    }

    // What the dispatcher has seen since the last call.
    std::vector<std::string> Seen()
    {
        std::vector<std::string> seen;
        seen.swap(app.notify.seen);
        return seen;
    }
    std::size_t SoundsPlayed() const { return scene.SoundsPlayed().size(); }

    static bool Enabled(ReplayPanel* panel, ReplayPanel::Button which)
    {
        return panel->GetButton(which) != nullptr && panel->GetButton(which)->IsEnabled();
    }
    // The slider's report of a value the user set.
    static void UserSetsSlider(ReplayPanel* panel, double ratio)
    {
        EventRecord record{panel->GetId(), VELORIN_EVENT_VALUE_SET, reinterpret_cast<EventParam>(&ratio), 0};
        panel->OnEvent(&record);
    }
    static void Press(ReplayPanel* panel, std::int32_t code)
    {
        EventRecord record{panel->GetId(), code, 0, 0};
        panel->OnEvent(&record);
    }

    SettingsFolders folders; // before the scene, whose program folder then holds the game ini
    ControlScene scene{800, 600};
    ReplayApp app{scene.Root()};
    testsupport::TempFolder folder{"mrvt-replay-"};
};

// --- Recording ---

// A recorder whose clock shows 2009-01-05 07:08:09.
template <class Base> class FixedTimeRecorder : public Base {
protected:
    std::tm LocalNow() override
    {
        std::tm t{};
        t.tm_year = 2009 - 1900;
        t.tm_mon = 0;
        t.tm_mday = 5;
        t.tm_hour = 7;
        t.tm_min = 8;
        t.tm_sec = 9;
        return t;
    }
};

class RecorderTest : public ReplayPanelTest {
protected:
    RecorderTest()
    {
        folders.SetPlatformProgram();
        app.SeatRecord(2).userId = 1001;
        std::snprintf(app.SeatRecord(2).name, sizeof app.SeatRecord(2).name, "%s", "me");
    }
};

} // namespace replaytest
