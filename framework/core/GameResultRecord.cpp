/*
 * Converts a settled round between its 432-byte wire form and the struct. One table, kFields,
 * pairs members with byte offsets; Read and Write both walk it, so the two directions cannot drift
 * apart.
 */
#include "framework/core/GameResultRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// Each offset is the one before plus that member's size: side at 20 holds 8 * 4 bytes, so
// bankerSide is at 52. The unused tail is listed too, so its bytes survive a Read followed by a
// Write.
constexpr auto kFields = std::make_tuple(
    At(&GameResultRecord::endKind, 0), At(&GameResultRecord::resultFlags, 4), At(&GameResultRecord::seatCount, 8),
    At(&GameResultRecord::bout, 12), At(&GameResultRecord::banker, 16), At(&GameResultRecord::side, 20),
    At(&GameResultRecord::bankerSide, 52), At(&GameResultRecord::points, 56), At(&GameResultRecord::baseScore, 88),
    At(&GameResultRecord::baseSilver, 92), At(&GameResultRecord::scoreBefore, 96),
    At(&GameResultRecord::silverBefore, 128), At(&GameResultRecord::scoreChange, 160),
    At(&GameResultRecord::silverChange, 192), At(&GameResultRecord::fee, 224), At(&GameResultRecord::newLevel, 256),
    At(&GameResultRecord::levelTitle, 288), At(&GameResultRecord::startBase, 416),
    At(&GameResultRecord::notPlayingMask, 420), At(&GameResultRecord::unused424, 424));
static_assert(FieldBytes<GameResultRecord>(kFields) == GameResultRecord::kBytes);

} // namespace

// p must point to at least kBytes readable bytes; no length is passed, so the caller checks it.
GameResultRecord GameResultRecord::Read(const std::uint8_t* p)
{
    GameResultRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void GameResultRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

std::string GameResultRecord::LevelTitle(int seat) const
{
    // The bound is the array size, not seatCount, so a seat from seatCount to 7 gives whatever its
    // slot holds.
    if (seat < 0 || seat >= kSeats) {
        return std::string();
    }
    return FieldText(levelTitle[seat]);
}
