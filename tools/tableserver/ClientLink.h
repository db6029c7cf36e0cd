// ClientLink: one client's connection to the table server, on the wire: the greeting block, the
// framed requests and the replies and pushes queued for the client. Every frame is checked as the
// client checks the server's (its length words, its CRC, its kind, the order of its chunks); a
// request is at most kMaxMessageBytes, must be enciphered with the server key and must decode
// whole. Whatever breaks these rules ends the link, with the reason for the log; the owner closes
// it. Output is written as far as the socket takes it; a client that stops reading while more than
// kMaxQueuedBytes wait is ended too, so that it cannot hold the server's memory.
//
// Server thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "net/CZekBuffer.h"
#include "net/ZekFrameReader.h"
#include "platform/TcpSocket.h"

// One request as the client sent it.
struct LinkRequest {
    std::int32_t serial = 0;
    bool replyExpected = false;
    std::int32_t id = 0;
    std::vector<std::uint8_t> body;
};

class ClientLink {
public:
    static constexpr std::size_t kMaxMessageBytes = 64 * 1024;
    static constexpr std::size_t kMaxQueuedBytes = 1024 * 1024;
    static constexpr std::size_t kReadSlice = 16 * 1024;
    static constexpr std::int32_t kKeyBits = 128;

    // Takes the socket over; key (16 bytes) must outlive the link.
    ClientLink(int id, platform::SocketHandle socket, const std::uint8_t* key);
    ~ClientLink(); // closes the socket
    ClientLink(const ClientLink&) = delete;
    ClientLink& operator=(const ClientLink&) = delete;

    // The payload of a message as it travels, encoded with the key: the application header with the
    // id (a reply's result code or a push's notification id), the body length and the body. False
    // when the codec refuses.
    static bool EncodePayload(std::int32_t id, std::span<const std::uint8_t> body, const std::uint8_t* key,
                              CZekBuffer& out);

    // Reads once from the socket and takes the greeting and every complete request into requests.
    // False when the link must end: the peer ended the stream or broke the rules; *reason says how.
    bool Receive(std::vector<LinkRequest>& requests, std::string* reason);
    // Queues the frames of an encoded payload: a reply to the request serial, or a pushed message.
    // False when the client already lets more than kMaxQueuedBytes wait.
    bool QueueReply(std::int32_t serial, const CZekBuffer& payload);
    bool QueuePush(const CZekBuffer& payload);
    // Writes what is queued as far as the socket takes it. False when the socket failed.
    bool Flush(std::string* reason);
    // Ends the sending direction once everything is written: the client reads to the end and closes.
    void ShutdownSend();
    // Reads and drops what the client still sends after the shutdown; false once its stream ended.
    bool Drain();

    int Id() const { return id_; }
    platform::SocketHandle Socket() const { return socket_; }
    bool Greeted() const { return greeted_; }
    // Whether Receive ended the link because the client ended its stream (not for a broken rule).
    bool StreamEnded() const { return streamEnded_; }
    bool HasOutput() const { return output_.Length() > 0; }
    std::size_t QueuedBytes() const { return output_.Length(); }

private:
    bool TakeGreeting(std::string* reason);
    bool CheckFrame(const std::uint8_t* frame, std::int32_t n, std::string* reason) const;
    bool TakeChunk(const std::uint8_t* frame, std::vector<LinkRequest>& requests, std::string* reason);
    bool Decode(LinkRequest& request, std::string* reason);
    bool QueueFrames(std::int32_t kind, std::int32_t serial, const CZekBuffer& payload);

    int id_ = 0;
    platform::SocketHandle socket_ = platform::kInvalidSocket;
    const std::uint8_t* key_ = nullptr;
    bool greeted_ = false;
    bool streamEnded_ = false;
    ZekFrameReader reader_;
    // The request being assembled: its serial, the next chunk number and the pieces so far.
    bool assembling_ = false;
    std::int32_t assemblySerial_ = 0;
    std::int32_t nextChunk_ = 0;
    bool assemblyReplyExpected_ = false;
    CZekBuffer pieces_;
    CZekBuffer output_;
    std::int32_t chunkSerial_ = 0;
    std::int32_t pushSerial_ = 0;
};
