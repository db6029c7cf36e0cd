// ReplayHeader2: the plain header of a replay file of match games (layout 2), 172 bytes: the
// fields of layout 1 four bytes earlier, without the game id, and with the match's name and value.
// Bytes no field names are kept as they came, so a header read and written again is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ReplayHeader2 {
    static constexpr std::size_t kBytes = 172;

    char magic[5] = {'L', 'q', 'R', 'e', 'p'}; // no terminator
    char appName[11] = {};
    std::int32_t versionMajor = 0;
    std::int32_t versionMinor = 0;
    std::uint8_t zero24[24] = {};
    std::int32_t stepCount = 0;
    std::int32_t durationMs = 0;
    std::int32_t snapshotOffset = -1; // -1: none
    std::int32_t bodySize = 0;
    std::int32_t userId = 0;
    std::int32_t seat = 0;
    char matchName[64] = {};
    std::int32_t startDate = 0;
    std::int32_t startTime = 0;
    std::int32_t saveDate = 0;
    std::int32_t saveTime = 0;
    std::int32_t matchValue = 0;
    std::uint8_t zero156[16] = {};

    static ReplayHeader2 Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    std::string AppName() const;
    void SetAppName(const std::string& name);
    std::string MatchName() const;
    void SetMatchName(const std::string& name);
};
static_assert(sizeof(ReplayHeader2) == ReplayHeader2::kBytes);
static_assert(offsetof(ReplayHeader2, versionMajor) == 16);
static_assert(offsetof(ReplayHeader2, stepCount) == 48);
static_assert(offsetof(ReplayHeader2, matchName) == 72);
static_assert(offsetof(ReplayHeader2, matchValue) == 152);
