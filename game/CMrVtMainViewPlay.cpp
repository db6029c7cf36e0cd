// The game's table view in play: the game's rules for the throw check, the throw, the hints and the
// automatic move (a scratch rules table of the game, the class the server plays by); the play
// controls (card presses, the play buttons, the clock with its watchdog, the client's own
// auto-play, the sort toggles, start); and the play itself (its start, throws, passes, the hand
// re-sync, shown hands, the answer to a card-view request).
#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "cardgame/CCardConnection.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardRelayCode.h"
#include "cardgame/CardResourceNames.h"
#include "cardgame/CardTableRect.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/MusicModule.h"
#include "engine/render/ImageView.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/GameFrameLink.h"
#include "framework/shell/ShellResourceNames.h"
#include "framework/shell/ShellUtils.h"
#include "game/CMrVtApp.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtConnection.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/CMrVtTable.h"
#include "game/GameResourceNames.h"
#include "game/MrVtAnnouncements.h"
#include "game/MrVtChatLines.h"
#include "net/ZekLog.h"

namespace {

constexpr int kGuardOrder = 23;
// A standing throw of this order or above (the big jokers) cannot be beaten.
constexpr std::int32_t kUnbeatableOrder = 22;
constexpr int kPassKind = 0x20000000;
// Less than a player takes to see a button's new word and press it again.
constexpr unsigned kUnseenSwitchMs = 500;

// The "2"s, the "3"s and the jokers are never counted as a set of four.
bool IsPlainCard(std::int32_t id)
{
    switch (id % kCardsPerDeck) {
    case 0:
    case 1:
    case 13:
    case 14:
    case 26:
    case 27:
    case 39:
    case 40:
    case 52:
    case 53:
        return false;
    default:
        return true;
    }
}

} // namespace

// --- The rules of the game in the view ---

int CMrVtMainView::CardOrderOf(int id, int level)
{
    return CMrVtTable::GetCardOrder(id, std::max(level, 1), 0);
}

void CMrVtMainView::UpdatePlayThrowButton()
{
    IdList selected;
    selectedCount_ = GetSelectedIds(selected);
    ButtonObject* throwButton = GetThrowButton();
    if (throwButton != nullptr) {
        throwButton->EnableAndNotify(false);
    }
    if (selectedCount_ == 0) {
        lastSelectCommand_ = 0;
        return;
    }
    CMrVtTable rules;
    UniteDetails details;
    details.Clear();
    if (!rules.GetUniteDetails(OwnChair(), selected.data(), selectedCount_, details, UT_PAIR)) {
        return;
    }
    const bool legal = LastThrowChair() == -1 ? rules.SelectBestUnite(details)
                                              : rules.CompareCards(LastThrowUnite(), details.records[0]);
    if (legal && throwButton != nullptr) {
        throwButton->EnableAndNotify(true);
    }
}

void CMrVtMainView::ExplainRefusedPick()
{
    CMrVtGameData* data = GetGameData();
    if (IsLookingOn() != 0 || data == nullptr || (data->GetStatus() & TS_CHOICE_OPEN) != 0 || selectedCount_ == 0 ||
        LastThrowChair() == -1 || IsLive(GetThrowButton()) || !IsLive(GetPassButton())) {
        return;
    }
    IdList ids = EmptyIds();
    if (BeatingFromStart(ids) == 0) {
        ShowPassHint();
    }
}

int CMrVtMainView::ThrowCards(const std::int32_t* ids, int count)
{
    CGameApp* app = ::GetApp();
    const int n = CCardTable::BoundIds(count);
    CMrVtTable rules;
    UniteDetails details;
    details.Clear();
    if (app == nullptr || !rules.GetUniteDetails(OwnChair(), ids, n, details, UT_PAIR)) {
        return 10100;
    }
    // A following throw is checked card by card as the rules check it: the card table's choice of a
    // beating set compares the sets' keys only and would let out a throw the server refuses.
    const bool chosen = LastThrowChair() == -1 ? rules.SelectBestUnite(details)
                                               : rules.CompareCards(LastThrowUnite(), details.records[0]);
    if (!chosen || details.count == 0) {
        return 10100;
    }
    ThrowRecord record;
    record.nUserID = app->GetUserId();
    record.nRoomID = app->GetRoomId();
    record.nTableNO = app->GetTableId();
    record.nChairNO = OwnChair();
    record.nNextChair = PrevChair(OwnChair());
    record.unite = details.records[0];
    CCardConnection* connection = Connection();
    return connection != nullptr ? connection->SendThrow(record) : 10100;
}

int CMrVtMainView::SearchBeating(const std::int32_t* hand, int n, std::int32_t* out, int capacity,
                                 const UniteRecord& last, const UniteRecord& hint, UniteRecord& found)
{
    CMrVtTable rules;
    const int after = hint.nType != 0 ? hint.nKey : 0;
    if (!rules.SearchGroup(hand, n, &last, after, found)) {
        return 0;
    }
    const int count = std::min(CCardTable::BoundIds(found.nCardCount), capacity);
    std::copy(found.nCardIDs, found.nCardIDs + count, out);
    return count;
}

