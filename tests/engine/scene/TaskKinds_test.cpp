#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "engine/core/EventCodes.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/pps/ImageRecord.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SpriteObject.h"
#include "engine/scene/TaskKinds.h"
#include "tests/support/FakeAudioOutput.h"
#include "tests/support/PaintHarness.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/RecordingMidiOutput.h"
#include "tests/support/SceneHarness.h"

namespace {

constexpr int kEndCode = 4242;

// A probe that records every geometry and alpha change made to it, with the engine time.
class StepProbe : public ProbeObject {
public:
    using ProbeObject::ProbeObject;
    void SetAlpha(double a) override
    {
        alphas.push_back(a);
        ProbeObject::SetAlpha(a);
    }
    void SetPos(double x, double y) override
    {
        positions.push_back({x, y});
        ProbeObject::SetPos(x, y);
    }
    void SetSize(double w, double h) override
    {
        sizes.push_back({w, h});
        ProbeObject::SetSize(w, h);
    }
    // SetAngle turns through RotateBy as well.
    void RotateBy(double deg) override
    {
        ProbeObject::RotateBy(deg);
        angles.push_back(GetAngle());
    }
    void Clear()
    {
        alphas.clear();
        positions.clear();
        sizes.clear();
        angles.clear();
    }
    std::vector<double> alphas;
    std::vector<std::pair<double, double>> positions;
    std::vector<std::pair<double, double>> sizes;
    std::vector<double> angles;
};

// A sprite that records each width it is given and the picture it shows then (not the size it
// takes from a new picture).
class FlipSprite : public SpriteObject {
public:
    void SetSize(double w, double h) override
    {
        if (!settingImage_) {
            steps.push_back({w, GetDrawImage()->GetRecord()});
        }
        SpriteObject::SetSize(w, h);
    }
    void SetImage(const ImageView* view, bool resize) override
    {
        settingImage_ = true;
        SpriteObject::SetImage(view, resize);
        settingImage_ = false;
    }
    std::vector<std::pair<double, const ImageRecord*>> steps;

private:
    bool settingImage_ = false;
};

// A 32-bit record of frames width x height pixels, frame i shown for delays[i] ms.
ImageRecord Animation(const std::vector<std::uint32_t>& delays, int serial, int width = 2, int height = 2)
{
    ImageRecord r;
    r.serial = serial;
    r.width = width;
    r.height = height;
    r.frameCount = static_cast<std::uint16_t>(delays.size());
    r.flags = delays.size() > 1 ? (kImageAlpha | kImageAnimated) : kImageAlpha;
    r.dataSize = static_cast<std::uint32_t>(width * height * 4 * delays.size());
    r.pixels = std::make_unique<std::uint8_t[]>(r.dataSize);
    r.delays = std::make_unique<std::uint32_t[]>(delays.size());
    for (std::size_t i = 0; i < delays.size(); ++i) {
        r.delays[i] = delays[i];
    }
    return r;
}

class TaskKindsTest : public ::testing::Test {
protected:
    TaskKindsTest()
    {
        scene_ = Register(std::make_unique<SceneObject>());
        probe_ = Register(std::make_unique<StepProbe>(harness_.SharedLog()));
        other_ = Register(std::make_unique<StepProbe>(harness_.SharedLog()));
        probe_->SetSize(10, 10);
        probe_->SetAlpha(0.0);
        probe_->Clear();
    }

    template <class T> T* Register(std::unique_ptr<T> object)
    {
        T* raw = object.get();
        harness_.Objects().AddObject(std::move(object), nullptr);
        return raw;
    }
    EventRecord End(BaseObject* to) const { return EventRecord{to->GetId(), kEndCode, 7, 0}; }
    // End records the probe got, and task ends reported to it.
    std::size_t Ends(BaseObject* to) { return harness_.Log().Count(ProbeLog::Kind::Event, to->GetId(), kEndCode); }
    std::size_t TaskEnds(BaseObject* to)
    {
        return harness_.Log().Count(ProbeLog::Kind::TaskEnd, to->GetId(), kEndCode);
    }
    std::size_t Tasks() { return harness_.Objects().GetTaskCount(); }
    // Updates until the object module has no task left (the tasks posted before are taken at the
    // first), or fails after maxMs.
    void RunToEnd(std::uint32_t maxMs = 10000)
    {
        harness_.NextUpdate();
        for (std::uint32_t waited = 0; Tasks() > 0; waited += HeadlessEngine::kTickMs) {
            ASSERT_LT(waited, maxMs) << "the task did not end";
            harness_.AdvanceMs(HeadlessEngine::kTickMs);
        }
    }
    std::uint32_t Now() { return harness_.Core().GetTime(); }

