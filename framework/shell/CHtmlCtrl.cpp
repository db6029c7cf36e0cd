/*
 * Ties the view's window to the object's lifetime and records its placement only once Create
 * succeeds.
 */
#include "framework/shell/CHtmlCtrl.h"

CHtmlCtrl::~CHtmlCtrl()
{
    Destroy();
}

bool CHtmlCtrl::CreateChild(HWND parent, const RECT& rect)
{
    if (Exists()) {
        return true;
    }
    if (!Create()) {
        return false;
    }
    parent_ = parent;
    rect_ = rect;
    shown_ = false;
    return true;
}
