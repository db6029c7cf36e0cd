// The game's table view's play controls: card presses, the play buttons, the clock with its
// watchdog, the client's own auto-play, the sort toggles, start, the sound setting and the change
// of table.
#include <mutex>
#include <string>
#include <vector>

#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardRelayCode.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/MusicModule.h"
#include "engine/render/ImageView.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/GameFrameLink.h"
#include "framework/shell/ShellUtils.h"
#include "game/CMrVtApp.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtConnection.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtTable.h"
#include "game/GameResourceNames.h"

namespace {

// A standing throw of this order or above (the big jokers) cannot be beaten.
constexpr std::int32_t kUnbeatableOrder = 22;
// Less than a player takes to see a button's new word and press it again.
constexpr unsigned kUnseenSwitchMs = 500;

} // namespace

// While auto-play is on, a throw, pass or hint press first ends it, so the player's own choice is
// what the base class then carries out.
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
        // Returning 1 drops the press. With the switch at 10000, a press at 10400 is dropped,
        // while one at 10500 goes on to the base class.
        return 1;
    }
    return CCardMainView::OnCommand(record);
}

// Sorts mouse input into three cases: a click on the table, a right press as a shortcut for
// throwing, and a left press that marks a card. Other codes go to the base class.
int CMrVtMainView::OnCardEvent(EventRecord* record)
{
    const std::int32_t code = record->code;
    if (code == kEventTableClick) {
        const auto* input = reinterpret_cast<const InputState*>(record->param2);
        // Raised cards are lowered when nothing was pointed at or no input state came along. The
        // remembered hint is forgotten on either path.
        if (input == nullptr || input->pointed == 0) {
            UnselectAll();
            UpdateThrowButton();
        }
        lastHint_.Clear();
        return 1;
    }
    // This path calls OnThrowButton directly and so bypasses OnCommand, which is why it has to end
    // auto-play itself.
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
    // This comes before the ownership check, so a left press on a card that is not the player's
    // own ends auto-play as well.
    if (autoPlay_ != 0) {
        OnAutoPlayButton();
    }
    CCardSprite* card = SpriteOfEvent(record);
    if (card == nullptr || !IsOwnHand(card) || IsLookingOn() != 0) {
        return 0;
    }
    // A card that is not at seat 0 or has left the hand starts no drag; -1 records that no start
    // position exists.
    if (card->GetSeat() != 0 || card->GetCardState() != CCardSprite::kStateInHand) {
        dragStart_ = -1;
        return 1;
    }
    dragStart_ = card->GetPositionIndex();
    // Pressing just marks the card. Raising or lowering it is left to OnCardClicked, which treats
    // the marked cards as one set.
    card->SetMarked(true);
    card->Refresh();
    auto* app = dynamic_cast<CMrVtApp*>(::GetApp());
    CGameData* data = GameData();
    // The other cards are picked along when the pressed card is still down, the setting asks for
    // it and the status has a throw pending. Pressing a raised card leaves the rest of the hand
    // alone.
    if (!card->IsSelected() && app != nullptr && app->Settings().cardSelect != 0 && data != nullptr &&
        (data->GetStatus() & TS_WAITING_THROW) != 0) {
        SmartSelect(card->GetCardId(), card->GetPositionIndex());
    }
    return 1;
}

// Extends the press on one card to its equals: hand cards of another value are lowered, those of
// the same value are marked. The pressed card is left out of the list by its id, since OnCardEvent
// has marked it already.
void CMrVtMainView::SmartSelect(int id, int index)
{
    // Values 2 and 3 count as one group, so pressing a 3 gathers the 2s too.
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
    // When leading there is no size to match, so the complete group is marked.
    if (LastThrowChair() == -1) {
        for (CMrVtCard* card : matching) {
            card->SetMarked(true);
            card->Refresh();
        }
        return;
    }
    // When following, the pick should reach the size of the last throw. The pressed card is one of
    // them, so c = 3 leaves two to find, and c = 1 leaves none.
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
    // Nearby cards are preferred: with c = 3 and the press at index 7, first indexes 5 to 7 are
    // searched, then 7 to 9, then the whole hand. The windows overlap, so markIn skips marked
    // cards to count none twice.
    markIn(index - c + 1, index);
    markIn(index, index + c - 1);
    markIn(-1000, 1000);
}

