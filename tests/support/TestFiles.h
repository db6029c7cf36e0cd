// Whole files for the tests: what a test writes for the code to read and reads back after it.
// Any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace testsupport {

// The whole of a file, as bytes; empty when reading it fails, as a process's file under /proc does
// when the process ends between the open and the read.
std::string ReadTestFile(const std::filesystem::path& path);
// The same as a byte vector.
std::vector<std::uint8_t> ReadTestFileBytes(const std::filesystem::path& path);

// Makes or truncates the file and writes bytes as the whole of it; false when that fails.
bool WriteTestFile(const std::filesystem::path& path, std::string_view bytes);
bool WriteTestFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

} // namespace testsupport
