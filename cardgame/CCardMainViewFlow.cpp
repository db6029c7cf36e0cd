// CCardMainView: the game's flow: resetting and clearing the table, the start button, the cards of
// each chair, the clock's place, the start of a game and of its play, the restore after a reconnect
// and the end of a round.
#include <algorithm>
#include <optional>
#include <vector>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardNotify.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CCardTable.h"
#include "cardgame/CardRelayCode.h"
#include "cardgame/CardResourceNames.h"
#include "cardgame/ChineseNumerals.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameData.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameLink.h"
#include "framework/panel/AdvertBar.h"
#include "framework/shell/ReplayPanel.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"

// --- The game's flow ---

void CCardMainView::ResetTable()
{
    // The seat count is clamped to 0..kMaxBoards because boardCount_ later bounds the chair loops
    // and sizes the replay hands. Without an app it becomes 0, so those loops do nothing until a
    // reset finds a real table.
    CGameApp* app = ::GetApp();
    boardCount_ = std::clamp(app != nullptr ? app->GetSeatCount() : 0, 0, kMaxBoards);
    dragStart_ = -1;
    selectedCount_ = 0;
    lastSelectCommand_ = 0;
    autoPlayOffTime_ = 0;
    lastHint_.Clear();
    lastWholeHint_.Clear();
    // Each sprite returns to the slot that matches its own index in spriteIds_, whatever order
    // sorting had given it. An id without a sprite is passed over.
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        if (CCardSprite* sprite = GetSprite(static_cast<int>(i))) {
            sprite->Reset();
            sprite->SetPositionIndex(static_cast<int>(i));
            sprite->Refresh();
        }
    }
    // This loop needs the boardCount_ set above. Boards are found by seat, so the chair is
    // converted first, while the clocks are looked up by the chair itself.
    for (int chair = 0; chair < boardCount_; ++chair) {
        if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
            board->ResetState();
        }
        if (std::int32_t* clock = GetSeatClock(chair)) {
            clock[3] = 0;
        }
    }
    // Zero stands for no running clock task. Clearing the id right after ending the task keeps a
    // second reset from ending the same id again.
    if (clockTask_ != 0) {
        EndTask(clockTask_);
        clockTask_ = 0;
    }
}

void CCardMainView::ClearTable()
{
    // Every sprite goes to kStateCleared, those still in a hand included. ClearThrownSprites is
    // the narrower call: it touches only cards lying on the table and sets kStateHidden.
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        if (CCardSprite* sprite = GetSprite(static_cast<int>(i))) {
            sprite->SetCardState(CCardSprite::kStateCleared);
            sprite->Refresh();
        }
    }
    // All kMaxBoards seats are visited instead of the first boardCount_, so a board left from a
    // larger table is cleared as well.
    for (int seat = 0; seat < kMaxBoards; ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->HideSign();
            board->ResetState();
        }
    }
    ShowOrHide(GetResultBox(), false);
    ShowOrHide(GetInfoBox(), false);
    HidePlayButtons();
    ShowExtraControls(0);
    // A cleared table shows none of the match screens' waits or results.
    if (CGameApp* app = ::GetApp(); app != nullptr && app->GetGameFrame() != nullptr) {
        app->GetGameFrame()->HideWaitAnimation();
        app->GetGameFrame()->HideMatchResult();
    }
}

void CCardMainView::ShowStartButton()
{
    // The button is placed before it is shown, so it does not appear at its earlier position
    // first. The idle timer below starts even if there is no button to show.
    PlaceStartButton();
    if (ButtonObject* start = GetStartButton()) {
        start->Show();
        start->EnableAndNotify(true);
    }
    StartIdleKick();
}

