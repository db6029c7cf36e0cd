// CCardMainView: the button commands and the moves: hints, throw, pass and the automatic move.
#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CCardTable.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardHintSearch.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameData.h"
#include "framework/shell/ShellUtils.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"

// --- Commands and moves ---

int CCardMainView::OnCommand(EventRecord* record)
{
    // Each command maps to one handler, and the result is 1 even for a code that is not known
    // here.
    const std::int32_t command = record->code;
    switch (command) {
    case kCmdThrow:
        OnThrowButton();
        break;
    case kCmdPass:
        OnPassButton();
        break;
    case kCmdHint:
        OnHintButton();
        break;
    case kCmdSingles:
        SelectSingles(command);
        break;
    case kCmdPairs:
        SelectPairs(command);
        break;
    case kCmdTriples:
        SelectTriples(command);
        break;
    case kCmdSortBig:
        ToggleSortBigSmall();
        break;
    case kCmdBombs:
        SelectBombs(command);
        break;
    case kCmdSortType:
        ToggleSortByCount();
        break;
    case kCmdSortMode3:
        ToggleSortMode3();
        break;
    case kCmdAskCardView:
    case kCmdAskCardView2:
        OnAskCardView();
        break;
    case kCmdCheckResult:
        ToggleResultBox();
        break;
    case kCmdSettlementClosed:
        OnSettlementClosed();
        break;
    case kCmdNextRound:
        OnNextRound();
        break;
    case kCmdAutoPlay:
        OnAutoPlayButton();
        break;
    case kCmdCloseWindow:
        if (CGameApp* app = ::GetApp()) {
            (void)PostMessage(app->GetMainWindow(), WM_CLOSE, 0, 0);
        }
        break;
    case kCmdChoose1:
    case kCmdChoose2:
    case kCmdChoose3:
        // The number sent is worked out from the code, so the three choice codes must stay
        // consecutive and in this order: kCmdChoose2 sends 0 and 2.
        SendChoice(0, command - kCmdChoose1 + 1);
        break;
    case kCmdChooseOther:
        SendChoice(1, 0);
        break;
    default:
        break;
    }
    return 1;
}

int CCardMainView::OnPassEvent(EventRecord* record)
{
    (void)record;
    // The handler checks the pass button again, so an event that arrives once that button is no
    // longer live sends nothing.
    OnPassButton();
    return 1;
}

void CCardMainView::OnHintButton()
{
    // Hints need a throw to beat. A player who leads gets none, and his selection is kept.
    if (LastThrowChair() == -1) {
        return;
    }
    UnselectAll();
    // The first proposals are those that use up whole values. Only when NextHint has no more of
    // them does the search below offer moves that break up a group.
    if (NextHint() != 0) {
        return;
    }
    IdList hand;
    const int n = GetHandIds(hand);
    IdList found = EmptyIds();
    UniteRecord result = lastHint_;
    bool ok = false;
    // A type of 0 means that this second stage has not begun. Otherwise the search goes on from
    // the last proposal, so each press gives the next one.
    if (lastHint_.nType != 0) {
        ok = SearchHintA(hand.data(), n, found.data(), kIdList, lastHint_, result, kFullUniteMask, 1) != 0;
        if (ok) {
            lastHint_ = result;
            SelectIds(found.data(), kIdList);
            UpdateThrowButton();
            PlaySoundNamed(kSndHitCard);
            return;
        }
        // The cycle is done: start over with the whole-value proposals, then from the last throw.
        lastWholeHint_.Clear();
        if (NextHint() != 0) {
            // With the whole-value round started again, the second stage must later begin from the
            // last throw too and not from where it ended.
            lastHint_.Clear();
            return;
        }
    }
    found = EmptyIds();
    ok = SearchHintA(hand.data(), n, found.data(), kIdList, LastThrowUnite(), result, kFullUniteMask, 1) != 0;
    if (ok) {
        lastHint_ = result;
        SelectIds(found.data(), kIdList);
        UpdateThrowButton();
        PlaySoundNamed(kSndHitCard);
        return;
    }
    // Not even a search from the last throw found a move, so the hint turns into a pass.
    OnPassButton();
}

