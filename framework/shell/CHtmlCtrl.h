// CHtmlCtrl: a web view used as a plain child control of one of the program's windows (not of a
// document frame): its owner keeps the object, and the view's window goes with the object or when
// the owner destroys it. The control keeps where it lies over its parent and whether it is shown,
// for the bar that lays it out. User-interface thread.
#pragma once

#include "framework/shell/CFixHtmlView.h"
#include "platform/WinTypes.h"

class CHtmlCtrl : public CFixHtmlView {
public:
    CHtmlCtrl() = default;
    ~CHtmlCtrl() override;

    // Makes the view's window as a child of parent at rect, hidden until shown. True when the
    // window exists (also when it existed already; parent and rectangle are then left as they were).
    bool CreateChild(HWND parent, const RECT& rect = RECT{0, 0, 10, 10});
    HWND GetParentWindow() const { return parent_; }

    // Moves the window to rect (in the parent's client coordinates).
    void MoveWindow(const RECT& rect) { rect_ = rect; }
    RECT GetWindowRect() const { return rect_; }
    void Show(bool shown) { shown_ = shown && Exists(); }
    bool IsWindowVisible() const { return shown_ && Exists(); }

private:
    HWND parent_ = 0;
    RECT rect_{};
    bool shown_ = false;
};
