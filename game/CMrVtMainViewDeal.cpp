// The game's table view from the round's start to the role choice: the deal animation card by
// card (or the rest at once), the bonus display, the choice's prompt and buttons, and the own
// hand's presses, throw check and order while the choice is open.
#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

#include "cardgame/CardFunctions.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/shell/ShellUtils.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtConnection.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/CMrVtTable.h"
#include "game/GameCodes.h"
#include "game/GameResourceNames.h"
#include "game/MrVtChatLines.h"
#include "platform/Rect.h"

namespace {

// The pause between the last animated card and kEventDealDone, which leaves the full hand in view
// for a second.
constexpr unsigned kDealDoneMs = 1000;

} // namespace

void CMrVtMainView::RequestDealDone()
{
    if (auto* connection = dynamic_cast<CMrVtConnection*>(Connection())) {
        connection->SendDealDone();
    }
}

// Clears away what the last round and the waiting time left on the view, announces the round in
// the chat, and starts the deal. ResetTable has to come before OnDealStart, which begins placing
// cards on the emptied table.
void CMrVtMainView::OnGameStart()
{
    CGameApp* app = ::GetApp();
    if (IsLookingOn() == 0) {
        FlashMainWindow();
    }
    for (int seat = 0; seat < GetBoardCount(); ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->HideAvatar();
        }
    }
    // A countdown left from the last round ends at its next tick without a request.
    readyCountdown_.Stop();
    for (BaseObject* shown :
         {GetResultBox(), static_cast<BaseObject*>(GetInfoBox()), static_cast<BaseObject*>(GetSlogan())}) {
        ShowOrHide(shown, false);
    }
    infoBox_.Hide();
    CMrVtGameData* data = GetGameData();
    // A replay posts no round lines to the chat.
    if (app != nullptr && data != nullptr && app->IsReplayMode() == 0) {
        const StartRecord& start = data->GetStartRecord();
        const int round = app->IsMatch() != 0 ? MatchRound() : 0;
        // A match with a known round number gets the round's line. Otherwise, a match with round 0
        // included, the bout's line is used, with the silver or the score base chosen by the same
        // flag.
        const ChatPosts posts = app->IsMatch() != 0 && round > 0
                                    ? MatchRoundLine(round)
                                    : BoutLine(app->IsFlag12Bit2() != 0, start.nBout,
                                               app->IsFlag12Bit2() != 0 ? start.nBaseSilver : start.nBaseScore);
        for (const std::string& post : posts) {
            app->PostChatText(post);
        }
    }
    // A round the server starts for a seat whose player did not press start takes the button away.
    if (ButtonObject* start = GetStartButton()) {
        start->Hide();
        start->Invalidate();
    }
    ResetTable();
    HideWaitSolo();
    OnDealStart();
    RefreshRankingIfNotice();
}

void CMrVtMainView::OnPlayerStarted(int chair)
{
    CGameApp* app = ::GetApp();
    // In a match, starts are neither announced nor marked.
    if (app == nullptr || app->IsMatch() != 0) {
        return;
    }
    // The own start needs no chat line, but the own board gets its ready mark below.
    if (chair != OwnChair()) {
        for (const std::string& post : PlayerStartedLine(app->GetSeatDisplayName(chair))) {
            app->PostChatText(post);
        }
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        // The chair is ready for the next round: its cards of the last one leave the table, where
        // its mark stands over them.
        ClearThrownSprites(chair);
        board->ShowReady();
    }
}

// Sets up the animated deal: the banker receives first, or chair 0 without data, and the task runs
// as many times as there are card sprites, since AnimateDeal places one card per call.
void CMrVtMainView::OnDealStart()
{
    CMrVtGameData* data = GetGameData();
    receivingChair_ = data != nullptr ? data->GetStartRecord().nBanker : 0;
    dealCounter_ = 0;
    dealing_ = 1;
    dealStarted_ = 1;
    const EventRecord tick{GetId(), kEventDealTick, 0, 0};
    dealTask_ = AddRepeatTask(GetMinTaskInterval(), GetCardSpriteCount(), &tick);
}