void CCardMainView::OnStartButton()
{
    CGameApp* app = ::GetApp();
    // The button is hidden ahead of the checks, so a click that arrives while a game is already
    // running still takes it off the screen.
    ShowOrHide(GetStartButton(), false);
    autoPlayTicks_ = 0;
    CGameData* data = GameData();
    // Missing game data counts as no game running and lets the start go on. A missing app stops
    // it, since the request below depends on the app.
    if (app == nullptr || (data != nullptr && data->IsGameRunning() != 0)) {
        return;
    }
    ClearTable();
    // ClearTable has just reset the boards, so the ready signs of players who have already started
    // must be put back after it, not before.
    for (int chair = 0; chair < boardCount_; ++chair) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board != nullptr && data != nullptr && data->IsSeatStarted(chair) != 0) {
            board->ShowReady();
        }
    }
    CGameConnection* connection = app->GetConnection();
    std::string text;
    // With both flag bits set the start goes out as Request201165, and a failure, or a missing
    // connection, only brings the start button back for another try. In the other case below a
    // failed Send201160 closes the program's window.
    if (app->IsFlag13Bit6() != 0 && app->IsFlag13Bit7() != 0) {
        if (connection == nullptr || connection->Request201165(&text) == 0) {
            ShowStartButton();
        }
        return;
    }
    // A standalone app ignores a failed send. Otherwise the text handed to the send is shown
    // first, and only then is WM_CLOSE posted. Posting puts the close in the message queue, so
    // this handler returns before the window handles it.
    if ((connection == nullptr || connection->Send201160(&text) == 0) && app->IsStandalone() == 0) {
        if (GameFrameLink* frame = app->GetGameFrame()) {
            frame->ShowMessageBox(text);
        }
        (void)PostMessage(app->GetMainWindow(), WM_CLOSE, 0, 0);
    }
}

void CCardMainView::PlayThrowSound(int type, int count)
{
    // The count matters only for type 0x1000. There 4, 5 and 6 cards have a sound each and 7 or
    // more share one, so a count of 9 plays kSndBomb78, while a count below 4 plays nothing. Types
    // other than these two use the plain throw sound.
    if (type == 0x80000) {
        PlaySoundNamed(kSnd4King);
    } else if (type == 0x1000) {
        if (count >= 7) {
            PlaySoundNamed(kSndBomb78);
        } else if (count == 6) {
            PlaySoundNamed(kSndBomb6);
        } else if (count == 5) {
            PlaySoundNamed(kSndBomb5);
        } else if (count == 4) {
            PlaySoundNamed(kSndBomb4);
        }
    } else {
        PlaySoundNamed(kSndThrow);
    }
}

void CCardMainView::ShowPassLabel(int chair, int kind, int unused)
{
    (void)unused;
    // Other kinds return without touching the board, so callers can pass the kind of whatever move
    // was made.
    if (kind != 0x20000000) {
        return;
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowSign(kSignPass);
    }
}

void CCardMainView::ArrangeChairCards(int chair)
{
    // The hand is gathered in spriteIds_ order, which is the order the positions below start from.
    std::vector<CCardSprite*> hand;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetChair() == chair && sprite->GetCardState() == CCardSprite::kStateInHand) {
            hand.push_back(sprite);
        }
    }
    const int n = static_cast<int>(hand.size());
    // For the other seats the cards are numbered 0 to n-1 and then reordered by SortChairCards,
    // which changes positions but not the group size. For seat 0 only the group size is set:
    // positions are kept and nothing is refreshed here, so RestoreTable calls SortHand afterwards.
    if (ChairToSeat(chair) != 0) {
        for (int k = 0; k < n; ++k) {
            hand[static_cast<std::size_t>(k)]->SetPositionIndex(k);
            hand[static_cast<std::size_t>(k)]->SetGroupSize(n);
            hand[static_cast<std::size_t>(k)]->Refresh();
        }
        SortChairCards(chair);
    } else {
        for (CCardSprite* sprite : hand) {
            sprite->SetGroupSize(n);
        }
    }
    // This comes last because the counter is placed beside one of the chair's cards, whose
    // position must be settled by then.
    ShowCardsLeft(chair, n);
}

void CCardMainView::SortChairCards(int chair)
{
    CCardApp* app = GetApp();
    // The level feeds CardOrderOf, so the same cards can sort differently when it changes. Without
    // an app it is 0.
    const int level = app != nullptr ? app->GetLevel() : 0;
    std::vector<CCardSprite*> hand;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetChair() == chair && sprite->GetCardState() == CCardSprite::kStateInHand) {
            hand.push_back(sprite);
        }
    }
    // A negative id means the card is not known, and it gets order 0. A hand of such cards has
    // equal keys throughout, and the stable sort then keeps the sprites in their spriteIds_ order
    // instead of shuffling them.
    const auto order = [this, level](CCardSprite* sprite) {
        return sprite->GetCardId() >= 0 ? CardOrderOf(sprite->GetCardId(), level) : 0;
    };
    std::stable_sort(hand.begin(), hand.end(), [&](CCardSprite* a, CCardSprite* b) { return order(a) < order(b); });
    for (std::size_t k = 0; k < hand.size(); ++k) {
        hand[k]->SetPositionIndex(static_cast<int>(k));
        hand[k]->Refresh();
    }
}

