// The table's result logs for its owner, little-endian: a 28-byte header, 8 bytes not written, then
// one 116-byte entry per seat from byte 36. The table builds them after a settlement, for the
// playing seats and for one leaving seat, and can take a stored log back (its length and count
// checked before any entry is read). The one-seat result (64 bytes) is what the settlement of a
// leaving seat fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct TableLogHeader {
    static constexpr std::size_t kBytes = 28;

    std::int32_t count = 0;
    std::int32_t roomId = 0;
    std::int32_t value = 0; // the caller's
    std::uint8_t unused12[4] = {};
    std::int32_t flags = 0;
    std::uint8_t unused20[4] = {};
    std::int32_t creationTick = 0; // the table's

    static TableLogHeader Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(TableLogHeader) == TableLogHeader::kBytes);
static_assert(offsetof(TableLogHeader, flags) == 16);
static_assert(offsetof(TableLogHeader, creationTick) == 24);

struct TableLogEntry {
    static constexpr std::size_t kBytes = 116;

    std::int32_t userId = 0;
    std::int32_t roomId = 0;
    std::int32_t tableNumber = 0;
    std::int32_t seat = 0;
    std::int32_t value = 0; // the caller's
    std::int32_t baseScore = 0;
    std::int32_t baseSilver = 0;
    std::int32_t scoreBefore = 0;
    std::int32_t silverBefore = 0;
    std::int32_t playMinutes = 0;
    std::int32_t playSeconds = 0;
    std::int32_t one = 1;
    std::int32_t zero = 0;
    std::int32_t win = 0;  // the score change is above 0
    std::int32_t loss = 0; // below 0 (always 1 for a leaving seat)
    std::int32_t draw = 0; // 0
    std::int32_t scoreChange = 0;
    std::int32_t silverChange = 0;
    std::int32_t newLevel = 0;
    char levelTitle[16] = {};
    std::int32_t fee = 0;
    std::uint8_t unused96[20] = {};

    static TableLogEntry Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(TableLogEntry) == TableLogEntry::kBytes);
static_assert(offsetof(TableLogEntry, playSeconds) == 40);
static_assert(offsetof(TableLogEntry, win) == 52);
static_assert(offsetof(TableLogEntry, scoreChange) == 64);
static_assert(offsetof(TableLogEntry, levelTitle) == 76);
static_assert(offsetof(TableLogEntry, fee) == 92);

struct TableResultLog {
    static constexpr std::size_t kEntriesOffset = 36;
    static constexpr int kMaxEntries = 8;

    TableLogHeader header;
    std::vector<TableLogEntry> entries;

    // The header, then the entries from byte 36.
    std::vector<std::uint8_t> ToBlock() const;
    // Reads a stored block, refusing (with the reason in *why) one whose count is negative, above
    // eight, or larger than its entries.
    static bool FromBlock(std::span<const std::uint8_t> block, TableResultLog& out, std::string* why = nullptr);
};

struct OneSeatResult {
    static constexpr std::size_t kBytes = 64;

    std::int32_t userId = 0;
    std::int32_t seat = 0;
    std::int32_t bout = 0;
    std::int32_t points = 0;
    std::int32_t baseScore = 0;
    std::int32_t baseSilver = 0;
    std::int32_t scoreBefore = 0;
    std::int32_t silverBefore = 0;
    std::int32_t scoreChange = 0;
    std::int32_t silverChange = 0;
    std::int32_t fee = 0;
    std::int32_t newLevel = 0;
    char levelTitle[16] = {};

    static OneSeatResult Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    std::string LevelTitle() const;
};
static_assert(sizeof(OneSeatResult) == OneSeatResult::kBytes);
static_assert(offsetof(OneSeatResult, fee) == 40);
static_assert(offsetof(OneSeatResult, levelTitle) == 48);
