// The framework's folders, its shared settings file and the machine id. Paths are the system's
// (GBK, '/' between folders); a folder path ends with '/'.
//
//   program folder  the executable's folder (the game ini, "skins/")
//   system folder   the user's XDG config folder of the platform; it holds the shared ini "wqzs.ini"
//   platform folder the folder of the platform's program ("SYSTEM" "ExePath" of the shared ini)
//
// Where the framework writes below the program folder and that folder cannot be written, the same
// names go below the user's XDG cache folder. User-interface thread.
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
// The advert domain list below the platform folder.
std::string GetAdvertDomainFile();
// The key file's entry that deciphers the allowed-domain list (and that the lobby enciphers it with).
constexpr std::size_t kAdvertDomainKeyEntry = 4;
// The program folder when a file can be made there, else the user's cache folder (made when missing).
std::string GetWritableProgramDir();

// Fills the 32-byte field with the machine id: the adapters' hardware addresses as hexadecimal text
// (31 characters), or, without adapters, "SYSTEM" "UniqueID" of the shared ini; when that is empty
// too, a new random id, which is stored there and used from then on. The id is never logged.
void GetMachineId(char (&out)[32]);

// Where the machine id reads the hardware addresses; tests put their own list in (null restores the
// system's). The source copies 6 bytes per adapter into the buffer and returns the count.
using MacAddressSource = int (*)(std::uint8_t* buffer, std::size_t capacity);
void SetMacAddressSourceForTesting(MacAddressSource source);
