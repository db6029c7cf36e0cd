// The encipherment of the lobby's records: AES-128 in ECB mode under the lobby key, every whole
// 16-byte block on its own and a final partial block zero-filled, so the output takes the input
// length rounded up to whole blocks. A whole-block record keeps its length: the lobby reads exactly
// the blocks it was given, so nothing is added (unlike the codec's cipher, which always ends with a
// block of its own). The key is 16 bytes from the key file; none is built in. Any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr std::size_t kLobbyKeyBytes = 16;

// length rounded up to whole 16-byte blocks.
constexpr std::size_t LobbyCipherLength(std::size_t length)
{
    return (length + 15) / 16 * 16;
}

// out holds LobbyCipherLength(length) bytes and may be the input itself. False (out untouched) when
// there is no key.
[[nodiscard]] bool EncryptLobbyData(const std::uint8_t* key, std::size_t length, const std::uint8_t* plain,
                                    std::uint8_t* out);
[[nodiscard]] bool DecryptLobbyData(const std::uint8_t* key, std::size_t length, std::uint8_t* out,
                                    const std::uint8_t* enciphered);
