// The manifest qvrpack writes beside a pack ("<pack>.manifest"): one line per entry, the key as 24
// hex digits, a tab and the file's name in UTF-8. Packs store no names; this is how `list` shows them.
#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/core/NameKey.h"

using QvrManifest = std::map<NameKey, std::string, NameKeyLess>;

std::filesystem::path ManifestPathOf(const std::filesystem::path& pack);
std::string FormatKey(const NameKey& key);
// Lines that do not parse are skipped; a missing file gives an empty manifest.
QvrManifest ReadManifest(const std::filesystem::path& path);
bool WriteManifest(const std::filesystem::path& path, const QvrManifest& manifest);
