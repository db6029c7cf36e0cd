// CGameConnection: the client's one connection to its game server. The connection side reads the
// lobby's proxy settings, selects the codec, connects directly or through the proxy (greeting, then
// the network thread, whose pushed messages go to the communication thread) and checks the program
// version. The request side has one operation per request id; they all go through
// ProcoessRequest, which sends the request, waits for the reply when asked to, and turns the result
// code into its text. Replies are length-checked before any field is read; request bodies and
// secrets (proxy credentials, the protection-password answer, the machine id) are never logged.
//
// The card layer and the game derive from it and add their own requests after these.
// User-interface thread (the network thread only delivers replies).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/core/CServerChannel.h"
#include "framework/core/GameEnterRecord.h"
#include "framework/core/GameMatchEnterRecord.h"
#include "framework/core/GameWiveRavudu.h"
#include "net/CProxyConnectSocket.h"

class CGameApp;

class CGameConnection : public CServerChannel {
public:
    // Result codes: done, the body is an error text, and the two set here.
    static constexpr std::int32_t kResultDone = 10;
    static constexpr std::int32_t kResultErrorText = 60031;
    static constexpr std::int32_t kResultTimedOut = 1030;
    static constexpr std::int32_t kResultNotConnected = 1031;
    static constexpr std::size_t kProxyTextChars = 31;

    using Reply = std::vector<std::uint8_t>;

    // --- Construction ---
    // No key and every codec stage off until the connect sequence selects the codec.
    explicit CGameConnection(CGameApp& app);
    ~CGameConnection() override;

    // --- The connection ---
    // Key table entry 2, AES-128 on, compression off. 0 when the key table has no such entry.
    virtual int SetDefaultCodec();
    // Closes the proxy socket, then the library connection.
    virtual void Disconnect();
    // Connects directly or, when the settings ask for it, through the proxy; non-zero when connected.
    // *reason becomes 1 when the proxy step failed.
    virtual int Connect(const std::string& bindHost, const std::string& serverHost, unsigned port, int* reason);
    // The network library's own Connect stays callable beside this one.
    using CServerChannel::Connect;
    virtual std::string GetProxyHost();
    // The thread that receives the pushed messages.
    virtual void SetCommThreadId(DWORD threadId);
    // Section "PROXY" of the lobby's ini: "Need" (0), "Port" (1080), "Sock" (3, SOCKS5), "Host",
    // "User", "pwd" (at most 31 characters each). Read only.
    virtual void LoadProxySettings(const std::string& iniPath);

    // --- The request function ---
    // Sends request id with the body (*length bytes); with wait, waits for the reply. 1 when a reply
    // came whose code is not 60031 (with wait 0: when the send succeeded, result 0), else 0. *text is
    // the result's text; *result the code (1030 no reply in time, 1031 not connected or the send
    // failed); *length and *reply (when given) the reply body.
    virtual int ProcoessRequest(std::string* text, std::int32_t id, std::int32_t* length, const void* body,
                                std::int32_t* result, Reply* reply, int wait);
    // Seconds to wait for the reply to id.
    virtual int GetRequestTimeout(std::int32_t id);
    // The text of a result code; a code not in the table leaves the text unchanged.
    virtual void GetResultText(std::string* text, std::int32_t code);
    virtual CGameApp& GetApp();

