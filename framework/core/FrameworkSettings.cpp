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

std::string FolderText(const std::filesystem::path& folder)
{
    std::string text = platform::SystemPath(folder);
    if (text.empty() || text.back() != '/') {
        text.push_back('/');
    }
    return text;
}

// True when a file can be made in the folder.
bool CanWriteIn(const std::filesystem::path& folder)
{
    const std::filesystem::path probe = folder / ".mrvt-write-probe";
    {
        std::ofstream file(probe);
        if (!file) {
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::remove(probe, ec);
    return true;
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
    if (exe.empty() || GetPathParts(exe.c_str(), kPathDrive | kPathFolder, folder, sizeof folder) != 1) {
        return std::string();
    }
    std::string text = folder;
    for (char& c : text) {
        if (c == '\\') {
            c = '/';
        }
    }
    return text;
}

std::string GetAdvertDomainFile()
{
    return GetPlatformDir() + "Share/advert/domain.dat";
}

std::string GetWritableProgramDir()
{
    const std::string program = platform::ProgramFolder();
    if (CanWriteIn(platform::NativePath(program))) {
        return program;
    }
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
        BytesToHex(addresses, sizeof addresses, id);
        id.resize(kIdChars);
    } else {
        id = Bounded(GetPrivateProfileString("SYSTEM", "UniqueID", "", GetSharedIniPath()), kIdChars);
    }
    TrimSpaces(id);
    if (id.empty()) {
        char fresh[32] = {};
        if (FillRandomId(fresh, sizeof fresh) == 1) {
            id = fresh;
            // A folder that cannot be made fails the write below, which is logged.
            (void)platform::EnsureFolder(platform::UserConfigFolder());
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
