/*
 * Drives a real button through scripted pointer and key input in a headless scene and checks its
 * frame, its sounds and the records it sends. The fixture registers the skin and sounds, makes a
 * probe as the receiver, then makes a button that notifies that probe. Many tests hand Run a table
 * of steps: an action posts input or calls the button, one update delivers it, and the frame, the
 * running total of records and the newly started sounds are compared. Other tests read pixels,
 * cursors, z order or object lifetime straight from the scene.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "platform/Cursor.h"
#include "platform/WinMessages.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

constexpr int kCommand = 80000126;
// The skin's frames: normal, hover, pressed, disabled.
const std::vector<std::uint32_t> kFrames = {0x102030, 0x405060, 0x708090, 0xA0B0C0};

// A shown 40 x 20 button at (100, 100) whose clicks go to a probe, with the three sounds set.
class ButtonTest : public ::testing::Test {
protected:
    // The order matters: Make looks the skin up by name and puts the receiver's id into the notify
    // record, so the skin, the sounds and the probe must exist before the first button.
    ButtonTest()
    {
        scene.AddSkin("BtnTest", 40, 20, kFrames);
        // SndSpare is registered but Make gives it to no slot, so it can turn up in the log only
        // if a test sets it and a reaction then plays it.
        for (const char* sound : {"SndLeave", "SndTouchButton", "SndHitButton", "SndSpare"}) {
            scene.AddSound(sound);
        }
        receiver = scene.AddProbe();
        button = Make(0);
    }

    // The position is the centre of the body: at (100, 100) the 40 x 20 skin covers x 80 to 119
    // and y 90 to 109. Tests that add a second button place it clear of that area, so that the
    // pointer meets one button at a time.
    ButtonObject* Make(std::uint32_t flags, const char* skin = "BtnTest", double x = 100, double y = 100)
    {
        ButtonObject* made = scene.Add<ButtonObject>();
        const ImageView image = scene.Image(skin);
        const EventRecord notify{receiver->GetId(), kCommand, 5, 6};
        made->Create(&image, &notify, flags, 4);
        made->SetPos(x, y);
        made->Show();
        made->SetSound(ButtonObject::kSoundLeave, "SndLeave");
        made->SetSound(ButtonObject::kSoundEnter, "SndTouchButton");
        made->SetSound(ButtonObject::kSoundPress, "SndHitButton");
        made->Invalidate();
        return made;
    }
    // A running total since the scene was made, not a count per step. Buttons from Make share this
    // receiver and code, so records from two of them add up here.
    std::size_t Notified() { return scene.Log().Count(ProbeLog::Kind::Event, receiver->GetId(), kCommand); }
    // The sounds started since the last call.
    std::vector<std::string> NewSounds()
    {
        const std::vector<std::string> all = scene.SoundsPlayed();
        // The scene's list only grows, so the new sounds are those past the count seen last time:
        // after an enter and a press the list has two names, one was seen, and the result is the
        // press sound. EndSounds must not be called between two calls, because it empties the list
        // and soundsSeen would then point past its end.
        std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(soundsSeen), all.end());
        soundsSeen = all.size();
        return fresh;
    }

    struct Step {
        std::string name;
        std::function<void()> act;
        int frame;
        std::size_t notified; // records received so far
        std::vector<std::string> sounds;
    };
    // Input is only posted by the action, so the update has to come before the checks. NewSounds
    // moves its mark forward and is therefore called once per step; a sound started before Run
    // would count against the first step.
    void Run(const std::vector<Step>& steps, ButtonObject* under)
    {
        for (const Step& step : steps) {
            step.act();
            scene.NextUpdate();
            EXPECT_EQ(under->GetFrame(), step.frame) << step.name;
            EXPECT_EQ(Notified(), step.notified) << step.name;
            EXPECT_EQ(NewSounds(), step.sounds) << step.name;
        }
    }

    ControlScene scene;
    ProbeObject* receiver = nullptr;
    ButtonObject* button = nullptr;
    std::size_t soundsSeen = 0;
};

TEST_F(ButtonTest, ThePointerDrivesTheFramesSoundsAndTheRecordOnTheClick)
{
    ScriptedInput& user = scene.User();
    // The point (95, 95) is still on the body and (300, 250) is off it. While the button is held
    // down, dragging off keeps frame 2 and plays nothing; the leave reaction waits for the
    // release, which is why frame 0 and the leave sound arrive together in the last step.
    Run(
        {
            {"enter", [&] { user.Move(100, 100); }, 1, 0, {"SndTouchButton"}},
            {"press", [&] { user.LeftDown(100, 100); }, 2, 0, {"SndHitButton"}},
            {"release on it: a click", [&] { user.LeftUp(101, 101); }, 1, 1, {}},
            {"leave", [&] { user.Move(300, 250); }, 0, 1, {"SndLeave"}},
            {"enter again", [&] { user.Move(95, 95); }, 1, 1, {"SndTouchButton"}},
            {"press", [&] { user.LeftDown(95, 95); }, 2, 1, {"SndHitButton"}},
            {"drag away while held", [&] { user.Move(300, 250); }, 2, 1, {}},
            {"release outside: no click, then it leaves", [&] { user.LeftUp(300, 250); }, 0, 1, {"SndLeave"}},
        },
        button);
    const auto got = scene.Log().Of(ProbeLog::Kind::Event, receiver->GetId(), kCommand);
    ASSERT_EQ(got.size(), 1u);
    // Compares the whole record, so the two extra values given in Make, 5 and 6, must arrive
    // unchanged along with the target and the code.
    EXPECT_EQ(got[0].record, (EventRecord{receiver->GetId(), kCommand, 5, 6}));
}

TEST_F(ButtonTest, NotifyOnPressSendsOnThePressOnlyAndTheModeCanBeCleared)
{
    ScriptedInput& user = scene.User();
    button->SetNotifyOnPress();
    // The totals show which half of the click sends: the first press brings 1 and its release
    // leaves it there, while after clearing the press leaves 1 and the release brings 2. Frames
    // and sounds are the same in both modes.
    Run(
        {
            {"enter", [&] { user.Move(100, 100); }, 1, 0, {"SndTouchButton"}},
            {"press sends", [&] { user.LeftDown(100, 100); }, 2, 1, {"SndHitButton"}},
            {"the click does not", [&] { user.LeftUp(100, 100); }, 1, 1, {}},
            {"cleared: the press does not",
             [&] {
                 button->ClearNotifyOnPress();
                 user.LeftDown(100, 100);
             },
             2,
             1,
             {"SndHitButton"}},
            {"and the click does", [&] { user.LeftUp(100, 100); }, 1, 2, {}},
        },
        button);
}

TEST_F(ButtonTest, AHeldButtonIgnoresEnteringAndLeavingButStillTakesPressesAndClicks)
{
    ScriptedInput& user = scene.User();
    // Holding shows frame 2 without a sound. A click still puts frame 1 over it although the
    // button stays held, and the following leave does not correct that; SetHeld(false) then
    // chooses the frame from where the pointer is, 0 away from the body and 1 on it.
    Run(
        {
            {"held", [&] { button->SetHeld(true); }, 2, 0, {}},
            {"enter changes nothing", [&] { user.Move(100, 100); }, 2, 0, {}},
            {"press", [&] { user.LeftDown(100, 100); }, 2, 0, {"SndHitButton"}},
            {"click shows hover and sends", [&] { user.LeftUp(100, 100); }, 1, 1, {}},
            {"leave changes nothing", [&] { user.Move(300, 250); }, 1, 1, {}},
            {"released away from the pointer", [&] { button->SetHeld(false); }, 0, 1, {}},
            {"held again, released under the pointer",
             [&] {
                 button->SetHeld(true);
                 user.Move(100, 100);
                 // Delivers the move while the button is still held, so that the release finds the
                 // pointer already on the body and has to choose frame 1.
                 scene.NextUpdate();
                 button->SetHeld(false);
             },
             1,
             1,
             {}},
        },
        button);
    EXPECT_FALSE(button->IsHeld());
}

TEST_F(ButtonTest, TheReceiverRunsBeforeTheClickReturnsAndItsChangeStands)
{
    // The hook changes the button from inside its own notification. The final frame is 2 only if
    // the click sets frame 1 before it sends the record; in the opposite order the click would
    // overwrite what the receiver did.
    receiver->SetHook([&](ProbeObject&, EventRecord&) {
        button->SetHeld(true);
        return 1;
    });
    scene.User().Move(100, 100);
    scene.User().Click(100, 100);
    scene.NextUpdate();
    EXPECT_EQ(Notified(), 1u);
    EXPECT_EQ(button->GetFrame(), 2) << "the receiver held it after the click showed frame 1";
}

TEST_F(ButtonTest, DisablingShowsFrameThreeAndStopsInputEnablingComesBackUnderThePointer)
{
    ScriptedInput& user = scene.User();
    Run(
        {
            {"disabled", [&] { button->EnableAndNotify(false); }, 3, 0, {}},
            {"not picked: no hover, no click",
             [&] {
                 user.Move(100, 100);
                 user.Click(100, 100);
             },
             3,
             0,
             {}},
            {"enabled away from the pointer",
             [&] {
                 user.Move(300, 250);
                 // The move away must be delivered before the button is enabled, because enabling
                 // picks frame 0 or 1 by the pointer's place.
                 scene.NextUpdate();
                 button->EnableAndNotify(true);
             },
             0,
             0,
             {}},
            {"enter", [&] { user.Move(100, 100); }, 1, 0, {"SndTouchButton"}},
            {"disabled and enabled again under the pointer",
             [&] {
                 // With no update between the two calls the pointer does not leave or enter, so
                 // frame 1 comes back without a hover sound.
                 button->EnableAndNotify(false);
                 button->EnableAndNotify(true);
             },
             1,
             0,
             {}},
        },
        button);
    EXPECT_TRUE(button->IsEnabled());

    button->EnableAndNotify(false);
    button->OnClick(); // called directly: no enabled check
    EXPECT_EQ(button->GetFrame(), 1);
    // The first record of this test: the earlier steps sent none, and the direct call both sends
    // one and replaces the disabled frame 3 with frame 1.
    EXPECT_EQ(Notified(), 1u);
}

TEST_F(ButtonTest, EnterClicksOnlyAFocusedEnabledButtonMadeForIt)
{
    ScriptedInput& user = scene.User();
    // Stands at x 180 to 219, apart from the fixture's button. The pointer is not moved in this
    // test, so the frame 1 seen after Enter comes from the click itself and not from hovering.
    ButtonObject* keyed = Make(ButtonObject::kEnterKey, "BtnTest", 200, 100);
    EXPECT_TRUE(keyed->IsFocusable());
    Run(
        {
            {"unfocused: Enter does nothing", [&] { user.Key(VK_RETURN); }, 0, 0, {}},
            {"focused: Enter clicks",
             [&] {
                 scene.Root().SetFocus(keyed->GetId());
                 user.Key(VK_RETURN);
             },
             1,
             1,
             {}},
            {"another key does nothing", [&] { user.Key('A'); }, 1, 1, {}},
            {"disabled: Enter does nothing",
             [&] {
                 // SetEnabled leaves the frame alone, so it stays 1 here, whereas
                 // EnableAndNotify(false) shows frame 3.
                 keyed->SetEnabled(false);
                 user.Key(VK_RETURN);
             },
             1,
             1,
             {}},
        },
        keyed);
    scene.Root().SetFocus(button->GetId()); // not focusable: the focus goes nowhere
    // Enabled again so that the lost focus is the one thing left that can stop Enter from
    // clicking.
    keyed->SetEnabled(true);
    user.Key(VK_RETURN);
    scene.NextUpdate();
    EXPECT_EQ(Notified(), 1u);
}

TEST_F(ButtonTest, AClickOnATransparentPartOfThePixelExactSkinIsIgnored)
{
    scene.AddSkin("BtnHalf", 40, 20, kFrames, true);
    // The skin's columns 20 to 39 are transparent. Centred on x 200, the body starts at 180, so
    // the click at 185 hits opaque column 5 and the one at 210 falls on transparent column 30,
    // inside the rectangle but not on the button.
    ButtonObject* half = Make(0, "BtnHalf", 200, 200); // opaque from x 180 to 199
    scene.User().Move(185, 200);
    scene.User().Click(185, 200);
    scene.NextUpdate();
    EXPECT_EQ(Notified(), 1u);
    scene.User().Move(210, 200); // transparent: the pointer leaves the body
    scene.User().Click(210, 200);
    scene.NextUpdate();
    EXPECT_EQ(Notified(), 1u);
    EXPECT_EQ(half->GetFrame(), 0);
}

TEST_F(ButtonTest, ASingleFrameSkinShowsItsOneFrameInEveryState)
{
    scene.AddSkin("BtnOne", 40, 20, {0x00C000});
    ButtonObject* one = Make(0, "BtnOne", 200, 200);
    // Hovering, pressing and disabling ask for frames 1, 2 and 3, which this skin lacks. The drawn
    // pixel is checked because the frame number would not tell whether the picture is still there.
    for (const auto& act : std::vector<std::function<void()>>{[&] { scene.User().Move(200, 200); },
                                                              [&] { scene.User().LeftDown(200, 200); },
                                                              [&] { one->EnableAndNotify(false); }}) {
        act();
        scene.NextUpdate();
        scene.Redraw();
        EXPECT_EQ(scene.PixelAt(200, 200), 0x00C000u);
    }
}

TEST_F(ButtonTest, TheBodyIsDrawnInFrontOfAPanelMadeLater)
{
    CanvasObject* panel = scene.Root().CreateCanvas(200, 200, RGB(0, 0, 255));
    panel->SetPos(100, 100);
    panel->Show();
    panel->Invalidate();
    // Guards the premise: the panel has the higher z, so plain z order would not put the button in
    // front. The panel covers 0 to 199 both ways, which makes (150, 100) a point of the panel
    // beside the button.
    ASSERT_GT(panel->GetZ(), button->GetZ());
    scene.Redraw();
    EXPECT_EQ(scene.PixelAt(100, 100), kFrames[0]);
    EXPECT_EQ(scene.PixelAt(150, 100), 0x0000FFu);
    scene.User().Move(100, 100);
    scene.NextUpdate();
    EXPECT_EQ(button->GetFrame(), 1) << "and picked in front of it";
}

TEST_F(ButtonTest, TheHandCursorGoesToTheCursorObjectOrElseToTheSystemCursors)
{
    button->SetUseHandCursor(1);
    const auto [on, off] = scene.CursorsOnAndOff(100, 100, 300, 250);
    EXPECT_EQ(on, LoadCursor(IDC_HAND));
    EXPECT_EQ(off, LoadCursor(IDC_ARROW));

    ProbeObject* cursor = scene.AddProbe();
    // From here an object with this name exists, and the button sends it the hand and arrow codes.
    // The moves on and off get an update each, so that both changes are delivered and in that
    // order.
    cursor->SetName("object_cursor");
    scene.User().Move(100, 100);
    scene.NextUpdate();
    scene.User().Move(300, 250);
    scene.NextUpdate();
    const auto got = scene.Log().Of(ProbeLog::Kind::Event, cursor->GetId());
    std::vector<int> codes;
    for (const auto& entry : got) {
        codes.push_back(entry.record.code);
    }
    // The input module asks the cursor object to set the cursor too (SET_CURSOR) once it exists.
    std::erase(codes, VELORIN_EVENT_SET_CURSOR);
    EXPECT_EQ(codes, (std::vector<int>{VELORIN_EVENT_CURSOR_HAND, VELORIN_EVENT_CURSOR_ARROW}));
}

TEST_F(ButtonTest, SoundsOutsideTheTableAreIgnoredAndTheFourthIsPlayedByNoReaction)
{
    // The table has slots 0 to 3. Indexes -1, 4 and 1000000 must change nothing, and slot 3 is
    // valid but unused by the reactions below, so the three usual sounds are expected and SndSpare
    // is not.
    button->SetSound(-1, "SndSpare");
    button->SetSound(4, "SndSpare");
    button->SetSound(1000000, "SndSpare");
    button->SetSound(3, "SndSpare");
    ScriptedInput& user = scene.User();
    Run(
        {
            {"enter", [&] { user.Move(100, 100); }, 1, 0, {"SndTouchButton"}},
            {"click", [&] { user.Click(100, 100); }, 1, 1, {"SndHitButton"}},
            {"leave", [&] { user.Move(300, 250); }, 0, 1, {"SndLeave"}},
        },
        button);
}

TEST_F(ButtonTest, TheCaptionIsOneTransparentCanvasOverTheBodyThatMovesWithIt)
{
    CanvasObject* caption = button->GetCaptionCanvas();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(button->GetCaptionCanvas(), caption);
    EXPECT_EQ(caption->GetCanvasWidth(), 40);
    EXPECT_EQ(caption->GetCanvasHeight(), 20);
    EXPECT_GT(caption->GetZ(), button->GetBody()->GetZ());
    // Stub glyphs are solid boxes: "ab" at size 8 is 8 x 8 of ink centred on (20, 10), so the
    // canvas's pixels 16 to 23 across and 6 to 13 down.
    button->SetCaption("ab", RGB(255, 255, 255), 8);
    button->MoveBy(50, 20); // the body's top-left corner goes to (130, 110)
    EXPECT_EQ(caption->GetX(), 150);
    scene.Redraw();
    // The ink's corners in window points: 130 + 16 = 146 and 110 + 6 = 116, up to 130 + 23 = 153
    // and 110 + 13 = 123. The points one pixel outside must show the body's colour, which proves
    // the rest of the canvas transparent.
    EXPECT_EQ(scene.PixelAt(146, 116), 0xFFFFFFu);
    EXPECT_EQ(scene.PixelAt(153, 123), 0xFFFFFFu);
    EXPECT_EQ(scene.PixelAt(145, 116), kFrames[0]);
    EXPECT_EQ(scene.PixelAt(154, 123), kFrames[0]);
    EXPECT_EQ(scene.PixelAt(146, 115), kFrames[0]);

    // The id is taken first because the caption pointer dangles once the button is deleted;
    // looking up the id is how its removal can still be observed.
    const int captionId = caption->GetId();
    scene.Objects().DeleteObject(button->GetId());
    EXPECT_EQ(scene.Objects().GetObject(captionId), nullptr) << "deleted with the button through the body";
}

TEST_F(ButtonTest, ACreatedButtonWithoutARecordOnlyChangesFrames)
{
    ButtonObject* silent = scene.Add<ButtonObject>();
    const ImageView image = scene.Image("BtnTest");
    silent->Create(&image, nullptr, 0, 4);
    silent->SetPos(200, 200);
    silent->Show();
    silent->Invalidate();
    scene.User().Move(200, 200);
    scene.User().Click(200, 200);
    scene.NextUpdate();
    EXPECT_EQ(silent->GetFrame(), 1);
    // Counts events of every target and code, so a record sent anywhere in the scene's log would
    // fail this, not just one to the receiver.
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event), 0u);
    EXPECT_EQ(silent->GetType(), 8);
}

} // namespace
