/*
 * Gives the library its number, text, path, random and system helpers, mostly as thin checks
 * around the platform layer. The checks turn null pointers, negative counts and short buffers into
 * a plain result before a platform or memory call sees them. Path results go through WriteText,
 * which writes a text whole or not at all, whereas CopyTextN cuts it to fit.
 */
#include "net/ZekUtils.h"

#include <array>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/AsciiText.h"
#include "platform/Paths.h"
#include "platform/SystemInfo.h"

// Counts the halvings until 1 is left: 10 goes to 5, 2 and 1, which gives 3.
int IntLog2(std::int64_t n)
{
    int count = 0;
    while (n > 1) {
        n >>= 1;
        ++count;
    }
    return count;
}

std::uint32_t PowerOfTwo(int n)
{
    if (n <= 0) {
        return 1;
    }
    // The shift is held at 31 because shifting a 32-bit value by 32 or more is undefined.
    return std::uint32_t{1} << (n < 32 ? n : 31);
}

void CopyTextN(char* destination, std::size_t capacity, const char* source, int count)
{
    if (destination == nullptr || source == nullptr || capacity == 0) {
        return;
    }
    // The whole source is measured before count applies, so it must be terminated even when a
    // count is given.
    std::size_t length = std::strlen(source);
    if (count >= 0) {
        length = std::min(length, static_cast<std::size_t>(count));
    }
    length = std::min(length, capacity - 1);
    // memmove allows source and destination to overlap, as when a text is shifted within its own
    // buffer.
    std::memmove(destination, source, length);
    destination[length] = '\0';
}

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

bool WriteText(std::string_view text, char* destination, std::size_t capacity)
{
    if (destination == nullptr || capacity == 0) {
        return false;
    }
    // The terminator needs a place too: 10 characters require a capacity of 11.
    if (text.size() >= capacity) {
        destination[0] = '\0';
        return false;
    }
    std::memcpy(destination, text.data(), text.size());
    destination[text.size()] = '\0';
    return true;
}

} // namespace

int GetPathParts(const char* path, int parts, char* destination, std::size_t capacity)
{
    // Emptied first so that the early returns leave a terminated text; path must therefore not
    // share the destination's storage.
    if (destination != nullptr && capacity > 0) {
        destination[0] = '\0';
    }
    if (path == nullptr) {
        return 0;
    }
    const std::string_view whole(path);
    if (whole.size() > kMaxPathChars) {
        return 0;
    }
    const std::size_t driveEnd = whole.size() >= 2 && whole[1] == ':' ? 2 : 0;
    std::size_t folderEnd = driveEnd;
    for (std::size_t i = driveEnd; i < whole.size(); ++i) {
        if (IsSeparator(whole[i])) {
            folderEnd = i + 1;
        }
    }
    const std::size_t dot = whole.rfind('.');
    // A dot counts only after the last separator: in "C:/a.b/file" it is at 4, before folderEnd 7,
    // so there is no extension. "D:/x/y.txt" splits into "D:", "/x/", "y" and ".txt", and a bare
    // ".profile" is all extension with an empty name.
    const std::size_t nameEnd = dot != std::string_view::npos && dot >= folderEnd ? dot : whole.size();
    std::string joined;
    if (parts & kPathDrive) {
        joined += whole.substr(0, driveEnd);
    }
    if (parts & kPathFolder) {
        joined += whole.substr(driveEnd, folderEnd - driveEnd);
    }
    if (parts & kPathName) {
        joined += whole.substr(folderEnd, nameEnd - folderEnd);
    }
    if (parts & kPathExtension) {
        joined += whole.substr(nameEnd);
    }
    return WriteText(joined, destination, capacity) ? 1 : 0;
}

bool PathExists(const char* path, int wantFolder)
{
    if (path == nullptr || path[0] == '\0') {
        return false;
    }
    std::error_code error;
    // The overload with an error code reports failure without throwing. status follows links, so a
    // link is judged by its target.
    const auto status = std::filesystem::status(platform::NativePath(path), error);
    if (error || !std::filesystem::exists(status)) {
        return false;
    }
    const bool folder = std::filesystem::is_directory(status);
    return wantFolder != 0 ? folder : !folder;
}

int GetModuleDir(char* destination, std::size_t capacity)
{
    return WriteText(platform::ProgramFolder(), destination, capacity) ? 1 : 0;
}

void BytesToHex(const std::uint8_t* bytes, int count, std::string& text)
{
    // A negative count must not reach the cast, which would make it a huge size.
    if (count > 0) {
        platform::AppendHex(bytes, static_cast<std::size_t>(count), text);
    }
}

int GetOsVersionFlags(std::uint32_t& flags)
{
    // The flags are fixed; the system is not queried.
    flags = kOsNtAboveSix | kOsWorkstation;
    return 1;
}

std::int64_t GetNowTime()
{
    return static_cast<std::int64_t>(std::time(nullptr));
}

int GetRandomBytes(std::uint8_t* buffer, std::size_t count)
{
    // Tested before the pointer, so a null buffer with count 0 succeeds.
    if (count == 0) {
        return 1;
    }
    if (buffer == nullptr) {
        return 0;
    }
    return platform::RandomBytes(std::span<std::uint8_t>(buffer, count)) ? 1 : 0;
}

int FillRandomId(char* text, std::size_t capacity)
{
    constexpr std::size_t kIdChars = 30;
    // An id already present is kept and reported as 0, so text must be initialised before the
    // call.
    if (text == nullptr || capacity == 0 || text[0] != '\0' || capacity < kIdChars + 1) {
        return 0;
    }
    std::array<std::uint8_t, 32> random{};
    if (!GetRandomBytes(random.data(), random.size())) {
        return 0;
    }
    std::string hex;
    BytesToHex(random.data(), static_cast<int>(random.size()), hex);
    // The 32 random bytes give 64 digits, of which the first 30, from 15 bytes, are used.
    std::memcpy(text, hex.data(), kIdChars);
    text[kIdChars] = '\0';
    return 1;
}

int GetMacAddresses(std::uint8_t* destination, std::size_t capacity)
{
    if (destination == nullptr) {
        return 0;
    }
    int copied = 0;
    std::size_t used = 0;
    for (const platform::HardwareAddress& address : platform::AdapterHardwareAddresses()) {
        // Only whole addresses are copied: with 6-byte addresses, a capacity of 20 takes at most 3
        // and leaves 2 bytes untouched.
        if (used + address.size() > capacity) {
            break;
        }
        std::memcpy(destination + used, address.data(), address.size());
        used += address.size();
        ++copied;
    }
    return copied;
}
