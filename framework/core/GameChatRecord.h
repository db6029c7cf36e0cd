// GameChatRecord: a chat line, 128 bytes: the seat head (user, room, table, seat), the machine id
// and the text (at most 61 bytes and a terminator). The table's chat notification has the same
// layout, with the sender in the first word.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GameChatRecord {
    static constexpr std::size_t kBytes = 128;
    static constexpr std::size_t kMaxText = 61;

    std::int32_t userId = 0;
    std::int32_t roomId = 0;
    std::int32_t table = 0;
    std::int32_t seat = 0;
    char machineId[32] = {};
    char text[80] = {};

    static GameChatRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    std::string Text() const;
    // At most kMaxText bytes, cut on a character boundary; the rest of the field zero.
    void SetText(const std::string& value);
};
static_assert(sizeof(GameChatRecord) == GameChatRecord::kBytes);
static_assert(offsetof(GameChatRecord, machineId) == 16);
static_assert(offsetof(GameChatRecord, text) == 48);