// Gives sprite k to receivingChair_. It reads that chair without moving it on; both callers
// advance it afterwards.
void CMrVtMainView::DealCard(int k)
{
    CMrVtGameData* data = GetGameData();
    CMrVtCard* card = GetCard(k);
    if (card == nullptr || data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    const int chair = receivingChair_;
    card->SetChair(chair);
    card->SetSeat(ChairToSeat2(chair, 0));
    card->SetCardState(CCardSprite::kStateInHand);
    // One card goes to each chair per round, so the integer quotient is the card's index in its
    // hand: the first kPlayers cards get 0, the next kPlayers get 1.
    card->SetPositionIndex(k / kPlayers);
    card->SetFaceUp(false);
    // Cards start face down. The start record's hand is the player's own, so an id is set and the
    // face shown for the own chair alone, and not when looking on.
    if (chair == OwnChair() && IsLookingOn() == 0) {
        card->SetFaceUp(true);
        card->SetCardId(start.nHand[k / kPlayers]);
    }
    card->Refresh();
    // The marked card is known by its place in the deal, so this works for a card dealt face down
    // to another chair too. The event waits one task interval.
    if (k == start.nEmperorCardPosition) {
        PostLater(GetMinTaskInterval(), kEventEnthronement);
    }
}

void CMrVtMainView::AnimateDeal()
{
    const int k = dealCounter_;
    // FinishDeal moves the counter to the end, so a tick that arrives after it stops here.
    if (k >= GetCardSpriteCount()) {
        return;
    }
    // The sound restarts once per round of cards, not for each card.
    if (k % kPlayers == 0) {
        UnloadSound(kSndDealCard);
        PlaySound(kSndDealCard, 1, nullptr);
    }
    DealCard(k);
    // The receiver is kept because receivingChair_ moves on before that chair's cards are counted.
    const int received = receivingChair_;
    receivingChair_ = PrevChair(receivingChair_);
    dealCounter_ = k + 1;
    IndexDealtCards(received);
    if (dealCounter_ == GetCardSpriteCount()) {
        // The last card ends the animation: the hand is sorted, takes input, and the deal's end is
        // announced after the pause.
        dealing_ = 0;
        SortHand(sortMode_);
        EnableOwnInput();
        PostLater(kDealDoneMs, kEventDealDone);
    }
}

// Recounts a chair's cards after each one dealt and gives every card the new group size. After the
// third card, all three carry a size of 3 and the board shows 3 left.
void CMrVtMainView::IndexDealtCards(int chair)
{
    std::vector<CMrVtCard*> held;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card != nullptr && card->GetChair() == chair && card->GetCardState() == CCardSprite::kStateInHand) {
            held.push_back(card);
        }
    }
    const bool own = ChairToSeat(chair) == 0;
    for (std::size_t i = 0; i < held.size(); ++i) {
        // Other chairs' cards are numbered in sprite order. The own cards keep the indexes from
        // DealCard or the sort, which this order would overwrite.
        if (!own) {
            held[i]->SetPositionIndex(static_cast<int>(i));
        }
        held[i]->SetGroupSize(static_cast<int>(held.size()));
        held[i]->Refresh();
    }
    ShowCardsLeft(chair, static_cast<int>(held.size()));
}

// Places the rest of the cards at once. It resumes at dealCounter_ with the chair that was next:
// after 30 cards it goes on at k = 30. With no deal started it places all that the counter leaves.
void CMrVtMainView::FinishDeal()
{
    if (dealing_ == 0 && dealStarted_ != 0) {
        return;
    }
    // Both 0 and -1 stand for no task. A running one must end first, or its ticks would deal
    // alongside this loop.
    if (dealTask_ != static_cast<std::uint64_t>(-1) && dealTask_ != 0) {
        EndTask(dealTask_);
    }
    dealStarted_ = 1;
    dealing_ = 0;
    for (int k = dealCounter_; k < GetCardSpriteCount(); ++k) {
        DealCard(k);
        const int received = receivingChair_;
        receivingChair_ = PrevChair(receivingChair_);
        ArrangeChairCards(received);
        IndexDealtCards(received);
    }
    // A deal tick still to come finds the counter at the end and does nothing.
    dealCounter_ = GetCardSpriteCount();
    SortHand(sortMode_);
    EnableOwnInput();
}

