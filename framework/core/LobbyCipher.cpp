/*
 * Enciphers and deciphers lobby records with AES-128; both public functions go through Transform
 * and differ only in direction and argument order.
 */
#include "framework/core/LobbyCipher.h"

#include <cstring>

#include "net/CZekAes.h"

namespace {

// Handles whole blocks in one call, then the remainder as one zero-filled block. For length 20,
// whole is 1 and rest is 4, so out receives 32 bytes. A length of 0 succeeds without writing,
// provided the key is accepted.
bool Transform(const std::uint8_t* key, std::size_t length, const std::uint8_t* in, std::uint8_t* out, bool encrypt)
{
    CZekAes aes;
    if (key == nullptr || !aes.SetKey(key, 128)) {
        return false;
    }
    const std::size_t whole = length / 16;
    const std::size_t rest = length % 16;
    std::uint8_t last[16] = {};
    if (rest != 0) {
        std::memcpy(last, in + whole * 16, rest); // before out is written: they may be one run
    }
    if (whole > 0 && !(encrypt ? aes.EncryptBlocks(in, out, whole) : aes.DecryptBlocks(in, out, whole))) {
        return false;
    }
    if (rest != 0 && !(encrypt ? aes.EncryptBlock(last, out + whole * 16) : aes.DecryptBlock(last, out + whole * 16))) {
        return false;
    }
    return true;
}

} // namespace

bool EncryptLobbyData(const std::uint8_t* key, std::size_t length, const std::uint8_t* plain, std::uint8_t* out)
{
    return Transform(key, length, plain, out, true);
}

// Here out comes before the input, the reverse of EncryptLobbyData.
bool DecryptLobbyData(const std::uint8_t* key, std::size_t length, std::uint8_t* out, const std::uint8_t* enciphered)
{
    return Transform(key, length, enciphered, out, false);
}
