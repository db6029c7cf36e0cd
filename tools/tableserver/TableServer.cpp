/*
 * Runs the network side of a card table, or of a match played at it, from one polling loop. Run
 * repeats PassOnce, which reads the clients, hands their requests to Handle, lets the game and the
 * match tick, flushes what was queued and lastly sweeps out the ended connections. The game
 * answers through the Notify and Dismiss callbacks, which pick clients by a bit mask of chairs.
 * Handlers end a connection by setting endReason or by CloseAfterFlush and leave its removal to
 * Sweep, so a Peer stays valid for the whole pass. Listen has to succeed before Run is called.
 */
#include "tools/tableserver/TableServer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "cardgame/CardRelayCode.h"
#include "cardgame/GameDataHeader.h"
#include "framework/core/GameChatRecord.h"
#include "framework/core/GameEnterRecord.h"
#include "framework/core/GameLeaveRecord.h"
#include "game/GameCodes.h"
#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "tools/tableserver/SessionBodies.h"
#include "tools/tableserver/StandInPlayers.h"

namespace {

constexpr std::int32_t kVersionRequest = 201001;
constexpr std::int32_t kEnterRequest = 200110;
constexpr std::int32_t kLeaveRequest = 201125;
constexpr std::int32_t kLeaveSeatRequest = 201120;
constexpr std::int32_t kNetStatsRequest = 201020;
constexpr std::int32_t kChatRequest = 201211;
constexpr std::int32_t kTableChatRequest = 201210;
constexpr std::int32_t kReadyRequest = 201160;
constexpr std::int32_t kReadyWaitRequest = 201165;
constexpr std::int32_t kUserFlagsRequest = 201130;
constexpr std::int32_t kThrowRequest = 221080;
constexpr std::int32_t kPassRequest = 223000;
constexpr std::int32_t kRelayRequest = 229510;
// Sent by the server, unlike the request ids around it: HandleChat pushes it both for a relayed
// line and for the notice about a refused one.
constexpr std::int32_t kChatNotify = 211200;
constexpr std::int32_t kQuitRequest = 201212;
constexpr std::int32_t kQuitAnswer = 201213;
constexpr std::int32_t kSafeBoxRequest = 200040;
constexpr std::int32_t kSilverToTable = 200041;
constexpr std::int32_t kSilverToBox = 200042;
constexpr std::int32_t kPasswordCheck = 200043;
// The safe box's answers: no protection password is set; no silver moves in this room.
constexpr std::int32_t kNoPassword = 60000;
constexpr std::int32_t kNoSilverHere = 60042;

// Before a chat line the server does not relay, to its sender.
constexpr char kChatRefusedText[] = " \xB7\xA2\xD1\xD4\xCC\xAB\xBF\xEC\xA3\xAC\xD5\xE2\xBE\xE4\xC3\xBB\xD3\xD0\xB7\xA2"
                                    "\xB3\xF6\xA3\xBA"; //  发言太快，这句没有发出：

// Result codes of replies. A client keeps its connection after kUnsupported and kGameRunning,
// while HandleEnter closes it after kNoLookerPlace.
constexpr std::int32_t kUnsupported = 10000;
constexpr std::int32_t kGameRunning = 210030;
constexpr std::int32_t kNoLookerPlace = 210020;

// An enter body has one of two lengths: the bare enter record, or that record with a player record
// right behind it. HandleEnter refuses other lengths.
constexpr std::size_t kEnterWithPlayerBytes = GameEnterRecord::kBytes + GameWiveRavudu::kBytes;
constexpr std::size_t kSeatHeadBodyBytes = 32;
constexpr std::size_t kNetStatsBytes = 16;
// Bounds the accepts of one pass, so that a burst of connections cannot hold up the clients
// already served; the rest stay in the listen queue until the next pass.
constexpr int kMostAcceptsPerPass = 8;
constexpr int kLongestWaitMs = 50;
// The largest value, so it loses to a real deadline in std::min. Nothing may be added to it, as
// the sum would overflow.
constexpr platform::Millis kNever = std::numeric_limits<platform::Millis>::max();
constexpr int kChairs = kMrVtChairs;
constexpr CardBodyLimits kCardLimits{kChairs, kIdListSize, kGameCardIds};

// Writes a chair mask for the log: bits 0 and 1 set give "0,1", no bits give "-". Bits from
// kChairs upwards are ignored.
std::string ChairList(unsigned mask)
{
    std::string text;
    for (int c = 0; c < kChairs; ++c) {
        if ((mask & (1u << c)) != 0) {
            text += (text.empty() ? "" : ",") + std::to_string(c);
        }
    }
    return text.empty() ? "-" : text;
}

// Reads four bytes without looking at the length, so a caller must have checked that the payload
// holds them.
std::int32_t FirstInt(std::span<const std::uint8_t> payload)
{
    return platform::LoadLe32Signed(payload.data());
}

// Puts a zero in the last byte of a text that came from a client, which may fill its array without
// one; the name is later read as a C string. A text that fills the array loses its last byte.
template <std::size_t N> void Terminate(char (&text)[N])
{
    text[N - 1] = '\0';
}

} // namespace

