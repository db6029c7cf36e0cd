// LobbySignReply: the lobby's answer to a signature request (copy-data type 14), 272 bytes,
// enciphered. The token is the id of the request it answers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct LobbySignReply {
    static constexpr std::size_t kBytes = 272;
    static constexpr std::size_t kSignatureChars = 255;

    std::int32_t userId = 0;
    std::uint8_t unused4[4] = {};
    char signature[260] = {};
    std::int32_t token = 0;

    static LobbySignReply Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
    // The signature text, at most 255 bytes cut on a character boundary.
    std::string Signature() const;
};
static_assert(sizeof(LobbySignReply) == LobbySignReply::kBytes);
static_assert(offsetof(LobbySignReply, signature) == 8);
static_assert(offsetof(LobbySignReply, token) == 268);
