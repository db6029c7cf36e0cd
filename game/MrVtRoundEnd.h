// MrVtRoundEnd: what the game's table view does when a round ends: every hand laid face up with
// the role words on the boards, the round's scores in the chat, and then either the settlement box
// or the 30-second wait for the next round (when the server ends the round with flag 3); in a
// match the match's events wait until the round's time-out.
//
// The view answers the host interface; ShowRoundResult runs the steps in their order.
// User-interface thread.
#pragma once

#include <cstdint>
#include <string>

class CMrVtReadyCountdown;
struct ResultRecord;

class MrVtRoundEndHost {
public:
    virtual ~MrVtRoundEndHost() = default;

    virtual bool IsLookingOn() = 0;
    virtual bool IsMatch() = 0;
    virtual bool IsReplay() = 0;
    virtual int GetOwnChair() = 0;
    virtual std::string GetSeatName(int chair) = 0;
    // The sort mode into the application's settings.
    virtual void StoreSortType() = 0;
    virtual void FlashMainWindow() = 0;
    virtual void StopClockWatchdog() = 0;
    virtual void StopClockTimer() = 0;
    virtual void HidePlayButtons() = 0;
    virtual void ShowExtraControls(int show) = 0;
    virtual void PostChatText(const std::string& text) = 0;
    // SetChairCards and ArrangeChairCards: the chair's hand lies face up.
    virtual void ShowEndHand(int chair, const std::int32_t* ids, int count) = 0;
    // The chair's board: its role word (1 emperor, 2 guard, 3 the others).
    virtual void SetRoleWord(int chair, int role) = 0;
    // The chair's board: the royal plate off, the name plate redrawn, the state icon hidden.
    virtual void ClearRoyalPlate(int chair) = 0;
    virtual void EndChoicePhase() = 0;
    // The clock hidden and redrawn.
    virtual void HideClock() = 0;
    virtual void ClearTable() = 0;
    virtual void ResetTable() = 0;
    // Layout, then the start button.
    virtual void ShowStartAgain() = 0;
    // A delay task posting the code to the view.
    virtual void PostDelayed(unsigned ms, std::int32_t code) = 0;
    // Redrawn, centred on the view, shown.
    virtual void ShowSettlementBox() = 0;
    // The advert bar's "刷新排名" when the application holds a notice text.
    virtual void RefreshRankingIfNotice() = 0;
    // The root object's event sequencer holds the match's events.
    virtual void HoldMatchEvents() = 0;
};

// The round's end for the result record, the emperor's and the guard's chairs.
void ShowRoundResult(MrVtRoundEndHost& host, const ResultRecord& result, int emperor, int guard,
                     CMrVtReadyCountdown& countdown);