    SceneHarness harness_;
    SceneObject* scene_ = nullptr;
    StepProbe* probe_ = nullptr;
    StepProbe* other_ = nullptr;
};

TEST_F(TaskKindsTest, BlinkRunsBetweenItsBoundsAndCountsArrivalsAtTheTop)
{
    const EventRecord end = End(probe_);
    ASSERT_NE(scene_->AddBlinkTask(probe_, 0.25, 2, 100, 1.0, 0.0, &end), 0u);
    RunToEnd();
    const std::vector<double> expected = {0.25, 0.5, 0.75, 1.0, 1.0, 0.75, 0.5, 0.25, 0.0, 0.25, 0.5, 0.75, 1.0, 1.0};
    EXPECT_EQ(probe_->alphas, expected);
    EXPECT_EQ(Ends(probe_), 1u);
    EXPECT_EQ(TaskEnds(probe_), 1u);

    // A count of 0 ends after one step; a negative one never ends.
    probe_->SetAlpha(0.0);
    probe_->Clear();
    scene_->AddBlinkTask(probe_, 0.5, 0, 0, 1.0, 0.0, nullptr);
    RunToEnd();
    EXPECT_EQ(probe_->alphas.size(), 1u);
    scene_->AddBlinkTask(probe_, 0.5, -1, 30, 1.0, 0.0, nullptr);
    harness_.AdvanceMs(3000);
    EXPECT_EQ(Tasks(), 1u);
    EXPECT_EQ(scene_->AddBlinkTask(nullptr, 0.5, 1, 30, 1.0, 0.0, nullptr), 0u);
}

TEST_F(TaskKindsTest, FadeLandsOnItsTargetOneStepAfterReachingIt)
{
    const EventRecord end = End(probe_);
    ASSERT_NE(scene_->AddFadeTask(probe_, 0.1, 1.0, 30, &end), 0u);
    harness_.NextUpdate();
    const std::uint32_t first = Now();
    RunToEnd();
    std::vector<double> expected;
    double a = 0.0;
    for (int i = 0; i < 10; ++i) {
        a += 0.1;
        expected.push_back(a);
    }
    expected.push_back(1.0); // 1.0999999999999999, clamped
    expected.push_back(1.0); // the landing step
    EXPECT_EQ(probe_->alphas, expected);
    ASSERT_EQ(Ends(probe_), 1u);
    EXPECT_GE(harness_.Log().Of(ProbeLog::Kind::Event, probe_->GetId(), kEndCode)[0].time - first, 330u);
}

TEST_F(TaskKindsTest, FadeRefusesStepsThatNeverArriveAndClampsItsTarget)
{
    struct Case {
        double alpha, step, target;
        bool made;
        std::vector<double> alphas;
    };
    const Case cases[] = {
        {0.0, 0.0, 1.0, false, {}},
        {0.5, -0.1, 0.8, false, {}},
        {0.5, 0.1, 0.2, false, {}},
        {0.0, -0.1, 0.0, true, {0.0}},              // at the target already: one step sets it
        {0.0, 0.5, 1.5, true, {0.5, 1.0, 1.0}},     // beyond 1: fades to 1 and ends
        {1.0, -0.75, -3.0, true, {0.25, 0.0, 0.0}}, // below 0: fades to 0 and ends
        {0.5, 0.1, 7.0, true, {0.6, 0.7, 0.8, 0.9, 1.0, 1.0, 1.0}},
    };
    for (const Case& c : cases) {
        probe_->SetAlpha(c.alpha);
        probe_->Clear();
        const std::uint64_t id = scene_->AddFadeTask(probe_, c.step, c.target, 30, nullptr);
        EXPECT_EQ(id != 0, c.made) << c.alpha << " by " << c.step << " to " << c.target;
        RunToEnd();
        ASSERT_EQ(probe_->alphas.size(), c.alphas.size()) << c.alpha << " by " << c.step << " to " << c.target;
        for (std::size_t i = 0; i < c.alphas.size(); ++i) {
            EXPECT_NEAR(probe_->alphas[i], c.alphas[i], 1e-12) << "step " << i;
        }
    }
}

TEST_F(TaskKindsTest, MoveStepsWholePixelsAndLandsExactlyOnItsTarget)
{
    struct Case {
        double x0, y0;
        int x, y;
        double speed, acceleration, maxSpeed;
        std::vector<std::pair<double, double>> positions;
    };
    const Case cases[] = {
        {0, 0, 10, 0, 4.0, 0, 0, {{4, 0}, {8, 0}, {10, 0}}},
        {5, 20, 5, 0, -8.7, 0, 0, {{5, 12}, {5, 4}, {5, 0}}}, // only the magnitude of the integer part counts
        // Accelerating along a 3-4-5 line up to 10 pixels a step.
        {0, 0, 30, 40, 2, 3, 10, {{3, 4}, {7.8, 10.4}, {13.8, 18.4}, {19.8, 26.4}, {25.8, 34.4}, {30, 40}}},
        {7, 7, 7, 7, 1, 0, 0, {{7, 7}}},
    };
    for (const Case& c : cases) {
        probe_->SetPos(c.x0, c.y0);
        probe_->Clear();
        const EventRecord end = End(probe_);
        const std::size_t endsBefore = Ends(probe_);
        ASSERT_NE(scene_->AddMoveTask(probe_, c.x, c.y, c.speed, c.acceleration, c.maxSpeed, &end), 0u);
        RunToEnd();
        ASSERT_EQ(probe_->positions.size(), c.positions.size()) << "to " << c.x << "," << c.y;
        for (std::size_t i = 0; i < c.positions.size(); ++i) {
            EXPECT_NEAR(probe_->positions[i].first, c.positions[i].first, 1e-9) << "step " << i;
            EXPECT_NEAR(probe_->positions[i].second, c.positions[i].second, 1e-9) << "step " << i;
        }
        EXPECT_EQ(probe_->positions.back(), std::make_pair(double(c.x), double(c.y)));
        EXPECT_EQ(Ends(probe_), endsBefore + 1);
    }

    // A speed below one pixel is no speed: the object never moves and the task never ends.
    probe_->SetPos(0, 0);
    probe_->Clear();
    scene_->AddMoveTask(probe_, 100, 100, 0.9, 0.0, 0.0, nullptr);
    harness_.AdvanceMs(1000);
    EXPECT_EQ(Tasks(), 1u);
    ASSERT_FALSE(probe_->positions.empty());
    EXPECT_EQ(probe_->positions.back(), std::make_pair(0.0, 0.0));
}

TEST_F(TaskKindsTest, SizeSetsItsStartSizeFirstAndStepsBothSidesTowardTheTarget)
{
    struct Case {
        double w0, h0; // the object's size before
        int width0, height0, width1, height1;
        unsigned widthStep, heightStep;
        std::vector<std::pair<double, double>> sizes;
    };
    const Case cases[] = {
        {10, 10, 20, 20, 0, 0, 30, 30, {{20, 20}, {0, 0}}},
        {10, 40, 10, 40, 25, 10, 10, 20, {{20, 20}, {25, 10}}},
        {5, 5, 5, 5, 5, 5, 1, 1, {{5, 5}}},
        // A step larger than anything an int holds still lands on the target.
        {0, 0, 0, 100, -7, 0, 0xFFFFFFFFu, 0xFFFFFFFFu, {{0, 100}, {-7, 0}}},
    };
    for (const Case& c : cases) {
        probe_->SetSize(c.w0, c.h0);
        probe_->Clear();
        ASSERT_NE(
            scene_->AddSizeTask(probe_, c.width0, c.height0, c.width1, c.height1, c.widthStep, c.heightStep, nullptr),
            0u);
        RunToEnd();
        EXPECT_EQ(probe_->sizes, c.sizes) << c.width0 << "x" << c.height0 << " to " << c.width1 << "x" << c.height1;
    }

    // Resized from outside while it runs, the object first gets back the size the task left it.
    probe_->SetSize(0, 0);
    scene_->AddSizeTask(probe_, 0, 0, 90, 90, 30, 30, nullptr);
    harness_.NextUpdate(); // 0 x 0 already: the first step moves
    probe_->SetSize(5, 5);
    probe_->Clear();
    RunToEnd();
    const std::vector<std::pair<double, double>> rest = {{30, 30}, {60, 60}, {90, 90}};
    EXPECT_EQ(probe_->sizes, rest);
}

TEST_F(TaskKindsTest, RotateLandsOnTheTargetAngleWithinOneStep)
{
    const EventRecord end = End(probe_);
    scene_->AddRotateTask(probe_, 10, 35, 30, &end);
    RunToEnd();
    // Three turns of 10, then the remaining 5 degrees are less than a step: set to 35.
    EXPECT_EQ(probe_->angles, (std::vector<double>{10, 20, 30, 35}));
    EXPECT_EQ(Ends(probe_), 1u);
    // A step below one degree never ends.
    scene_->AddRotateTask(probe_, 0.5, 90, 30, nullptr);
    harness_.AdvanceMs(600);
    EXPECT_EQ(Tasks(), 1u);
}

TEST_F(TaskKindsTest, RepeatCatchesUpOnALatePass)
{
    const EventRecord tick{probe_->GetId(), 777, 1, 2};
    ASSERT_NE(scene_->AddRepeatTask(100, 3, &tick), 0u);
    harness_.NextUpdate(); // the task starts: nothing is due yet
    EXPECT_EQ(harness_.Log().Count(ProbeLog::Kind::Event, probe_->GetId(), 777), 0u);
    // The engine stalls: the next pass comes 350 ms later and delivers all three at once.
    harness_.Engine().Clock().Advance(350);
    harness_.Engine().Tick();
    const auto got = harness_.Log().Of(ProbeLog::Kind::Event, probe_->GetId(), 777);
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[0].time, got[2].time);
    EXPECT_EQ(got[1].record, tick);
    harness_.AdvanceMs(1000);
    EXPECT_EQ(harness_.Log().Count(ProbeLog::Kind::Event, probe_->GetId(), 777), 3u);
    EXPECT_EQ(Tasks(), 0u);

