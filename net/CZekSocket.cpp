#include "net/CZekSocket.h"

#include <openssl/crypto.h>

#include <algorithm>
#include <cstring>

#include "net/CZekAes.h"
#include "net/ZekBytes.h"
#include "net/ZekFrame.h"
#include "net/ZekLog.h"
#include "net/ZekMessageCodec.h"
#include "platform/Clock.h"
#include "platform/MessageLoop.h"
#include "platform/MessageThread.h"

namespace {

// Every start of any socket takes the next connection serial; the first is 1.
std::atomic<std::int32_t> g_connectionCounter{0};

constexpr DWORD kCanWriteWaitMs = 1000;
constexpr long kMaxReadPass = 1 << 20;
// The most frame bytes gathered before they are written.
constexpr std::size_t kGatherBytes = 256 * 1024;

} // namespace

CZekSocket::CodecSettings::CodecSettings(const std::uint8_t* key, std::int32_t bits, std::uint32_t cipher,
                                         std::uint32_t compress)
    : hasKey(key != nullptr), keyBits(bits), cipherFlags(cipher), compressFlags(compress)
{
    if (key != nullptr) {
        std::memcpy(keyBytes.data(), key, std::min(CZekAes::KeyBytesFor(bits), keyBytes.size()));
    }
}

CZekSocket::CodecSettings::~CodecSettings()
{
    OPENSSL_cleanse(keyBytes.data(), keyBytes.size());
}

CZekSocket::CZekSocket(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                       std::uint32_t compressFlags, int crcEveryFrame, std::int32_t maxChunk)
    : codec_(key, keyBits, cipherFlags, compressFlags), crcEveryFrame_(crcEveryFrame),
      maxChunk_(std::clamp<std::int32_t>(maxChunk, 1, kZekMaxChunkBytes))
{
}

CZekSocket::~CZekSocket()
{
    CZekSocket::Close();
}

int CZekSocket::Connect(const char* host, unsigned port, int timeoutSeconds, HWND notifyWindow, DWORD notifyThread,
                        int waitGreeting, const void* greeting, int greetingLength, DWORD greetingWaitMs, int unused)
{
    if (OnNetworkThread()) {
        platform::SetSocketLastError(platform::WSAEINVAL);
        return 0;
    }
    Close();
    platform::SocketHandle socket = CreateSocket(unused);
    if (socket == platform::kInvalidSocket) {
        return 0;
    }
    return Start(socket, notifyWindow, notifyThread, waitGreeting, greeting, greetingLength, greetingWaitMs, host, port,
                 timeoutSeconds, 0);
}

int CZekSocket::Attach(platform::SocketHandle socket, HWND notifyWindow, DWORD notifyThread, int waitGreeting,
                       const void* greeting, int greetingLength, DWORD greetingWaitMs, const char* host, unsigned port,
                       int timeoutSeconds)
{
    if (OnNetworkThread()) {
        platform::SetSocketLastError(platform::WSAEINVAL);
        return 0;
    }
    Close();
    if (socket == platform::kInvalidSocket) {
        return 0;
    }
    platform::SocketHandle own = platform::DuplicateSocket(socket);
    if (own == platform::kInvalidSocket) {
        return 0;
    }
    platform::SetNoDelay(own);
    return Start(own, notifyWindow, notifyThread, waitGreeting, greeting, greetingLength, greetingWaitMs, host, port,
                 timeoutSeconds, 1);
}

