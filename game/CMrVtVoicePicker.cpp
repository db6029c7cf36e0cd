/*
 * Opens, moves and closes a menu of phrases for a view and passes picks on to a relay. The view's
 * events enter through OnEvent; the menu's items, drag and close button send those events to the
 * view's id. The menu is held only as an id and looked up on each use, so it may be absent at any
 * call. A pick sets coolingDown_, and only the delayed kEventCooledDown clears it.
 */
#include "game/CMrVtVoicePicker.h"

#include <iterator>
#include <memory>
#include <utility>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/scene/ObjectTypes.h"
#include "engine/scene/SceneObject.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/panel/PanelHelpers.h"
#include "game/CMrVtVoiceMenu.h"
#include "game/GameResourceNames.h"

namespace {

// A part lies just above its box: at the box's own depth the box would take the part's clicks.
constexpr double kPartsAbove = 0.01;
constexpr int kItemWidth = 173;
constexpr int kItemHeight = 20;
constexpr int kFontSize = 12;
constexpr COLORREF kColourKey = 0xFF00FF;
constexpr COLORREF kCaptionColour = 0xB72629;
constexpr int kGapAboveButton = 8;

} // namespace

CMrVtVoicePicker::CMrVtVoicePicker(SceneObject& view, Relay relay) : view_(view), relay_(std::move(relay)) {}

const char* CMrVtVoicePicker::Phrase(int index)
{
    return index >= 0 && index < static_cast<int>(std::size(kVoicePhrases)) ? kVoicePhrases[index] : nullptr;
}

CMrVtVoiceMenu* CMrVtVoicePicker::GetMenu()
{
    // Null until CreateVoiceMenu has stored the id, so callers test the result each time.
    return FindPart<CMrVtVoiceMenu>(view_, menuId_);
}

bool CMrVtVoicePicker::OnEvent(const EventRecord& record)
{
    switch (record.code) {
    case kEventToggle:
        Toggle();
        return true;
    case kEventPick:
        Pick(static_cast<int>(record.param1));
        return true;
    case kEventDrag:
        Drag(record);
        return true;
    case kEventClose:
        Close();
        return true;
    case kEventCooledDown:
        coolingDown_ = false;
        return true;
    default:
        return false;
    }
}

void CMrVtVoicePicker::CreateVoiceMenu()
{
    auto owned = std::make_unique<CMrVtVoiceMenu>();
    CMrVtVoiceMenu* menu = owned.get();
    view_.AddObject(std::move(owned));
    if (!menu->IsRegistered()) {
        return;
    }
    menu->Create(kItemWidth, kItemHeight, kFontSize, kColourKey);
    menu->SetTopmost();
    menu->SetFocusable(true);
    PlaceAt(menu, kMenuZ);
    menu->SubscribeTo(VELORIN_EVENT_DRAG, view_.GetId(), kEventDrag, 0, 0);
    for (int i = 0; i < static_cast<int>(std::size(kVoicePhrases)); ++i) {
        // The event carries the index from 0 while the caption counts from 1: item " 1." sends
        // phrase 0.
        const EventRecord pick{view_.GetId(), kEventPick, i, 0};
        menu->AddItem(FormatText(" %d.%s", i + 1, kVoicePhrases[i]).c_str(), &pick, kCaptionColour);
    }
    if (ButtonObject* close = MakeSkinButton(view_, kBtnVoiceClose, EventRecord{view_.GetId(), kEventClose, 0, 0})) {
        // Placed after the items are in, because each AddItem lays the menu out again and changes
        // its height, and with it the top edge used here.
        close->SetPos(menu->GetRight() - 26, menu->GetTop() + 30);
        PlaceAt(close, menu->GetZ() + kPartsAbove);
        menu->AddChild(close, LinkFlags::kDecoration);
    }
    // Stored last: if registration fails above, the id stays as it was and the next Toggle tries
    // again.
    menuId_ = menu->GetId();
}

void CMrVtVoicePicker::Toggle()
{
    if (GetMenu() == nullptr) {
        CreateVoiceMenu();
        // Placed only when just created, so hiding and showing the menu leaves it where it was
        // dragged.
        PlaceMenu();
    }
    CMrVtVoiceMenu* menu = GetMenu();
    if (menu == nullptr) {
        return;
    }
    if (menu->IsShown() != 0) {
        menu->Hide();
        menu->Invalidate();
        return;
    }
    view_.SetFocus(menu->GetId());
    menu->Show();
    menu->Invalidate();
}

void CMrVtVoicePicker::Pick(int phrase)
{
    if (coolingDown_ || Phrase(phrase) == nullptr) {
        return;
    }
    // Calling an empty std::function would throw; without a relay the pick still starts the
    // cool-down.
    if (relay_) {
        relay_(phrase);
    }
    const EventRecord end{view_.GetId(), kEventCooledDown, 0, 0};
    view_.AddDelayTask(kCooldownMs, &end);
    coolingDown_ = true;
}

void CMrVtVoicePicker::Drag(const EventRecord& record)
{
    CMrVtVoiceMenu* menu = GetMenu();
    // param2 holds a pointer as an integer, and zero becomes null, which the next test catches.
    const auto* input = reinterpret_cast<const InputState*>(record.param2);
    if (menu == nullptr || input == nullptr) {
        return;
    }
    menu->MoveBy(input->dx, input->dy);
    menu->Invalidate();
}

void CMrVtVoicePicker::Close()
{
    if (CMrVtVoiceMenu* menu = GetMenu()) {
        menu->Hide();
        menu->Invalidate();
    }
}

void CMrVtVoicePicker::PlaceMenu()
{
    CMrVtVoiceMenu* menu = GetMenu();
    BaseObject* button = view_.GetObject(buttonId_);
    if (menu == nullptr || button == nullptr || buttonId_ == 0) {
        return;
    }
    // Works out the menu's centre, then moves by the difference. With the button's right at 900
    // and top at 600, a 200 x 282 menu gets centre 800, 451, so its bottom edge lies at 592.
    const double x = button->GetRight() - menu->GetWidth() / 2;
    const double y = button->GetTop() - kGapAboveButton - menu->GetHeight() / 2;
    menu->MoveBy(x - menu->GetX(), y - menu->GetY());
    menu->Invalidate();
}
