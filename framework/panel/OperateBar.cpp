/*
 * Builds a bar from one picture and spreads up to three buttons over its width. The slots hold
 * part ids rather than pointers, so each use looks the button up again and may find none. Filling
 * a slot moves nothing, so ArrangeButtons has to be called once the slots are filled.
 */
#include "framework/panel/OperateBar.h"

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleIds.h"
#include "engine/render/ImageView.h"
#include "engine/scene/SpriteObject.h"
#include "framework/shell/ShellResourceNames.h"

int OperateBar::OnCreate()
{
    SetName("OpereateBar");
    ImageView image;
    GetImage(&image, kSystemOperateBar, 0);
    if (image.record == nullptr) {
        if (GameCore* core = GetCore()) {
            (void)core->SendModuleMessage(ErrorSinkId, kNoticeModuleFault, 0);
        }
        return 0;
    }
    if (SpriteObject* sprite = CreateSprite(&image)) {
        SetMainElement(sprite, LinkFlags::kDecoration);
    }
    Show();
    ArrangeButtons();
    return 0;
}

void OperateBar::SetButton(int slot, ButtonObject* button)
{
    if (slot >= 0 && slot < kSlots) {
        buttons_[static_cast<std::size_t>(slot)] = PartId(button);
    }
}

ButtonObject* OperateBar::GetButton(int slot)
{
    return slot >= 0 && slot < kSlots ? FindPart<ButtonObject>(*this, buttons_[static_cast<std::size_t>(slot)])
                                      : nullptr;
}

void OperateBar::ArrangeButtons()
{
    ButtonObject* first = GetButton(0);
    if (first == nullptr) {
        return;
    }
    const double width = first->GetWidth();
    // Four equal gaps surround three buttons of the first one's width, and SetPos takes centres. A
    // bar 190 wide with buttons 50 wide has gaps of 10 and centres 35, 95 and 155 from its left
    // edge.
    const int gap = static_cast<int>((GetWidth() - 3 * width) / 4);
    for (int k = 1; k <= kSlots; ++k) {
        if (ButtonObject* button = GetButton(k - 1)) {
            button->SetPos(GetLeft() + k * gap + (k - 0.5) * width, GetY() - 2);
            button->Invalidate();
        }
    }
}
