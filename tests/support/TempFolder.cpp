/*
 * Eight random bytes become sixteen hex digits after the prefix, so folders made side by side get
 * different names. The full path is kept for the file calls and for the removal at the end.
 */
#include "tests/support/TempFolder.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/SystemInfo.h"

namespace testsupport {

TempFolder::TempFolder(const std::string& prefix)
{
    std::uint8_t random[8] = {};
    if (!platform::RandomBytes(random)) {
        throw std::filesystem::filesystem_error("no random name for a temporary folder",
                                                std::make_error_code(std::errc::io_error));
    }
    std::string name = prefix;
    for (std::uint8_t b : random) {
        // The high four bits come first, so the byte 0xA7 is spelled "a7".
        name += "0123456789abcdef"[b >> 4];
        name += "0123456789abcdef"[b & 15];
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    // With an error code, a failed removal is dropped instead of throwing out of the destructor.
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

void TempFolder::Write(const std::filesystem::path& name, const std::string& bytes) const
{
    std::ofstream out(path_ / name, std::ios::binary | std::ios::trunc);
    out << bytes;
}

std::string TempFolder::Read(const std::filesystem::path& name) const
{
    std::ifstream in(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace testsupport