// A null match_ or replays_ means that the feature is off, and the other methods test the pointers
// instead of the settings. The key is copied into key_, so the caller's span need not outlive this
// call. game_ and match_ get this object as their output, and so must not outlive it.
TableServer::TableServer(const TableServerSettings& settings, std::span<const std::uint8_t, 16> key, ServerLog& log)
    : settings_(settings), log_(log), game_(settings.table, *this, log)
{
    if (settings.match.tables > 0) {
        match_ = std::make_unique<MatchGame>(settings.match, game_, static_cast<TableOutput&>(*this), log);
    }
    if (!settings.replayFolder.empty()) {
        replays_ = std::make_unique<TableReplayWriter>(settings.replayFolder, kVersionMajor, kVersionMinor, game_, log,
                                                       settings.keepReplays);
    }
    std::copy(key.begin(), key.end(), key_.begin());
}

TableServer::~TableServer()
{
    // The links were given a pointer to key_, so they go before the key is overwritten.
    peers_.clear();
    // There may be no socket to close, as Listen can fail before it has one.
    if (listener_ != platform::kInvalidSocket) {
        platform::CloseSocket(listener_);
    }
    std::fill(key_.begin(), key_.end(), 0);
}

// On failure it returns false and writes the cause through error, which must not be null. A socket
// that was created but could not be bound stays in listener_ until the destructor closes it.
bool TableServer::Listen(std::string* error)
{
    platform::Ipv4Endpoint at;
    if (!platform::ParseDottedIpv4(settings_.bindAddress, &at.address)) {
        *error = "not an IPv4 address: " + settings_.bindAddress;
        return false;
    }
    at.port = settings_.port;
    listener_ = platform::CreateTcpSocket();
    // The steps depend on each other and stop at the first that fails. The last one reads back the
    // endpoint in use: with port 0 in the settings the system picks a port, so port_ is taken from
    // there and not from the settings.
    if (listener_ == platform::kInvalidSocket || !platform::BindSocket(listener_, at) ||
        !platform::ListenSocket(listener_, 16) || !platform::LocalEndpoint(listener_, &at)) {
        *error = "cannot listen on " + settings_.bindAddress + ":" + std::to_string(settings_.port) + ": " +
                 platform::SocketErrorText(platform::SocketLastError());
        return false;
    }
    port_ = at.port;
    log_.Line("listening %s:%u", settings_.bindAddress.c_str(), port_);
    return true;
}

void TableServer::Stop()
{
    // The flag is set before the wake: a loop woken first could still find stop_ false and go back
    // to waiting.
    stop_.store(true);
    poller_.Wake();
}

// Returns 0 after Stop, or once the rounds are played and the last peer is gone; returns 1 when
// the poller is not valid or a wait fails. After Stop the remaining peers are dropped without a
// further flush.
int TableServer::Run()
{
    bool finishing = false;
    while (!stop_.load()) {
        if (!poller_.Valid()) {
            return 1;
        }
        if (game_.Finished() && !finishing) {
            // The last result goes out before the server ends.
            finishing = true;
            log_.Line("the table has played its %d rounds", game_.RoundsPlayed());
            for (const auto& peer : peers_) {
                CloseAfterFlush(*peer);
            }
        }
        // Peers marked for closing leave through Sweep, at the latest when their closeBy has
        // passed, so a client that stops reading cannot hold the server here.
        if (finishing && peers_.empty()) {
            break;
        }
        if (!PassOnce()) {
            return 1;
        }
    }
    peers_.clear();
    log_.Line("stopped");
    return 0;
}

// One turn of the loop; false means that waiting failed and Run has to end. The listener is
// watches_[0] and peers_[i] is watches_[i + 1], so both lists must be built in the same order.
bool TableServer::PassOnce()
{
    watches_.clear();
    watches_.push_back({listener_, true, false, {}});
    for (const auto& peer : peers_) {
        // A peer whose requests wait for its budget is not looked at: the socket holds what it sends,
        // its output goes at each pass and its budget's return ends the wait.
        const platform::SocketHandle socket = peer->unserved.empty() ? peer->link->Socket() : platform::kInvalidSocket;
        // Output is watched for only while some is queued: an idle socket is nearly always
        // writable and would end the wait at once.
        watches_.push_back({socket, true, peer->link->HasOutput(), {}});
    }
    const int wait = WaitMs();
    // Counts the passes that poll without sleeping, because something was due already.
    if (wait == 0) {
        immediatePasses_.fetch_add(1);
    }
    if (poller_.Wait(watches_, wait) < 0) {
        log_.Line("waiting failed (error %d)", platform::SocketLastError());
        return false;
    }
    // The index pairing holds through this loop because nothing in it adds or erases a peer:
    // handlers only mark them, AcceptAll appends afterwards and Sweep erases at the end.
    const std::size_t served = peers_.size();
    for (std::size_t i = 0; i < served; ++i) {
        Peer& peer = *peers_[i];
        const platform::PollResult& r = watches_[i + 1].result;
        if (!peer.unserved.empty()) {
            // Tried in each pass, whether or not the budget has returned; TakeBudget decides if a
            // request is served now.
            ServeUnserved(peer);
        } else if (r.readable || r.hangup || r.error) {
            ReadPeer(peer);
            // A negative greetedAt means no greeting yet. Setting it once moves the peer from the
            // greeting deadline to the one for entering.
            if (peer.greetedAt < 0 && peer.link->Greeted()) {
                peer.greetedAt = platform::NowMs();
                log_.Line("greeted link=%d", peer.link->Id());
            }
        }
    }
    if (watches_[0].result.readable) {
        AcceptAll();
    }
    // The ticks come after the requests and before the flush, so what they queue for the clients
    // can go out in this same pass.
    game_.Tick();
    if (match_) {
        match_->Tick();
    }
    for (const auto& peer : peers_) {
        std::string reason;
        if (peer->endReason.empty() && !peer->link->Flush(&reason)) {
            peer->endReason = reason;
        }
        // A closing peer shuts its sending side down once its output is gone, and shutDown keeps
        // this to one time. It stays in the list until the client closes its end or closeBy
        // passes.
        if (peer->closing && !peer->shutDown && !peer->link->HasOutput()) {
            peer->link->ShutdownSend();
            peer->shutDown = true;
        }
    }
    Sweep();
    return true;
}

