// ReplayHeader1: the plain header of a replay file of table games (layout 1), 108 bytes of 32-bit
// little-endian words and GBK texts; the zlib-compressed body follows it in the file. Bytes no
// field names are kept as they came, so a header read and written again is the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct ReplayHeader1 {
    static constexpr std::size_t kBytes = 108;

    char magic[6] = "LqRep";
    char appName[10] = {}; // the recording program's application name
    std::int32_t gameId = 0;
    std::int32_t versionMajor = 0;
    std::int32_t versionMinor = 0;
    std::uint8_t zero28[24] = {};
    std::int32_t stepCount = 0;
    std::int32_t durationMs = 0;      // time stamp of the last step
    std::int32_t snapshotOffset = -1; // -1: none
    std::int32_t bodySize = 0;        // uncompressed bytes after the header
    std::int32_t userId = 0;          // the recording player
    std::int32_t seat = 0;
    std::int32_t startDate = 0; // yyyymmdd, local
    std::int32_t startTime = 0; // hhmmss, local
    std::int32_t saveDate = 0;
    std::int32_t saveTime = 0;
    std::uint8_t zero92[16] = {};

    // Reads the kBytes at p; writes them at p.
    static ReplayHeader1 Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    std::string AppName() const;
    // Stores the name, cut to fit its field with a terminator.
    void SetAppName(const std::string& name);
};
static_assert(sizeof(ReplayHeader1) == ReplayHeader1::kBytes);
static_assert(offsetof(ReplayHeader1, gameId) == 16);
static_assert(offsetof(ReplayHeader1, stepCount) == 52);
static_assert(offsetof(ReplayHeader1, userId) == 68);
static_assert(offsetof(ReplayHeader1, saveTime) == 88);
