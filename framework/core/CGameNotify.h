// CGameNotify: the framework's dispatcher of the server's pushed notifications. Each framework
// notification id has one handler; the card layer and the game derive from it, take their own ids
// first and pass every other id on to DispatchNotify.
//
// The frame window hands each pushed message to HandlePushed: a message of an earlier connection is
// dropped, the library's closed and error statuses are given back, and a notification is handed to
// the handlers in a zero-padded copy, so that a receiver reading a record or a text at a fixed offset
// stays inside the copy even when the server sent fewer bytes. Handlers that read counts, seats or
// texts check them against the real length first and drop a bad body with a log line.
//
// User-interface thread, under the engine lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "net/ZekEnvelope.h"
#include "net/ZekMessage.h"

class CGameApp;
class GameFrameLink;

class CGameNotify {
public:
    // What HandlePushed did with a message.
    enum class Pushed {
        kDispatched,
        kStale,            // from an earlier connection: dropped
        kConnectionClosed, // the library's status 1
        kConnectionError,  // the library's status 2
    };
    // A handler may read up to this many bytes of any body.
    static constexpr std::size_t kPaddedBytes = 1024;

    explicit CGameNotify(CGameApp& app);
    virtual ~CGameNotify();
    CGameNotify(const CGameNotify&) = delete;
    CGameNotify& operator=(const CGameNotify&) = delete;

    // --- Virtual operations, in slot order ---
    // Calls the handler of the id; an id not in the table is ignored.
    virtual void DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length);
    virtual int OnPlayerCall(const std::uint8_t* body, std::size_t length);
    // Notes the last notification (also after one whose handling threw).
    virtual void StampLastNotify(std::int32_t id, const std::uint8_t* body, std::size_t length);
    virtual int OnNoticeText(const std::uint8_t* body, std::size_t length);
    virtual int OnSystemNotice(const std::uint8_t* body, std::size_t length);
    virtual int OnPlayersUpdate(const std::uint8_t* body, std::size_t length);
    virtual int OnDisconnectOrder(const std::uint8_t* body, std::size_t length);
    virtual int OnForceQuitAsk(const std::uint8_t* body, std::size_t length);
    virtual int OnQuitRequest(const std::uint8_t* body, std::size_t length);
    virtual int OnLobbyPost(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211020(const std::uint8_t* body, std::size_t length);
    virtual int OnUnseatedEnd(const std::uint8_t* body, std::size_t length);
    virtual int OnSilverShortEnd(const std::uint8_t* body, std::size_t length);
    virtual int OnScoreShortEnd(const std::uint8_t* body, std::size_t length);
    virtual int OnScoreOverEnd(const std::uint8_t* body, std::size_t length);
    virtual int OnPlayerRoundLimit(const std::uint8_t* body, std::size_t length);
    virtual int OnTableRoundLimit(const std::uint8_t* body, std::size_t length);
    virtual int OnOpeningHours(const std::uint8_t* body, std::size_t length);
    virtual int OnServerText(const std::uint8_t* body, std::size_t length);
    virtual int OnChatText(const std::uint8_t* body, std::size_t length);
    virtual int OnResultDialog(const std::uint8_t* body, std::size_t length);
    virtual int OnIdleRoundsWarning(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211900(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211910(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211920(const std::uint8_t* body, std::size_t length);
    virtual int OnPlayerJoin(const std::uint8_t* body, std::size_t length);
    virtual int OnLookOnEnd(const std::uint8_t* body, std::size_t length);
    virtual int OnTableList(const std::uint8_t* body, std::size_t length);
    // What follows the table list's players; the base does nothing.
    virtual int OnTableListDone(const std::uint8_t* rest, std::size_t length);
    virtual int OnMatchInfo(const std::uint8_t* body, std::size_t length);
    virtual int OnRankList(const std::uint8_t* body, std::size_t length);
    virtual int OnMessageBox(const std::uint8_t* body, std::size_t length);
    virtual int OnMatchBegin(const std::uint8_t* body, std::size_t length);
    virtual int OnTablesLeft(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211241(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211190(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211191(const std::uint8_t* body, std::size_t length);
    virtual int OnKnockoutFull(const std::uint8_t* body, std::size_t length);
    virtual int OnGameTimeout(const std::uint8_t* body, std::size_t length);
    virtual int OnMatchCancelled(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211202(const std::uint8_t* body, std::size_t length);
    virtual int OnSignUpOk(const std::uint8_t* body, std::size_t length);
    virtual int OnGiveUpOk(const std::uint8_t* body, std::size_t length);
    virtual int OnSignUpFailed(const std::uint8_t* body, std::size_t length);
    virtual int OnGiveUpFailed(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211242(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211243(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211510(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211600(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211601(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211930(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211931(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211700(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211430(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify211440(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify214100(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify214101(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify214102(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify214103(const std::uint8_t* body, std::size_t length);
    virtual int OnErrorText(const std::uint8_t* body, std::size_t length);
    virtual int OnNotify214110(const std::uint8_t* body, std::size_t length);

    // --- Entry from the frame window ---
    // A pushed message of the connection whose serial is currentSerial: dispatched, dropped as stale,
    // or a status of the library given back.
    Pushed HandlePushed(const ZekEnvelope& envelope, const ZekMessage& message, std::int32_t currentSerial);
    // One notification: a padded copy to DispatchNotify, then StampLastNotify. A handler that throws
    // is reported to the server (201162) and the notification is dropped.
    void HandleNotify(std::int32_t id, const std::uint8_t* body, std::size_t length);
    // The steps of HandleNotify, for a caller that holds the engine lock around the dispatch only:
    // the padded copy to DispatchNotify, false (with a log line) when a handler threw; the report of
    // such a failure to the server.
    bool DispatchCaught(std::int32_t id, const std::uint8_t* body, std::size_t length);
    void ReportFailure(std::int32_t id, const std::uint8_t* body, std::size_t length);

    std::int32_t GetLastId() const { return lastId_; }
    // The last notification's second value: 0 here; the card layer keeps a relayed message's code.
    std::int32_t GetLastCode() const { return lastZero_; }
    std::int32_t GetLastLength() const { return lastLength_; }
    DWORD GetLastTick() const { return lastTick_; }

protected:
    CGameApp& App() { return app_; }
    void SetLastCode(std::int32_t code) { lastZero_ = code; }

private:
    // A notice for seconds with style flags 1, "%s" filled with the body's first user's name.
    int PlayerEndNotice(const char* format, const std::uint8_t* body, std::size_t length);
    // The root object's hook, when there is a root object.
    void ToFrame(void (GameFrameLink::*hook)(const std::uint8_t*, std::size_t), const std::uint8_t* body,
                 std::size_t length);
    void ToFrame(void (GameFrameLink::*hook)());
    // The event with the body to "MainGame", then to "SubSystem".
    void ToMainGameThenSubSystem(std::int32_t code, const std::uint8_t* body);
    void ShowFailedBoard(const std::uint8_t* body, std::size_t length, const char* fallback);

    CGameApp& app_;
    std::int32_t lastId_ = 0;
    std::int32_t lastZero_ = 0;
    std::int32_t lastLength_ = 0;
    DWORD lastTick_ = 0;
};
