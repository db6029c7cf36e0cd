/*
 * Speaks the table server's protocol over a loopback stream, with the session object doing the
 * framing and enciphering. Requests draw their serials from one counter, and WaitReply finds an
 * answer by that serial. Whatever is read passes through Next; pushes that a wait does not want go
 * to kept_, from which WaitPush, TakeKept and Kept serve them later. A connection starts with the
 * greeting, then the version request, then the enter request, as Enter does it. The rawbodies
 * functions build the request bodies that tests pass to Send.
 */
#include "tests/tools/RawTableClient.h"

#include <algorithm>
#include <cstring>

#include "cardgame/PassRecord.h"
#include "cardgame/ThrowRecord.h"
#include "framework/core/CServerChannel.h"
#include "framework/core/GameChatRecord.h"
#include "framework/core/GameEnterRecord.h"
#include "framework/core/GameLeaveRecord.h"
#include "net/ZekStageHeader.h"
#include "platform/ByteOrder.h"
#include "tests/support/IntBodies.h"
#include "tests/tools/TableServerHarness.h"

using testsupport::Bytes;
using testsupport::ZekReceived;

// The session is built on the stream, so it exists only after a successful connect; without it
// Send returns 0 and the waits return false.
RawTableClient::RawTableClient(std::uint16_t port) : stream_(testsupport::LoopbackStream::Connect(port))
{
    if (stream_ != nullptr) {
        session_ = std::make_unique<testsupport::ZekServerSession>(*stream_, Codec());
    }
}

RawTableClient::RawTableClient(std::uint16_t port, std::uint32_t fromAddress)
{
    platform::SocketHandle socket = platform::CreateTcpSocket();
    if (socket == platform::kInvalidSocket) {
        return;
    }
    std::uint32_t loopback = 0;
    // The bind has to come before the connect to fix the source address; port 0 lets the system
    // pick a free one. Any failure closes the socket here and leaves the client unconnected.
    if (!platform::ParseDottedIpv4("127.0.0.1", &loopback) || !platform::BindSocket(socket, {fromAddress, 0}) ||
        platform::ConnectWithTimeout(socket, {loopback, port}, testsupport::kSafetyMs) != 0) {
        platform::CloseSocket(socket);
        return;
    }
    stream_ = std::make_unique<testsupport::LoopbackStream>(socket);
    session_ = std::make_unique<testsupport::ZekServerSession>(*stream_, Codec());
}

RawTableClient::~RawTableClient() = default;

testsupport::ZekCodecSettings RawTableClient::Codec()
{
    testsupport::ZekCodecSettings codec;
    codec.key = TableServerHarness::kKey.data();
    codec.cipherFlags = kZekMethodAes;
    return codec;
}

bool RawTableClient::Greet()
{
    // The announced count and the text both include one byte beyond GetGreetingLength(), the
    // closing zero. A length of 5 is sent as the number 6 followed by 6 bytes.
    Bytes block = testsupport::Ints({CServerChannel::GetGreetingLength() + 1});
    const char* text = CServerChannel::GetGreetingText();
    block.insert(block.end(), text, text + CServerChannel::GetGreetingLength() + 1);
    return WriteRaw(block);
}

bool RawTableClient::WriteRaw(const Bytes& bytes)
{
    return stream_ != nullptr && stream_->Write(bytes);
}

// Uses up a serial just as Send does, so the caller can wait for a reply to the frames after
// writing them with WriteRaw. Needs a connected client, since the session does the encoding.
std::vector<Bytes> RawTableClient::Frames(std::int32_t id, const Bytes& body, std::int32_t* serial)
{
    *serial = ++serial_;
    ZekAppHeader header;
    header.id = id;
    return session_->Frames(kZekChunkMessage, *serial, session_->Encode(header, body), true, 1);
}

std::int32_t RawTableClient::Send(std::int32_t id, const Bytes& body, bool wait)
{
    if (session_ == nullptr) {
        return 0;
    }
    // The counter is raised before use, so the first serial is 1 and 0 stays free to mean failure.
    // A failed write uses its serial up as well.
    const std::int32_t serial = ++serial_;
    ZekAppHeader header;
    header.id = id;
    const auto frames = session_->Frames(kZekChunkMessage, serial, session_->Encode(header, body), true, wait ? 1 : 0);
    return session_->WriteAll(frames) ? serial : 0;
}