void CMrVtMainView::OnHintButton()
{
    if (LastThrowChair() == -1) {
        return;
    }
    UnselectAll();
    IdList hand;
    const int n = GetHandIds(hand);
    IdList ids = EmptyIds();
    UniteRecord found;
    int count = 0;
    if (lastHint_.nType != 0) {
        count = SearchBeating(hand.data(), n, ids.data(), kIdList, LastThrowUnite(), lastHint_, found);
    }
    if (count == 0) {
        lastHint_.Clear();
        count = SearchBeating(hand.data(), n, ids.data(), kIdList, LastThrowUnite(), lastHint_, found);
    }
    if (count == 0) {
        OnPassButton();
        return;
    }
    lastHint_ = found;
    SelectIds(ids.data(), count);
    UpdateThrowButton();
    PlaySoundNamed(kSndHitCard);
}

void CMrVtMainView::AutoSelectBeating()
{
    if (LastThrowChair() == -1) {
        return;
    }
    UnselectAll();
    IdList ids = EmptyIds();
    const int count = BeatingFromStart(ids);
    if (count == 0) {
        return;
    }
    SelectIds(ids.data(), count);
    UpdateThrowButton();
    PlaySoundNamed(kSndHitCard);
}

int CMrVtMainView::BeatingFromStart(IdList& ids)
{
    IdList hand;
    const int n = GetHandIds(hand);
    UniteRecord none;
    none.Clear();
    UniteRecord found;
    return SearchBeating(hand.data(), n, ids.data(), kIdList, LastThrowUnite(), none, found);
}

namespace {

// The physical cards (id mod 54) the own hand holds four times, the "2"s, "3"s and jokers apart.
std::array<int, kCardsPerDeck> CountPhysical(const std::vector<std::int32_t>& hand)
{
    std::array<int, kCardsPerDeck> counts{};
    for (const std::int32_t id : hand) {
        if (id >= 0 && IsPlainCard(id)) {
            ++counts[static_cast<std::size_t>(id % kCardsPerDeck)];
        }
    }
    return counts;
}

bool InSetOfFour(const std::array<int, kCardsPerDeck>& physical, std::int32_t id)
{
    return id >= 0 && physical[static_cast<std::size_t>(id % kCardsPerDeck)] >= 4;
}

} // namespace

void CMrVtMainView::CountOrders(std::array<int, 30>& counts)
{
    counts.fill(0);
    std::vector<std::int32_t> hand;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card) && card->GetCardId() >= 0) {
            hand.push_back(card->GetCardId());
        }
    }
    const auto physical = CountPhysical(hand);
    const std::int32_t guard = GuardCardId();
    for (const std::int32_t id : hand) {
        if (InSetOfFour(physical, id)) {
            continue;
        }
        const int order = id == guard ? kGuardOrder : CMrVtTable::GetCardOrder(id, 1, 0);
        if (order >= 1 && order < static_cast<int>(counts.size())) {
            ++counts[static_cast<std::size_t>(order)];
        }
    }
}

void CMrVtMainView::SelectOrder(int order)
{
    std::vector<CMrVtCard*> hand;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card) && card->GetCardId() >= 0) {
            hand.push_back(card);
            ids.push_back(card->GetCardId());
        }
    }
    const auto physical = CountPhysical(ids);
    const std::int32_t guard = GuardCardId();
    for (CMrVtCard* card : hand) {
        const std::int32_t id = card->GetCardId();
        if (InSetOfFour(physical, id)) {
            continue;
        }
        const bool take =
            order == kGuardOrder ? id == guard : id != guard && CMrVtTable::GetCardOrder(id, 1, 0) == order;
        if (take) {
            card->SelectStamped();
        }
    }
}

void CMrVtMainView::AutoSelect()
{
    std::array<int, 30> counts{};
    CountOrders(counts);
    for (int order = 3; order < static_cast<int>(counts.size()); ++order) {
        if (counts[static_cast<std::size_t>(order)] > 0) {
            SelectOrder(order);
            return;
        }
    }
    std::vector<CMrVtCard*> hand;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card) && card->GetCardId() >= 0) {
            hand.push_back(card);
            ids.push_back(card->GetCardId());
        }
    }
    const auto physical = CountPhysical(ids);
    int best = -1;
    for (int p = 0; p < kCardsPerDeck; ++p) {
        if (physical[static_cast<std::size_t>(p)] >= 4) {
            best = p;
        }
    }
    if (best < 0) {
        return;
    }
    for (CMrVtCard* card : hand) {
        if (card->GetCardId() % kCardsPerDeck == best) {
            card->SelectStamped();
        }
    }
}

int CMrVtMainView::SelectAllIfOnlyThrees()
{
    std::vector<CMrVtCard*> hand;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card)) {
            if (GetCardValue(card->GetCardId()) != 2) {
                return 0;
            }
            hand.push_back(card);
        }
    }
    if (hand.empty()) {
        return 0;
    }
    for (CMrVtCard* card : hand) {
        card->SelectStamped();
    }
    return 1;
}

std::int32_t CMrVtMainView::GuardCardId()
{
    CMrVtGameData* data = GetGameData();
    return data != nullptr ? data->GetStartRecord().nGuardCardID : -1;
}

// --- Play controls ---

