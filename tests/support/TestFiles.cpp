/*
 * Reads and writes whole files in binary mode; the byte vector forms go through the text ones.
 */
#include "tests/support/TestFiles.h"

#include <fstream>
#include <iterator>

namespace testsupport {

std::string ReadTestFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    // The iterators read the file buffer directly, so a read error can throw here although the
    // stream's own exceptions are off.
    try {
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    } catch (const std::ios_base::failure&) {
        return {};
    }
}

std::vector<std::uint8_t> ReadTestFileBytes(const std::filesystem::path& path)
{
    const std::string bytes = ReadTestFile(path);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool WriteTestFile(const std::filesystem::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a write that fails only then still shows in the result.
    out.close();
    return static_cast<bool>(out);
}

bool WriteTestFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    return WriteTestFile(path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

} // namespace testsupport
