/*
 * Drives the panel's text fields as a player would, with keys and clicks fed through a test scene,
 * and then checks text, layout, pixels and focus. Box() and Combo() put a shown control into the
 * scene, Press() and the scene's pointer calls act on it, and NextUpdate() lets the scene work off
 * the input before a check reads the result. The later tests follow a combo from its value history
 * through the drop list back to the edit's text. Controls from earlier loop passes stay in the
 * scene, so a test must focus the new one or move the old one away before sending input.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/LinkButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "framework/panel/ComboInput.h"
#include "framework/panel/DropList.h"
#include "framework/panel/InputBox.h"
#include "framework/panel/InputEdit.h"
#include "platform/WinMessages.h"
#include "tests/framework/panel/PanelScene.h"

namespace {

constexpr int kFrameW = PanelScene::kInputFrameWidth;
constexpr int kFrameH = PanelScene::kInputFrameHeight;

// A canvas reads its pixels as COLORREF values.
constexpr COLORREF Ref(std::uint32_t rgb)
{
    // RGB() puts red in the lowest byte, so the bytes change places: 0xFF8000 becomes 0x000080FF.
    // Comparing a pixel with the unconverted constant would fail for colours whose red and blue
    // differ.
    return RGB(static_cast<BYTE>(rgb >> 16), static_cast<BYTE>(rgb >> 8), static_cast<BYTE>(rgb));
}
const COLORREF kCorner = Ref(PanelScene::kInputFrameCorner);
const COLORREF kRing = Ref(PanelScene::kInputFrameRing);

class InputControlsTest : public ::testing::Test {
protected:
    // With both sizes left at 0 SetSize() is skipped and the box keeps the size it comes with. A
    // caller that wants its own size passes both values, since one non-zero value sends the other
    // on as 0. Boxes made in a loop lie on top of each other at the same place and depth.
    InputBox* Box(int w = 0, int h = 0)
    {
        InputBox* box = scene.Add<InputBox>();
        box->SetPos(200, 150);
        box->SetZ(100);
        box->Show();
        if (w != 0 || h != 0) {
            box->SetSize(w, h);
        }
        return box;
    }
    // Takes a width only, so the height stays that of the frame image, which the layout test
    // relies on.
    ComboInput* Combo(int w)
    {
        ComboInput* combo = scene.Add<ComboInput>();
        combo->SetPos(200, 150);
        combo->SetZ(100);
        combo->Show();
        combo->SetWidth(w);
        return combo;
    }
    // One key as the window delivers it: the key goes down, its character follows.
    void Press(std::uint32_t key, char character)
    {
        // The key code and the character arrive as two separate inputs, so a test can pair them at
        // will. '\0' stands for a key without a character, such as backspace, and leaves out the
        // Char() call. The update at the end makes the result visible to the next line.
        scene.User().KeyDown(key);
        if (character != '\0') {
            scene.User().Char(static_cast<std::uint8_t>(character));
        }
        scene.User().KeyUp(key);
        scene.NextUpdate();
    }
    // The captions of the drop list's items, in order.
    static std::vector<std::string> Items(DropList* list)
    {
        std::vector<std::string> captions;
        // GetItem() gives null past the last item, which ends the loop without a count. A list
        // that was not made yet yields an empty vector.
        for (int i = 0; list != nullptr && list->GetItem(i) != nullptr; ++i) {
            captions.push_back(list->GetItem(i)->GetText());
        }
        return captions;
    }

    PanelScene scene;
};

// Both the key and the flags decide whether a character gets in. The character '1' is refused when
// it comes with key 0xBA, while key 0x67, the keypad's 7, types its digit. In the last case an
// accepted key meets flags that make the edit a display, and the text stays empty.
TEST_F(InputControlsTest, OnlyDigitKeysOfTheMainRowAndTheKeypadType)
{
    struct Case {
        const char* what;
        std::uint32_t key;
        char character;
        int flags;
        std::string text;
    };
    const Case cases[] = {
        {"a digit of the main row", '7', '7', InputEdit::kDefaultFlags, "7"},
        {"a digit of the keypad", 0x60 + 7, '7', InputEdit::kDefaultFlags, "7"},
        {"the keypad's 0", 0x60, '0', InputEdit::kDefaultFlags, "0"},
        {"a letter", 'A', 'a', InputEdit::kDefaultFlags, ""},
        {"a digit's character from a key that is not a digit", 0xBA, '1', InputEdit::kDefaultFlags, ""},
        {"the minus key", 0xBD, '-', InputEdit::kDefaultFlags, ""},
        {"a digit into a display", '7', '7', 0x6, ""},
    };
    for (const Case& c : cases) {
        InputBox* box = Box();
        box->SetEditFlags(c.flags);
        // The boxes of the earlier cases are still there, so without this the keys would not be
        // sure to reach the box being checked.
        box->Focus();
        Press(c.key, c.character);
        EXPECT_EQ(box->GetText(), c.text) << c.what;
    }
}

// The flags limit what the keyboard may do, not what AppendText() and Clear() may do. The box
// takes the focus once, and the last backspace still reaches it after two changes of flags, so
// changing them does not cost the focus.
TEST_F(InputControlsTest, ADisplayIgnoresEditingKeysButTheProgramStillSetsItsText)
{
    InputBox* box = Box();
    box->Focus();
    Press('4', '4');
    Press('2', '2');
    box->SetEditFlags(0);
    Press(VK_BACK, '\0');
    EXPECT_EQ(box->GetText(), "42") << "backspace does nothing in a display";
    box->Clear();
    box->AppendText("****");
    EXPECT_EQ(box->GetText(), "****");
    box->SetEditFlags(InputEdit::kTyping);
    Press(VK_BACK, '\0');
    EXPECT_EQ(box->GetText(), "***") << "with typing on again the key edits";
}

// The limit counts the text already there: with a maximum of 8 and "123456" in the field, two
// characters of "7890" still fit and the rest is dropped. Zero and negative values both mean no
// limit.
TEST_F(InputControlsTest, AppendedTextStopsAtTheMaximumLength)
{
    struct Case {
        int max;
        const char* before;
        const char* appended;
        std::string after;
    };
    const Case cases[] = {
        {8, "12345678", "9", "12345678"},          // full: nothing is added
        {8, "123456", "7890", "12345678"},         // the first eight stay
        {8, "", "1234567890", "12345678"},         // cut on the first append too
        {0, "123", "4567890123", "1234567890123"}, // no maximum
        {-1, "1", "2", "12"},
    };
    for (const Case& c : cases) {
        InputBox* box = Box();
        box->SetMaxLength(c.max);
        box->AppendText(c.before);
        box->AppendText(c.appended);
        EXPECT_EQ(box->GetText(), c.after) << c.max << ": " << c.before << " + " << c.appended;
    }
}

// An amount offered for typing over (the safe box's last amount) is what the digits typed replace,
// also after the click that puts the pointer into the field and in a field at its maximum; the
// first click into a field selects its text as well, and the next one places the caret.
TEST_F(InputControlsTest, AnOfferedAmountIsReplacedByTheDigitsTyped)
{
    struct Case {
        const char* what;
        const char* before;
        bool offered;
        int clicks;
        std::string typed;
        std::string after;
    };
    const Case cases[] = {
        {"typed at once", "100", true, 0, "1000", "1000"},
        {"after a click", "100", true, 1, "1000", "1000"},
        {"into a full field", "12345678", true, 1, "5", "5"},
        {"after a second click", "100", true, 2, "9", "9100"},
        {"not offered, after the first click", "100", false, 1, "1000", "1000"},
    };
    for (const Case& c : cases) {
        InputBox* box = Box();
        box->SetMaxLength(8);
        box->AppendText(c.before);
        if (c.offered) {
            // Marks the text before any click, so the case shows that the first click keeps the
            // mark. In the full field this matters most: the 5 replaces all eight digits instead
            // of being refused for lack of room.
            box->GetEdit()->SelectForTyping();
        }
        // The first click past the text's end, the next one at the field's left end (apart: no
        // double click).
        const int y = static_cast<int>(box->GetEdit()->GetY());
        for (int i = 0; i < c.clicks; ++i) {
            const int x = static_cast<int>(i == 0 ? box->GetEdit()->GetRight() - 3 : box->GetEdit()->GetLeft() + 1);
            scene.User().Move(x, y);
            scene.NextUpdate();
            scene.User().Click(x, y);
            scene.NextUpdate();
        }
        for (const char digit : c.typed) {
            // The codes of the main row's digit keys equal the characters '0' to '9', so one value
            // serves as key and as character.
            Press(static_cast<std::uint32_t>(digit), digit);
        }
        EXPECT_EQ(box->GetText(), c.after) << c.what;
        box->SetPos(-1000, -1000); // out of the next one's way
    }
}

// kDefaultFlags makes the appended text bold and kTyping alone does not. Boldness is read from the
// first text element, because GetText() returns "35" in both cases.
TEST_F(InputControlsTest, TheBoldFlagMakesAppendedTextBoldWithoutMarkupInTheText)
{
    for (const bool bold : {false, true}) {
        InputBox* box = Box();
        box->SetEditFlags(bold ? InputEdit::kDefaultFlags : InputEdit::kTyping);
        box->AppendText("35");
        EXPECT_EQ(box->GetText(), "35");
        const TextElement* first = box->GetEdit()->GetHead();
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->Has(ElementFlags::kBold), bold);
    }
}

TEST_F(InputControlsTest, TakingTheFocusLeavesTheEditAtItsDepth)
{
    InputBox* box = Box();
    InputEdit* edit = box->GetEdit();
    // Another object gets the focus first, so that Focus() really has to move it. The depth is
    // read after this step, to be compared with the depth once the edit has the focus again.
    scene.Root().SetFocus(scene.AddProbe()->GetId());
    const double z = edit->GetZ();
    box->Focus();
    scene.NextUpdate();
    // Focusing the box hands the focus to the edit inside it, so the id to compare is the edit's.
    EXPECT_EQ(scene.Input().State().focused, edit->GetId());
    EXPECT_DOUBLE_EQ(edit->GetZ(), z);
    EXPECT_NEAR(z - box->GetZ(), 0.2, 1e-9) << "the edit stands 0.2 in front of its box";
}

// The width follows the box less 2 pixels on each side, 90 - 4 = 86, while the height stays at 14.
// In the box 10 high the edit is therefore taller than its frame and still shares its centre.
TEST_F(InputControlsTest, TheEditIsFourteenHighAndCentredWhateverTheBoxsHeight)
{
    for (const int h : {10, 18, 32, 60}) {
        InputBox* box = Box(90, h);
        InputEdit* edit = box->GetEdit();
        EXPECT_EQ(edit->GetViewHeight(), 14) << h;
        EXPECT_EQ(edit->GetViewWidth(), 86) << h;
        EXPECT_DOUBLE_EQ(edit->GetY(), box->GetFrameCanvas()->GetY()) << h;
        EXPECT_DOUBLE_EQ(edit->GetX(), box->GetFrameCanvas()->GetX()) << h;
        EXPECT_EQ(box->GetMainCanvas()->GetCanvasHeight(), h);
    }
    InputBox* exact = Box();
    // The flag must be set before SetSize(), since the resize is what lays out the edit. With it
    // the height follows the box too: 40 - 4 = 36.
    exact->GetEdit()->SetFlags(exact->GetEdit()->GetFlags() | ObjectFlags::kPixelHitTest);
    exact->SetSize(90, 40);
    EXPECT_EQ(exact->GetEdit()->GetViewHeight(), 36) << "a pixel-exact edit fills the frame's inside";
}

// The frame image is fitted to the box in parts: the corners are copied unchanged and the edges
// are stretched. The background fills the inside from 2 pixels in, so at 20 by 12 it runs from
// (2,2) to (17,9). The case of 0 by 0 checks the image's own size.
TEST_F(InputControlsTest, TheFrameKeepsItsCornersAtAnySizeAndItsInsideTakesTheEditsBackground)
{
    struct Case {
        int w;
        int h;
    };
    for (const Case c : {Case{0, 0}, Case{120, 40}, Case{20, 12}}) {
        InputBox* box = Box(c.w, c.h);
        CanvasObject* frame = box->GetFrameCanvas();
        const int w = c.w != 0 ? c.w : kFrameW;
        const int h = c.h != 0 ? c.h : kFrameH;
        ASSERT_EQ(frame->GetCanvasWidth(), w);
        ASSERT_EQ(frame->GetCanvasHeight(), h);
        for (const auto& [x, y] :
             {std::pair{0, 0}, std::pair{w - 1, 0}, std::pair{0, h - 1}, std::pair{w - 1, h - 1}}) {
            EXPECT_EQ(frame->GetPixel(x, y), kCorner) << w << "x" << h << " at " << x << "," << y;
        }
        EXPECT_EQ(frame->GetPixel(w / 2, 0), kRing) << "the top edge, stretched";
        EXPECT_EQ(frame->GetPixel(2, 2), InputBox::kEditBackground);
        EXPECT_EQ(frame->GetPixel(w - 3, h - 3), InputBox::kEditBackground);
        EXPECT_EQ(frame->GetPixel(1, 1), 0xFFFFFFu) << "the ring inside the image's edge stays the image's";
    }
}

// The colour key leaves the frame's pixels as they were, while another colour overwrites the whole
// rectangle. The far corner is (59,19), as the fill covers 60 by 20 pixels counted from 0. The
// fill colour is already a COLORREF and is read back without Ref().
TEST_F(InputControlsTest, FillingTheFrameWithTheColourKeyDoesNothing)
{
    InputBox* box = Box(60, 20);
    box->FillFrame(0, 0, 60, 20, CanvasObject::kColourKey);
    EXPECT_EQ(box->GetFrameCanvas()->GetPixel(0, 0), kCorner);
    box->FillFrame(0, 0, 60, 20, 0x123456);
    EXPECT_EQ(box->GetFrameCanvas()->GetPixel(0, 0), 0x123456u);
    EXPECT_EQ(box->GetFrameCanvas()->GetPixel(59, 19), 0x123456u);
}

// The edit gives up the button's side in width and starts 3 pixels inside the frame. The button is
// placed by its centre, half its side less 1 from the frame's right end. The width of 24 checks
// that the same sums hold when little room is left for the edit.
TEST_F(InputControlsTest, TheComboEditLeavesRoomForTheDropButtonAtTheFramesRightEnd)
{
    for (const int w : {100, kFrameW, 24}) {
        ComboInput* combo = Combo(w);
        CanvasObject* frame = combo->GetFrameCanvas();
        ButtonObject* button = combo->GetDropButton();
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(frame->GetCanvasWidth(), w);
        EXPECT_EQ(frame->GetCanvasHeight(), kFrameH);
        InputEdit* edit = combo->GetEdit();
        EXPECT_EQ(edit->GetViewWidth(), w - PanelScene::kDropButtonSide) << w;
        EXPECT_DOUBLE_EQ(edit->GetLeft(), frame->GetLeft() + 3) << w;
        EXPECT_DOUBLE_EQ(edit->GetY(), frame->GetY()) << w;
        EXPECT_DOUBLE_EQ(button->GetX(), frame->GetRight() - PanelScene::kDropButtonSide / 2 + 1) << w;
        EXPECT_DOUBLE_EQ(button->GetY(), edit->GetY()) << w;
        EXPECT_EQ(frame->GetPixel(0, 0), kCorner) << w;
        EXPECT_EQ(frame->GetPixel(w - 1, kFrameH - 1), kCorner) << w;
        EXPECT_EQ(frame->GetPixel(w / 2, 0), kRing) << w;
    }
}

// Adding a seventh value drops the oldest, so after "700" and "800" the list starts at "300". The
// same DropList object is updated in place: the pointer taken after the sixth value still shows
// the later ones.
TEST_F(InputControlsTest, TheHistoryKeepsTheLastSixValuesInTheDropList)
{
    ComboInput* combo = Combo(100);
    EXPECT_EQ(combo->GetDropList(), nullptr) << "made on first use";
    for (const char* value : {"100", "200", "300", "400", "500", "600"}) {
        combo->AddHistory(value);
    }
    DropList* list = combo->GetDropList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(Items(list), (std::vector<std::string>{"100", "200", "300", "400", "500", "600"}));
    combo->AddHistory("700");
    combo->AddHistory("800");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"300", "400", "500", "600", "700", "800"}));
    EXPECT_EQ(combo->GetHistory().size(), 6u);
    EXPECT_EQ(list->GetWidth(), 100 - 2 + 2 * 2) << "as wide as the combo less 2, with the menu's margins";
    // Six items of 20 pixels and a margin of 2 above and below make 124.
    EXPECT_EQ(list->GetHeight(), 6 * 20 + 2 * 2);
}

// Goes once round the combo: press, list, choice, text, focus. Filling the history makes the list
// but does not show it. The "9" typed in beforehand proves that the choice replaces the text, as
// appending would give "94000".
TEST_F(InputControlsTest, TheDropButtonOpensTheListUnderTheFramesRightEndAndAChoiceFillsTheField)
{
    ComboInput* combo = Combo(100);
    combo->AddHistory("250");
    combo->AddHistory("4000");
    combo->AppendText("9");
    DropList* list = combo->GetDropList();
    EXPECT_EQ(list->IsShown(), 0);

    ButtonObject* button = combo->GetDropButton();
    scene.User().Move(static_cast<int>(button->GetX()), static_cast<int>(button->GetY()));
    // Press and release are sent apart, with an update between them, because the list has to be
    // open before the button comes up. The release must not take the focus from the list again.
    scene.User().LeftDown(static_cast<int>(button->GetX()), static_cast<int>(button->GetY()));
    scene.NextUpdate();
    ASSERT_NE(list->IsShown(), 0) << "the list opens as the button goes down";
    scene.User().LeftUp(static_cast<int>(button->GetX()), static_cast<int>(button->GetY()));
    scene.NextUpdate();
    CanvasObject* frame = combo->GetFrameCanvas();
    EXPECT_DOUBLE_EQ(list->GetRight(), frame->GetRight());
    EXPECT_DOUBLE_EQ(list->GetTop(), frame->GetBottom());
    EXPECT_EQ(scene.Input().State().focused, list->GetId());

    // Items count from 0, so this picks the second value, "4000".
    scene.ClickOn(list->GetItem(1));
    scene.NextUpdate();
    EXPECT_EQ(combo->GetText(), "4000") << "the chosen value replaces the field's text";
    EXPECT_EQ(list->IsShown(), 0);
    EXPECT_EQ(scene.Input().State().focused, combo->GetEdit()->GetId());

    combo->ToggleDropList();
    EXPECT_NE(list->IsShown(), 0);
    combo->ToggleDropList();
    EXPECT_EQ(list->IsShown(), 0) << "a second press closes it";
}

// The chosen value travels as a text pointer in the event's first parameter. Here it points to a
// text outside the combo's history, so the event changes nothing and the field keeps its "5". The
// string outlives the call, which keeps the pointer valid during the test.
TEST_F(InputControlsTest, AChoiceThatNoLongerNamesAHistoryValueIsNotRead)
{
    ComboInput* combo = Combo(100);
    combo->AddHistory("1");
    combo->AppendText("5");
    const std::string stale = "77";
    EventRecord record{combo->GetId(), ComboInput::kValueChosen, ToEventParam(stale.c_str()), 0};
    combo->OnEvent(&record);
    EXPECT_EQ(combo->GetText(), "5");
}

// Of the two items "10" the one in front goes, which leaves "20", "10", "30" and a height of 3 *
// 20 + 4 = 64. A caption that is not in the list changes nothing.
TEST_F(InputControlsTest, RemovingAnItemTakesTheFirstWithThatCaptionAndLaysTheListOutAgain)
{
    DropList* list = scene.Add<DropList>();
    list->Create(80, 20, 12, 0x2E7412);
    // The items need an event record to be added, but no item is chosen here, so an empty one
    // serves them all.
    const EventRecord none{};
    for (const char* caption : {"10", "20", "10", "30"}) {
        list->AddItem(caption, &none, 0);
    }
    list->RemoveItem("10");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"20", "10", "30"}));
    EXPECT_EQ(list->GetHeight(), 3 * 20 + 4);
    list->RemoveItem("99");
    EXPECT_EQ(Items(list), (std::vector<std::string>{"20", "10", "30"}));
    // Empties the list from the front. The removal of "30" leaves no item, and the list then hides
    // itself.
    for (const char* caption : {"20", "10", "30"}) {
        list->RemoveItem(caption);
    }
    EXPECT_EQ(Items(list).size(), 0u);
    EXPECT_EQ(list->IsShown(), 0) << "a menu without items hides";
}

} // namespace
