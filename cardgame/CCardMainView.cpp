// CCardMainView: the plain lookups, chairs and seats, the creation of the parts, the layout and the
// routing of the engine's and the framework's events.
#include "cardgame/CCardMainView.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CCardTable.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardHintSearch.h"
#include "cardgame/CardResourceNames.h"
#include "cardgame/CardTableRect.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/controls/TooltipObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameData.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/shell/ReplayPanel.h"
#include "platform/Rect.h"

namespace {

// Builds the card table's scene, places its parts for the window and hands incoming events to the
// methods that act on them. OnCreate makes the parts, passes them to the scene and keeps ids
// rather than pointers, so later code looks a part up by id and has to accept null. Chairs are the
// table's own numbering, while seats are screen places counted from the own chair; ChairToSeat and
// SeatToChair convert between them. Layout writes the size settings before it places the parts.
// Button presses come back to OnEvent as commands, beside the card and framework events.
constexpr int kButtonZ = 10000;
// Shared by the turn clock and the digit pens of CreateDecorations, so a change here moves them
// all against the buttons at 10000.
constexpr double kClockZ = 10500;
constexpr double kPatternZ = -999990;
constexpr int kTooltipWidth = 120;
constexpr int kScratchSeats = 8;
// GetBoard answers this value with null, so the result of ChairToSeat can go straight into
// GetBoard without a test of its own.
constexpr int kNoSeat = -1;

// These texts are written as escaped bytes, two to a character, so that they do not depend on the
// encoding of the source file. An edit has to change the bytes and the comment beside them
// together.
constexpr char kTipSingles[] = "\xB5\xA5\xD5\xC5";                  // 单张
constexpr char kTipPairs[] = "\xB6\xD4\xD7\xD3";                    // 对子
constexpr char kTipTriples[] = "\xC8\xFD\xD5\xC5";                  // 三张
constexpr char kTipBombs[] = "\xD5\xA8\xB5\xAF";                    // 炸弹
constexpr char kTipSortBig[] = "\xB4\xF3\xD0\xA1\xC5\xC5\xD0\xF2";  // 大小排序
constexpr char kTipSortType[] = "\xD5\xC5\xCA\xFD\xC5\xC5\xD0\xF2"; // 张数排序

} // namespace

CCardMainView::CCardMainView() = default;

CCardMainView::~CCardMainView() = default;

// --- Plain helpers ---

CCardMainView::IdList CCardMainView::EmptyIds()
{
    IdList ids;
    // Zero would not do as filler: CountValues, for one, takes an id of 0 as a card and stops only
    // at a negative entry.
    ids.fill(-1);
    return ids;
}

// Builds a new table on each call and hands it to the caller, who owns it. Trial cards put into it
// for one analysis therefore cannot leak into the next, and the table goes when the caller's
// pointer does.
std::unique_ptr<CCardTable> CCardMainView::ScratchTable()
{
    return std::make_unique<CCardTable>(-1, -1, 1, kScratchSeats, 0, 0, 3, CardLayerScratchConfig(),
                                        kCardLayerFunctions);
}

CCardMainView::ValueCount CCardMainView::CountValues(const std::int32_t* ids, int count)
{
    // The index is the card value itself, so entry 0 stays 0. Three cards of the values 3, 3 and 5
    // give counts[3] = 2 and counts[5] = 1.
    ValueCount counts{};
    // The count is tested before the id is read, so a full list without a closing -1 is not read
    // past its end.
    for (int i = 0; i < count && ids[i] >= 0; ++i) {
        const int value = GetCardValue(ids[i]);
        // Values outside 1-15 are skipped rather than counted, since the array has 16 entries and
        // a larger value would write beyond it.
        if (value > 0 && value < 16) {
            ++counts[static_cast<std::size_t>(value)];
        }
    }
    return counts;
}

void CCardMainView::ShowOrHide(BaseObject* object, bool show)
{
    if (object == nullptr) {
        return;
    }
    if (show) {
        object->Show();
    } else {
        object->Hide();
    }
    object->Invalidate();
}

void CCardMainView::SortByKeyDescending(std::int32_t* ids, int count, const std::function<int(std::int32_t)>& key)
{
    // Each pass brings the highest remaining key to position i: keys 1, 3, 2 become 3, 1, 2 after
    // the first pass and 3, 2, 1 after the second. The key function runs twice per comparison, so
    // it must be cheap and give the same answer for the same id. Ids with equal keys may change
    // their order; a caller that cares needs a key without ties.
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (key(ids[j]) > key(ids[i])) {
                std::swap(ids[i], ids[j]);
            }
        }
    }
}