int CZekSocket::Start(platform::SocketHandle socket, HWND notifyWindow, DWORD notifyThread, int waitGreeting,
                      const void* greeting, int greetingLength, DWORD greetingWaitMs, const char* host, unsigned port,
                      int timeoutSeconds, int attached)
{
    notifyWindow_ = notifyWindow;
    notifyThread_ = notifyThread;
    waitGreeting_ = waitGreeting;
    stopping_ = false;
    stop_.Reset();
    canWrite_.Reset();
    ready_.Reset();
    threadStarted_ = false;
    wantWrite_ = false;
    broken_ = false;
    endOfStream_ = false;
    receiveFailed_ = false;
    readCount_ = 0;
    socket_ = socket;
    SetSerial(g_connectionCounter.fetch_add(1) + 1);

    if (!ConnectSocket(host, port, timeoutSeconds, attached) || !AddPeer(host, port)) {
        Close();
        return 0;
    }
    if (!waitGreeting && !SendRaw(greeting, greetingLength, host, port)) {
        Close();
        return 0;
    }
    if (!CreateNotifyWindow()) {
        Close();
        return 0;
    }
    thread_ = std::thread([this] { ThreadMain(); });
    if (!WaitThreadReady(0)) {
        Close();
        return 0;
    }
    if (waitGreeting && !WaitFirstData(greetingWaitMs, host, port)) {
        // No greeting in time: the connection is of no use, so it does not stay open.
        Close();
        return 0;
    }
    open_.store(true, std::memory_order_release);
    return 1;
}

void CZekSocket::Close()
{
    open_ = false;
    stopping_ = true;
    stop_.Set();
    canWrite_.Set();
    MarkPeersClosing();
    if (OnNetworkThread()) {
        // Called from a handler: nothing else waits on the descriptor, so it can go now, and the
        // thread leaves its loop when the handler returns. Joining it, and freeing what it still
        // uses, is the owner's next call.
        CloseConnection();
        return;
    }
    if (poller_) {
        poller_->Wake();
    }
    if (thread_.joinable()) {
        thread_.join();
    }
    networkThread_ = std::thread::id();
    received_.clear();
    // Only now that the thread is gone: it may still have been reading the descriptor.
    CloseConnection();
    readCount_ = 0;
    {
        // The requests were woken above and leave at once; their peers stay alive until they do.
        std::unique_lock lock(inFlightLock_);
        inFlightDone_.wait(lock, [this] { return inFlight_ == 0; });
    }
    FreePeers();
    poller_.reset();
}

void CZekSocket::CloseConnection()
{
    {
        std::lock_guard guard(sendLock_);
        platform::SocketHandle socket = socket_.exchange(platform::kInvalidSocket);
        platform::CloseSocket(socket);
    }
    SetSerial(0);
}

platform::SocketHandle CZekSocket::GetSocket() const
{
    return socket_;
}

std::int32_t CZekSocket::GetSerial() const
{
    return serial_.load();
}

std::int32_t CZekSocket::SetSerial(std::int32_t serial)
{
    return serial_.exchange(serial);
}

int CZekSocket::IsConnected() const
{
    return IsSocketConnected(socket_) ? 1 : 0;
}

int CZekSocket::SetCodec(const std::uint8_t* key, std::int32_t keyBits, std::uint32_t cipherFlags,
                         std::uint32_t compressFlags)
{
    CodecSettings settings(key, keyBits, cipherFlags, compressFlags);
    std::lock_guard guard(codecLock_);
    codec_ = settings;
    return 1;
}

CZekSocket::CodecSettings CZekSocket::Codec() const
{
    std::lock_guard guard(codecLock_);
    return codec_;
}

// ---- Peers -------------------------------------------------------------------------------------

void CZekSocket::MarkPeersClosing()
{
    std::lock_guard guard(peerLock_);
    for (auto& [key, peer] : peers_) {
        peer->handOver.MarkClosing();
    }
}

void CZekSocket::FreePeers()
{
    std::lock_guard guard(peerLock_);
    peers_.clear();
}

int CZekSocket::AddPeer(const char* host, unsigned port)
{
    SetPeer(host, port, std::make_shared<ZekPeer>());
    return 1;
}

std::shared_ptr<ZekPeer> CZekSocket::FindPeer(const char* host, unsigned port, std::string* key)
{
    std::string k = MakePeerKey(host, port);
    std::lock_guard guard(peerLock_);
    auto it = peers_.find(k);
    if (it == peers_.end()) {
        return nullptr;
    }
    if (key != nullptr) {
        *key = k;
    }
    return it->second;
}

