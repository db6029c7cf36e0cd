/*
 * Keeps a face name in a fixed 32-byte buffer that is cleared before each copy, so a NUL follows
 * even a 31-byte name.
 */
#include "engine/render/TextStyle.h"

#include <cstring>

#include "engine/core/EngineText.h"

void TextStyle::SetFace(std::string_view name)
{
    const std::size_t length = GbkPrefixLength(name.substr(0, name.find('\0')), kFaceBytes - 1);
    std::memset(face, 0, sizeof face);
    std::memcpy(face, name.data(), length);
}

std::string_view TextStyle::Face() const
{
    return std::string_view(face, strnlen(face, sizeof face));
}
