/*
 * Holds the small calculations of the table logic, most of them plain loops over a caller's array
 * and its count n, which must not exceed the array's real length. The amount helpers build on each
 * other: LowestAmount feeds BaseSilverUnit and BaseScoreByLevel, and the latter passes its result
 * through LevelOfAmount. Only RandomInt keeps state between calls. The settings path is put
 * together from the program's name and then matched against the folder's files.
 */
#include "framework/core/TableHelpers.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <system_error>

#include "platform/Clock.h"
#include "platform/Paths.h"

int RandomInt(int n)
{
    if (n < 1) {
        return 0;
    }
    // One generator for the process, seeded once: seeding from the clock on every call gave the
    // same seat to every choice made within one second.
    static std::mutex lock;
    static std::mt19937 generator{std::random_device{}()};
    // Both ends of the distribution are included, hence n - 1.
    std::uniform_int_distribution<int> pick(0, n - 1);
    // The generator changes its state with each draw and is not thread-safe, so draws take turns.
    const std::lock_guard<std::mutex> guard(lock);
    return pick(generator);
}

int GetElapsedTime(DWORD startTick, int& seconds, int& minutes, int limit)
{
    seconds = 0;
    minutes = 0;
    if (startTick == 0) {
        return 0;
    }
    // Ticks wrap after 49.7 days; the unsigned difference stays right across one wrap.
    const DWORD elapsed = (GetTickCount() - startTick) / 1000;
    // A time above limit counts as 0 while the result stays 1. Seconds are the whole time, not the
    // rest after minutes: 125 seconds give seconds 125 and minutes 2.
    seconds = elapsed > static_cast<DWORD>(std::max(limit, 0)) ? 0 : static_cast<int>(elapsed);
    minutes = seconds / 60;
    return 1;
}

int LevelOfAmount(std::int64_t amount, int unit)
{
    if (amount <= 0) {
        return 0;
    }
    // Searches from the top, so the first threshold reached is the highest. With unit 100, an
    // amount of 6500 passes 60 x 100 but not 100 x 100 and gets level 3. The product is 64-bit
    // because unit x threshold can exceed an int.
    for (int k = kLevelCount - 1; k > 0; --k) {
        if (amount >= static_cast<std::int64_t>(unit) * kLevelThresholds[k]) {
            return k;
        }
    }
    return 0;
}

bool AllHaveFlags(const DWORD* words, int n, DWORD bits)
{
    // A word must hold the whole mask, not just one of its bits. With no words the answer is true,
    // so GetStartFlags gives three true results for n = 0.
    for (int i = 0; i < n; ++i) {
        if ((words[i] & bits) != bits) {
            return false;
        }
    }
    return true;
}

bool AnyHasFlags(const DWORD* words, int n, DWORD bits)
{
    for (int i = 0; i < n; ++i) {
        if ((words[i] & bits) == bits) {
            return true;
        }
    }
    return false;
}

StartFlags GetStartFlags(const DWORD* words, int n)
{
    return {AllHaveFlags(words, n, 0x2), AllHaveFlags(words, n, 0x4), AllHaveFlags(words, n, 0x4000)};
}

std::int32_t LowestAmount(const std::int32_t* amounts, int n)
{
    if (n < 1) {
        return 0;
    }
    return *std::min_element(amounts, amounts + n);
}

std::int64_t BaseSilverUnit(const std::int32_t* amounts, int t, int n)
{
    // A lowest amount under 100, or an empty list, counts as 100 and gives p = 1. For a lowest
    // amount of 1250 and t = 25: 12 hundreds, p = 8, and 8 x (2 + 1) = 24.
    const std::int64_t hundreds = std::max<std::int64_t>(LowestAmount(amounts, n), 100) / 100;
    std::int64_t p = 1;
    while (p * 2 <= hundreds) {
        p *= 2;
    }
    return p * (t / 10 + 1);
}

std::int32_t BaseScoreByLevel(const std::int32_t* amounts, int n, int unit)
{
    return kBaseScoreByLevel[LevelOfAmount(LowestAmount(amounts, n), unit)];
}

int FillNegOne(std::int32_t* ids, int n)
{
    if (n > 0) {
        std::fill(ids, ids + n, -1);
    }
    return -1;
}

std::int64_t SumValues(const std::int32_t* values, int n)
{
    std::int64_t sum = 0;
    for (int i = 0; i < n; ++i) {
        sum += values[i];
    }
    return sum;
}

bool IsWithinLimits(const std::int32_t* limits, const std::int32_t* values, int n)
{
    // Entry 0 is not compared. A zero value passes whatever its limit is.
    for (int i = 1; i < n; ++i) {
        if (values[i] != 0 && values[i] > limits[i]) {
            return false;
        }
    }
    return true;
}

bool ContainsValue(const std::int32_t* values, int n, std::int32_t x)
{
    if (x < 0) {
        return false;
    }
    for (int i = 0; i < n; ++i) {
        if (values[i] != -1 && values[i] == x) {
            return true;
        }
    }
    return false;
}

bool FindLevelTitle(std::span<const LevelTitleEntry> map, std::int32_t key, std::string& out)
{
    for (const LevelTitleEntry& entry : map) {
        if (entry.key == key) {
            // The first entry with the key wins. The bounded length lets a title fill all 32 bytes
            // without a terminator.
            out.assign(entry.title, strnlen(entry.title, sizeof(entry.title)));
            return true;
        }
    }
    return false;
}

namespace {

bool SameIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // Folds the letters A to Z only, whatever the locale.
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

} // namespace

std::string ServerSettingsPathIn(const std::string& folder, std::string_view programFileName)
{
    std::string name(programFileName.substr(0, 4));
    name += "svr.ini";
    std::error_code ec;
    const std::filesystem::path native = platform::NativePath(folder);
    if (!std::filesystem::exists(native / platform::NativePath(name), ec)) {
        // The folder is searched only when the exact name is missing. Errors go to ec instead of
        // being thrown; a folder that cannot be read ends the loop and keeps the name as built.
        for (std::filesystem::directory_iterator it(native, ec), end; !ec && it != end; it.increment(ec)) {
            const std::string found = platform::SystemPath(it->path().filename());
            if (SameIgnoringCase(found, name)) {
                name = found;
                break;
            }
        }
    }
    std::string path = folder;
    if (!path.empty() && path.back() != '/' && path.back() != '\\') {
        path.push_back('/');
    }
    return path + name;
}

std::string GetServerSettingsPath()
{
    return ServerSettingsPathIn(platform::ProgramFolder(), platform::ProgramFileName());
}
