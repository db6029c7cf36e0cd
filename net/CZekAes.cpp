/*
 * Runs whole 16-byte blocks through AES in ECB mode with libcrypto. The four block methods all go
 * through Run, which makes the cipher context for its direction on first need and reuses it.
 * SetKey must succeed first, and each successful call drops both contexts, so the next run starts
 * with the new key.
 */
#include "net/CZekAes.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <climits>
#include <cstring>

namespace {

// Fetched once per process and kept: a fetch per call costs more than enciphering a short message.
const EVP_CIPHER* CipherFor(std::size_t keyBytes)
{
    // All three ciphers are fetched on the first call, whatever size it asks for, which is why
    // FetchCiphers passes just one. A failed fetch stays null for the process, and MakeContext
    // then refuses.
    static const EVP_CIPHER* const aes128 = EVP_CIPHER_fetch(nullptr, "AES-128-ECB", nullptr);
    static const EVP_CIPHER* const aes192 = EVP_CIPHER_fetch(nullptr, "AES-192-ECB", nullptr);
    static const EVP_CIPHER* const aes256 = EVP_CIPHER_fetch(nullptr, "AES-256-ECB", nullptr);
    return keyBytes == 16 ? aes128 : keyBytes == 24 ? aes192 : aes256;
}

} // namespace

void CZekAes::ContextDeleter::operator()(evp_cipher_ctx_st* ctx) const
{
    EVP_CIPHER_CTX_free(ctx);
}

CZekAes::CZekAes() = default;

void CZekAes::FetchCiphers()
{
    (void)CipherFor(16);
}

CZekAes::~CZekAes()
{
    // A plain memset on a dying object could be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(key_, sizeof key_);
}

bool CZekAes::SetKey(const std::uint8_t* key, std::int32_t keyBits)
{
    const std::size_t bytes = KeyBytesFor(keyBits);
    // A refused call leaves the earlier key and its contexts in use.
    if (key == nullptr || bytes == 0) {
        return false;
    }
    std::memcpy(key_, key, bytes);
    keyBytes_ = bytes;
    // The contexts hold the schedule of the previous key and would go on using it.
    encryptor_.reset();
    decryptor_.reset();
    return true;
}

bool CZekAes::MakeContext(Context& ctx, bool encrypt)
{
    if (keyBytes_ == 0) {
        return false;
    }
    const EVP_CIPHER* cipher = CipherFor(keyBytes_);
    Context made(EVP_CIPHER_CTX_new());
    if (!made || cipher == nullptr ||
        EVP_CipherInit_ex(made.get(), cipher, nullptr, key_, nullptr, encrypt ? 1 : 0) != 1) {
        return false;
    }
    // With padding on, deciphering would hold back the last block for a final call that Run never
    // makes.
    EVP_CIPHER_CTX_set_padding(made.get(), 0);
    ctx = std::move(made);
    return true;
}

bool CZekAes::Run(Context& ctx, bool encrypt, const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
    // The context is made once per key and direction and kept (SetKey drops it).
    if (!ctx && !MakeContext(ctx, encrypt)) {
        return false;
    }
    // EVP takes int lengths: feed long runs in whole-block slices. A message's run is one call,
    // straight to the direction's own update.
    constexpr std::size_t kSliceBlocks = (INT_MAX / 16) & ~std::size_t{0xFFF};
    // Tested after the context, so an empty run still fails when no key was set.
    if (count == 0) {
        return true;
    }
    // The limit is 134213632 blocks, or 2147418112 bytes, just under INT_MAX.
    if (count <= kSliceBlocks) {
        const int bytes = static_cast<int>(count * 16);
        int written = 0;
        const int ok = encrypt ? EVP_EncryptUpdate(ctx.get(), out, &written, in, bytes)
                               : EVP_DecryptUpdate(ctx.get(), out, &written, in, bytes);
        return ok == 1 && written == bytes;
    }
    while (count > 0) {
        const std::size_t blocks = count < kSliceBlocks ? count : kSliceBlocks;
        int written = 0;
        if (EVP_CipherUpdate(ctx.get(), out, &written, in, static_cast<int>(blocks * 16)) != 1 ||
            static_cast<std::size_t>(written) != blocks * 16) {
            return false;
        }
        in += blocks * 16;
        out += blocks * 16;
        count -= blocks;
    }
    return true;
}

bool CZekAes::EncryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    return Run(encryptor_, true, in, out, 1);
}

bool CZekAes::DecryptBlock(const std::uint8_t* in, std::uint8_t* out)
{
    return Run(decryptor_, false, in, out, 1);
}

bool CZekAes::EncryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
    return Run(encryptor_, true, in, out, count);
}

bool CZekAes::DecryptBlocks(const std::uint8_t* in, std::uint8_t* out, std::size_t count)
{
    return Run(decryptor_, false, in, out, count);
}