// The time after which Sweep may end the peer. Closing is tested first because a peer can be both
// entered and closing, as when the last round is over; otherwise an entered peer would never time
// out.
platform::Millis TableServer::Deadline(const Peer& peer) const
{
    if (peer.closing) {
        return peer.closeBy;
    }
    if (peer.entered) {
        return kNever;
    }
    return peer.greetedAt < 0 ? peer.acceptedAt + kGreetWaitMs : peer.greetedAt + kEnterWaitMs;
}

// Milliseconds to wait for the earliest thing due, held between 0 and kLongestWaitMs: something
// due in 20 ms gives 20, in 3 seconds gives 50, and something overdue gives 0.
int TableServer::WaitMs() const
{
    const platform::Millis now = platform::NowMs();
    platform::Millis due = game_.NextDue();
    if (match_) {
        due = std::min(due, match_->NextDue());
    }
    for (const auto& peer : peers_) {
        due = std::min({due, Deadline(*peer), BudgetDue(*peer)});
    }
    // Clamped before the cast, since the distance to kNever may not fit an int.
    const auto wait = static_cast<int>(std::clamp<platform::Millis>(due - now, 0, kLongestWaitMs));
    // A manual clock moves without waking the poller: it is looked at again soon.
    return platform::IsManualClockInstalled() ? std::min(wait, static_cast<int>(platform::kManualClockPollMs)) : wait;
}

// Decides whether a newcomer from this address may come in, ending an older connection if needed.
// Two limits apply in turn: waiting connections per address, then live connections in all. False
// means that a limit is reached and nobody may be ended for it.
bool TableServer::MakeRoom(std::uint32_t address)
{
    const auto waiting = [](const std::unique_ptr<Peer>& p) { return !p->entered && p->endReason.empty(); };
    // Those that may be ended for a newcomer: never one at the table, closing, or with the key.
    const auto yielding = [&](const std::unique_ptr<Peer>& p) { return waiting(p) && !p->closing && !p->keyed; };
    const auto ungreeted = [&](const std::unique_ptr<Peer>& p) { return yielding(p) && p->greetedAt < 0; };
    const auto fromAddress = [&](const std::unique_ptr<Peer>& p) { return p->address == address; };
    const auto oldestWhere = [&](const auto& take) {
        Peer* oldest = nullptr;
        for (const auto& p : peers_) {
            // On equal times the first found stays, which is the earlier accepted one, because
            // peers_ keeps the order of accepting. With no match the result is null.
            if (take(p) && (oldest == nullptr || p->acceptedAt < oldest->acceptedAt)) {
                oldest = p.get();
            }
        }
        return oldest;
    };
    // Closing and keyed connections count towards the limit although they cannot be ended for a
    // newcomer. With a limit of 3 and three waiting keyed ones, a fourth is turned away.
    const auto held = static_cast<std::size_t>(
        std::count_if(peers_.begin(), peers_.end(), [&](const auto& p) { return fromAddress(p) && waiting(p); }));
    if (held >= settings_.mostWaitingPerAddress) {
        Peer* oldest = oldestWhere([&](const auto& p) { return fromAddress(p) && yielding(p); });
        if (oldest == nullptr) {
            return false;
        }
        log_.Line("dropped link=%d: the oldest of %zu connections from %s that have not entered", oldest->link->Id(),
                  held, platform::FormatIpv4(address).c_str());
        oldest->endReason = "it gave way to a newer connection from its address";
    }
    // Ended peers stay in peers_ until Sweep, so its size would count too many. A peer ended just
    // above for its address has thereby freed its place here too.
    const auto live = static_cast<std::size_t>(
        std::count_if(peers_.begin(), peers_.end(), [](const auto& p) { return p->endReason.empty(); }));
    if (live < kMostClients) {
        return true;
    }
    // The greeting needs no key: a connection that greeted and sent nothing gives way as well, after
    // those that did not greet.
    Peer* oldest = oldestWhere(ungreeted);
    const char* what = "has not greeted";
    if (oldest == nullptr) {
        oldest = oldestWhere(yielding);
        what = "has not entered";
    }
    if (oldest == nullptr) {
        return false;
    }
    log_.Line("dropped link=%d: the oldest connection that %s, to make room", oldest->link->Id(), what);
    oldest->endReason = "it gave way to a newer connection";
    return true;
}