CCardApp* CCardMainView::GetApp()
{
    // The leading :: is needed, because the plain name would find this method and call itself
    // without end. The cast gives null when the running application is not a card application, so
    // callers must test the result.
    return dynamic_cast<CCardApp*>(::GetApp());
}

CGameData* CCardMainView::GameData()
{
    // Asks for the general application, not CCardApp, so the game data is found under any kind of
    // application.
    CGameApp* app = ::GetApp();
    return app != nullptr ? app->GetGameData() : nullptr;
}

CCardConnection* CCardMainView::Connection()
{
    CGameApp* app = ::GetApp();
    return app != nullptr ? dynamic_cast<CCardConnection*>(app->GetConnection()) : nullptr;
}

int CCardMainView::OwnChair()
{
    CGameApp* app = ::GetApp();
    return app != nullptr ? app->GetSeatNo() : -1;
}

int CCardMainView::IsLookingOn()
{
    CGameApp* app = ::GetApp();
    return app != nullptr && app->IsLookOn() != 0 ? 1 : 0;
}

int CCardMainView::LastThrowChair()
{
    CardPlayState* state = GetLastThrow();
    return state != nullptr ? state->nLastThrowChair : -1;
}

UniteRecord CCardMainView::LastThrowUnite()
{
    CardPlayState* state = GetLastThrow();
    if (state == nullptr) {
        // Without a play state the caller still gets a usable value: a cleared record instead of
        // one with unset fields. The record is returned as a copy, so changing it leaves the play
        // state as it was.
        UniteRecord none;
        none.Clear();
        return none;
    }
    return state->lastThrow;
}

void CCardMainView::PlaySoundNamed(const char* name)
{
    PlaySound(name, 1, nullptr);
}

bool CCardMainView::IsLive(ButtonObject* button)
{
    return button != nullptr && button->IsShown() != 0 && button->IsEnabled();
}

CCardSprite* CCardMainView::GetSprite(int index)
{
    // Checks against the list's real length, not kCardSprites, because a game's view can ask for
    // another number of sprites through GetCardSpriteCount.
    if (index < 0 || index >= static_cast<int>(spriteIds_.size())) {
        return nullptr;
    }
    return FindPart<CCardSprite>(*this, spriteIds_[static_cast<std::size_t>(index)]);
}

CCardPlayerBoard* CCardMainView::GetBoard(int seat)
{
    if (seat < 0 || seat >= kMaxBoards) {
        return nullptr;
    }
    return FindPart<CCardPlayerBoard>(*this, boardIds_[static_cast<std::size_t>(seat)]);
}

ButtonObject* CCardMainView::ButtonById(int id)
{
    return FindPart<ButtonObject>(*this, id);
}

ButtonObject* CCardMainView::GetStartButton()
{
    return ButtonById(startId_);
}

ButtonObject* CCardMainView::GetThrowButton()
{
    return ButtonById(throwId_);
}

ButtonObject* CCardMainView::GetPassButton()
{
    return ButtonById(passId_);
}

ButtonObject* CCardMainView::GetHintButton()
{
    return ButtonById(hintId_);
}

ButtonObject* CCardMainView::GetAutoPlayButton()
{
    return ButtonById(autoPlayId_);
}

ButtonObject* CCardMainView::GetCheckResultButton()
{
    return ButtonById(checkResultId_);
}

ButtonObject* CCardMainView::GetAskCardViewButton()
{
    return ButtonById(askCardViewId_);
}

ButtonObject* CCardMainView::GetSortButton(std::int32_t command)
{
    switch (command) {
    case kCmdSingles:
        return ButtonById(sortSinglesId_);
    case kCmdPairs:
        return ButtonById(sortPairsId_);
    case kCmdTriples:
        return ButtonById(sortTriplesId_);
    case kCmdBombs:
        return ButtonById(sortBombsId_);
    case kCmdSortBig:
        return ButtonById(sortBigId_);
    case kCmdSortType:
        return ButtonById(sortTypeId_);
    default:
        return nullptr;
    }
}

ImageNumberObject* CCardMainView::GetClock()
{
    return FindPart<ImageNumberObject>(*this, clockId_);
}

SpriteObject* CCardMainView::GetTablePattern()
{
    return FindPart<SpriteObject>(*this, patternId_);
}

SpriteObject* CCardMainView::GetPassPrompt()
{
    return FindPart<SpriteObject>(*this, passPromptId_);
}

SpriteObject* CCardMainView::GetWaitSolo()
{
    return FindPart<SpriteObject>(*this, waitSoloId_);
}

