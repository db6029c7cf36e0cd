/*
 * Converts the 68-byte tail of the match enter reply to a struct and back, with one offset table
 * serving both directions.
 */
#include "framework/core/GameMatchEnterBlock.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(
    At(&GameMatchEnterBlock::unused0, 0), At(&GameMatchEnterBlock::kind, 8), At(&GameMatchEnterBlock::signedUp, 12),
    At(&GameMatchEnterBlock::unused16, 16), At(&GameMatchEnterBlock::secondsLeft, 32),
    At(&GameMatchEnterBlock::nextLevelPoints, 36), At(&GameMatchEnterBlock::unused40, 40));
static_assert(FieldBytes<GameMatchEnterBlock>(kFields) == GameMatchEnterBlock::kBytes);

} // namespace

// p must point at the block itself, past the reply's first 260 bytes, with kBytes readable there.
GameMatchEnterBlock GameMatchEnterBlock::Read(const std::uint8_t* p)
{
    GameMatchEnterBlock r;
    ReadFields(r, p, kFields);
    return r;
}

void GameMatchEnterBlock::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
