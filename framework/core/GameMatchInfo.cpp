/*
 * Converts the fixed 244-byte head of the match info notification to a struct and back through one
 * shared offset table.
 */
#include "framework/core/GameMatchInfo.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(At(&GameMatchInfo::roomId, 0), At(&GameMatchInfo::matchValue, 4),
                                         At(&GameMatchInfo::tableNumber, 8), At(&GameMatchInfo::playerCount, 12),
                                         At(&GameMatchInfo::washoutRound, 16), At(&GameMatchInfo::unused20, 20),
                                         At(&GameMatchInfo::replayUpload, 140), At(&GameMatchInfo::unused144, 144));
static_assert(FieldBytes<GameMatchInfo>(kFields) == GameMatchInfo::kBytes);

} // namespace

// Reads the head alone: the player records counted by playerCount start at p + kBytes, and the
// caller has to check that count against the length received.
GameMatchInfo GameMatchInfo::Read(const std::uint8_t* p)
{
    GameMatchInfo r;
    ReadFields(r, p, kFields);
    return r;
}

void GameMatchInfo::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