void TableServer::AcceptAll()
{
    for (int i = 0; i < kMostAcceptsPerPass; ++i) {
        platform::Ipv4Endpoint from;
        const platform::SocketHandle socket = platform::AcceptSocket(listener_, &from);
        // No connection is pending any more, or accepting failed; either way the next pass tries
        // again.
        if (socket == platform::kInvalidSocket) {
            return;
        }
        if (!MakeRoom(from.address)) {
            log_.Line("refused a connection from %s: too many clients", platform::FormatIpv4(from.address).c_str());
            // No Peer was made for this socket, so it is closed here. The refusal still uses up
            // one of the pass's accepts.
            platform::CloseSocket(socket);
            continue;
        }
        auto peer = std::make_unique<Peer>();
        peer->link = std::make_unique<ClientLink>(nextLinkId_++, socket, key_.data());
        peer->address = from.address;
        peer->acceptedAt = platform::NowMs();
        // Refilling counts from the time of accepting; without this the first Take would measure
        // from whatever time the budget started with.
        peer->requests.at = peer->acceptedAt;
        log_.Line("accepted link=%d from %s:%u", peer->link->Id(), platform::FormatIpv4(from.address).c_str(),
                  from.port);
        peers_.push_back(std::move(peer));
    }
}

// What is read depends on the peer's state: an ended one is left alone, a closing one is drained
// and its input thrown away, and another has its requests queued and served as far as the budget
// goes.
void TableServer::ReadPeer(Peer& peer)
{
    if (!peer.endReason.empty()) {
        return;
    }
    if (peer.closing) {
        // The client has closed its end too, so there is no need to wait for closeBy.
        if (!peer.link->Drain()) {
            peer.endReason = "done";
        }
        return;
    }
    std::vector<LinkRequest> requests;
    std::string reason;
    // Receive can hand over requests and report the end of the link in the same call, so the
    // requests are queued before the result is looked at.
    const bool open = peer.link->Receive(requests, &reason);
    // Every request the link hands over deciphered with the key.
    peer.keyed = peer.keyed || !requests.empty();
    for (LinkRequest& request : requests) {
        peer.unserved.push_back(std::move(request));
    }
    if (!open && !peer.link->StreamEnded()) {
        // It broke the rules: what it sent before that is not served.
        peer.endReason = reason;
        return;
    }
    if (!open) {
        // The client ended its stream in order. What it sent before is still served, perhaps over
        // several passes, so the reason is held back until the queue is empty.
        peer.endAfterUnserved = reason;
    }
    ServeUnserved(peer);
}

void TableServer::ServeUnserved(Peer& peer)
{
    // TakeBudget has to stand last, because it spends a unit: tested earlier, it would charge a
    // peer for a request that is not served.
    while (!peer.unserved.empty() && peer.endReason.empty() && !peer.closing && TakeBudget(peer)) {
        LinkRequest request = std::move(peer.unserved.front());
        peer.unserved.pop_front();
        Handle(peer, request);
    }
    // A request that ended the peer or began its closing also voids those behind it, such as
    // requests sent after a leave.
    if (!peer.endReason.empty() || peer.closing) {
        peer.unserved.clear();
    }
    if (peer.unserved.empty() && !peer.endAfterUnserved.empty() && peer.endReason.empty()) {
        peer.endReason = peer.endAfterUnserved;
    }
}

bool TableServer::RateBudget::Take(double burst, double perMs, platform::Millis now)
{
    left = std::min(burst, left + perMs * static_cast<double>(now - at));
    at = now;
    if (left < 1) {
        return false;
    }
    left -= 1;
    return true;
}

bool TableServer::TakeBudget(Peer& peer)
{
    return peer.requests.Take(kRequestBurst, kRequestsPerSecond / 1000.0, platform::NowMs());
}

// The time when a waiting request can be served, used by WaitMs to end the sleep. With 0.5 left
// and a rate of 20 per second, half a unit takes 25 ms, so the result is 26 ms after the last
// Take.
platform::Millis TableServer::BudgetDue(const Peer& peer)
{
    if (peer.unserved.empty()) {
        return kNever;
    }
    // A millisecond more, so that the refill has surely reached one request by then.
    const double missing = std::max(0.0, 1 - peer.requests.left);
    return peer.requests.at + static_cast<platform::Millis>(std::ceil(missing * 1000.0 / kRequestsPerSecond)) + 1;
}

// Routes by whether the peer has entered and whether a match takes the id; the match is asked
// first in both states. Before entering, the other requests served are the version and the enter
// request, and anything else ends the connection.
void TableServer::Handle(Peer& peer, LinkRequest& request)
{
    log_.Line("recv link=%d chair=%d id=%d serial=%d len=%zu%s", peer.link->Id(), peer.chair, request.id,
              request.serial, request.body.size(), request.replyExpected ? " wait" : "");
    if (peer.entered && match_ && MatchGame::Takes(request.id)) {
        HandleMatchRequest(peer, request);
        return;
    }
    if (peer.entered) {
        HandleEntered(peer, request);
        return;
    }
    if (match_ && MatchGame::Takes(request.id)) {
        HandleMatchEnter(peer, request);
        return;
    }
    switch (request.id) {
    case kVersionRequest:
        Reply(peer, request, TableGame::kResultDone, VersionReplyBody(kVersionMajor, kVersionMinor));
        return;
    case kEnterRequest:
        HandleEnter(peer, request);
        return;
    default:
        Refuse(peer, request, "a request before entering the table");
        return;
    }
}

