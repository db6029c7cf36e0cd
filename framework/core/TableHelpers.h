// Small helpers of the table logic and the card layer: random choice, elapsed time, the level of an
// amount, flag tests over seat words, id lists, sums, the level-title lookup and the path of the
// server settings file. Free functions without shared state; any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

constexpr int kLevelCount = 20;
// The amounts (in units of the table's level setting) at which each level begins.
constexpr std::int32_t kLevelThresholds[kLevelCount] = {
    0, 10, 30, 60, 100, 200, 400, 640, 920, 1240, 2140, 4640, 7390, 10390, 13640, 20640, 35640, 51640, 68640, 86640};
// Score points per game point by level.
constexpr std::int32_t kBaseScoreByLevel[kLevelCount] = {1,  2,  3,  4,  5,  10,  12,  14,  16,  18,
                                                         50, 55, 60, 65, 70, 150, 160, 170, 180, 190};

// A value in [0, n) from the process's one seeded generator (any thread); 0 when n < 1.
int RandomInt(int n);

// 0, with both counts 0, when startTick is 0. Otherwise 1 with seconds = whole seconds since
// startTick on the installed clock (0 when above limit) and minutes = seconds / 60.
int GetElapsedTime(DWORD startTick, int& seconds, int& minutes, int limit);

// The level (0-19) of an amount: 0 for amounts <= 0, else the highest k with amount >= unit x T[k].
int LevelOfAmount(std::int64_t amount, int unit);

// True when each of the n words holds all the bits; when at least one does.
bool AllHaveFlags(const DWORD* words, int n, DWORD bits);
bool AnyHasFlags(const DWORD* words, int n, DWORD bits);

// The three start results: every word has 0x2, 0x4, 0x4000.
struct StartFlags {
    bool all2 = false;
    bool all4 = false;
    bool all4000 = false;
};
StartFlags GetStartFlags(const DWORD* words, int n);

// The lowest of the n amounts; 0 for n < 1.
std::int32_t LowestAmount(const std::int32_t* amounts, int n);
// p x (t / 10 + 1), p the largest power of two not above max(lowest amount, 100) / 100.
std::int64_t BaseSilverUnit(const std::int32_t* amounts, int t, int n);
// The base score of the level of the lowest amount.
std::int32_t BaseScoreByLevel(const std::int32_t* amounts, int n, int unit);

// Sets n ids to -1 (nothing for n <= 0); returns -1.
int FillNegOne(std::int32_t* ids, int n);
std::int64_t SumValues(const std::int32_t* values, int n);
// True when every non-zero value from the second on is at most the matching entry of limits.
bool IsWithinLimits(const std::int32_t* limits, const std::int32_t* values, int n);
// True when x >= 0 and some of the n values other than -1 equals it.
bool ContainsValue(const std::int32_t* values, int n, std::int32_t x);

// One entry of a level-title map: a level and its title (GBK, 32 bytes).
struct LevelTitleEntry {
    std::int32_t key = 0;
    char title[32] = {};
};
static_assert(sizeof(LevelTitleEntry) == 36);
// Copies the title of key into out; false, with out unchanged, when the map has none.
bool FindLevelTitle(std::span<const LevelTitleEntry> map, std::int32_t key, std::string& out);

// The server settings file: the program folder, the first four characters of the program file's name
// and "svr.ini". When a file of that name in other letter case is there, that file is named, so the
// game's "MrVtSvr.ini" is found for a program named "mrvt".
std::string GetServerSettingsPath();
std::string ServerSettingsPathIn(const std::string& folder, std::string_view programFileName);
