// GameRankList: a match's rank list, a 24-byte head and its count of 64-byte entries:
//
//   +4 count n, +8 number of leading entries to favour, +20 favour flag, then n entries from +24.
//
// The list holds at most kMaxEntries; a body that claims more, or is shorter than its count says,
// is refused whole. User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/GameRankEntry.h"

class GameRankList {
public:
    static constexpr std::size_t kHeadBytes = 24;
    static constexpr std::size_t kMaxEntries = 1024;

    // Replaces the list with the body's; false, with the list unchanged and the reason in error,
    // when the body is short, the count negative or above kMaxEntries.
    bool Read(const std::uint8_t* body, std::size_t length, std::string* error);
    // The head and the entries as the body carries them.
    std::vector<std::uint8_t> Bytes() const;
    void Clear();

    std::size_t Count() const { return entries_.size(); }
    std::int32_t FavourCount() const { return favourCount_; }
    std::int32_t FavourFlag() const { return favourFlag_; }
    std::vector<GameRankEntry>& Entries() { return entries_; }
    const std::vector<GameRankEntry>& Entries() const { return entries_; }

private:
    std::uint8_t head_[kHeadBytes] = {};
    std::int32_t favourCount_ = 0;
    std::int32_t favourFlag_ = 0;
    std::vector<GameRankEntry> entries_;
};