CanvasObject* CCardMainView::GetInfoBox()
{
    return FindPart<CanvasObject>(*this, infoBoxId_);
}

BaseObject* CCardMainView::GetResultBox()
{
    // An id of 0 means that no box has been set, and the scene is then not asked at all.
    return resultBoxId_ != 0 ? GetObject(resultBoxId_) : nullptr;
}

CanvasObject* CCardMainView::GetCharacterCanvas()
{
    return FindPart<CanvasObject>(*this, characterId_);
}

// --- Chairs and seats ---

int CCardMainView::NextChair(int chair)
{
    CGameApp* app = ::GetApp();
    const int n = app != nullptr ? app->GetSeatCount() : 0;
    return n > 0 ? (chair + 1) % n : -1;
}

int CCardMainView::PrevChair(int chair)
{
    CGameApp* app = ::GetApp();
    const int n = app != nullptr ? app->GetSeatCount() : 0;
    // Adding n first keeps the sum from going negative at chair 0: with four seats, (4 + 0 - 1) %
    // 4 = 3, while a plain -1 % 4 would give -1 in C++.
    return n > 0 ? (n + chair - 1) % n : -1;
}

// Counts the NextChair steps from the own chair to the wanted one. With four seats and own chair 2
// the walk is 2, 3, 0, 1, so chair 1 sits at seat 3 and the own chair at seat 0.
int CCardMainView::ChairToSeat(int chair)
{
    CGameApp* app = ::GetApp();
    const int n = app != nullptr ? app->GetSeatCount() : 0;
    if (chair < 0 || chair >= n) {
        return kNoSeat;
    }
    // An own chair of -1 counts as chair 0, so seats can be worked out before the player has one.
    // The range check above has already returned when n is 0, which keeps the modulo from dividing
    // by zero.
    int at = std::max(OwnChair(), 0) % n;
    // The walk is limited to n steps because NextChair can be overridden; an order that misses the
    // chair ends in kNoSeat instead of an endless loop.
    for (int steps = 0; steps < n; ++steps) {
        if (at == chair) {
            return steps;
        }
        at = NextChair(at);
    }
    return kNoSeat;
}

int CCardMainView::SeatToChair(int seat)
{
    CGameApp* app = ::GetApp();
    const int n = app != nullptr ? app->GetSeatCount() : 0;
    if (seat < 0 || seat >= n) {
        return -1;
    }
    // The inverse of ChairToSeat: own chair 2 and seat 3 of four give (2 + 3) % 4 = 1. It adds
    // directly instead of walking NextChair, so a view that overrides NextChair with another order
    // must override this method too.
    return (std::max(OwnChair(), 0) + seat) % n;
}

int CCardMainView::NextSeat(int seat)
{
    // Goes through the chair numbers so that an overridden NextChair also decides which seat comes
    // next on the screen.
    return ChairToSeat(NextChair(SeatToChair(seat)));
}

int CCardMainView::PrevSeat(int seat)
{
    return ChairToSeat(PrevChair(SeatToChair(seat)));
}

int CCardMainView::IsPartner(int chair)
{
    // The partner is the chair two places back: with four seats and own chair 1 the steps are 0,
    // then 3. The test for a negative chair matters when there is no seat count, since PrevChair
    // then gives -1 and chair -1 would match it.
    return chair >= 0 && chair == PrevChair(PrevChair(OwnChair())) ? 1 : 0;
}

int CCardMainView::HasBoard(int seat)
{
    CGameApp* app = ::GetApp();
    CCardPlayerBoard* board = GetBoard(seat);
    // Seat -1 passes the comparison with the seat count, but GetBoard has returned null for it, so
    // the answer is still 0.
    return app != nullptr && seat < app->GetSeatCount() && board != nullptr && board->IsAvatarShown() != 0 ? 1 : 0;
}

// --- Creation ---

int CCardMainView::OnCreate()
{
    CGameApp* app = ::GetApp();
    CreateClock();
    CreateDecorations();
    CreateClickLayer();
    CreatePlayerBoards(app != nullptr ? app->GetSeatCount() : 0);
    CreateCardSprites();
    CreateButtons();
    CreateTableChild();
    CGameData* data = GameData();
    // Missing game data counts as no running game. When a game is already running, the reset is
    // left out, so entering in the middle of a game does not clear the table.
    if (data == nullptr || data->IsGameRunning() == 0) {
        ResetTable();
    }
    // Set after the parts are made and the table is reset, so both modes start at 1 whatever those
    // steps did to them.
    sortMode_ = 1;
    previousSortMode_ = 1;
    ApplySoundSetting();
    return 0;
}

