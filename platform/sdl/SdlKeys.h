// The virtual-key code and the scan code that Windows gives a key, from SDL's key code (SDL_Keycode)
// and scan code (SDL_Scancode), passed as plain integers so this header stays free of SDL's.
// Any thread.
#pragma once

#include "platform/WinTypes.h"

namespace platform {

// 0 for a key that has no virtual-key code.
UINT VirtualKeyOfSdlKey(std::int32_t keycode, int scancode);
// The set-1 scan code of the key (0 when unknown) and whether it is an extended key.
UINT ScanCodeOfSdlKey(int scancode, bool* extended);

} // namespace platform
