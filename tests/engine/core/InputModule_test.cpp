/*
 * Feeds scripted window input to InputModule and checks which event codes reach which objects. A
 * script call changes the module's state at once and posts records to FakeObjectModule, which
 * stores them when it updates. So State() can be read straight after a call, but codes need engine
 * time first. Delivered codes pile up until a test clears them. Used records go back to the input
 * module by message, and its slower update frees them; that same update also handles hovering,
 * modal and focus checks, and the pointer entering or leaving the window.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputModule.h"
#include "tests/engine/core/FakeObjectModule.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ScriptedInput.h"

namespace {

using Codes = std::vector<std::int32_t>;

class FakeHost : public InputHost {
public:
    bool inside = false;
    int count = 0;
    std::vector<CursorHandle> cursors;

    bool IsPointerInWindow() override { return inside; }
    // Like the Win32 function of the same name, it moves a counter by one and returns the new
    // value; the cursor shows while the counter is 0 or more. Tests therefore check its sign and
    // not an exact number.
    int ShowCursor(bool show) override { return show ? ++count : --count; }
    void SetCursor(CursorHandle cursor) override { cursors.push_back(cursor); }
};

class InputModuleTest : public ::testing::Test {
protected:
    HeadlessEngine engine;
    // The engine takes ownership of both modules and hands back plain pointers, so engine must be
    // declared first, and script, which refers to the input module, last.
    FakeObjectModule* objects = engine.Load(std::make_unique<FakeObjectModule>(), true, false);
    InputModule* input = engine.Load(std::make_unique<InputModule>(), true, true);
    ScriptedInput script{*input};
    std::int32_t listener = 0;

    // A listener object that subscribes to codes; it lies outside every view point.
    void Listen(std::initializer_list<std::int32_t> codes)
    {
        listener = objects->Add(RECT{}, codes);
        input->SetListener(listener);
    }
    // Lets the object module deliver what was posted (it updates every 15 ms).
    void Deliver() { engine.AdvanceMs(15); }
    // Asking for codes also moves the clock on by 15 ms. Tests of hovering or of double clicks
    // have to count that time in. The result holds everything since delivered was last cleared,
    // not just the newest codes.
    Codes CodesFor(std::int32_t id)
    {
        Deliver();
        return objects->CodesFor(id);
    }
};

TEST_F(InputModuleTest, ClickOnAButtonAndReleaseOutside)
{
    const auto button = objects->Add(RECT{10, 10, 50, 50},
                                     {VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_UP, VELORIN_EVENT_CLICK,
                                      VELORIN_EVENT_CLICK_DONE, VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE});
    Listen({VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_UP, VELORIN_EVENT_CLICK_DONE, VELORIN_EVENT_CLICK});
    script.Move(20, 20);
    script.Click(20, 20);
    EXPECT_EQ((Codes{VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_UP,
                     VELORIN_EVENT_CLICK, VELORIN_EVENT_CLICK_DONE}),
              CodesFor(button));
    // The listener subscribes to CLICK as well but does not get it: the click goes to the object
    // under the pointer, while the listener hears of the press, the release and the finished
    // click.
    EXPECT_EQ((Codes{VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_UP, VELORIN_EVENT_CLICK_DONE}),
              CodesFor(listener));
    const auto* down = objects->Last(button, VELORIN_EVENT_LBUTTON_DOWN);
    ASSERT_TRUE(down != nullptr && down->hasSnapshot);
    EXPECT_EQ(20, down->snapshot.x);
    EXPECT_EQ(button, down->snapshot.pointed);
    // The snapshot is a copy taken when the event was raised. By the time of delivery the button
    // is up again, yet the copy still shows it held.
    EXPECT_NE(0u, down->snapshot.flags & InputState::kLeftHeld);

    objects->delivered.clear();
    script.LeftDown(20, 20);
    // While the button is held the pointer's object does not change, so MOUSE_LEAVE comes after
    // LBUTTON_UP and not with this move.
    script.Move(100, 100);
    script.LeftUp(100, 100);
    EXPECT_EQ((Codes{VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_UP, VELORIN_EVENT_MOUSE_LEAVE}),
              CodesFor(button))
        << "released outside: no click; the release re-evaluates the pointed object";
    EXPECT_EQ(0, input->State().pointed);
}

TEST_F(InputModuleTest, RightClickOnAnObjectAndReleaseOutside)
{
    const auto target =
        objects->Add(RECT{10, 10, 50, 50}, {VELORIN_EVENT_RBUTTON_DOWN, VELORIN_EVENT_RBUTTON_UP, VELORIN_EVENT_RCLICK,
                                            VELORIN_EVENT_CLICK, VELORIN_EVENT_CLICK_DONE});
    Listen({VELORIN_EVENT_RBUTTON_DOWN, VELORIN_EVENT_RBUTTON_UP, VELORIN_EVENT_RCLICK, VELORIN_EVENT_CLICK_DONE});
    script.Move(20, 20);
    script.RightDown(20, 20);
    EXPECT_NE(0u, input->State().flags & InputState::kRightHeld);
    script.RightUp(20, 20);
    EXPECT_EQ(0u, input->State().flags & InputState::kRightHeld);
    // The target also subscribes to CLICK and does not receive it. A right click has its own code,
    // RCLICK, but ends with the same CLICK_DONE as a left one.
    EXPECT_EQ(
        (Codes{VELORIN_EVENT_RBUTTON_DOWN, VELORIN_EVENT_RBUTTON_UP, VELORIN_EVENT_RCLICK, VELORIN_EVENT_CLICK_DONE}),
        CodesFor(target));
    EXPECT_EQ((Codes{VELORIN_EVENT_RBUTTON_DOWN, VELORIN_EVENT_RBUTTON_UP, VELORIN_EVENT_CLICK_DONE}),
              CodesFor(listener));

    objects->delivered.clear();
    script.RightDown(20, 20);
    script.RightUp(100, 100);
    EXPECT_EQ((Codes{VELORIN_EVENT_RBUTTON_DOWN, VELORIN_EVENT_RBUTTON_UP}), CodesFor(target))
        << "released outside: no click";
}

TEST(InputModuleDoubleClickTest, NeedsAnArmedClickAtTheSamePointInTime)
{
    struct Case {
        const char* what;
        int secondX;
        bool subscribesDouble;
        std::uint32_t waitMs;
        Codes expected;
    };
    // Each case makes three clicks: at x = 20, at secondX after waitMs, and at x = 20 again. A
    // double click uses up the armed click, so the third press is single. One pixel apart, 20, 21
    // and 20 never match their predecessor. After 600 ms the second press is too late but arms
    // again, and the third, which follows at once, completes the pair.
    const Case cases[] = {
        {"same point", 20, true, 0, {VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_DBLCLICK, VELORIN_EVENT_LBUTTON_DOWN}},
        {"no double-click subscription",
         20,
         false,
         0,
         {VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_DOWN}},
        {"one pixel apart",
         21,
         true,
         0,
         {VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_DOWN}},
        {"too slow: the second arms anew",
         20,
         true,
         600,
         {VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_DBLCLICK}},
    };
    for (const Case& c : cases) {
        // A new engine for each case, because an armed click left by the previous case could turn
        // the first press into a double click.
        HeadlessEngine e;
        auto* objs = e.Load(std::make_unique<FakeObjectModule>(), true, false);
        auto* in = e.Load(std::make_unique<InputModule>(), true, true);
        ScriptedInput s(*in);
        const auto target = objs->Add(RECT{0, 0, 100, 100}, {VELORIN_EVENT_LBUTTON_DOWN});
        // Without this subscription the second press must arrive as a plain LBUTTON_DOWN;
        // otherwise the object would lose a press it asked for.
        if (c.subscribesDouble) {
            objs->Subscribe(target, VELORIN_EVENT_DBLCLICK);
        }
        s.Move(20, 20);
        s.Click(20, 20);
        e.AdvanceMs(c.waitMs);
        s.Move(c.secondX, 20);
        s.Click(c.secondX, 20);
        s.Move(20, 20);
        s.Click(20, 20); // after a double click the third down is a single one
        e.AdvanceMs(15);
        EXPECT_EQ(c.expected, objs->CodesFor(target)) << c.what;
    }
}

TEST_F(InputModuleTest, FirstClickAtTheOriginIsNoDoubleClick)
{
    Listen({VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_DBLCLICK});
    // Pressed at (0, 0) and time 0, where zeroed click data would look like an earlier click at
    // the same point. An armed click has to exist as well as match.
    script.LeftDown(0, 0);
    EXPECT_EQ((Codes{VELORIN_EVENT_LBUTTON_DOWN}), CodesFor(listener));
}

TEST_F(InputModuleTest, DragStaysWithTheObjectWhereTheButtonWentDown)
{
    const Codes codes{VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE, VELORIN_EVENT_DRAG,
                      VELORIN_EVENT_LBUTTON_UP};
    const auto a = objects->Add(RECT{0, 0, 50, 50}, {});
    const auto b = objects->Add(RECT{60, 0, 110, 50}, {});
    for (const auto code : codes) {
        objects->Subscribe(a, code);
        objects->Subscribe(b, code);
    }
    script.Move(10, 10);
    script.LeftDown(10, 10);
    // The pointer is now over b, but the button went down on a, so a receives the drags and later
    // the release. The move from 70 to 80 gives the dx of 10 checked below.
    script.Move(70, 10);
    script.Move(80, 10);
    script.Move(80, 10); // no movement, no drag
    // The comma operator makes Deliver run before Last searches the delivered events.
    const auto* drag = (Deliver(), objects->Last(a, VELORIN_EVENT_DRAG));
    ASSERT_NE(nullptr, drag);
    EXPECT_EQ(10, drag->snapshot.dx);
    script.LeftUp(80, 10);
    EXPECT_EQ((Codes{VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_DRAG, VELORIN_EVENT_DRAG, VELORIN_EVENT_LBUTTON_UP,
                     VELORIN_EVENT_MOUSE_LEAVE}),
              CodesFor(a));
    // Object b is entered after the release has re-evaluated the pointer. It sees neither the
    // drags nor the button going up.
    EXPECT_EQ((Codes{VELORIN_EVENT_MOUSE_ENTER}), CodesFor(b));
}

TEST_F(InputModuleTest, KeysGoToTheFocusAndKeepTheButtonFlags)
{
    const auto field = objects->Add(RECT{0, 0, 50, 50}, {VELORIN_EVENT_KEY_DOWN, VELORIN_EVENT_KEY_UP});
    objects->Get(field).focusable = true;
    Listen({VELORIN_EVENT_KEY_DOWN});
    script.Move(10, 10);
    // The press moves the focus to the field, and the button stays down so that the key events can
    // be checked against a held button.
    script.LeftDown(10, 10);
    script.KeyDown(0x41, 1, 0x1E0001);
    EXPECT_NE(0u, input->State().flags & InputState::kKeyDown);
    script.KeyUp(0x41, 1, 0xC01E0001);
    // Releasing the key clears its own flag and keyDown and leaves the left button's flag set;
    // rebuilding the flags from the key event alone would lose the held button.
    const InputState& state = input->State();
    EXPECT_NE(0u, state.flags & InputState::kLeftHeld);
    EXPECT_EQ(0u, state.flags & InputState::kKeyDown);
    EXPECT_EQ(0u, state.keyDown);
    EXPECT_EQ(0x41u, state.keyUp);
    EXPECT_EQ(0xC01E0001u, state.keyFlags);
    EXPECT_EQ((Codes{VELORIN_EVENT_KEY_DOWN, VELORIN_EVENT_KEY_UP}), CodesFor(field));
    EXPECT_EQ((Codes{VELORIN_EVENT_KEY_DOWN}), CodesFor(listener));
}

TEST_F(InputModuleTest, CharactersAreSingleBytesOrWholeGbkPairs)
{
    struct Case {
        std::string typed;
        std::vector<std::string> chars;
    };
    // Control characters, 0x7F, 0x80 and 0xFF give no event. The last two are not lead bytes
    // either, or they would swallow the b after them. A lead byte followed by \r is dropped
    // together with it, and c then stands alone. The b has its own literal because it is a hex
    // digit and would otherwise become part of the \xFF escape.
    const Case cases[] = {
        {"a", {"a"}},
        // 中
        {"\xD6\xD0", {"\xD6\xD0"}},
        {"\r\t\x1B\b", {}},
        {"\x7F\x80\xFF"
         "b",
         {"b"}},
        {"\xD6\r"
         "c",
         {"c"}},
        // x中y 中
        {"x\xD6\xD0y", {"x", "\xD6\xD0", "y"}},
    };
    Listen({VELORIN_EVENT_CHAR});
    for (const Case& c : cases) {
        objects->delivered.clear();
        script.Type(c.typed);
        Deliver();
        std::vector<std::string> got;
        for (const auto& d : objects->delivered) {
            ASSERT_TRUE(d.hasSnapshot);
            // A character takes at most two bytes, so the third one must be the terminator for
            // text to be readable as a C string.
            EXPECT_EQ(0, d.snapshot.text[2]);
            got.emplace_back(d.snapshot.text);
        }
        EXPECT_EQ(c.chars, got) << "typed bytes of " << c.typed;
    }
}

TEST_F(InputModuleTest, FocusLossDropsAPendingLeadByte)
{
    Listen({VELORIN_EVENT_CHAR});
    // Leaves half a pair waiting. In GBK 'a' is a valid second byte, so without the reset on focus
    // loss the two would join into one wrong character.
    script.Char(0xD6);
    script.KillFocus();
    script.Char('a');
    Deliver();
    ASSERT_EQ(1u, objects->delivered.size());
    EXPECT_STREQ("a", objects->delivered[0].snapshot.text);
}

TEST_F(InputModuleTest, ModalObjectKeepsOthersFromBeingPointed)
{
    const Codes codes{VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE};
    const auto dialog = objects->Add(RECT{0, 0, 100, 100}, {});
    const auto child = objects->Add(RECT{10, 10, 30, 30}, {}, dialog);
    const auto outside = objects->Add(RECT{200, 0, 300, 100}, {});
    for (const auto code : codes) {
        objects->Subscribe(child, code);
        objects->Subscribe(outside, code);
    }
    // From here on only the dialog and its descendants can be pointed, which is why child still
    // gets its events while outside is ignored.
    input->SetModalObject(dialog);
    script.Move(250, 50);
    EXPECT_EQ(0, input->State().pointed);
    script.Move(20, 20);
    EXPECT_EQ(child, input->State().pointed);
    script.Move(250, 50);
    EXPECT_EQ(0, input->State().pointed) << "a failed modal check leaves nothing pointed";
    EXPECT_EQ((Codes{VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE}), CodesFor(child));
    EXPECT_TRUE(CodesFor(outside).empty());

    // Hiding the modal object does not end its hold at once. The module's next update notices it,
    // clears the modal object and points again at (250, 50), so outside is entered without any
    // pointer movement.
    objects->Get(dialog).shown = false;
    engine.AdvanceMs(110); // the input module's next update
    EXPECT_EQ(0, input->GetModalObject());
    EXPECT_EQ(outside, input->State().pointed);
    EXPECT_EQ((Codes{VELORIN_EVENT_MOUSE_ENTER}), CodesFor(outside));
}

TEST_F(InputModuleTest, InputOffLetsOnlyInputGainedThrough)
{
    const Codes all{VELORIN_EVENT_MOUSE_MOVE,   VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_LBUTTON_UP,
                    VELORIN_EVENT_INPUT_GAINED, VELORIN_EVENT_KEY_DOWN,     VELORIN_EVENT_CHAR,
                    VELORIN_EVENT_WHEEL_UP,     VELORIN_EVENT_RBUTTON_DOWN};
    // Built by hand because Listen takes an initializer_list, and a vector cannot be turned into
    // one.
    listener = objects->Add(RECT{}, {});
    for (const auto code : all) {
        objects->Subscribe(listener, code);
    }
    input->SetListener(listener);
    EXPECT_FALSE(engine.Core().SendModuleMessage(kInputModuleId, InputModule::kInputOffMessage, 0))
        << "the module answers 1, never 10000";
    EXPECT_FALSE(input->IsInputEnabled());
    script.KillFocus();
    script.Move(5, 5);
    script.Click(5, 5);
    script.RightDown(5, 5);
    script.Key(0x41);
    script.Char('a');
    script.Wheel(5, 5, 120);
    // The second click shows that INPUT_GAINED comes once after a focus loss and not with each
    // press.
    script.Click(5, 5);
    EXPECT_EQ((Codes{VELORIN_EVENT_INPUT_GAINED}), CodesFor(listener));
    // A posted message is read in the input module's own update, so about 105 ms must pass before
    // input is on again.
    engine.Core().PostModuleMessage(kInputModuleId, InputModule::kInputOnMessage, 0);
    engine.AdvanceMs(110);
    EXPECT_TRUE(input->IsInputEnabled());
}

TEST_F(InputModuleTest, RestingPointerHoversOnceAndMovementEndsIt)
{
    const auto a = objects->Add(RECT{0, 0, 50, 50}, {VELORIN_EVENT_HOVER, VELORIN_EVENT_HOVER_END});
    Listen({VELORIN_EVENT_HOVER});
    script.Move(10, 10);
    // Hovering is judged in the module's updates, which are more than 100 ms apart, so it starts
    // some time after the pointer has rested for 500 ms. Even the extra 15 ms of CodesFor do not
    // bring it on yet.
    engine.AdvanceMs(520);
    EXPECT_TRUE(CodesFor(a).empty()) << "not yet 500 ms between updates";
    engine.AdvanceMs(1000);
    EXPECT_EQ((Codes{VELORIN_EVENT_HOVER}), CodesFor(a));
    // The flag stays set while the pointer rests and keeps later updates from raising HOVER again;
    // the next movement ends the hover.
    EXPECT_NE(0u, input->State().flags & InputState::kHoverRaised);
    script.Move(12, 10);
    EXPECT_EQ((Codes{VELORIN_EVENT_HOVER, VELORIN_EVENT_HOVER_END}), CodesFor(a));
    EXPECT_EQ((Codes{VELORIN_EVENT_HOVER}), CodesFor(listener));
}

TEST_F(InputModuleTest, RecordsAndSnapshotsGoBackToTheirPools)
{
    const auto a = objects->Add(RECT{0, 0, 50, 50}, {VELORIN_EVENT_LBUTTON_DOWN});
    const auto b = objects->Add(RECT{100, 100, 120, 120}, {});
    // A subscription may turn the input into another event for another target, with its own p2.
    objects->Subscribe(a, VELORIN_EVENT_DRAG, EventRecord{b, VELORIN_EVENT_DRAG_MOVE, 5, 4242});
    // With a p2 of 0 the module supplies a snapshot, while the 4242 above is passed on as it
    // stands and must never be treated as a snapshot to free.
    objects->Subscribe(a, VELORIN_EVENT_DRAG, EventRecord{b, VELORIN_EVENT_DRAG_MOVE, 6, 0});
    script.Move(10, 10);
    engine.AdvanceMs(120);
    // Taken after the module has had an update, so that the pool use measured later comes from the
    // events below.
    const std::uint32_t baseline = BlockPoolBytesInUse;
    script.LeftDown(10, 10);
    script.Move(20, 10);
    // One record for the press, and two for the move, since a has two DRAG subscriptions and each
    // makes its own record.
    EXPECT_EQ(3u, input->RecordsInFlight());
    Deliver();
    const auto& d = objects->delivered;
    ASSERT_EQ(3u, d.size());
    EXPECT_EQ((EventRecord{b, VELORIN_EVENT_DRAG_MOVE, 5, 4242}), (EventRecord{d[1].record}));
    EXPECT_FALSE(d[1].hasSnapshot);
    EXPECT_EQ(b, d[2].record.target);
    EXPECT_EQ(6, d[2].record.param1);
    ASSERT_TRUE(d[2].hasSnapshot);
    EXPECT_EQ(10, d[2].snapshot.dx);
    engine.AdvanceMs(120); // 1044 comes back and is drained
    EXPECT_EQ(0u, input->RecordsInFlight());
    EXPECT_EQ(baseline, BlockPoolBytesInUse) << "a subscription's own p2 never went into the snapshot pool";

    int foreign = 0;
    // The address did not come from the pool. The module has to leave it alone, as putting it back
    // would upset the pool's count and later hand out the test's stack memory.
    engine.Core().SendModuleMessage(kInputModuleId, InputModule::kFreeRecordMessage, ToModuleParam(&foreign));
    EXPECT_EQ(baseline, BlockPoolBytesInUse);
}

TEST_F(InputModuleTest, DispatchToNothingDoesNothing)
{
    const auto quiet = objects->Add(RECT{0, 0, 10, 10}, {});
    EXPECT_FALSE(input->DispatchEvent(VELORIN_EVENT_CLICK, 0));
    EXPECT_FALSE(input->DispatchEvent(VELORIN_EVENT_CLICK, 999));
    EXPECT_FALSE(input->DispatchEvent(VELORIN_EVENT_CLICK, quiet)) << "no subscription of an input code";
    // An input code needs a subscription to be sent, so the CLICK above failed on this same
    // object; a code outside that group is posted without one.
    EXPECT_TRUE(input->DispatchEvent(VELORIN_EVENT_TEXT, quiet)) << "other codes go straight to the object";
    Deliver();
    ASSERT_EQ(1u, objects->delivered.size());
    EXPECT_EQ((EventRecord{quiet, VELORIN_EVENT_TEXT, 0, 0}), (EventRecord{objects->delivered[0].record}));
}

TEST_F(InputModuleTest, FocusMovesToTheNearestFocusableAncestorAndIsDropped)
{
    const Codes focusCodes{VELORIN_EVENT_FOCUS_GAINED, VELORIN_EVENT_FOCUS_LOST};
    const auto panel = objects->Add(RECT{0, 0, 100, 100}, {});
    const auto child = objects->Add(RECT{10, 10, 30, 30}, {}, panel);
    for (const auto code : focusCodes) {
        objects->Subscribe(panel, code);
    }
    objects->Get(panel).focusable = true;
    script.Move(20, 20);
    // The child under the pointer is not focusable, so the search climbs to the panel, and both
    // the focus and its mark land there.
    script.Click(20, 20);
    EXPECT_EQ(panel, input->State().focused);
    EXPECT_TRUE(objects->Get(panel).focusMark);
    EXPECT_FALSE(objects->Get(child).focusMark);
    script.Move(500, 500);
    script.Click(500, 500);
    EXPECT_EQ(0, input->State().focused) << "a click on nothing focusable clears the focus";
    EXPECT_FALSE(objects->Get(panel).focusMark);
    EXPECT_EQ((Codes{VELORIN_EVENT_FOCUS_GAINED, VELORIN_EVENT_FOCUS_LOST}), CodesFor(panel));

    EXPECT_EQ(0, input->SetFocusObject(child));
    EXPECT_EQ(0, input->SetFocusObject(panel)) << "unchanged focus answers 0";
    // An object that is no longer drawn may not keep the focus. The change is found by the
    // module's next update, hence the wait of 110 ms.
    objects->Get(panel).drawn = false;
    engine.AdvanceMs(110);
    EXPECT_EQ(0, input->State().focused);
}

TEST_F(InputModuleTest, WheelGoesToTheListenerAndTheFocus)
{
    const auto field = objects->Add(RECT{0, 0, 50, 50}, {VELORIN_EVENT_WHEEL_UP, VELORIN_EVENT_WHEEL_DOWN});
    objects->Get(field).focusable = true;
    Listen({VELORIN_EVENT_WHEEL_UP, VELORIN_EVENT_WHEEL_DOWN});
    script.Move(10, 10);
    script.Click(10, 10);
    // The delta counts as a signed 16-bit number. 120 is up and -120 is down; 0 and 0x10000, whose
    // low 16 bits are 0, give nothing; 0xFF88 reads as -120 and is down again. That makes three
    // events from five calls.
    for (const int delta : {120, -120, 0, 0x10000, 0xFF88}) {
        script.Wheel(10, 10, delta);
    }
    const Codes expected{VELORIN_EVENT_WHEEL_UP, VELORIN_EVENT_WHEEL_DOWN, VELORIN_EVENT_WHEEL_DOWN};
    EXPECT_EQ(expected, CodesFor(field));
    EXPECT_EQ(expected, CodesFor(listener));
}

TEST_F(InputModuleTest, PointerPositionIsRelativeToTheViewAndSurvivesARepoint)
{
    // State positions have the view's corner taken off: 150 - 100 = 50 and 70 - 50 = 20. The
    // rectangles given to Add are not shifted, so the object added below lies around (150, 70).
    objects->SetView(RECT{100, 50, 900, 650});
    Listen({});
    script.Move(150, 70);
    EXPECT_EQ(50, input->State().x);
    EXPECT_EQ(20, input->State().y);
    // An object appears under the resting pointer: the next update points it.
    const auto appeared = objects->Add(RECT{140, 60, 160, 80}, {VELORIN_EVENT_MOUSE_ENTER});
    engine.AdvanceMs(110);
    EXPECT_EQ(appeared, input->State().pointed);
    EXPECT_EQ((Codes{VELORIN_EVENT_MOUSE_ENTER}), CodesFor(appeared));
    // Pointing again must reuse the stored position as it is. Taking the view's corner off a
    // second time would give -50.
    EXPECT_EQ(50, input->State().x);
}

TEST_F(InputModuleTest, WindowEnterLeaveAndTheCursor)
{
    FakeHost host;
    input->SetHost(&host);
    Listen({VELORIN_EVENT_WINDOW_ENTER, VELORIN_EVENT_WINDOW_LEAVE});
    host.inside = true;
    // The module asks the host about the pointer in its update, so a change of inside is seen
    // after up to 105 ms.
    engine.AdvanceMs(110);
    EXPECT_TRUE(input->IsPointerInside());
    EXPECT_EQ(std::vector<CursorHandle>{0}, host.cursors) << "entering sets the module's cursor";
    host.inside = false;
    engine.AdvanceMs(110);
    EXPECT_EQ((Codes{VELORIN_EVENT_WINDOW_ENTER, VELORIN_EVENT_WINDOW_LEAVE}), CodesFor(listener));

    input->SetCursor(77);
    EXPECT_EQ(77u, host.cursors.back());
    input->ShowSystemCursor(false);
    EXPECT_LT(host.count, 0);
    script.SetCursorRequest();
    EXPECT_EQ(77u, host.cursors.back()) << "a hidden cursor is not set";
    // Still two calls, the 0 on entering and the 77, so the request made while the cursor was
    // hidden did not reach the host.
    EXPECT_EQ(2u, host.cursors.size());
    input->ShowSystemCursor(true);
    EXPECT_GE(host.count, 0);

    const auto cursorObject = objects->Add(RECT{}, {});
    // An object of this name takes over the cursor. The request is then sent to it directly, so it
    // can be checked without Deliver, and the host gets no further call.
    objects->Get(cursorObject).name = "object_cursor";
    script.SetCursorRequest();
    ASSERT_EQ(1u, objects->direct.size());
    EXPECT_EQ((EventRecord{cursorObject, VELORIN_EVENT_SET_CURSOR, 0, 0}), (EventRecord{objects->direct[0]}));
    EXPECT_EQ(2u, host.cursors.size());
}

TEST_F(InputModuleTest, FocusLossReleasesButtonsAndForgetsThePointer)
{
    const auto a =
        objects->Add(RECT{0, 0, 50, 50}, {VELORIN_EVENT_INPUT_LOST, VELORIN_EVENT_LBUTTON_UP, VELORIN_EVENT_MOUSE_LEAVE,
                                          VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_INPUT_GAINED});
    script.Move(10, 10);
    script.LeftDown(10, 10);
    // Losing the focus has to finish the press, since the release may never reach this window: the
    // object is told of the loss, then gets the button up and the leave.
    script.KillFocus();
    EXPECT_EQ(0, input->State().pointed);
    EXPECT_EQ(0u, input->State().flags);
    // The same point as before still raises MOUSE_ENTER, because the pointed object was forgotten
    // with the focus.
    script.Move(10, 10);
    script.LeftDown(10, 10);
    EXPECT_EQ((Codes{VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_INPUT_GAINED, VELORIN_EVENT_INPUT_LOST,
                     VELORIN_EVENT_LBUTTON_UP, VELORIN_EVENT_MOUSE_LEAVE, VELORIN_EVENT_MOUSE_ENTER,
                     VELORIN_EVENT_INPUT_GAINED}),
              CodesFor(a));
}

} // namespace
