/*
 * Keeps one optional text under a mutex; GetText returns a copy, empty until the first SetText.
 */
#include "platform/null/NullClipboard.h"

namespace platform {

bool NullClipboard::SetText(const std::string& utf8)
{
    std::lock_guard lock(mutex_);
    text_ = utf8;
    return true;
}

std::optional<std::string> NullClipboard::GetText()
{
    std::lock_guard lock(mutex_);
    return text_;
}

} // namespace platform
