// CZekAes: the AES block cipher (FIPS-197) of the network library, carried by OpenSSL's libcrypto.
// One object per call site, on one thread.
//
// Key sizes follow the library's rule: the bit count is taken as whole 32-bit words, raised to the
// next word, so 97 to 128 bits select AES-128, 161 to 192 AES-192 and 225 to 256 AES-256. Any other
// count is refused.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct evp_cipher_ctx_st;

class CZekAes {
public:
    CZekAes();
    virtual ~CZekAes();
    CZekAes(const CZekAes&) = delete;
    CZekAes& operator=(const CZekAes&) = delete;

    // Takes the key's bytes for the rounded bit count. False for a refused bit count or no key.
    [[nodiscard]] virtual bool SetKey(const std::uint8_t* key, std::int32_t keyBits);
    // One 16-byte block; false before a key was set.
    [[nodiscard]] virtual bool EncryptBlock(const std::uint8_t* in, std::uint8_t* out);
    [[nodiscard]] virtual bool DecryptBlock(const std::uint8_t* in, std::uint8_t* out);
    // count blocks one after another, each on its own (ECB); the same result as block by block.
    // in and out may be the same run.
    [[nodiscard]] bool EncryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t count);
    [[nodiscard]] bool DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t count);
    // Fetches the ciphers now, on the calling thread. The library's first fetch reads its
    // configuration and builds its tables (a few milliseconds); a program that calls this on a
    // thread of its own early on does not pay that in its first message.
    static void FetchCiphers();

    // Bytes of key the bit count selects: 16, 24 or 32, or 0 when it is refused.
    static constexpr std::size_t KeyBytesFor(std::int32_t keyBits)
    {
        if (keyBits <= 0) {
            return 0;
        }
        const std::size_t bytes = (static_cast<std::size_t>(keyBits) + 31) / 32 * 4;
        return bytes == 16 || bytes == 24 || bytes == 32 ? bytes : 0;
    }

private:
    struct ContextDeleter {
        void operator()(evp_cipher_ctx_st* ctx) const;
    };
    using Context = std::unique_ptr<evp_cipher_ctx_st, ContextDeleter>;

    [[nodiscard]] bool Run(Context& ctx, bool encrypt, const std::uint8_t* in, std::uint8_t* out, std::size_t count);
    [[nodiscard]] bool MakeContext(Context& ctx, bool encrypt);

    std::uint8_t key_[32] = {};
    std::size_t keyBytes_ = 0;
    Context encryptor_;
    Context decryptor_;
};
