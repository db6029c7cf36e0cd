/*
 * Copies a text to the heap for a message's param, and frees it.
 */
#include "engine/core/ModuleMessage.h"

#include <cstring>
#include <memory>

ModuleParam NewModuleText(const char* text)
{
    const std::size_t length = text == nullptr ? 0 : std::strlen(text);
    // Zero-filled, so the extra byte ends the text; null yields an empty string.
    auto copy = std::make_unique<char[]>(length + 1);
    if (length != 0) {
        std::memcpy(copy.get(), text, length);
    }
    return ToModuleParam(copy.release());
}

void FreeModuleText(ModuleParam param, ModuleParam /*extra*/)
{
    std::unique_ptr<char[]> owned(ModuleParamAs<char>(param));
}
