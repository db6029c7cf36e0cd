// CZekSocket: the TCP client of the network library, one object per server connection.
//
// Start (from Connect or Attach) connects, registers the connection's peer, sends the greeting block
// and starts the connection's network thread. That thread waits on the socket and on a wake-up
// descriptor; it drains the socket on every read notification, checks and reassembles the frames,
// hands replies to the waiting request and posts everything else, and the closed and error
// statuses, as kZekNotifyMessage to the notify window or thread. An end of stream and a socket error
// are each reported once; the thread then only waits for Close. A send that gives up with part of a
// message written ends the connection the same way (the error status): the peer could never tell
// where the next message starts.
//
// Threads: Start, Close, SetCodec and the requests run on the owner's thread (requests may come
// from several threads: one send lock keeps their frames apart, and one request per peer waits at a
// time). The protected operations from ThreadProc to OnRawData run on the network thread, except
// SendMessage, SendFrame, SendRaw, Send and SendAll, which run on the sending thread. A handler on
// the network thread may call Close: the connection ends at once, and the thread, which ends when
// the handler returns, is joined by the owner's next Connect, Attach or Close, or by the destructor.
// The socket is never destroyed on its own network thread.
//
// Every operation is virtual, in the order the server channel relies on; a subclass may replace any
// step. Results are 1 or 0 as the library's callers expect.
#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "net/CZekBuffer.h"
#include "net/ZekChunkHeader.h"
#include "net/ZekEnvelope.h"
#include "net/ZekMessage.h"
#include "net/ZekPeer.h"
#include "net/ZekSocketHelpers.h"
#include "platform/Event.h"
#include "platform/TcpSocket.h"
#include "platform/WinTypes.h"

class CZekSocket {
public:
    // The socket keeps its own copy of the key. crcEveryFrame puts a CRC-32 in every frame sent;
    // maxChunk is the largest piece of a frame (at most 4000).
    CZekSocket(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags, std::uint32_t compressFlags,
               int crcEveryFrame, std::int32_t maxChunk);
    // Closes a connection that is still running, so the network thread never outlives the object.
    // A subclass whose handlers run on the network thread closes in its own destructor.
    virtual ~CZekSocket();
    CZekSocket(const CZekSocket&) = delete;
    CZekSocket& operator=(const CZekSocket&) = delete;

    // New socket, connect to host:port within timeoutSeconds, then Start. The last argument is not used.
    // 0 at once on the network thread, which cannot start itself again.
    [[nodiscard]] virtual int Connect(const char* host, unsigned port, int timeoutSeconds, HWND notifyWindow,
                                      DWORD notifyThread, int waitGreeting, const void* greeting, int greetingLength,
                                      DWORD greetingWaitMs, int unused);
    // Stops the thread (joined), closes the socket, waits for the requests in flight and frees the
    // peers. Safe on a socket that never started, and twice. The socket can be started again.
    // On the network thread it only closes the socket, wakes the requests and asks the thread to end.
    virtual void Close();
    // Start on a connected socket. The socket keeps its own descriptor for the connection: the
    // caller still closes the handle it passed (the proxy socket does so when it closes).
    [[nodiscard]] virtual int Attach(platform::SocketHandle socket, HWND notifyWindow, DWORD notifyThread,
                                     int waitGreeting, const void* greeting, int greetingLength, DWORD greetingWaitMs,
                                     const char* host, unsigned port, int timeoutSeconds);
    // Encodes and sends the request; with the envelope's reply-expected flag set, waits up to waitMs
    // for the reply. Refused (0) until Connect or Attach has returned 1, and from Close on. 1 with the reply (header,
    // length, a body the caller then owns) in *reply; 0 on failure, *timedOut (when given) being 1 when the wait ended
    // without the reply and 0 otherwise. Cipher and compress flags 0 mean the socket's own; crcFlag 1 puts a CRC in
    // every frame.
    [[nodiscard]] virtual int SendRequest(const ZekEnvelope& envelope, const ZekMessage& request, ZekMessage* reply,
                                          int* timedOut, DWORD waitMs, std::uint32_t cipherFlags,
                                          std::uint32_t compressFlags, int crcFlag, const char* host, unsigned port);
    virtual platform::SocketHandle GetSocket() const;
    // The connection serial: new at each start, 0 when not started.
    virtual std::int32_t GetSerial() const;
    virtual std::int32_t SetSerial(std::int32_t serial);
    virtual int IsConnected() const;
    // The codec of the messages sent and received from now on; returns 1. The key's bytes are
    // copied: the caller may change or free its key at once.
    virtual int SetCodec(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                         std::uint32_t compressFlags);

protected:
    // A copy of the codec settings; the key's bytes (as many as the bit count selects) are its own
    // and are wiped when it goes.
    struct CodecSettings {
        CodecSettings() = default;
        CodecSettings(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                      std::uint32_t compressFlags);
        CodecSettings(const CodecSettings&) = default;
        CodecSettings& operator=(const CodecSettings&) = default;
        ~CodecSettings();
        // The key for the codec; null when none was given.
        const std::uint8_t* Key() const { return hasKey ? keyBytes.data() : nullptr; }

