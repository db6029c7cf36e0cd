#include "tests/support/TempFolder.h"

#include "platform/AsciiText.h"
#include "platform/SystemInfo.h"

#include <cstdint>

namespace testsupport {

TempFolder::TempFolder(const std::string& prefix)
{
    std::uint8_t random[8] = {};
    platform::RandomBytes(random);
    std::string name = prefix;
    platform::AppendHex(random, sizeof random, name);
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
}

TempFolder::~TempFolder()
{
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

} // namespace testsupport
