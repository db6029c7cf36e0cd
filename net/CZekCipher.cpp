#include "net/CZekCipher.h"

#include "net/ZekStageHeader.h"

#include <openssl/crypto.h>

#include <array>
#include <cstring>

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
            if (e.bytes == bytes && CRYPTO_memcmp(e.key, key, bytes) == 0) {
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
    struct Entry {
        ~Entry() { OPENSSL_cleanse(key, sizeof key); }
        std::uint8_t key[32] = {};
        std::size_t bytes = 0;
        CZekAes aes;
    };
    std::array<Entry, 4> entries_;
    std::size_t next_ = 0;
};

} // namespace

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
    thread_local KeyedCiphers ciphers;
    CZekAes* aes = ciphers.For(key, keyBits);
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
