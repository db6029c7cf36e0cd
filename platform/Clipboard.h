// The clipboard's text, in the shape of CF_TEXT: the program hands over and takes back GBK text;
// the system's clipboard holds UTF-8. With the SDL display selected the clipboard is the window
// system's (through SDL, which needs a window open); under the null display it is a store of this
// process. Tests may put a clipboard of their own in place.
//
// Backends: platform/sdl/SdlClipboard, platform/null/NullClipboard.
// User-interface (main) thread: SDL's clipboard belongs to the video thread.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a clipboard does, in UTF-8.
class ClipboardBackend {
public:
    virtual ~ClipboardBackend() = default;
    // Replaces the clipboard's content; false when the clipboard refused it.
    [[nodiscard]] virtual bool SetText(const std::string& utf8) = 0;
    // The clipboard's text; nothing when it holds none.
    virtual std::optional<std::string> GetText() = 0;
};

// Puts the GBK text on the clipboard (as UTF-8). False when the clipboard refused it.
[[nodiscard]] bool SetClipboardText(std::string_view gbk);
// The clipboard's text as GBK (a character GBK cannot hold becomes '?'); nothing when the
// clipboard holds no text.
std::optional<std::string> GetClipboardText();
// Puts a clipboard in place of the display's own and returns the one that was installed before
// (null: the display's own). Null goes back to the display's own.
std::shared_ptr<ClipboardBackend> InstallClipboard(std::shared_ptr<ClipboardBackend> clipboard);

} // namespace platform
