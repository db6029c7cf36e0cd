// A loopback game server for tests of the network library and of the layers above it. It runs a
// script on its own thread with the first connection: read the greeting and the requests, answer
// them (at once, late, out of order, in chunks, byte by byte), push messages, send damaged frames
// (bad CRC, bad lengths, unknown kinds), and end the connection in order or by reset.
//
// Frames are built here by hand, word by word, and requests are parsed the same way, so the
// server does not simply mirror the client's framing; payloads pass the library's codec, whose
// output the known-answer vectors of ZekWireVectors.h pin down.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "net/ZekAppHeader.h"
#include "net/ZekChunkHeader.h"
#include "tests/support/LoopbackStream.h"

namespace testsupport {

struct ZekCodecSettings {
    const std::uint8_t* key = nullptr;
    std::int32_t keyBits = 128;
    std::uint32_t cipherFlags = 0;
    std::uint32_t compressFlags = 0;
    std::int32_t chunkLimit = 4000;
};

// One request as the server read it.
struct ZekReceived {
    std::vector<ZekChunkHeader> frames; // the chunk headers, in arrival order
    std::vector<Bytes> rawFrames;       // the frames as they came, N word first
    bool crcOk = true;                  // every frame with a CRC had the right one
    std::int32_t serial = 0;
    bool replyExpected = false;
    ZekAppHeader header;
    Bytes body;
};

// The frame [N][header][L][piece]; with crc the CRC flag is set and the CRC computed.
Bytes BuildTestFrame(ZekChunkHeader header, const Bytes& piece, bool crc);
// The 52-byte header from a frame's bytes.
ZekChunkHeader ReadTestHeader(const Bytes& frame);

class ZekServerSession {
public:
    ZekServerSession(LoopbackStream& stream, const ZekCodecSettings& codec);

    LoopbackStream& Stream() { return stream_; }
    const ZekCodecSettings& Codec() const { return codec_; }

    // The greeting block: [u32 length][bytes].
    bool ReadGreeting(Bytes* greeting);
    // One frame, N word first; its first bytes may take up to idleMs (kNoLimit: as long as the
    // connection lasts), the rest of it the safety limit.
    bool ReadFrame(Bytes* frame, int idleMs = kSafetyMs);
    // Frames up to the last chunk of one message, joined and decoded; idleMs as for ReadFrame, for
    // the message's first frame.
    bool ReadRequest(ZekReceived* out, int idleMs = kSafetyMs);

    // [header][i32 length][body] through the codec.
    Bytes Encode(const ZekAppHeader& header, const Bytes& body) const;
    // The frames of one encoded payload, pieces of at most the chunk limit, chunk numbers from 1.
    std::vector<Bytes> Frames(std::int32_t kind, std::int32_t serial, const Bytes& encoded, bool crc,
                              std::int32_t replyExpected = 0);
    // The frames of a reply to serial with the result code and body.
    std::vector<Bytes> ReplyFrames(std::int32_t serial, std::int32_t result, const Bytes& body, bool crc = true);
    // The frames of a pushed message with the notification id and body.
    std::vector<Bytes> PushFrames(std::int32_t id, const Bytes& body, bool crc = true);

    bool Reply(std::int32_t serial, std::int32_t result, const Bytes& body);
    // Reads the greeting, then answers requests until the client ends the connection: answer gets
    // each request and fills the reply's result code and body, or returns false for no reply.
    using Answer = std::function<bool(const ZekReceived& request, std::int32_t* result, Bytes* body)>;
    void AnswerRequests(const Answer& answer);
    bool Push(std::int32_t id, const Bytes& body);
    bool Write(const Bytes& bytes) { return stream_.Write(bytes); }
    bool WriteAll(const std::vector<Bytes>& frames);
    bool WriteByteByByte(const Bytes& bytes);

private:
    LoopbackStream& stream_;
    ZekCodecSettings codec_;
    std::int32_t chunkSerial_ = 0;
    std::int32_t pushSerial_ = 0;
};

class ZekTestServer {
public:
    using Script = std::function<void(ZekServerSession&)>;
    ZekTestServer(const ZekCodecSettings& codec, Script script);
    ~ZekTestServer(); // joins
    ZekTestServer(const ZekTestServer&) = delete;
    ZekTestServer& operator=(const ZekTestServer&) = delete;

    std::uint16_t Port() const { return listener_.Port(); }
    void Join();

private:
    LoopbackListener listener_;
    std::thread thread_;
};

} // namespace testsupport