    // For ever, once per interval, and it stops with its target.
    scene_->AddRepeatTask(100, 0, &tick);
    harness_.AdvanceMs(1000);
    const std::size_t delivered = harness_.Log().Count(ProbeLog::Kind::Event, probe_->GetId(), 777) - 3;
    EXPECT_GE(delivered, 9u);
    EXPECT_LE(delivered, 10u);
    harness_.Objects().DeleteObject(probe_->GetId());
    harness_.AdvanceMs(500);
    EXPECT_EQ(Tasks(), 0u);

    const EventRecord nobody{9999, 777, 0, 0};
    EXPECT_EQ(scene_->AddRepeatTask(100, 1, &nobody), 0u);
    EXPECT_EQ(scene_->AddRepeatTask(0, 1, &tick), 0u);
    EXPECT_EQ(scene_->AddRepeatTask(100, 1, nullptr), 0u);
}

TEST_F(TaskKindsTest, DelayCountsFromItsStagesStartAndTimeoutFromTheCall)
{
    const EventRecord first{other_->GetId(), kEndCode, 1, 0};
    const EventRecord delay{probe_->GetId(), kEndCode, 2, 0};
    const EventRecord timeout{probe_->GetId(), kEndCode, 3, 0};
    const std::uint32_t start = Now();
    scene_->BeginTaskGroup();
    scene_->AddDelayTask(300, &first);
    scene_->NextTaskStage();
    scene_->AddDelayTask(1000, &delay);
    scene_->AddTimeoutTask(1000, &timeout);
    scene_->EndTaskGroup();
    RunToEnd();
    const auto ends = harness_.Log().Of(ProbeLog::Kind::Event, probe_->GetId(), kEndCode);
    ASSERT_EQ(ends.size(), 2u);
    EXPECT_EQ(ends[0].record.param1, 3); // the timeout, about 1000 ms after the call
    EXPECT_GT(ends[0].time - start, 1000u);
    EXPECT_LT(ends[0].time - start, 1050u);
    EXPECT_EQ(ends[1].record.param1, 2); // the delay, 1000 ms after its stage began at 300 ms
    EXPECT_GE(ends[1].time - start, 1300u);
    EXPECT_LT(ends[1].time - start, 1350u);

    // A delay of 0 ends at its first pass.
    scene_->AddDelayTask(0, &delay);
    harness_.NextUpdate();
    EXPECT_EQ(Tasks(), 0u);
}

