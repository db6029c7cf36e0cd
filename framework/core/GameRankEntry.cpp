/*
 * Converts one 64-byte rank list entry to a struct and back, using the same offset table both
 * ways. GameRankList calls Read and Write once per entry and has the bounds worked out beforehand.
 */
#include "framework/core/GameRankEntry.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(At(&GameRankEntry::userId, 0), At(&GameRankEntry::matchScore, 4),
                                         At(&GameRankEntry::matchSilver, 8), At(&GameRankEntry::rankKey, 12),
                                         At(&GameRankEntry::unused16, 16));
static_assert(FieldBytes<GameRankEntry>(kFields) == GameRankEntry::kBytes);

} // namespace

GameRankEntry GameRankEntry::Read(const std::uint8_t* p)
{
    GameRankEntry r;
    ReadFields(r, p, kFields);
    return r;
}

void GameRankEntry::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