void CCardMainView::SetChairCards(int chair, const std::int32_t* ids, int count)
{
    // The count is bounded before the copy, so a count that is too large cannot run past the
    // IdList. Sorting is done on the copy and leaves the caller's ids as they were.
    const int n = CCardTable::BoundIds(count);
    IdList sorted = EmptyIds();
    std::copy(ids, ids + n, sorted.begin());
    SortIdsByOrder(sorted.data(), n);
    std::vector<CCardSprite*> hand;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetChair() == chair && sprite->GetCardState() == CCardSprite::kStateInHand) {
            hand.push_back(sprite);
        }
    }
    // The ids are used only if they match the sprites in the hand one for one. With 27 sprites and
    // 25 ids nothing changes, so a hand is never left partly filled in.
    if (n == 0 || static_cast<int>(hand.size()) != n) {
        return;
    }
    // The k-th sprite takes the k-th sorted id and position k, so the sprites need no sorting of
    // their own afterwards.
    for (int k = 0; k < n; ++k) {
        CCardSprite* sprite = hand[static_cast<std::size_t>(k)];
        sprite->SetCardId(sorted[static_cast<std::size_t>(k)]);
        sprite->SetFaceUp(true);
        sprite->SetGroupSize(n);
        sprite->SetPositionIndex(k);
        sprite->Refresh();
    }
}

void CCardMainView::ShowCardsLeft(int chair, int count)
{
    const int seat = ChairToSeat(chair);
    CCardPlayerBoard* board = GetBoard(seat);
    CGameApp* app = ::GetApp();
    // Seat 0 is the own hand and gets no counter here, and a chair that maps to a negative seat is
    // refused by the same test.
    if (seat <= 0 || board == nullptr || app == nullptr) {
        return;
    }
    // The number is set before the next check, so it reaches the board even when it is 0 or the
    // table has another size. Only the placing is limited to tables of three or four with cards
    // left.
    board->SetCardsLeft(count);
    const int seats = app->GetSeatCount();
    if (count <= 0 || (seats != 3 && seats != 4)) {
        return;
    }
    // Below the seat's first card at the left, below its last one at the right, beside the top
    // seat's first card.
    const bool last = (seats == 3 && seat == 2) || (seats == 4 && seat == 3);
    // Indexes start at 0, so for seat 2 of three with 17 cards left the anchor is card 16, and for
    // the other seats it is card 0.
    CCardSprite* card = FindSpriteByChairIndex(chair, last ? count - 1 : 0);
    if (card == nullptr || card->GetMainSprite() == nullptr) {
        return;
    }
    ImageView image;
    GetImage(&image, kCardBack50x68, 0);
    const double halfImage = card->GetSmallWidth() / 2.0;
    // The counter's offset is half the card, half the counter and a gap of 5. With a small width
    // of 50 and a counter 40 wide it lands 25 + 20 + 5 = 50 to the right of the card's own x, at
    // the same height.
    if (seats == 4 && seat == 2) {
        board->MoveCardsLeft(card->GetX() + halfImage + board->GetCounterWidth() / 2.0 + 5, card->GetY());
    } else {
        board->MoveCardsLeft(card->GetX(), card->GetY() + halfImage + board->GetCounterHeight() / 2.0 + 5);
    }
}

void CCardMainView::ClearThrownSprites(int chair)
{
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        // A chair of -1 stands for all chairs. Cards in other states, such as those in a hand, are
        // left alone.
        if (sprite != nullptr && (chair == -1 || sprite->GetChair() == chair) &&
            sprite->GetCardState() == CCardSprite::kStateOnTable) {
            sprite->SetCardState(CCardSprite::kStateHidden);
            sprite->Refresh();
        }
    }
    for (int seat = 0; seat < kMaxBoards; ++seat) {
        CCardPlayerBoard* board = GetBoard(seat);
        // The signs follow the same choice of chair as the cards, so a pass label goes away
        // together with the throws of its trick.
        if (board != nullptr && (chair == -1 || board->GetSeat() == ChairToSeat(chair))) {
            board->HideSign();
            board->HideReady();
        }
    }
}

