/*
 * Moves a card entry between its struct and a 32-byte record; one field table drives both
 * directions, so reading and writing cannot disagree on the layout.
 */
#include "cardgame/CardEntry.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(
    At(&CardEntry::nCardID, 0), At(&CardEntry::nValue, 4), At(&CardEntry::nSuit, 8), At(&CardEntry::nRank, 12),
    At(&CardEntry::nState, 16), At(&CardEntry::nHolder, 20), At(&CardEntry::nPosition, 24), At(&CardEntry::nCount, 28));
static_assert(FieldBytes<CardEntry>(kFields) == CardEntry::kBytes);

} // namespace

// The caller must supply 32 readable bytes, as no length is passed.
CardEntry CardEntry::Read(const std::uint8_t* p)
{
    CardEntry e;
    ReadFields(e, p, kFields);
    return e;
}

void CardEntry::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
