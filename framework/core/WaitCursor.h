// WaitCursor: the system's wait cursor for the life of the object, while the user-interface thread
// waits for the server or the lobby; the cursor before it comes back when it goes.
//
// User-interface thread.
#pragma once

#include "platform/Cursor.h"

class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    HCURSOR previous_ = 0;
};