std::int32_t RawTableClient::SendWithCodec(std::int32_t id, const Bytes& body,
                                           const testsupport::ZekCodecSettings& codec)
{
    if (stream_ == nullptr) {
        return 0;
    }
    // A short-lived session with the other settings writes to the same stream. The serial still
    // comes from the shared counter, and replies are read by session_ with the usual codec.
    testsupport::ZekServerSession other(*stream_, codec);
    const std::int32_t serial = ++serial_;
    ZekAppHeader header;
    header.id = id;
    return other.WriteAll(other.Frames(kZekChunkMessage, serial, other.Encode(header, body), true, 1)) ? serial : 0;
}

bool RawTableClient::Next(ZekReceived* out, int timeoutMs)
{
    (void)timeoutMs; // the stream's own safety limit bounds every read
    return session_ != nullptr && session_->ReadRequest(out);
}

bool RawTableClient::WaitReply(std::int32_t serial, ZekReceived* out, int timeoutMs)
{
    ZekReceived message;
    while (Next(&message, timeoutMs)) {
        // Both kind and serial must match. A reply to another serial is dropped, not kept, so with
        // several requests open their replies must be awaited in the order the server sends them.
        if (!message.frames.empty() && message.frames[0].kind == kZekChunkReply && message.serial == serial) {
            *out = std::move(message);
            return true;
        }
        if (!message.frames.empty() && message.frames[0].kind == kZekChunkMessage) {
            kept_.push_back(std::move(message));
        }
    }
    return false;
}

bool RawTableClient::WaitPush(std::int32_t id, ZekReceived* out, int timeoutMs)
{
    // The oldest kept push with the id wins and is removed, so repeated calls go through equal
    // pushes in the order they arrived.
    const auto kept = std::find_if(kept_.begin(), kept_.end(), [&](const ZekReceived& m) { return m.header.id == id; });
    if (kept != kept_.end()) {
        *out = std::move(*kept);
        kept_.erase(kept);
        return true;
    }
    ZekReceived message;
    while (Next(&message, timeoutMs)) {
        // Replies met here are discarded, so a reply that is still needed must be awaited before
        // this call.
        if (message.frames.empty() || message.frames[0].kind != kZekChunkMessage) {
            continue;
        }
        if (message.header.id == id) {
            *out = std::move(message);
            return true;
        }
        kept_.push_back(std::move(message));
    }
    return false;
}

bool RawTableClient::Sync()
{
    for (int i = 0; i < 2; ++i) {
        ZekReceived reply;
        // WaitReply moves the pushes that arrive ahead of each reply into kept_; the caller
        // fetches them from there with TakeKept or WaitPush.
        const std::int32_t serial = Send(201001, {});
        if (serial == 0 || !WaitReply(serial, &reply)) {
            return false;
        }
    }
    return true;
}

std::deque<ZekReceived> RawTableClient::TakeKept()
{
    std::deque<ZekReceived> taken;
    // The swap leaves kept_ empty, so no push is handed out twice.
    taken.swap(kept_);
    return taken;
}

std::size_t RawTableClient::Kept(std::int32_t id) const
{
    // Counts what has been read already and does not touch the stream; a Sync beforehand brings
    // the count up to date.
    return static_cast<std::size_t>(
        std::count_if(kept_.begin(), kept_.end(), [&](const ZekReceived& m) { return m.header.id == id; }));
}

bool RawTableClient::WaitClosed(int timeoutMs)
{
    // A client that never connected, or was closed on this side, counts as closed.
    return stream_ == nullptr || stream_->WaitEnd(timeoutMs);
}

std::int32_t RawTableClient::Enter(std::int32_t userId, int chair, Bytes* body)
{
    // Each stage must succeed before the next is sent. The result is the header id of the enter
    // reply, and body is left untouched when a stage fails.
    if (!Greet()) {
        return 0;
    }
    ZekReceived reply;
    const std::int32_t version = Send(201001, {});
    if (version == 0 || !WaitReply(version, &reply)) {
        return 0;
    }
    const std::int32_t serial = Send(200110, rawbodies::EnterRecord(userId, chair));
    if (serial == 0 || !WaitReply(serial, &reply)) {
        return 0;
    }
    if (body != nullptr) {
        *body = reply.body;
    }
    return reply.header.id;
}

void RawTableClient::Close()
{
    // The session refers to the stream and has to go first. Kept pushes and the serial counter
    // outlive the close.
    session_.reset();
    stream_.reset();
}