// After a complete animation the first call returns at once; otherwise it places the missing
// cards, so the bonus display starts from full hands.
void CMrVtMainView::OnDealFinished()
{
    FinishDeal();
    if (CMrVtGameData* data = GetGameData()) {
        // The status is replaced, not added to, so no pending throw stays set. It has to precede
        // ShowBonusSets, which may open the choice directly, and the prompt and buttons check
        // TS_CHOICE_OPEN.
        data->SetStatus(TS_PLAYING | TS_CHOICE_OPEN);
    }
    HideAskedCard();
    ShowBonusSets();
}

// Gathers each chair's bonus cards from the start record and lays them out on the separate bonus
// sprites. All chairs share one running sprite index, so their sets do not overlap.
void CMrVtMainView::ShowBonusSets()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    const StartRecord& start = data->GetStartRecord();
    int named = 0;
    int next = 0;
    for (int chair = 0; chair < kPlayers; ++chair) {
        std::vector<std::int32_t> ids;
        bool isNamed = false;
        for (const BonusGroup& group : start.bonusGroups) {
            if (group.nChairNO != chair) {
                continue;
            }
            isNamed = true;
            for (const std::int32_t id : group.nCardIDs) {
                // Slots holding -1 are empty and take no sprite.
                if (id != -1) {
                    ids.push_back(id);
                }
            }
        }
        named += isNamed ? 1 : 0;
        for (std::size_t i = 0; i < ids.size(); ++i) {
            CMrVtCard* card = GetBonusCard(next++);
            if (card == nullptr) {
                break;
            }
            card->SetCardId(ids[i]);
            card->SetFaceUp(true);
            card->SetCardState(CCardSprite::kStateOnTable);
            card->SetChair(chair);
            card->SetSeat(ChairToSeat2(chair, 0));
            card->SetGroupSize(static_cast<int>(ids.size()));
            card->SetPositionIndex(static_cast<int>(i));
            card->Refresh();
        }
    }
    // With nothing to show, the choice opens without a delay.
    if (next == 0) {
        SetChoiceRoles();
        StartChoicePhase();
        return;
    }
    ArrangeBonusSets();
    SetBoardBonusCounts(start.nBonus);
    // The display lasts a second per chair with a group plus one more: two such chairs give 3000
    // ms.
    PostLater(static_cast<unsigned>(named + 1) * 1000, kEventBonusShown);
    SetChoiceRoles();
    PlayBonusVoice();
}

void CMrVtMainView::ArrangeBonusSets()
{
    CMrVtGameData* data = GetGameData();
    // The level is raised to at least 1, also when there is no data.
    const int level = data != nullptr ? std::max(data->GetLevel(), 1) : 1;
    for (int chair = 0; chair < kPlayers; ++chair) {
        std::vector<CMrVtCard*> shown;
        for (int i = 0; i < kCards; ++i) {
            CMrVtCard* card = GetBonusCard(i);
            if (card != nullptr && card->GetChair() == chair && card->GetCardState() == CCardSprite::kStateOnTable) {
                shown.push_back(card);
            }
        }
        // The game's order: the "3"s and "4"s stand above the "A"s, as the hand sorts them.
        const auto key = [this, level](CMrVtCard* card) {
            // The order outweighs the suit: order 14 with suit 3 gives 143 and stands before order
            // 13 with suit 4, which gives 134. This relies on suits staying below 10.
            return 10 * CardOrderOf(card->GetCardId(), level) + GetCardSuit(card->GetCardId());
        };
        // Equal keys, as two copies of one card have, keep their sprite order, so a repeated call
        // does not swap them.
        std::stable_sort(shown.begin(), shown.end(), [&](CMrVtCard* a, CMrVtCard* b) { return key(a) > key(b); });
        for (std::size_t i = 0; i < shown.size(); ++i) {
            shown[i]->SetPositionIndex(static_cast<int>(i));
            shown[i]->Refresh();
        }
    }
}

// The counts are indexed by chair and must hold kPlayers entries; the board is looked up by the
// chair's seat.
void CMrVtMainView::SetBoardBonusCounts(const std::int32_t* counts)
{
    for (int chair = 0; chair < kPlayers; ++chair) {
        if (CMrVtPlayerBoard* board = GetGameBoard(ChairToSeat(chair))) {
            board->ShowBombCount(counts[chair]);
        }
    }
}

