// Frames and piece sequences: building a frame for the wire, checking a received one, cutting an
// encoded payload into pieces and joining them again, and appending a chunk to an assembly buffer.
// Free functions without shared state; any thread.
//
// A piece sequence is [u32 L][L bytes] repeated. An assembly buffer is the 24-byte envelope
// {socket handle, message serial, reply-expected flag, connection serial, 0, 0} written when chunk 1
// arrives, followed by the piece sequence of the chunks in order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "net/CZekBuffer.h"
#include "net/ZekChunkHeader.h"

constexpr std::size_t kZekEnvelopeBytes = 24;
// The most piece-sequence bytes one assembly buffer takes, and the most bytes a payload decompresses to.
constexpr std::size_t kZekMaxMessageBytes = 16u * 1024 * 1024;

// Builds [N][header][L][piece] into out (emptied first). The header's CRC flag and CRC are written
// as 0, or, with withCrc, as 1 and the CRC-32 of the whole frame. False when length is negative or
// above kZekMaxChunkBytes.
[[nodiscard]] bool ZekBuildFrame(CZekBuffer& out, const ZekChunkHeader& header, const std::uint8_t* piece,
                                 std::int32_t length, bool withCrc);
// The same frame appended behind what out already holds, so that the frames of one message can
// leave in one write. out is unchanged when the result is false.
[[nodiscard]] bool ZekAppendFrame(CZekBuffer& out, const ZekChunkHeader& header, const std::uint8_t* piece,
                                  std::int32_t length, bool withCrc);

// The frame starting at `frame` with `available` bytes there: true when its N lies in 57 .. limit + 56,
// all N + 4 bytes are there, its L word equals N - 56 and, when its CRC flag is set, its CRC matches.
// The bytes are not changed.
[[nodiscard]] bool ZekValidateFrame(const std::uint8_t* frame, std::size_t available, std::int32_t limit);

// Empties out and moves every byte of in into it as a piece sequence of pieces of at most limit bytes
// (limit in 1 .. kZekMaxChunkBytes); in is left empty. Returns the number of pieces (0 for an empty in
// or a bad limit, in then unchanged).
[[nodiscard]] int SplitChunks(CZekBuffer& in, CZekBuffer& out, std::int32_t limit);
// Empties out and appends the bytes of every piece of the sequence in in. Returns the number of pieces,
// 0 when there is none or the sequence is damaged (a length that is negative, above limit, or longer
// than what follows; the log says "packet length error! len = %ld"). A tail of 1 to 4 bytes is ignored.
[[nodiscard]] int JoinChunks(const CZekBuffer& in, CZekBuffer& out, std::int32_t limit);
// The same for a sequence of length bytes at in, so that a sequence inside a larger buffer is
// joined without a copy of its own.
[[nodiscard]] int JoinChunks(const std::uint8_t* in, std::size_t length, CZekBuffer& out, std::int32_t limit);

// Appends one validated frame's piece as [L][piece] to an assembly buffer. For chunk number 1 the
// buffer is emptied first and the envelope written from the header and the two given values.
// False, with the buffer left as it was, when the piece sequence would exceed kZekMaxMessageBytes.
[[nodiscard]] bool ZekAppendChunk(CZekBuffer& assembly, const std::uint8_t* frame, const ZekChunkHeader& header,
                                  std::int32_t socketHandle, std::int32_t connectionSerial);