std::unique_ptr<CCardSprite> CCardMainView::NewCardSprite()
{
    return std::make_unique<CCardSprite>();
}

std::unique_ptr<CCardPlayerBoard> CCardMainView::NewPlayerBoard()
{
    return std::make_unique<CCardPlayerBoard>();
}

void CCardMainView::AdoptButton(std::int32_t command, ButtonObject* button)
{
    // The two arrays are matched by position: the entry of ids at an index belongs to the command
    // at the same index. A new button needs an entry at the same place in both. A command that is
    // not listed changes nothing, and a button that held the id before is not removed here.
    int* const ids[] = {&startId_,       &throwId_,       &passId_,        &hintId_,      &autoPlayId_,
                        &checkResultId_, &askCardViewId_, &sortSinglesId_, &sortPairsId_, &sortTriplesId_,
                        &sortBombsId_,   &sortBigId_,     &sortTypeId_};
    const std::int32_t commands[] = {kCmdStart,       kCmdThrow,       kCmdPass,    kCmdHint,  kCmdAutoPlay,
                                     kCmdCheckResult, kCmdAskCardView, kCmdSingles, kCmdPairs, kCmdTriples,
                                     kCmdBombs,       kCmdSortBig,     kCmdSortType};
    for (std::size_t i = 0; i < std::size(commands); ++i) {
        if (commands[i] == command) {
            *ids[i] = PartId(button);
        }
    }
}

void CCardMainView::CreatePlayerBoards(int count)
{
    boardCount_ = std::clamp(count, 0, kMaxBoards);
    // Runs over the chairs but files each board under its seat, so GetBoard(0) is the own board
    // whatever the own chair is. A board that cannot be registered leaves its entry at 0, and the
    // other boards are still made.
    for (int chair = 0; chair < boardCount_; ++chair) {
        const int seat = ChairToSeat(chair);
        if (seat < 0) {
            continue;
        }
        std::unique_ptr<CCardPlayerBoard> owned = NewPlayerBoard();
        // Taken before the move, because owned is empty once AddObject has received the board.
        CCardPlayerBoard* board = owned.get();
        AddObject(std::move(owned));
        if (!board->IsRegistered()) {
            continue;
        }
        boardIds_[static_cast<std::size_t>(seat)] = board->GetId();
        board->CreateBoard(seat);
        board->Hide();
    }
}

void CCardMainView::CreateCardSprites()
{
    const int count = std::max(GetCardSpriteCount(), 0);
    // Every slot starts at 0, so a sprite that fails to register leaves a gap and the sprites
    // after it keep their index.
    spriteIds_.assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) {
        std::unique_ptr<CCardSprite> owned = NewCardSprite();
        CCardSprite* sprite = owned.get();
        AddObject(std::move(owned));
        if (sprite->IsRegistered()) {
            spriteIds_[static_cast<std::size_t>(i)] = sprite->GetId();
            sprite->Hide();
        }
    }
}

int CCardMainView::CreateClickLayer()
{
    BaseObject* layer = CreateObject();
    if (layer == nullptr) {
        return 0;
    }
    clickLayerId_ = layer->GetId();
    SetInputListener(clickLayerId_);
    // A right press is subscribed twice and so sends the view two events, kEventTableClick and
    // kEventAnyPress; a left press sends only the second. Either button can therefore end
    // auto-play, while only the right one counts as a table click.
    layer->SubscribeTo(VELORIN_EVENT_RBUTTON_DOWN, GetId(), kEventTableClick, 0, 0);
    layer->SubscribeTo(VELORIN_EVENT_RBUTTON_DOWN, GetId(), kEventAnyPress, 0, 0);
    layer->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, GetId(), kEventAnyPress, 0, 0);
    return clickLayerId_;
}

ButtonObject* CCardMainView::CreateButton(const char* image, const EventRecord& notify, const char* tooltip,
                                          int userValue, std::uint32_t flags, std::uint32_t bodyFlags)
{
    (void)userValue; // kept by the original buttons; nothing reads it
    auto owned = std::make_unique<ButtonObject>();
    ButtonObject* button = owned.get();
    AddObject(std::move(owned));
    // Callers must expect null from here: CreateButtons tests the result before it hides the
    // button.
    if (!button->IsRegistered()) {
        return nullptr;
    }
    ImageView view;
    GetImage(&view, image, 0);
    button->Create(&view, &notify, flags, bodyFlags);
    button->SetSound(ButtonObject::kSoundEnter, kSndTouchButton);
    button->SetSound(ButtonObject::kSoundPress, kSndHitButton);
    button->SetZ(kButtonZ);
    if (tooltip != nullptr) {
        AttachTooltip(button, tooltip);
    }
    return button;
}