// There are two ways to say no here. A malformed body, or one that names another user or seat,
// goes to Refuse and ends the connection; an unknown id is answered with kUnsupported and the
// client stays.
void TableServer::HandleEntered(Peer& peer, LinkRequest& request)
{
    const int chair = peer.chair;
    switch (request.id) {
    case kVersionRequest:
        Reply(peer, request, TableGame::kResultDone, VersionReplyBody(kVersionMajor, kVersionMinor));
        return;
    case kEnterRequest:
        Reply(peer, request, TableGame::kResultExists);
        return;
    case kLeaveRequest:
        HandleLeave(peer, request);
        return;
    case kLeaveSeatRequest:
        // Answered as done without telling the game: the peer keeps its chair.
        Reply(peer, request, TableGame::kResultDone);
        return;
    case kNetStatsRequest:
        // The length is tested first, as FirstInt reads without checking it.
        if (request.body.size() < kNetStatsBytes || FirstInt(request.body) != peer.userId) {
            Refuse(peer, request, "a keepalive report of the wrong length or user");
            return;
        }
        Reply(peer, request, TableGame::kResultDone);
        return;
    case kChatRequest:
    case kTableChatRequest:
        HandleChat(peer, request);
        return;
    case kReadyRequest:
    case kReadyWaitRequest:
        // On false CheckHead has refused the request already, so nothing is left to do but return.
        if (CheckHead(peer, request, kSeatHeadBodyBytes)) {
            Reply(peer, request, game_.Ready(chair));
        }
        return;
    case kUserFlagsRequest:
        // Changes nothing: the answer only tells whether a round is running.
        if (CheckHead(peer, request, kSeatHeadBodyBytes)) {
            Reply(peer, request, game_.RoundRunning() ? kGameRunning : TableGame::kResultDone);
        }
        return;
    case kThrowRequest: {
        ThrowRecord record;
        std::string why;
        if (!ThrowRecord::FromBody(request.body.data(), request.body.size(), kCardLimits, record, &why)) {
            Refuse(peer, request, why);
            return;
        }
        // The record must name this client's user and this table. The game is then given the chair
        // stored at entering, not one read from the record.
        if (record.nUserID != peer.userId || record.nRoomID != settings_.table.roomId ||
            record.nTableNO != settings_.table.tableNumber) {
            Refuse(peer, request, "a throw for another user or table");
            return;
        }
        Reply(peer, request, game_.Throw(chair, record));
        return;
    }
    case kPassRequest: {
        PassRecord record;
        std::string why;
        if (!PassRecord::FromBody(request.body.data(), request.body.size(), kCardLimits, record, &why)) {
            Refuse(peer, request, why);
            return;
        }
        if (record.nUserID != peer.userId || record.nRoomID != settings_.table.roomId ||
            record.nTableNO != settings_.table.tableNumber) {
            Refuse(peer, request, "a pass for another user or table");
            return;
        }
        Reply(peer, request, game_.Pass(chair, record));
        return;
    }
    case kRelayRequest:
        HandleRelay(peer, request);
        return;
    case kQuitRequest:
    case kQuitAnswer:
        HandleQuit(peer, request);
        return;
    case kSafeBoxRequest:
    case kPasswordCheck:
    case kSilverToTable:
    case kSilverToBox:
        HandleSafeBox(peer, request);
        return;
    case GM_RESULT_SHOWN:
    case GM_DEAL_SHOWN:
    case GM_HAND_CHECK:
    case GM_SIGN_IN:
        HandleGameCode(peer, request);
        return;
    default:
        log_.Line("unsupported link=%d id=%d", peer.link->Id(), request.id);
        Reply(peer, request, kUnsupported);
        return;
    }
}

