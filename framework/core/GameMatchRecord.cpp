/*
 * Converts the 1480-byte match record to a struct and back through one offset table, and hands out
 * its two text fields as strings.
 */
#include "framework/core/GameMatchRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// The texts are fixed-width fields: matchName fills 72 to 200 and awardUrl 200 to 456, so feeKind
// keeps its offset however short they are.
constexpr auto kFields = std::make_tuple(At(&GameMatchRecord::unused0, 0), At(&GameMatchRecord::matchName, 72),
                                         At(&GameMatchRecord::awardUrl, 200), At(&GameMatchRecord::feeKind, 456),
                                         At(&GameMatchRecord::fee, 460), At(&GameMatchRecord::unused464, 464));
static_assert(FieldBytes<GameMatchRecord>(kFields) == GameMatchRecord::kBytes);

} // namespace

GameMatchRecord GameMatchRecord::Read(const std::uint8_t* p)
{
    GameMatchRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void GameMatchRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

std::string GameMatchRecord::MatchName() const
{
    return FieldText(matchName);
}

std::string GameMatchRecord::AwardUrl() const
{
    return FieldText(awardUrl);
}
