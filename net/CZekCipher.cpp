#include "net/CZekCipher.h"

#include "net/ZekStageHeader.h"

#include <openssl/crypto.h>

#include <cstring>

int CZekCipher::Transform(const std::uint8_t* key, std::int32_t keyBits, const std::uint8_t* input,
                          std::int64_t inputLength, std::uint8_t* output, std::size_t outputCapacity,
                          std::size_t* outputLength, std::uint32_t flags)
{
    if (!(flags & kZekMethodAes) || inputLength < 0) {
        return 0;
    }
    const bool encipher = (flags & kZekEncode) != 0;
    if (!encipher && !(flags & kZekDecode)) {
        return 0;
    }
    const std::size_t length = static_cast<std::size_t>(inputLength);
    if (output == nullptr) {
        if (outputLength != nullptr) {
            *outputLength = OutputLength(length);
        }
        return 1;
    }
    if (length > 0 && input == nullptr) {
        return 0;
    }
    const std::size_t whole = length / 16;
    const std::size_t rest = length % 16;
    // The final block: always when enciphering and there is room, else only for a partial block.
    const bool finalBlock = rest != 0 || (encipher && outputCapacity >= OutputLength(length));
    const std::size_t needed = (whole + (finalBlock ? 1 : 0)) * 16;
    if (outputCapacity < needed) {
        return 0;
    }
    CZekAes aes;
    if (!aes.SetKey(key, keyBits)) {
        return 0;
    }
    const bool ok = encipher ? aes.EncryptBlocks(input, output, whole) : aes.DecryptBlocks(input, output, whole);
    if (!ok) {
        return 0;
    }
    if (finalBlock) {
        std::uint8_t block[16] = {};
        if (rest != 0) {
            std::memcpy(block, input + whole * 16, rest);
        }
        std::uint8_t* out = output + whole * 16;
        const bool last = encipher ? aes.EncryptBlock(block, out) : aes.DecryptBlock(block, out);
        OPENSSL_cleanse(block, sizeof block);
        if (!last) {
            return 0;
        }
    }
    if (outputLength != nullptr) {
        *outputLength = needed;
    }
    return 1;
}
