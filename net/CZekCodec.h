// CZekCodec: the two-stage codec every payload passes through, zlib then AES on the way out and AES
// then zlib on the way in. Made on the stack per message from the socket's settings; any thread.
//
// Each stage turns the buffer into [ZekStageHeader][u32 stage length][stage data]; a stage that is
// off still writes its header, with method 0 and the data unchanged. A received stage is undone as
// its own header says, whatever this codec's flags are: stored (0) or its own method exactly, any
// other method word is refused.
#pragma once

#include <cstdint>

#include "net/CZekBuffer.h"
#include "net/CZekCipher.h"
#include "net/CZekCompressor.h"

class CZekCodec {
public:
    // key is not owned and must outlive the codec; cipherFlags 0 or kZekMethodAes, compressFlags 0 or
    // kZekMethodZlib.
    CZekCodec(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags, std::uint32_t compressFlags);
    virtual ~CZekCodec() = default;
    CZekCodec(const CZekCodec&) = delete;
    CZekCodec& operator=(const CZekCodec&) = delete;

    // Transforms the buffer in place: kZekEncode compresses then enciphers, kZekDecode deciphers then
    // decompresses. 1 when both stages succeed, else 0 (any other direction gives 0).
    [[nodiscard]] virtual int Run(CZekBuffer& buffer, int direction);
    virtual int SetParams(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                          std::uint32_t compressFlags);
    // A failed compression stores the data instead; a decode fails on a stage that is shorter than its
    // prefix, whose length word disagrees with what follows, or that its method cannot undo.
    [[nodiscard]] virtual int CompressStage(CZekBuffer& buffer, int direction);
    // A decode fails on a stage that is shorter than its prefix, whose length word disagrees with what
    // follows, that is not whole 16-byte blocks, or whose pre-stage length exceeds it.
    [[nodiscard]] virtual int CipherStage(CZekBuffer& buffer, int direction);

private:
    const std::uint8_t* key_ = nullptr;
    std::int32_t keyBits_ = 0;
    std::uint32_t cipherFlags_ = 0;
    std::uint32_t compressFlags_ = 0;
    CZekCompressor compressor_;
    CZekCipher cipher_;
};