    // --- Requests, in slot order ---
    // 201130: the reply's first integer replaces flag word 12; 1 only for result 210030 (a game
    // still runs at the table).
    virtual int RequestUserFlags();
    // 201140: a reply body goes into the game's table record.
    virtual int Request201140();
    // 201001: 1 when the server's version is the program's; otherwise the text, and the version the
    // server asks for where it asks for a newer one.
    virtual int CheckVersion(std::string* text, int* requiredMajor, int* requiredMinor);
    // 201220: enters the match with the match enter record; the result goes to the application's
    // match hooks.
    virtual int RequestEnterMatch(std::string* text);
    // 200110: enters the table with the enter record (and the own wire record where flag word 13
    // asks for it); the enter replies go into the game's buffers.
    virtual int RequestEnterGame(std::string* text);
    // 201165, the ready request of rooms with idle kick.
    virtual int Request201165(std::string* text);
    // 201303: claims the silver reward of the given index; nothing is sent for an index below 0.
    virtual int RequestSilverReward(std::string* text, int index);
    // 201160: the start button's ready request.
    virtual int Send201160(std::string* text);
    // 201161: sent in a match after an elimination caption while a game is going on.
    virtual int Send201161(std::string* text);
    // 201120: another player has left the table.
    virtual int SendLeaveSeat(std::int32_t userId, int seat);
    // 201125, the own leave: 1 when the server refuses it, with the reason in the text.
    virtual int RequestLeave(std::string* text, std::int32_t userId, int seat);
    // 201125 without waiting for the answer, for a client that ends at once; 1 when it went out.
    virtual int SendLeaveNow(std::int32_t userId, int seat);
    // 201210: a chat record with the text; nothing in this client sends it.
    virtual int Send201210(const std::string& text);
    // 201211: the player's chat line.
    virtual int Send201211(const std::string& text);
    // 201200: calls the given player to the table.
    virtual int SendCallSeat(std::int32_t userId);
    // 201180: the seat head and a value; nothing in this client sends it.
    virtual int Send201180(std::int32_t value);
    // 201020: the average and largest round trip since the last report, then the statistics restart.
    virtual int SendNetStats();
    // 201221: in a match, after the start animation and after a round's time-out.
    virtual int Send201221();
    // 201162: a notification whose handling failed, with the dispatcher's last notification.
    virtual int Send201162(std::int32_t id, const void* body, std::int32_t length);
    // 201230: asks for the match detail of the given player (answered by 211241).
    virtual int Send201230(std::int32_t userId);
    // 201231: the match sign-up.
    virtual int Send201231();
    // 201232: the match give-up.
    virtual int Send201232();
    // 201212: asks the others to let this player quit, with the reason.
    virtual int SendForceQuitReason(const std::string& reason);
    // 201213: the answer (1 agree, 0 refuse) to another player's request to quit.
    virtual int SendQuitAnswer(std::int32_t userId, int answer);
    // 229560: the answer (1 allow, 0 refuse) to another player's request to see this player's cards.
    virtual int Send229560(std::int32_t userId, int answer);
    // 214102: the seat head, the own name and the machine id; nothing in this client sends it.
    // Always 1.
    virtual int Send214102();
    // 214104: as 214102; nothing in this client sends it. Always 1.
    virtual int Send214104();
    // 214110: the seat head, the own name and a value; nothing in this client sends it.
    virtual int Send214110(std::int32_t value);

    // --- Enter records and replies ---
    // The enter records from the own player record; 0 when it is missing.
    virtual int FillEnterExtra(GameWiveRavudu* out);
    virtual int FillEnterRecord(GameEnterRecord* out);
    virtual int FillEnterRecord2(GameMatchEnterRecord* out);
    // The enter replies 210200, 210210 and 210220 into the game's buffers, bounded by their size.
    virtual void StoreEnterReply(const std::uint8_t* body, std::size_t length);
    virtual void StoreEnterReply2(const std::uint8_t* body, std::size_t length);
    virtual void StoreEnterReply3(const std::uint8_t* body, std::size_t length);

    // --- Changing and checking the table ---
    // 201300: a seat at another table; not sent while looking on. A refusal for changing too often
    // is also posted to the chat.
    virtual int RequestChangeTable(std::string* text);
    // 201302: the table check of rooms with idle kick; ends the idle kick when it succeeds.
    virtual int RequestTableCheck(std::string* text);