// Seats a client. A broken record is refused without an answer, whereas a well-formed request that
// cannot be met gets a result code and then CloseAfterFlush, so that the client can still read
// why.
void TableServer::HandleEnter(Peer& peer, const LinkRequest& request)
{
    const std::size_t length = request.body.size();
    if (length != GameEnterRecord::kBytes && length != kEnterWithPlayerBytes) {
        Refuse(peer, request, "an enter record of the wrong length");
        return;
    }
    const GameEnterRecord enter = GameEnterRecord::Read(request.body.data());
    // Seat -1 is taken as chair 0; no other chair is tried if that one is occupied.
    const int chair = enter.seat == -1 ? 0 : enter.seat;
    if (enter.userId <= 0 || chair < 0 || chair >= kChairs) {
        Refuse(peer, request, "an enter record without a user or with a seat out of range");
        return;
    }
    GameWiveRavudu player;
    if (length == kEnterWithPlayerBytes) {
        player = GameWiveRavudu::Read(request.body.data() + GameEnterRecord::kBytes);
        if (player.userId != enter.userId) {
            Refuse(peer, request, "an enter record with another user's player record");
            return;
        }
        Terminate(player.name);
        Terminate(player.secondName);
    } else {
        // Without a player record the server makes up the player, with a set amount of silver and
        // a name derived from the user id.
        player.userId = enter.userId;
        player.silver = kStandInPlayerSilver;
        const std::string name = StandInPlayerName(enter.userId);
        std::strncpy(player.name, name.c_str(), sizeof player.name - 1);
    }
    std::int32_t refusal = 0;
    if (enter.roomId != settings_.table.roomId || enter.table != settings_.table.tableNumber) {
        refusal = TableGame::kEnterFailed;
        log_.Line("refused link=%d: room %d table %d is not this table", peer.link->Id(), enter.roomId, enter.table);
    } else if (enter.lookOn != 0) {
        refusal = kNoLookerPlace;
        log_.Line("refused link=%d: this table takes no lookers-on", peer.link->Id());
    } else if (TableGame::IsRobotUserId(enter.userId)) {
        refusal = TableGame::kEnterFailed;
        log_.Line("refused link=%d: user %d is a robot's", peer.link->Id(), enter.userId);
    } else if (std::any_of(peers_.begin(), peers_.end(),
                           [&](const auto& p) { return p->entered && p->userId == enter.userId; })) {
        refusal = TableGame::kResultExists;
        log_.Line("refused link=%d: user %d is at the table already", peer.link->Id(), enter.userId);
    }
    if (refusal != 0) {
        Reply(peer, request, refusal);
        CloseAfterFlush(peer);
        return;
    }
    // Notify skips peers that have not entered, so this peer gets no push while Enter runs. The
    // reply is queued first, then entered is set, and then Welcome can reach the new client.
    const TableGame::EnterResult result = game_.Enter(chair, player);
    Reply(peer, request, result.code, result.body);
    if (result.code != TableGame::kEnterWaiting && result.code != TableGame::kEnterPlaying) {
        log_.Line("refused link=%d: chair %d is not free (code %d)", peer.link->Id(), chair, result.code);
        CloseAfterFlush(peer);
        return;
    }
    peer.entered = true;
    peer.chair = chair;
    peer.userId = enter.userId;
    log_.Line("entered link=%d user=%d chair=%d%s", peer.link->Id(), peer.userId, chair,
              result.code == TableGame::kEnterPlaying ? " during a round" : "");
    log_.Line("player link=%d user=%d name=%s", peer.link->Id(), peer.userId, platform::GbkToUtf8(player.name).c_str());
    game_.Welcome(chair);
}

void TableServer::HandleLeave(Peer& peer, const LinkRequest& request)
{
    if (request.body.size() < GameLeaveRecord::kBytes) {
        Refuse(peer, request, "a leave record shorter than its record");
        return;
    }
    const GameLeaveRecord leave = GameLeaveRecord::Read(request.body.data());
    // Both ids must be the sender's own, so a client cannot remove another player with this
    // request.
    if (leave.ownUserId != peer.userId || leave.targetUserId != peer.userId) {
        Refuse(peer, request, "a leave record for another user");
        return;
    }
    Reply(peer, request, TableGame::kResultDone);
    log_.Line("left link=%d user=%d chair=%d", peer.link->Id(), peer.userId, peer.chair);
    // The seat is given up before the game hears of it. Notify then passes this peer by, and Sweep
    // will not report the same chair as lost a second time. The chair is kept in a local because
    // the field is reset.
    const int chair = peer.chair;
    peer.entered = false;
    peer.chair = -1;
    game_.Leave(chair);
    CloseAfterFlush(peer);
}

void TableServer::HandleChat(Peer& peer, const LinkRequest& request)
{
    if (!CheckHead(peer, request, GameChatRecord::kBytes)) {
        return;
    }
    GameChatRecord chat = GameChatRecord::Read(request.body.data());
    chat.SetText(chat.Text());
    const std::string text = chat.Text();
    // An empty line is dropped before the chat budget is touched, so it costs the sender nothing.
    if (text.empty()) {
        return;
    }
    // Chat has its own budget besides that of requests: one line per kChatPauseMs, with up to
    // kChatBurst at once. A line beyond it goes back to its sender alone, behind the notice.
    if (!peer.chat.Take(kChatBurst, 1.0 / static_cast<double>(kChatPauseMs), platform::NowMs())) {
        log_.Line("dropped link=%d chat line: more lines than its pauses allow", peer.link->Id());
        Notify(1u << peer.chair, kChatNotify, ChatNoticeBody(peer.userId, kChatRefusedText + text));
        return;
    }
    Notify(game_.HumanMask(), kChatNotify, ChatLineBody(peer.userId, text));
}

