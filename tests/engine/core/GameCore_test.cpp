/*
 * Drives a GameCore through a headless engine with a hand-moved clock and checks how modules are
 * loaded, ticked, messaged, disabled and unloaded. RecordingModule stands in for real modules and
 * writes what happens to it into a shared log, which stays readable after the module is destroyed.
 * A posted message waits in the core until a tick hands it to its target's own queue, and the
 * target's next update drains that queue. Most expectations therefore depend on the 5 ms tick and
 * on an update needing more than its interval. The last tests cover settings, the run log and the
 * core's time.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineMessageBox.h"
#include "engine/core/GameCore.h"
#include "platform/Gbk.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/RecordingModule.h"
#include "tests/support/TempProgramFolder.h"

namespace {

// Collects the texts of engine message boxes while it lives. The handler captures this, so the
// object must stay where it was built, and the destructor puts back an empty handler before the
// captured pointer goes stale.
struct Boxes {
    Boxes()
    {
        SetEngineMessageBoxHandler([this](const std::string& text, const std::string&) { texts.push_back(text); });
    }
    ~Boxes() { SetEngineMessageBoxHandler({}); }
    std::vector<std::string> texts;
};

// Counts the frees of posted texts so that a test sees every dropped message released once.
int releasedTexts = 0;
// Passed as the release function of a post, so the core calls it when it drops the message. It
// still frees the text, and tests that use it set releasedTexts to 0 first because the counter is
// shared by the whole program.
void CountingRelease(ModuleParam param, ModuleParam extra)
{
    ++releasedTexts;
    FreeModuleText(param, extra);
}

class GameCoreTest : public ::testing::Test {
protected:
    // Declaration order matters: the folder is made before the engine and removed after it, and
    // core refers into engine, so it has to come last.
    TempProgramFolder folder;
    HeadlessEngine engine;
    GameCore& core = engine.Core();

    // Loads a recording module and returns its log. The log is fetched before the move, since the
    // pointer is empty afterwards. With the default interval of 10 ms a module loaded at time 0
    // first updates at 15 ms.
    std::shared_ptr<RecordingModule::Log> Load(ModuleId id, bool enable = true, bool protect = false,
                                               std::uint32_t interval = 10)
    {
        auto module = std::make_unique<RecordingModule>(id, "Mod" + std::to_string(id));
        module->SetUpdateInterval(interval);
        auto log = module->GetLog();
        EXPECT_EQ(kModuleOk, core.LoadModule(std::move(module), enable, protect));
        return log;
    }
};

TEST_F(GameCoreTest, DuplicateIdIsRefusedAndTheNewModuleDeleted)
{
    auto first = Load(kObjectModuleId);
    auto second = std::make_unique<RecordingModule>(kObjectModuleId);
    auto secondLog = second->GetLog();
    EXPECT_EQ(kModuleDuplicate, core.LoadModule(std::move(second), true, false));
    // The refused module is destroyed by the time LoadModule returns, without its Init having run;
    // the module already loaded under that id is untouched.
    EXPECT_TRUE(secondLog->destroyed);
    EXPECT_EQ(0, secondLog->inits);
    EXPECT_FALSE(first->destroyed);
    EXPECT_EQ(1u, core.ModuleCount());
    EXPECT_NE(std::string::npos,
              folder.ReadLog(DailyLogFileName()).find("GameCore::LoadModule---->VELORIN_RETURN_MODULE_CRASH"));
}

TEST_F(GameCoreTest, FailedInitIsCleanedUpAndLeavesTheListAlone)
{
    auto module = std::make_unique<RecordingModule>(kMusicModuleId, "MusicModule");
    // Init will run and report failure. The core must then still release the module once, because
    // a failed Init may have made part of its resources, and destroy it without entering it in the
    // list.
    module->SetInitResult(false);
    auto log = module->GetLog();
    EXPECT_EQ(kModuleInitFailed, core.LoadModule(std::move(module), true, false));
    EXPECT_TRUE(log->destroyed);
    EXPECT_EQ(1, log->releases) << "what the failed Init made is freed";
    EXPECT_EQ(0u, core.ModuleCount());
    EXPECT_EQ(nullptr, core.FindModule(kMusicModuleId));
    const std::string daily = folder.ReadLog(DailyLogFileName());
    EXPECT_NE(std::string::npos, daily.find("VELORIN_RETURN_MODULE_INITIAL_FAILD"));
    EXPECT_NE(std::string::npos, daily.find("ErrorModuleMusicModule\r\n"));
}

TEST_F(GameCoreTest, UpdateRunsOnlyWhenMoreThanTheIntervalHasPassed)
{
    // A 10 ms module on a 5 ms tick updates every 15 ms, a 100 ms one every 105 ms.
    auto tenMs = Load(kObjectModuleId, true, false, 10);
    auto hundredMs = Load(kInputModuleId, true, false, 100);
    engine.AdvanceMs(60);
    EXPECT_EQ((std::vector<std::uint32_t>{15, 30, 45, 60}), tenMs->updates);
    // Brings the clock to 260 ms. The slower module has updated at 105 and 210; its next turn
    // would come at 315.
    engine.AdvanceMs(200);
    EXPECT_EQ((std::vector<std::uint32_t>{105, 210}), hundredMs->updates);
}

TEST_F(GameCoreTest, CoreCommandLoadsDisabledUntilEnabled)
{
    auto module = std::make_unique<RecordingModule>(kMusicModuleId);
    auto log = module->GetLog();
    // The command carries the module as a raw pointer, so release() gives up the test's ownership
    // and the core takes it over. A module loaded this way starts disabled and protected.
    EXPECT_TRUE(core.SendModuleMessage(kCoreModuleId, kCoreLoadModule, ToModuleParam(module.release())));
    ASSERT_NE(nullptr, core.FindModule(kMusicModuleId));
    EXPECT_TRUE(core.FindModule(kMusicModuleId)->IsProtected());
    // The target is disabled, but ticks still move the message from the core's list into the
    // module's own queue. It waits there until the first update after enabling, which is why
    // message 77 turns up further down.
    core.PostModuleMessage(kMusicModuleId, 77, 0);
    engine.AdvanceMs(50);
    EXPECT_TRUE(log->updates.empty());
    EXPECT_EQ(0u, core.PostedCount()) << "a disabled module still collects its messages";

    // The command receives the address of this variable, not its value, so the variable must live
    // until the tick that runs the posted command.
    ModuleId id = kMusicModuleId;
    core.PostModuleMessage(kCoreModuleId, kCoreEnableModule, ToModuleParam(&id));
    // Brings the clock to 55 ms. Modules have had their turn before the command runs, so the first
    // update comes with the tick at 60 ms.
    engine.AdvanceMs(5); // the command runs at the end of this tick
    EXPECT_TRUE(log->updates.empty());
    engine.AdvanceMs(5);
    ASSERT_EQ(1u, log->updates.size()) << "more than 10 ms have passed since time 0";
    ASSERT_EQ(1u, log->messages.size());
    EXPECT_EQ(77, log->messages[0].message);

    EXPECT_TRUE(core.SendModuleMessage(kCoreModuleId, kCoreDisableModule, ToModuleParam(&id)));
    EXPECT_FALSE(core.FindModule(kMusicModuleId)->IsEnabled());
    EXPECT_TRUE(core.SendModuleMessage(kCoreModuleId, kCoreUnloadModule, ToModuleParam(&id)));
    EXPECT_TRUE(log->destroyed);
    EXPECT_TRUE(core.SendModuleMessage(kCoreModuleId, 4242, 0)) << "target 0 answers true whatever happened";
}

TEST_F(GameCoreTest, FaultingProtectedModuleIsDisabledAndTheOthersRun)
{
    Boxes boxes;
    auto faulty = std::make_unique<RecordingModule>(kInputModuleId, "InputModule");
    // The fault is thrown from inside the update. As the module is loaded protected, the core
    // catches it, disables the module, and reports it once in a box and once in the daily log.
    faulty->OnUpdate([](RecordingModule&) { throw std::runtime_error("broken"); });
    auto faultyLog = faulty->GetLog();
    ASSERT_EQ(kModuleOk, core.LoadModule(std::move(faulty), true, true));
    auto after = Load(kMusicModuleId);

    engine.AdvanceMs(15);
    EXPECT_EQ(1u, faultyLog->updates.size());
    EXPECT_EQ(1u, after->updates.size()) << "the next module runs in the same tick";
    EXPECT_FALSE(core.FindModule(kInputModuleId)->IsEnabled());
    // 模块:<InputModule>因故障关闭!
    const std::string expected = "\xC4\xA3\xBF\xE9:<InputModule>\xD2\xF2\xB9\xCA\xD5\xCF\xB9\xD8\xB1\xD5!";
    ASSERT_EQ(1u, boxes.texts.size());
    EXPECT_EQ(expected, boxes.texts[0]);
    EXPECT_NE(std::string::npos, folder.ReadLog(DailyLogFileName()).find(platform::GbkToUtf8(expected) + "\r\n"))
        << "the log's line is the box's text in UTF-8";

    // Without the disabling, these 100 ms would bring more updates, and with them more boxes.
    engine.AdvanceMs(100);
    EXPECT_EQ(1u, faultyLog->updates.size()) << "disabled for good";
    EXPECT_EQ(1u, boxes.texts.size());
}

TEST_F(GameCoreTest, UnprotectedFaultEscapesTheTickAndTheLockIsFree)
{
    auto faulty = std::make_unique<RecordingModule>(kObjectModuleId);
    faulty->OnUpdate([](RecordingModule&) { throw std::runtime_error("broken"); });
    ASSERT_EQ(kModuleOk, core.LoadModule(std::move(faulty), true, false));
    // At 10 ms the interval has not been exceeded, so nothing is thrown yet; the next tick, at 15
    // ms, runs the update.
    engine.AdvanceMs(10);
    EXPECT_THROW(engine.AdvanceMs(5), std::runtime_error);
    // The exception leaves RunTick early, so the in-tick mark has to be cleared on that path too.
    // If it stayed set, later ticks would take themselves for nested ones and run no module.
    EXPECT_FALSE(core.InTick());
    EXPECT_TRUE(core.FindModule(kObjectModuleId)->IsEnabled());
}

TEST_F(GameCoreTest, PostedMessageWaitsForItsTargetToBeLoaded)
{
    // The return value is the number of posts now waiting in the core, hence 1 and then 2.
    EXPECT_EQ(1u, core.PostModuleMessage(kPaintModuleId, 1033, 5));
    EXPECT_EQ(2u, core.PostModuleMessage(kPaintModuleId, 1034, 6));
    engine.AdvanceMs(20);
    EXPECT_EQ(2u, core.PostedCount());
    auto log = Load(kPaintModuleId);
    // One tick is enough: the clock reads 25 ms and the new module's last update counts as time 0.
    // The tick hands over both messages before the update, in the order they were posted.
    engine.AdvanceMs(5);
    ASSERT_EQ(2u, log->messages.size());
    EXPECT_EQ(1033, log->messages[0].message);
    EXPECT_EQ(5, log->messages[0].param);
    EXPECT_EQ(1034, log->messages[1].message);
    EXPECT_EQ(0u, core.PostedCount());
}

TEST_F(GameCoreTest, MessagePostedWhileDrainingWaitsForTheNextCollect)
{
    auto log = Load(kObjectModuleId);
    core.FindModule(kObjectModuleId);
    auto* module = static_cast<RecordingModule*>(core.FindModule(kObjectModuleId));
    // The handler answers message 1 by posting message 2 to its own module. At 15 ms message 1 is
    // drained and message 2 goes to the core's list; it is delivered with the update at 30 ms.
    // This keeps a module that posts to itself from looping inside one update.
    module->OnEachMessage([](RecordingModule& self, const RecordingModule::Message& m) {
        if (m.message == 1) {
            self.PostModuleMessage(self.GetId(), 2, 0);
        }
    });
    core.PostModuleMessage(kObjectModuleId, 1, 0);
    engine.AdvanceMs(15);
    ASSERT_EQ(1u, log->messages.size());
    EXPECT_EQ(1u, core.PostedCount());
    engine.AdvanceMs(15);
    ASSERT_EQ(2u, log->messages.size());
    EXPECT_EQ(2, log->messages[1].message);
}

TEST_F(GameCoreTest, OverfullQueueIsDroppedAndItsTextsFreed)
{
    // A ring that holds more than the capacity when a tick begins loses everything it holds.
    auto module = std::make_unique<RecordingModule>(kInputModuleId, "InputModule");
    module->SetCapacity(1024);
    auto log = module->GetLog();
    // Loaded disabled, so no update drains the ring and the number of waiting messages depends on
    // the posts alone.
    ASSERT_EQ(kModuleOk, core.LoadModule(std::move(module), false, true));
    releasedTexts = 0;
    for (int i = 0; i < 1025; ++i) {
        core.PostModuleMessage(kInputModuleId, 1044, NewModuleText("x"), 0, CountingRelease);
    }
    // This tick moves the 1025 posts into the ring, one more than its capacity, and nothing is
    // dropped yet. The next tick finds 1025 > 1024 when it begins and releases the whole content,
    // not just the surplus.
    engine.AdvanceMs(5);
    EXPECT_EQ(1025u, core.FindModule(kInputModuleId)->WaitingMessages());
    EXPECT_EQ(0, releasedTexts);
    engine.AdvanceMs(5);
    EXPECT_EQ(0u, core.FindModule(kInputModuleId)->WaitingMessages());
    EXPECT_EQ(1025, releasedTexts);

    // At the capacity exactly nothing is dropped.
    for (int i = 0; i < 1024; ++i) {
        core.PostModuleMessage(kInputModuleId, 1044, 0);
    }
    engine.AdvanceMs(10);
    EXPECT_EQ(1024u, core.FindModule(kInputModuleId)->WaitingMessages());
    ModuleId id = kInputModuleId;
    // A sent command takes effect at once, unlike a posted one, so the following tick already
    // updates the module and drains all 1024 messages in one go.
    core.SendModuleMessage(kCoreModuleId, kCoreEnableModule, ToModuleParam(&id));
    engine.AdvanceMs(5);
    EXPECT_EQ(1024u, log->messages.size());
}

TEST_F(GameCoreTest, UnclaimedNoticesAndLeftoverPostsAreReleased)
{
    releasedTexts = 0;
    // A notice for the sink is released by the first tick if no module has that id, while a post
    // to another missing module is kept for a later load.
    core.PostModuleMessage(ErrorSinkId, kNoticeModuleFault, NewModuleText("pack"), 0, CountingRelease);
    core.PostModuleMessage(kMusicModuleId, 1, NewModuleText("later"), 0, CountingRelease);
    engine.AdvanceMs(5);
    EXPECT_EQ(1, releasedTexts) << "nobody holds the sink's id";
    EXPECT_EQ(1u, core.PostedCount());
    {
        HeadlessEngine other(&engine.Clock());
        // This core never ticks, so its post is still held when it is destroyed, and that gives
        // the second release. The text "later" stays with the fixture's core and is not counted
        // here.
        other.Core().PostModuleMessage(kMusicModuleId, 1, NewModuleText("never"), 0, CountingRelease);
    }
    EXPECT_EQ(2, releasedTexts) << "the core's end frees what it still holds";
}

TEST_F(GameCoreTest, ModuleOfAPostedLoadCommandIsTheCoresEvenWhenItNeverRuns)
{
    auto module = std::make_unique<RecordingModule>(kMusicModuleId);
    auto log = module->GetLog();
    {
        HeadlessEngine other(&engine.Clock());
        // Posting already hands the module over. The core ends without a tick, so it must destroy
        // the module held by the command, and Init is never called.
        other.Core().PostModuleMessage(kCoreModuleId, kCoreLoadModule, ToModuleParam(module.release()));
    }
    EXPECT_TRUE(log->destroyed);
    EXPECT_EQ(0, log->inits);
}

TEST_F(GameCoreTest, SinkModuleReceivesPostedNotices)
{
    auto sink = Load(ErrorSinkId);
    core.PostModuleMessage(ErrorSinkId, kNoticeModuleFault, NewModuleText("pack"), 0, FreeModuleText);
    engine.AdvanceMs(15);
    ASSERT_EQ(1u, sink->messages.size());
    EXPECT_STREQ("pack", ModuleParamAs<char>(sink->messages[0].param));
    // A delivered text belongs to its receiver: the core no longer calls the release function, so
    // the test frees it.
    FreeModuleText(sink->messages[0].param, 0);
}

TEST_F(GameCoreTest, LoadAndUnloadInsideAnUpdateTakeEffectAfterTheTick)
{
    auto musicLog = std::make_shared<RecordingModule::Log>();
    auto self = std::make_unique<RecordingModule>(kObjectModuleId);
    auto selfLog = self->GetLog();
    bool sawSelfAfterUnload = true;
    bool sawNewDuringTick = true;
    // Runs inside the tick, where the module list must not change under the loop. Both calls
    // answer at once with their final code, but the list itself is changed after the tick.
    self->OnUpdate([&](RecordingModule& me) {
        GameCore& c = *me.GetCore();
        auto music = std::make_unique<RecordingModule>(kMusicModuleId);
        musicLog = music->GetLog();
        EXPECT_EQ(kModuleOk, c.LoadModule(std::move(music), true, false));
        // The duplicate check also looks at loads still waiting for the tick's end; otherwise both
        // modules would be added under one id.
        EXPECT_EQ(kModuleDuplicate, c.LoadModule(std::make_unique<RecordingModule>(kMusicModuleId), true, false));
        sawNewDuringTick = c.FindModule(kMusicModuleId) != nullptr;
        // Find stops answering the module immediately, yet the object must survive until its
        // update returns, because this lambda is still running inside it.
        EXPECT_EQ(kModuleOk, c.UnloadModule(kObjectModuleId)); // unloads itself
        sawSelfAfterUnload = c.FindModule(kObjectModuleId) != nullptr;
        EXPECT_FALSE(selfLog->destroyed);
    });
    ASSERT_EQ(kModuleOk, core.LoadModule(std::move(self), true, false));
    engine.AdvanceMs(15);
    EXPECT_FALSE(sawNewDuringTick);
    EXPECT_FALSE(sawSelfAfterUnload);
    EXPECT_TRUE(selfLog->destroyed);
    EXPECT_EQ(1, selfLog->releases);
    EXPECT_EQ(1, musicLog->inits);
    EXPECT_TRUE(musicLog->updates.empty()) << "the new module joins after the tick";
    engine.AdvanceMs(5);
    EXPECT_EQ(1u, musicLog->updates.size()) << "its last update time is 0, long past";
}

// A module that shows a box waits inside its update while the box's message loop runs the window's
// timer: that tick leaves the modules alone, and the ones after it run as usual.
TEST_F(GameCoreTest, ATickAskedForInsideATickRunsNoModule)
{
    auto waiting = std::make_unique<RecordingModule>(kObjectModuleId);
    waiting->SetUpdateInterval(10);
    bool waited = false;
    std::size_t updatedMeanwhile = 0;
    bool inTickAfter = false;
    // An interval of 0 makes this module due whenever any time has passed, so a nested tick that
    // ran modules would show up in its update count.
    auto other = Load(kMusicModuleId, true, false, 0);
    waiting->OnUpdate([&](RecordingModule& me) {
        // Later updates return here, so the simulated wait happens once.
        if (waited) {
            return;
        }
        waited = true;
        // The box waits while time goes by, and its loop runs the window's timer.
        const std::size_t before = other->updates.size();
        for (int i = 0; i < 3; ++i) {
            engine.Clock().Advance(50);
            me.GetCore()->RunTick();
        }
        updatedMeanwhile = other->updates.size() - before;
        // The nested RunTick calls must leave the outer tick's mark alone; if one cleared it, a
        // load or unload made after the box closes would change the list while the outer loop
        // still walks it.
        inTickAfter = me.GetCore()->InTick();
    });
    ASSERT_EQ(kModuleOk, core.LoadModule(std::move(waiting), true, false));
    engine.AdvanceMs(15);
    ASSERT_TRUE(waited);
    EXPECT_EQ(updatedMeanwhile, 0u) << "a module was updated while another waited inside its update";
    EXPECT_TRUE(inTickAfter) << "the tick under way was taken for ended";
    EXPECT_FALSE(core.InTick());
}

TEST_F(GameCoreTest, UnloadAndFindByIdAnswerTheirCodes)
{
    auto a = Load(kResourceModuleId);
    auto b = Load(kObjectModuleId);
    EXPECT_EQ(kModuleNotLoaded, core.UnloadModule(kPaintModuleId));
    EXPECT_EQ(kModuleOk, core.UnloadModule(kResourceModuleId));
    EXPECT_TRUE(a->destroyed);
    EXPECT_EQ(1, a->releases);
    EXPECT_EQ(kModuleNotLoaded, core.UnloadModule(kResourceModuleId));
    EXPECT_FALSE(core.SendModuleMessage(kResourceModuleId, 1, 0));
    core.UnloadAll();
    EXPECT_TRUE(b->destroyed);
    EXPECT_EQ(0u, core.ModuleCount());
}

TEST_F(GameCoreTest, SendIsTrueOnlyForAHandledMessage)
{
    auto module = std::make_unique<RecordingModule>(kInputModuleId);
    // An answer of 1 does not count as handled, so the send gives false even though the module is
    // loaded and enabled.
    module->SetAnswer(1);
    ASSERT_EQ(kModuleOk, core.LoadModule(std::move(module), true, true));
    auto ok = Load(kObjectModuleId);
    EXPECT_FALSE(core.SendModuleMessage(kInputModuleId, 1045, 0));
    EXPECT_TRUE(core.SendModuleMessage(kObjectModuleId, 1021, 9, 3));
    ASSERT_EQ(1u, ok->messages.size());
    EXPECT_EQ(9, ok->messages[0].param);
    EXPECT_EQ(3, ok->messages[0].extra);
}

// The core of an upper layer: its defaults go on top of the engine's.
class LayerCore : public GameCore {
public:
    static constexpr std::int32_t kOwnSetting = 900;

    void SetDefaults() override
    {
        // The base defaults come first so that the layer's values overwrite them; in the other
        // order the engine's font size would replace the 12.
        GameCore::SetDefaults();
        SetIntValue(kSettingFontSize, 12);
        SetIntValue(kOwnSetting, 7);
        // Uses the same key as the number above. Numbers and strings are kept apart, so neither
        // replaces the other.
        SetStringValue(kOwnSetting, "own");
    }
};

TEST_F(GameCoreTest, InitLoadsTheDefaultsOfTheMostDerivedCoreAndSettingsAnswerTheLastValueStored)
{
    GameCore plain;
    plain.Init(0);
    LayerCore layer;
    layer.SetIntValue(LayerCore::kOwnSetting, 1); // before Init: the defaults replace it
    layer.Init(0);
    EXPECT_EQ(12, layer.GetIntValue(GameCore::kSettingFontSize)) << "the layer's default wins";
    EXPECT_NE(12, plain.GetIntValue(GameCore::kSettingFontSize));
    EXPECT_EQ(7, layer.GetIntValue(LayerCore::kOwnSetting));
    EXPECT_STREQ("own", layer.GetStringValue(LayerCore::kOwnSetting));
    EXPECT_EQ(plain.GetIntValue(GameCore::kSettingNotifyCode), layer.GetIntValue(GameCore::kSettingNotifyCode))
        << "the engine's defaults are loaded beneath the layer's";
    // A setting that was never stored answers -1 as a number and a null pointer as a string, so
    // callers must check before using the text.
    EXPECT_EQ(-1, plain.GetIntValue(LayerCore::kOwnSetting));
    EXPECT_EQ(nullptr, plain.GetStringValue(LayerCore::kOwnSetting));

    layer.SetStringValue(LayerCore::kOwnSetting, "replaced");
    layer.SetIntValue(LayerCore::kOwnSetting, -5);
    EXPECT_STREQ("replaced", layer.GetStringValue(LayerCore::kOwnSetting));
    EXPECT_EQ(-5, layer.GetIntValue(LayerCore::kOwnSetting));
}

TEST_F(GameCoreTest, EachStartRecreatesTheRunLog)
{
    core.Init(0);
    WriteRunLog("first run %d", 1);
    GameCore second;
    // A second Init starts the run log afresh, which removes the line written under the first
    // core.
    second.Init(0);
    const std::string log = folder.ReadLog(kRunLogFileName);
    EXPECT_EQ(std::string::npos, log.find("first run"));
    EXPECT_NE(std::string::npos, log.find("     GameCore Start\r\n"));
    EXPECT_NE(std::string::npos, log.find("     VelorinVesion:1.000000\r\n"));
    EXPECT_NE(std::string::npos, log.find("     VelorinLastBulid:<Dec 23 2014>,<17:26:25>\r\n"));
}

TEST_F(GameCoreTest, TimeCountsFromTheCoresMaking)
{
    EXPECT_EQ(0u, core.GetTime());
    // 1234 is not a multiple of the 5 ms tick, so the result shows that the time comes from the
    // clock and not from counted ticks.
    engine.AdvanceMs(1234);
    EXPECT_EQ(1234u, core.GetTime());
}

} // namespace