int CMrVtMainView::OnCommand(EventRecord* record)
{
    const std::int32_t code = record->code;
    if ((code == kCmdThrow || code == kCmdPass || code == kCmdHint) && autoPlay_ != 0) {
        OnAutoPlayButton();
    }
    // A press that reaches the button just after the clock switched auto-play on (while the turn's
    // own request held the window, or in the same tick) was made on the button that still read
    // 托管: it asked for what is now on, and ends nothing.
    if (code == kCmdAutoPlay && autoPlay_ != 0 && autoSwitchTime_ != 0 &&
        GetTime() - autoSwitchTime_ < kUnseenSwitchMs) {
        return 1;
    }
    return CCardMainView::OnCommand(record);
}

int CMrVtMainView::OnCardEvent(EventRecord* record)
{
    const std::int32_t code = record->code;
    if (code == kEventTableClick) {
        const auto* input = reinterpret_cast<const InputState*>(record->param2);
        if (input == nullptr || input->pointed == 0) {
            UnselectAll();
            UpdateThrowButton();
        }
        lastHint_.Clear();
        return 1;
    }
    if (code == CCardSprite::kEventRightDown) {
        if (autoPlay_ != 0) {
            OnAutoPlayButton();
        }
        OnThrowButton();
        return 1;
    }
    if (code != CCardSprite::kEventLeftDown) {
        return CCardMainView::OnCardEvent(record);
    }
    if (autoPlay_ != 0) {
        OnAutoPlayButton();
    }
    CCardSprite* card = SpriteOfEvent(record);
    if (card == nullptr || !IsOwnHand(card) || IsLookingOn() != 0) {
        return 0;
    }
    if (card->GetSeat() != 0 || card->GetCardState() != CCardSprite::kStateInHand) {
        dragStart_ = -1;
        return 1;
    }
    dragStart_ = card->GetPositionIndex();
    card->SetMarked(true);
    card->Refresh();
    auto* app = dynamic_cast<CMrVtApp*>(::GetApp());
    CGameData* data = GameData();
    if (!card->IsSelected() && app != nullptr && app->Settings().cardSelect != 0 && data != nullptr &&
        (data->GetStatus() & TS_WAITING_THROW) != 0) {
        SmartSelect(card->GetCardId(), card->GetPositionIndex());
    }
    return 1;
}

void CMrVtMainView::SmartSelect(int id, int index)
{
    const auto group = [](int value) { return value == 2 || value == 3 ? 2 : value; };
    const int value = group(GetCardValue(id));
    std::vector<CMrVtCard*> matching;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (!IsOwnHand(card) || card->GetSeat() != 0 || card->GetCardId() == id) {
            continue;
        }
        if (group(GetCardValue(card->GetCardId())) != value) {
            card->Deselect();
            continue;
        }
        matching.push_back(card);
    }
    if (LastThrowChair() == -1) {
        for (CMrVtCard* card : matching) {
            card->SetMarked(true);
            card->Refresh();
        }
        return;
    }
    const int c = CCardTable::BoundIds(LastThrowUnite().nCardCount);
    int wanted = c - 1;
    const auto markIn = [&](int low, int high) {
        for (CMrVtCard* card : matching) {
            const int at = card->GetPositionIndex();
            if (wanted > 0 && !card->IsMarked() && at >= low && at <= high) {
                card->SetMarked(true);
                card->Refresh();
                --wanted;
            }
        }
    };
    markIn(index - c + 1, index);
    markIn(index, index + c - 1);
    markIn(-1000, 1000);
}

void CMrVtMainView::ShowPlayButtons()
{
    if (!IsOwnTurnToPlay()) {
        return;
    }
    FlashMainWindow();
    ButtonObject* throwButton = GetThrowButton();
    if (throwButton != nullptr) {
        throwButton->Show();
        throwButton->EnableAndNotify(false);
    }
    const bool following = LastThrowChair() != -1;
    for (ButtonObject* button : {GetPassButton(), GetHintButton()}) {
        if (button != nullptr) {
            following ? button->Show() : button->Hide();
        }
    }
    const int onlyThrees = following ? 0 : SelectAllIfOnlyThrees();
    UpdateThrowButton();
    if (!following) {
        ClearThrownSprites(-1);
        for (ButtonObject* button : {GetPassButton(), GetHintButton()}) {
            if (button != nullptr) {
                button->EnableAndNotify(false);
            }
        }
        if (onlyThrees != 0 && IsLive(throwButton)) {
            OnThrowButton();
            return;
        }
    } else {
        for (ButtonObject* button : {GetPassButton(), GetHintButton()}) {
            if (button != nullptr) {
                button->EnableAndNotify(true);
            }
        }
        if (LastThrowUnite().nKey >= kUnbeatableOrder) {
            const EventRecord pass{GetId(), kEventAutoPassBig, 0, 0};
            AddDelayTask(1000, &pass);
        }
    }
    Layout();
}