TEST_F(TaskKindsTest, ShowActsAtItsFirstPassAndDeleteLeavesTheObjectToItsEnd)
{
    probe_->Show();
    scene_->AddShowTask(probe_, FALSE, nullptr);
    EXPECT_TRUE(probe_->IsShown()); // posted: nothing until the update
    harness_.NextUpdate();
    EXPECT_FALSE(probe_->IsShown());

    // The end record and the task end still find the object; it goes at the update after.
    const int id = probe_->GetId();
    const EventRecord end = End(probe_);
    ASSERT_NE(scene_->AddDeleteTask(probe_, &end), 0u);
    harness_.NextUpdate();
    EXPECT_EQ(harness_.Log().Count(ProbeLog::Kind::Event, id, kEndCode), 1u);
    EXPECT_EQ(harness_.Log().Count(ProbeLog::Kind::TaskEnd, id, kEndCode), 1u);
    EXPECT_NE(harness_.Objects().GetObject(id), nullptr);
    harness_.NextUpdate();
    EXPECT_EQ(harness_.Objects().GetObject(id), nullptr);
}

TEST_F(TaskKindsTest, ADelayedDeleteWaitsForItsStageOfTheGroup)
{
    const int id = other_->GetId();
    scene_->BeginTaskGroup();
    scene_->AddDelayTask(200, nullptr);
    scene_->NextTaskStage();
    scene_->DeleteObject(other_, TRUE);
    scene_->EndTaskGroup();
    EXPECT_FALSE(other_->IsShown());
    harness_.AdvanceMs(150);
    EXPECT_NE(harness_.Objects().GetObject(id), nullptr);
    harness_.AdvanceMs(200);
    EXPECT_EQ(harness_.Objects().GetObject(id), nullptr);
}

