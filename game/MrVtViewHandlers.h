// MrVtViewHandlers: what the game's notification dispatcher and its chat commands ask of the
// game's table view ("MainGame"). The game's view implements it; the operations that carry the
// card table view's names are that view's own, so one body answers both. The dispatcher has
// checked every body it hands over; the callers find the view through the application each time,
// so a view that is gone is never called.
//
// User-interface thread, under the engine lock.
#pragma once

#include <cstddef>
#include <cstdint>

#include "cardgame/CardViewRecords.h"
#include "game/GameCodes.h"

class MrVtViewHandlers {
public:
    virtual ~MrVtViewHandlers() = default;

    // --- The round ---
    // 211040: the game data holds the new start record.
    virtual void OnGameStart() = 0;
    // 211080: the game data holds the result record.
    virtual void ShowRoundResult() = 0;
    virtual void ResetTable() = 0;
    // 211160: after a reset, with the game data holding the restored table record.
    virtual void RestoreTable() = 0;
    // The deal display from the start record.
    virtual void OnDealStart() = 0;
    // 19840342: the deal is over and the emperor card is shown.
    virtual void OnDealFinished() = 0;
    // 19840350, 19840352 (mode 0-4) and 19840354: the role choice opens, ends, the new guard.
    virtual void OnChoicePhase() = 0;
    virtual void OnChoiceResult(std::int32_t mode) = 0;
    virtual void OnCardRequestResult(std::int32_t guardChair, std::int32_t cardId) = 0;

    // --- Messages of the players and the server ---
    // 19840343: a chair 0-4 says phrase 0-10.
    virtual void OnVoicePhrase(std::int32_t chair, std::int32_t phrase) = 0;
    // 19840344: every card's holder, to compare with the own sprites.
    virtual void OnHandList(const HandCheckBody& list) = 0;
    // 19840345: the share record, kShareRecordBytes.
    virtual void StoreShareRecord(const std::uint8_t* record) = 0;
    // 19840347 (after a claim: the sound of the reward too) and 19840348: the sign-in record,
    // kSignInRecordBytes.
    virtual void OnSignInReward(const std::uint8_t* record) = 0;
    virtual void SetSignInRecord(const std::uint8_t* record) = 0;
    // 211200: a chat record {+0 user, +8 kind, +36 text} of length bytes, shown as a bubble.
    virtual void ShowChatBubble(const std::uint8_t* record, std::size_t length) = 0;

    // --- What the chat commands reach ---
    virtual void ShowExtraControls(int show) = 0;
    virtual void OnCardsShown(const CardsShown& cards) = 0;
    virtual void OnCardViewAsked(const CardViewAsk& ask) = 0;
    virtual void MoveClock(int chair, int seconds) = 0;
    virtual void ShowPassHint() = 0;
    // Switches the auto-play flag.
    virtual void ToggleAutoPlayFlag() = 0;
    // Redraws every card sprite of the table.
    virtual void RefreshCardSprites() = 0;
    virtual void ArrangeTable() = 0;
};
