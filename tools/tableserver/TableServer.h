// TableServer: the table server's connections and its session: it listens (on loopback unless told
// otherwise), greets and reads each client through its ClientLink, answers the session's requests
// (the version, the enter request with the table's records, ready, the keepalive report, chat lines
// to the table, leave, a forced quit's request and the answers to it, the safe box), reads the card
// and game requests and hands them to the table, and sends what the table tells its humans. Every
// body is read as the client reads the server's: a body that is short, names a chair or an id out
// of range, or speaks for another user or table ends that client's connection with a log line, and
// the table plays its seat; a request the rules refuse is answered with a refusal. A client that
// does not greet in time, does not enter soon after its greeting or stops reading its messages is
// ended too. A client that sends faster than its request budget is slowed down, not ended: the
// server stops reading from it until the budget is back, and its requests wait meanwhile (at most
// one read's worth; the socket holds the rest). Connections that have not entered yet cannot hold
// the places: each address keeps at most a few of them, and when the server is full a new
// connection takes the place of the oldest one that has not greeted, else of the oldest one that
// has greeted but sent no request yet. A player at the table keeps its place, and so does a
// connection whose request has deciphered with the key (the greeting needs none): a new connection
// is refused rather than end one of those. Given a replay folder, it hands every notification to a
// TableReplayWriter, which writes each round there as a replay file.
//
// Everything runs on the thread that calls Run; Stop may be called from any thread and from a
// signal handler.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/SocketSet.h"
#include "tools/tableserver/ClientLink.h"
#include "tools/tableserver/MatchGame.h"
#include "tools/tableserver/ServerLog.h"
#include "tools/tableserver/TableGame.h"
#include "tools/tableserver/TableReplayWriter.h"

struct TableServerSettings {
    std::string bindAddress = "127.0.0.1";
    std::uint16_t port = 0; // 0: a free one
    // Connections from one address that have not entered the table yet.
    std::size_t mostWaitingPerAddress = 8;
    // Where each round goes as a replay file (TableReplayWriter); empty: nowhere.
    std::string replayFolder;
    // The server's replay files the folder keeps, the newest.
    std::size_t keepReplays = 1000;
    TableSettings table;
    MatchSettings match; // tables 0: a plain table
};

class TableServer : private TableOutput {
public:
    static constexpr std::int32_t kVersionMajor = 2;
    static constexpr std::int32_t kVersionMinor = 1;
    static constexpr std::size_t kMostClients = 32;
    // A connection greets within kGreetWaitMs, then enters within kEnterWaitMs of its greeting (the
    // client asks for the version and enters at once; the greeting itself needs no key).
    static constexpr platform::Millis kGreetWaitMs = 5000;
    static constexpr platform::Millis kEnterWaitMs = 5000;
    static constexpr platform::Millis kCloseWaitMs = 1000;
    // A client's chat: a burst of lines, refilled one a pause. The client lets a line out only a
    // pause after the last, and a stall on the way brings lines it sent apart here at once: as many
    // as the burst are relayed together. A line beyond the budget is not relayed, and its sender is
    // told so with the line itself.
    static constexpr double kChatBurst = 10;
    static constexpr platform::Millis kChatPauseMs = 2000;
    // The request budget of a client: a burst, refilled per second.
    static constexpr double kRequestBurst = 100;
    static constexpr double kRequestsPerSecond = 50;

    // key: the 16 bytes of the server key, copied.
    TableServer(const TableServerSettings& settings, std::span<const std::uint8_t, 16> key, ServerLog& log);
    ~TableServer() override;
    TableServer(const TableServer&) = delete;
    TableServer& operator=(const TableServer&) = delete;

    // Binds and listens; false with *error set when that fails.
    bool Listen(std::string* error);
    std::uint16_t Port() const { return port_; }
    // Serves until Stop or until the table has played its rounds: 0; 1 when waiting failed.
    int Run();
    // Ends Run at its next pass. Signal-safe.
    void Stop();