TEST_F(TaskKindsTest, TasksFollowTheirTargetById)
{
    // A target that is not registered can never be found again: no task.
    StepProbe loose(harness_.SharedLog());
    EXPECT_EQ(scene_->AddBlinkTask(&loose, 0.1, 1, 30, 1, 0, nullptr), 0u);
    EXPECT_EQ(scene_->AddShowTask(nullptr, TRUE, nullptr), 0u);
    EXPECT_EQ(scene_->AddMoveTask(nullptr, 1, 1, 1, 0, 0, nullptr), 0u);
    EXPECT_EQ(scene_->AddSizeTask(nullptr, 1, 1, 2, 2, 1, 1, nullptr), 0u);
    EXPECT_EQ(scene_->AddDeleteTask(nullptr, nullptr), 0u);

    // A deleted target ends its task: the end record is not delivered, the task end still is.
    const EventRecord end{other_->GetId(), kEndCode, 0, 0};
    scene_->AddMoveTask(probe_, 1000, 0, 1, 0, 0, &end);
    harness_.AdvanceMs(100);
    harness_.Objects().DeleteObject(probe_->GetId());
    harness_.AdvanceMs(100);
    EXPECT_EQ(Tasks(), 0u);
    EXPECT_EQ(Ends(other_), 0u);
    EXPECT_EQ(TaskEnds(other_), 1u);
}

struct CallData {
    int calls = 0;
    char text[16] = {};
};

CallData g_seen;

void CountCall(void*)
{
    ++g_seen.calls;
}

void RecordCall(void* data)
{
    g_seen = *static_cast<CallData*>(data);
    ++g_seen.calls;
}

TEST_F(TaskKindsTest, CallRunsOnceOnItsOwnCopyOfTheData)
{
    CallData data;
    std::strcpy(data.text, "abc");
    g_seen = CallData{};
    ASSERT_NE(scene_->AddCallTask(RecordCall, &data, sizeof data), 0u);
    std::strcpy(data.text, "changed"); // after the call: the task keeps what it was given
    harness_.AdvanceMs(200);
    EXPECT_EQ(g_seen.calls, 1);
    EXPECT_STREQ(g_seen.text, "abc");
    EXPECT_EQ(Tasks(), 0u);

    // Data that does not fit is refused, not cut; no function, no task.
    std::vector<unsigned char> big(CallTaskParams::kDataBytes + 1, 1);
    EXPECT_EQ(scene_->AddCallTask(CountCall, big.data(), static_cast<unsigned>(big.size())), 0u);
    EXPECT_NE(scene_->AddCallTask(CountCall, big.data(), CallTaskParams::kDataBytes), 0u);
    EXPECT_EQ(scene_->AddCallTask(nullptr, &data, sizeof data), 0u);
    EXPECT_EQ(scene_->AddCallTask(CountCall, nullptr, 4), 0u);
}

