// CardViewHandlers: the card table view's handlers of the card notifications, as the card layer's
// dispatcher calls them once it has checked a body. The card main view ("MainGame") implements
// them; the dispatcher finds it through the application each time it needs it, so a view that is
// gone is never called.
//
// User-interface thread, under the engine lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "cardgame/CardViewRecords.h"
#include "cardgame/GameDataHeader.h"
#include "cardgame/PassRecord.h"
#include "cardgame/ThrowRecord.h"

class CardViewHandlers {
public:
    virtual ~CardViewHandlers() = default;

    // 201160: the chair pressed start.
    virtual void OnPlayerStarted(int chair) = 0;
    // 229500: a relayed message; a card-layer code's payload has been checked.
    virtual void OnGameData(const GameDataHeader& header, std::span<const std::uint8_t> payload) = 0;
    // 211240: a player went offline.
    virtual void OnPlayerOffline(std::int32_t userId) = 0;
    virtual void OnCardViewAsked(const CardViewAsk& ask) = 0;
    virtual void OnCardViewReply(const CardViewReply& reply) = 0;
    virtual void OnCardsShown(const CardsShown& cards) = 0;
    virtual void OnPass(const PassRecord& pass) = 0;
    virtual void OnThrow(const ThrowRecord& record) = 0;
    // 221165: the clock moved on from the chair.
    virtual void OnClockMove(int chair) = 0;
    virtual void OnTurnStart() = 0;
    virtual void OnTableArranged() = 0;
    // The copy of a dispatched notification that the view may record (the application forwards
    // notifications to the view and does not replay).
    virtual void OnServerNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) = 0;
};