        std::array<std::uint8_t, 32> keyBytes{};
        bool hasKey = false;
        std::int32_t keyBits = 0;
        std::uint32_t cipherFlags = 0;
        std::uint32_t compressFlags = 0;
    };

    virtual int Start(platform::SocketHandle socket, HWND notifyWindow, DWORD notifyThread, int waitGreeting,
                      const void* greeting, int greetingLength, DWORD greetingWaitMs, const char* host, unsigned port,
                      int timeoutSeconds, int attached);
    // Raises every peer's closing mark and wakes the request waiting on it.
    virtual void MarkPeersClosing();
    virtual void FreePeers();
    virtual int AddPeer(const char* host, unsigned port);
    virtual std::shared_ptr<ZekPeer> FindPeer(const char* host, unsigned port, std::string* key);
    virtual std::shared_ptr<ZekPeer> FirstPeer(std::string* key);
    virtual void SetPeer(const char* host, unsigned port, std::shared_ptr<ZekPeer> peer);
    virtual platform::SocketHandle CreateSocket(int unused);
    // Resolves and connects without blocking beyond the time-out; at once when attached.
    virtual int ConnectSocket(const char* host, unsigned port, int timeoutSeconds, int attached);
    virtual int BindSocket(const char* host, unsigned port);
    // The network thread's wake-up descriptor, in place of the hidden notify window.
    virtual int CreateNotifyWindow();
    // Waits until the network thread has started; its real result.
    virtual int WaitThreadReady(DWORD threadId);
    virtual void ThreadProc();
    // frame points to the N word, n is N.
    virtual int ValidateFrame(std::uint8_t* frame, std::int32_t n, ZekPeer& peer);
    // 1 when the frame was taken, ignored or dropped without complaint; 0 on a protocol error.
    virtual int OnChunk(std::uint8_t* frame, std::int32_t n, ZekPeer& peer);
    virtual void OnMessage(const CZekBuffer& assembly, ZekPeer& peer);
    virtual void OnReply(const CZekBuffer& assembly, ZekPeer& peer);
    virtual void PostError();
    virtual void PostClosed();
    // Read notification: drains the socket and runs the framing. 0 on a protocol error.
    virtual int OnReceive();
    // Takes the complete frames the peer has gathered through ValidateFrame and OnChunk; 0 at the
    // first protocol error, the frames behind it left for the next call.
    virtual int FramePeer(ZekPeer& peer);
    virtual void OnCanWrite();
    // Sends the piece sequence as the frames of one message; arms the reply first when one is
    // expected. *serial (when given) receives the message serial.
    virtual int SendMessage(const CZekBuffer& pieces, int replyExpected, int crcFlag, const char* host, unsigned port,
                            std::int32_t* serial = nullptr);
    // One frame; while SendMessage runs, the frame joins the message's others, which leave together.
    virtual int SendFrame(const std::uint8_t* piece, std::int32_t length, ZekChunkHeader& header, int crcFlag,
                          const char* host, unsigned port);
    // [u32 length][bytes] with no frame header.
    virtual int SendRaw(const void* bytes, int length, const char* host, unsigned port);
    virtual long Recv(void* buffer, std::size_t length, std::string* host, unsigned* port);
    virtual long Send(const void* bytes, std::size_t length, const char* host, unsigned port);
    // Reads what has come (until a read returns less than a block, or the socket would block); the
    // peers that got bytes are added to `peers`.
    virtual long ReceiveAll(std::vector<std::shared_ptr<ZekPeer>>& peers);
    // Sends the whole buffer; the number of bytes sent. A send that waited a second for room
    // in vain gives up, and when part of the buffer had gone out, the connection ends (BreakConnection).
    virtual long SendAll(const CZekBuffer& buffer, const char* host, unsigned port);
    // The most bytes one read takes. Large, so that one read takes what has come: the frames' own
    // lengths, not the reads, divide the stream.
    virtual int GetReceiveSize() const { return 256 * 1024; }
    // A hook for received bytes; 1 when it consumed them.
    virtual int OnRawData(const std::uint8_t* bytes, std::size_t length, ZekPeer& peer);
    virtual void ArmReply(std::int32_t serial, ZekPeer& peer);
    virtual void GetArmedReply(std::int32_t* serial, std::int32_t* lastChunk, ZekPeer& peer);
    virtual int AppendChunk(CZekBuffer& buffer, const std::uint8_t* frame, const ZekChunkHeader& header);
    virtual int WaitFirstData(DWORD ms, const char* host, unsigned port);
    virtual int SignalFirstData(ZekPeer& peer);
    virtual int SplitPayload(CZekBuffer& in, CZekBuffer& out, std::int32_t limit);
    virtual int JoinPayload(const CZekBuffer& in, CZekBuffer& out, std::int32_t limit);

