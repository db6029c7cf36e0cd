#include "tests/support/TempFolder.h"

#include "platform/SystemInfo.h"

#include <cstdint>

namespace testsupport {

TempFolder::TempFolder(const std::string& prefix)
{
    std::uint8_t random[8] = {};
    platform::RandomBytes(random);
    std::string name = prefix;
    for (std::uint8_t b : random) {
        name += "0123456789abcdef"[b >> 4];
        name += "0123456789abcdef"[b & 15];
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

} // namespace testsupport
