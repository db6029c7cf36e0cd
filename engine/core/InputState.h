// The input module's pointer, button and key state, copied whole into the snapshot that input
// events carry in param2.
#pragma once

#include <cstdint>

class BlockPool;

struct InputState {
    // Bits of flags.
    static constexpr std::uint32_t kLeftHeld = 0x10;
    static constexpr std::uint32_t kRightHeld = 0x20;
    static constexpr std::uint32_t kHoverRaised = 0x10000;
    static constexpr std::uint32_t kMiddleHeld = 0x80000;
    static constexpr std::uint32_t kKeyDown = 0x100000;

    std::int32_t x = 0; // pointer, relative to the object module's view (window x minus view left)
    std::int32_t y = 0;
    std::int32_t dx = 0; // change of the last pointer event
    std::int32_t dy = 0;
    std::uint32_t flags = 0;
    std::int32_t pointed = 0;   // object under the pointer (kept while a button is held)
    std::int32_t focused = 0;   // object with the keyboard focus
    std::uint32_t keyFlags = 0; // flags word of the last key message, as the host passed it
    std::uint32_t keyDown = 0;  // last key-down code (virtual key)
    std::uint32_t keyUp = 0;    // last key-up code
    std::uint32_t repeat = 0;   // repeat count of the last key message
    char text[4] = {};          // one byte, or a GBK lead and trail byte; always NUL-terminated
    BlockPool* pool = nullptr;  // the module's snapshot pool; the module itself does not read it
};