void CMrVtMainView::OnChoicePhase()
{
    // The bonus sprites are hidden before the choice opens, so they do not lie under its prompt
    // and buttons.
    for (int i = 0; i < kCards; ++i) {
        if (CMrVtCard* card = GetBonusCard(i)) {
            card->SetCardState(CCardSprite::kStateHidden);
            card->Refresh();
        }
    }
    StartChoicePhase();
}

void CMrVtMainView::ShowChoicePrompt()
{
    SpriteObject* prompt = GetChoicePrompt();
    CMrVtGameData* data = GetGameData();
    if (prompt == nullptr || data == nullptr) {
        return;
    }
    // The old animation and picture go before the status check, so a call after the choice has
    // closed still takes the prompt away.
    EndObjectTasks(prompt->GetId());
    prompt->Hide();
    if ((data->GetStatus() & TS_CHOICE_OPEN) == 0) {
        return;
    }
    // The waiting picture is the default. On the own turn, a holder of both gets the solo-or-ask
    // picture and a blinking hint, and another player the open-guard one.
    const char* image = kPromptWaitGuard;
    if (data->GetCurrentChair() == OwnChair()) {
        if (holdsBoth_ != 0) {
            image = kPromptSoloOrAsk;
            if (SpriteObject* hint = GetCardRequestHint()) {
                EndObjectTasks(hint->GetId());
                hint->Show();
                AddBlinkTask(hint, 0.1, 3, 140, 1.0, 0.1, nullptr);
            }
        } else {
            image = kPromptOpenGuard;
        }
    }
    ImageView view;
    GetImage(&view, image, 0);
    prompt->SetImage(&view, true);
    // The prompt starts invisible at the view's centre, so it does not flash at full strength
    // before the fade.
    prompt->SetAlpha(0);
    RECT rect{};
    GetRect(&rect);
    prompt->SetPos(rect.left + RectWidth(rect) / 2, rect.top + RectHeight(rect) / 2);
    prompt->Show();
    // The group runs in stages: the fade to full strength first, then the frame animation.
    BeginTaskGroup();
    AddFadeTask(prompt, 0.1, 1.0, 0, nullptr);
    NextTaskStage();
    AddFrameTask(prompt, 0, -1, 0, 0, nullptr);
    EndTaskGroup();
}

void CMrVtMainView::ShowChoiceButtons()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr || (data->GetStatus() & TS_CHOICE_OPEN) == 0 || IsLookingOn() != 0) {
        return;
    }
    FlashMainWindow();
    // Without both cards the player chooses between the two guard modes; with both, between the
    // two solo modes or asking for a card.
    if (holdsBoth_ == 0) {
        ShowOrHide(GetChoiceButton(kModeOpenGuard), true);
        ShowOrHide(GetChoiceButton(kModeHiddenGuard), true);
        return;
    }
    ShowOrHide(GetChoiceButton(kModeOpenSolo), true);
    ShowOrHide(GetChoiceButton(kModeHiddenSolo), true);
    if (ButtonObject* ask = GetAskForCardButton()) {
        ShowOrHide(ask, true);
        // Asking needs one suitable raised card. The loop below lowers and unmarks the hand, so
        // the button starts disabled to match.
        ask->SetEnabled(false);
    }
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card)) {
            card->SetSelected(false);
            card->SetMarked(false);
            card->Refresh();
        }
    }
}

void CMrVtMainView::HideChoiceButtons()
{
    for (ButtonObject* button :
         {GetChoiceButton(1), GetChoiceButton(2), GetChoiceButton(3), GetChoiceButton(4), GetAskForCardButton()}) {
        ShowOrHide(button, false);
    }
}

// Takes down everything the choice put up, the play clock included. StopPlay and the card request
// call it too, so it also has to work when no choice is open.
void CMrVtMainView::EndChoicePhase()
{
    if (choiceTask_ != 0) {
        EndTask(choiceTask_);
        choiceTask_ = 0;
    }
    choiceOpen_ = 0;
    ShowOrHide(GetCountdown(), false);
    HideChoiceButtons();
    if (SpriteObject* prompt = GetChoicePrompt()) {
        EndObjectTasks(prompt->GetId());
        ShowOrHide(prompt, false);
    }
    ShowOrHide(GetClock(), false);
    ShowOrHide(GetCardRequestHint(), false);
}