void CMrVtMainView::MoveClock(int chair, int seconds)
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    ImageNumberObject* clock = GetClock();
    if (app == nullptr || chair < 0 || chair >= kPlayers) {
        return;
    }
    if (clock != nullptr && seconds >= 0) {
        clock->SetValue(seconds);
    }
    const bool playing = data != nullptr && (data->GetStatus() & TS_WAITING_THROW) != 0;
    if (clock != nullptr) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (playing && board != nullptr) {
            POINT at{};
            board->GetThrowAnchor(&at, LastThrowChair() == -1 ? 1 : 0);
            clock->SetPos(at.x, at.y);
        } else {
            clock->SetPos(-1000, -1000);
        }
        clock->Invalidate();
    }
    if (playing && data != nullptr) {
        int at = data->GetCurrentChair();
        for (int step = 0; step < kPlayers && at >= 0 && at < kPlayers && at != chair; ++step) {
            at = PrevChair(at);
            ClearThrownSprites(at);
        }
    }
    if (std::int32_t* seatClock = GetSeatClock(chair)) {
        seatClock[0] = seconds;
    }
    if (data != nullptr) {
        data->SetCurrentChair(chair);
    }
    for (int c = 0; c < kPlayers; ++c) {
        if (CCardPlayerBoard* board = GetBoard(ChairToSeat(c)); board != nullptr && app->IsSeatOccupied(c) != 0) {
            board->SetHighlight(c == chair ? 1 : 0);
        }
    }
}

void CMrVtMainView::OnClockTick()
{
    {
        const std::lock_guard<std::mutex> lock(watchdogLock_);
        watchdogCount_ = 0;
    }
    ImageNumberObject* clock = GetClock();
    if (clock == nullptr || clock->IsShown() == 0) {
        return;
    }
    const int shown = clock->GetValue();
    if (shown > 0) {
        zeroTicks_ = 0;
        clock->AddValue(-1);
        if (autoPlay_ != 0 && IsLookingOn() == 0) {
            AutoPlayTick();
        }
        return;
    }
    ++zeroTicks_;
    CGameData* data = GameData();
    const bool ownTurn = data != nullptr && data->GetCurrentChair() == OwnChair() && IsLookingOn() == 0;
    const bool tenth = zeroTicks_ % 10 == 3;
    if (tenth && ownTurn) {
        SwitchAutoPlayOnByItself();
    } else {
        AutoPlayStep();
    }
    if (tenth && IsLookingOn() == 0) {
        DebugOut("SYSMSG_GAME_CLOCK_STOP\n");
        Relay(CR_CLOCK_OUT, {});
    }
}

void CMrVtMainView::StopClockTimer()
{
    CCardMainView::StopClockTimer();
    SetAutoPlayButton(0);
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->ShowAutoPlay(0);
    }
}

void CMrVtMainView::StopPlay()
{
    StopClockWatchdog();
    EndChoicePhase();
    CCardMainView::StopPlay();
}

void CMrVtMainView::StartClockWatchdog()
{
    StopClockWatchdog();
    if (clockTask_ == 0) {
        return; // no clock runs (a replay): nothing to watch
    }
    const EventRecord tick{GetId(), kEventWatchdog, 0, 0};
    watchdogTask_ = AddRepeatTask(1000, 0, &tick);
}

void CMrVtMainView::StopClockWatchdog()
{
    if (watchdogTask_ != 0) {
        EndTask(watchdogTask_);
        watchdogTask_ = 0;
    }
}

void CMrVtMainView::OnClockWatchdog()
{
    const std::lock_guard<std::mutex> lock(watchdogLock_);
    if (++watchdogCount_ <= 1) {
        return;
    }
    // A clock that missed two seconds is started again.
    watchdogCount_ = 0;
    if (clockTask_ != 0) {
        EndTask(clockTask_);
    }
    const EventRecord tick{GetId(), kEventClockTick, 0, 0};
    clockTask_ = AddRepeatTask(1000, 0, &tick);
}

void CMrVtMainView::AutoPlayTick()
{
    CGameData* data = GameData();
    if (IsLookingOn() != 0 || data == nullptr || data->GetCurrentChair() != OwnChair()) {
        return;
    }
    if (++autoPlayTicks_ >= autoPlayThreshold_) {
        autoPlayTicks_ = 0;
        AutoPlayStep();
    }
}

void CMrVtMainView::AutoPlayStep()
{
    CGameData* data = GameData();
    ButtonObject* throwButton = GetThrowButton();
    if (IsLookingOn() != 0 || data == nullptr || data->GetCurrentChair() != OwnChair() || throwButton == nullptr ||
        throwButton->IsShown() == 0) {
        return;
    }
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card)) {
            card->SelectStamped();
        }
    }
    UpdateThrowButton();
    if (IsLive(throwButton)) {
        OnThrowButton();
    } else if (LastThrowChair() == -1) {
        UnselectAll();
        AutoSelect();
        UpdateThrowButton();
        OnThrowButton();
    } else {
        UnselectAll();
        if (autoPlay_ == 0 || IsPartner(LastThrowChair()) != 0) {
            OnPassButton();
        } else {
            AutoSelectBeating();
            if (CountSelected() > 0 && IsLive(throwButton)) {
                OnThrowButton();
            } else {
                OnPassButton();
            }
        }
    }
    ++clockSteps_;
    if (clockSteps_ >= 2) {
        SwitchAutoPlayOnByItself();
    }
}

void CMrVtMainView::SwitchAutoPlayOnByItself()
{
    if (autoPlay_ != 0) {
        return;
    }
    OnAutoPlayOn(OwnChair());
    autoSwitchTime_ = GetTime();
    // 0 means never.
    if (autoSwitchTime_ == 0) {
        autoSwitchTime_ = 1;
    }
}