void CCardMainView::MoveClock(int chair, int seconds)
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    ImageNumberObject* clock = GetClock();
    const int n = app != nullptr ? app->GetSeatCount() : 0;
    // A chair outside the table returns before anything is changed, so the current chair and the
    // highlight stay where they were. Without an app n is 0 and no chair passes.
    if (chair < 0 || chair >= n) {
        return;
    }
    // Negative seconds leave the digits on the clock as they are, though the clock still moves and
    // the value is still stored for the seat below.
    if (clock != nullptr && seconds >= 0) {
        clock->SetValue(seconds);
    }
    const bool waiting = data != nullptr && (data->GetStatus() & TS_WAITING_THROW) != 0;
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair)); board != nullptr && clock != nullptr) {
        POINT at{};
        // The anchor is 2 while no throw is awaited. During play it is 1 if the chair is to lead
        // and 0 if there is a throw to follow.
        board->GetThrowAnchor(&at, waiting ? (LastThrowChair() == -1 ? 1 : 0) : 2);
        clock->SetPos(at.x, at.y);
    }
    if (waiting && data != nullptr) {
        // A player's last throw leaves the table when the clock comes back to it; the walk is
        // bounded by the seat count.
        int at = data->GetCurrentChair();
        // The walk goes from the old current chair to the new one in playing order, leaving out
        // the start and including the end. If PrevChair counts down by one, a move from 2 to 0
        // clears 1 and then 0. Calling with the chair that is already current clears nothing.
        for (int step = 0; step < n && at >= 0 && at < n && at != chair; ++step) {
            at = PrevChair(at);
            ClearThrownSprites(at);
        }
    }
    if (std::int32_t* seatClock = GetSeatClock(chair)) {
        seatClock[0] = seconds;
    }
    // The current chair must be stored after the walk above. Stored earlier, start and end would
    // be equal and old throws would stay on the table.
    if (data != nullptr) {
        data->SetCurrentChair(chair);
    }
    // The app needs no check here, because without one the range test at the top has already
    // returned. Just one chair ends up lit, and seats without a player keep their highlight
    // setting unchanged.
    for (int c = 0; c < boardCount_; ++c) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(c));
        if (board != nullptr && app->IsSeatOccupied(c) != 0) {
            board->SetHighlight(c == chair ? 1 : 0);
        }
    }
}

// --- The flow of a game ---

void CCardMainView::OnGameStart()
{
    CGameApp* app = ::GetApp();
    for (int seat = 0; seat < kMaxBoards; ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->HideAvatar();
        }
    }
    CGameData* data = GameData();
    // A replay posts neither heading. A match with a positive washoutRound gets the knockout line,
    // and any other game gets the table and round line, where the table id, counted from 0, is
    // shown with 1 added.
    if (app != nullptr && app->IsReplayMode() == 0 && app->IsMatch() != 0 && app->MatchInfo().washoutRound > 0) {
        // " <c=%d><size=16>淘汰赛第%s轮\r\n": a knockout round is named by its round, not its table.
        app->PostChatText(FormatText(" <c=%d><size=16>\xcc\xd4\xcc\xad\xc8\xfc\xb5\xda%s\xc2\xd6\r\n", 255,
                                     NumberToChinese(app->MatchInfo().washoutRound).c_str()));
    } else if (app != nullptr && app->IsReplayMode() == 0 && data != nullptr) {
        // "\r\n<c=%d><size=16><第%d桌,第%d局>\r\n"
        app->PostChatText(FormatText("\r\n<c=%d><size=16>\x3c\xb5\xda%d\xd7\xc0,\xb5\xda%d\xbe\xd6>\r\n", 16711680,
                                     app->GetTableId() + 1, data->GetBout()));
        // The flag only chooses whether the stake is printed as base silver or as base score. The
        // round number is the same in both lines.
        if (app->IsFlag12Bit2() != 0) {
            // "\r\n<size=12>【第%d局】基础银：<c=255>%d<>两\r\n"
            app->PostChatText(
                FormatText("\r\n<size=12>\xa1\xbe\xb5\xda%d\xbe\xd6\xa1\xbf\xbb\xf9\xb4\xa1\xd2\xf8\xa3\xba"
                           "<c=255>%d<>\xc1\xbd\r\n",
                           data->GetBout(), data->GetBaseSilver()));
        } else {
            // "\r\n<size=12>【第%d局】基础分：<c=255>%d<>分\r\n"
            app->PostChatText(
                FormatText("\r\n<size=12>\xa1\xbe\xb5\xda%d\xbe\xd6\xa1\xbf\xbb\xf9\xb4\xa1\xb7\xd6\xa3\xba"
                           "<c=255>%d<>\xb7\xd6\r\n",
                           data->GetBout(), data->GetBaseScore()));
        }
    }
    // The reset also takes a fresh boardCount_ from the app, which GetReplayHands and the chair
    // loops of the later steps rely on.
    ResetTable();
    if (app != nullptr && app->IsMatch() != 0) {
        ShowMatchInfoBox();
    } else {
        ShowGameInfoBox();
    }
    HideWaitSolo();
    OnGameStartHook();
    // With a room notice, the advert page refreshes its ranking.
    if (app != nullptr && !app->GetNoticeText().empty() && app->GetGameFrame() != nullptr) {
        // The cast gives null if the object found under that name is missing or of another type,
        // and then no click is made.
        if (auto* advert = dynamic_cast<AdvertBar*>(app->GetGameFrame()->FindSubSystemObject("AdvertBar"))) {
            advert->ClickPageElement("\xcb\xa2\xd0\xc2\xc5\xc5\xc3\xfb"); // 刷新排名
        }
    }
}

