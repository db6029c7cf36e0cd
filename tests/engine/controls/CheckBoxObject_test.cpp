/*
 * Checks how a two-frame check box changes state, which frame it shows and which record it sends.
 * Presses come from scripted input, or a test calls SetState and Toggle directly; the box then
 * notifies a probe whose hook stores the code and the state read back from the box at that moment.
 * The two lists grow side by side over a whole test, so they show both what was sent and whether
 * the state had changed before the sending.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/controls/CheckBoxObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/SpriteObject.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

constexpr int kOn = 80000301;
constexpr int kOff = 80000302;

// A shown check box at (100, 100) from a two-frame skin, its records going to a probe that notes
// the code of each record and the state the box had when it came.
class CheckBoxTest : public ::testing::Test {
protected:
    CheckBoxTest()
    {
        scene.AddSkin("Check", 16, 16, {0x000000, 0xFFFFFF});
        receiver = scene.AddProbe();
        // The hook reads box, which stays null until the first Make returns, so nothing may be
        // sent while that box is being made. It also reads box when another check box is the
        // sender.
        receiver->SetHook([this](ProbeObject&, EventRecord& record) {
            received.push_back(record.code);
            statesSeen.push_back(box->GetState());
            return 1;
        });
        box = Make(0);
    }
    CheckBoxObject* Make(int state)
    {
        CheckBoxObject* made = scene.Add<CheckBoxObject>();
        const ImageView image = scene.Image("Check");
        EXPECT_EQ(made->Create(&image, state), state);
        const EventRecord on{receiver->GetId(), kOn, 0, 0};
        const EventRecord off{receiver->GetId(), kOff, 0, 0};
        made->SetOnNotify(&on);
        made->SetOffNotify(&off);
        made->SetPos(100, 100);
        made->Show();
        made->Invalidate();
        return made;
    }
    // A full click, press and release, delivered in one update. The pointer is moved first so that
    // the box is under it.
    void Press()
    {
        scene.User().Move(100, 100);
        scene.User().Click(100, 100);
        scene.NextUpdate();
    }
    int Frame() { return box->GetBody()->GetFrame(); }

    ControlScene scene;
    ProbeObject* receiver = nullptr;
    CheckBoxObject* box = nullptr;
    std::vector<int> received;
    std::vector<int> statesSeen;
};

TEST_F(CheckBoxTest, EachPressFlipsTheBoxAndSendsTheRecordOfItsNewState)
{
    struct Step {
        std::string name;
        std::function<void()> act;
        int state, frame;
        std::vector<int> received;
    };
    // The received column is the whole history, not the news of a step. Setting 1 while already at
    // 1 sends again, and state 2 shows frame 1 and uses the on-record; a press at 2 leaves state
    // and history as they were until SetState(0) ends it.
    const std::vector<Step> steps = {
        {"made off: nothing sent", [] {}, 0, 0, {}},
        {"press: on", [&] { Press(); }, 1, 1, {kOn}},
        {"press: off", [&] { Press(); }, 0, 0, {kOn, kOff}},
        {"press: on again", [&] { Press(); }, 1, 1, {kOn, kOff, kOn}},
        {"set on while on: sent again", [&] { box->SetState(1); }, 1, 1, {kOn, kOff, kOn, kOn}},
        {"set 2: shown on, the on-record", [&] { box->SetState(2); }, 2, 1, {kOn, kOff, kOn, kOn, kOn}},
        {"presses do nothing at 2", [&] { Press(); }, 2, 1, {kOn, kOff, kOn, kOn, kOn}},
        {"set off", [&] { box->SetState(0); }, 0, 0, {kOn, kOff, kOn, kOn, kOn, kOff}},
        {"a press works again", [&] { Press(); }, 1, 1, {kOn, kOff, kOn, kOn, kOn, kOff, kOn}},
    };
    for (const Step& step : steps) {
        step.act();
        EXPECT_EQ(box->GetState(), step.state) << step.name;
        EXPECT_EQ(Frame(), step.frame) << step.name;
        EXPECT_EQ(received, step.received) << step.name;
    }
    // One entry for each of the seven records, with 2 for the SetState(2) call, where the code
    // alone could not tell it from 1.
    EXPECT_EQ(statesSeen, (std::vector<int>{1, 0, 1, 1, 2, 0, 1})) << "the receiver sees the new state";
    EXPECT_EQ(box->GetType(), 6);
}

TEST_F(CheckBoxTest, ABoxMadeOnShowsItWithoutSendingAndARecordWithoutTargetOrCodeIsNotSent)
{
    // Lies exactly over the fixture's box, which is harmless as long as this test uses no pointer
    // input.
    CheckBoxObject* on = Make(1);
    EXPECT_EQ(on->GetBody()->GetFrame(), 1);
    EXPECT_TRUE(received.empty());
    const EventRecord noTarget{0, kOn, 0, 0};
    const EventRecord noCode{receiver->GetId(), 0, 0, 0};
    box->SetOnNotify(&noTarget);
    box->SetOffNotify(&noCode);
    // Two toggles go 0 to 1 to 0, so the record without a target and the one without a code each
    // get their turn.
    box->Toggle();
    box->Toggle();
    EXPECT_EQ(box->GetState(), 0);
    EXPECT_TRUE(received.empty());
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event), 0u);
}

TEST_F(CheckBoxTest, TheBodyIsTopmostAndTakesThePressNotTheClick)
{
    EXPECT_EQ(box->GetBody()->GetLayer(), kTopmostLayer);
    scene.User().Move(100, 100);
    scene.User().LeftDown(100, 100);
    // The press gets an update of its own; with the release in the same update the checks could
    // not tell which of the two flipped the box.
    scene.NextUpdate();
    EXPECT_EQ(box->GetState(), 1) << "flipped on the press";
    scene.User().LeftUp(100, 100);
    scene.NextUpdate();
    EXPECT_EQ(box->GetState(), 1) << "the click does not flip it back";
}

} // namespace