void CMrVtMainView::OnAutoPlayButton()
{
    if (autoPlay_ != 0) {
        OnAutoPlayOff(OwnChair());
    } else {
        OnAutoPlayOn(OwnChair());
    }
}

void CMrVtMainView::OnAutoPlayOn(int chair)
{
    if (chair == OwnChair() && IsLookingOn() == 0) {
        SetAutoPlayButton(1);
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowAutoPlay(1);
    }
}

void CMrVtMainView::OnAutoPlayOff(int chair)
{
    if (chair == OwnChair() && IsLookingOn() == 0) {
        autoPlayOffTime_ = GetTime();
        SetAutoPlayButton(0);
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowAutoPlay(0);
    }
}

void CMrVtMainView::SetAutoPlayButton(int on)
{
    autoPlay_ = on != 0 ? 1 : 0;
    CGameApp* app = ::GetApp();
    if (app != nullptr && app->IsReplayMode() == 0 && app->GetGameFrame() != nullptr) {
        app->GetGameFrame()->ShowAutoPlayIndicator(autoPlay_ != 0);
    }
    if (ButtonObject* button = GetAutoPlayButton()) {
        ImageView view;
        // The image's name is the button's word, which its tooltip says too.
        const char* word = autoPlay_ != 0 ? kBtnAutoPlayOff : kBtnAutoPlayOn;
        button->SetImage(GetImage(&view, word, 0), true);
        SetTooltipText(button, word);
        button->Invalidate();
    }
}

namespace {

void ClearRaised(CMrVtMainView& view)
{
    for (int i = 0; i < CMrVtMainView::kCards; ++i) {
        if (CMrVtCard* card = view.GetCard(i)) {
            card->SetSelected(false);
        }
    }
}

} // namespace

void CMrVtMainView::ToggleSortByCount()
{
    lastSelectCommand_ = 0;
    ClearRaised(*this);
    if (sortMode_ == 6) {
        sortMode_ = 5;
    } else if (sortMode_ == 5) {
        sortMode_ = 6;
    } else {
        previousSortMode_ = sortMode_;
        sortMode_ = 6;
    }
    SortHand(sortMode_);
    PlaySoundNamed(kSndSort);
    UpdateThrowButton();
}

void CMrVtMainView::ToggleSortMode3()
{
    ClearRaised(*this);
    CCardMainView::ToggleSortMode3();
    UpdateThrowButton();
}

void CMrVtMainView::ToggleSortBigSmall()
{
    ClearRaised(*this);
    CCardMainView::ToggleSortBigSmall();
    UpdateThrowButton();
}

void CMrVtMainView::OnStartButton()
{
    CGameApp* app = ::GetApp();
    if (ButtonObject* start = GetStartButton()) {
        start->Hide();
        start->Invalidate();
    }
    autoPlayTicks_ = 0;
    CGameData* data = GameData();
    if (data == nullptr || data->IsGameRunning() == 0) {
        ClearTable();
        for (int chair = 0; chair < kPlayers; ++chair) {
            CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
            if (board != nullptr && data != nullptr && data->IsSeatStarted(chair) != 0) {
                board->ShowReady();
            }
        }
    }
    if (SpriteObject* slogan = GetSlogan()) {
        slogan->Hide();
        slogan->Invalidate();
    }
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (app == nullptr || connection == nullptr) {
        return;
    }
    std::string text;
    if (app->IsFlag13Bit6() != 0 && app->IsFlag13Bit7() != 0) {
        if (connection->Request201165(&text) == 0) {
            ShowStartButton();
        }
        return;
    }
    (void)connection->Send201160(&text);
}

void CMrVtMainView::ApplySoundSetting()
{
    auto* app = dynamic_cast<CMrVtApp*>(::GetApp());
    if (app == nullptr) {
        CCardMainView::ApplySoundSetting();
        return;
    }
    const bool effects = app->Settings().soundEffect != 0;
    SetSoundOff(effects ? FALSE : TRUE);
    const bool music = app->Settings().music != 0;
    // The song starts and stops through the effects' switch, so it is on around that step.
    SetSoundOff(FALSE);
    if (music) {
        // A song that plays on goes on where it is: only a silent one is started.
        MusicModule* module = GetMusicModule();
        if (module == nullptr || module->IsChannelActive(0) == 0) {
            PlaySound(kSongDefault, 10000, nullptr);
        }
    } else {
        UnloadSound(kSongDefault);
    }
    SetSoundOff(effects ? FALSE : TRUE);
}

void CMrVtMainView::OnChangeTable()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    if (app->IsFlag13Bit6() != 0) {
        CCardMainView::OnChangeTable();
        ClearTable();
    }
    if (app->IsFlag13Bit1() != 0) {
        RequestTableCheck();
        ClearTable();
        if (ButtonObject* start = GetStartButton()) {
            start->Hide();
        }
    }
}

void CMrVtMainView::RequestHandList()
{
    if (auto* connection = dynamic_cast<CMrVtConnection*>(Connection())) {
        connection->SendHandCheck();
    }
}

void CMrVtMainView::EnableOwnInput()
{
    const bool player = IsLookingOn() == 0;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card == nullptr) {
            continue;
        }
        const bool own = player && card->GetChair() == OwnChair() && card->GetCardState() == CCardSprite::kStateInHand;
        if (card->IsInputEnabled() != own) {
            card->SetInputEnabled(own ? 1 : 0);
        }
    }
}