void CCardMainView::AttachTooltip(BaseObject* object, const char* text)
{
    auto owned = std::make_unique<TooltipObject>();
    TooltipObject* tip = owned.get();
    AddObject(std::move(owned));
    if (tip->IsRegistered() && object != nullptr) {
        tip->AttachTo(object, text, kTooltipWidth);
        // The key is the id of the object, not of the tooltip. Attaching a second tooltip to the
        // same object replaces the entry, so GetTooltip and SetTooltipText then reach the newer
        // one.
        tooltipIds_[object->GetId()] = tip->GetId();
    }
}

TooltipObject* CCardMainView::GetTooltip(BaseObject* object)
{
    // A null object is turned into the end position, so one test on the next line covers both a
    // missing object and an object without a tooltip.
    const auto found = object != nullptr ? tooltipIds_.find(object->GetId()) : tooltipIds_.end();
    return found != tooltipIds_.end() ? FindPart<TooltipObject>(*this, found->second) : nullptr;
}

void CCardMainView::SetTooltipText(BaseObject* object, const char* text)
{
    if (TooltipObject* tip = GetTooltip(object); tip != nullptr && text != nullptr) {
        tip->SetText(text, kTooltipWidth);
    }
}

void CCardMainView::CreateButtons()
{
    struct Spec {
        const char* image;
        std::int32_t command;
        const char* tooltip;
        int userValue;
        int* id;
    };
    // One row makes one button, and the last column points to the member that receives its id. A
    // new row also needs a case in the getters, a place in Layout and, if games may replace the
    // button, an entry in AdoptButton.
    const Spec specs[] = {
        {kBtnStartGame, kCmdStart, nullptr, 1, &startId_},
        {kBtnThrow, kCmdThrow, nullptr, 1, &throwId_},
        {kBtnPass, kCmdPass, nullptr, 1, &passId_},
        {kBtnRemaind, kCmdHint, nullptr, 1, &hintId_},
        {kBtnSort1, kCmdSingles, kTipSingles, 1, &sortSinglesId_},
        {kBtnSort2, kCmdPairs, kTipPairs, 1, &sortPairsId_},
        {kBtnSort3, kCmdTriples, kTipTriples, 1, &sortTriplesId_},
        {kBtnSortBomb, kCmdBombs, kTipBombs, 1, &sortBombsId_},
        {kBtnSortBig, kCmdSortBig, kTipSortBig, 1, &sortBigId_},
        {kBtnSortType, kCmdSortType, kTipSortType, 1, &sortTypeId_},
        {kBtnAutoPlay, kCmdAutoPlay, nullptr, 1, &autoPlayId_},
        {kBtnCheckResult, kCmdCheckResult, nullptr, 1, &checkResultId_},
        {kBtnAskCardView, kCmdAskCardView, nullptr, 0, &askCardViewId_},
    };
    for (const Spec& spec : specs) {
        // The record names this view as receiver and the command as code, so a press arrives in
        // OnEvent. There kCmdSingles, 80000134, falls into the command range and goes to
        // OnCommand, while kCmdStart, 80000004, lies outside it and has its own case.
        const EventRecord notify{GetId(), spec.command, 0, 0};
        ButtonObject* button = CreateButton(spec.image, notify, spec.tooltip, spec.userValue, 0, 4);
        *spec.id = PartId(button);
        if (button != nullptr) {
            // All the buttons start hidden; the code that follows the game's state shows them when
            // they apply.
            button->Hide();
        }
    }
}

void CCardMainView::CreateClock()
{
    auto owned = std::make_unique<ImageNumberObject>();
    ImageNumberObject* clock = owned.get();
    AddObject(std::move(owned));
    if (!clock->IsRegistered()) {
        return;
    }
    clock->CreateFromImage(kDigitClock, 2);
    clock->SetZ(kClockZ);
    clock->Hide();
    // Stored last, so clockId_ stays 0 when the clock could not be registered.
    clockId_ = clock->GetId();
}

