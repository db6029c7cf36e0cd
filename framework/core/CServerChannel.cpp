/*
 * Settles which key the socket's codec gets and leaves the codec itself to CZekSocket. SetCodec
 * falls back to entry 0 of the key table when the caller brings no key, while SelectKey takes an
 * entry by its index. SetKeyTable has to be called before either can draw on the table.
 */
#include "framework/core/CServerChannel.h"

#include <cstring>

#include "net/ZekKeyTable.h"
#include "net/ZekLog.h"

namespace {

constexpr const char* kGreeting = "Tvwzn! Yifjx Onefcj.";

} // namespace

CServerChannel::CServerChannel(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                               std::uint32_t compressFlags)
    : CZekSocket(key, keyBits, cipherFlags, compressFlags, 1, kChunkBytes)
{
}

CServerChannel::~CServerChannel()
{
    // The codec override belongs to this class: stop the network thread while it still exists.
    Close();
}

int CServerChannel::SetCodec(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                             std::uint32_t compressFlags)
{
    // The caller's keyBits is replaced together with the key, so a table entry is never used with
    // a foreign length.
    if (key == nullptr) {
        key = keys_ != nullptr ? keys_->Entry(0) : nullptr;
        keyBits = kKeyBits;
    }
    // With cipherFlags 0 a null key is accepted and passed on to the base.
    if (key == nullptr && cipherFlags != 0) {
        ZekLog("no codec key: the key table is missing or empty");
        return 0;
    }
    return CZekSocket::SetCodec(key, keyBits, cipherFlags, compressFlags);
}

int CServerChannel::SelectKey(int index, std::uint32_t cipherFlags, std::uint32_t compressFlags)
{
    // The sign is tested before the cast, as -1 would turn into a huge unsigned index.
    const std::uint8_t* key = keys_ != nullptr && index >= 0 ? keys_->Entry(static_cast<std::size_t>(index)) : nullptr;
    if (key == nullptr) {
        ZekLog("the key table has no entry %d", index);
        return 0;
    }
    return CZekSocket::SetCodec(key, kKeyBits, cipherFlags, compressFlags);
}

const char* CServerChannel::GetGreetingText()
{
    return kGreeting;
}

int CServerChannel::GetGreetingLength()
{
    return static_cast<int>(std::strlen(kGreeting));
}
