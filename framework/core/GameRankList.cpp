/*
 * Parses a rank list body, a head followed by 64-byte entries, and builds such a body again. Read
 * checks everything before it changes a member, so a refused body leaves the previous list in
 * place.
 */
#include "framework/core/GameRankList.h"

#include <cstring>

#include "framework/core/RecordFields.h"

using namespace recordfields;

bool GameRankList::Read(const std::uint8_t* body, std::size_t length, std::string* error)
{
    if (body == nullptr || length < kHeadBytes) {
        *error = "rank list shorter than its head";
        return false;
    }
    const std::int64_t count = GetInt(body, 4);
    if (count < 0 || count > static_cast<std::int64_t>(kMaxEntries)) {
        *error = "rank list count " + std::to_string(count) + " outside 0-" + std::to_string(kMaxEntries);
        return false;
    }
    // Three entries need the head plus 192 bytes. A longer body is accepted and its surplus
    // ignored.
    const std::uint64_t needed = kHeadBytes + static_cast<std::uint64_t>(count) * GameRankEntry::kBytes;
    if (length < needed) {
        *error = "rank list of " + std::to_string(count) + " entries in " + std::to_string(length) + " bytes";
        return false;
    }
    // The whole head is kept because Bytes sends it out again, including the words not picked out
    // here.
    std::memcpy(head_, body, kHeadBytes);
    favourCount_ = GetInt(body, 8);
    favourFlag_ = GetInt(body, 20);
    entries_.clear();
    for (std::int64_t i = 0; i < count; ++i) {
        entries_.push_back(GameRankEntry::Read(body + kHeadBytes + i * GameRankEntry::kBytes));
    }
    return true;
}

std::vector<std::uint8_t> GameRankList::Bytes() const
{
    std::vector<std::uint8_t> out(kHeadBytes + entries_.size() * GameRankEntry::kBytes);
    std::memcpy(out.data(), head_, kHeadBytes);
    // The count comes from the entries held now, not from the stored head.
    PutInt(out.data(), 4, static_cast<std::int32_t>(entries_.size()));
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        entries_[i].Write(out.data() + kHeadBytes + i * GameRankEntry::kBytes);
    }
    return out;
}

void GameRankList::Clear()
{
    // The head is zeroed too, or Bytes would still give out the old one.
    std::memset(head_, 0, sizeof head_);
    favourCount_ = 0;
    favourFlag_ = 0;
    entries_.clear();
}