namespace rawbodies {

using testsupport::Ints;

Bytes EnterRecord(std::int32_t userId, int chair, std::int32_t room, std::int32_t table, std::int32_t lookOn)
{
    GameEnterRecord r;
    r.userId = userId;
    r.gameId = 7;
    r.roomId = room;
    r.table = table;
    r.seat = chair;
    r.lookOn = lookOn;
    Bytes body(GameEnterRecord::kBytes, 0);
    r.Write(body.data());
    return body;
}

Bytes SeatHead(std::int32_t userId, int chair, std::size_t length)
{
    Bytes body = Ints({userId, RawTableClient::kRoom, RawTableClient::kTable, chair});
    // The four numbers of the head take 16 bytes and are never cut: a length of 8 still gives 16
    // bytes, the default gives 32.
    body.resize(std::max<std::size_t>(length, body.size()), 0);
    return body;
}

Bytes GameCode(std::int32_t userId, int chair)
{
    return Ints({userId, RawTableClient::kRoom, RawTableClient::kTable, chair});
}

Bytes Relay(std::int32_t userId, std::int32_t code, const Bytes& payload)
{
    // The last number is the payload's size in bytes, so a payload of one number announces 4.
    Bytes body = Ints({RawTableClient::kRoom, userId, code, 0, static_cast<std::int32_t>(payload.size())});
    body.insert(body.end(), payload.begin(), payload.end());
    return body;
}

Bytes Throw(std::int32_t userId, int chair, const std::vector<std::int32_t>& ids)
{
    ThrowRecord r;
    r.nUserID = userId;
    r.nRoomID = RawTableClient::kRoom;
    r.nTableNO = RawTableClient::kTable;
    r.nChairNO = chair;
    // The turn passes to the next lower chair and wraps: chair 3 names 2, chair 0 names 4.
    r.nNextChair = (chair + 4) % 5;
    // The record claims a pair whatever ids holds, so a test can send cards that do not match the
    // claim. The ids must fit into nCardIDs.
    r.unite.nType = UT_PAIR;
    r.unite.nBeatMask = UT_PAIR;
    r.unite.nCardCount = static_cast<std::int32_t>(ids.size());
    std::copy(ids.begin(), ids.end(), r.unite.nCardIDs);
    return r.ToBody();
}

Bytes Pass(std::int32_t userId, int chair)
{
    PassRecord r;
    r.nUserID = userId;
    r.nRoomID = RawTableClient::kRoom;
    r.nTableNO = RawTableClient::kTable;
    r.nChairNO = chair;
    Bytes body(PassRecord::kBytes, 0);
    r.Write(body.data());
    return body;
}

Bytes Chat(std::int32_t userId, int chair, const std::string& text)
{
    GameChatRecord r;
    r.userId = userId;
    r.roomId = RawTableClient::kRoom;
    r.table = RawTableClient::kTable;
    r.seat = chair;
    r.SetText(text);
    Bytes body(GameChatRecord::kBytes, 0);
    r.Write(body.data());
    return body;
}

Bytes Leave(std::int32_t userId, int chair)
{
    GameLeaveRecord r;
    // Target and own fields name the same user and seat: the user takes himself from the table.
    r.targetUserId = userId;
    r.roomId = RawTableClient::kRoom;
    r.table = RawTableClient::kTable;
    r.targetSeat = chair;
    r.ownTable = RawTableClient::kTable;
    r.ownSeat = chair;
    r.ownUserId = userId;
    Bytes body(GameLeaveRecord::kBytes, 0);
    r.Write(body.data());
    return body;
}

Bytes QuitRequest(std::int32_t userId, int chair, const std::string& reason)
{
    Bytes body = SeatHead(userId, chair, 84);
    // The reason starts at byte 20 and is cut to 63 bytes, so it ends at byte 82 at the latest and
    // byte 83 of the 84 stays zero as its end.
    std::copy_n(reason.begin(), std::min<std::size_t>(reason.size(), 63), body.begin() + 20);
    return body;
}

Bytes QuitAnswer(std::int32_t userId, int chair, std::int32_t askingUserId, bool agree)
{
    Bytes body = SeatHead(userId, chair, 40);
    // The asking user's id follows the 16 bytes of the answering seat's head, and the answer
    // follows at byte 20 as 1 or 0.
    platform::StoreLe32(body.data() + 16, static_cast<std::uint32_t>(askingUserId));
    platform::StoreLe32(body.data() + 20, agree ? 1 : 0);
    return body;
}

Bytes SafeBoxRequest(std::int32_t userId)
{
    Bytes body = Ints({userId});
    body.resize(76, 0);
    return body;
}

Bytes SilverTransfer(std::int32_t userId, int chair, std::int32_t amount, std::int32_t kind)
{
    Bytes body = Ints({userId, 7, RawTableClient::kRoom, RawTableClient::kTable, chair, amount});
    body.resize(112, 0);
    // The six numbers fill bytes 0 to 23; kind stands apart at byte 84, with zeros between and
    // after.
    platform::StoreLe32(body.data() + 84, kind);
    return body;
}

} // namespace rawbodies
