// SdlClipboard: the window system's clipboard through SDL. Checklist: UTF-8 text set and read;
// empty text reads as "no text", as SDL cannot tell the two apart. SDL's video must be started
// (a window open): without it the calls fail and the clipboard reads as empty.
// Main thread only: SDL's video calls belong to it.
#pragma once

#include "platform/Clipboard.h"

namespace platform {

class SdlClipboard final : public ClipboardBackend {
public:
    [[nodiscard]] bool SetText(const std::string& utf8) override;
    std::optional<std::string> GetText() override;
};

} // namespace platform
