// A fresh folder under the system's temporary folder, removed with everything in it at the end.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/TempFolder.h"

namespace platform::testing {

class TempFolder {
public:
    const std::filesystem::path& path() const { return folder_.Path(); }
    std::filesystem::path operator/(const std::string& name) const { return folder_.Path() / name; }

private:
    testsupport::TempFolder folder_{"mrvt-test-"};
};

inline void WriteFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

} // namespace platform::testing