    const TableGame& Game() const { return game_; }
    // Passes that did not wait at all because a deadline was due: what an idle server must not
    // keep doing. Any thread.
    std::uint64_t ImmediatePasses() const { return immediatePasses_.load(); }
    // Null outside match mode.
    const MatchGame* Match() const { return match_.get(); }
    // Null without a replay folder.
    const TableReplayWriter* Replays() const { return replays_.get(); }

private:
    // Units taken one at a time, refilled at a rate up to the burst they start with.
    struct RateBudget {
        double left = 0;
        platform::Millis at = 0; // when it was last refilled
        // Refills up to now and takes one unit; false (nothing taken) when less than one is left.
        bool Take(double burst, double perMs, platform::Millis now);
    };
    struct Peer {
        std::unique_ptr<ClientLink> link;
        std::uint32_t address = 0;
        platform::Millis acceptedAt = 0;
        platform::Millis greetedAt = -1; // -1 until the greeting came
        bool entered = false;
        int chair = -1;
        std::int32_t userId = 0;
        bool keyed = false; // a request of its deciphered with the key
        // A closing peer gets what is queued, then the end of the stream, and goes once the client
        // has closed too (so that the last bytes are not lost to a reset), or at closeBy.
        bool closing = false;
        bool shutDown = false;
        platform::Millis closeBy = 0;
        RateBudget requests{kRequestBurst};
        // Requests read but not served yet, waiting for the budget; nothing more is read meanwhile.
        std::deque<LinkRequest> unserved;
        // Why the link ends once the unserved requests are served (the client ended its stream).
        std::string endAfterUnserved;
        RateBudget chat{kChatBurst};
        std::string endReason; // set when the peer must go
    };

    void Notify(unsigned chairs, std::int32_t id, std::span<const std::uint8_t> body) override;
    void Dismiss(unsigned chairs) override;

    // One wait and what it brought; false when waiting failed.
    bool PassOnce();
    void AcceptAll();
    // Room for a new connection from the address: false when every place it could take is held by
    // clients at the table, closing or keyed; otherwise the oldest waiting one without a key that
    // must give way is ended.
    bool MakeRoom(std::uint32_t address);
    // When the peer must have greeted, entered or closed; never once it is at the table.
    platform::Millis Deadline(const Peer& peer) const;
    void ReadPeer(Peer& peer);
    // Serves the unserved requests while the budget lasts.
    void ServeUnserved(Peer& peer);
    void Handle(Peer& peer, LinkRequest& request);
    void HandleEntered(Peer& peer, LinkRequest& request);
    void HandleEnter(Peer& peer, const LinkRequest& request);
    void HandleLeave(Peer& peer, const LinkRequest& request);
    void HandleChat(Peer& peer, const LinkRequest& request);
    void HandleRelay(Peer& peer, const LinkRequest& request);
    void HandleGameCode(Peer& peer, const LinkRequest& request);
    // A forced quit's request (201212) or another's answer to one (201213).
    void HandleQuit(Peer& peer, const LinkRequest& request);
    // The safe box: its balance (200040), the protection password (200043: none is set) and the
    // silver moved to the table (200041) or into it (200042).
    void HandleSafeBox(Peer& peer, const LinkRequest& request);
    // Match mode: the match enter request seats the client at the human's chair; the match's other
    // requests go to the match.
    void HandleMatchEnter(Peer& peer, const LinkRequest& request);
    void HandleMatchRequest(Peer& peer, const LinkRequest& request);
    // Ends the peer for a body it should not have sent.
    void Refuse(Peer& peer, const LinkRequest& request, const std::string& why);
    // A seat head that names the peer's own seat; ends the peer otherwise.
    bool CheckHead(Peer& peer, const LinkRequest& request, std::size_t minLength);
    void Reply(Peer& peer, const LinkRequest& request, std::int32_t result, std::span<const std::uint8_t> body = {});
    void CloseAfterFlush(Peer& peer);
    // Takes one request from the budget, refilled up to now; false (nothing taken) when it is spent.
    bool TakeBudget(Peer& peer);
    // When the budget of a peer with unserved requests has one request again; never without them.
    static platform::Millis BudgetDue(const Peer& peer);
    // Closes the peers that are done, telling the table of a seat that lost its human.
    void Sweep();
    int WaitMs() const;

    TableServerSettings settings_;
    std::array<std::uint8_t, 16> key_{};
    ServerLog& log_;
    TableGame game_;
    std::unique_ptr<MatchGame> match_;
    std::unique_ptr<TableReplayWriter> replays_;
    platform::SocketHandle listener_ = platform::kInvalidSocket;
    std::uint16_t port_ = 0;
    platform::SocketSetPoller poller_;
    std::vector<platform::SocketWatch> watches_;
    std::vector<std::unique_ptr<Peer>> peers_;
    int nextLinkId_ = 1;
    std::atomic<bool> stop_{false};
    std::atomic<std::uint64_t> immediatePasses_{0};
    CZekBuffer payload_; // the encoded payload of the message being sent, reused
};
