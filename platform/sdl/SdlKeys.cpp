/*
 * Translates a key reported by SDL into the virtual-key code and the set-1 scan code that Windows
 * uses for it. Both public functions share one constant table, kKeys, for keys that the layout
 * does not move, and compute or look up the rest through small helpers. The virtual key is sought
 * in order of trust: table, function keys, the character the layout gives, then the US position.
 * The scan code depends on position alone. Nothing here changes at run time, so calls may come in
 * any order.
 */
#include "platform/sdl/SdlKeys.h"

#include <SDL.h>

#include "platform/WinMessages.h"

namespace platform {

namespace {

struct KeyRow {
    SDL_Scancode scancode;
    UINT virtualKey;
    UINT scan; // set 1; with 0xE000 for the extended keys
};

// Lies wholly above the low byte, so one value carries both the code and the flag. It separates
// keys that share a code: Right is 0xE04D, while keypad 6 is plain 0x4D.
constexpr UINT kExtended = 0xE000;

// Keys whose virtual key does not depend on the layout, by position.
constexpr KeyRow kKeys[] = {
    {SDL_SCANCODE_RETURN, VK_RETURN, 0x1C},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE, 0x01},
    {SDL_SCANCODE_BACKSPACE, VK_BACK, 0x0E},
    {SDL_SCANCODE_TAB, VK_TAB, 0x0F},
    {SDL_SCANCODE_SPACE, VK_SPACE, 0x39},
    {SDL_SCANCODE_CAPSLOCK, VK_CAPITAL, 0x3A},
    {SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT, kExtended | 0x37},
    {SDL_SCANCODE_SCROLLLOCK, VK_SCROLL, 0x46},
    {SDL_SCANCODE_PAUSE, VK_PAUSE, 0x45},
    {SDL_SCANCODE_INSERT, VK_INSERT, kExtended | 0x52},
    {SDL_SCANCODE_HOME, VK_HOME, kExtended | 0x47},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR, kExtended | 0x49},
    {SDL_SCANCODE_DELETE, VK_DELETE, kExtended | 0x53},
    {SDL_SCANCODE_END, VK_END, kExtended | 0x4F},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT, kExtended | 0x51},
    {SDL_SCANCODE_RIGHT, VK_RIGHT, kExtended | 0x4D},
    {SDL_SCANCODE_LEFT, VK_LEFT, kExtended | 0x4B},
    {SDL_SCANCODE_DOWN, VK_DOWN, kExtended | 0x50},
    {SDL_SCANCODE_UP, VK_UP, kExtended | 0x48},
    {SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK, kExtended | 0x45},
    {SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE, kExtended | 0x35},
    {SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY, 0x37},
    {SDL_SCANCODE_KP_MINUS, VK_SUBTRACT, 0x4A},
    {SDL_SCANCODE_KP_PLUS, VK_ADD, 0x4E},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN, kExtended | 0x1C},
    {SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1, 0x4F},
    {SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2, 0x50},
    {SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3, 0x51},
    {SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4, 0x4B},
    {SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5, 0x4C},
    {SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6, 0x4D},
    {SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7, 0x47},
    {SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8, 0x48},
    {SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9, 0x49},
    {SDL_SCANCODE_KP_0, VK_NUMPAD0, 0x52},
    {SDL_SCANCODE_KP_PERIOD, VK_DECIMAL, 0x53},
    {SDL_SCANCODE_APPLICATION, VK_APPS, kExtended | 0x5D},
    {SDL_SCANCODE_LCTRL, VK_CONTROL, 0x1D},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT, 0x2A},
    {SDL_SCANCODE_LALT, VK_MENU, 0x38},
    {SDL_SCANCODE_LGUI, VK_LWIN, kExtended | 0x5B},
    {SDL_SCANCODE_RCTRL, VK_CONTROL, kExtended | 0x1D},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT, 0x36},
    {SDL_SCANCODE_RALT, VK_MENU, kExtended | 0x38},
    {SDL_SCANCODE_RGUI, VK_RWIN, kExtended | 0x5C},
};

