// ZekChunkHeader: the 52-byte header of every frame on the wire, and the layout of a frame:
//
//   +0  N  u32, the number of bytes that follow (= 56 + L)
//   +4  ZekChunkHeader, 52 bytes (thirteen 32-bit little-endian words, in the order below)
//   +56 L  u32, the length of the piece
//   +60 the piece, L bytes
//
// The CRC-32 covers the whole frame (N + 4 bytes from the N word) with the CRC flag and the CRC
// field both taken as 0.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr std::int32_t kZekChunkMessage = 1; // a chunk of a pushed message or of a request
constexpr std::int32_t kZekChunkReply = 2;   // a chunk of a reply

constexpr std::size_t kZekChunkHeaderBytes = 52;
constexpr std::size_t kZekFrameOverhead = 60;     // N word, header and L word
constexpr std::int64_t kZekFrameLengthExtra = 56; // N - L
// The chunk limit never exceeds this; splitting and joining work one piece at a time through it.
constexpr std::int32_t kZekMaxChunkBytes = 4000;
// Offsets inside a frame (from its N word).
constexpr std::size_t kZekFrameHeaderOffset = 4;
constexpr std::size_t kZekFrameCrcFlagOffset = 4 + 8;
constexpr std::size_t kZekFrameCrcOffset = 4 + 12;
constexpr std::size_t kZekFramePieceLengthOffset = 56;

struct ZekChunkHeader {
    std::int32_t kind = 0;        // kZekChunkMessage or kZekChunkReply
    std::int32_t chunkSerial = 0; // the sender's frame counter, from 1; not examined on receipt
    std::int32_t crcFlag = 0;     // 1 when crc holds the frame's CRC-32
    std::uint32_t crc = 0;
    std::int32_t reserved16 = 0;
    std::int32_t reserved20 = 0;
    std::int32_t messageSerial = 0; // the sender's message counter, from 1; a reply carries its request's
    std::int32_t chunkNumber = 0;   // 1 for the first piece of a message
    std::int32_t lastChunk = 0;     // 1 on the last piece
    std::int32_t reserved36 = 0;
    std::int32_t replyExpected = 0; // 1 when the sender waits for a reply
    std::int32_t reserved44 = 0;
    std::int32_t reserved48 = 0;

    // Reads the 52 bytes at p; writes them at p.
    static ZekChunkHeader Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;

    friend bool operator==(const ZekChunkHeader&, const ZekChunkHeader&) = default;
};
static_assert(sizeof(ZekChunkHeader) == kZekChunkHeaderBytes);
