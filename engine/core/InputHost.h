// What the input module needs of the host window: where the screen pointer is, and the system
// cursor. The host window implements it and hands it to the input module.
// User-interface thread.
#pragma once

#include <cstdint>

// A cursor as the host knows it; 0 is the standard arrow.
using CursorHandle = std::uintptr_t;

class InputHost {
public:
    virtual ~InputHost() = default;

    // True when the screen pointer lies inside the host window's rectangle.
    virtual bool IsPointerInWindow() = 0;
    // Raises (show) or lowers the cursor's display count by one and returns the new count; the
    // cursor is visible while the count is >= 0.
    virtual int ShowCursor(bool show) = 0;
    virtual void SetCursor(CursorHandle cursor) = 0;
};