void CCardMainView::CreateDecorations()
{
    ImageView view;
    GetImage(&view, kBitBkgPattern, 0);
    if (SpriteObject* pattern = CreateSprite(&view)) {
        pattern->SetZ(kPatternZ);
        pattern->Show();
        patternId_ = pattern->GetId();
    }
    // The pens are number objects that stay hidden and whose ids are not kept; they are reached by
    // name, so the names must not change on one side only.
    const struct {
        const char* name;
        const char* digits;
        bool signs;
    } pens[] = {{kDigitPenName, kDigitPen, true}, {kDigitPen2Name, kDigitPen2, false}};
    for (const auto& spec : pens) {
        auto owned = std::make_unique<ImageNumberObject>();
        ImageNumberObject* pen = owned.get();
        AddObject(std::move(owned));
        if (!pen->IsRegistered()) {
            continue;
        }
        pen->CreateFromImage(spec.digits, 2);
        if (spec.signs) {
            ImageView sign;
            // The plus and minus signs are frames 10 and 11 of the digit image, right after the
            // ten digits. The second pen gets no signs, so signed numbers need the first.
            pen->AddGlyph("+", GetImage(&sign, spec.digits, 10));
            pen->AddGlyph("-", GetImage(&sign, spec.digits, 11));
        }
        pen->SetZ(kClockZ);
        pen->SetName(spec.name);
        pen->Hide();
    }
    GetImage(&view, kPassHint, 0);
    if (SpriteObject* prompt = CreateSprite(&view)) {
        prompt->Hide();
        passPromptId_ = prompt->GetId();
    }
}

void CCardMainView::Start()
{
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->SetChair(OwnChair());
    }
    CCardApp* app = GetApp();
    // The table child is made at the end of OnCreate and need not be a replay panel, which is why
    // the result is tested for null.
    auto* panel = FindPart<ReplayPanel>(*this, GetTableChildId());
    if (app == nullptr || app->IsReplayMode() == 0 || panel == nullptr) {
        return;
    }
    // A replay named on the command line plays in the panel.
    (void)panel->OpenFile(app->GetReplayFilePath());
    PlaceReplayPanel();
}

void CCardMainView::PlaceReplayPanel()
{
    CCardApp* app = GetApp();
    auto* panel = FindPart<ReplayPanel>(*this, GetTableChildId());
    // Repeats the checks of Start because this is an override that can also be called on its own,
    // outside replay mode as well.
    if (app == nullptr || app->IsReplayMode() == 0 || panel == nullptr) {
        return;
    }
    RECT rect{};
    GetRect(&rect);
    panel->SetPos(rect.left + RectWidth(rect) / 2, rect.top + RectHeight(rect) / 2);
    panel->Invalidate();
}

void CCardMainView::FinishReplayedSteps()
{
    for (int i = 0; i < GetCardSpriteCount(); ++i) {
        CCardSprite* sprite = GetSprite(i);
        if (sprite == nullptr || !sprite->IsMoving()) {
            continue;
        }
        // The slide's end, as its end record gives it: the card stands in its place.
        EndObjectTasks(sprite->GetId());
        // The flag is cleared after the slide's tasks have ended and before the refresh, so that
        // the sprite is refreshed as a card at rest and no task moves it afterwards.
        sprite->SetMoving(false);
        sprite->Refresh();
    }
}

// --- Layout ---

void CCardMainView::SetLayoutValues(int width, int height)
{
    (void)width, (void)height;
    ImageView view;
    SetIntSetting(kSettingColourA, 4227072);
    SetIntSetting(kSettingBackColour, 16150832);
    SetIntSetting(kSettingColourC, 4210752);
    // The sizes are read from the pictures instead of being written as numbers, so new artwork
    // changes the layout by itself. The 71x96 back gives the large card's measures and the 50x68
    // back the small one's.
    SetIntSetting(kSettingPlateHeight, GetImage(&view, kPlayerBoardSmall, 0)->height);
    GetImage(&view, kCardBack71x96, 0);
    SetIntSetting(kSettingBigWidth, view.width);
    SetIntSetting(kSettingFaceHeight, view.height);
    GetImage(&view, kCardBack50x68, 0);
    SetIntSetting(kSettingSmallWidth, view.width);
    SetIntSetting(kSettingSmallHeight, view.height);
}