// Takes the messages that travel inside a game data header. The header must name this room and the
// sender; codes that concern one chair are checked against the sender's chair as well.
void TableServer::HandleRelay(Peer& peer, const LinkRequest& request)
{
    GameDataHeader relay;
    std::span<const std::uint8_t> payload;
    std::string why;
    if (!GameDataHeader::FromBody(request.body.data(), request.body.size(), relay, payload, &why)) {
        Refuse(peer, request, why);
        return;
    }
    if (relay.nRoomID != settings_.table.roomId || relay.nUserID != peer.userId) {
        Refuse(peer, request, "a relay for another user or room");
        return;
    }
    const int chair = peer.chair;
    std::int32_t result = TableGame::kResultDone;
    // Guards FirstInt, which the choice and card requests call on the payload.
    const bool oneInt = payload.size() >= 4;
    switch (relay.nCode) {
    case GM_VOICE: {
        VoiceBody voice;
        if (!ReadVoiceBody(payload.data(), payload.size(), voice, &why) || voice.chair != chair) {
            // An empty why means that the body could be read but names another chair; otherwise
            // the reader's own message is logged. Other handlers use the same pattern.
            Refuse(peer, request, why.empty() ? "a voice phrase for another chair" : why);
            return;
        }
        game_.Voice(chair, voice.phrase);
        break;
    }
    case GM_BONUS_SHOWN:
        game_.BonusShown(chair);
        break;
    case GM_CHOICE:
        if (!oneInt) {
            Refuse(peer, request, "a choice without its mode");
            return;
        }
        result = game_.Choose(chair, FirstInt(payload));
        break;
    case GM_ASK_CARD:
        // Card ids run from 0 to kGameCardIds - 1. The length is tested first, before the id is
        // read.
        if (!oneInt || FirstInt(payload) < 0 || FirstInt(payload) >= kGameCardIds) {
            Refuse(peer, request, "a card request without a card id");
            return;
        }
        result = game_.AskCard(chair, FirstInt(payload));
        break;
    case CR_AUTO_ON:
    case CR_AUTO_OFF: {
        std::int32_t named = -1;
        if (!ReadRelayChair(payload.data(), payload.size(), kChairs, named, &why) || named != chair) {
            Refuse(peer, request, why.empty() ? "an auto-play message for another chair" : why);
            return;
        }
        // The four bytes that hold the chair are passed on, and anything behind them is cut off.
        // first(4) needs a payload of that length, so ReadRelayChair must not accept a shorter
        // one.
        game_.RelayToOthers(chair, relay.nCode, payload.first(4));
        break;
    }
    case CR_PRESENT:
    case CR_CLOCK_OUT:
    case CR_GAME_WIN:
    case GM_SHARED:
        // These codes are answered as done, but neither reach the game nor go to other players.
        break;
    default:
        log_.Line("unsupported link=%d relay code=%d", peer.link->Id(), relay.nCode);
        result = kUnsupported;
        break;
    }
    Reply(peer, request, result);
}

// Handles both halves of a forced quit: a player's request, and another's answer to it. Each is
// passed to the game with the sender's own chair.
void TableServer::HandleQuit(Peer& peer, const LinkRequest& request)
{
    if (!CheckHead(peer, request, 16)) {
        return;
    }
    SeatHead head;
    std::string why;
    if (request.id == kQuitRequest) {
        Body relayed;
        std::string reason;
        if (!ReadQuitRequest(request.body, head, relayed, reason, &why)) {
            Refuse(peer, request, why);
            return;
        }
        if (match_) {
            // A match has no forced quit: its client asks nobody.
            log_.Line("unsupported link=%d id=%d in a match", peer.link->Id(), request.id);
        } else {
            // The game learns whether a reason was given, not its text; the body to be relayed
            // goes along separately.
            game_.AskToQuit(peer.chair, relayed, !reason.empty());
        }
        Reply(peer, request, TableGame::kResultDone);
        return;
    }
    std::int32_t asking = 0;
    bool agreed = false;
    if (!ReadQuitAnswer(request.body, head, asking, agreed, &why)) {
        Refuse(peer, request, why);
        return;
    }
    // asking is the value the client sent, whereas the answering chair comes from the peer.
    game_.AnswerQuit(peer.chair, asking, agreed);
    Reply(peer, request, TableGame::kResultDone);
}

// The balance and password requests name just a user, while transfers carry a full seat head;
// hence the two different checks.
void TableServer::HandleSafeBox(Peer& peer, const LinkRequest& request)
{
    std::string why;
    if (request.id == kSafeBoxRequest || request.id == kPasswordCheck) {
        std::int32_t user = 0;
        if (!ReadSafeBoxRequest(request.body, user, &why) || user != peer.userId) {
            Refuse(peer, request, why.empty() ? "a safe-box request for another user" : why);
            return;
        }
        if (request.id == kPasswordCheck) {
            Reply(peer, request, kNoPassword);
            return;
        }
        Reply(peer, request, TableGame::kResultDone, SafeBoxBody(user, game_.SafeBoxBalance(user)));
        return;
    }
    SeatHead head;
    std::int32_t amount = 0;
    if (!ReadSilverTransfer(request.body, head, amount, &why)) {
        Refuse(peer, request, why);
        return;
    }
    if (!HeadMatches(head, peer.userId, settings_.table.roomId, settings_.table.tableNumber, peer.chair)) {
        Refuse(peer, request, "a silver transfer naming another seat");
        return;
    }
    // A match's silver is the match's own.
    Reply(peer, request, match_ ? kNoSilverHere : game_.MoveSilver(peer.chair, amount, request.id == kSilverToBox));
}

// The request id is passed to the reader along with the body, and the seat head must match the
// sender before the game is touched.
void TableServer::HandleGameCode(Peer& peer, const LinkRequest& request)
{
    SeatHead head;
    std::string why;
    if (!ReadGameCodeRequest(request.id, request.body, head, &why)) {
        Refuse(peer, request, why);
        return;
    }
    if (!HeadMatches(head, peer.userId, settings_.table.roomId, settings_.table.tableNumber, peer.chair)) {
        Refuse(peer, request, "a request naming another seat");
        return;
    }
    switch (request.id) {
    case GM_DEAL_SHOWN:
        game_.DealShown(peer.chair);
        break;
    case GM_HAND_CHECK:
        game_.SendHolderList(peer.chair);
        break;
    default:
        break; // the result display's end and the daily reward ask for nothing here
    }
    Reply(peer, request, TableGame::kResultDone);
}