// --- Play ---

void CMrVtMainView::OnPlayStart()
{
    EndChoicePhase();
    ShowExtraControls(1);
    const bool player = IsLookingOn() == 0;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card == nullptr) {
            continue;
        }
        if (card->GetChair() == OwnChair() && card->GetCardState() == CCardSprite::kStateOnTable) {
            card->SetCardState(CCardSprite::kStateInHand);
            if (player) {
                card->SetSelected(false);
                card->SetMarked(false);
            }
        }
        if (card->GetChair() >= 0) {
            card->SetSeat(ChairToSeat2(card->GetChair(), 0));
        }
        if (card->GetCardId() >= 0) {
            card->SetFaceUp(true);
        }
        card->Refresh();
    }
    for (int seat = 0; seat < GetBoardCount(); ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->HideAvatar();
        }
    }
    if (player) {
        ShowRoleMarks();
        RequestHandList();
    }
    EnableOwnInput();
    clockSteps_ = 0;
    const EventRecord timer{GetId(), kEventPlayStartTimer, 0, 0};
    AddDelayTask(0, &timer);
}

void CMrVtMainView::OnPlayStartTimer()
{
    CMrVtGameData* data = GetGameData();
    ShowGameInfoBox();
    StopClockWatchdog();
    StopClockTimer();
    StartClockTimer();
    StartClockWatchdog();
    if (data != nullptr) {
        MoveClock(data->GetCurrentChair(), data->GetThrowWait());
    }
    if (ImageNumberObject* clock = GetClock(); clock != nullptr && clockTask_ != 0) {
        clock->Show();
        clock->Invalidate();
    }
    ShowPlayButtons();
    PlaySoundNamed(kSndGameStart);
    autoPlayTicks_ = 0;
}

void CMrVtMainView::OnThrow(const ThrowRecord& record)
{
    CMrVtGameData* data = GetGameData();
    const int thrower = record.nChairNO;
    if (data == nullptr || thrower < 0 || thrower >= kPlayers) {
        return;
    }
    const int count = CCardTable::BoundIds(record.unite.nCardCount);
    const std::int32_t guard = GuardCardId();
    const ThrowSounds sounds =
        PlanThrowSounds(thrower, record.nPlace, std::span<const std::int32_t>(record.unite.nCardIDs, count), guard,
                        data->GetStartRecord().nMode, IsFemale(thrower));
    for (const std::string& sound : sounds.sounds) {
        PlaySoundNamed(sound.c_str());
    }
    lastHint_.Clear();
    passCounts_[static_cast<std::size_t>(thrower)] = 0;
    PlayState& play = data->GetTableRecord().play;
    play.nLastThrowChair = thrower == record.nNextChair ? -1 : thrower;
    play.lastThrow = record.unite;
    HidePlayButtons();
    bool guardShown = false;
    int k = 0;
    for (int i = 0; i < count; ++i) {
        const std::int32_t id = record.unite.nCardIDs[i];
        if (id < 0) {
            continue;
        }
        auto* card = dynamic_cast<CMrVtCard*>(FindSpriteByChairId(thrower, id));
        if (card == nullptr) {
            continue;
        }
        card->SetCardId(id);
        card->SetChair(thrower);
        card->SetSeat(ChairToSeat2(thrower, 0));
        card->SetGroupSize(count);
        card->SetPositionIndex(k);
        card->SetCardState(CCardSprite::kStateOnTable);
        card->SetFaceUp(true);
        card->SetSelected(false);
        card->SetMarked(false);
        card->SetMoving(false);
        card->SetGroupCount(k == 0 ? count : 0);
        card->SetInputEnabled(0);
        ++k;
        (void)guardShown;
        if (id == guard && guardRevealed_ == 0) {
            guardRevealed_ = 1;
            guardShown = sounds.guardAnimation;
            OnGuardThrown(thrower, sounds.guardAnimation);
        }
        card->Refresh();
    }
    if (record.nPlace != 0) {
        for (int chair = 0; chair < kPlayers; ++chair) {
            ArrangeChairCards(chair);
        }
        if (CMrVtPlayerBoard* board = GetGameBoard(ChairToSeat(thrower))) {
            board->ShowPlace(record.nPlace);
        }
        OnPlayerFinished(thrower);
    }
    ArrangeChairCards(thrower);
    if (thrower == OwnChair()) {
        SortHand(sortMode_);
    }
    MoveClock(record.nNextChair, record.nSeconds);
    ShowPlayButtons();
}

bool CMrVtMainView::IsFemale(int chair)
{
    CGameApp* app = ::GetApp();
    return app != nullptr && chair >= 0 && chair < kPlayers && app->SeatRecord(chair).gender != 0;
}

void CMrVtMainView::OnGuardThrown(int thrower, bool animation)
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    StartRecord& start = data->GetStartRecord();
    if (animation) {
        if (SpriteObject* sprite = GetGuardAnimation()) {
            RECT rect{};
            GetRect(&rect);
            const SeatPoint at = SeatAnchor(ChairToSeat2(thrower, 0), rect);
            sprite->SetPos(at.x, at.y);
            sprite->Show();
            sprite->Invalidate();
            const EventRecord hide{GetId(), kEventHideGuard, 0, 0};
            AddDelayTask(1500, &hide);
        }
    }
    const RoleMarks roles = OpenGuardRoles(start.nEmperorChair, start.nGuardChair);
    std::copy(roles.begin(), roles.end(), start.nRoles);
    ShowRoleMarks();
    ShowGameInfoBox();
}