void CCardMainView::OnPlayStart()
{
    CCardApp* app = GetApp();
    CGameData* data = GameData();
    if (app != nullptr && app->IsReplayMode() != 0) {
        // A replay shows all hands open. The cards come from GetReplayHands, which reads ahead
        // through the moves, and SetChairCards drops a hand whose size differs from the sprites
        // dealt to that chair.
        const int capacity = std::clamp(app->GetMaxHandCards(), 0, kIdListSize);
        const std::vector<std::vector<std::int32_t>> hands = GetReplayHands();
        for (std::size_t chair = 0; chair < hands.size(); ++chair) {
            std::vector<std::int32_t> ids(static_cast<std::size_t>(capacity), -1);
            const std::size_t count = std::min(hands[chair].size(), ids.size());
            std::copy_n(hands[chair].begin(), count, ids.begin());
            SetChairCards(static_cast<int>(chair), ids.data(), static_cast<int>(count));
        }
        // The own hand is sorted only after its ids are in place, since the sort depends on them.
        SortHand(1);
    }
    if (autoPlay_ != 0) {
        if (CCardPlayerBoard* own = GetBoard(0)) {
            own->ShowAutoPlay(1);
        }
    }
    StartClockTimer();
    if (data != nullptr) {
        // The clock is set on the chair that is already current, so MoveClock removes no throws
        // here. It lights that chair's board and starts it with the full throw time.
        MoveClock(data->GetCurrentChair(), app != nullptr ? app->GetThrowWait() : 20);
    }
    // This does nothing unless it is the own turn, so it can be called at each start of play
    // without a check.
    ShowPlayButtons();
    ShowExtraControls(1);
    autoPlayTicks_ = 0;
}

std::vector<std::vector<std::int32_t>> CCardMainView::GetReplayHands()
{
    CCardApp* app = GetApp();
    auto* panel = FindPart<ReplayPanel>(*this, GetTableChildId());
    auto* notify = app != nullptr ? dynamic_cast<CCardNotify*>(app->GetNotify()) : nullptr;
    // An empty list is the answer for anything but a loaded replay, and the caller's loop over the
    // chairs then has nothing to do.
    if (app == nullptr || app->IsReplayMode() == 0 || panel == nullptr || notify == nullptr ||
        panel->GetReplay().IsEmpty()) {
        return {};
    }
    const std::size_t capacity = static_cast<std::size_t>(std::clamp(app->GetMaxHandCards(), 0, kIdListSize));
    const CardBodyLimits limits = notify->GetCardBodyLimits();
    std::vector<std::vector<std::int32_t>> hands(static_cast<std::size_t>(boardCount_));
    // Adds cards to one chair's hand, skipping negative ids and ids already there and stopping at
    // the hand's capacity. Throwing 5 and 18 and later showing 18 and 40 gives 5, 18, 40, so cards
    // seen twice count once.
    const auto take = [&](int chair, const std::int32_t* ids, int count) {
        if (chair < 0 || chair >= boardCount_) {
            return;
        }
        std::vector<std::int32_t>& hand = hands[static_cast<std::size_t>(chair)];
        for (int i = 0; i < CCardTable::BoundIds(count) && hand.size() < capacity; ++i) {
            if (ids[i] >= 0 && std::find(hand.begin(), hand.end(), ids[i]) == hand.end()) {
                hand.push_back(ids[i]);
            }
        }
    };
    // The replay is a file someone handed over: a step whose record does not read is passed by.
    const ReplayFile& replay = panel->GetReplay();
    // Each step tells where the next one begins. A step that cannot be read therefore ends the
    // walk, as its successor cannot be found, while a readable step with a bad record is only
    // skipped.
    std::int32_t at = replay.GetStepsOffset();
    for (int i = 0; i < replay.GetStepCount(); ++i) {
        const std::optional<ReplayStep> step = replay.GetStep(at);
        if (!step) {
            break;
        }
        // Only throws and shown cards name the cards of a chair. Taken together over the whole
        // game they give back the hand it started with, as far as its cards were seen.
        if (step->id == CCardNotify::kThrow) {
            ThrowRecord thrown;
            if (ThrowRecord::FromBody(step->body.data(), step->body.size(), limits, thrown)) {
                take(thrown.nChairNO, thrown.unite.nCardIDs, thrown.unite.nCardCount);
            }
        } else if (step->id == CCardNotify::kCardsShown) {
            CardsShown shown;
            if (CardsShown::FromBody(step->body.data(), step->body.size(), limits, shown)) {
                take(shown.nChairNO, shown.nCardIDs, shown.nCount);
            }
        }
        at = step->next;
    }
    return hands;
}

