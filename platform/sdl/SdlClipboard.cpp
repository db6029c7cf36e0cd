/*
 * Passes UTF-8 text to and from SDL's clipboard, and does nothing in either direction until SDL's
 * video is started.
 */
#include "platform/sdl/SdlClipboard.h"

#include <SDL.h>

namespace platform {

bool SdlClipboard::SetText(const std::string& utf8)
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        return false;
    }
    return SDL_SetClipboardText(utf8.c_str()) == 0;
}

std::optional<std::string> SdlClipboard::GetText()
{
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_HasClipboardText() != SDL_TRUE) {
        return std::nullopt;
    }
    char* text = SDL_GetClipboardText(); // "" on failure; freed with SDL_free either way
    if (text == nullptr) {
        return std::nullopt;
    }
    // Copied first, as SDL's buffer has to go back through SDL_free before any return.
    std::string copy(text);
    SDL_free(text);
    if (copy.empty()) {
        return std::nullopt;
    }
    return copy;
}

} // namespace platform