std::shared_ptr<ZekPeer> CZekSocket::FirstPeer(std::string* key)
{
    std::lock_guard guard(peerLock_);
    if (peers_.empty()) {
        return nullptr;
    }
    if (key != nullptr) {
        *key = peers_.begin()->first;
    }
    return peers_.begin()->second;
}

void CZekSocket::SetPeer(const char* host, unsigned port, std::shared_ptr<ZekPeer> peer)
{
    std::lock_guard guard(peerLock_);
    // A peer already stored under the key is dropped (its reply body with it).
    peers_[MakePeerKey(host, port)] = std::move(peer);
}

std::shared_ptr<ZekPeer> CZekSocket::PeerFor(const char* host, unsigned port)
{
    std::shared_ptr<ZekPeer> peer = FindPeer(host, port, nullptr);
    return peer ? peer : FirstPeer(nullptr);
}

// ---- Connecting --------------------------------------------------------------------------------

platform::SocketHandle CZekSocket::CreateSocket(int unused)
{
    (void)unused;
    return platform::CreateTcpSocket();
}

int CZekSocket::ConnectSocket(const char* host, unsigned port, int timeoutSeconds, int attached)
{
    if (attached) {
        return 1;
    }
    // An empty host would mean the any-address, which is no server to connect to.
    if (host == nullptr || host[0] == '\0') {
        platform::SetSocketLastError(platform::WSAEINVAL);
        return 0;
    }
    platform::Ipv4Endpoint to;
    if (!ResolveHostPort(host, port, &to)) {
        return 0;
    }
    int timeoutMs = static_cast<int>(std::clamp(timeoutSeconds, 0, 3600) * 1000);
    return platform::ConnectWithTimeout(socket_, to, timeoutMs) == 0 ? 1 : 0;
}

int CZekSocket::BindSocket(const char* host, unsigned port)
{
    platform::Ipv4Endpoint at;
    if (!ResolveHostPort(host, port, &at)) {
        return 0;
    }
    return platform::BindSocket(socket_, at) ? 1 : 0;
}

int CZekSocket::CreateNotifyWindow()
{
    poller_ = std::make_unique<platform::SocketPoller>();
    return poller_->Valid() ? 1 : 0;
}

int CZekSocket::WaitThreadReady(DWORD threadId)
{
    (void)threadId;
    // The thread sets the ready event first thing, whether it can run or not, and its result says
    // which. So the wait needs no limit (and none that a manual clock could run out).
    if (!ready_.Wait(INFINITE)) {
        return 0;
    }
    return threadStarted_ ? 1 : 0;
}

bool CZekSocket::OnNetworkThread() const
{
    return networkThread_.load() == std::this_thread::get_id();
}

// ---- The network thread ------------------------------------------------------------------------

void CZekSocket::ThreadMain()
{
    networkThread_ = std::this_thread::get_id();
    platform::NameCurrentThread("CZekSocket");
    // Ready is reported before the body runs, so that a replaced ThreadProc cannot leave Start
    // waiting; the result says whether the thread has what it needs.
    threadStarted_ = poller_ != nullptr && poller_->Valid();
    ready_.Set();
    if (threadStarted_) {
        ThreadProc();
    }
}

void CZekSocket::ThreadProc()
{
    bool watching = true;
    while (!stopping_) {
        platform::SocketHandle socket = watching ? socket_.load() : platform::kInvalidSocket;
        platform::PollResult r = poller_->Wait(socket, true, wantWrite_.load(), -1);
        if (stopping_) {
            break;
        }
        if (r.failed) {
            PostError();
            watching = false;
            continue;
        }
        if (socket == platform::kInvalidSocket) {
            continue;
        }
        if (broken_) {
            PostError(); // a send gave up part-way and ended the stream
            watching = false;
            continue;
        }
        if (r.readable || r.hangup || r.error) {
            if (!OnReceive() && !stopping_) {
                PostError();
                // The bad frame is gone; the frames behind it are taken now, each fault reported in
                // its place, rather than left waiting for bytes that may never come.
                while (!stopping_ && !FrameReceived()) {
                    PostError();
                }
            }
            if (stopping_) {
                break; // a handler closed the connection
            }
            if (receiveFailed_ || broken_ || (r.error && !endOfStream_)) {
                PostError();
                watching = false;
            } else if (endOfStream_) {
                PostClosed();
                watching = false;
            }
        }
        if (watching && r.writable) {
            wantWrite_ = false;
            OnCanWrite();
        }
    }
}

