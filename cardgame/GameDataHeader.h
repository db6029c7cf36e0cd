// GameDataHeader: the 20-byte head of the game-data relay (the body of request 229510 and of
// notification 229500), little-endian, followed by its payload: the sender's room and user, the
// relayed code, a zero, and the payload's length in bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

struct GameDataHeader {
    static constexpr std::size_t kBytes = 20;

    std::int32_t nRoomID = 0;
    std::int32_t nUserID = 0;
    std::int32_t nCode = 0;
    std::int32_t nReserved = 0;
    std::int32_t nLength = 0; // of the payload

    static GameDataHeader Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    // The header, with nLength set to the payload's size, and the payload behind it.
    std::vector<std::uint8_t> ToBody(std::span<const std::uint8_t> payload) const;
    // Reads a received body, refusing (with the reason in *why) one shorter than its header or whose
    // length is negative or more than the bytes behind the header; payload then spans nLength bytes.
    static bool FromBody(const std::uint8_t* body, std::size_t length, GameDataHeader& out,
                         std::span<const std::uint8_t>& payload, std::string* why = nullptr);
};
static_assert(sizeof(GameDataHeader) == GameDataHeader::kBytes);
static_assert(offsetof(GameDataHeader, nCode) == 8);
static_assert(offsetof(GameDataHeader, nLength) == 16);