TEST_F(TaskKindsTest, SoundPlaysAtItsFirstPassAndItsEndComesWhenTheSoundHasPlayed)
{
    auto* resources = harness_.Engine().Load(std::make_unique<ResourceModule>());
    const std::string wave = "RIFF....WAVE";
    resources->RegisterMemory("SndHit.wav", wave.data(), static_cast<std::uint32_t>(wave.size()));
    auto audio = std::make_shared<testsupport::FakeAudioOutput::Log>();
    ASSERT_NE(
        harness_.Engine().Load(std::make_unique<MusicModule>(std::make_unique<testsupport::FakeAudioOutput>(audio),
                                                             std::make_shared<testsupport::RecordingMidiOutput>())),
        nullptr);
    const EventRecord end = End(probe_);
    ASSERT_NE(scene_->AddSoundTask("SndHit", 1, &end), 0u);
    EXPECT_TRUE(audio->streams.empty()) << "posted: nothing plays before the update";
    harness_.NextUpdate();
    ASSERT_EQ(audio->streams.size(), 1u);
    EXPECT_EQ(audio->streams.begin()->second.starts, 1);
    EXPECT_EQ(Tasks(), 0u);
    harness_.AdvanceMs(300);
    EXPECT_EQ(Ends(probe_), 0u) << "the sound is still playing";
    audio->Finish(audio->streams.begin()->first);
    harness_.AdvanceMs(300);
    EXPECT_EQ(Ends(probe_), 1u);
    EXPECT_EQ(TaskEnds(probe_), 0u) << "the end record rides with the sound, not with the task";

    const std::string longest(31, 'a');
    EXPECT_NE(scene_->AddSoundTask(longest.c_str(), 1, nullptr), 0u);
    EXPECT_EQ(scene_->AddSoundTask(std::string(32, 'a').c_str(), 1, nullptr), 0u);
    EXPECT_EQ(scene_->AddSoundTask(nullptr, 1, nullptr), 0u);
}

TEST_F(TaskKindsTest, ASoundWithoutAMusicModuleEndsAndFreesWhatItsRecordCarries)
{
    // A text end record: its block would be lost if nobody freed it (the sanitizer run sees that).
    // 声
    const EventRecord text{probe_->GetId(), VELORIN_EVENT_TEXT, NewEventText("\xC9\xF9"), 0};
    ASSERT_NE(scene_->AddSoundTask("SndHit", 1, &text), 0u);
    harness_.AdvanceMs(100);
    EXPECT_EQ(Tasks(), 0u);
    EXPECT_EQ(harness_.Log().Count(ProbeLog::Kind::Event, probe_->GetId(), VELORIN_EVENT_TEXT), 0u);
}

TEST_F(TaskKindsTest, ASoundTasksBlockIsFreedHoweverTheTaskEnds)
{
    // Each end record carries a text block; the sanitizer run sees one that is lost.
    auto* resources = harness_.Engine().Load(std::make_unique<ResourceModule>());
    const std::string wave = "RIFF....WAVE";
    resources->RegisterMemory("SndHit.wav", wave.data(), static_cast<std::uint32_t>(wave.size()));
    auto audio = std::make_shared<testsupport::FakeAudioOutput::Log>();
    auto* music = harness_.Engine().Load(std::make_unique<MusicModule>(
        std::make_unique<testsupport::FakeAudioOutput>(audio), std::make_shared<testsupport::RecordingMidiOutput>()));
    ASSERT_NE(music, nullptr);
    const auto text = [this] { return EventRecord{probe_->GetId(), VELORIN_EVENT_TEXT, NewEventText("end"), 0}; };
    // Ended before its first pass.
    EventRecord ended = text();
    const std::uint64_t id = scene_->AddSoundTask("SndHit", 1, &ended);
    ASSERT_NE(id, 0u);
    scene_->EndTask(id);
    // A sound that is not there, and one while muted: nothing plays, so nothing will deliver them.
    EventRecord missing = text();
    ASSERT_NE(scene_->AddSoundTask("SndNone", 1, &missing), 0u);
    harness_.AdvanceMs(100);
    music->SetMuted(1);
    EventRecord muted = text();
    ASSERT_NE(scene_->AddSoundTask("SndHit", 1, &muted), 0u);
    harness_.AdvanceMs(100);
    EXPECT_TRUE(audio->streams.empty());
    EXPECT_EQ(harness_.Log().Count(ProbeLog::Kind::Event, probe_->GetId(), VELORIN_EVENT_TEXT), 0u);
    music->SetMuted(0);
    // Waiting behind a long delay when the object module goes: its scheduler drops it; and one
    // still posted, never taken in.
    scene_->BeginTaskGroup();
    scene_->AddDelayTask(60000, nullptr);
    scene_->NextTaskStage();
    EventRecord waiting = text();
    ASSERT_NE(scene_->AddSoundTask("SndHit", 1, &waiting), 0u);
    scene_->EndTaskGroup();
    harness_.AdvanceMs(100);
    EXPECT_EQ(Tasks(), 2u);
    EventRecord posted = text();
    ASSERT_NE(scene_->AddSoundTask("SndHit", 1, &posted), 0u);
    EXPECT_TRUE(audio->streams.empty());
}

