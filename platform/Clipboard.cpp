/*
 * Passes clipboard text between the program's GBK and a backend's UTF-8, converting on each way.
 * Current chooses the backend anew for each call, so an installed clipboard or a changed display
 * takes effect at the next one.
 */
#include "platform/Clipboard.h"

#include <mutex>

#include "platform/Gbk.h"
#include "platform/HostWindow.h"
#include "platform/null/NullClipboard.h"
#include "platform/sdl/SdlClipboard.h"

namespace platform {

namespace {

std::mutex g_mutex;
std::shared_ptr<ClipboardBackend> g_installed;

// The installed clipboard, else the selected display's own.
std::shared_ptr<ClipboardBackend> Current()
{
    static const auto nullClipboard = std::make_shared<NullClipboard>();
    static const auto sdlClipboard = std::make_shared<SdlClipboard>();
    std::lock_guard lock(g_mutex);
    if (g_installed != nullptr) {
        // The caller gets its own reference, so a clipboard swapped out meanwhile lives until the
        // call on it ends.
        return g_installed;
    }
    if (SelectedDisplayBackend() == DisplayBackend::Sdl) {
        return sdlClipboard;
    }
    return nullClipboard;
}

} // namespace

bool SetClipboardText(std::string_view gbk)
{
    return Current()->SetText(GbkToUtf8(gbk));
}

std::optional<std::string> GetClipboardText()
{
    const std::optional<std::string> utf8 = Current()->GetText();
    if (!utf8) {
        return std::nullopt;
    }
    return Utf8ToGbk(*utf8);
}

std::shared_ptr<ClipboardBackend> InstallClipboard(std::shared_ptr<ClipboardBackend> clipboard)
{
    std::lock_guard lock(g_mutex);
    // After the swap the parameter holds the previous clipboard.
    std::swap(g_installed, clipboard);
    return clipboard;
}

} // namespace platform