int CZekSocket::OnReceive()
{
    long reads = readCount_.fetch_add(1) + 1;
    std::vector<std::shared_ptr<ZekPeer>> got;
    ReceiveAll(got);
    received_.clear();
    for (auto& peer : got) {
        if (reads == 1 && SignalFirstData(*peer)) {
            // The server's first bytes are its greeting.
            peer->reader.Accumulator().Clear();
            continue;
        }
        received_.push_back(peer);
    }
    return FrameReceived();
}

int CZekSocket::FrameReceived()
{
    for (auto& peer : received_) {
        if (!FramePeer(*peer)) {
            return 0;
        }
    }
    return 1;
}

int CZekSocket::FramePeer(ZekPeer& peer)
{
    const ZekFrameReader::Result result = peer.reader.Scan(
        maxChunk_, [&](std::uint8_t* frame, std::int32_t n) { return ValidateFrame(frame, n, peer) == 1; },
        [&](std::uint8_t* frame, std::int32_t n) { return OnChunk(frame, n, peer) == 1; });
    return result == ZekFrameReader::Result::Ok ? 1 : 0;
}

long CZekSocket::ReceiveAll(std::vector<std::shared_ptr<ZekPeer>>& peers)
{
    long total = 0;
    const std::size_t blockBytes = static_cast<std::size_t>(std::max(GetReceiveSize(), 1));
    // A block is read straight into the accumulator of the peer that a block without a sender
    // belongs to (the connection's one peer), rather than copied there afterwards.
    const std::shared_ptr<ZekPeer> likely = PeerFor(nullptr, 0);
    // A server that sends without pause could keep one pass going for ever: the pass also ends at
    // Close and after kMaxReadPass bytes (the poll reports the rest at once).
    while (!stopping_ && total < kMaxReadPass) {
        CZekBuffer* in = likely ? &likely->reader.Accumulator() : nullptr;
        const std::size_t held = in != nullptr ? in->Length() : 0;
        if (in == nullptr) {
            receiveBlock_.resize(blockBytes);
        }
        std::uint8_t* into = in != nullptr ? in->AppendSpace(blockBytes) : receiveBlock_.data();
        std::string host;
        unsigned port = 0;
        const long n = Recv(into, blockBytes, &host, &port);
        if (in != nullptr) {
            in->Truncate(held + static_cast<std::size_t>(std::clamp(n, 0L, static_cast<long>(blockBytes))));
        }
        if (n > static_cast<long>(blockBytes)) {
            receiveFailed_ = true; // more than the block holds: a broken Recv, not bytes to trust
            break;
        }
        if (n == 0) {
            endOfStream_ = true;
            break;
        }
        if (n < 0) {
            if (platform::SocketLastError() != platform::WSAEWOULDBLOCK) {
                receiveFailed_ = true;
            }
            break;
        }
        total += n;
        const std::uint8_t* bytes = in != nullptr ? in->Data() + held : receiveBlock_.data();
        const std::size_t count = static_cast<std::size_t>(n);
        std::shared_ptr<ZekPeer> peer = PeerFor(host.c_str(), port);
        const bool keep = peer && !OnRawData(bytes, count, *peer);
        if (keep && peer != likely) {
            peer->reader.Accumulator().Append(bytes, count);
        }
        if (in != nullptr && !(keep && peer == likely)) {
            in->Truncate(held); // the hook took them, or they belong elsewhere or to nobody
        }
        if (peer && std::find(peers.begin(), peers.end(), peer) == peers.end()) {
            peers.push_back(peer);
        }
        if (count < blockBytes) {
            break; // all that had come: the poll reports anything later, and the end of the stream
        }
    }
    return total;
}

