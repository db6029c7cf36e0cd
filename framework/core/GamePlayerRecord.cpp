/*
 * Converts a 320-byte player record to a struct and back, and turns its fixed-width text fields
 * into strings. One offset table drives both Read and Write, while DisplayName builds on the text
 * accessors.
 */
#include "framework/core/GamePlayerRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// The unused stretches are listed as well, since they have to be carried through a read and a
// write. Offsets follow from the sizes: secondName starts at 52 and takes 16 bytes, so gender
// stands at 68.
constexpr auto kFields = std::make_tuple(
    At(&GamePlayerRecord::userId, 0), At(&GamePlayerRecord::flags, 4), At(&GamePlayerRecord::state, 8),
    At(&GamePlayerRecord::unused12, 12), At(&GamePlayerRecord::name, 20), At(&GamePlayerRecord::secondName, 52),
    At(&GamePlayerRecord::gender, 68), At(&GamePlayerRecord::passThrough, 72), At(&GamePlayerRecord::character, 76),
    At(&GamePlayerRecord::silver, 80), At(&GamePlayerRecord::level, 84), At(&GamePlayerRecord::levelTitle, 88),
    At(&GamePlayerRecord::score, 104), At(&GamePlayerRecord::experience, 108),
    At(&GamePlayerRecord::disconnections, 112), At(&GamePlayerRecord::netSpeed, 116), At(&GamePlayerRecord::won, 120),
    At(&GamePlayerRecord::lost, 124), At(&GamePlayerRecord::drawn, 128), At(&GamePlayerRecord::played, 132),
    At(&GamePlayerRecord::experienceSeconds, 136), At(&GamePlayerRecord::table, 140), At(&GamePlayerRecord::seat, 144),
    At(&GamePlayerRecord::lookOn, 148), At(&GamePlayerRecord::unused152, 152),
    At(&GamePlayerRecord::cardViewRefusal, 164), At(&GamePlayerRecord::unused168, 168));
static_assert(FieldBytes<GamePlayerRecord>(kFields) == GamePlayerRecord::kBytes);

} // namespace

// There is no length check here; p must have kBytes readable bytes.
GamePlayerRecord GamePlayerRecord::Read(const std::uint8_t* p)
{
    GamePlayerRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void GamePlayerRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

std::string GamePlayerRecord::Name() const
{
    return FieldText(name);
}

std::string GamePlayerRecord::SecondName() const
{
    return FieldText(secondName);
}

std::string GamePlayerRecord::LevelTitle() const
{
    return FieldText(levelTitle);
}

std::string GamePlayerRecord::DisplayName() const
{
    // Converted once and used for both the test and the result: "Ann" with "Bo" gives "Ann[Bo]",
    // and an empty second name leaves no bare brackets.
    const std::string second = SecondName();
    return second.empty() ? Name() : Name() + "[" + second + "]";
}