// Reads the seat head at the front of a body of at least minLength bytes and compares it with the
// sender's user, room, table and chair. On false the peer has been refused already and the caller
// must just return.
bool TableServer::CheckHead(Peer& peer, const LinkRequest& request, std::size_t minLength)
{
    SeatHead head;
    std::string why;
    if (!ReadSeatHead(request.body, minLength, head, &why)) {
        Refuse(peer, request, why);
        return false;
    }
    if (!HeadMatches(head, peer.userId, settings_.table.roomId, settings_.table.tableNumber, peer.chair)) {
        Refuse(peer, request, "a request naming another seat");
        return false;
    }
    return true;
}

// Ends the connection without a reply. It only sets endReason, so the Peer can still be used by
// the callers up the stack; ServeUnserved stops on it and Sweep removes the peer.
void TableServer::Refuse(Peer& peer, const LinkRequest& request, const std::string& why)
{
    log_.Line("malformed link=%d chair=%d id=%d: %s", peer.link->Id(), peer.chair, request.id, why.c_str());
    peer.endReason = "it sent what the server does not take";
}

// Does nothing when the client did not ask for an answer, so handlers call it without checking. If
// the encoding fails or the link does not take the reply, the peer is ended.
void TableServer::Reply(Peer& peer, const LinkRequest& request, std::int32_t result, std::span<const std::uint8_t> body)
{
    if (!request.replyExpected) {
        return;
    }
    log_.Line("reply link=%d chair=%d serial=%d result=%d len=%zu", peer.link->Id(), peer.chair, request.serial, result,
              body.size());
    // payload_ is one buffer shared with Notify and overwritten by the next message, so a link
    // must not count on its contents after the call.
    if (!ClientLink::EncodePayload(result, body, key_.data(), payload_) ||
        !peer.link->QueueReply(request.serial, payload_)) {
        peer.endReason = "it does not read what it is sent";
    }
}

void TableServer::Notify(unsigned chairs, std::int32_t id, std::span<const std::uint8_t> body)
{
    log_.Line("send id=%d len=%zu chairs=%s", id, body.size(), ChairList(chairs).c_str());
    if (replays_) {
        // Observed before the recipients are looked at, so the replay gets the message even if
        // none of its chairs has a client.
        replays_->Observe(chairs, id, body);
    }
    bool encoded = false;
    for (const auto& peer : peers_) {
        // The chair is tested for being negative before the shift, as shifting by a negative count
        // is undefined.
        if (!peer->entered || peer->closing || peer->chair < 0 || (chairs & (1u << peer->chair)) == 0 ||
            !peer->endReason.empty()) {
            continue;
        }
        // The message is encoded at the first recipient and the same bytes go to the others; with
        // no recipient nothing is encoded. If encoding fails, nobody gets it.
        if (!encoded && !ClientLink::EncodePayload(id, body, key_.data(), payload_)) {
            log_.Line("cannot encode id=%d", id);
            return;
        }
        encoded = true;
        if (!peer->link->QueuePush(payload_)) {
            peer->endReason = "it does not read what it is sent";
        }
    }
}

// Called by the game to send players away. With entered and chair reset, Sweep does not report the
// seat back as lost, and what was queued for the client still goes out.
void TableServer::Dismiss(unsigned chairs)
{
    for (const auto& peer : peers_) {
        if (peer->entered && peer->chair >= 0 && (chairs & (1u << peer->chair)) != 0) {
            log_.Line("dismissed link=%d user=%d chair=%d", peer->link->Id(), peer->userId, peer->chair);
            peer->entered = false;
            peer->chair = -1;
            CloseAfterFlush(*peer);
        }
    }
}

// Starts an orderly close, which PassOnce and ReadPeer then carry through. The first call fixes
// closeBy; later calls change nothing, so they cannot put the end off.
void TableServer::CloseAfterFlush(Peer& peer)
{
    if (!peer.closing) {
        peer.closing = true;
        peer.closeBy = platform::NowMs() + kCloseWaitMs;
    }
}

void TableServer::Sweep()
{
    const platform::Millis now = platform::NowMs();
    for (auto it = peers_.begin(); it != peers_.end();) {
        Peer& peer = **it;
        // Closing peers are left to the next test, which ends them as done and not as late.
        if (peer.endReason.empty() && now > Deadline(peer) && !peer.closing) {
            peer.endReason = peer.greetedAt < 0 ? "it did not greet in time" : "it did not enter the table in time";
        }
        if (peer.endReason.empty() && peer.closing && now >= peer.closeBy) {
            peer.endReason = "done";
        }
        if (peer.endReason.empty()) {
            ++it;
            continue;
        }
        log_.Line("closed link=%d chair=%d: %s", peer.link->Id(), peer.chair, peer.endReason.c_str());
        // The chair is saved because the erase destroys the peer. It is -1 for a client that left
        // or was dismissed, and then no loss is reported.
        const int chair = peer.entered ? peer.chair : -1;
        peer.entered = false;
        it = peers_.erase(it);
        // Reported after the erase, so a Notify made from here no longer finds the lost client.
        // Notify and Dismiss mark peers but neither add nor erase any, which keeps the iterator
        // valid.
        if (chair >= 0 && match_) {
            match_->Lost();
        } else if (chair >= 0) {
            game_.Lost(chair);
        }
    }
}
