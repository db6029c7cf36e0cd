/*
 * Turns the bytes of one client's socket into checked, decoded requests, and encoded payloads into
 * framed output. On the way in, Receive feeds the reader's accumulator, takes the greeting once,
 * then has each frame tested by CheckFrame and collected by TakeChunk, which calls Decode at a
 * request's last chunk. On the way out, a payload made by EncodePayload is cut into frames by
 * QueueFrames and waits in output_ until Flush sends it. Failures are reported as false, and a
 * half-received greeting, frame or request is kept for the next call.
 */
#include "tools/tableserver/ClientLink.h"

#include <cstring>

#include "framework/core/CServerChannel.h"
#include "net/CZekCodec.h"
#include "net/ZekAppHeader.h"
#include "net/ZekBytes.h"
#include "net/ZekChunkHeader.h"
#include "net/ZekFrame.h"
#include "net/ZekMessage.h"
#include "net/ZekMessageCodec.h"
#include "net/ZekStageHeader.h"

namespace {

// The greeting block: a length word and the text with its terminator.
std::size_t GreetingBytes()
{
    return static_cast<std::size_t>(CServerChannel::GetGreetingLength()) + 1;
}

} // namespace

ClientLink::ClientLink(int id, platform::SocketHandle socket, const std::uint8_t* key)
    : id_(id), socket_(socket), key_(key)
{
}

ClientLink::~ClientLink()
{
    if (socket_ != platform::kInvalidSocket) {
        platform::CloseSocket(socket_);
    }
}

// The result depends on nothing but the id, the body and the key, so a payload encoded once can be
// queued on several links that share the key. The method pair must match the one Decode uses.
bool ClientLink::EncodePayload(std::int32_t id, std::span<const std::uint8_t> body, const std::uint8_t* key,
                               CZekBuffer& out)
{
    ZekMessage message;
    message.header.id = id;
    message.SetBody(body.data(), static_cast<std::int32_t>(body.size()));
    return EncodeZekPayload(message, out, key, kKeyBits, kZekMethodAes, kZekMethodStored);
}

bool ClientLink::Receive(std::vector<LinkRequest>& requests, std::string* reason)
{
    // The socket is read straight into the accumulator: a full slice is reserved behind the bytes
    // already held, then cut back to what arrived. With 100 bytes held, 40 received give a length
    // of 140, and an error gives 100 again. The cut comes before every return, or unread space
    // would later be parsed as input.
    CZekBuffer& accumulator = reader_.Accumulator();
    const std::size_t held = accumulator.Length();
    std::uint8_t* space = accumulator.AppendSpace(kReadSlice);
    const long n = platform::Receive(socket_, space, kReadSlice);
    accumulator.Truncate(held + static_cast<std::size_t>(n > 0 ? n : 0));
    if (n == 0) {
        streamEnded_ = true;
        *reason = "the client ended the connection";
        return false;
    }
    if (n < 0) {
        // Nothing to read at the moment is no failure, so the link goes on.
        if (platform::SocketLastError() == platform::WSAEWOULDBLOCK) {
            return true;
        }
        *reason = "receive error " + std::to_string(platform::SocketLastError());
        return false;
    }
    // TakeGreeting also returns true while the greeting is incomplete, hence the second test of
    // greeted_. Bytes that arrived behind a complete greeting are scanned in this same call.
    if (!greeted_ && !TakeGreeting(reason)) {
        return false;
    }
    if (!greeted_) {
        return true;
    }
    const auto check = [&](std::uint8_t* frame, std::int32_t size) { return CheckFrame(frame, size, reason); };
    const auto take = [&](std::uint8_t* frame, std::int32_t) { return TakeChunk(frame, requests, reason); };
    switch (reader_.Scan(kZekMaxChunkBytes, check, take)) {
    case ZekFrameReader::Result::Ok:
        return true;
    case ZekFrameReader::Result::ProtocolError:
        // The callbacks put their own reason here first, so the general text is a fallback. The
        // caller must pass an empty string, or old text would stay.
        if (reason->empty()) {
            *reason = "a frame failed its check";
        }
        return false;
    // This is the reader's verdict on a length word, not the peer's end of stream, so streamEnded_
    // stays false.
    case ZekFrameReader::Result::StreamEnded:
        *reason = "a frame length that cannot be a frame";
        return false;
    }
    return false;
}

