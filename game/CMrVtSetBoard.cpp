/*
 * Shows five switches and keeps the player's edits apart from the real settings until they are
 * confirmed. OnCreate binds the option pointers and fills the check boxes from them; from then on
 * the boxes hold the pending state, and a click on a label flips its box alone. OK copies the
 * boxes into the values and notifies the main view, while cancel copies the values back into the
 * boxes. Rows, values, label codes and box ids are parallel arrays sharing one index, so a new
 * option needs an entry in each, in the same order.
 */
#include "game/CMrVtSetBoard.h"

#include <algorithm>
#include <memory>

#include "cardgame/CCardMainView.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/CheckBoxObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectTypes.h"
#include "engine/scene/SpriteObject.h"
#include "framework/panel/PanelHelpers.h"
#include "game/CMrVtApp.h"
#include "game/GameResourceNames.h"

namespace {

constexpr COLORREF kTransparent = 0xFF00FF;
constexpr int kLabelWidth = 170;
constexpr int kRowStep = 25;
constexpr double kBoardZ = 80000;
constexpr char kMainGameName[] = "MainGame";

// The labels, by row.
constexpr const char* kLabels[CMrVtSetBoard::kRows] = {
    "\xB4\xF2\xBF\xAA\xB1\xB3\xBE\xB0\xD2\xF4\xC0\xD6",         // 打开背景音乐
    "\xB4\xF2\xBF\xAA\xD3\xCE\xCF\xB7\xD2\xF4\xD0\xA7",         // 打开游戏音效
    "\xD6\xC7\xC4\xDC\xD1\xA1\xC5\xC6",                         // 智能选牌
    "\xC6\xC1\xB1\xCE\xB7\xC5\xC6\xFA\xC7\xC3\xD7\xC0\xC9\xF9", // 屏蔽放弃敲桌声
    "\xB2\xBB\xBD\xD3\xCA\xDC\xBF\xB4\xC5\xC6\xC7\xEB\xC7\xF3", // 不接受看牌请求
};

} // namespace

int CMrVtSetBoard::OnCreate()
{
    // Made without values, the board edits the game application's settings.
    const bool unbound = std::all_of(values_.begin(), values_.end(), [](int* value) { return value == nullptr; });
    // One bound value is enough to keep the application's settings out; the rows left null then
    // stay null. The pointers lead into the application's own settings object, which must outlive
    // the board, and their order has to match Row.
    if (auto* app = dynamic_cast<CMrVtApp*>(::GetApp()); unbound && app != nullptr) {
        CMrVtApp::GameSettings& settings = app->Settings();
        values_ = {&settings.music, &settings.soundEffect, &settings.cardSelect, &settings.rejectPassSound,
                   &settings.rejectKanPaiAsk};
    }
    ImageView picture;
    GetImage(&picture, kBitGameSetBoard, 0);
    SpriteObject* board = CreateSprite(&picture);
    if (board == nullptr) {
        // Without its picture the board has no boxes or buttons; the code that uses a box tests
        // for null, so later events do no harm to the values.
        return 0;
    }
    board->SetTopmost();
    SetMainElement(board, LinkFlags::kDecoration);
    SetDraggable(true);

    ImageView check;
    GetImage(&check, kCheckBox, 0);
    const double x = GetLeft() + 40;
    // Rows lie 45, 70, 95, 120 and 145 below the top edge, which leaves the buttons at 187 clear
    // of the last one.
    double y = GetTop() + 45;
    for (int row = 0; row < kRows; ++row, y += kRowStep) {
        auto owned = std::make_unique<CheckBoxObject>();
        CheckBoxObject* box = owned.get();
        AddObject(std::move(owned));
        if (box->IsRegistered()) {
            // Any nonzero setting counts as on, so the box starts with exactly 0 or 1.
            box->Create(&check, ValueOf(row) != 0 ? 1 : 0);
            box->SetPos(x, y);
            PlaceAt(box, GetZ() + 0.01);
            AddChild(box, LinkFlags::kDecoration);
            boxIds_[row] = box->GetId();
        }
        if (CanvasObject* label = CreateCanvas(kLabelWidth, check.height, kTransparent)) {
            label->SetTextColour(0x000000, 1.0);
            label->SetFont(12, 400, kSongTi);
            label->SetPos(GetX(), y);
            label->SetZ(GetZ() + 0.01);
            // The label sends its row's code to this board, where OnEvent flips the box; this
            // makes the text clickable as well as the box.
            label->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, GetId(), kLabelEvents[row], 0, 0);
            label->DrawText(15, 4, kLabels[row]);
            AddChild(label, LinkFlags::kDecoration);
        }
    }

    const struct {
        const char* image;
        std::int32_t code;
        double dx;
    } buttons[] = {{kBtnGameSetOk, kEventOk, 84}, {kBtnGameSetCancel, kEventCancel, 176}};
    for (const auto& spec : buttons) {
        if (ButtonObject* button = MakeSkinButton(*this, spec.image, EventRecord{GetId(), spec.code, 0, 0})) {
            button->SetPos(GetLeft() + spec.dx, GetTop() + 187);
            PlaceAt(button, GetZ() + 0.1);
            AddChild(button, LinkFlags::kDecoration);
        }
    }

    PlaceAt(this, kBoardZ);
    Invalidate();
    return 0;
}

int CMrVtSetBoard::OnEvent(EventRecord* record)
{
    switch (record->code) {
    case kEventOk:
        ApplySettings();
        Hide();
        Invalidate();
        return 1;
    case kEventCancel:
        // The board is hidden and not destroyed, so abandoned edits would still be in the boxes at
        // the next opening without this.
        RevertSettings();
        Hide();
        Invalidate();
        return 1;
    default:
        break;
    }
    for (int row = 0; row < kRows; ++row) {
        // For example 80000110 stands at index 2 and flips the kCardSelect box. The event counts
        // as handled even when that box could not be made.
        if (record->code == kLabelEvents[row]) {
            if (CheckBoxObject* box = GetCheckBox(row)) {
                box->SetState(box->GetState() != 0 ? 0 : 1);
            }
            return 1;
        }
    }
    return CompositeObject::OnEvent(record);
}

void CMrVtSetBoard::ApplySettings()
{
    for (int row = 0; row < kRows; ++row) {
        CheckBoxObject* box = GetCheckBox(row);
        if (box != nullptr && values_[row] != nullptr) {
            *values_[row] = box->GetState() != 0 ? 1 : 0;
        }
    }
    // Sent after the loop, so a receiver that reads the settings finds all rows updated. It goes
    // out even if no value changed.
    SendToNamed(*this, kMainGameName, CCardMainView::kEventSettingsChanged);
}

void CMrVtSetBoard::RevertSettings()
{
    for (int row = 0; row < kRows; ++row) {
        if (CheckBoxObject* box = GetCheckBox(row)) {
            box->SetState(ValueOf(row) != 0 ? 1 : 0);
        }
    }
}

CheckBoxObject* CMrVtSetBoard::GetCheckBox(int row)
{
    // The range test comes first because the row indexes boxIds_; a bad row gives null like a
    // missing box.
    return row >= 0 && row < kRows ? FindPart<CheckBoxObject>(*this, boxIds_[row]) : nullptr;
}

int CMrVtSetBoard::ValueOf(int row) const
{
    // The row is not checked here: callers pass 0 to kRows - 1.
    return values_[row] != nullptr ? *values_[row] : 0;
}