void CMrVtMainView::ShowPlayButtons()
{
    // The game's status says whether cards are being played: a turn that a late notice or task
    // names after the round's result is none, though its chair stays current until the next round.
    if (!IsOwnTurnToPlay() || !IsCardPlayOn()) {
        return;
    }
    FlashMainWindow();
    ButtonObject* throwButton = GetThrowButton();
    if (throwButton != nullptr) {
        throwButton->Show();
        // The button starts disabled; UpdateThrowButton below enables it if the raised cards allow
        // a throw.
        throwButton->EnableAndNotify(false);
    }
    const bool following = LastThrowChair() != -1;
    for (ButtonObject* button : {GetPassButton(), GetHintButton()}) {
        if (button != nullptr) {
            following ? button->Show() : button->Hide();
        }
    }
    // This has to run before UpdateThrowButton, which judges the cards it raises. A follower's
    // hand is not touched.
    const int onlyThrees = following ? 0 : SelectAllIfOnlyThrees();
    UpdateThrowButton();
    if (!following) {
        ClearThrownSprites(-1);
        for (ButtonObject* button : {GetPassButton(), GetHintButton()}) {
            if (button != nullptr) {
                button->EnableAndNotify(false);
            }
        }
        // If that selection makes a valid throw, it is played at once, without waiting for a
        // press.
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
        // A last throw with key 22 or more leaves nothing to choose, so an automatic pass is
        // queued for a second later; key 21 queues none. Pass and hint are already enabled during
        // that second.
        if (LastThrowUnite().nKey >= kUnbeatableOrder) {
            const EventRecord pass{GetId(), kEventAutoPassBig, 0, 0};
            AddDelayTask(1000, &pass);
        }
    }
    Layout();
}

// Hands the turn to a chair: the clock gets its value and place, the table is cleared up to that
// chair, and the chair becomes current. A chair outside 0 to kPlayers - 1 changes nothing.
void CMrVtMainView::MoveClock(int chair, int seconds)
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    ImageNumberObject* clock = GetClock();
    if (app == nullptr || chair < 0 || chair >= kPlayers) {
        return;
    }
    // Negative seconds leave the displayed number as it is, though the seat's own clock below
    // still stores them.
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
            // Outside play the clock is parked off the view instead of being hidden, because
            // OnClockTick stops counting for a hidden clock.
            clock->SetPos(-1000, -1000);
        }
        clock->Invalidate();
    }
    if (playing && data != nullptr) {
        // Walks from the old current chair to the new one and clears the throws of the chairs
        // passed, the new one included. A skipped chair is thus cleared too, and an unchanged
        // chair clears nothing. It must run before SetCurrentChair, which overwrites the starting
        // point.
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
    // Every occupied seat is visited, so the highlight leaves the previous chair in the same pass
    // that gives it to the new one.
    for (int c = 0; c < kPlayers; ++c) {
        if (CCardPlayerBoard* board = GetBoard(ChairToSeat(c)); board != nullptr && app->IsSeatOccupied(c) != 0) {
            board->SetHighlight(c == chair ? 1 : 0);
        }
    }
}

// Runs once a second. Above zero it counts down and lets auto-play act; at zero it plays for the
// own player and reports the stopped clock at intervals.
void CMrVtMainView::OnClockTick()
{
    {
        // The reset comes before the early return, so ticks of a hidden clock also tell the
        // watchdog that the timer is alive.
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
    // True on zero ticks 3, 13, 23 and so on, which spaces the reports ten seconds apart.
    const bool tenth = zeroTicks_ % 10 == 3;
    // On the own turn, the third tick at zero turns auto-play on in place of a step. The other
    // ticks try AutoPlayStep, which checks the turn itself.
    if (tenth && ownTurn) {
        SwitchAutoPlayOnByItself();
    } else {
        AutoPlayStep();
    }
    // The report does not depend on whose turn it is: each seated player's client sends it, an
    // onlooker's does not.
    if (tenth && IsLookingOn() == 0) {
        DebugOut("SYSMSG_GAME_CLOCK_STOP\n");
        Relay(CR_CLOCK_OUT, {});
    }
}

// Auto-play lasts no longer than the clock that drives it, so the flag, the button and the mark on
// the own board are reset together.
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
    // The watchdog goes first: left running, it would create a new clock task after two missed
    // seconds.
    StopClockWatchdog();
    EndChoicePhase();
    CCardMainView::StopPlay();
}

