/*
 * Turns a pack's keys and file names into lines of text and back. FormatKey sets the column layout
 * and ReadManifest relies on it: three hashes of 8 hex digits in the order rsHash, jsHash, hash31,
 * then the tab at column 24 and the name from column 25. A change on one side has to be made on
 * the other.
 */
#include "QvrManifest.h"

#include <cstdio>
#include <fstream>

#include "platform/AsciiText.h"

std::filesystem::path ManifestPathOf(const std::filesystem::path& pack)
{
    std::filesystem::path path = pack;
    path += ".manifest";
    return path;
}

std::string FormatKey(const NameKey& key)
{
    char text[32];
    std::snprintf(text, sizeof text, "%08x%08x%08x", key.rsHash, key.jsHash, key.hash31);
    return text;
}

namespace {

bool ParseHex32(const std::string& text, std::size_t at, std::uint32_t& out)
{
    out = 0;
    for (std::size_t i = at; i < at + 8; ++i) {
        const int digit = platform::HexDigitValue(text[i]);
        if (digit < 0) {
            return false;
        }
        out = (out << 4) | static_cast<unsigned>(digit);
    }
    return true;
}

} // namespace

QvrManifest ReadManifest(const std::filesystem::path& path)
{
    QvrManifest manifest;
    std::ifstream in(path, std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        // 26 is 24 digits, the tab and at least one byte of name, so the fixed-column reads below
        // stay inside the line.
        if (line.size() < 26 || line[24] != '\t') {
            continue;
        }
        NameKey key;
        if (ParseHex32(line, 0, key.rsHash) && ParseHex32(line, 8, key.jsHash) && ParseHex32(line, 16, key.hash31)) {
            manifest[key] = line.substr(25);
        }
    }
    return manifest;
}

bool WriteManifest(const std::filesystem::path& path, const QvrManifest& manifest)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (const auto& [key, name] : manifest) {
        out << FormatKey(key) << '\t' << name << '\n';
    }
    return static_cast<bool>(out.flush());
}