void CZekSocket::OnCanWrite()
{
    canWrite_.Set();
}

int CZekSocket::OnRawData(const std::uint8_t* bytes, std::size_t length, ZekPeer& peer)
{
    (void)bytes;
    (void)length;
    (void)peer;
    return 0;
}

int CZekSocket::SignalFirstData(ZekPeer& peer)
{
    if (!waitGreeting_) {
        return 0;
    }
    peer.handOver.Signal();
    return 1;
}

int CZekSocket::WaitFirstData(DWORD ms, const char* host, unsigned port)
{
    std::shared_ptr<ZekPeer> peer = FindPeer(host, port, nullptr);
    return peer && peer->handOver.WaitSignal(ms) ? 1 : 0;
}

// ---- Frames in ---------------------------------------------------------------------------------

int CZekSocket::ValidateFrame(std::uint8_t* frame, std::int32_t n, ZekPeer& peer)
{
    (void)peer;
    return ZekValidateFrame(frame, static_cast<std::size_t>(n) + 4, maxChunk_) ? 1 : 0;
}

int CZekSocket::OnChunk(std::uint8_t* frame, std::int32_t n, ZekPeer& peer)
{
    (void)n;
    if (stopping_) {
        return 1; // a handler closed the connection: what is left of the read is dropped
    }
    const ZekChunkHeader header = ZekChunkHeader::Read(frame + kZekFrameHeaderOffset);
    if ((header.kind != kZekChunkMessage && header.kind != kZekChunkReply) || header.messageSerial <= 0 ||
        header.chunkNumber <= 0) {
        return 0;
    }
    if (header.kind == kZekChunkMessage) {
        if (peer.message.Accept(header) == ZekMessageAssembly::Step::Drop) {
            return 1;
        }
        if (!AppendChunk(peer.message.Buffer(), frame, header)) {
            peer.message.Reset();
            return 0;
        }
        if (header.lastChunk == 1) {
            OnMessage(peer.message.Buffer(), peer);
            peer.message.Reset();
        }
        return 1;
    }
    auto append = [&](CZekBuffer& buffer) { return AppendChunk(buffer, frame, header) == 1; };
    switch (peer.reply.Take(header, append, replyDone_)) {
    case ZekReplyAssembly::Step::Taken:
    case ZekReplyAssembly::Step::Ignored:
        return 1;
    case ZekReplyAssembly::Step::Complete:
        // The finished reply is swapped out of the assembly; handing the same block back and
        // forth keeps its room, so the next reply does not grow a buffer from the start.
        OnReply(replyDone_, peer);
        replyDone_.Clear();
        return 1;
    case ZekReplyAssembly::Step::ProtocolError:
        return 0;
    }
    return 0;
}

int CZekSocket::AppendChunk(CZekBuffer& buffer, const std::uint8_t* frame, const ZekChunkHeader& header)
{
    return ZekAppendChunk(buffer, frame, header, socket_.load(), GetSerial()) ? 1 : 0;
}

void CZekSocket::ArmReply(std::int32_t serial, ZekPeer& peer)
{
    peer.handOver.Arm(serial);
}

void CZekSocket::GetArmedReply(std::int32_t* serial, std::int32_t* lastChunk, ZekPeer& peer)
{
    std::int32_t s = 0;
    std::int32_t last = 0;
    peer.reply.GetArmed(s, last);
    if (serial != nullptr) {
        *serial = s;
    }
    if (lastChunk != nullptr) {
        *lastChunk = last;
    }
}

// ---- Messages in -------------------------------------------------------------------------------

void CZekSocket::OnMessage(const CZekBuffer& assembly, ZekPeer& peer)
{
    (void)peer;
    CodecSettings c = Codec();
    std::unique_ptr<ZekEnvelope> envelope;
    std::unique_ptr<ZekMessage> message;
    if (!DecodeZekMessage(assembly, &envelope, &message, c.Key(), c.keyBits, c.cipherFlags, c.compressFlags,
                          maxChunk_)) {
        return;
    }
    Deliver(std::move(envelope), std::move(message));
}