TEST_F(TaskKindsTest, ARepeatRefusesARecordThatHandsOverABlock)
{
    // Each delivery would hand the receiver, which frees it, the same block.
    for (const bool data : {false, true}) {
        const EventRecord record = data ? EventRecord{probe_->GetId(), VELORIN_EVENT_DATA, NewEventData("ab", 2), 0}
                                        : EventRecord{probe_->GetId(), VELORIN_EVENT_TEXT, NewEventText("tick"), 0};
        EXPECT_EQ(scene_->AddRepeatTask(100, 3, &record), 0u);
        harness_.AdvanceMs(500);
        EXPECT_EQ(harness_.Log().Count(ProbeLog::Kind::Event, probe_->GetId(), record.code), 0u);
    }
    EXPECT_EQ(Tasks(), 0u);
}

class FrameTaskTest : public TaskKindsTest {
protected:
    FrameTaskTest()
    {
        view_ = WholeView(record_);
        sprite_ = Register(std::make_unique<SpriteObject>());
        sprite_->SetImage(&view_, true);
        sprite_->Show();
    }
    ImageRecord record_ = Animation({10, 20, 30}, 5);
    ImageView view_;
    SpriteObject* sprite_ = nullptr;
};

TEST_F(FrameTaskTest, ModesEndAsTheirArgumentsSay)
{
    struct Case {
        int mode, a, startFrame;
        unsigned interval;
        int frameBefore;
        int frameAfter; // -1: not checked
        bool ends;
    };
    const Case cases[] = {
        {0, 1, 0, 0, 0, 2, true},  // one cycle of 60 ms, then the frame before the start frame
        {0, 1, 1, 0, 0, 0, true},  // started at frame 1: ends on frame 0
        {2, 5, 0, 0, 0, 2, true},  // 5 ms, then frame 5 modulo 3
        {3, 1, 0, 0, 0, 1, true},  // shows frame 1 at once
        {4, 2, 0, 50, 0, 2, true}, // two steps of one frame
        {4, 0, 0, 50, 1, 1, true}, // no steps: done at once, the frame unchanged
        {9, 1, 0, 0, 1, 1, false}, // no such mode: nothing happens, for ever
        {0, -1, 0, 0, 0, -1, false},
    };
    for (const Case& c : cases) {
        sprite_->SetFrame(c.frameBefore);
        const EventRecord end = End(other_);
        const std::size_t endsBefore = Ends(other_);
        ASSERT_NE(scene_->AddFrameTask(sprite_, c.mode, c.a, c.startFrame, c.interval, &end), 0u) << c.mode;
        harness_.AdvanceMs(600);
        EXPECT_EQ(Tasks() == 0, c.ends) << "mode " << c.mode << " a " << c.a;
        EXPECT_EQ(Ends(other_), endsBefore + (c.ends ? 1 : 0)) << "mode " << c.mode << " a " << c.a;
        if (c.frameAfter >= 0) {
            EXPECT_EQ(sprite_->GetFrame(), c.frameAfter) << "mode " << c.mode << " a " << c.a;
        }
        scene_->EndObjectTasks(sprite_->GetId());
        harness_.NextUpdate();
    }
}

TEST_F(FrameTaskTest, ModeOnePlaysTheDurationsOfItsFramesFromTheCurrentOne)
{
    sprite_->SetFrame(1);
    scene_->AddFrameTask(sprite_, 1, 2, 1, 0, nullptr); // frames 1 and 2: 50 ms
    harness_.NextUpdate();
    const std::uint32_t start = Now();
    RunToEnd();
    EXPECT_GE(Now() - start, 45u);
    EXPECT_LE(Now() - start, 90u);
    // A sprite without a valid image ends its animation at once.
    SpriteObject* empty = Register(std::make_unique<SpriteObject>());
    scene_->AddFrameTask(empty, 0, -1, 0, 0, nullptr);
    harness_.NextUpdate();
    EXPECT_EQ(Tasks(), 0u);
    EXPECT_EQ(scene_->AddFrameTask(nullptr, 0, 1, 0, 0, nullptr), 0u);
}