// Set-1 scan codes of the letter, digit, punctuation and function keys, by position.
UINT MainBlockScan(SDL_Scancode s)
{
    // The letters in their positions on the US layout, A to Z.
    static constexpr UINT letters[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17, 0x24, 0x25, 0x26, 0x32,
                                         0x31, 0x18, 0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
    // SDL numbers the letters alphabetically, but set 1 numbers them along the keyboard rows,
    // hence a lookup: Q is index 16 and gives 0x10.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        return letters[s - SDL_SCANCODE_A];
    }
    // SDL puts 0 after 9, as the key row does, so 0 is the tenth key: 0x02 + 9 = 0x0B.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_0) {
        return 0x02 + static_cast<UINT>(s - SDL_SCANCODE_1);
    }
    // The run ends at F10 (0x44); F11 and F12 have separate codes below.
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F10) {
        return 0x3B + static_cast<UINT>(s - SDL_SCANCODE_F1);
    }
    switch (s) {
    case SDL_SCANCODE_F11:
        return 0x57;
    case SDL_SCANCODE_F12:
        return 0x58;
    case SDL_SCANCODE_MINUS:
        return 0x0C;
    case SDL_SCANCODE_EQUALS:
        return 0x0D;
    case SDL_SCANCODE_LEFTBRACKET:
        return 0x1A;
    case SDL_SCANCODE_RIGHTBRACKET:
        return 0x1B;
    case SDL_SCANCODE_BACKSLASH:
        return 0x2B;
    case SDL_SCANCODE_SEMICOLON:
        return 0x27;
    case SDL_SCANCODE_APOSTROPHE:
        return 0x28;
    case SDL_SCANCODE_GRAVE:
        return 0x29;
    case SDL_SCANCODE_COMMA:
        return 0x33;
    case SDL_SCANCODE_PERIOD:
        return 0x34;
    case SDL_SCANCODE_SLASH:
        return 0x35;
    default:
        // Zero sends ScanCodeOfSdlKey on to kKeys.
        return 0;
    }
}

// Letters, digits and punctuation follow the layout: their virtual key comes from the character.
UINT VirtualKeyOfCharacter(SDL_Keycode k)
{
    // SDL's letter key codes are lowercase ASCII, virtual keys uppercase: 'q' gives 'A' + 16 =
    // 'Q'.
    if (k >= SDLK_a && k <= SDLK_z) {
        return static_cast<UINT>('A' + (k - SDLK_a));
    }
    if (k >= SDLK_0 && k <= SDLK_9) {
        return static_cast<UINT>(k);
    }
    switch (k) {
    case SDLK_SEMICOLON:
        return VK_OEM_1;
    case SDLK_EQUALS:
        return VK_OEM_PLUS;
    case SDLK_COMMA:
        return VK_OEM_COMMA;
    case SDLK_MINUS:
        return VK_OEM_MINUS;
    case SDLK_PERIOD:
        return VK_OEM_PERIOD;
    case SDLK_SLASH:
        return VK_OEM_2;
    case SDLK_BACKQUOTE:
        return VK_OEM_3;
    case SDLK_LEFTBRACKET:
        return VK_OEM_4;
    case SDLK_BACKSLASH:
        return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
        return VK_OEM_6;
    case SDLK_QUOTE:
        return VK_OEM_7;
    default:
        return 0;
    }
}

} // namespace

UINT VirtualKeyOfSdlKey(std::int32_t keycode, int scancode)
{
    const auto s = static_cast<SDL_Scancode>(scancode);
    // Left and right Ctrl, Shift and Alt give the same virtual key here; only their scan code or
    // extended flag tells the sides apart.
    for (const KeyRow& row : kKeys) {
        if (row.scancode == s) {
            return row.virtualKey;
        }
    }
    if (s >= SDL_SCANCODE_F1 && s <= SDL_SCANCODE_F12) {
        return VK_F1 + static_cast<UINT>(s - SDL_SCANCODE_F1);
    }
    // SDL's scan codes for F13 onwards do not follow on from F12, though the virtual keys do, so
    // this range needs its own base.
    if (s >= SDL_SCANCODE_F13 && s <= SDL_SCANCODE_F24) {
        return VK_F1 + 12 + static_cast<UINT>(s - SDL_SCANCODE_F13);
    }
    // The character comes before the position, so on a German layout the key at the US Y position,
    // which types z, gives 'Z'.
    if (const UINT vk = VirtualKeyOfCharacter(keycode); vk != 0) {
        return vk;
    }
    // A layout whose key gives a character outside the table: the key's place on the US layout.
    if (s >= SDL_SCANCODE_A && s <= SDL_SCANCODE_Z) {
        return static_cast<UINT>('A' + (s - SDL_SCANCODE_A));
    }
    // Zero is handled apart: in SDL's order it follows 9, and '1' + 9 would be ':'.
    if (s >= SDL_SCANCODE_1 && s <= SDL_SCANCODE_9) {
        return static_cast<UINT>('1' + (s - SDL_SCANCODE_1));
    }
    if (s == SDL_SCANCODE_0) {
        return '0';
    }
    return 0;
}

// extended is written on every call and must not be null; an unknown key gives 0 and false.
UINT ScanCodeOfSdlKey(int scancode, bool* extended)
{
    const auto s = static_cast<SDL_Scancode>(scancode);
    UINT scan = MainBlockScan(s);
    if (scan == 0) {
        for (const KeyRow& row : kKeys) {
            if (row.scancode == s) {
                scan = row.scan;
                break;
            }
        }
    }
    *extended = (scan & kExtended) != 0;
    // Right Ctrl, held as 0xE01D, sets the flag and returns 0x1D.
    return scan & 0xFF;
}

} // namespace platform
