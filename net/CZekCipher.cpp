#include "net/CZekCipher.h"

#include <openssl/crypto.h>

#include <array>
#include <cstring>

#include "net/ZekStageHeader.h"

namespace {

// A cipher context takes longer to set up than a short message takes to encipher: each thread
// keeps the contexts of the last few keys it used, so that the per-call object of the design
// costs no set-up. The copies of the keys are wiped when the thread ends.
class KeyedCiphers {
public:
    // The cipher for the key, set up on first use; null for a refused key.
    CZekAes* For(const std::uint8_t* key, std::int32_t keyBits)
    {
        const std::size_t bytes = CZekAes::KeyBytesFor(keyBits);
        if (key == nullptr || bytes == 0) {
            return nullptr;
        }
        for (Entry& e : entries_) {
            if (e.bytes == bytes && SameKey(e.key, key, bytes)) {
                return &e.aes;
            }
        }
        Entry& e = entries_[next_];
        next_ = (next_ + 1) % entries_.size();
        e.bytes = 0;
        if (!e.aes.SetKey(key, keyBits)) {
            return nullptr;
        }
        std::memcpy(e.key, key, bytes);
        e.bytes = bytes;
        return &e.aes;
    }

private:
    // Compares every byte whatever the first difference (no early out on a key), inline: a call
    // into the library costs as much as the rest of the look-up.
    // Key sizes are whole 64-bit words (16, 24 or 32 bytes).
    static bool SameKey(const std::uint8_t* a, const std::uint8_t* b, std::size_t bytes)
    {
        std::uint64_t differ = 0;
        for (std::size_t i = 0; i < bytes; i += 8) {
            std::uint64_t x = 0;
            std::uint64_t y = 0;
            std::memcpy(&x, a + i, 8);
            std::memcpy(&y, b + i, 8);
            differ |= x ^ y;
        }
        return differ == 0;
    }

    struct Entry {
        ~Entry() { OPENSSL_cleanse(key, sizeof key); }
        std::uint8_t key[32] = {};
        std::size_t bytes = 0;
        CZekAes aes;
    };
    std::array<Entry, 4> entries_;
    std::size_t next_ = 0;
};

// The calling thread's cipher for the key, or null for a refused key.
CZekAes* CipherOfThread(const std::uint8_t* key, std::int32_t keyBits)
{
    thread_local KeyedCiphers ciphers;
    return ciphers.For(key, keyBits);
}

// The direction flags ask for: 1 enciphers, 0 deciphers, -1 for bad flags.
int DirectionOf(std::uint32_t flags)
{
    if (!(flags & kZekMethodAes)) {
        return -1;
    }
    if (flags & kZekEncode) {
        return 1;
    }
    return (flags & kZekDecode) ? 0 : -1;
}

} // namespace

int CZekCipher::TransformBlocks(const std::uint8_t* key, std::int32_t keyBits, std::uint8_t* data, std::size_t length,
                                std::uint32_t flags)
{
    const int direction = DirectionOf(flags);
    if (direction < 0 || length % 16 != 0 || (length > 0 && data == nullptr)) {
        return 0;
    }
    CZekAes* aes = CipherOfThread(key, keyBits);
    if (aes == nullptr) {
        return 0;
    }
    const bool done =
        direction == 1 ? aes->EncryptBlocks(data, data, length / 16) : aes->DecryptBlocks(data, data, length / 16);
    return done ? 1 : 0;
}

int CZekCipher::Transform(const std::uint8_t* key, std::int32_t keyBits, const std::uint8_t* input,
                          std::int64_t inputLength, std::uint8_t* output, std::size_t outputCapacity,
                          std::size_t* outputLength, std::uint32_t flags)
{
    const int direction = DirectionOf(flags);
    if (direction < 0 || inputLength < 0) {
        return 0;
    }
    const bool encipher = direction == 1;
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
    CZekAes* aes = CipherOfThread(key, keyBits);
    if (aes == nullptr) {
        return 0;
    }
    auto run = [&](const std::uint8_t* in, std::uint8_t* out, std::size_t blocks) {
        return encipher ? aes->EncryptBlocks(in, out, blocks) : aes->DecryptBlocks(in, out, blocks);
    };
    std::uint8_t* last = output + whole * 16;
    if (finalBlock) {
        // The final block is made up in its place in the output: the bytes left over, then zeros.
        if (rest != 0) {
            std::memmove(last, input + whole * 16, rest);
        }
        std::memset(last + rest, 0, 16 - rest);
    }
    // In place, the whole run and the final block go in one call.
    const bool done = output == input ? run(output, output, needed / 16)
                                      : run(input, output, whole) && (!finalBlock || run(last, last, 1));
    if (!done) {
        return 0;
    }
    if (outputLength != nullptr) {
        *outputLength = needed;
    }
    return 1;
}
