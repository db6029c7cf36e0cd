// Resource categories: the extension that joins a resource's base name to make its NameKey name
// (".imge" for every image type, ".sound" for every sound, ...), and type hashes, the RSHash of a
// lower-case file extension. Stateless; any thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// RSHash of an extension text such as ".png".
std::uint32_t TypeHash(std::string_view extension);

// Appends to name the category extension of the lower-case file extension (".png" gives ".imge")
// and returns 1, or appends the extension itself and returns 0 when it belongs to no category.
// The comparison is exact: pass the extension lower-cased.
int ClassifyExtension(std::string& name, std::string_view extension);

// The category's type hash for a file type's hash (TypeHash(".png") gives TypeHash(".imge")), or the
// type hash itself when the table has no such type.
std::uint32_t CategoryOfType(std::uint32_t typeHash);

// The name under which a file is registered: base name (or the name given) + category extension.
std::string ResourceKeyName(std::string_view baseName, std::string_view lowerExtension);