void CCardMainView::Layout()
{
    RECT rect{};
    GetRect(&rect);
    const int left = rect.left;
    const int top = rect.top;
    const int w = RectWidth(rect);
    const int h = RectHeight(rect);
    const int cx = left + w / 2;
    // Must come before the placing below, which reads the plate and face heights from these
    // settings.
    SetLayoutValues(w, h);
    if (SpriteObject* pattern = GetTablePattern()) {
        pattern->SetPos(cx, top + h / 2);
        // Made off the screen and shown there: the scene learns of it only when told.
        pattern->Invalidate();
    }
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        if (CCardSprite* sprite = GetSprite(static_cast<int>(i))) {
            sprite->ChooseSize();
            sprite->Refresh();
        }
    }
    // Each chair's cards are arranged after its board has been placed, and also when the chair has
    // no board.
    for (int chair = 0; chair < boardCount_; ++chair) {
        if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
            board->PlaceBoard();
        }
        ArrangeChairCards(chair);
    }
    PlaceStartButton();
    PlaceWaitSolo();
    // The first sprite speaks for all of them, as they have just chosen their size. Its face
    // height replaces the full-size value that SetLayoutValues stored, so the button row below and
    // later readers use the size really shown.
    CCardSprite* first = GetSprite(0);
    const int faceHeight = first != nullptr ? first->GetFaceHeight() : GetIntSetting(kSettingFaceHeight);
    SetIntSetting(kSettingFaceHeight, faceHeight);

    ButtonObject* pass = GetPassButton();
    const double passHalf = pass != nullptr ? pass->GetHeight() / 2 : 0;
    // The row stands above the own cards and the name plate with a gap of 30. For a window 700
    // high at top 0, a face of 96, a plate of 60 and a pass button 24 high, it is 700 - 96 - 60 -
    // 30 - 12 = 502. Throw and hint share this height, so it follows the pass button's picture.
    const int rowY = static_cast<int>(top + h - faceHeight - GetIntSetting(kSettingPlateHeight) - 30 - passHalf);
    if (pass != nullptr) {
        pass->SetPos(cx - 80, rowY);
    }
    if (ButtonObject* throwButton = GetThrowButton()) {
        throwButton->SetPos(cx, rowY);
    }
    if (ButtonObject* hint = GetHintButton()) {
        hint->SetPos(cx + 80, rowY);
    }
    if (CGameData* data = GameData(); data != nullptr && GetClock() != nullptr) {
        const int chair = data->GetCurrentChair();
        if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
            POINT at{};
            // The second argument is 1 while the current chair leads, which includes the case
            // without a play state, and 0 when there is a throw to beat.
            board->GetThrowAnchor(&at, LastThrowChair() == -1 ? 1 : 0);
            GetClock()->SetPos(at.x, at.y);
        }
    }
    const int bottom = top + h;
    const int right = left + w;
    // Seen from the right edge, the sort buttons stand 30 apart: bombs at 17, triples, pairs,
    // singles, sort by type, and sort by size at 167. The auto-play and card view buttons share
    // nearly the same spot at the left, so showing both at once would draw one over the other.
    const struct {
        ButtonObject* button;
        int x;
        int y;
    } places[] = {
        {GetSortButton(kCmdSingles), right - 107, bottom - 17}, {GetSortButton(kCmdPairs), right - 77, bottom - 17},
        {GetSortButton(kCmdTriples), right - 47, bottom - 17},  {GetSortButton(kCmdBombs), right - 17, bottom - 17},
        {GetSortButton(kCmdSortBig), right - 167, bottom - 17}, {GetSortButton(kCmdSortType), right - 137, bottom - 17},
        {GetAutoPlayButton(), left + 37, bottom - 18},          {GetCheckResultButton(), left + 107, bottom - 18},
        {GetAskCardViewButton(), left + 35, bottom - 20},
    };
    for (const auto& place : places) {
        if (place.button != nullptr) {
            place.button->SetPos(place.x, place.y);
        }
    }
    // Has to follow the placing of the throw button, since the prompt takes its position from
    // there and stands 28 below it.
    if (SpriteObject* prompt = GetPassPrompt(); prompt != nullptr && GetThrowButton() != nullptr) {
        prompt->SetPos(GetThrowButton()->GetX(), GetThrowButton()->GetY() + 28);
    }
    if (CanvasObject* info = GetInfoBox()) {
        CGameApp* app = ::GetApp();
        const int margin = app != nullptr && app->IsMatch() != 0 ? 0 : 10;
        // The position given is the box's centre, so half its size is added to the margin: a box
        // 200 wide at left 0 with margin 10 gets x = 110. In a match the margin is 0 and the box
        // sits in the corner.
        info->SetPos(left + margin + info->GetWidth() / 2, top + margin + info->GetHeight() / 2);
    }
    if (BaseObject* box = GetResultBox()) {
        box->SetPos(cx, top + h / 2);
    }
    RedrawAll();
}

void CCardMainView::PlaceStartButton()
{
    ButtonObject* start = GetStartButton();
    if (start == nullptr) {
        return;
    }
    RECT rect{};
    GetRect(&rect);
    const int cx = rect.left + RectWidth(rect) / 2;
    // With the own board showing, the button moves 125 to the right and above the plate: height
    // 600 and plate 60 give y = 600 - 60 - 135 = 405. Without it the button is centred at three
    // quarters of the height, here 450.
    if (HasBoard(0) != 0) {
        ImageView plate;
        GetImage(&plate, kPlayerBoardSmall, 0);
        start->SetPos(cx + 125, rect.top + RectHeight(rect) - plate.height - 135);
    } else {
        start->SetPos(cx, rect.top + 3 * RectHeight(rect) / 4);
    }
}