int CCardMainView::NextHint()
{
    IdList hand;
    const int n = GetHandIds(hand);
    const ValueCount counts = CountValues(hand.data(), n);
    // The search continues after the last whole-value proposal, or starts at the throw to beat if
    // there was none. The guard limits the number of steps, whatever the search returns.
    UniteRecord previous = lastWholeHint_.nType != 0 ? lastWholeHint_ : LastThrowUnite();
    for (int guard = 0; guard < 4096; ++guard) {
        IdList found = EmptyIds();
        UniteRecord result;
        if (SearchHintA(hand.data(), n, found.data(), kIdList, previous, result, kFullUniteMask, 1) == 0) {
            return 0;
        }
        const ValueCount used = CountValues(found.data(), result.nCardCount);
        bool whole = true;
        // A proposal counts as whole if it takes all cards of each value it uses. From 7 7 7 9 9,
        // a pair of sevens uses two of three and is passed over, while the pair of nines uses both
        // and is accepted.
        for (std::size_t v = 1; v < 16; ++v) {
            if (used[v] != 0 && used[v] != counts[v]) {
                whole = false;
                break;
            }
        }
        if (whole) {
            lastWholeHint_ = result;
            SelectIds(found.data(), kIdList);
            UpdateThrowButton();
            PlaySoundNamed(kSndHitCard);
            return 1;
        }
        // A result equal to its starting point means the search no longer advances, and going on
        // would only repeat it.
        if (result == previous) {
            return 0;
        }
        previous = result;
    }
    return 0;
}

void CCardMainView::AutoSelectBeating()
{
    if (LastThrowChair() == -1) {
        return;
    }
    // The old selection is dropped first, because AutoPlayStep decides by the number of cards
    // selected after this call.
    UnselectAll();
    IdList hand;
    const int n = GetHandIds(hand);
    const ValueCount counts = CountValues(hand.data(), n);
    UniteRecord previous = LastThrowUnite();
    for (int guard = 0; guard < 4096; ++guard) {
        IdList found = EmptyIds();
        UniteRecord result;
        // The search is tried with a last argument of 0 and only after a failure with 1. The id
        // list is emptied in between, so nothing left by the first try mixes with the second.
        if (SearchHintA(hand.data(), n, found.data(), kIdList, previous, result, kFullUniteMask, 0) == 0) {
            found = EmptyIds();
            if (SearchHintA(hand.data(), n, found.data(), kIdList, previous, result, kFullUniteMask, 1) == 0) {
                break;
            }
        }
        const ValueCount used = CountValues(found.data(), result.nCardCount);
        bool whole = true;
        for (std::size_t v = 1; v < 16; ++v) {
            if (used[v] != 0 && used[v] != counts[v]) {
                whole = false;
                break;
            }
        }
        if (whole) {
            SelectIds(found.data(), kIdList);
            UpdateThrowButton();
            return;
        }
        if (result == previous) {
            break;
        }
        previous = result;
    }
    // No move keeps the values whole, so the search starts again from the last throw and takes the
    // first answer, even if it splits a group. If this fails too, nothing is selected, which
    // AutoPlayStep takes as a pass.
    IdList found = EmptyIds();
    UniteRecord result = lastHint_;
    if (SearchHintA(hand.data(), n, found.data(), kIdList, LastThrowUnite(), result, kFullUniteMask, 0) != 0 ||
        SearchHintA(hand.data(), n, found.data(), kIdList, LastThrowUnite(), result, kFullUniteMask, 1) != 0) {
        lastHint_ = result;
        SelectIds(found.data(), kIdList);
    }
    UpdateThrowButton();
}

void CCardMainView::StopPlay()
{
    CGameView::StopPlay();
    // The clock is stopped and the buttons are hidden, so no move can be started from a table that
    // is no longer served.
    StopClockTimer();
    HidePlayButtons();
    // No one's turn runs any more: no board stays lit as if it did.
    for (int seat = 0; seat < boardCount_; ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->SetHighlight(0);
        }
    }
    // Auto-play would only ask a server that is gone.
    if (ButtonObject* autoPlay = GetAutoPlayButton()) {
        autoPlay->Hide();
        autoPlay->Invalidate();
    }
}

void CCardMainView::HidePlayButtons()
{
    // Hiding alone leaves the drawn button on the screen until something else is drawn over it.
    for (ButtonObject* button : {GetPassButton(), GetThrowButton(), GetHintButton()}) {
        if (button != nullptr) {
            button->Hide();
            button->Invalidate();
        }
    }
}

void CCardMainView::ShowPassHint()
{
    SpriteObject* prompt = GetPassPrompt();
    if (prompt == nullptr) {
        return;
    }
    // The prompt is a sprite that is used again, so it goes back to its first frame before each
    // run.
    prompt->SetFrame(0);
    prompt->Show();
    const EventRecord hide{prompt->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0};
    AddFrameTask(prompt, 0, 1, 0, 0, &hide);
}

