// CServerChannel: the network library's socket as the framework uses it: a CRC-32 in every frame,
// messages cut into chunks of at most 4000 bytes, the greeting block, and the codec key chosen from
// the key table. The table comes from the key file the settings name; no key is built in.
//
// Threads: as CZekSocket (construction, codec and key choice on the user-interface thread).
#pragma once

#include <cstdint>

#include "net/CZekSocket.h"

class ZekKeyTable;

class CServerChannel : public CZekSocket {
public:
    static constexpr std::int32_t kChunkBytes = 4000;
    static constexpr std::int32_t kKeyBits = 128;

    // The four codec values pass through to the library socket.
    CServerChannel(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                   std::uint32_t compressFlags);
    ~CServerChannel() override;

    // The codec of later messages. Without a key, the key table's first entry and 128 bits. 1, or 0
    // (the codec unchanged) when a cipher is asked for and there is no key.
    int SetCodec(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                 std::uint32_t compressFlags) override;
    // Key = entry index of the key table, 128 bits, with the flags. 0 (the codec unchanged) when the
    // table has no such entry.
    virtual int SelectKey(int index, std::uint32_t cipherFlags, std::uint32_t compressFlags);

    // The key table the channel chooses from; not owned, it must outlive the channel.
    void SetKeyTable(const ZekKeyTable* keys) { keys_ = keys; }

    // "Tvwzn! Yifjx Onefcj." and its length (20); callers send the terminator too (length + 1).
    static const char* GetGreetingText();
    static int GetGreetingLength();

private:
    const ZekKeyTable* keys_ = nullptr;
};
