/*
 * Maps file extensions to resource categories in two ways: by text, when a name is built for a
 * key, and by hash, when only a type hash is at hand. ResourceKeyName goes through
 * ClassifyExtension and its table of texts; CategoryOfType searches a second table, hashed once
 * from kTypePairs. The tables do not hold the same extensions, so a new one has to be considered
 * for both.
 */
#include "engine/core/ResourceCategories.h"

#include <array>
#include <utility>

#include "engine/core/NameKey.h"

namespace {

struct Category {
    std::string_view extension;
    std::string_view category;
};

// What ClassifyExtension knows.
constexpr Category kClassified[] = {
    {".pps", ".imge"},   {".bmp", ".imge"},   {".png", ".imge"},    {".gif", ".imge"},  {".jpg", ".imge"},
    {".jpeg", ".imge"},  {".ico", ".imge"},   {".tga", ".imge"},    {".tif", ".imge"},  {".mng", ".imge"},
    {".pcx", ".imge"},   {".wbmp", ".imge"},  {".wmf", ".imge"},    {".mp3", ".sound"}, {".wav", ".sound"},
    {".mid", ".sound"},  {".ogg", ".sound"},  {".sound", ".sound"}, {".txt", ".text"},  {".doc", ".text"},
    {".ini", ".ini"},    {".qvi", ".ini"},    {".avi", ".vedio"},   {".rm", ".vedio"},  {".rmvb", ".vedio"},
    {".mpeg", ".vedio"}, {".qvs", ".script"}, {".lua", ".script"},  {".swf", ".flash"}, {".flv", ".flash"},
    {".htm", ".http"},   {".html", ".http"},  {".asp", ".http"},    {".aspx", ".http"}, {".jsp", ".http"},
    {".php", ".http"},   {".cgi", ".http"},
};

// The 32 pairs of CategoryOfType, in the order they are looked up.
constexpr Category kTypePairs[] = {
    {".pps", ".imge"},  {".png", ".imge"},  {".jpg", ".imge"},   {".jpeg", ".imge"},  {".gif", ".imge"},
    {".bmp", ".imge"},  {".mng", ".imge"},  {".ico", ".imge"},   {".tga", ".imge"},   {".tif", ".imge"},
    {".pcx", ".imge"},  {".wbmp", ".imge"}, {".wmf", ".imge"},   {".mp3", ".sound"},  {".wav", ".sound"},
    {".ogg", ".sound"}, {".mid", ".sound"}, {".lua", ".script"}, {".qvs", ".script"}, {".swf", ".flash"},
    {".flv", ".flash"}, {".avi", ".vedio"}, {".rm", ".vedio"},   {".rmvb", ".vedio"}, {".mpeg", ".vedio"},
    {".htm", ".http"},  {".asp", ".http"},  {".html", ".http"},  {".aspx", ".http"},  {".jsp", ".http"},
    {".php", ".http"},  {".cgi", ".http"},
};
static_assert(std::size(kTypePairs) == 32);

using TypeTable = std::array<std::pair<std::uint32_t, std::uint32_t>, std::size(kTypePairs)>;

// Hashed on the first call; a function-local static is initialised once even when several threads
// arrive together, and the table is const afterwards.
const TypeTable& TypeTableInstance()
{
    static const TypeTable table = [] {
        TypeTable t{};
        for (std::size_t i = 0; i < t.size(); ++i) {
            t[i] = {TypeHash(kTypePairs[i].extension), TypeHash(kTypePairs[i].category)};
        }
        return t;
    }();
    return table;
}

} // namespace

std::uint32_t TypeHash(std::string_view extension)
{
    return RSHash(extension);
}

// Changes name in place: "logo" with ".png" becomes "logo.imge", and with an unlisted ".xyz" it
// becomes "logo.xyz".
int ClassifyExtension(std::string& name, std::string_view extension)
{
    for (const Category& c : kClassified) {
        if (c.extension == extension) {
            name += c.category;
            return 1;
        }
    }
    name += extension;
    return 0;
}

// A linear search where the first match wins. ".txt" is not among the pairs, so its hash comes
// back unchanged, although ClassifyExtension puts ".text" into the name.
std::uint32_t CategoryOfType(std::uint32_t typeHash)
{
    for (const auto& [type, category] : TypeTableInstance()) {
        if (type == typeHash) {
            return category;
        }
    }
    return typeHash;
}

std::string ResourceKeyName(std::string_view baseName, std::string_view lowerExtension)
{
    std::string name(baseName);
    ClassifyExtension(name, lowerExtension);
    return name;
}