bool CCardMainView::IsOwnTurnToPlay()
{
    CCardApp* app = GetApp();
    CGameData* data = GameData();
    // An onlooker or a replay can have the current chair equal to the own one, yet may not play,
    // so both are ruled out before the chairs are compared.
    return app != nullptr && app->IsReplayMode() == 0 && IsLookingOn() == 0 && data != nullptr &&
           data->GetCurrentChair() == OwnChair();
}

bool CCardMainView::IsCardPlayOn()
{
    CGameData* data = GameData();
    // Only this one status bit is tested, so other bits that are set beside it make no difference.
    return data != nullptr && (data->GetStatus() & TS_WAITING_THROW) != 0;
}

void CCardMainView::ShowPlayButtons()
{
    if (!IsOwnTurnToPlay()) {
        return;
    }
    FlashMainWindow();
    // A last thrower of -1 means a new trick. That decides between a free lead and having to beat
    // something.
    const bool following = LastThrowChair() != -1;
    if (ButtonObject* throwButton = GetThrowButton()) {
        throwButton->Show();
        // The throw button starts disabled, and UpdateThrowButton below settles its state from the
        // cards already selected.
        throwButton->EnableAndNotify(false);
    }
    for (ButtonObject* button : {GetPassButton(), GetHintButton()}) {
        ShowOrHide(button, following);
    }
    UpdateThrowButton();
    if (!following) {
        // A new trick begins with an empty table. Pass and hint have no use for the leader, so
        // they are hidden above and disabled here.
        ClearThrownSprites(-1);
        for (ButtonObject* button : {GetPassButton(), GetHintButton()}) {
            if (button != nullptr) {
                button->EnableAndNotify(false);
            }
        }
        return;
    }
    IdList hand;
    const int n = GetHandIds(hand);
    IdList found = EmptyIds();
    UniteRecord result = lastHint_;
    const UniteRecord last = LastThrowUnite();
    // This search only asks whether any move exists. Nothing is selected from it, and its result
    // is dropped.
    if (SearchHintA(hand.data(), n, found.data(), kIdList, last, result, kFullUniteMask, 1) == 0) {
        const bool bigJoker = last.nType == 0x1 && last.nCardCount >= 1 && GetCardValue(last.nCardIDs[0]) == 15;
        // The automatic pass is kept for hands of at most three cards that are too short for the
        // throw or face a single card of value 15. Two cards against five pass by themselves after
        // a delay of 1000, while five cards against six only bring up the prompt.
        if (n <= 3 && (n < last.nCardCount || bigJoker)) {
            const EventRecord pass{GetId(), kEventAutoPass, 0, 0};
            AddDelayTask(1000, &pass);
        } else {
            ShowPassHint();
        }
    }
    // The saved hints belong to an earlier throw. Kept, they would make the hint button go on from
    // a move that is no longer the one to beat.
    lastHint_.Clear();
    lastWholeHint_.Clear();
    for (ButtonObject* button : {GetPassButton(), GetHintButton()}) {
        if (button != nullptr) {
            button->EnableAndNotify(true);
        }
    }
}

void CCardMainView::OnThrowButton()
{
    if (IsLookingOn() != 0 || !IsLive(GetThrowButton())) {
        return;
    }
    IdList ids = EmptyIds();
    int n = 0;
    // The loop also stops at kIdList cards, the room in ids, so a larger selection cannot write
    // past it.
    for (std::size_t i = 0; i < spriteIds_.size() && n < kIdList; ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && sprite->IsSelected()) {
            ids[static_cast<std::size_t>(n++)] = sprite->GetCardId();
        }
    }
    if (n == 0) {
        return;
    }
    // The buttons go before the move is sent, so a second click on the way does not find a throw
    // button on the screen.
    HidePlayButtons();
    ThrowCards(ids.data(), n);
}