void CMrVtMainView::OnPlayerFinished(int chair)
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr || chair < 0 || chair >= kPlayers) {
        return;
    }
    std::int32_t& role = data->GetStartRecord().nRoles[chair];
    if (role == CMrVtPlayerBoard::kRoleUnknown) {
        role = CMrVtPlayerBoard::kRoleRebel;
        ShowRoleMarks();
    }
}

void CMrVtMainView::ShowRoleMarks()
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr) {
        return;
    }
    for (int chair = 0; chair < kPlayers; ++chair) {
        CMrVtPlayerBoard* board = GetGameBoard(ChairToSeat2(chair, 0));
        if (board == nullptr) {
            continue;
        }
        const std::int32_t role = data->GetStartRecord().nRoles[chair];
        board->SetRoleWord(role >= 1 ? 1 : 0, role);
        if (role == 1 || role == 2) {
            board->SetRoyalPlate(1);
            board->DrawNamePlate();
        }
    }
}

void CMrVtMainView::OnPass(const PassRecord& pass)
{
    const int chair = pass.nChairNO;
    if (chair >= 0 && chair < kPlayers) {
        ++passCounts_[static_cast<std::size_t>(chair)];
    }
    auto* app = dynamic_cast<CMrVtApp*>(::GetApp());
    if (app == nullptr || app->Settings().rejectPassSound == 0) {
        PlaySoundNamed(kSndPass);
    }
    HidePlayButtons();
    ShowPassLabel(chair, kPassKind, 0);
    if (pass.nTrickOver != 0) {
        newLead_ = 1;
        if (CardPlayState* state = GetLastThrow()) {
            state->nLastThrowChair = -1;
        }
        ClearThrownSprites(-1);
    }
    MoveClock(pass.nNextChair, pass.nSeconds);
    ShowPlayButtons();
}

void CMrVtMainView::PlayThrowSound(int type, int count)
{
    (void)type, (void)count;
    PlaySoundNamed(kSndThrow);
}

void CMrVtMainView::ShowPassLabel(int chair, int kind, int unused)
{
    (void)unused;
    if (kind != kPassKind) {
        return;
    }
    CCardMainView::ShowPassLabel(chair, kind, 0);
}

void CMrVtMainView::SetChairCards(int chair, const std::int32_t* ids, int count)
{
    const int n = CCardTable::BoundIds(count);
    IdList sorted = EmptyIds();
    std::copy(ids, ids + n, sorted.begin());
    SortIdsByOrder(sorted.data(), n);
    std::vector<CMrVtCard*> hand;
    std::vector<CMrVtCard*> table;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card == nullptr || card->GetChair() != chair) {
            continue;
        }
        if (card->GetCardState() == CCardSprite::kStateInHand) {
            hand.push_back(card);
        } else if (card->GetCardState() == CCardSprite::kStateOnTable) {
            table.push_back(card);
        }
    }
    if (n == 0 || static_cast<int>(hand.size()) != n) {
        return;
    }
    const int seat = ChairToSeat2(chair, 0);
    for (int k = 0; k < n; ++k) {
        CMrVtCard* card = hand[static_cast<std::size_t>(k)];
        card->Reset();
        card->SetChair(chair);
        card->SetSeat(seat);
        card->SetCardState(CCardSprite::kStateInHand);
        card->SetCardId(sorted[static_cast<std::size_t>(k)]);
        card->SetFaceUp(true);
        card->SetGroupSize(n);
        card->SetPositionIndex(k);
        card->SetRevealed(true);
        card->Refresh();
    }
    for (CMrVtCard* card : table) {
        card->SetRevealed(true);
        card->Refresh();
    }
    EnableOwnInput();
}

void CMrVtMainView::OnCardsShown(const CardsShown& cards)
{
    SetChairCards(cards.nChairNO, cards.nCardIDs, cards.nCount);
    ArrangeChairCards(cards.nChairNO);
    CGameApp* app = ::GetApp();
    if (app != nullptr && IsLookingOn() != 0 && cards.nChairNO == OwnChair()) {
        SortHand(sortMode_);
        if (ButtonObject* ask = GetAskCardViewButton()) {
            ask->Hide();
        }
    }
}

void CMrVtMainView::OnCardViewReply(const CardViewReply& reply)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    const auto nameOf = [app](std::int32_t userId) {
        const GamePlayerRecord* player = app->FindPlayer(userId);
        return player != nullptr ? player->Name() : std::string();
    };
    for (const std::string& post :
         CardViewAnswerLine(nameOf(reply.nUserID), reply.nAllow != 0, nameOf(reply.nAskerID))) {
        app->PostChatText(post);
    }
    if (IsLookingOn() == 0 || reply.nChairNO != OwnChair() || reply.nAskerID != app->GetUserId() || reply.nAllow != 0 ||
        IsWatchedHandShown() == 0) {
        return;
    }
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card != nullptr && card->GetChair() == OwnChair() && card->GetCardId() >= 0) {
            card->SetFaceUp(false);
            card->SetCardId(-1);
            card->SetRevealed(false);
            card->Refresh();
        }
    }
}