    CodecSettings Codec() const;
    std::int32_t MaxChunk() const { return maxChunk_; }
    // True on this connection's network thread, from its start until it has been joined.
    bool OnNetworkThread() const;

private:
    // The network thread's entry: reports readiness, then runs ThreadProc.
    void ThreadMain();
    std::shared_ptr<ZekPeer> PeerFor(const char* host, unsigned port);
    // Posts the two records to the notify window or thread; frees them when that fails.
    void Deliver(std::unique_ptr<ZekEnvelope> envelope, std::unique_ptr<ZekMessage> message);
    void PostStatus(std::int32_t id);
    void LeaveRequest();
    // Closes the connection's descriptor (under the send lock) and clears the serial.
    void CloseConnection();
    // Under the send lock: ends both directions of the stream, which a half-written message has
    // made useless, and has the network thread report the error status.
    void BreakConnection(const char* why);
    // Runs the framing over the peers of the last read; 0 at the first protocol error.
    int FrameReceived();
    // Writes the frames SendFrame gathered for the message being sent; last: nothing follows.
    [[nodiscard]] bool FlushGathered(const char* host, unsigned port, bool last);

    std::atomic<platform::SocketHandle> socket_{platform::kInvalidSocket};
    std::atomic<std::int32_t> serial_{0};
    mutable std::mutex codecLock_;
    CodecSettings codec_;
    int crcEveryFrame_ = 0;
    std::int32_t maxChunk_ = 0;
    int waitGreeting_ = 0;
    HWND notifyWindow_ = 0;
    DWORD notifyThread_ = 0;

    std::thread thread_; // the owner's thread only
    std::atomic<std::thread::id> networkThread_{};
    std::atomic<bool> stopping_{false};
    // Set once Start has made everything a request uses (peer, wake-up descriptor, thread), cleared
    // when Close begins: a request that sees it set sees all of that whole.
    std::atomic<bool> open_{false};
    platform::Event stop_{true, false};
    platform::Event canWrite_{false, false};
    platform::Event ready_{true, false};
    std::atomic<bool> threadStarted_{false};
    std::atomic<bool> wantWrite_{false};
    std::atomic<bool> broken_{false}; // BreakConnection ended the stream
    std::unique_ptr<platform::SocketPoller> poller_;
    std::atomic<long> readCount_{0};
    // Set by ReceiveAll for the thread loop: the stream ended, or failed.
    bool endOfStream_ = false;
    bool receiveFailed_ = false;
    std::vector<std::shared_ptr<ZekPeer>> received_; // peers of the last read, network thread only
    std::vector<std::uint8_t> receiveBlock_;         // while no peer is there; network thread only
    CZekBuffer replyDone_;                           // the reply just assembled; network thread only

    std::recursive_mutex peerLock_;
    std::map<std::string, std::shared_ptr<ZekPeer>> peers_;
    std::recursive_mutex sendLock_;
    bool moreFrames_ = false;  // under sendLock_: the frame being sent is not the message's last
    bool gathering_ = false;   // under sendLock_: SendMessage is gathering the frames of a message
    bool partWritten_ = false; // under sendLock_: part of the gathered message has gone out
    CZekBuffer gathered_;      // under sendLock_

    std::mutex inFlightLock_;
    std::condition_variable inFlightDone_;
    int inFlight_ = 0;
};