bool ClientLink::TakeGreeting(std::string* reason)
{
    CZekBuffer& accumulator = reader_.Accumulator();
    if (accumulator.Length() < 4) {
        return true;
    }
    // The length is judged as soon as its four bytes are there, so a wrong one ends the link
    // without waiting for the text.
    if (LoadLe32(accumulator.Data()) != GreetingBytes()) {
        *reason = "a greeting of the wrong length";
        return false;
    }
    if (accumulator.Length() < 4 + GreetingBytes()) {
        return true;
    }
    if (std::memcmp(accumulator.Data() + 4, CServerChannel::GetGreetingText(), GreetingBytes()) != 0) {
        *reason = "a greeting of the wrong text";
        return false;
    }
    // The greeting is removed so that the scan starts at the first frame's first byte.
    accumulator.Consume(4 + GreetingBytes());
    greeted_ = true;
    return true;
}

bool ClientLink::CheckFrame(const std::uint8_t* frame, std::int32_t n, std::string* reason) const
{
    if (!ZekValidateFrame(frame, static_cast<std::size_t>(n) + 4, kZekMaxChunkBytes)) {
        *reason = "a frame whose lengths or CRC do not hold";
        return false;
    }
    const ZekChunkHeader header = ZekChunkHeader::Read(frame + kZekFrameHeaderOffset);
    // Serials and chunk numbers count from 1. TakeChunk relies on this when it takes number 1 as
    // the start of a request.
    if (header.kind != kZekChunkMessage || header.messageSerial <= 0 || header.chunkNumber <= 0) {
        *reason = "a frame that is not a request chunk";
        return false;
    }
    if (header.crcFlag == 0) {
        *reason = "a frame without its CRC";
        return false;
    }
    return true;
}

// Collects one request at a time and relies on CheckFrame having passed the frame. For a request
// of three chunks nextChunk_ goes 1, 2, 3, 4; a gap, a repeat or a chunk of another serial ends
// the link.
bool ClientLink::TakeChunk(const std::uint8_t* frame, std::vector<LinkRequest>& requests, std::string* reason)
{
    const ZekChunkHeader header = ZekChunkHeader::Read(frame + kZekFrameHeaderOffset);
    if (header.chunkNumber == 1) {
        if (assembling_) {
            *reason = "a new request before the last one was whole";
            return false;
        }
        assembling_ = true;
        assemblySerial_ = header.messageSerial;
        assemblyReplyExpected_ = header.replyExpected == 1;
        nextChunk_ = 1;
        // The pieces are cleared when a request starts, not when one ends.
        pieces_.Clear();
    } else if (!assembling_ || header.messageSerial != assemblySerial_ || header.chunkNumber != nextChunk_) {
        *reason = "a chunk out of order";
        return false;
    }
    const std::size_t piece = LoadLe32(frame + kZekFramePieceLengthOffset);
    // The limit covers the pieces as they travel, with four bytes of length word for each; a sum
    // of exactly 65536 still passes.
    if (pieces_.Length() + 4 + piece > kMaxMessageBytes) {
        *reason = "a request longer than the server takes";
        return false;
    }
    // The length word is stored with its piece, so that JoinChunks can tell where each piece ends.
    pieces_.Append(frame + kZekFramePieceLengthOffset, 4 + piece);
    ++nextChunk_;
    if (header.lastChunk != 1) {
        return true;
    }
    assembling_ = false;
    LinkRequest request;
    request.serial = assemblySerial_;
    request.replyExpected = assemblyReplyExpected_;
    // If decoding fails, requests completed earlier in the same read stay in the vector.
    if (!Decode(request, reason)) {
        return false;
    }
    requests.push_back(std::move(request));
    return true;
}