void CZekSocket::OnReply(const CZekBuffer& assembly, ZekPeer& peer)
{
    CodecSettings c = Codec();
    std::unique_ptr<ZekEnvelope> envelope;
    std::unique_ptr<ZekMessage> message;
    if (!DecodeZekMessage(assembly, &envelope, &message, c.Key(), c.keyBits, c.cipherFlags, c.compressFlags,
                          maxChunk_)) {
        return;
    }
    // Dropped when its request gave up or was replaced.
    (void)peer.handOver.Store(envelope->messageSerial, std::move(*message));
}

void CZekSocket::Deliver(std::unique_ptr<ZekEnvelope> envelope, std::unique_ptr<ZekMessage> message)
{
    // The pair goes to one receiver only: the window when one is named, else the thread.
    BOOL posted = FALSE;
    WPARAM w = reinterpret_cast<WPARAM>(envelope.get());
    LPARAM l = reinterpret_cast<LPARAM>(message.get());
    if (notifyWindow_ != 0) {
        posted = PostMessage(notifyWindow_, kZekNotifyMessage, w, l);
    } else if (notifyThread_ != 0) {
        posted = PostThreadMessage(notifyThread_, kZekNotifyMessage, w, l);
    }
    if (posted) {
        envelope.release();
        message.release();
        return;
    }
    // A receiver that takes no more (its queue is full) would miss this message and go on with a
    // table that is no longer the server's: the connection ends instead. Not for the statuses,
    // which are the end itself.
    const bool status = message->header.id == kZekStatusClosed || message->header.id == kZekStatusError;
    const bool receiverThere =
        notifyWindow_ != 0 ? IsWindow(notifyWindow_) != 0 : notifyThread_ != 0 && HasLiveQueue(notifyThread_);
    if (!status && receiverThere) {
        BreakConnection("the receiver's message queue is full");
    }
}

void CZekSocket::PostStatus(std::int32_t id)
{
    if (notifyWindow_ == 0 && notifyThread_ == 0) {
        return;
    }
    auto envelope = std::make_unique<ZekEnvelope>();
    envelope->socket = socket_.load();
    envelope->connectionSerial = GetSerial();
    auto message = std::make_unique<ZekMessage>();
    message->header.id = id;
    Deliver(std::move(envelope), std::move(message));
}

void CZekSocket::PostError()
{
    PostStatus(kZekStatusError);
}

void CZekSocket::PostClosed()
{
    PostStatus(kZekStatusClosed);
}

// ---- Sending -----------------------------------------------------------------------------------

void CZekSocket::LeaveRequest()
{
    std::lock_guard lock(inFlightLock_);
    if (--inFlight_ == 0) {
        inFlightDone_.notify_all();
    }
}

int CZekSocket::SendRequest(const ZekEnvelope& envelope, const ZekMessage& request, ZekMessage* reply, int* timedOut,
                            DWORD waitMs, std::uint32_t cipherFlags, std::uint32_t compressFlags, int crcFlag,
                            const char* host, unsigned port)
{
    {
        std::lock_guard lock(inFlightLock_);
        ++inFlight_;
    }
    struct Leave {
        CZekSocket* self;
        ~Leave() { self->LeaveRequest(); }
    } leave{this};

    int ignored = 0;
    int& out = timedOut != nullptr ? *timedOut : ignored;
    out = 0;
    if (!open_.load(std::memory_order_acquire)) {
        return 0; // not started yet, or closing
    }
    std::shared_ptr<ZekPeer> peer = PeerFor(host, port);
    if (!peer || peer->handOver.Closing() || stopping_) {
        return 0;
    }
    CodecSettings c = Codec();
    CZekBuffer payload;
    if (!EncodeZekPayload(request, payload, c.Key(), c.keyBits, cipherFlags != 0 ? cipherFlags : c.cipherFlags,
                          compressFlags != 0 ? compressFlags : c.compressFlags)) {
        return 0;
    }
    CZekBuffer pieces;
    if (payload.Length() > 0 && SplitPayload(payload, pieces, maxChunk_) == 0) {
        return 0;
    }
    const bool wantReply = envelope.replyExpected != 0;
    std::int32_t serial = 0;
    if (!SendMessage(pieces, wantReply ? 1 : 0, crcFlag, host, port, &serial)) {
        if (wantReply) {
            peer->handOver.Disarm(serial);
        }
        return 0;
    }
    if (!wantReply) {
        return 1;
    }
    if (peer->handOver.Await(serial, waitMs, reply)) {
        return 1;
    }
    peer->handOver.Disarm(serial);
    out = 1;
    return 0;
}