// --- The hand re-sync ---

void CMrVtMainView::OnHandList(const HandCheckBody& list)
{
    if (IsLookingOn() != 0) {
        return;
    }
    const int own = OwnChair();
    std::array<int, kPlayers> entries{};
    std::array<int, kPlayers> sprites{};
    for (const HandCheckEntry& entry : list.entries) {
        if (entry.holder >= 0 && entry.holder < kPlayers) {
            ++entries[static_cast<std::size_t>(entry.holder)];
        }
    }
    const auto countSprites = [this, &sprites]() {
        sprites.fill(0);
        for (int i = 0; i < kCards; ++i) {
            CMrVtCard* card = GetCard(i);
            if (card != nullptr && card->GetChair() >= 0 && card->GetChair() < kPlayers) {
                ++sprites[static_cast<std::size_t>(card->GetChair())];
            }
        }
    };
    const auto ownSprite = [this, own](std::int32_t id) -> CMrVtCard* {
        for (int i = 0; i < kCards; ++i) {
            CMrVtCard* card = GetCard(i);
            if (card != nullptr && card->GetChair() == own && card->GetCardId() == id) {
                return card;
            }
        }
        return nullptr;
    };
    const auto listed = [&list, own](std::int32_t id) {
        return std::any_of(list.entries.begin(), list.entries.end(),
                           [&](const HandCheckEntry& e) { return e.holder == own && e.id == id; });
    };
    countSprites();
    std::array<int, kPlayers> difference{};
    bool same = true;
    for (int chair = 0; chair < kPlayers; ++chair) {
        const auto c = static_cast<std::size_t>(chair);
        difference[c] = sprites[c] - entries[c];
        same = same && difference[c] == 0;
    }
    for (const HandCheckEntry& entry : list.entries) {
        same = same && (entry.holder != own || ownSprite(entry.id) != nullptr);
    }
    if (same) {
        return;
    }
    ZekLog("check card not same, updata!");
    const int previous = PrevChair(own);
    // The guard mark goes with the guard card, not with the sprite that showed it.
    const std::int32_t guardCard = GetGameData() != nullptr ? GetGameData()->GetStartRecord().nGuardCardID : -1;
    const auto give = [this, guardCard](CMrVtCard* card, int chair, std::int32_t id, bool faceUp) {
        card->SetChair(chair);
        card->SetCardId(id);
        card->SetGuardMark(id != -1 && id == guardCard);
        card->SetSeat(ChairToSeat2(chair, 0));
        card->SetFaceUp(faceUp);
        card->SetCardState(CCardSprite::kStateInHand);
    };
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card != nullptr && card->GetChair() == own && !listed(card->GetCardId())) {
            give(card, previous, -1, false);
        }
    }
    for (const HandCheckEntry& entry : list.entries) {
        if (entry.holder != own || ownSprite(entry.id) != nullptr) {
            continue;
        }
        CMrVtCard* taken = nullptr;
        for (int i = 0; i < kCards && taken == nullptr; ++i) {
            CMrVtCard* card = GetCard(i);
            if (card != nullptr && card->GetChair() == previous && card->GetCardId() == entry.id) {
                taken = card;
            }
        }
        for (int i = 0; i < kCards && taken == nullptr; ++i) {
            CMrVtCard* card = GetCard(i);
            if (card != nullptr && card->GetChair() == previous) {
                taken = card;
            }
        }
        if (taken != nullptr) {
            give(taken, own, entry.id, true);
        }
    }
    // The other chairs are evened out by the counts as they stand now: the counts taken before the
    // own hand was mended would undo that mending.
    countSprites();
    const auto o = static_cast<std::size_t>(own);
    if (sprites[o] != entries[o]) {
        ZekLog("check card not same, updata err [%d--%d]!", sprites[o], entries[o]);
        RefreshAfterResync();
        return;
    }
    for (int chair = 0; chair < kPlayers; ++chair) {
        const auto c = static_cast<std::size_t>(chair);
        difference[c] = sprites[c] - entries[c];
    }
    for (int from = 0; from < kPlayers; ++from) {
        for (int to = 0; to < kPlayers; ++to) {
            auto& surplus = difference[static_cast<std::size_t>(from)];
            auto& deficit = difference[static_cast<std::size_t>(to)];
            while (surplus > 0 && deficit < 0) {
                CMrVtCard* moved = nullptr;
                for (int pass = 0; pass < 2 && moved == nullptr; ++pass) {
                    for (int i = 0; i < kCards && moved == nullptr; ++i) {
                        CMrVtCard* card = GetCard(i);
                        if (card != nullptr && card->GetChair() == from && (pass == 1 || card->GetCardId() == -1)) {
                            moved = card;
                        }
                    }
                }
                if (moved == nullptr) {
                    break;
                }
                moved->SetChair(to);
                moved->SetSeat(ChairToSeat2(to, 0));
                moved->SetCardState(CCardSprite::kStateInHand);
                --surplus;
                ++deficit;
            }
        }
    }
    RefreshAfterResync();
}

void CMrVtMainView::RefreshAfterResync()
{
    for (int chair = 0; chair < kPlayers; ++chair) {
        ArrangeChairCards(chair);
    }
    SortHand(sortMode_);
    EnableOwnInput();
}
