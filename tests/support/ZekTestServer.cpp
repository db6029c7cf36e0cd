/*
 * Plays the server's side of the chunked protocol over a loopback connection. ZekTestServer
 * accepts one connection on its thread and hands the script a ZekServerSession. Incoming bytes go
 * through ReadFrame, ReadTestHeader and the codec to become a ZekReceived; outgoing bodies go
 * through Encode, which adds the application header, and Frames, which cuts the result into chunks
 * for BuildTestFrame. The greeting comes before the first frame on the wire, so a script must read
 * it before it reads requests. The session keeps running serials for chunks and pushed messages.
 */
#include "tests/support/ZekTestServer.h"

#include <zlib.h>

#include <chrono>

#include "net/CZekBuffer.h"
#include "net/CZekCodec.h"
#include "net/ZekStageHeader.h"

namespace testsupport {

namespace {

// Least significant byte first: 0x01020304 goes out as 04 03 02 01.
void Put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) {
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
}

std::uint32_t Get32(const std::uint8_t* p)
{
    // Each byte is widened before its shift, since a top byte of 0x80 or more shifted by 24 would
    // not fit a signed int.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint32_t Crc(const Bytes& bytes)
{
    return static_cast<std::uint32_t>(::crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

} // namespace

Bytes BuildTestFrame(ZekChunkHeader h, const Bytes& piece, bool crc)
{
    Bytes out;
    // N counts what follows it: 13 header words (52 bytes), the length word (4) and the piece. A
    // piece of 10 bytes gives N = 66 and a frame of 70 bytes.
    Put32(out, static_cast<std::uint32_t>(piece.size() + 56));
    const std::int32_t words[13] = {h.kind,
                                    h.chunkSerial,
                                    0,
                                    0,
                                    h.reserved16,
                                    h.reserved20,
                                    h.messageSerial,
                                    h.chunkNumber,
                                    h.lastChunk,
                                    h.reserved36,
                                    h.replyExpected,
                                    h.reserved44,
                                    h.reserved48};
    for (std::int32_t w : words) {
        Put32(out, static_cast<std::uint32_t>(w));
    }
    Put32(out, static_cast<std::uint32_t>(piece.size()));
    out.insert(out.end(), piece.begin(), piece.end());
    if (crc) {
        // The CRC covers the whole frame, N included, while the flag at byte 12 and the CRC at
        // byte 16 are still zero. Both are filled in only afterwards, so a reader must zero them
        // again before checking.
        std::uint32_t value = Crc(out);
        out[12] = 1;
        for (int i = 0; i < 4; ++i) {
            out[16 + i] = static_cast<std::uint8_t>(value >> (8 * i));
        }
    }
    return out;
}

ZekChunkHeader ReadTestHeader(const Bytes& frame)
{
    ZekChunkHeader h;
    // 4 bytes of N and 52 of header; a shorter frame gives back a default header.
    if (frame.size() < 56) {
        return h;
    }
    const std::uint8_t* p = frame.data() + 4;
    // The gap at index 3 is the CRC word, which is unsigned and read separately below.
    std::int32_t* fields[13] = {&h.kind,          &h.chunkSerial,   &h.crcFlag,     nullptr,      &h.reserved16,
                                &h.reserved20,    &h.messageSerial, &h.chunkNumber, &h.lastChunk, &h.reserved36,
                                &h.replyExpected, &h.reserved44,    &h.reserved48};
    for (int i = 0; i < 13; ++i) {
        if (fields[i] != nullptr) {
            *fields[i] = static_cast<std::int32_t>(Get32(p + 4 * i));
        }
    }
    h.crc = Get32(p + 12);
    return h;
}

// Keeps a reference to the stream and a copy of the settings; the copy shares the caller's key
// pointer, so stream and key bytes must both outlive the session.
ZekServerSession::ZekServerSession(LoopbackStream& stream, const ZekCodecSettings& codec)
    : stream_(stream), codec_(codec)
{
}

bool ZekServerSession::ReadGreeting(Bytes* greeting)
{
    Bytes length;
    if (!stream_.ReadExactly(4, &length)) {
        return false;
    }
    std::uint32_t n = Get32(length.data());
    return n <= 65536 && stream_.ReadExactly(n, greeting);
}

bool ZekServerSession::ReadFrame(Bytes* frame, int idleMs)
{
    Bytes head;
    if (!stream_.ReadExactly(4, &head, idleMs)) {
        return false;
    }
    std::uint32_t n = Get32(head.data());
    // The lower bound guarantees the length word at byte 56 that ReadRequest reads; the upper one
    // keeps a damaged N from asking for more than 1 MiB.
    if (n < 56 || n > 1u << 20) {
        return false;
    }
    Bytes rest;
    if (!stream_.ReadExactly(n, &rest)) {
        return false;
    }
    *frame = head;
    frame->insert(frame->end(), rest.begin(), rest.end());
    return true;
}

bool ZekServerSession::ReadRequest(ZekReceived* out, int idleMs)
{
    *out = ZekReceived{};
    CZekBuffer payload;
    while (true) {
        Bytes frame;
        // Only the wait for a message's first frame may be idle time; once one has come, the
        // others must follow within the safety limit.
        if (!ReadFrame(&frame, out->frames.empty() ? idleMs : kSafetyMs)) {
            return false;
        }
        ZekChunkHeader h = ReadTestHeader(frame);
        if (h.crcFlag == 1) {
            // Bytes 12 to 19 hold the flag and the CRC, which were zero when the sum was made. A
            // mismatch only clears crcOk and reading goes on, so the test can judge it.
            Bytes zeroed = frame;
            for (int i = 12; i < 20; ++i) {
                zeroed[i] = 0;
            }
            out->crcOk = out->crcOk && Crc(zeroed) == h.crc;
        }
        std::uint32_t length = Get32(frame.data() + 56);
        // The two lengths must agree: 60 bytes precede the piece, so a piece of 10 needs a frame
        // of 70.
        if (length + 60 != frame.size()) {
            return false;
        }
        payload.Append(frame.data() + 60, length);
        out->frames.push_back(h);
        out->rawFrames.push_back(frame);
        out->serial = h.messageSerial;
        out->replyExpected = h.replyExpected == 1;
        if (h.lastChunk == 1) {
            break;
        }
    }
    // Decoding waits until all pieces are joined, because the codec ran over the whole message
    // before it was cut.
    CZekCodec codec(codec_.key, codec_.keyBits, codec_.cipherFlags, codec_.compressFlags);
    if (codec.Run(payload, kZekDecode) != 1 || payload.Length() < 28) {
        return false;
    }
    out->header = ZekAppHeader::Read(payload.Data());
    std::uint32_t bodyLength = Get32(payload.Data() + 24);
    // 28 bytes are the 24-byte application header and the body length. Bytes after the body are
    // tolerated and dropped; a body longer than the payload is refused.
    if (bodyLength > payload.Length() - 28) {
        return false;
    }
    out->body.assign(payload.Data() + 28, payload.Data() + 28 + bodyLength);
    return true;
}

Bytes ZekServerSession::Encode(const ZekAppHeader& header, const Bytes& body) const
{
    CZekBuffer payload;
    std::uint8_t head[28] = {};
    header.Write(head);
    std::uint32_t n = static_cast<std::uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) {
        head[24 + i] = static_cast<std::uint8_t>(n >> (8 * i));
    }
    payload.Append(head, sizeof head);
    if (!body.empty()) {
        payload.Append(body.data(), body.size());
    }
    CZekCodec codec(codec_.key, codec_.keyBits, codec_.cipherFlags, codec_.compressFlags);
    if (codec.Run(payload, kZekEncode) != 1) {
        return {}; // settings the codec refuses: nothing a client could decode
    }
    return Bytes(payload.Data(), payload.Data() + payload.Length());
}

std::vector<Bytes> ZekServerSession::Frames(std::int32_t kind, std::int32_t serial, const Bytes& encoded, bool crc,
                                            std::int32_t replyExpected)
{
    std::vector<Bytes> frames;
    const std::size_t limit = static_cast<std::size_t>(codec_.chunkLimit);
    std::int32_t chunk = 0;
    // With a limit of 4000, 9000 bytes become pieces of 4000, 4000 and 1000, numbered 1 to 3, and
    // only the third is marked last. An empty payload gives no frames. The limit must be above
    // zero, or offset would never advance.
    for (std::size_t offset = 0; offset < encoded.size(); offset += limit) {
        std::size_t length = std::min(limit, encoded.size() - offset);
        ZekChunkHeader h;
        h.kind = kind;
        // Runs on across messages, unlike chunkNumber, and is taken when a frame is built, not
        // when it is sent.
        h.chunkSerial = ++chunkSerial_;
        h.messageSerial = serial;
        h.chunkNumber = ++chunk;
        h.lastChunk = offset + length >= encoded.size() ? 1 : 0;
        h.replyExpected = replyExpected;
        frames.push_back(BuildTestFrame(
            h, Bytes(encoded.begin() + static_cast<long>(offset), encoded.begin() + static_cast<long>(offset + length)),
            crc));
    }
    return frames;
}

std::vector<Bytes> ZekServerSession::ReplyFrames(std::int32_t serial, std::int32_t result, const Bytes& body, bool crc)
{
    ZekAppHeader header;
    // In a reply the header's id field carries the result code; in a push it carries the
    // notification id.
    header.id = result;
    return Frames(kZekChunkReply, serial, Encode(header, body), crc);
}

std::vector<Bytes> ZekServerSession::PushFrames(std::int32_t id, const Bytes& body, bool crc)
{
    ZekAppHeader header;
    header.id = id;
    // Pushes count their own message serials from 1, whereas a reply repeats the serial of its
    // request.
    return Frames(kZekChunkMessage, ++pushSerial_, Encode(header, body), crc);
}

bool ZekServerSession::Reply(std::int32_t serial, std::int32_t result, const Bytes& body)
{
    return WriteAll(ReplyFrames(serial, result, body));
}

void ZekServerSession::AnswerRequests(const Answer& answer)
{
    Bytes greeting;
    if (!ReadGreeting(&greeting)) {
        return;
    }
    ZekReceived request;
    while (ReadRequest(&request)) {
        std::int32_t result = 0;
        Bytes body;
        // When answer returns false nothing is sent and the loop reads the next request; a failed
        // write ends it.
        if (answer(request, &result, &body) && !Reply(request.serial, result, body)) {
            return;
        }
    }
}

bool ZekServerSession::Push(std::int32_t id, const Bytes& body)
{
    return WriteAll(PushFrames(id, body));
}

bool ZekServerSession::WriteAll(const std::vector<Bytes>& frames)
{
    // Joined into a single Write, so several frames can reach the client in one read.
    Bytes all;
    for (const auto& f : frames) {
        all.insert(all.end(), f.begin(), f.end());
    }
    return stream_.Write(all);
}

bool ZekServerSession::WriteByteByByte(const Bytes& bytes)
{
    for (std::uint8_t b : bytes) {
        if (!stream_.Write(Bytes{b})) {
            return false;
        }
        // A pause lets each byte arrive in a read of its own.
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

ZekTestServer::ZekTestServer(const ZekCodecSettings& codec, Script script)
{
    // The thread starts in the body, when listener_ already exists. It holds its own copies of the
    // settings and the script; the stream lives until the script returns.
    thread_ = std::thread([this, codec, script = std::move(script)] {
        std::unique_ptr<LoopbackStream> stream = listener_.Accept();
        if (!stream) {
            return;
        }
        ZekServerSession session(*stream, codec);
        script(session);
    });
}

ZekTestServer::~ZekTestServer()
{
    Join();
}

// Blocks until the script has returned, so whatever the script still waits for from the client
// must happen first. Calling it again does nothing.
void ZekTestServer::Join()
{
    if (thread_.joinable()) {
        thread_.join();
    }
}

} // namespace testsupport