// --- Event routing ---

int CCardMainView::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 0;
    }
    const std::int32_t code = record->code;
    // The two range tests run before the switch, so a case for a code inside either range would
    // never be reached. New events need codes outside both.
    if (code >= CCardSprite::kEventLeftDown && code <= CCardSprite::kEventSlideEnded) {
        return OnCardEvent(record);
    }
    // Takes the whole span from 80000126 to 80000147, including numbers with no command constant
    // such as 80000143; OnCommand has to cope with those.
    if (code >= kCmdThrow && code <= kCmdChooseOther) {
        return OnCommand(record);
    }
    switch (code) {
    case kEventAutoPass:
        return OnPassEvent(record);
    case GameFrameEvents::kEventWashoutRound:
    case GameFrameEvents::kEventResetMainGame:
        ArrangeTable();
        return 1;
    case kCmdStart:
        OnStartButton();
        return 1;
    case GameFrameEvents::kEventEnterReply1:
        RefreshPlayerBoards();
        return 1;
    case GameFrameEvents::kEventEnterReply2:
    case GameFrameEvents::kEventEnterReply3:
        RefreshBoards();
        return 1;
    case GameFrameEvents::kEventUserEntered:
        OnPlayerSeated(record->param1);
        return 1;
    case GameFrameEvents::kEventLookerOnEntered:
        OnLookerOnEntered(record->param1);
        return 1;
    case GameFrameEvents::kEventUserLeft:
        OnPlayerUnseated(record->param1);
        return 1;
    case GameFrameEvents::kEventLookerOnLeft:
        OnLookerOnLeft(record->param1);
        return 1;
    case GameFrameEvents::kEventRandomTable:
        ArrangeBoards();
        return 1;
    case GameFrameEvents::kEventTableChanged:
        ArrangeOccupiedBoards();
        return 1;
    case GameFrameEvents::kEventRankListSorted:
        ShowMatchScores();
        return 1;
    case GameFrameEvents::kEventMatchSignedUp:
        BindOwnBoard();
        return 1;
    case GameFrameEvents::kEventMatchResultShown:
        RedrawOwnBoard();
        return 1;
    case GameFrameEvents::kEventMatchResultCame:
        StopClockTimer();
        return 1;
    case kEventAnswerCardView:
        AnswerCardView(static_cast<std::int32_t>(record->param1), static_cast<int>(record->param2));
        return 1;
    // Answered with 1 and no action, so the event does not go on to the base class.
    case GameFrameEvents::kEventOpenSettings:
        return 1;
    case kEventChangeTable:
        OnChangeTable();
        return 1;
    case kEventResultBoxDrag:
        // The result box follows the pointer while it is dragged.
        if (BaseObject* box = GetResultBox()) {
            // param2 carries a pointer as an integer, and null means there is no movement to
            // apply. The event counts as handled either way.
            if (const auto* input = reinterpret_cast<const InputState*>(record->param2)) {
                box->MoveBy(input->dx, input->dy);
                box->Invalidate();
            }
        }
        return 1;
    case kEventMatchRoundTimeout:
        OnMatchRoundTimeout();
        return 1;
    case kEventShowCharacter:
        ShowCharacter(static_cast<int>(record->param1));
        return 1;
    case kEventHideCharacter:
        HideCharacter();
        return 1;
    case kEventSettingsChanged:
        ApplySoundSetting();
        return 1;
    case kEventTableCheck:
        RequestTableCheck();
        return 1;
    case kEventDealTick:
        return 1;
    case kEventClockTick:
        OnClockTick();
        return 1;
    case kEventAnyPress: {
        // A press ends auto-play when it lands on the table and nothing holds the pointer.
        const auto* input = reinterpret_cast<const InputState*>(record->param2);
        // The press is ignored unless auto-play is on, so a press on the table cannot switch it on
        // through the call below.
        if (autoPlay_ == 0 || input == nullptr || input->pointed != 0) {
            return 1;
        }
        const RECT rect = CardTableRect();
        // The right and bottom edges are outside: for a rectangle from 0 to 800, x = 799 still
        // counts and x = 800 does not.
        if (input->x >= rect.left && input->x < rect.right && input->y >= rect.top && input->y < rect.bottom) {
            OnAutoPlayButton();
        }
        return 1;
    }
    default:
        // Codes not handled above go to the base view, whose answer is returned unchanged.
        return CGameView::OnEvent(record);
    }
}
