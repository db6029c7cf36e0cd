// CCardNotify: the card layer's dispatcher. It takes the card notifications (a player started, the
// game-data relay, a player offline, the card-view requests and answers, cards shown, passes,
// throws, the clock, the turn start and a rearranged table), checks each body (length, counts,
// chairs and ids) and hands it to the card table view; a bad body is dropped with a log line.
// Every other id goes to the framework's dispatcher. After each notification, when the
// application forwards notifications and does not replay, the view's recorder gets a copy.
//
// User-interface thread, under the engine lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cardgame/CardViewHandlers.h"
#include "framework/core/CGameNotify.h"

class CCardApp;

class CCardNotify : public CGameNotify {
public:
    // The card notifications.
    static constexpr std::int32_t kPlayerStarted = 201160;
    static constexpr std::int32_t kGameData = 229500;
    static constexpr std::int32_t kPlayerOffline = 211240;
    static constexpr std::int32_t kCardViewAsked = 229550;
    static constexpr std::int32_t kCardViewReply = 229570;
    static constexpr std::int32_t kCardsShown = 229580;
    static constexpr std::int32_t kPass = 223100;
    static constexpr std::int32_t kThrow = 221170;
    static constexpr std::int32_t kClockMove = 221165;
    static constexpr std::int32_t kTurnStart = 221168;
    static constexpr std::int32_t kTableArranged = 211300;
    // A card game's start and result and the restore after a reconnect, which the game dispatches.
    static constexpr std::int32_t kGameStart = 211040;
    static constexpr std::int32_t kGameResult = 211080;
    static constexpr std::int32_t kRestore = 211160;
    // The framework's table list (a match table's players and its start) and match info.
    static constexpr std::int32_t kTableList = 211028;
    static constexpr std::int32_t kMatchInfo = 211150;

    explicit CCardNotify(CCardApp& app);
    ~CCardNotify() override;

    void DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override;
    // The framework's record, with the relayed code of a 229500 as its second value.
    void StampLastNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override;

    // --- The card handlers, in the dispatcher's order ---
    virtual int OnPlayerStarted(const std::uint8_t* body, std::size_t length);
    virtual int OnGameData(const std::uint8_t* body, std::size_t length);
    virtual int OnPlayerOffline(const std::uint8_t* body, std::size_t length);
    virtual int OnCardViewAsked(const std::uint8_t* body, std::size_t length);
    virtual int OnCardViewReply(const std::uint8_t* body, std::size_t length);
    virtual int OnCardsShown(const std::uint8_t* body, std::size_t length);
    // The game reads its own throw and pass bodies and hands the records on here.
    virtual int OnPass(const PassRecord& pass);
    virtual int OnThrow(const ThrowRecord& record);
    virtual int OnClockMove(const std::uint8_t* body, std::size_t length);
    virtual int OnTurnStart(const std::uint8_t* body, std::size_t length);
    virtual int OnTableArranged(const std::uint8_t* body, std::size_t length);

    // What a received card body may hold: the application's seats, 64 ids, ids of up to four decks.
    // The table view reads a replay's card records by them too.
    virtual CardBodyLimits GetCardBodyLimits();

protected:
    // The card table view, when "MainGame" is one.
    virtual CardViewHandlers* GetCardView();
    // The view's recorder, when the application forwards notifications and does not replay.
    void ForwardToRecorder(std::int32_t id, const std::uint8_t* body, std::size_t length);
    int SeatCount();

private:
    int ReadThrow(const std::uint8_t* body, std::size_t length);
    int ReadPass(const std::uint8_t* body, std::size_t length);

    CCardApp& cardApp_;
};