// Treats the marked cards as one set. They are lowered if all of them were raised, otherwise all
// are raised: with two of three up, the first click raises the third and the next lowers all
// three.
void CMrVtMainView::OnCardClicked()
{
    std::vector<CMrVtCard*> marked;
    bool allRaised = true;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card) && card->IsMarked()) {
            marked.push_back(card);
            allRaised = allRaised && card->IsSelected();
        }
    }
    for (CMrVtCard* card : marked) {
        if (allRaised) {
            card->Deselect();
        } else {
            card->SelectStamped();
        }
    }
    PlaySoundNamed(kSndHitCard);
    UpdateThrowButton();
    ExplainRefusedPick();
}

// One entry for every change of the raised cards: while the choice is open it judges the ask
// button, otherwise the throw button. An onlooker changes neither.
void CMrVtMainView::UpdateThrowButton()
{
    CMrVtGameData* data = GetGameData();
    if (IsLookingOn() != 0) {
        return;
    }
    if (data == nullptr || (data->GetStatus() & TS_CHOICE_OPEN) == 0) {
        UpdatePlayThrowButton();
        return;
    }
    ButtonObject* ask = GetAskForCardButton();
    if (ask == nullptr) {
        return;
    }
    // Disabled first, so each early return below leaves the button off.
    ask->SetEnabled(false);
    ask->Invalidate();
    std::vector<std::int32_t> raised;
    std::vector<std::int32_t> hand;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (!IsOwnHand(card)) {
            continue;
        }
        hand.push_back(card->GetCardId());
        if (card->IsSelected()) {
            raised.push_back(card->GetCardId());
        }
    }
    for (const std::int32_t id : raised) {
        // The guard card's kind and the "2"s may not be asked for.
        const int value = GetCardValue(id);
        if (value == 2 || (value == 3 && GetCardSuit(id) == 2)) {
            return;
        }
    }
    if (raised.size() != 1) {
        return;
    }
    // Ids 54 apart are the same card of two packs: 5 and 59 both leave 5. A count of 1 is the
    // raised card itself, so the player holds no second copy and may ask for it.
    const int same = static_cast<int>(
        std::count_if(hand.begin(), hand.end(), [&](std::int32_t id) { return id >= 0 && id % 54 == raised[0] % 54; }));
    if (same == 1) {
        ask->SetEnabled(true);
        ask->Invalidate();
    }
}

void CMrVtMainView::OnCardRequestButton()
{
    ButtonObject* ask = GetAskForCardButton();
    // A live button means that UpdateThrowButton has accepted the raised card, so its rules are
    // not repeated here.
    if (IsLookingOn() != 0 || !IsLive(ask)) {
        return;
    }
    IdList raised;
    if (GetSelectedIds(raised) == 0 || raised[0] < 0) {
        return;
    }
    const std::int32_t id = raised[0];
    // The choice closes before the request goes out, so its buttons cannot be pressed a second
    // time.
    EndChoicePhase();
    Relay(GM_ASK_CARD, std::span<const std::int32_t>(&id, 1));
}

// After the base class has set the positions, notes on one card per value how many the hand holds.
// With four 7s at positions 3 to 6, the card at 3 gets 4 and the others 0.
void CMrVtMainView::SortHand(int mode)
{
    CCardMainView::SortHand(mode);
    std::array<int, 16> counts{};
    std::array<CMrVtCard*, 16> first{};
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card == nullptr || card->GetChair() != OwnChair() || card->GetCardState() == CCardSprite::kStateOnTable) {
            continue;
        }
        // The reset comes before the hand check, so a card that has left the hand does not keep an
        // old count.
        card->SetGroupCount(0);
        if (card->GetCardState() != CCardSprite::kStateInHand) {
            continue;
        }
        const int value = GetCardValue(card->GetCardId());
        // Values 1 to 15 serve as indexes into the arrays of 16, where slot 0 stays unused; other
        // values get no count.
        if (value < 1 || value > 15) {
            continue;
        }
        const auto v = static_cast<std::size_t>(value);
        ++counts[v];
        // The lowest position wins, whatever the sprite order, so the count sits on the group's
        // first card.
        if (first[v] == nullptr || card->GetPositionIndex() < first[v]->GetPositionIndex()) {
            first[v] = card;
        }
    }
    for (std::size_t v = 1; v < counts.size(); ++v) {
        if (first[v] != nullptr) {
            first[v]->SetGroupCount(counts[v]);
        }
    }
}