void CCardMainView::RestoreTable()
{
    CCardApp* app = GetApp();
    CGameData* data = GameData();
    for (int seat = 0; seat < kMaxBoards; ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->HideAvatar();
        }
    }
    // An onlooker sends nothing. For a player the result of the send is ignored, and the restore
    // goes on without it.
    if (IsLookingOn() == 0) {
        if (CCardConnection* connection = Connection()) {
            (void)connection->SendGameData(CR_PRESENT, {}, 0);
        }
    }
    // This orders the other seats' cards and places their counters. The own hand gets only its
    // group size here and is ordered by SortHand further down.
    for (int chair = 0; chair < boardCount_; ++chair) {
        ArrangeChairCards(chair);
    }
    StartClockTimer();
    if (data != nullptr) {
        MoveClock(data->GetCurrentChair(), app != nullptr ? app->GetThrowWait() : 20);
    }
    if (app != nullptr && app->IsMatch() != 0) {
        ShowMatchInfoBox();
    } else {
        ShowGameInfoBox();
    }
    SortHand(1);
    ShowExtraControls(1);
    // If it is the own turn to lead, this call takes all thrown cards off the table, and if there
    // is a throw to beat they stay.
    ShowPlayButtons();
    // Players away from the table (status bits 0x20 and 0x8) show as offline.
    if (CardPlayState* state = GetLastThrow()) {
        // The second bound keeps the index within the first eight entries of dwSeatStates,
        // whatever boardCount_ is.
        for (int chair = 0; chair < boardCount_ && chair < 8; ++chair) {
            // The own player is present by the very act of restoring and is skipped. An onlooker
            // is not the player of that chair, so for him it is checked like the others.
            if (chair == OwnChair() && IsLookingOn() == 0) {
                continue;
            }
            // Either bit is enough: the mask is 0x28, so a state of 0x08 or 0x21 shows as offline
            // and 0x10 does not.
            if ((state->dwSeatStates[chair] & (0x20 | 0x8)) != 0) {
                if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
                    board->ShowOffline(1);
                }
            }
        }
    }
}

void CCardMainView::OnSettlementClosed()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    ShowOrHide(GetResultBox(), false);
    const bool running = data != nullptr && data->IsGameRunning() != 0;
    // The result box closes in every case, but the start button is offered only outside a match,
    // to a player, with no game running.
    if (!running && app != nullptr && app->IsMatch() == 0 && IsLookingOn() == 0) {
        ShowStartButton();
    }
}

void CCardMainView::OnNextRound()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    // An onlooker, or a round that is already running, leaves everything as it is, the result box
    // included.
    if (app == nullptr || (data != nullptr && data->IsGameRunning() != 0) || IsLookingOn() != 0) {
        return;
    }
    ShowOrHide(GetResultBox(), false);
    // In a replay there is no next round to ask for, so closing the result is all that happens.
    if (app->IsReplayMode() != 0) {
        return;
    }
    ClearTable();
    for (int chair = 0; chair < boardCount_; ++chair) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board != nullptr && data != nullptr && data->IsSeatStarted(chair) != 0) {
            board->ShowReady();
        }
    }
    // Going through the start button's handler shares its request, its handling of a failed send
    // and its reset of the auto-play ticks.
    OnStartButton();
}
