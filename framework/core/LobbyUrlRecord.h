// LobbyUrlRecord: a page the lobby opens for the client (copy-data type 11), 544 bytes, enciphered
// whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct LobbyUrlRecord {
    static constexpr std::size_t kBytes = 544;
    static constexpr std::size_t kUrlChars = 255;

    std::int32_t mainWindow = 0;
    std::int32_t userId = 0;
    std::int32_t gameId = 0;
    std::int32_t roomId = 0; // the command line's field 2
    std::int32_t value = 0;  // the caller's
    char url[256] = {};
    std::uint8_t unused276[268] = {};

    static LobbyUrlRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
    std::string Url() const;
};
static_assert(sizeof(LobbyUrlRecord) == LobbyUrlRecord::kBytes);
static_assert(offsetof(LobbyUrlRecord, url) == 20);
