// The window system's side of the calls that change the pointer: its look, its capture and its
// confinement. The display backend installs a sink while it has a window open; without one the
// calls only keep their own state (the null display). Internal to platform/.
// User-interface thread: the sink is called on the thread that calls the pointer functions, which
// for a display with windows is the thread that owns them.
#pragma once

#include "platform/Cursor.h"
#include "platform/WinTypes.h"

namespace platform {

class DisplaySink {
public:
    virtual ~DisplaySink() = default;

    // Shows cursor as the pointer (0 hides the pointer).
    virtual void ShowPointer(HCURSOR cursor) = 0;
    // The cursor is being destroyed: whatever the display made for it goes.
    virtual void ForgetCursor(HCURSOR cursor) = 0;
    // Keeps the pointer's events coming to the window while a button is held outside it.
    virtual void CapturePointer(bool on) = 0;
    // Confines the pointer to a screen rectangle; null frees it.
    virtual void ConfinePointer(const RECT* screen) = 0;
    // Where the pointer is on the screen now, as the window system says; false when it cannot tell.
    virtual bool PointerOnScreen(POINT* screen) = 0;
};

// Installs the sink (null removes it) and brings it up to date with the pointer's state.
void SetDisplaySink(DisplaySink* sink);
DisplaySink* GetDisplaySink();

} // namespace platform
