// Small helpers of the network library that the framework uses too: integers, texts, paths,
// hexadecimal text, the system's version flags, the time, random bytes and ids, and the adapters'
// hardware addresses. Free functions without shared state; any thread.
//
// Every function that fills a caller's text takes the buffer's capacity in bytes and always leaves
// a terminated text there.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// floor(log2 n) for n >= 1; 0 for n <= 1.
int IntLog2(std::int64_t n);
// 1 shifted left n times; 1 for n <= 0; n of 32 or more gives 1 << 31.
std::uint32_t PowerOfTwo(int n);

// Copies source into destination: the whole text for a negative count, else at most count characters,
// and always cut to capacity - 1 and terminated. Nothing when either text is missing or capacity is 0.
void CopyTextN(char* destination, std::size_t capacity, const char* source, int count);

constexpr int kPathDrive = 1;
constexpr int kPathFolder = 2;
constexpr int kPathName = 4;
constexpr int kPathExtension = 8;
constexpr std::size_t kMaxPathChars = 259;
// Splits a path of at most kMaxPathChars characters ('\\' or '/' between folders, "X:" as a drive)
// into drive, folder (with its closing separator), name and extension (from the last '.', with it),
// and writes the parts selected by the flags, joined in that order. Returns 1, or 0 with an empty
// destination when the path is missing or too long or the parts do not fit.
int GetPathParts(const char* path, int parts, char* destination, std::size_t capacity);
// With wantFolder 0: true when the path names an existing file that is not a folder; otherwise true
// when it names an existing folder. The path is the system's (GBK, either separator).
bool PathExists(const char* path, int wantFolder);
// The program's folder, ending with a separator. Returns 1, or 0 with an empty destination when it
// does not fit.
int GetModuleDir(char* destination, std::size_t capacity);

// Appends two lower-case hexadecimal digits per byte to text; nothing for a count of 0 or less.
void BytesToHex(const std::uint8_t* bytes, int count, std::string& text);

// Version flag bits (only the ones this system can report).
constexpr std::uint32_t kOsNtAboveSix = 0x10000000;
constexpr std::uint32_t kOsWorkstation = 0x20000;
// This system counts as a current NT-family workstation: a socket can tell whether it is connected.
// Returns 1 with the flag word.
int GetOsVersionFlags(std::uint32_t& flags);
// Seconds since 1 January 1970.
std::int64_t GetNowTime();
// Fills the buffer from the system's random source; 1, or 0 when the source failed.
int GetRandomBytes(std::uint8_t* buffer, std::size_t count);
// Only when text is empty: writes 30 random lower-case hexadecimal digits and a terminator and
// returns 1. Otherwise, when capacity is below 31, or when the random source fails (text stays empty),
// returns 0.
int FillRandomId(char* text, std::size_t capacity);
// Copies the 6-byte hardware address of every network adapter, one after another, as far as the
// capacity allows; returns the number copied.
int GetMacAddresses(std::uint8_t* destination, std::size_t capacity);