int CZekSocket::SendMessage(const CZekBuffer& pieces, int replyExpected, int crcFlag, const char* host, unsigned port,
                            std::int32_t* serial)
{
    // One message's frames leave together: another thread's frames never come in between.
    std::lock_guard guard(sendLock_);
    std::shared_ptr<ZekPeer> peer = PeerFor(host, port);
    if (!peer || peer->handOver.Closing() || socket_ == platform::kInvalidSocket || !IsConnected()) {
        return 0;
    }
    ZekChunkHeader header;
    header.kind = kZekChunkMessage;
    header.replyExpected = replyExpected;
    header.messageSerial = peer->messageCounter.fetch_add(1) + 1;
    if (serial != nullptr) {
        *serial = header.messageSerial;
    }
    if (replyExpected) {
        ArmReply(header.messageSerial, *peer);
    }
    // SendFrame gathers the frames, and they are written in a few large writes instead of one
    // write per frame.
    struct Gathering {
        CZekSocket& self;
        explicit Gathering(CZekSocket& s) : self(s)
        {
            self.gathering_ = true;
            self.partWritten_ = false;
            self.gathered_.Clear();
        }
        ~Gathering()
        {
            self.gathering_ = false;
            self.partWritten_ = false;
            self.gathered_.Clear();
        }
    } gathering(*this);
    const std::uint8_t* data = pieces.Data();
    const std::int64_t total = static_cast<std::int64_t>(pieces.Length());
    std::int64_t offset = 0;
    std::int32_t chunk = 0;
    bool ok = true;
    while (ok && total - offset > 4) {
        const std::int64_t length = LoadLe32Signed(data + offset);
        const std::int64_t remaining = total - offset - 4;
        if (length < 0 || length > remaining) {
            ok = false;
            break;
        }
        header.chunkSerial = peer->chunkCounter.fetch_add(1) + 1;
        header.chunkNumber = ++chunk;
        header.lastChunk = remaining - length <= 4 ? 1 : 0;
        ok = SendFrame(data + offset + 4, static_cast<std::int32_t>(length), header, crcFlag, host, port) == 1;
        offset += 4 + length;
    }
    // The frames before a failure leave as they would have one by one.
    const bool flushed = FlushGathered(host, port, true);
    if (!(ok && flushed) && partWritten_ && !stopping_) {
        // Whole frames went out, but not the message's last: the peer waits for the rest.
        BreakConnection("a send gave up with part of a message written");
    }
    return ok && flushed ? 1 : 0;
}

int CZekSocket::SendFrame(const std::uint8_t* piece, std::int32_t length, ZekChunkHeader& header, int crcFlag,
                          const char* host, unsigned port)
{
    std::lock_guard guard(sendLock_);
    // While gathering, SendMessage has just checked the connection under this lock, and the write
    // of the gathered frames finds out if it has gone since.
    if (socket_ == platform::kInvalidSocket || (!gathering_ && !IsConnected())) {
        return 0;
    }
    const bool withCrc = crcFlag == 1 || crcEveryFrame_ != 0;
    if (gathering_) {
        // A long message goes out in parts, so that the gathered bytes stay few.
        const std::size_t frameBytes = kZekFrameOverhead + static_cast<std::size_t>(std::max<std::int32_t>(length, 0));
        if (gathered_.Length() + frameBytes > kGatherBytes && !FlushGathered(host, port, false)) {
            return 0;
        }
        return ZekAppendFrame(gathered_, header, piece, length, withCrc) ? 1 : 0;
    }
    CZekBuffer frame;
    if (!ZekBuildFrame(frame, header, piece, length, withCrc)) {
        return 0;
    }
    // A frame sent on its own that is not a message's last may wait for the next one.
    moreFrames_ = header.lastChunk != 1;
    const bool sent = SendAll(frame, host, port) == static_cast<long>(frame.Length());
    moreFrames_ = false;
    return sent ? 1 : 0;
}

