/*
 * Works out the framework's folders, the shared ini's path and the machine id. The platform folder
 * is derived from the program path stored in the shared ini; when that yields nothing, the two
 * fallback getters answer the user's data folder or the program folder instead. The machine id
 * tries hardware addresses, then the stored id, then a new random one. Nothing is cached, so each
 * call reads its sources again.
 */
#include "framework/core/FrameworkSettings.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "framework/core/FrameworkUtils.h"
#include "framework/core/RecordFields.h"
#include "net/ZekLog.h"
#include "net/ZekUtils.h"
#include "platform/Ini.h"
#include "platform/Paths.h"

namespace {

constexpr const char* kSharedIniName = "wqzs.ini";
constexpr std::size_t kTextChars = 259;
constexpr std::size_t kIdChars = 31;

MacAddressSource g_macSource = nullptr;

std::string Bounded(std::string text, std::size_t limit)
{
    text.resize(recordfields::GbkCutLength(text, limit));
    return text;
}

// The closing '/' lets callers append a file name directly, as GetSharedIniPath does.
std::string FolderText(const std::filesystem::path& folder)
{
    std::string text = platform::SystemPath(folder);
    if (text.empty() || text.back() != '/') {
        text.push_back('/');
    }
    return text;
}

} // namespace

std::string GetSystemDir()
{
    return FolderText(platform::UserConfigFolder());
}

std::string GetSharedIniPath()
{
    return GetSystemDir() + kSharedIniName;
}

std::string GetPlatformExePath()
{
    return Bounded(GetPrivateProfileString("SYSTEM", "ExePath", "", GetSharedIniPath()), kTextChars);
}

std::string GetPlatformDir()
{
    const std::string exe = GetPlatformExePath();
    char folder[kMaxPathChars + 1] = {};
    // A missing or unsplittable program path gives an empty text, which is what the fallback
    // getters test for.
    if (exe.empty() || GetPathParts(exe.c_str(), kPathDrive | kPathFolder, folder, sizeof folder) != 1) {
        return std::string();
    }
    std::string text = folder;
    // The ini may hold a path with backslashes, while callers append parts written with '/'.
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return text;
}

std::string GetPlatformDirOrUserData()
{
    const std::string platform = GetPlatformDir();
    return !platform.empty() ? platform : FolderText(platform::UserDataFolder());
}

std::string GetPlatformDirOrProgram()
{
    const std::string platform = GetPlatformDir();
    return !platform.empty() ? platform : platform::ProgramFolder();
}

std::string GetAdvertDomainFile()
{
    return GetPlatformDirOrUserData() + "Share/advert/domain.dat";
}

std::string GetUserCacheDir()
{
    const std::filesystem::path cache = platform::UserCacheFolder();
    // A folder that cannot be made fails the writes into it, which say so.
    (void)platform::EnsureFolder(cache);
    return FolderText(cache);
}

void GetMachineId(char (&out)[32])
{
    std::memset(out, 0, sizeof out);
    std::uint8_t addresses[128] = {};
    const int count = g_macSource != nullptr ? g_macSource(addresses, sizeof addresses)
                                             : GetMacAddresses(addresses, sizeof addresses);
    std::string id;
    if (count > 0) {
        // The whole zeroed buffer is converted, not just the addresses found, so the resize below
        // always shortens. One adapter fills 6 bytes: 12 digits, followed by 19 zeros.
        BytesToHex(addresses, sizeof addresses, id);
        id.resize(kIdChars);
    } else {
        id = Bounded(GetPrivateProfileString("SYSTEM", "UniqueID", "", GetSharedIniPath()), kIdChars);
    }
    // Trimmed before the test, so a stored id of nothing but spaces counts as missing.
    TrimSpaces(id);
    if (id.empty()) {
        char fresh[32] = {};
        if (FillRandomId(fresh, sizeof fresh) == 1) {
            id = fresh;
            // A folder that cannot be made fails the write below, which is logged.
            (void)platform::EnsureFolder(platform::UserConfigFolder());
            // The new id is answered even when this write fails, but the next call then finds
            // nothing stored and makes another.
            if (!WritePrivateProfileString("SYSTEM", "UniqueID", fresh, GetSharedIniPath())) {
                ZekLog("the new machine id could not be stored in the shared settings");
            }
        }
    }
    recordfields::SetFieldText(out, id);
}

void SetMacAddressSourceForTesting(MacAddressSource source)
{
    g_macSource = source;
}
