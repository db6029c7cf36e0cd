/*
 * Keeps a layout rectangle and runs the layout again on every store.
 */
#include "engine/scene/RectObject.h"

void RectObject::SetRect(const RECT& rect)
{
    rect_ = rect;
    Layout();
}

RECT* RectObject::GetRect(RECT* out)
{
    if (out != nullptr) {
        *out = rect_;
    }
    return out;
}
