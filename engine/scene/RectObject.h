// An object that carries a layout rectangle: the big views, and the root object the host window
// starts and lays out after the start and after every resize. Views arrange their parts in Layout.
// User-interface thread.
#pragma once

#include "engine/scene/SceneObject.h"
#include "platform/WinMessages.h"

class RectObject : public SceneObject {
public:
    RectObject() = default;
    ~RectObject() override = default;

    // Arranges the view's parts; called by SetRect and by the host window. The base does nothing.
    virtual void Layout() {}
    // A start hook for the views, called by the upper layers; the base does nothing.
    virtual void Start() {}
    // WM_COPYDATA that reached the host window while this object is its root; the base does nothing.
    virtual void OnCopyData(COPYDATASTRUCT* data) { (void)data; }
    // Stores the rectangle, then Layout, every time.
    virtual void SetRect(const RECT& rect);
    virtual RECT* GetRect(RECT* out);

private:
    RECT rect_{};
};