    // --- The safe box ---
    // 200040: the safe box's balance record.
    virtual int RequestSafeBox(std::string* text, std::array<std::uint8_t, 32>* out);
    // 200042: silver from the game into the safe box; *amount may be lowered by the server's answer.
    virtual int RequestTakeSilver(std::string* text, std::int32_t* amount, std::int32_t* result);
    // 200041: silver from the safe box into the game, with the protection-password answer.
    virtual int RequestDepositSilver(std::string* text, std::int32_t amount, std::int32_t answer);
    // 200043: the protection-password challenge.
    virtual int Request200043(std::string* text, std::array<std::uint8_t, 24>* out, std::int32_t* result);
    // The text of a result the safe-box requests do not handle themselves; a general failure text
    // for a code not in the table.
    virtual void GetResultText2(std::string* text, std::int32_t code);
    // The text of a result the silver reward request does not handle itself; a code not in the
    // table leaves the text unchanged.
    virtual void GetResultText3(std::string* text, std::int32_t code);

    // --- Subsidies ---
    // 214010: the subsidy configuration.
    virtual int RequestSubsidyConfig(std::string* text, std::int32_t value, std::array<std::uint8_t, 124>* out);
    // 214000: claims the subsidy of kind 0 or 1; *out the amount granted. Not sent while looking on.
    virtual int RequestSubsidy(std::string* text, std::int32_t value, int kind, std::int32_t* out);
    // 214001: as 214000, with the machine id.
    virtual int RequestSubsidy2(std::string* text, std::int32_t value, int kind, std::int32_t* out);

    // --- Accessors ---
    // Round-trip statistics of the waiting requests since the last report.
    std::int64_t GetRoundTripSum() const { return roundTripSum_; }
    std::int32_t GetRoundTripCount() const { return roundTripCount_; }
    std::int64_t GetRoundTripMax() const { return roundTripMax_; }
    // The proxy settings read (the credentials stay inside).
    int GetProxyPort() const { return proxyPort_; }
    int GetProxyKind() const { return proxyKind_; }
    int UsesProxy() const { return useProxy_; }
    // The connect that succeeded last: the bind host, the server host and the port.
    const std::string& GetLastServerHost() const { return lastServerHost_; }
    unsigned GetLastPort() const { return lastPort_; }

protected:
    static constexpr std::size_t kFailureReportBytes = 128;
    // Counts one waiting request's round trip.
    void RecordRoundTrip(std::int64_t ms);
    // The 201162 body for a notification whose handling failed: the seat head, the failed id and
    // length, the tick, and the dispatcher's last notification.
    void BuildFailureReport(std::uint8_t (&body)[kFailureReportBytes], std::int32_t id, std::int32_t length);
    // Tells the table view ("MainGame", when it is a CGameView) that the idle kick is over (results
    // of 201165 and 201302).
    virtual void StopViewIdleKick();

private:
    // --- The requests' helpers ---
    // A send without waiting; 1 when it went out.
    int SendOnly(std::int32_t id, const void* body, std::int32_t length, std::string* text = nullptr);
    // A waiting request; fills *reply. The return and the text as ProcoessRequest's.
    int Ask(std::string* text, std::int32_t id, const void* body, std::int32_t length, std::int32_t* result,
            Reply* reply);
    // The seat head: own user, room, table, own seat.
    void PutSeatHead(std::uint8_t* body);
    void PutMachineId(std::uint8_t* body, std::size_t offset);
    // The common part of the two silver transfers.
    void FillTransfer(std::uint8_t* body, std::int32_t amount, std::int32_t kind);
    int RequestSubsidyWith(std::string* text, std::int32_t id, std::int32_t value, int kind, std::int32_t* out,
                           bool withMachineId);
    int RequestWithIdleKick(std::string* text, std::int32_t id);

    // --- Data ---
    CGameApp& app_;
    CProxyConnectSocket proxy_;
    int useProxy_ = 0;
    int proxyPort_ = 0;
    int proxyKind_ = 0;
    std::string proxyHost_;
    std::string proxyUser_;
    std::string proxyPassword_;
    DWORD commThreadId_ = 0;
    std::string lastBindHost_;
    std::string lastServerHost_;
    unsigned lastPort_ = 0;
    std::int64_t roundTripSum_ = 0;
    std::int32_t roundTripCount_ = 0;
    std::int64_t roundTripMax_ = 0;
};
