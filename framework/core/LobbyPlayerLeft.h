// LobbyPlayerLeft: the lobby's word that a player has left (copy-data type 6), 16 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

struct LobbyPlayerLeft {
    static constexpr std::size_t kBytes = 16;

    std::int32_t lobbyWindow = 0;
    std::int32_t userId = 0;
    std::int32_t table = 0;
    std::int32_t seat = 0;

    static LobbyPlayerLeft Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(LobbyPlayerLeft) == LobbyPlayerLeft::kBytes);
