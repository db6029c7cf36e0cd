#include "tests/support/TempProgramFolder.h"

#include <cstdint>
#include <fstream>
#include <iterator>

#include "platform/Paths.h"
#include "platform/SystemInfo.h"

TempProgramFolder::TempProgramFolder()
{
    std::uint8_t random[8] = {};
    platform::RandomBytes(random);
    std::string name = "mrvt-engine-";
    for (std::uint8_t b : random) {
        name += "0123456789abcdef"[b >> 4];
        name += "0123456789abcdef"[b & 15];
    }
    path_ = std::filesystem::temp_directory_path() / name;
    std::filesystem::create_directories(path_);
    platform::SetProgramFolderForTesting(path_);
}

TempProgramFolder::~TempProgramFolder()
{
    platform::SetProgramFolderForTesting({});
    std::error_code error;
    std::filesystem::remove_all(path_, error);
}

std::string TempProgramFolder::SystemFolder() const
{
    return platform::SystemPath(path_) + "/";
}

std::string TempProgramFolder::Read(const std::string& name) const
{
    std::ifstream file(path_ / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}
