// The framework's folders, its shared settings file and the machine id. Paths are the system's
// (GBK, '/' between folders); a folder path ends with '/'.
//
//   program folder  the executable's folder (the game ini, "skins/")
//   system folder   the user's XDG config folder of the platform; it holds the shared ini "wqzs.ini"
//   platform folder the folder of the platform's program ("SYSTEM" "ExePath" of the shared ini)
//
// The framework writes nothing below the program folder: what it writes goes to the user's XDG
// folders. User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// The shared ini's folder and path.
std::string GetSystemDir();
std::string GetSharedIniPath();
// "SYSTEM" "ExePath" of the shared ini (at most 259 characters); the platform's folder from it.
std::string GetPlatformExePath();
std::string GetPlatformDir();
// The platform folder, or without a platform installation the user's data folder of the program
// ($XDG_DATA_HOME/mrvt/): where the platform's files that the client and the lobby write go (the
// per-user files, the advert domain list, the replays).
std::string GetPlatformDirOrUserData();
// The platform folder, or without a platform installation the program folder: where the platform's
// files that the client only reads come from (the characters' pictures, the lobby's ini).
std::string GetPlatformDirOrProgram();
// The advert domain list below the platform folder (or the user's data folder).
std::string GetAdvertDomainFile();
// The key file's entry that deciphers the allowed-domain list (and that the lobby enciphers it with).
constexpr std::size_t kAdvertDomainKeyEntry = 4;
// The user's cache folder of the program ($XDG_CACHE_HOME/mrvt/, made when missing), where the
// temporary folder and the pictures to share go: the program folder may not be written, and is every
// user's.
std::string GetUserCacheDir();

// Fills the 32-byte field with the machine id: the adapters' hardware addresses as hexadecimal text
// (31 characters), or, without adapters, "SYSTEM" "UniqueID" of the shared ini; when that is empty
// too, a new random id, which is stored there and used from then on. The id is never logged.
void GetMachineId(char (&out)[32]);

// Where the machine id reads the hardware addresses; tests put their own list in (null restores the
// system's). The source copies 6 bytes per adapter into the buffer and returns the count.
using MacAddressSource = int (*)(std::uint8_t* buffer, std::size_t capacity);
void SetMacAddressSourceForTesting(MacAddressSource source);
