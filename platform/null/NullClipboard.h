// NullClipboard: the clipboard of a process without a display: the text stays in memory, shared
// by every window of the process. Checklist: set, get, "no text" before the first set; nothing
// reaches another program.
// User-interface thread (locked, so any thread may use it).
#pragma once

#include <mutex>

#include "platform/Clipboard.h"

namespace platform {

class NullClipboard final : public ClipboardBackend {
public:
    [[nodiscard]] bool SetText(const std::string& utf8) override;
    std::optional<std::string> GetText() override;

private:
    std::mutex mutex_;
    std::optional<std::string> text_;
};

} // namespace platform
