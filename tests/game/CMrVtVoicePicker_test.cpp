/*
 * Drives the voice phrase menu through the same event path a table view would use and checks the
 * outcome by geometry, canvas pixels and relayed phrase numbers. The fixture builds a scene with
 * flat-coloured skins, a probe view and a picker whose callback appends to a vector. Tests send
 * events to the view, which offers them to the picker first, or move and click a simulated pointer
 * over the menu. The menu does not exist until the first toggle, so tests that click an item
 * toggle first. Time moves by explicit calls on the scene, which makes the cool-down checks
 * repeatable.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "engine/scene/SpriteObject.h"
#include "game/CMrVtVoiceMenu.h"
#include "game/CMrVtVoiceMenuItem.h"
#include "game/CMrVtVoicePicker.h"
#include "game/GameResourceNames.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

// A canvas pixel (a COLORREF, blue in the low byte) as 0xRRGGBB, the form the skins are given in.
std::uint32_t Rgb(std::uint32_t colorref)
{
    // Swaps the two outer bytes and keeps the middle one, so 0xBB5B6C becomes 0x6C5BBB. Bits above
    // the low 24 are dropped.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

constexpr int kButtonRight = 700;

// The table view: it hands the picker the events addressed to it.
class PickerView : public RectObject {
public:
    int OnEvent(EventRecord* record) override
    {
        // The picker gets the first look, and 1 reports the event as handled. What it declines
        // falls through to the base class. The null check covers the time before the fixture
        // connects the two.
        if (picker != nullptr && picker->OnEvent(*record)) {
            return 1;
        }
        return RectObject::OnEvent(record);
    }
    // Not owned: the fixture holds the picker in a unique_ptr and sets this pointer once the
    // picker is built.
    CMrVtVoicePicker* picker = nullptr;
};
constexpr int kButtonTop = 560;

// A table view (a probe that hands the picker its events) with the "语音" button at the bottom
// right, the menu's pieces and close button as skins, and the phrases the picker relays.
class VoicePickerTest : public ::testing::Test {
protected:
    VoicePickerTest()
    {
        scene.AddSkin(kVoiceBox1, 200, 53, {0x804020});
        scene.AddSkin(kVoiceBox2, 200, 4, {0x603010});
        scene.AddSkin(kVoiceBox3, 200, 19, {0x402000});
        scene.AddSkin(kBtnVoiceClose, 20, 20, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
        scene.AddSkin(kBtnVoice, 56, 28, {0x00FF00, 0x00FF00, 0x00FF00, 0x00FF00});
        view = scene.Add<PickerView>();
        picker = std::make_unique<CMrVtVoicePicker>(*view, [this](int phrase) { relayed.push_back(phrase); });
        view->picker = picker.get();
        ImageView image = scene.Image(kBtnVoice);
        SpriteObject* button = view->CreateSprite(&image);
        // The position is the button's centre: a 56 by 28 skin centred on (672, 574) has its right
        // edge at 700 and its top at 560, the two constants the layout checks rely on.
        button->SetPos(kButtonRight - 28, kButtonTop + 14);
        picker->SetVoiceButton(button->GetId());
    }
    // Moves the pointer before clicking, so the target sees it arrive, then runs an update before
    // the caller checks results. Fractions of a pixel are cut off.
    void ClickAt(double x, double y)
    {
        scene.User().Move(static_cast<int>(x), static_cast<int>(y));
        scene.User().Click(static_cast<int>(x), static_cast<int>(y));
        scene.NextUpdate();
    }
    // The index counts from 0, as the relayed phrase does. The menu must already have been opened,
    // since GetMenu() is null before that. A failed ASSERT here leaves only this helper, not the
    // calling test.
    void ClickItem(int index)
    {
        LinkButtonObject* item = picker->GetMenu()->GetItem(index);
        ASSERT_NE(item, nullptr);
        ClickAt(item->GetX() + 40, item->GetY());
    }

    // Members are destroyed in reverse order, so the picker goes before the vector its callback
    // writes to and before the scene that holds its view.
    ControlScene scene{800, 600};
    PickerView* view = nullptr;
    std::vector<int> relayed;
    std::unique_ptr<CMrVtVoicePicker> picker;
};

// Delivers the event directly, so its effects can be checked as soon as this returns. The record
// lives only for the duration of the call.
void Send(PickerView* view, std::int32_t code, EventParam p1 = 0, EventParam p2 = 0)
{
    EventRecord record{view->GetId(), code, p1, p2};
    view->OnEvent(&record);
}

TEST_F(VoicePickerTest, TheFirstOpeningBuildsTheMenuAboveTheButtonWithElevenNumberedPhrases)
{
    EXPECT_EQ(picker->GetMenu(), nullptr);
    Send(view, CMrVtVoicePicker::kEventToggle);
    CMrVtVoiceMenu* menu = picker->GetMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->IsShown());
    EXPECT_DOUBLE_EQ(menu->GetWidth(), 200);
    EXPECT_DOUBLE_EQ(menu->GetHeight(), 282);
    // With the right edge at 700 and the bottom at 552, a 200 by 282 menu starts at (500, 270).
    EXPECT_DOUBLE_EQ(menu->GetRight(), kButtonRight);
    EXPECT_DOUBLE_EQ(menu->GetBottom(), kButtonTop - 8);
    EXPECT_DOUBLE_EQ(menu->GetZ(), 10000);
    const std::vector<CMrVtVoiceMenuItem*> items = menu->PhraseItems();
    ASSERT_EQ(items.size(), 11u);
    for (int i = 0; i < 11; ++i) {
        EXPECT_EQ(items[i]->GetCaption(), " " + std::to_string(i + 1) + "." + kVoicePhrases[i]) << i;
        EXPECT_DOUBLE_EQ(items[i]->GetX(), menu->GetLeft() + 101) << i;
        // Rows are 20 pixels apart: with the top at 270, item 0 is centred at y 327 and item 10 at
        // y 527.
        EXPECT_DOUBLE_EQ(items[i]->GetY(), menu->GetTop() + 57 + 20 * i) << i;
        EXPECT_TRUE(items[i]->IsShown()) << i;
    }
    EXPECT_EQ(menu->FindItem(items[10]->GetCaption().c_str()), items[10]);
    EXPECT_EQ(menu->GetItem(11), nullptr);
    // The background's three pieces: the top, the stretched middle, the bottom.
    CanvasObject* canvas = dynamic_cast<CanvasObject*>(menu->GetMainElement());
    ASSERT_NE(canvas, nullptr);
    // The top piece covers rows 0 to 52 and the bottom piece the last 19, from row 263. The
    // 4-pixel middle is stretched over the 210 rows between, so the samples at rows 5, 153 and 273
    // hit one piece each.
    EXPECT_EQ(Rgb(canvas->GetPixel(5, 5)), 0x804020u);
    EXPECT_EQ(Rgb(canvas->GetPixel(5, 53 + 100)), 0x603010u);
    EXPECT_EQ(Rgb(canvas->GetPixel(5, 220 + 43 + 10)), 0x402000u);
}

TEST_F(VoicePickerTest, APickIsRelayedOnceAndNoOtherWithinOneAndAHalfSeconds)
{
    Send(view, CMrVtVoicePicker::kEventToggle);
    ClickItem(3);
    ClickItem(5);
    EXPECT_EQ(relayed, std::vector<int>{3}) << "the second pick falls in the cool-down";
    EXPECT_TRUE(picker->GetMenu()->IsShown()) << "the menu stays open";
    scene.AdvanceMs(1400);
    ClickItem(6);
    EXPECT_EQ(relayed, std::vector<int>{3});
    // About 1600 ms have now passed since phrase 3. The refused pick of phrase 6 came only 200 ms
    // ago, so this also shows that a refused pick does not restart the wait.
    scene.AdvanceMs(200);
    ClickItem(7);
    EXPECT_EQ(relayed, (std::vector<int>{3, 7}));
}

TEST_F(VoicePickerTest, PhrasesOutsideTheTableAreNotRelayed)
{
    // Valid phrases run from 0 to 10, so 11 and -1 are the nearest values outside. A refused
    // phrase must not start the cool-down either, or it would block the next valid pick.
    Send(view, CMrVtVoicePicker::kEventPick, 11);
    Send(view, CMrVtVoicePicker::kEventPick, -1);
    EXPECT_TRUE(relayed.empty());
    EXPECT_FALSE(picker->IsCoolingDown());
    EXPECT_EQ(CMrVtVoicePicker::Phrase(10), kVoicePhrases[10]);
    EXPECT_EQ(CMrVtVoicePicker::Phrase(11), nullptr);
}

TEST_F(VoicePickerTest, DraggingMovesTheMenuWithItsPartsAndTheLayoutPutsItBack)
{
    Send(view, CMrVtVoicePicker::kEventToggle);
    CMrVtVoiceMenu* menu = picker->GetMenu();
    LinkButtonObject* first = menu->GetItem(0);
    const double menuX = menu->GetX();
    const double itemX = first->GetX();
    InputState input;
    input.dx = -30;
    input.dy = 12;
    // The second parameter carries the address of the input state as an integer. That works with a
    // local variable because the event is handled before Send returns.
    Send(view, CMrVtVoicePicker::kEventDrag, 0, reinterpret_cast<EventParam>(&input));
    EXPECT_DOUBLE_EQ(menu->GetX(), menuX - 30);
    EXPECT_DOUBLE_EQ(first->GetX(), itemX - 30);
    Send(view, CMrVtVoicePicker::kEventToggle);
    Send(view, CMrVtVoicePicker::kEventToggle);
    EXPECT_DOUBLE_EQ(menu->GetX(), menuX - 30) << "a toggle does not move it back";
    // Placement is worked out again from the button, which discards the dragged offset. Toggling
    // alone keeps it.
    picker->PlaceMenu();
    EXPECT_DOUBLE_EQ(menu->GetX(), menuX);
    EXPECT_DOUBLE_EQ(first->GetX(), itemX);
}

TEST_F(VoicePickerTest, TheCloseButtonAndASecondToggleHideTheMenu)
{
    Send(view, CMrVtVoicePicker::kEventToggle);
    CMrVtVoiceMenu* menu = picker->GetMenu();
    scene.NextUpdate();
    // This lands at (674, 300), inside the 20-pixel close button. Hiding the menu must also hide
    // its items, which the check on item 0 covers.
    ClickAt(menu->GetRight() - 26, menu->GetTop() + 30);
    EXPECT_FALSE(menu->IsShown());
    EXPECT_FALSE(menu->GetItem(0)->IsShown());
    Send(view, CMrVtVoicePicker::kEventToggle);
    EXPECT_TRUE(menu->IsShown());
    Send(view, CMrVtVoicePicker::kEventToggle);
    EXPECT_FALSE(menu->IsShown());
}

TEST_F(VoicePickerTest, AnItemDrawsItsCaptionAtTheLeftBoldAndTintedUnderThePointer)
{
    Send(view, CMrVtVoicePicker::kEventToggle);
    auto* item = dynamic_cast<CMrVtVoiceMenuItem*>(picker->GetMenu()->GetItem(0));
    ASSERT_NE(item, nullptr);
    CanvasObject* face = item->GetCanvas();
    item->DrawState(0);
    EXPECT_EQ(Rgb(face->GetPixel(172, 10)), 0xFFFFFFu) << "the white face";
    item->DrawState(1);
    // Compared raw, without Rgb(), so the bytes are in canvas order; as 0xRRGGBB the same colour
    // is 0x6C5BBB.
    EXPECT_EQ(face->GetPixel(0, 0), 0xBB5B6Cu) << "the frame, a COLORREF";
    EXPECT_NE(Rgb(face->GetPixel(172, 10)), 0xFFFFFFu) << "the face tinted";
    // Sampled before the pressed state is drawn, because both states share one canvas. The mask
    // below removes the high byte that the inversion sets: 0x804020 would give 0x7FBFDF.
    const std::uint32_t hovered = Rgb(face->GetPixel(100, 18));
    item->DrawState(2);
    EXPECT_EQ(Rgb(face->GetPixel(100, 18)), (~hovered) & 0xFFFFFFu) << "pressed inverts the hover picture";
}

} // namespace
