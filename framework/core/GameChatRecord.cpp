/*
 * Converts a chat line between its struct and its 128 bytes; Read and Write share one offset
 * table, so both directions agree.
 */
#include "framework/core/GameChatRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields =
    std::make_tuple(At(&GameChatRecord::userId, 0), At(&GameChatRecord::roomId, 4), At(&GameChatRecord::table, 8),
                    At(&GameChatRecord::seat, 12), At(&GameChatRecord::machineId, 16), At(&GameChatRecord::text, 48));
// Compilation stops if the listed fields do not fill the record: 4 * 4 + 32 + 80 = 128.
static_assert(FieldBytes<GameChatRecord>(kFields) == GameChatRecord::kBytes);

} // namespace

GameChatRecord GameChatRecord::Read(const std::uint8_t* p)
{
    GameChatRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void GameChatRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

std::string GameChatRecord::Text() const
{
    return FieldText(text);
}

void GameChatRecord::SetText(const std::string& value)
{
    // The limit of 61 is tighter than the 80-byte field.
    SetFieldText(text, value, kMaxText);
}
