#include "framework/panel/ListScrollBar.h"

#include <cmath>

#include "engine/scene/CanvasObject.h"

void ListScrollBar::SetThumbSkin(ImageView skin)
{
    ScrollBarObject::SetThumbSkin(skin);
    CanvasObject* thumb = GetThumb();
    if (GetOrientation() == kVertical || thumb == nullptr) {
        return;
    }
    // The engine's bar gave the thumb the skin's width, which runs along a horizontal bar: across
    // it the thumb is as high as the skin, and along it as long as the page's share again.
    thumb->Resample(static_cast<int>(std::trunc(thumb->GetWidth())), skin.height);
    thumb->SetSize(thumb->GetWidth(), skin.height);
    SetScroll(GetValue(), GetPage(), GetTotal(), -1.0);
    Refresh();
}

int ListScrollBar::GetMaxPosition()
{
    return static_cast<int>(GetTotal() - GetPage());
}

int ListScrollBar::GetPosition()
{
    return static_cast<int>(GetValue());
}
