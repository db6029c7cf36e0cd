/*
 * Runs the end of a round as one fixed sequence of host calls. It first stops the clock and hides
 * the play buttons, then walks the chairs once, updating the boards and collecting the score rows
 * for the chat. The end flag and the least-bout flag then choose between a reset table, the
 * countdown and the settlement box.
 */
#include "game/MrVtRoundEnd.h"

#include <algorithm>
#include <vector>

#include "cardgame/CCardMainView.h"
#include "game/CMrVtReadyCountdown.h"
#include "game/GameRecords.h"
#include "game/MrVtChatLines.h"

namespace {

constexpr int kServerEnded = 3;
constexpr unsigned kMsPerPlayer = 1000;

} // namespace

void ShowRoundResult(MrVtRoundEndHost& host, const ResultRecord& result, int emperor, int guard,
                     CMrVtReadyCountdown& countdown)
{
    const bool lookingOn = host.IsLookingOn();
    const bool serverEnded = result.nEndFlag == kServerEnded;
    const bool leastBout = result.nLeastBoutReached != 0;
    host.StoreSortType();
    if (!lookingOn) {
        host.FlashMainWindow();
    }
    host.StopClockWatchdog();
    host.StopClockTimer();
    host.HidePlayButtons();
    host.ShowExtraControls(0);

    const int own = host.GetOwnChair();
    std::vector<RoundEndRow> rows;
    for (int chair = 0; chair < kMrVtChairs; ++chair) {
        // With end flag 3 the hands and role words are skipped, but the plates and scores are
        // still handled.
        if (!serverEnded) {
            host.ShowEndHand(chair, result.nEndHands[chair], 64);
            // The emperor is tested first, so a chair that is both emperor and guard shows 1.
            host.SetRoleWord(chair, chair == emperor ? 1 : chair == guard ? 2 : 3);
        }
        host.ClearRoyalPlate(chair);
        rows.push_back({host.GetSeatName(chair), chair == own, result.result.scoreChange[chair]});
    }
    for (const std::string& text : RoundEndLines(rows)) {
        host.PostChatText(text);
    }

    if (serverEnded) {
        host.EndChoicePhase();
        host.HideClock();
        host.StopClockWatchdog();
        host.StopClockTimer();
        if (leastBout) {
            host.ClearTable();
            host.ResetTable();
            if (!lookingOn) {
                host.ShowStartAgain();
            }
        } else {
            countdown.Start();
            host.PostDelayed(0, CCardMainView::kCmdNextRound);
        }
    } else if (leastBout || lookingOn) {
        host.ShowSettlementBox();
    }
    host.RefreshRankingIfNotice();
    if (host.IsMatch() && !lookingOn && !host.IsReplay()) {
        host.HoldMatchEvents();
        // Clamped before the cast, since a negative count would turn into a huge unsigned delay.
        // Three players give 3000 ms.
        const unsigned players = static_cast<unsigned>(std::clamp(result.nPlayers, 0, kMrVtChairs));
        host.PostDelayed(kMsPerPlayer * players, CCardMainView::kEventMatchRoundTimeout);
    }
}