int CCardMainView::ThrowCards(const std::int32_t* ids, int count)
{
    CGameApp* app = ::GetApp();
    const int n = CCardTable::BoundIds(count);
    auto table = ScratchTable();
    UniteDetails details;
    details.Clear();
    // The table works out which combinations the chosen cards can stand for. If there is none,
    // nothing is sent and the caller gets kRequestFailed.
    if (app == nullptr || !table->GetUniteDetails(OwnChair(), ids, n, details, kFullUniteMask)) {
        return CCardConnection::kRequestFailed;
    }
    // The same cards may be read in more than one way. A leader takes the best reading, and a
    // follower takes one that beats the last throw. The chosen reading is then taken from the
    // first record.
    const bool chosen =
        LastThrowChair() == -1 ? table->SelectBestUnite(details) : table->SelectBeatingUnite(LastThrowUnite(), details);
    if (!chosen || details.count == 0) {
        return CCardConnection::kRequestFailed;
    }
    ThrowRecord record;
    record.nUserID = app->GetUserId();
    record.nRoomID = app->GetRoomId();
    record.nTableNO = app->GetTableId();
    record.nChairNO = app->GetSeatNo();
    // The turn passes to PrevChair, the same direction in which MoveClock walks the table.
    record.nNextChair = PrevChair(app->GetSeatNo());
    record.unite = details.records[0];
    CCardConnection* connection = Connection();
    return connection != nullptr ? connection->SendThrow(record) : CCardConnection::kRequestFailed;
}

void CCardMainView::OnPassButton()
{
    CGameApp* app = ::GetApp();
    // ShowPlayButtons enables the pass button only if there is a throw to follow, so this check
    // also keeps a leader from passing.
    if (app == nullptr || IsLookingOn() != 0 || !IsLive(GetPassButton())) {
        return;
    }
    HidePlayButtons();
    // Cards picked for a throw go back before the pass, so they do not stay raised for the next
    // turn.
    UnselectAll();
    PassRecord pass;
    pass.nUserID = app->GetUserId();
    pass.nRoomID = app->GetRoomId();
    pass.nChairNO = app->GetSeatNo();
    pass.nTableNO = app->GetTableId();
    pass.nNextChair = LastThrowChair();
    pass.nTrickOver = 0;
    if (CCardConnection* connection = Connection()) {
        (void)connection->SendPass(pass);
    }
}

void CCardMainView::SendChoice(std::int32_t a, std::int32_t b)
{
    if (CCardConnection* connection = Connection()) {
        (void)connection->SendChoice(a, b);
    }
}

void CCardMainView::AutoSelect()
{
    IdList hand;
    // The ids are sorted from high to low, so the last one belongs to the lowest value in the
    // hand.
    const int n = SortIdsByOrder(hand.data(), GetHandIds(hand));
    if (n == 0) {
        return;
    }
    const int lowest = GetCardValue(hand[static_cast<std::size_t>(n - 1)]);
    ValueCount counts{};
    CountHandValues(counts);
    // Up to three cards of the lowest value are led together: a hand ending in 4 4 leads the pair.
    // Four or more are held back, and the loop below tries the group sizes from 1 upwards instead.
    // The range check protects the index into counts.
    if (lowest > 0 && lowest < 16 && counts[static_cast<std::size_t>(lowest)] <= 3) {
        SelectValue(lowest);
        return;
    }
    for (int count = 1; count <= 8; ++count) {
        if (SelectLowestOfCount(count) > 0) {
            return;
        }
    }
}

void CCardMainView::AutoPlayStep()
{
    CGameData* data = GameData();
    ButtonObject* throwButton = GetThrowButton();
    // A hidden throw button means the move has already been made, so repeated steps in the same
    // turn send nothing more.
    if (IsLookingOn() != 0 || data == nullptr || data->GetCurrentChair() != OwnChair() || throwButton == nullptr ||
        throwButton->IsShown() == 0) {
        return;
    }
    if (LastThrowChair() == -1) {
        UnselectAll();
        AutoSelect();
        UpdateThrowButton();
        OnThrowButton();
    } else {
        UnselectAll();
        // The hints are cleared so that the search starts from the throw now on the table.
        lastHint_.Clear();
        lastWholeHint_.Clear();
        AutoSelectBeating();
        const int selected = CountSelected();
        IdList hand;
        const int handCount = GetHandIds(hand);
        // The order of these tests matters. A move that empties the hand is thrown even over a
        // partner: three selected of three goes out, while three of ten against a partner's throw
        // becomes a pass.
        if (selected == 0) {
            OnPassButton();
        } else if (selected == handCount) {
            OnThrowButton();
        } else if (IsPartner(LastThrowChair()) != 0) {
            OnPassButton();
        } else {
            OnThrowButton();
        }
    }
    // A step taken while auto-play is off runs the button's handler afterwards, once the move
    // itself is done.
    if (autoPlay_ == 0) {
        OnAutoPlayButton();
    }
}