// An engine ticked only at the scheduler's due times must show the same frames at about the same
// times as one that ticks every 5 ms: a due time too late stalls the animation.
TEST_F(FrameTaskTest, AnEngineTickedOnlyWhenATaskIsDueShowsTheFramesAtTheirTimes)
{
    // Frames longer than the task's least interval, so that neither run skips one.
    ImageRecord slow = Animation({60, 90, 120}, 6);
    ImageView slowView = WholeView(slow);
    SpriteObject* sprite = Register(std::make_unique<SpriteObject>());
    sprite->SetImage(&slowView, true);
    sprite->Show();
    struct Change {
        int frame;
        std::uint32_t at;
    };
    struct Case {
        int mode, a, startFrame;
    };
    const Case cases[] = {{0, -1, 0}, {0, 2, 1}, {1, 2, 0}, {2, 500, 0}};
    for (const Case& c : cases) {
        std::vector<Change> seen[2];
        for (const bool sleeping : {false, true}) {
            sprite->SetFrame(0);
            harness_.NextUpdate();
            const std::uint32_t start = Now();
            ASSERT_NE(scene_->AddFrameTask(sprite, c.mode, c.a, c.startFrame, 0, nullptr), 0u);
            harness_.NextUpdate();
            int last = sprite->GetFrame();
            while (Now() - start < 1000) {
                if (!sleeping) {
                    harness_.AdvanceMs(HeadlessEngine::kTickMs);
                } else {
                    const std::uint32_t due = harness_.Objects().NextUpdateIn(Now());
                    harness_.Engine().Clock().Advance(std::min<std::uint32_t>(due, 1000));
                    harness_.Core().RunTick();
                }
                if (sprite->GetFrame() != last) {
                    last = sprite->GetFrame();
                    seen[sleeping ? 1 : 0].push_back(Change{last, Now() - start});
                }
            }
            scene_->EndObjectTasks(sprite->GetId());
            harness_.NextUpdate();
        }
        // The always ticking run may see its last change after the span, where the other saw it in.
        ASSERT_GE(seen[1].size(), seen[0].size()) << "mode " << c.mode << " a " << c.a;
        ASSERT_LE(seen[1].size(), seen[0].size() + 1) << "mode " << c.mode << " a " << c.a;
        for (std::size_t i = 0; i < seen[0].size(); ++i) {
            EXPECT_EQ(seen[1][i].frame, seen[0][i].frame) << "mode " << c.mode << " change " << i;
            // Each run sees a change at its first call after it: up to the task's least interval (30 ms)
            // and one update (15 ms) apart.
            EXPECT_LE(seen[1][i].at, seen[0][i].at + 45) << "mode " << c.mode << " change " << i;
            EXPECT_GE(seen[1][i].at + 45, seen[0][i].at) << "mode " << c.mode << " change " << i;
        }
    }
}

TEST_F(TaskKindsTest, FlipNarrowsTheSpriteSwapsItsFacesAt90DegreesAndWidensAgain)
{
    ImageRecord front = Animation({0}, 11, 100, 140);
    ImageRecord back = Animation({0}, 12, 100, 140);
    ImageView frontView = WholeView(front);
    ImageView backView = WholeView(back);
    FlipSprite* card = Register(std::make_unique<FlipSprite>());
    card->SetImage(&frontView, false);
    card->SetSize(100, 140);
    card->steps.clear();
    const EventRecord end = End(probe_);
    ASSERT_NE(scene_->AddFlipTask(card, 10, 180, &backView, 30, &end), 0u);
    RunToEnd();
    ASSERT_EQ(card->steps.size(), 18u);
    EXPECT_EQ(card->steps[0], std::make_pair(100.0, static_cast<const ImageRecord*>(&front)));
    for (int i = 1; i < 18; ++i) {
        const int degrees = i * 10;
        const double expected = 100.0 * std::fabs(std::cos(degrees * 3.14159274 / 180.0));
        EXPECT_NEAR(card->steps[i].first, expected, 1e-6) << degrees << " degrees";
        // The faces change where the cosine turns negative: at 90 degrees itself.
        EXPECT_EQ(card->steps[i].second, degrees < 90 ? &front : &back) << degrees << " degrees";
    }
    EXPECT_LT(card->steps[9].first, 1e-3);
    EXPECT_NEAR(card->GetWidth(), 98.48, 0.01);
    EXPECT_EQ(card->GetHeight(), 140);
    EXPECT_EQ(card->GetDrawImage()->GetRecord(), &back);
    EXPECT_EQ(Ends(probe_), 1u);
    EXPECT_EQ(scene_->AddFlipTask(nullptr, 10, 180, &backView, 30, nullptr), 0u);
}

} // namespace