void CMrVtMainView::StartClockWatchdog()
{
    // Ending the old task first keeps a repeated start from leaving two watchdogs, which would
    // count twice as fast.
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
    // OnClockTick sets the count back to 0. Without a tick it goes to 1, which is tolerated, and
    // then to 2, which restarts the clock.
    if (++watchdogCount_ <= 1) {
        return;
    }
    // A clock that missed two seconds is started again.
    watchdogCount_ = 0;
    if (clockTask_ != 0) {
        EndTask(clockTask_);
    }
    const EventRecord tick{GetId(), kEventClockTick, 0, 0};
    // The new handle replaces the old one, so a later stop ends the task that is really running.
    clockTask_ = AddRepeatTask(1000, 0, &tick);
}

// Holds auto-play back to a set pace: with a threshold of 2 it acts on every second tick of the
// own turn. Ticks in other players' turns are not counted.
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

// Makes one move for the player, both under auto-play and when the clock has run out. A hidden
// throw button means that no move is due.
void CMrVtMainView::AutoPlayStep()
{
    CGameData* data = GameData();
    ButtonObject* throwButton = GetThrowButton();
    if (IsLookingOn() != 0 || data == nullptr || data->GetCurrentChair() != OwnChair() || throwButton == nullptr ||
        throwButton->IsShown() == 0) {
        return;
    }
    // The complete hand is raised first: if it forms a valid throw, it goes out in one move.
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
        // A leader may not pass, so the trial selection is dropped and AutoSelect picks something
        // to throw.
        UnselectAll();
        AutoSelect();
        UpdateThrowButton();
        OnThrowButton();
    } else {
        UnselectAll();
        // A player who merely ran out of time passes instead of spending cards, and auto-play does
        // not beat its partner's throw.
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
    // The second step made for the player turns auto-play on, so an absent player does not use up
    // the full clock each turn.
    ++clockSteps_;
    if (clockSteps_ >= 2) {
        SwitchAutoPlayOnByItself();
    }
}

// Unlike the button, this stamps the time of the switch, which OnCommand needs to recognise a
// press made on the old word.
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

// Serves every chair: the mark appears on whichever board belongs to it, while the flag and button
// change for the own chair alone.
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
    // A replay leaves the game frame's indicator untouched.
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

// Lowers the cards in all sprites, not just the own hand, before the hand is sorted anew.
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
    // Modes 5 and 6 alternate. Coming from mode 3, the first press saves 3 in previousSortMode_
    // and sets 6, the next sets 5, then 6 again; the saved mode stays 3.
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
    // The raised cards were lowered above, so the throw button has to be judged again.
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
    // Missing game data counts as no running game: the table is cleared, but no seat can be shown
    // as ready.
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
        // A result of 0 brings the start button back, so the player can try again.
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
        // Without a music module there is no channel to ask, so the song is started.
        if (module == nullptr || module->IsChannelActive(0) == 0) {
            PlaySound(kSongDefault, 10000, nullptr);
        }
    } else {
        UnloadSound(kSongDefault);
    }
    // Puts the effects' switch back. With effects off and music on, the sound is thus on just
    // while the song starts.
    SetSoundOff(effects ? FALSE : TRUE);
}

void CMrVtMainView::OnChangeTable()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    // The two flags are tested independently, so with both set both blocks run in this order.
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

// Lets the mouse reach just the own cards still in hand; for an onlooker that is none. It is
// applied when a deal ends, since the sprites' chairs are known by then.
void CMrVtMainView::EnableOwnInput()
{
    const bool player = IsLookingOn() == 0;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card == nullptr) {
            continue;
        }
        const bool own = player && card->GetChair() == OwnChair() && card->GetCardState() == CCardSprite::kStateInHand;
        // Cards already in the right state are skipped.
        if (card->IsInputEnabled() != own) {
            card->SetInputEnabled(own ? 1 : 0);
        }
    }
}
