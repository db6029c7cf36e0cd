// CZekCipher: AES in ECB mode over a run of bytes, the cipher stage of the codec and the cipher the
// framework uses on its own. Made on the stack for one call; any thread. Each thread keeps the
// cipher contexts of the last few keys it used, so that a call costs no set-up.
//
// Enciphering turns every whole 16-byte block on its own, then one final block: the 0 to 15 bytes
// left over, zero-filled to 16. So the output is (input length with its low four bits cleared) + 16
// bytes: a whole-block input gains a block of enciphered zeros. Deciphering turns every whole block,
// and a partial final block zero-filled, into output of the input length rounded up to whole blocks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/CZekAes.h"

class CZekCipher {
public:
    CZekCipher() = default;
    virtual ~CZekCipher() = default;

    // flags must hold kZekMethodAes and one direction bit (0x101 enciphers, 0x102 deciphers).
    // With no output, only *outputLength is set, to (inputLength & ~15) + 16. Otherwise output must
    // hold outputCapacity bytes: enough for the whole result, or, for a whole-block input, for the
    // input length, in which case the final block of zeros is left off. *outputLength (when given)
    // receives the bytes written. output may be input itself (in place). Returns 1, or 0 for bad flags, a refused key,
    // a capacity too small or a negative length.
    [[nodiscard]] int Transform(const std::uint8_t* key, std::int32_t keyBits, const std::uint8_t* input,
                                std::int64_t inputLength, std::uint8_t* output, std::size_t outputCapacity,
                                std::size_t* outputLength, std::uint32_t flags);

    // Transform for a run of whole blocks enciphered or deciphered where it lies, its final block
    // already made up by the caller (the codec's stage): no copy and no final block of its own.
    // Returns 1, or 0 for bad flags, a refused key or a length that is not whole blocks.
    [[nodiscard]] int TransformBlocks(const std::uint8_t* key, std::int32_t keyBits, std::uint8_t* data,
                                      std::size_t length, std::uint32_t flags);

    // (inputLength & ~15) + 16: what enciphering a run of that length writes.
    static std::size_t OutputLength(std::size_t inputLength) { return (inputLength & ~std::size_t{15}) + 16; }
};
