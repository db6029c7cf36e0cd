/*
 * Translates a player between the 136 bytes exchanged with the game server and the struct. Read
 * and Write share the kFields table, so a layout change is made once for both.
 */
#include "framework/core/GameWiveRavudu.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// Offsets run without gaps: name takes 32 bytes from 36, so secondName starts at 68, and its 16
// bytes put silver at 84.
constexpr auto kFields = std::make_tuple(
    At(&GameWiveRavudu::userId, 0), At(&GameWiveRavudu::flags, 4), At(&GameWiveRavudu::state, 8),
    At(&GameWiveRavudu::table, 12), At(&GameWiveRavudu::seat, 16), At(&GameWiveRavudu::gender, 20),
    At(&GameWiveRavudu::passThrough, 24), At(&GameWiveRavudu::netSpeed, 28), At(&GameWiveRavudu::character, 32),
    At(&GameWiveRavudu::name, 36), At(&GameWiveRavudu::secondName, 68), At(&GameWiveRavudu::silver, 84),
    At(&GameWiveRavudu::level, 88), At(&GameWiveRavudu::score, 92), At(&GameWiveRavudu::disconnections, 96),
    At(&GameWiveRavudu::won, 100), At(&GameWiveRavudu::lost, 104), At(&GameWiveRavudu::drawn, 108),
    At(&GameWiveRavudu::played, 112), At(&GameWiveRavudu::experienceSeconds, 116), At(&GameWiveRavudu::unused120, 120));
static_assert(FieldBytes<GameWiveRavudu>(kFields) == GameWiveRavudu::kBytes);

} // namespace

// Takes no length, so p must already be known to hold kBytes bytes.
GameWiveRavudu GameWiveRavudu::Read(const std::uint8_t* p)
{
    GameWiveRavudu r;
    ReadFields(r, p, kFields);
    return r;
}

void GameWiveRavudu::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