bool CZekSocket::FlushGathered(const char* host, unsigned port, bool last)
{
    if (gathered_.Length() == 0) {
        return true;
    }
    // Until the message's last part, the system may hold the bytes back to fill its segments.
    moreFrames_ = !last;
    const bool sent = SendAll(gathered_, host, port) == static_cast<long>(gathered_.Length());
    moreFrames_ = false;
    gathered_.Clear();
    partWritten_ = partWritten_ || sent;
    return sent;
}

int CZekSocket::SendRaw(const void* bytes, int length, const char* host, unsigned port)
{
    std::lock_guard guard(sendLock_);
    if (length < 0 || (length > 0 && bytes == nullptr) || socket_ == platform::kInvalidSocket || !IsConnected()) {
        return 0;
    }
    CZekBuffer block;
    StoreLe32(block.AppendSpace(4), static_cast<std::int32_t>(length));
    if (length > 0) {
        block.Append(bytes, static_cast<std::size_t>(length));
    }
    return SendAll(block, host, port) == static_cast<long>(length) + 4 ? 1 : 0;
}

long CZekSocket::Recv(void* buffer, std::size_t length, std::string* host, unsigned* port)
{
    if (host != nullptr) {
        host->clear();
    }
    if (port != nullptr) {
        *port = 0;
    }
    return platform::Receive(socket_, buffer, length);
}

long CZekSocket::Send(const void* bytes, std::size_t length, const char* host, unsigned port)
{
    (void)host;
    (void)port;
    return platform::Send(socket_, bytes, length, moreFrames_);
}

long CZekSocket::SendAll(const CZekBuffer& buffer, const char* host, unsigned port)
{
    std::lock_guard guard(sendLock_);
    const std::uint8_t* data = buffer.Data();
    const std::size_t total = buffer.Length();
    std::size_t sent = 0;
    while (sent < total) {
        long n = Send(data + sent, total - sent, host, port);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0 || platform::SocketLastError() != platform::WSAEWOULDBLOCK || stopping_) {
            break;
        }
        if (poller_ && threadStarted_ && !OnNetworkThread()) {
            // The network thread watches for writability and sets the can-write event.
            wantWrite_ = true;
            poller_->Wake();
            if (!canWrite_.Wait(kCanWriteWaitMs) || stopping_) {
                break;
            }
        } else {
            platform::SocketPoller local;
            platform::PollResult r = local.Wait(socket_, false, true, static_cast<int>(kCanWriteWaitMs));
            if (!r.writable) {
                break;
            }
        }
    }
    if (sent > 0 && sent < total && !stopping_) {
        BreakConnection("a send gave up with part of a message written");
    }
    return static_cast<long>(sent);
}

void CZekSocket::BreakConnection(const char* why)
{
    std::lock_guard guard(sendLock_);
    if (broken_.exchange(true)) {
        return;
    }
    ZekLog("connection ended: %s", why);
    // The descriptor stays until Close: the network thread may be waiting on it.
    platform::ShutdownBoth(socket_);
    if (poller_ && threadStarted_ && !OnNetworkThread()) {
        poller_->Wake();
    }
}

int CZekSocket::SplitPayload(CZekBuffer& in, CZekBuffer& out, std::int32_t limit)
{
    return SplitChunks(in, out, limit);
}

int CZekSocket::JoinPayload(const CZekBuffer& in, CZekBuffer& out, std::int32_t limit)
{
    return JoinChunks(in, out, limit);
}