bool ClientLink::Decode(LinkRequest& request, std::string* reason)
{
    CZekBuffer payload;
    if (JoinChunks(pieces_, payload, kZekMaxChunkBytes) == 0) {
        *reason = "request pieces that do not join";
        return false;
    }
    // Only enciphered requests come from a client that holds the key; a stored outer stage would
    // let anyone in.
    if (payload.Length() < kZekStagePrefixBytes || LoadLe32(payload.Data()) != kZekMethodAes) {
        *reason = "a request that is not enciphered";
        return false;
    }
    CZekCodec codec(key_, kKeyBits, kZekMethodAes, kZekMethodStored);
    // The codec works in place: afterwards payload holds the plain bytes, which must at least
    // cover the application header and the body length.
    if (codec.Run(payload, kZekDecode) != 1 || payload.Length() < kZekPayloadHeadBytes) {
        *reason = "a request that does not decode";
        return false;
    }
    const ZekAppHeader header = ZekAppHeader::Read(payload.Data());
    const std::int64_t length = LoadLe32Signed(payload.Data() + kZekAppHeaderBytes);
    const std::int64_t available = static_cast<std::int64_t>(payload.Length() - kZekPayloadHeadBytes);
    // The body may be shorter than what follows the head: a length of 10 with 16 bytes available
    // keeps the first 10 and drops the rest.
    if (length < 0 || length > available || length > static_cast<std::int64_t>(kMaxMessageBytes)) {
        *reason = "a request whose body length does not hold";
        return false;
    }
    request.id = header.id;
    const std::uint8_t* body = payload.Data() + kZekPayloadHeadBytes;
    request.body.assign(body, body + length);
    return true;
}

bool ClientLink::QueueReply(std::int32_t serial, const CZekBuffer& payload)
{
    return QueueFrames(kZekChunkReply, serial, payload);
}

bool ClientLink::QueuePush(const CZekBuffer& payload)
{
    // Pushes are numbered by the link itself, from 1, while a reply carries its request's serial.
    return QueueFrames(kZekChunkMessage, ++pushSerial_, payload);
}

bool ClientLink::QueueFrames(std::int32_t kind, std::int32_t serial, const CZekBuffer& payload)
{
    const std::size_t total = payload.Length();
    const std::size_t step = static_cast<std::size_t>(kZekMaxChunkBytes);
    // Rounded up, so one byte more than a full chunk makes two frames. An empty payload makes none
    // and still succeeds.
    const std::size_t frames = (total + step - 1) / step;
    // The whole message is measured, frame overhead included, before its first frame is added, so
    // a refusal for size leaves no partial message in the queue.
    if (output_.Length() + total + frames * kZekFrameOverhead > kMaxQueuedBytes) {
        return false;
    }
    std::int32_t chunk = 0;
    for (std::size_t offset = 0; offset < total; offset += step) {
        const std::size_t length = std::min(step, total - offset);
        ZekChunkHeader header;
        header.kind = kind;
        // The chunk serial runs on across all replies and pushes of the link, while chunkNumber
        // restarts at 1 for each message.
        header.chunkSerial = ++chunkSerial_;
        header.messageSerial = serial;
        header.chunkNumber = ++chunk;
        header.lastChunk = offset + length >= total ? 1 : 0;
        if (!ZekAppendFrame(output_, header, payload.Data() + offset, static_cast<std::int32_t>(length), true)) {
            return false;
        }
    }
    return true;
}

bool ClientLink::Flush(std::string* reason)
{
    while (output_.Length() > 0) {
        const long n = platform::Send(socket_, output_.Data(), output_.Length());
        if (n < 0) {
            // A full socket counts as success; HasOutput then stays true and a later call goes on
            // from the first unsent byte.
            if (platform::SocketLastError() == platform::WSAEWOULDBLOCK) {
                return true;
            }
            *reason = "send error " + std::to_string(platform::SocketLastError());
            return false;
        }
        output_.Consume(static_cast<std::size_t>(n));
    }
    return true;
}

void ClientLink::ShutdownSend()
{
    platform::ShutdownSend(socket_);
}

bool ClientLink::Drain()
{
    std::uint8_t scratch[1024];
    const long n = platform::Receive(socket_, scratch, sizeof scratch);
    // One call reads at most 1024 bytes, so it has to be repeated until it returns false. An error
    // other than would-block counts as the end too.
    return n > 0 || (n < 0 && platform::SocketLastError() == platform::WSAEWOULDBLOCK);
}
