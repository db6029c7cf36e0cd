/*
 * Looks the view up anew on each call and copies its rectangle out, keeping no pointer.
 */
#include "cardgame/CardTableRect.h"

#include "engine/scene/RectObject.h"
#include "framework/core/CGameApp.h"

RECT CardTableRect()
{
    RECT rect{};
    CGameApp* app = GetApp();
    auto* view = app != nullptr ? dynamic_cast<RectObject*>(app->GetMainGame()) : nullptr;
    if (view != nullptr) {
        view->GetRect(&rect);
    }
    return rect;
}
