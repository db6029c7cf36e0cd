#include "cardgame/CCardMainView.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardConnection.h"
#include "cardgame/CCardPlayerBoard.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CCardTable.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardHintSearch.h"
#include "cardgame/CardRelayCode.h"
#include "cardgame/CardResourceNames.h"
#include "cardgame/CardTableRect.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/controls/EventSequencerObject.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/controls/TooltipObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameData.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameLink.h"
#include "framework/panel/AdvertBar.h"
#include "framework/panel/LookOnRequestBox.h"
#include "framework/shell/ReplayPanel.h"
#include "framework/shell/ShellUtils.h"
#include "platform/ByteOrder.h"
#include "platform/MessageLoop.h"
#include "platform/WinMessages.h"

namespace {

constexpr int kButtonZ = 10000;
constexpr double kClockZ = 10500;
constexpr double kPatternZ = -999990;
constexpr int kTooltipWidth = 120;
constexpr int kScratchSeats = 8;
constexpr int kNoSeat = -1;

// View settings read by the boards, the boxes and the game's view.
constexpr int kSettingColourA = 50013;
constexpr int kSettingBackColour = 50014;
constexpr int kSettingColourC = 50015;
constexpr int kSettingPlateHeight = 50016;
constexpr int kSettingBigWidth = 50018;
constexpr int kSettingFaceHeight = 50019;
constexpr int kSettingSmallWidth = 50020;
constexpr int kSettingSmallHeight = 50021;

constexpr char kDigitPenName[] = "DigitPen";
constexpr char kDigitPen2Name[] = "DigitPen2";
constexpr char kTipSingles[] = "\xB5\xA5\xD5\xC5";                  // 单张
constexpr char kTipPairs[] = "\xB6\xD4\xD7\xD3";                    // 对子
constexpr char kTipTriples[] = "\xC8\xFD\xD5\xC5";                  // 三张
constexpr char kTipBombs[] = "\xD5\xA8\xB5\xAF";                    // 炸弹
constexpr char kTipSortBig[] = "\xB4\xF3\xD0\xA1\xC5\xC5\xD0\xF2";  // 大小排序
constexpr char kTipSortType[] = "\xD5\xC5\xCA\xFD\xC5\xC5\xD0\xF2"; // 张数排序

// The kinds of throw the leading completion and the run search try.
constexpr int kLeadWhole[] = {0x20, 0x200, 0x40, 0x400, 0x80000};
constexpr int kFollowTypes[] = {0x1, 0x100, 0x1000, 0x2, 0x20, 0x200, 0x4, 0x40, 0x400, 0x80000};
constexpr int kRunTypes[] = {0x400, 0x20, 0x200, 0x100, 0x40};
constexpr int kRunTypesOrdered = 0x40 | 0x100 | 0x200 | 0x400;

int Width(const RECT& rect)
{
    return static_cast<int>(rect.right - rect.left);
}

int Height(const RECT& rect)
{
    return static_cast<int>(rect.bottom - rect.top);
}

// The ids up to the first -1 of a list.
int IdCount(const std::int32_t* ids, int length)
{
    int n = 0;
    while (n < length && ids[n] >= 0) {
        ++n;
    }
    return n;
}

CCardMainView::IdList EmptyIds()
{
    CCardMainView::IdList ids;
    ids.fill(-1);
    return ids;
}

// A scratch card table of the card layer for one analysis.
std::unique_ptr<CCardTable> ScratchTable()
{
    return std::make_unique<CCardTable>(-1, -1, 1, kScratchSeats, 0, 0, 3, CardLayerScratchConfig(),
                                        kCardLayerFunctions);
}

// Whether the combination holds at least the counted number of every value the count holds.
bool Covers(const std::int32_t* ids, int count, const CCardMainView::ValueCount& need)
{
    CCardMainView::ValueCount have{};
    for (int i = 0; i < count && ids[i] >= 0; ++i) {
        const int value = GetCardValue(ids[i]);
        if (value > 0 && value < 16) {
            ++have[static_cast<std::size_t>(value)];
        }
    }
    for (std::size_t v = 1; v < 16; ++v) {
        if (have[v] < need[v]) {
            return false;
        }
    }
    return true;
}

CCardMainView::ValueCount CountValues(const std::int32_t* ids, int count)
{
    CCardMainView::ValueCount counts{};
    for (int i = 0; i < count && ids[i] >= 0; ++i) {
        const int value = GetCardValue(ids[i]);
        if (value > 0 && value < 16) {
            ++counts[static_cast<std::size_t>(value)];
        }
    }
    return counts;
}

// An exchange sort of the ids by key, highest first.
template <class Key> void SortByKeyDescending(std::int32_t* ids, int count, Key key)
{
    for (int i = 0; i < count; ++i) {
        for (int j = i + 1; j < count; ++j) {
            if (key(ids[j]) > key(ids[i])) {
                std::swap(ids[i], ids[j]);
            }
        }
    }
}

} // namespace

CCardMainView::CCardMainView() = default;

CCardMainView::~CCardMainView() = default;

// --- Plain helpers ---

CCardApp* CCardMainView::GetApp()
{
    return dynamic_cast<CCardApp*>(::GetApp());
}

CGameData* CCardMainView::GameData()
{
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
    return n > 0 ? (n + chair - 1) % n : -1;
}

int CCardMainView::ChairToSeat(int chair)
{
    CGameApp* app = ::GetApp();
    const int n = app != nullptr ? app->GetSeatCount() : 0;
    if (chair < 0 || chair >= n) {
        return kNoSeat;
    }
    int at = std::max(OwnChair(), 0) % n;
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
    return (std::max(OwnChair(), 0) + seat) % n;
}

int CCardMainView::NextSeat(int seat)
{
    return ChairToSeat(NextChair(SeatToChair(seat)));
}

int CCardMainView::PrevSeat(int seat)
{
    return ChairToSeat(PrevChair(SeatToChair(seat)));
}

int CCardMainView::IsPartner(int chair)
{
    return chair >= 0 && chair == PrevChair(PrevChair(OwnChair())) ? 1 : 0;
}

int CCardMainView::HasBoard(int seat)
{
    CGameApp* app = ::GetApp();
    CCardPlayerBoard* board = GetBoard(seat);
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
    if (data == nullptr || data->IsGameRunning() == 0) {
        ResetTable();
    }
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
    for (int chair = 0; chair < boardCount_; ++chair) {
        const int seat = ChairToSeat(chair);
        if (seat < 0) {
            continue;
        }
        std::unique_ptr<CCardPlayerBoard> owned = NewPlayerBoard();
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
    if (tip->IsRegistered()) {
        tip->AttachTo(object, text, kTooltipWidth);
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
        const EventRecord notify{GetId(), spec.command, 0, 0};
        ButtonObject* button = CreateButton(spec.image, notify, spec.tooltip, spec.userValue, 0, 4);
        *spec.id = PartId(button);
        if (button != nullptr) {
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
    auto* panel = FindPart<ReplayPanel>(*this, GetTableChildId());
    if (app == nullptr || app->IsReplayMode() == 0 || panel == nullptr) {
        return;
    }
    // A replay named on the command line plays in the panel, in the middle of the table.
    (void)panel->OpenFile(app->GetReplayFilePath());
    RECT rect{};
    GetRect(&rect);
    panel->SetPos(rect.left + Width(rect) / 2, rect.top + Height(rect) / 2);
    panel->Invalidate();
}

// --- Layout ---

void CCardMainView::SetLayoutValues(int width, int height)
{
    (void)width, (void)height;
    ImageView view;
    SetIntSetting(kSettingColourA, 4227072);
    SetIntSetting(kSettingBackColour, 16150832);
    SetIntSetting(kSettingColourC, 4210752);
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
    const int w = Width(rect);
    const int h = Height(rect);
    const int cx = left + w / 2;
    SetLayoutValues(w, h);
    if (SpriteObject* pattern = GetTablePattern()) {
        pattern->SetPos(cx, top + h / 2);
    }
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        if (CCardSprite* sprite = GetSprite(static_cast<int>(i))) {
            sprite->ChooseSize();
            sprite->Refresh();
        }
    }
    for (int chair = 0; chair < boardCount_; ++chair) {
        if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
            board->PlaceBoard();
        }
        ArrangeChairCards(chair);
    }
    PlaceStartButton();
    PlaceWaitSolo();
    CCardSprite* first = GetSprite(0);
    const int faceHeight = first != nullptr ? first->GetFaceHeight() : GetIntSetting(kSettingFaceHeight);
    SetIntSetting(kSettingFaceHeight, faceHeight);

    ButtonObject* pass = GetPassButton();
    const double passHalf = pass != nullptr ? pass->GetHeight() / 2 : 0;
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
            board->GetThrowAnchor(&at, LastThrowChair() == -1 ? 1 : 0);
            GetClock()->SetPos(at.x, at.y);
        }
    }
    const int bottom = top + h;
    const int right = left + w;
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
    if (SpriteObject* prompt = GetPassPrompt(); prompt != nullptr && GetThrowButton() != nullptr) {
        prompt->SetPos(GetThrowButton()->GetX(), GetThrowButton()->GetY() + 28);
    }
    if (CanvasObject* info = GetInfoBox()) {
        CGameApp* app = ::GetApp();
        const int margin = app != nullptr && app->IsMatch() != 0 ? 0 : 10;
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
    const int cx = rect.left + Width(rect) / 2;
    if (HasBoard(0) != 0) {
        ImageView plate;
        GetImage(&plate, kPlayerBoardSmall, 0);
        start->SetPos(cx + 125, rect.top + Height(rect) - plate.height - 135);
    } else {
        start->SetPos(cx, rect.top + 3 * Height(rect) / 4);
    }
}

// --- Event routing ---

int CCardMainView::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 0;
    }
    const std::int32_t code = record->code;
    if (code >= CCardSprite::kEventLeftDown && code <= CCardSprite::kEventSlideEnded) {
        return OnCardEvent(record);
    }
    if (code >= kCmdThrow && code <= 80000147) {
        return OnCommand(record);
    }
    switch (code) {
    case kEventAutoPass:
        return OnPassEvent(record);
    case 80000002:
    case 80000003:
        ArrangeTable();
        return 1;
    case kCmdStart:
        OnStartButton();
        return 1;
    case 80000011:
        RefreshPlayerBoards();
        return 1;
    case 80000012:
    case 80000013:
        RefreshBoards();
        return 1;
    case 80000014:
        OnPlayerSeated(record->param1);
        return 1;
    case 80000015:
        OnLookerOnEntered(record->param1);
        return 1;
    case 80000016:
        OnPlayerUnseated(record->param1);
        return 1;
    case 80000017:
        OnLookerOnLeft(record->param1);
        return 1;
    case 80000018:
        ArrangeBoards();
        return 1;
    case 80000020:
        ArrangeOccupiedBoards();
        return 1;
    case 80000022:
        ShowMatchScores();
        return 1;
    case 80000030:
        BindOwnBoard();
        return 1;
    case 80000052:
        RedrawOwnBoard();
        return 1;
    case 80000053:
        StopClockTimer();
        return 1;
    case 80000007:
        AnswerCardView(static_cast<std::int32_t>(record->param1), static_cast<int>(record->param2));
        return 1;
    case 80000084:
        return 1;
    case 80000101:
        OnChangeTable();
        return 1;
    case 80000109:
        // The result box follows the pointer while it is dragged.
        if (BaseObject* box = GetResultBox()) {
            if (const auto* input = reinterpret_cast<const InputState*>(record->param2)) {
                box->MoveBy(input->dx, input->dy);
                box->Invalidate();
            }
        }
        return 1;
    case 80000110:
        OnMatchRoundTimeout();
        return 1;
    case 80000112:
        ShowCharacter(static_cast<int>(record->param1));
        return 1;
    case 80000113:
        HideCharacter();
        return 1;
    case 80000085:
        ApplySoundSetting();
        return 1;
    case 80000102:
        RequestTableCheck();
        return 1;
    case 80000107:
        return 1;
    case kEventClockTick:
        OnClockTick();
        return 1;
    case kEventAnyPress: {
        // A press ends auto-play when it lands on the table and nothing holds the pointer.
        const auto* input = reinterpret_cast<const InputState*>(record->param2);
        if (autoPlay_ == 0 || input == nullptr || input->pointed != 0) {
            return 1;
        }
        const RECT rect = CardTableRect();
        if (input->x >= rect.left && input->x < rect.right && input->y >= rect.top && input->y < rect.bottom) {
            OnAutoPlayButton();
        }
        return 1;
    }
    default:
        return CGameView::OnEvent(record);
    }
}

// --- Boards ---

void CCardMainView::BindOwnBoard()
{
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->SetChair(OwnChair());
    }
}

void CCardMainView::RefreshPlayerBoards()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    CGameData* data = GameData();
    for (int chair = 0; chair < boardCount_; ++chair) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board == nullptr || app->IsSeatOccupied(chair) == 0) {
            continue;
        }
        board->SetChair(chair);
        if (data != nullptr && data->IsSeatStarted(chair) != 0) {
            board->ShowReady();
        }
    }
    const bool soloWait = app->IsFlag13Bit1() != 0 && app->GetCmdLineField9() == 0;
    if (IsLookingOn() != 0) {
        return;
    }
    if (soloWait) {
        if (app->IsGamePlaying() == 0) {
            ShowWaitSolo();
        }
        return;
    }
    ShowStartButton();
}

void CCardMainView::RefreshBoards()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    for (int chair = 0; chair < boardCount_; ++chair) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board != nullptr && app->IsSeatOccupied(chair) != 0) {
            board->SetChair(chair);
        }
    }
    RestoreTable();
}

void CCardMainView::OnPlayerSeated(EventParam record)
{
    const auto* player = reinterpret_cast<const GamePlayerRecord*>(record);
    if (player == nullptr) {
        return;
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(player->seat))) {
        board->SetChair(player->seat);
    }
}

void CCardMainView::OnPlayerUnseated(EventParam record)
{
    const auto* player = reinterpret_cast<const GamePlayerRecord*>(record);
    if (player == nullptr) {
        return;
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(player->seat))) {
        board->ClearChair();
    }
}

void CCardMainView::ArrangeTable()
{
    if (CGameData* data = GameData()) {
        data->ResetTableRecord();
    }
    ClearTable();
    ArrangeBoards();
}

void CCardMainView::ArrangeBoards()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    const int seated = std::clamp(static_cast<int>(app->GetPlayerCount()), 0, boardCount_);
    for (int chair = 0; chair < seated; ++chair) {
        if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
            board->ClearChair();
            board->SetChair(chair);
        }
    }
    PlaySoundNamed(kSndArrangeTable);
}

void CCardMainView::ArrangeOccupiedBoards()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    for (int chair = 0; chair < boardCount_; ++chair) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board == nullptr) {
            continue;
        }
        board->ClearChair();
        if (app->IsSeatOccupied(chair) != 0) {
            board->SetChair(chair);
        }
    }
    PlaySoundNamed(kSndArrangeTable);
}

void CCardMainView::RedrawOwnBoard()
{
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->DrawNamePlate();
    }
}

void CCardMainView::ShowMatchScores()
{
    for (int seat = 0; seat < boardCount_; ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->DrawNamePlate();
        }
    }
}

void CCardMainView::OnSeatStateChanged(EventParam body)
{
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(body);
    if (bytes == nullptr) {
        return;
    }
    const int chair = platform::LoadLe32Signed(bytes + 4);
    CGameApp* app = ::GetApp();
    const bool playing = app != nullptr && app->IsGamePlaying() != 0;
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->Refresh(1, playing ? 0 : 1);
    }
    PlaySoundNamed("Snd_msg");
    if (!playing) {
        PlaceStartButton();
        PlaceWaitSolo();
    }
}

// --- The own hand ---

bool CCardMainView::IsOwnHand(CCardSprite* sprite)
{
    return sprite != nullptr && sprite->GetChair() == OwnChair() && sprite->GetCardState() == CCardSprite::kStateInHand;
}

CCardSprite* CCardMainView::SpriteOfEvent(const EventRecord* record)
{
    const auto id = static_cast<int>(record->param1);
    auto* sprite = FindPart<CCardSprite>(*this, id);
    if (sprite == nullptr) {
        return nullptr;
    }
    return std::find(spriteIds_.begin(), spriteIds_.end(), id) != spriteIds_.end() ? sprite : nullptr;
}

int CCardMainView::CollectOwnIds(IdList& out, bool selectedOnly)
{
    out.fill(-1);
    std::vector<CCardSprite*> hand;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && (!selectedOnly || sprite->IsSelected())) {
            hand.push_back(sprite);
        }
    }
    std::stable_sort(hand.begin(), hand.end(),
                     [](CCardSprite* a, CCardSprite* b) { return a->GetPositionIndex() > b->GetPositionIndex(); });
    int n = 0;
    for (CCardSprite* sprite : hand) {
        if (n == kIdList) {
            break;
        }
        out[static_cast<std::size_t>(n++)] = sprite->GetCardId();
    }
    return n;
}

int CCardMainView::GetHandIds(IdList& out)
{
    return CollectOwnIds(out, false);
}

int CCardMainView::GetSelectedIds(IdList& out)
{
    return CollectOwnIds(out, true);
}

int CCardMainView::CountHandValues(ValueCount& counts)
{
    IdList ids;
    const int n = GetHandIds(ids);
    counts = CountValues(ids.data(), n);
    return n;
}

int CCardMainView::GetIdsOfCount(IdList& out, int n)
{
    IdList hand;
    const int count = GetHandIds(hand);
    const ValueCount counts = CountValues(hand.data(), count);
    out.fill(-1);
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const int value = GetCardValue(hand[static_cast<std::size_t>(i)]);
        if (value > 0 && value < 16 && counts[static_cast<std::size_t>(value)] == n) {
            out[static_cast<std::size_t>(found++)] = hand[static_cast<std::size_t>(i)];
        }
    }
    return found;
}

int CCardMainView::CountDistinctValues(const std::int32_t* ids, int count)
{
    const ValueCount counts = CountValues(ids, count);
    return static_cast<int>(std::count_if(counts.begin() + 1, counts.end(), [](int c) { return c > 0; }));
}

int CCardMainView::CardOrderOf(int id, int level)
{
    return GetCardOrder(id, level, 0);
}

int CCardMainView::SortIdsByOrder(std::int32_t* ids, int count)
{
    CCardApp* app = GetApp();
    const int level = app != nullptr ? app->GetLevel() : 0;
    const int n = IdCount(ids, CCardTable::BoundIds(count));
    SortByKeyDescending(ids, n, [this, level](std::int32_t id) { return CardOrderOf(id, level) * 1000 + id; });
    return n;
}

int CCardMainView::CountSelected()
{
    int n = 0;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && sprite->IsSelected()) {
            ++n;
        }
    }
    return n;
}

int CCardMainView::CountSprites(int chair, int state)
{
    int n = 0;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && (chair == -1 || sprite->GetChair() == chair) && sprite->GetCardState() == state) {
            ++n;
        }
    }
    return n;
}

CCardSprite* CCardMainView::FindSpriteById(int id)
{
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetCardId() == id) {
            return sprite;
        }
    }
    return nullptr;
}

CCardSprite* CCardMainView::FindSpriteByChairId(int chair, int id)
{
    CCardSprite* any = nullptr;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite == nullptr || sprite->GetChair() != chair || sprite->GetCardState() != CCardSprite::kStateInHand) {
            continue;
        }
        if (sprite->GetCardId() == id) {
            return sprite;
        }
        if (any == nullptr) {
            any = sprite;
        }
    }
    return any;
}

CCardSprite* CCardMainView::FindSpriteByChairIndex(int chair, int index)
{
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetChair() == chair && sprite->GetPositionIndex() == index) {
            return sprite;
        }
    }
    return nullptr;
}

// --- Pointer events on cards ---

int CCardMainView::OnCardEvent(EventRecord* record)
{
    const std::int32_t code = record->code;
    if (code == kEventTableClick) {
        // Only a click that lands on nothing: a card's own right click throws.
        const auto* input = reinterpret_cast<const InputState*>(record->param2);
        if (input == nullptr || input->pointed == 0) {
            UnselectAll();
            UpdateThrowButton();
        }
        return 1;
    }
    if (code == CCardSprite::kEventSlideEnded) {
        return 0;
    }
    CCardSprite* card = SpriteOfEvent(record);
    if (card == nullptr) {
        return 0;
    }
    const bool own = IsOwnHand(card) && IsLookingOn() == 0;
    const bool ownSeat = card->GetSeat() == 0;
    switch (code) {
    case CCardSprite::kEventLeftDown:
        if (!own) {
            return 0;
        }
        if (ownSeat) {
            dragStart_ = card->GetPositionIndex();
            card->SetMarked(true);
            card->Refresh();
        } else {
            dragStart_ = -1;
        }
        return 1;
    case CCardSprite::kEventLeftUp:
        if (!own) {
            return 0;
        }
        OnCardClicked();
        return 1;
    case CCardSprite::kEventRightDown:
        OnThrowButton();
        return 1;
    case CCardSprite::kEventDrag:
        if (!own || !ownSeat) {
            return 0;
        }
        OnCardDrag(card, record);
        return 1;
    case CCardSprite::kEventEnter:
        if (!ownSeat) {
            return 0;
        }
        OnCardEnter(card);
        return 1;
    case CCardSprite::kEventLeave:
        OnCardLeave(card);
        return 1;
    default:
        return 0;
    }
}

void CCardMainView::MarkRun(int a, int b)
{
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (!IsOwnHand(sprite)) {
            continue;
        }
        const int k = sprite->GetPositionIndex();
        sprite->SetMarked(k >= low && k <= high);
        sprite->Refresh();
    }
}

void CCardMainView::OnCardDrag(CCardSprite* card, const EventRecord* record)
{
    const auto* input = reinterpret_cast<const InputState*>(record->param2);
    // The input state's pointer is in the object module's view; the sprites stand in the same.
    const int x = input != nullptr ? input->x : static_cast<int>(card->GetX());
    int largest = -1;
    CCardSprite* hit = nullptr;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (!IsOwnHand(sprite)) {
            continue;
        }
        largest = std::max(largest, sprite->GetPositionIndex());
        SpriteObject* main = sprite->GetMainSprite();
        if (main == nullptr || x < main->GetLeft() || x >= main->GetRight()) {
            continue;
        }
        if (hit == nullptr || main->GetZ() > hit->GetMainSprite()->GetZ()) {
            hit = sprite;
        }
    }
    if (dragStart_ < 0) {
        dragStart_ = card->GetPositionIndex();
        return;
    }
    const int index = hit != nullptr ? hit->GetPositionIndex() : x <= card->GetX() ? 0 : largest;
    MarkRun(dragStart_, index);
}

void CCardMainView::OnCardEnter(CCardSprite* card)
{
    RequestHandCursor(*this);
    if (!card->IsHovered()) {
        for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
            CCardSprite* other = GetSprite(static_cast<int>(i));
            if (other != nullptr && other != card && other->IsHovered() && IsOwnHand(other)) {
                other->SetHovered(false);
                other->Refresh();
            }
        }
        // A card raised a moment ago is not lit at once under the pointer that raised it.
        if (GetTime() - card->GetSelectionTime() > 300) {
            card->SetHovered(true);
        }
    }
    card->Refresh();
}

void CCardMainView::OnCardLeave(CCardSprite* card)
{
    RequestArrowCursor(*this);
    card->SetHovered(false);
    card->Refresh();
}

void CCardMainView::OnCardClicked()
{
    int markedSelected = 0;
    int markedLowered = 0;
    std::vector<CCardSprite*> marked;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && sprite->IsMarked()) {
            marked.push_back(sprite);
            ++(sprite->IsSelected() ? markedSelected : markedLowered);
        }
    }
    if (markedSelected > 0 && markedLowered == 0) {
        for (CCardSprite* sprite : marked) {
            sprite->Deselect();
        }
    } else {
        for (CCardSprite* sprite : marked) {
            sprite->SelectStamped();
        }
        const int m = static_cast<int>(marked.size());
        const int s = CountSelected();
        if (CompleteSelection() == 0 && m > 1 && s == m && s >= 5) {
            IdList selected;
            const int n = GetSelectedIds(selected);
            if (LastThrowChair() == -1) {
                int best = -1;
                IdList kept = EmptyIds();
                for (int type : kRunTypes) {
                    IdList found = EmptyIds();
                    UniteRecord empty;
                    empty.Clear();
                    UniteRecord result;
                    if (SearchHintB(selected.data(), n, found.data(), kIdList, empty, result, type, 0) == 0) {
                        continue;
                    }
                    const int score = CountDistinctValues(found.data(), result.nCardCount) * 1000 + result.nCardCount;
                    if (score > best) {
                        best = score;
                        kept = found;
                    }
                }
                if (best >= 0) {
                    UnselectAll();
                    SelectIds(kept.data(), kIdList);
                }
            } else if (const UniteRecord last = LastThrowUnite(); last.nCardCount >= 4) {
                IdList found = EmptyIds();
                UniteRecord result;
                if (SearchHintA(selected.data(), n, found.data(), kIdList, last, result, last.nType, 0) != 0) {
                    UnselectAll();
                    SelectIds(found.data(), kIdList);
                }
            }
        }
    }
    PlaySoundNamed(kSndHitCard);
    UpdateThrowButton();
}

int CCardMainView::CompleteSelection()
{
    IdList selected;
    const int selectedCount = GetSelectedIds(selected);
    if (selectedCount == 0) {
        return 0;
    }
    IdList hand;
    const int handCount = GetHandIds(hand);
    UniteRecord empty;
    empty.Clear();
    if (LastThrowChair() == -1) {
        const ValueCount whole = CountValues(hand.data(), handCount);
        for (int type : kLeadWhole) {
            IdList found = EmptyIds();
            UniteRecord result;
            if (SearchHintB(hand.data(), handCount, found.data(), kIdList, empty, result, type, 0) == 0) {
                continue;
            }
            if (Covers(found.data(), result.nCardCount, whole)) {
                SelectIds(hand.data(), handCount);
                UpdateThrowButton();
                return 1;
            }
        }
        return 0;
    }
    const ValueCount need = CountValues(selected.data(), selectedCount);
    int matches = 0;
    IdList match = EmptyIds();
    int matchCount = 0;
    for (int type : kFollowTypes) {
        UniteRecord previous = LastThrowUnite();
        for (int guard = 0; guard < 4096; ++guard) {
            IdList found = EmptyIds();
            UniteRecord result;
            if (SearchHintA(hand.data(), handCount, found.data(), kIdList, previous, result, type, 0) == 0) {
                break;
            }
            if (Covers(found.data(), result.nCardCount, need)) {
                ++matches;
                match = found;
                matchCount = result.nCardCount;
            }
            if (result == previous) {
                break;
            }
            previous = result;
        }
    }
    if (matches != 1) {
        return 0;
    }
    // The selected cards take the places of cards of their value, so the clicked cards stay raised.
    for (int i = 0; i < selectedCount; ++i) {
        const std::int32_t id = selected[static_cast<std::size_t>(i)];
        const auto end = match.begin() + matchCount;
        if (std::find(match.begin(), end, id) != end) {
            continue;
        }
        for (auto it = match.begin(); it != end; ++it) {
            const bool isSelected =
                std::find(selected.begin(), selected.begin() + selectedCount, *it) != selected.begin() + selectedCount;
            if (!isSelected && GetCardValue(*it) == GetCardValue(id)) {
                *it = id;
                break;
            }
        }
    }
    SelectIds(match.data(), matchCount);
    UpdateThrowButton();
    return 1;
}

void CCardMainView::UpdateThrowButton()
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
    auto table = ScratchTable();
    UniteDetails details;
    details.Clear();
    if (!table->GetUniteDetails(OwnChair(), selected.data(), selectedCount_, details, kThrowMask)) {
        return;
    }
    const bool legal =
        LastThrowChair() == -1 ? table->SelectBestUnite(details) : table->SelectBeatingUnite(LastThrowUnite(), details);
    if (legal && throwButton != nullptr) {
        throwButton->EnableAndNotify(true);
    }
}

void CCardMainView::UnselectAll()
{
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && (sprite->IsSelected() || sprite->IsMarked())) {
            sprite->Deselect();
        }
    }
    selectedCount_ = 0;
}

void CCardMainView::SelectIds(const std::int32_t* ids, int count)
{
    const int n = CCardTable::BoundIds(count);
    for (int i = 0; i < n; ++i) {
        if (ids[i] < 0) {
            continue;
        }
        for (std::size_t s = 0; s < spriteIds_.size(); ++s) {
            CCardSprite* sprite = GetSprite(static_cast<int>(s));
            if (IsOwnHand(sprite) && sprite->GetCardId() == ids[i] && !sprite->IsSelected()) {
                sprite->Select();
                break;
            }
        }
    }
}

int CCardMainView::SelectValue(int value)
{
    int n = 0;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && sprite->GetCardId() >= 0 && GetCardValue(sprite->GetCardId()) == value) {
            sprite->Select();
            ++n;
        }
    }
    return n;
}

int CCardMainView::SelectByCount(int n)
{
    IdList ids;
    const int count = GetIdsOfCount(ids, n);
    SelectIds(ids.data(), count);
    UpdateThrowButton();
    return count;
}

int CCardMainView::SelectLowestOfCount(int n)
{
    CCardApp* app = GetApp();
    const int level = app != nullptr ? app->GetLevel() : 0;
    ValueCount counts{};
    CountHandValues(counts);
    int lowest = 0;
    int lowestOrder = 0;
    for (int value = 1; value < 16; ++value) {
        if (counts[static_cast<std::size_t>(value)] != n) {
            continue;
        }
        const int order = GetValueOrder(value, level, 0);
        if (lowest == 0 || order < lowestOrder) {
            lowest = value;
            lowestOrder = order;
        }
    }
    return SelectValue(lowest);
}

int CCardMainView::SelectCombination(const std::int32_t* ids, int count, int mask, int select)
{
    UnselectAll();
    IdList found = EmptyIds();
    UniteRecord empty;
    empty.Clear();
    UniteRecord result;
    if (SearchHintA(ids, count, found.data(), kIdList, empty, result, mask, 1) == 0) {
        return 0;
    }
    if (select != 0) {
        SelectIds(found.data(), kIdList);
        UpdateThrowButton();
    }
    return 1;
}

int CCardMainView::SelectCombinationInHand(int mask, int select)
{
    IdList hand;
    const int n = GetHandIds(hand);
    return SelectCombination(hand.data(), n, mask, select);
}

int CCardMainView::SearchHintA(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                               UniteRecord& result, int mask, int wild)
{
    return ::SearchHintA(ids, count, out, outLen, previous, result, mask, wild);
}

int CCardMainView::SearchHintB(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                               UniteRecord& result, int mask, int wild)
{
    return ::SearchHintB(ids, count, out, outLen, previous, result, mask, wild);
}

// --- Sorting and the select buttons ---

void CCardMainView::SortHand(int mode)
{
    CCardApp* app = GetApp();
    const int level = app != nullptr ? app->GetLevel() : 0;
    std::vector<CCardSprite*> hand;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite)) {
            hand.push_back(sprite);
        }
    }
    if (hand.empty()) {
        return;
    }
    ValueCount counts{};
    CountHandValues(counts);
    const auto key = [&](CCardSprite* sprite) -> long long {
        const int id = sprite->GetCardId();
        if (id < 0) {
            return 0;
        }
        const long long order = CardOrderOf(id, level);
        const long long suit = GetCardSuit(id);
        const int value = GetCardValue(id);
        const long long held = value > 0 && value < 16 ? counts[static_cast<std::size_t>(value)] : 0;
        switch (mode) {
        case 1:
        case 4:
            return order * 10 + suit;
        case 3:
            return suit * 1000 + order;
        case 5:
        case 6:
            return (held * 10000 + order) * 10 + suit;
        default:
            return sprite->GetPositionIndex();
        }
    };
    const bool descending = mode == 1 || mode == 3 || mode == 6;
    // The leftmost card before sorting gives the row's start.
    CCardSprite* leftmost = *std::min_element(hand.begin(), hand.end(), [](CCardSprite* a, CCardSprite* b) {
        return a->GetPositionIndex() < b->GetPositionIndex();
    });
    const double x0 = leftmost->GetX();
    const double y0 = leftmost->GetY();
    std::sort(hand.begin(), hand.end(),
              [](CCardSprite* a, CCardSprite* b) { return a->GetPositionIndex() < b->GetPositionIndex(); });
    for (std::size_t i = 0; i < hand.size(); ++i) {
        for (std::size_t j = i + 1; j < hand.size(); ++j) {
            const bool swap = descending ? key(hand[j]) > key(hand[i]) : key(hand[j]) < key(hand[i]);
            if (swap) {
                std::swap(hand[i], hand[j]);
            }
        }
    }
    for (std::size_t k = 0; k < hand.size(); ++k) {
        CCardSprite* sprite = hand[k];
        sprite->SetPositionIndex(static_cast<int>(k));
        sprite->SetPos(x0 + static_cast<double>(k) * sprite->GetSpacingX(), y0);
        sprite->Refresh();
    }
}

void CCardMainView::ToggleSortBigSmall()
{
    lastSelectCommand_ = 0;
    if (sortMode_ == 3) {
        sortMode_ = previousSortMode_;
    }
    sortMode_ = sortMode_ == 1 ? 4 : 1;
    if (ButtonObject* button = GetSortButton(kCmdSortBig)) {
        ImageView view;
        button->SetImage(GetImage(&view, sortMode_ == 4 ? kBtnSortSmall : kBtnSortBig, 0), true);
    }
    SortHand(sortMode_);
    PlaySoundNamed(kSndSort);
}

void CCardMainView::ToggleSortByCount()
{
    lastSelectCommand_ = 0;
    if (sortMode_ == 5) {
        sortMode_ = 6;
    } else if (sortMode_ == 6) {
        sortMode_ = 5;
    } else {
        previousSortMode_ = sortMode_;
        sortMode_ = 5;
    }
    SortHand(sortMode_);
    PlaySoundNamed(kSndSort);
}

void CCardMainView::ToggleSortMode3()
{
    lastSelectCommand_ = 0;
    if (sortMode_ == 3) {
        sortMode_ = previousSortMode_;
    } else {
        previousSortMode_ = sortMode_;
        sortMode_ = 3;
    }
    SortHand(sortMode_);
    PlaySoundNamed(kSndSort);
}

void CCardMainView::RunSelectButton(std::int32_t command, int (CCardMainView::*select)())
{
    PlaySoundNamed(kSndHitCard);
    UnselectAll();
    if (command == lastSelectCommand_) {
        UpdateThrowButton();
        lastSelectCommand_ = 0;
        return;
    }
    (this->*select)();
    lastSelectCommand_ = command;
}

int CCardMainView::SelectBombsNow()
{
    SelectCombinationInHand(0x80000, 1);
    int n = 0;
    for (int count = 4; count <= 8; ++count) {
        n += SelectByCount(count);
    }
    return n;
}

void CCardMainView::SelectSingles(std::int32_t command)
{
    RunSelectButton(command, &CCardMainView::SelectSinglesNow);
}

void CCardMainView::SelectPairs(std::int32_t command)
{
    RunSelectButton(command, &CCardMainView::SelectPairsNow);
}

void CCardMainView::SelectTriples(std::int32_t command)
{
    RunSelectButton(command, &CCardMainView::SelectTriplesNow);
}

void CCardMainView::SelectBombs(std::int32_t command)
{
    RunSelectButton(command, &CCardMainView::SelectBombsNow);
}

// --- Commands and moves ---

int CCardMainView::OnCommand(EventRecord* record)
{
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
    case 80000140:
        ToggleSortMode3();
        break;
    case kCmdAskCardView:
    case 80000130:
        OnAskCardView();
        break;
    case kCmdCheckResult:
        ToggleResultBox();
        break;
    case 80000132:
        OnSettlementClosed();
        break;
    case 80000133:
        OnNextRound();
        break;
    case kCmdAutoPlay:
        OnAutoPlayButton();
        break;
    case 80000142:
        if (CGameApp* app = ::GetApp()) {
            (void)PostMessage(app->GetMainWindow(), WM_CLOSE, 0, 0);
        }
        break;
    case 80000144:
    case 80000145:
    case 80000146:
        SendChoice(0, command - 80000143);
        break;
    case 80000147:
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
    OnPassButton();
    return 1;
}

void CCardMainView::OnHintButton()
{
    if (LastThrowChair() == -1) {
        return;
    }
    UnselectAll();
    if (NextHint() != 0) {
        return;
    }
    IdList hand;
    const int n = GetHandIds(hand);
    IdList found = EmptyIds();
    UniteRecord result = lastHint_;
    bool ok = false;
    if (lastHint_.nType != 0) {
        ok = SearchHintA(hand.data(), n, found.data(), kIdList, lastHint_, result, kThrowMask, 1) != 0;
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
            lastHint_.Clear();
            return;
        }
    }
    found = EmptyIds();
    ok = SearchHintA(hand.data(), n, found.data(), kIdList, LastThrowUnite(), result, kThrowMask, 1) != 0;
    if (ok) {
        lastHint_ = result;
        SelectIds(found.data(), kIdList);
        UpdateThrowButton();
        PlaySoundNamed(kSndHitCard);
        return;
    }
    OnPassButton();
}

int CCardMainView::NextHint()
{
    IdList hand;
    const int n = GetHandIds(hand);
    const ValueCount counts = CountValues(hand.data(), n);
    UniteRecord previous = lastWholeHint_.nType != 0 ? lastWholeHint_ : LastThrowUnite();
    for (int guard = 0; guard < 4096; ++guard) {
        IdList found = EmptyIds();
        UniteRecord result;
        if (SearchHintA(hand.data(), n, found.data(), kIdList, previous, result, kThrowMask, 1) == 0) {
            return 0;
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
            lastWholeHint_ = result;
            SelectIds(found.data(), kIdList);
            UpdateThrowButton();
            PlaySoundNamed(kSndHitCard);
            return 1;
        }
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
    UnselectAll();
    IdList hand;
    const int n = GetHandIds(hand);
    const ValueCount counts = CountValues(hand.data(), n);
    UniteRecord previous = LastThrowUnite();
    for (int guard = 0; guard < 4096; ++guard) {
        IdList found = EmptyIds();
        UniteRecord result;
        if (SearchHintA(hand.data(), n, found.data(), kIdList, previous, result, kThrowMask, 0) == 0) {
            found = EmptyIds();
            if (SearchHintA(hand.data(), n, found.data(), kIdList, previous, result, kThrowMask, 1) == 0) {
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
    IdList found = EmptyIds();
    UniteRecord result = lastHint_;
    if (SearchHintA(hand.data(), n, found.data(), kIdList, LastThrowUnite(), result, kThrowMask, 0) != 0 ||
        SearchHintA(hand.data(), n, found.data(), kIdList, LastThrowUnite(), result, kThrowMask, 1) != 0) {
        lastHint_ = result;
        SelectIds(found.data(), kIdList);
    }
    UpdateThrowButton();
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
    prompt->SetFrame(0);
    prompt->Show();
    const EventRecord hide{prompt->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0};
    AddFrameTask(prompt, 0, 1, 0, 0, &hide);
}

void CCardMainView::ShowPlayButtons()
{
    CCardApp* app = GetApp();
    CGameData* data = GameData();
    if (app == nullptr || app->IsReplayMode() != 0 || IsLookingOn() != 0 || data == nullptr ||
        data->GetCurrentChair() != OwnChair()) {
        return;
    }
    FlashMainWindow();
    const bool following = LastThrowChair() != -1;
    if (ButtonObject* throwButton = GetThrowButton()) {
        throwButton->Show();
        throwButton->EnableAndNotify(false);
    }
    for (ButtonObject* button : {GetPassButton(), GetHintButton()}) {
        if (button != nullptr) {
            following ? button->Show() : button->Hide();
        }
    }
    UpdateThrowButton();
    if (!following) {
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
    if (SearchHintA(hand.data(), n, found.data(), kIdList, last, result, kThrowMask, 1) == 0) {
        const bool bigJoker = last.nType == 0x1 && last.nCardCount >= 1 && GetCardValue(last.nCardIDs[0]) == 15;
        if (n <= 3 && (n < last.nCardCount || bigJoker)) {
            const EventRecord pass{GetId(), kEventAutoPass, 0, 0};
            AddDelayTask(1000, &pass);
        } else {
            ShowPassHint();
        }
    }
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
    for (std::size_t i = 0; i < spriteIds_.size() && n < kIdList; ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && sprite->IsSelected()) {
            ids[static_cast<std::size_t>(n++)] = sprite->GetCardId();
        }
    }
    if (n == 0) {
        return;
    }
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
    if (app == nullptr || !table->GetUniteDetails(OwnChair(), ids, n, details, kThrowMask)) {
        return 10100;
    }
    const bool chosen =
        LastThrowChair() == -1 ? table->SelectBestUnite(details) : table->SelectBeatingUnite(LastThrowUnite(), details);
    if (!chosen || details.count == 0) {
        return 10100;
    }
    ThrowRecord record;
    record.nUserID = app->GetUserId();
    record.nRoomID = app->GetRoomId();
    record.nTableNO = app->GetTableId();
    record.nChairNO = app->GetSeatNo();
    record.nNextChair = PrevChair(app->GetSeatNo());
    record.unite = details.records[0];
    CCardConnection* connection = Connection();
    return connection != nullptr ? connection->SendThrow(record) : 10100;
}

void CCardMainView::OnPassButton()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || IsLookingOn() != 0 || !IsLive(GetPassButton())) {
        return;
    }
    HidePlayButtons();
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
    const int n = SortIdsByOrder(hand.data(), GetHandIds(hand));
    if (n == 0) {
        return;
    }
    const int lowest = GetCardValue(hand[static_cast<std::size_t>(n - 1)]);
    ValueCount counts{};
    CountHandValues(counts);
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
        lastHint_.Clear();
        lastWholeHint_.Clear();
        AutoSelectBeating();
        const int selected = CountSelected();
        IdList hand;
        const int handCount = GetHandIds(hand);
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
    if (autoPlay_ == 0) {
        OnAutoPlayButton();
    }
}

// --- The game's flow ---

void CCardMainView::ResetTable()
{
    CGameApp* app = ::GetApp();
    boardCount_ = std::clamp(app != nullptr ? app->GetSeatCount() : 0, 0, kMaxBoards);
    dragStart_ = -1;
    selectedCount_ = 0;
    lastSelectCommand_ = 0;
    autoPlayOffTime_ = 0;
    lastHint_.Clear();
    lastWholeHint_.Clear();
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        if (CCardSprite* sprite = GetSprite(static_cast<int>(i))) {
            sprite->Reset();
            sprite->SetPositionIndex(static_cast<int>(i));
            sprite->Refresh();
        }
    }
    for (int chair = 0; chair < boardCount_; ++chair) {
        if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
            board->ResetState();
        }
        if (std::int32_t* clock = GetSeatClock(chair)) {
            clock[3] = 0;
        }
    }
    if (clockTask_ != 0) {
        EndTask(clockTask_);
        clockTask_ = 0;
    }
}

void CCardMainView::ClearTable()
{
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        if (CCardSprite* sprite = GetSprite(static_cast<int>(i))) {
            sprite->SetCardState(CCardSprite::kStateCleared);
            sprite->Refresh();
        }
    }
    for (int seat = 0; seat < kMaxBoards; ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->HideSign();
            board->ResetState();
        }
    }
    if (BaseObject* box = GetResultBox()) {
        box->Hide();
    }
    if (CanvasObject* info = GetInfoBox()) {
        info->Hide();
    }
    HidePlayButtons();
    ShowExtraControls(0);
    if (CGameApp* app = ::GetApp(); app != nullptr && app->GetGameFrame() != nullptr) {
        app->GetGameFrame()->HideWaitAnimation();
    }
}

void CCardMainView::ShowStartButton()
{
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
    if (ButtonObject* start = GetStartButton()) {
        start->Hide();
    }
    autoPlayTicks_ = 0;
    CGameData* data = GameData();
    if (app == nullptr || (data != nullptr && data->IsGameRunning() != 0)) {
        return;
    }
    ClearTable();
    for (int chair = 0; chair < boardCount_; ++chair) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board != nullptr && data != nullptr && data->IsSeatStarted(chair) != 0) {
            board->ShowReady();
        }
    }
    CGameConnection* connection = app->GetConnection();
    std::string text;
    if (app->IsFlag13Bit6() != 0 && app->IsFlag13Bit7() != 0) {
        if (connection == nullptr || connection->Request201165(&text) == 0) {
            ShowStartButton();
        }
        return;
    }
    if ((connection == nullptr || connection->Send201160(&text) == 0) && app->IsStandalone() == 0) {
        if (GameFrameLink* frame = app->GetGameFrame()) {
            frame->ShowMessageBox(text);
        }
        (void)PostMessage(app->GetMainWindow(), WM_CLOSE, 0, 0);
    }
}

void CCardMainView::PlayThrowSound(int type, int count)
{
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
    if (kind != 0x20000000) {
        return;
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowSign(kSignPass);
    }
}

void CCardMainView::ArrangeChairCards(int chair)
{
    std::vector<CCardSprite*> hand;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetChair() == chair && sprite->GetCardState() == CCardSprite::kStateInHand) {
            hand.push_back(sprite);
        }
    }
    const int n = static_cast<int>(hand.size());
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
    ShowCardsLeft(chair, n);
}

void CCardMainView::SortChairCards(int chair)
{
    CCardApp* app = GetApp();
    const int level = app != nullptr ? app->GetLevel() : 0;
    std::vector<CCardSprite*> hand;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetChair() == chair && sprite->GetCardState() == CCardSprite::kStateInHand) {
            hand.push_back(sprite);
        }
    }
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
    if (n == 0 || static_cast<int>(hand.size()) != n) {
        return;
    }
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
    if (seat <= 0 || board == nullptr || app == nullptr) {
        return;
    }
    board->SetCardsLeft(count);
    const int seats = app->GetSeatCount();
    if (count <= 0 || (seats != 3 && seats != 4)) {
        return;
    }
    // Below the seat's first card at the left, below its last one at the right, beside the top
    // seat's first card.
    const bool last = (seats == 3 && seat == 2) || (seats == 4 && seat == 3);
    CCardSprite* card = FindSpriteByChairIndex(chair, last ? count - 1 : 0);
    if (card == nullptr || card->GetMainSprite() == nullptr) {
        return;
    }
    ImageView image;
    GetImage(&image, kCardBack50x68, 0);
    const double halfImage = card->GetSmallWidth() / 2.0;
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
        if (sprite != nullptr && (chair == -1 || sprite->GetChair() == chair) &&
            sprite->GetCardState() == CCardSprite::kStateOnTable) {
            sprite->SetCardState(CCardSprite::kStateHidden);
            sprite->Refresh();
        }
    }
    for (int seat = 0; seat < kMaxBoards; ++seat) {
        CCardPlayerBoard* board = GetBoard(seat);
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
    if (chair < 0 || chair >= n) {
        return;
    }
    if (clock != nullptr && seconds >= 0) {
        clock->SetValue(seconds);
    }
    const bool waiting = data != nullptr && (data->GetStatus() & 0x100) != 0;
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair)); board != nullptr && clock != nullptr) {
        POINT at{};
        board->GetThrowAnchor(&at, waiting ? (LastThrowChair() == -1 ? 1 : 0) : 2);
        clock->SetPos(at.x, at.y);
    }
    if (waiting && data != nullptr) {
        // A player's last throw leaves the table when the clock comes back to it; the walk is
        // bounded by the seat count.
        int at = data->GetCurrentChair();
        for (int step = 0; step < n && at >= 0 && at < n && at != chair; ++step) {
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
    for (int c = 0; c < boardCount_; ++c) {
        CCardPlayerBoard* board = GetBoard(ChairToSeat(c));
        if (board != nullptr && app->IsSeatOccupied(c) != 0) {
            board->SetHighlight(c == chair ? 1 : 0);
        }
    }
}

// --- Clock and auto-play ---

void CCardMainView::StartClockTimer()
{
    if (clockTask_ != 0) {
        EndTask(clockTask_);
    }
    const EventRecord tick{GetId(), kEventClockTick, 0, 0};
    clockTask_ = AddRepeatTask(1000, 0, &tick);
    if (ImageNumberObject* clock = GetClock()) {
        clock->Show();
    }
    SetAutoPlayButton(0);
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->ShowAutoPlay(0);
    }
}

void CCardMainView::StopClockTimer()
{
    if (clockTask_ != 0) {
        EndTask(clockTask_);
        clockTask_ = 0;
    }
    if (ImageNumberObject* clock = GetClock()) {
        clock->Hide();
        clock->Invalidate();
    }
    SetAutoPlayButton(0);
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->ShowAutoPlay(0);
    }
}

void CCardMainView::OnClockTick()
{
    ImageNumberObject* clock = GetClock();
    if (clock == nullptr) {
        return;
    }
    const int shown = clock->GetValue();
    if (shown > 0) {
        clockTimeouts_ = 0;
        clock->AddValue(-1);
        if (autoPlay_ != 0 && IsLookingOn() == 0) {
            AutoPlayTick();
        }
        return;
    }
    if (shown < 0) {
        return;
    }
    if (clockTimeouts_ == 0) {
        AutoPlayStep();
    }
    ++clockTimeouts_;
    if (clockTimeouts_ % 10 == 3) {
        if (CCardConnection* connection = Connection()) {
            (void)connection->SendGameData(CR_CLOCK_OUT, {}, 0);
        }
    }
}

void CCardMainView::AutoPlayTick()
{
    CGameData* data = GameData();
    ButtonObject* throwButton = GetThrowButton();
    if (IsLookingOn() != 0 || data == nullptr || data->GetCurrentChair() != OwnChair() || throwButton == nullptr ||
        throwButton->IsShown() == 0) {
        return;
    }
    if (++autoPlayTicks_ >= autoPlayThreshold_) {
        autoPlayTicks_ = 0;
        AutoPlayStep();
    }
}

void CCardMainView::OnAutoPlayButton()
{
    CGameApp* app = ::GetApp();
    CCardConnection* connection = Connection();
    std::uint8_t chair[4];
    platform::StoreLe32(chair, static_cast<std::int32_t>(OwnChair()));
    if (autoPlay_ != 0) {
        if (connection != nullptr) {
            (void)connection->SendGameData(CR_AUTO_OFF, chair, 0);
        }
        return;
    }
    const unsigned now = GetTime();
    if (autoPlayOffTime_ != 0 && now - autoPlayOffTime_ < 5000) {
        const int seconds = static_cast<int>((autoPlayOffTime_ + 5000 - now) / 1000 + 1);
        if (app != nullptr) {
            // " <z=lq系统通知> #b您还需要%d秒才能再次开启托管功能!\r\n"
            app->PostChatText(FormatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> #b\xC4\xFA\xBB\xB9\xD0\xE8\xD2\xAA%d"
                                         "\xC3\xEB\xB2\xC5\xC4\xDC\xD4\xD9\xB4\xCE\xBF\xAA\xC6\xF4\xCD\xD0\xB9\xDC"
                                         "\xB9\xA6\xC4\xDC!\r\n",
                                         seconds));
        }
        return;
    }
    if (connection != nullptr) {
        (void)connection->SendGameData(CR_AUTO_ON, chair, 0);
    }
}

void CCardMainView::SetAutoPlayButton(int on)
{
    autoPlay_ = on != 0 ? 1 : 0;
    if (CGameApp* app = ::GetApp(); app != nullptr && app->IsReplayMode() == 0 && app->GetGameFrame() != nullptr) {
        app->GetGameFrame()->ShowAutoPlayIndicator(autoPlay_ != 0);
    }
    if (ButtonObject* button = GetAutoPlayButton()) {
        ImageView view;
        button->SetImage(GetImage(&view, autoPlay_ != 0 ? kBtnCancelAutoPlay : kBtnAutoPlay, 0), true);
    }
}

void CCardMainView::OnAutoPlayOn(int chair)
{
    CGameApp* app = ::GetApp();
    if (chair == OwnChair() && IsLookingOn() == 0) {
        SetAutoPlayButton(1);
        if (app != nullptr) {
            // " <m=lq系统通知> #r游戏托管已启动,单击鼠标解除!\r\n"
            app->PostChatText(" <m=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> #r\xD3\xCE\xCF\xB7\xCD\xD0\xB9\xDC\xD2\xD1"
                              "\xC6\xF4\xB6\xAF,\xB5\xA5\xBB\xF7\xCA\xF3\xB1\xEA\xBD\xE2\xB3\xFD!\r\n");
        }
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowAutoPlay(1);
    }
}

void CCardMainView::OnAutoPlayOff(int chair)
{
    CGameApp* app = ::GetApp();
    if (chair == OwnChair() && IsLookingOn() == 0) {
        autoPlayOffTime_ = GetTime();
        // 0 means never in this game.
        if (autoPlayOffTime_ == 0) {
            autoPlayOffTime_ = 1;
        }
        SetAutoPlayButton(0);
        if (app != nullptr) {
            // " <z=lq系统通知> #b游戏托管已解除!\r\n"
            app->PostChatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> #b\xD3\xCE\xCF\xB7\xCD\xD0\xB9\xDC\xD2\xD1"
                              "\xBD\xE2\xB3\xFD!\r\n");
        }
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowAutoPlay(0);
    }
}

void CCardMainView::ApplySoundSetting()
{
    CCardApp* app = GetApp();
    SetSoundOff(app != nullptr && app->IsSoundMuted() == 0 ? TRUE : FALSE);
}

void CCardMainView::ShowExtraControls(int show)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || app->IsReplayMode() != 0 || app->IsFlag13Bit3() != 0) {
        return;
    }
    if (IsLookingOn() != 0) {
        if (ButtonObject* ask = GetAskCardViewButton()) {
            ask->Show();
        }
        return;
    }
    ButtonObject* seven[] = {GetSortButton(kCmdSingles), GetSortButton(kCmdPairs),   GetSortButton(kCmdTriples),
                             GetSortButton(kCmdBombs),   GetSortButton(kCmdSortBig), GetSortButton(kCmdSortType),
                             GetAutoPlayButton()};
    ButtonObject* check = GetCheckResultButton();
    if (check != nullptr) {
        show != 0 ? check->Show() : check->Hide();
    }
    for (ButtonObject* button : seven) {
        if (button != nullptr) {
            show != 0 ? button->Show() : button->Hide();
        }
    }
}

// --- Card notifications ---

void CCardMainView::OnPlayerStarted(int chair)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || app->IsMatch() != 0) {
        return;
    }
    if (chair != OwnChair()) {
        // "<c=%d> %s 已经开始\r\n"
        app->PostChatText(FormatText("<c=%d> %s \xD2\xD1\xBE\xAD\xBF\xAA\xCA\xBC\r\n", 8421504,
                                     app->GetSeatDisplayName(chair).c_str()));
    }
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowReady();
    }
}

void CCardMainView::OnGameData(const GameDataHeader& header, std::span<const std::uint8_t> payload)
{
    CGameApp* app = ::GetApp();
    const int seats = app != nullptr ? app->GetSeatCount() : 0;
    std::int32_t chair = -1;
    switch (header.nCode) {
    case CR_CHAIR_BACK: {
        if (!ReadRelayChair(payload.data(), payload.size(), seats, chair)) {
            return;
        }
        CCardPlayerBoard* board = GetBoard(ChairToSeat(chair));
        if (board == nullptr || board->IsOffline() == 0) {
            return;
        }
        // " <z=lq系统通知> <c=%d>%s重新回到了游戏!\r\n"
        app->PostChatText(FormatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=%d>%s\xD6\xD8\xD0\xC2\xBB\xD8\xB5"
                                     "\xBD\xC1\xCB\xD3\xCE\xCF\xB7!\r\n",
                                     GetIntSetting(kSettingBackColour), app->GetSeatName(chair).c_str()));
        board->ShowOffline(0);
        if (ImageNumberObject* clock = GetClock()) {
            clock->Show();
            CGameData* data = GameData();
            const std::int32_t* seatClock = GetSeatClock(chair);
            if (data != nullptr && data->GetCurrentChair() == chair && seatClock != nullptr) {
                clock->SetValue(seatClock[0]);
            }
        }
        return;
    }
    case CR_AUTO_ON:
    case CR_AUTO_OFF:
        if (ReadRelayChair(payload.data(), payload.size(), seats, chair)) {
            header.nCode == CR_AUTO_ON ? OnAutoPlayOn(chair) : OnAutoPlayOff(chair);
        }
        return;
    case CR_CARDS_SHOWN: {
        CardsShown cards;
        CardBodyLimits limits;
        limits.seatCount = seats;
        limits.idLimit = GetCardSpriteCount();
        if (CardsShown::FromBody(payload.data(), payload.size(), limits, cards)) {
            OnCardsShown(cards);
        }
        return;
    }
    default:
        return;
    }
}

void CCardMainView::OnPlayerOffline(std::int32_t userId)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || app->IsSeatedPlayer(userId) == 0) {
        return;
    }
    const int chair = app->GetPlayerSeat(userId);
    if (chair == OwnChair() && IsLookingOn() == 0) {
        // The server is told that this client is here after all.
        if (CCardConnection* connection = Connection()) {
            (void)connection->SendGameData(CR_PRESENT, {}, 0);
        }
        return;
    }
    // " <z=lq系统通知> <c=%d>%s掉线了!\r\n"
    app->PostChatText(FormatText(" <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=%d>%s\xB5\xF4\xCF\xDF\xC1\xCB!\r\n",
                                 4953725, app->GetSeatName(chair).c_str()));
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
        board->ShowOffline(1);
    }
}

void CCardMainView::OnCardsShown(const CardsShown& cards)
{
    SetChairCards(cards.nChairNO, cards.nCardIDs, cards.nCount);
    ArrangeChairCards(cards.nChairNO);
    CGameApp* app = ::GetApp();
    if (app != nullptr && IsLookingOn() != 0 && app->GetSeatNo() == cards.nChairNO) {
        if (ButtonObject* ask = GetAskCardViewButton()) {
            ask->Hide();
        }
    }
}

void CCardMainView::OnThrow(const ThrowRecord& record)
{
    CCardApp* app = GetApp();
    const int level = app != nullptr ? app->GetLevel() : 0;
    UniteRecord unite = record.unite;
    const int count = CCardTable::BoundIds(unite.nCardCount);
    if ((unite.nType & kRunTypesOrdered) != 0 && sortMode_ != 4 && sortMode_ != 6) {
        SortByKeyDescending(unite.nCardIDs, count, [this, level](std::int32_t id) {
            return id >= 0 ? CardOrderOf(id, level) * 10 + GetCardSuit(id) : -1;
        });
    }
    if (CardPlayState* state = GetLastThrow()) {
        state->nLastThrowChair = record.nChairNO;
        state->lastThrow = unite;
    }
    HidePlayButtons();
    PlayThrowSound(unite.nType, count);
    const unsigned interval = std::max(GetMinTaskInterval(), 1u);
    const double speed = 130.0 / interval > 0 ? static_cast<double>(130 / interval) : 1.0;
    const int seat = ChairToSeat(record.nChairNO);
    for (int k = 0; k < count; ++k) {
        const std::int32_t id = unite.nCardIDs[k];
        if (id < 0) {
            continue;
        }
        CCardSprite* sprite = FindSpriteByChairId(record.nChairNO, id);
        if (sprite == nullptr) {
            continue;
        }
        sprite->SetCardId(id);
        sprite->SetChair(record.nChairNO);
        sprite->SetSeat(seat);
        sprite->SetGroupSize(count);
        sprite->SetPositionIndex(k);
        sprite->SetCardState(CCardSprite::kStateOnTable);
        sprite->SetFaceUp(true);
        sprite->SetSelected(false);
        sprite->SetMarked(false);
        sprite->SetHovered(false);
        sprite->SetMoving(true);
        sprite->Refresh();
        const POINT target = sprite->GetPlace();
        const double distance = std::hypot(target.x - sprite->GetX(), target.y - sprite->GetY());
        const EventRecord landed{sprite->GetId(), CCardSprite::kEventSlideEnded, 0, 0};
        BeginTaskGroup();
        AddDelayTask(static_cast<unsigned>(k) * interval, nullptr);
        NextTaskStage();
        AddMoveTask(sprite, target.x, target.y, std::max(distance / speed, 1.0), 0, 0, &landed);
        EndTaskGroup();
    }
    ArrangeChairCards(record.nChairNO);
    if (record.nChairNO == OwnChair()) {
        SortHand(sortMode_);
    }
    MoveClock(record.nNextChair, record.nSeconds);
    ShowPlayButtons();
}

void CCardMainView::OnPass(const PassRecord& pass)
{
    PlaySoundNamed(kSndPass);
    HidePlayButtons();
    ShowPassLabel(pass.nChairNO, 0x20000000, 0);
    if (pass.nTrickOver != 0) {
        if (CardPlayState* state = GetLastThrow()) {
            state->nLastThrowChair = -1;
        }
        ClearThrownSprites(-1);
    }
    MoveClock(pass.nNextChair, pass.nSeconds);
    ShowPlayButtons();
}

void CCardMainView::OnClockMove(int chair)
{
    CCardApp* app = GetApp();
    MoveClock(PrevChair(chair), app != nullptr ? app->GetThrowWait() : 20);
}

void CCardMainView::OnTurnStart()
{
    CCardApp* app = GetApp();
    CGameData* data = GameData();
    if (data != nullptr) {
        MoveClock(data->GetCurrentChair(), app != nullptr ? app->GetThrowWait() : 20);
    }
    ShowPlayButtons();
}

// Card games record nothing (the application forwards no notification to the view).
void CCardMainView::RecordNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    (void)id, (void)body, (void)length;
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
    if (app != nullptr && app->IsReplayMode() == 0 && data != nullptr) {
        // "\r\n<c=%d><size=16><第%d桌,第%d局>\r\n"
        app->PostChatText(FormatText("\r\n<c=%d><size=16>\x3c\xb5\xda%d\xd7\xc0,\xb5\xda%d\xbe\xd6>\r\n", 16711680,
                                     app->GetTableId() + 1, data->GetBout()));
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
        if (auto* advert = dynamic_cast<AdvertBar*>(app->GetGameFrame()->FindSubSystemObject("AdvertBar"))) {
            advert->ClickPageElement("\xcb\xa2\xd0\xc2\xc5\xc5\xc3\xfb"); // 刷新排名
        }
    }
}

void CCardMainView::OnPlayStart()
{
    CCardApp* app = GetApp();
    CGameData* data = GameData();
    if (autoPlay_ != 0) {
        if (CCardPlayerBoard* own = GetBoard(0)) {
            own->ShowAutoPlay(1);
        }
    }
    StartClockTimer();
    if (data != nullptr) {
        MoveClock(data->GetCurrentChair(), app != nullptr ? app->GetThrowWait() : 20);
    }
    ShowPlayButtons();
    ShowExtraControls(1);
    autoPlayTicks_ = 0;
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
    if (IsLookingOn() == 0) {
        if (CCardConnection* connection = Connection()) {
            (void)connection->SendGameData(CR_PRESENT, {}, 0);
        }
    }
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
    ShowPlayButtons();
    // Players away from the table (status bits 0x20 and 0x8) show as offline.
    if (CardPlayState* state = GetLastThrow()) {
        for (int chair = 0; chair < boardCount_ && chair < 8; ++chair) {
            if (chair == OwnChair() && IsLookingOn() == 0) {
                continue;
            }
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
    if (BaseObject* box = GetResultBox()) {
        box->Hide();
    }
    const bool running = data != nullptr && data->IsGameRunning() != 0;
    if (!running && app != nullptr && app->IsMatch() == 0 && IsLookingOn() == 0) {
        ShowStartButton();
    }
}

void CCardMainView::OnNextRound()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    if (app == nullptr || (data != nullptr && data->IsGameRunning() != 0) || IsLookingOn() != 0) {
        return;
    }
    if (BaseObject* box = GetResultBox()) {
        box->Hide();
    }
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
    OnStartButton();
}

void CCardMainView::OnMatchRoundTimeout()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    if (app == nullptr || (data != nullptr && data->IsGameRunning() != 0)) {
        return;
    }
    // The match's end and result that came while the round's result was shown follow now.
    if (GameFrameLink* frame = app->GetGameFrame()) {
        if (EventSequencerObject* sequencer = frame->GetEventSequencer()) {
            sequencer->Next();
        }
    }
    if (data != nullptr) {
        data->ResetTableRecord();
    }
    ClearTable();
    if (app->RankList().FavourFlag() == 0) {
        const int seated = std::clamp(app->GetPlayerCount(), 0, boardCount_);
        for (int chair = 1; chair < seated; ++chair) {
            if (CCardPlayerBoard* board = GetBoard(ChairToSeat(chair))) {
                board->ClearChair();
            }
        }
    }
    if (app->IsMatch() != 0 && app->GetConnection() != nullptr) {
        (void)app->GetConnection()->Send201221();
    }
}

void CCardMainView::OnChangeTable()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || app->IsFlag13Bit6() == 0 || app->IsFlag13Bit7() == 0 || app->IsFlag13Bit1() != 0 ||
        app->GetConnection() == nullptr) {
        return;
    }
    std::string text;
    if (app->GetConnection()->RequestChangeTable(&text) == 0) {
        return;
    }
    if (CCardPlayerBoard* own = GetBoard(0)) {
        own->HideReady();
    }
    ShowStartButton();
}

void CCardMainView::OnTableArranged()
{
    for (int seat = 0; seat < kMaxBoards; ++seat) {
        if (CCardPlayerBoard* board = GetBoard(seat)) {
            board->HideReady();
        }
    }
    ShowWaitSolo();
}

void CCardMainView::ShowWaitSolo()
{
    CGameApp* app = ::GetApp();
    if (app != nullptr && app->IsGamePlaying() != 0) {
        return;
    }
    SpriteObject* wait = GetWaitSolo();
    if (wait == nullptr) {
        ImageView view;
        GetImage(&view, kWaitSolo, 0);
        wait = CreateSprite(&view);
        if (wait == nullptr) {
            return;
        }
        wait->SetZ(52000);
        waitSoloId_ = wait->GetId();
    }
    PlaceWaitSolo();
    AddFrameTask(wait, 0, -1, 0, 0, nullptr);
    wait->Show();
}

void CCardMainView::HideWaitSolo()
{
    if (SpriteObject* wait = GetWaitSolo()) {
        EndObjectTasks(wait->GetId());
        wait->Hide();
    }
}

void CCardMainView::PlaceWaitSolo()
{
    SpriteObject* wait = GetWaitSolo();
    if (wait == nullptr) {
        return;
    }
    RECT rect{};
    GetRect(&rect);
    const double x = rect.left + Width(rect) / 2;
    const double centre = rect.top + Height(rect) / 2;
    double y = rect.top + Height(rect) * 3 / 4;
    if (HasBoard(0) != 0) {
        ImageView plate;
        GetImage(&plate, kPlayerBoardSmall, 0);
        const double y1 = rect.top + Height(rect) - plate.height - 270;
        const double above = y1 - wait->GetHeight() / 2;
        y = above > centre ? centre : above;
    }
    wait->SetPos(x, y);
}

// --- Card viewing ---

void CCardMainView::OnAskCardView()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    if (app == nullptr || IsLookingOn() == 0 || app->IsFlag13Bit3() != 0 || data == nullptr ||
        data->IsGameRunning() == 0) {
        return;
    }
    if (CCardConnection* connection = Connection()) {
        (void)connection->AskCardView();
    }
    PlaySoundNamed(kSndHitButton);
    if (ButtonObject* ask = GetAskCardViewButton()) {
        ask->EnableAndNotify(false);
        EndObjectTasks(ask->GetId());
        // The button may be pressed again after 15 seconds.
        const EventRecord enable{ask->GetId(), VELORIN_EVENT_ENABLED, 0, 0};
        AddDelayTask(15000, &enable);
    }
    // " <c=%d>请求%s给我看牌\r\n"
    app->PostChatText(FormatText(" <c=%d>\xc7\xeb\xc7\xf3%s\xb8\xf8\xce\xd2\xbf\xb4\xc5\xc6\r\n", 2906200,
                                 app->GetSeatDisplayName(app->GetSeatNo()).c_str()));
}

void CCardMainView::OnCardViewAsked(const CardViewAsk& ask)
{
    CGameApp* app = ::GetApp();
    GamePlayerRecord* asker = app != nullptr ? app->FindPlayer(ask.nUserID) : nullptr;
    if (asker == nullptr) {
        return;
    }
    auto owned = std::make_unique<LookOnRequestBox>();
    LookOnRequestBox* box = owned.get();
    AddObject(std::move(owned));
    if (!box->IsRegistered()) {
        return;
    }
    const EventRecord allow{GetId(), 80000007, asker->userId, 1};
    const EventRecord deny{GetId(), 80000007, asker->userId, 0};
    std::string picture;
    if (GameFrameLink* frame = app->GetGameFrame()) {
        picture = frame->GetCharacterImage(asker->character, 1);
    }
    const std::string name(asker->name, strnlen(asker->name, sizeof asker->name));
    box->Setup(name.c_str(), picture.c_str(), &allow, &deny);
    box->SetDraggable(true);
    box->SetZ(90000);
    PlaySoundNamed("SndHi");
    if (GameFrameLink* frame = app->GetGameFrame()) {
        frame->PopUpBox(box);
    }
}

void CCardMainView::AnswerCardView(std::int32_t asker, int allow)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    if (app->GetConnection() != nullptr) {
        (void)app->GetConnection()->Send229560(asker, allow);
    }
    CardViewReply reply;
    reply.nUserID = app->GetUserId();
    reply.nRoomID = app->GetRoomId();
    reply.nTableNO = app->GetTableId();
    reply.nChairNO = app->GetSeatNo();
    reply.nAskerID = asker;
    reply.nAllow = allow;
    OnCardViewReply(reply);
}

void CCardMainView::OnCardViewReply(const CardViewReply& reply)
{
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return;
    }
    // " <c=%d>%s%s%s看牌 \r\n"
    app->PostChatText(FormatText(
        " <c=%d>%s%s%s\xbf\xb4\xc5\xc6 \r\n", 2906200, app->GetPlayerName(reply.nUserID).c_str(),
        reply.nAllow != 0 ? "\xd4\xca\xd0\xed" : "\xbd\xfb\xd6\xb9", app->GetPlayerName(reply.nAskerID).c_str()));
    const bool asked = IsLookingOn() != 0 && app->GetSeatNo() == reply.nChairNO && app->GetUserId() == reply.nAskerID;
    if (!asked || reply.nAllow != 0 || IsWatchedHandShown() == 0) {
        return;
    }
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetChair() == reply.nChairNO &&
            sprite->GetCardState() == CCardSprite::kStateInHand && sprite->IsFaceUp() && sprite->GetCardId() >= 0) {
            sprite->SetFaceUp(false);
            sprite->SetCardId(-1);
            sprite->Refresh();
        }
    }
}

int CCardMainView::IsWatchedHandShown()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || IsLookingOn() == 0) {
        return 0;
    }
    const int watched = app->GetSeatNo();
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetChair() == watched && sprite->GetCardState() == CCardSprite::kStateInHand &&
            sprite->IsFaceUp() && sprite->GetCardId() >= 0 && sprite->GetCardId() < GetCardSpriteCount()) {
            return 1;
        }
    }
    return 0;
}

// --- Boxes ---

void CCardMainView::ShowGameInfoBox()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    CanvasObject* box = GetInfoBox();
    ImageView background;
    GetImage(&background, kGameInfoBox, 0);
    if (box == nullptr) {
        box = CreateCanvas(background.width, background.height, 0xFF00FF);
        if (box == nullptr) {
            return;
        }
        box->SetTopmost();
        infoBoxId_ = box->GetId();
        auto owned = std::make_unique<ImageNumberObject>();
        ImageNumberObject* score = owned.get();
        AddObject(std::move(owned));
        if (score->IsRegistered()) {
            score->CreateFromImage(kDigitPen, 0x1);
            score->AddGlyphs("\xb7\xd6", kStrFen); // 分
            score->Hide();
            infoScoreId_ = score->GetId();
        }
    }
    box->Clear();
    box->DrawImage(&background, 0, 0, 0, 0, 0, 0, 1.0);
    ImageView piece;
    box->DrawImage(GetImage(&piece, kStrBaseScore, 0), 10, 10, -1, -1, 0, 0, 1.0);
    if (auto* score = FindPart<ImageNumberObject>(*this, infoScoreId_)) {
        const int base = data != nullptr ? data->GetBaseScore() : 0;
        score->DrawGlyphs(box, 80, 10, FormatText("%d\xb7\xd6", base).c_str(), 0x1);
    }
    box->DrawImage(GetImage(&piece, kStrFanPai, 0), 10, 40, -1, -1, 0, 0, 1.0);
    box->DrawImage(GetImage(&piece, kCardCorner, 0), 85, 40, -1, -1, 0, 0, 1.0);
    RECT rect{};
    GetRect(&rect);
    box->SetPos(rect.left + 10 + background.width / 2.0, rect.top + 10 + background.height / 2.0);
    if (app != nullptr && app->IsReplayMode() != 0) {
        box->SetAlpha(1.0);
        box->Show();
    } else {
        box->SetAlpha(0.0);
        box->Show();
        AddFadeTask(box, 0.1, 1.0, 0, nullptr);
    }
    box->Invalidate();
}

void CCardMainView::ShowMatchInfoBox()
{
    CGameApp* app = ::GetApp();
    CGameData* data = GameData();
    CanvasObject* box = GetInfoBox();
    ImageView background;
    GetImage(&background, kMatchInfoBox, 0);
    if (box == nullptr) {
        box = CreateCanvas(background.width, background.height, 0xFF00FF);
        if (box == nullptr) {
            return;
        }
        box->SetTopmost();
        infoBoxId_ = box->GetId();
    }
    box->Clear();
    box->DrawImage(&background, 0, 0, 0, 0, 0, 0, 1.0);
    box->SetTextColour(8504723, 1.0);
    box->SetFont(12, 400, "\xCB\xCE\xCC\xE5"); // 宋体
    box->SetSpacing(-1, 6);
    // "基础分  : %d分"; the match record carries no kind name or description to show below it.
    box->DrawText(
        20, 30,
        FormatText("\xbb\xf9\xb4\xa1\xb7\xd6  : %d\xb7\xd6", data != nullptr ? data->GetBaseScore() : 0).c_str());
    RECT rect{};
    GetRect(&rect);
    box->SetPos(rect.left + background.width / 2.0, rect.top + background.height / 2.0);
    box->SetAlpha(app != nullptr && app->IsReplayMode() != 0 ? 1.0 : 0.0);
    box->Show();
    if (app == nullptr || app->IsReplayMode() == 0) {
        AddFadeTask(box, 0.1, 1.0, 0, nullptr);
    }
    box->Invalidate();
}

void CCardMainView::SetResultBox(BaseObject* box, BaseObject* enabled)
{
    resultBoxId_ = PartId(box);
    resultEnableId_ = PartId(enabled);
}

void CCardMainView::ToggleResultBox()
{
    BaseObject* box = GetResultBox();
    if (box == nullptr) {
        return;
    }
    if (box->IsShown() != 0) {
        box->Hide();
        return;
    }
    CGameApp* app = ::GetApp();
    if (BaseObject* enabled = resultEnableId_ != 0 ? GetObject(resultEnableId_) : nullptr;
        enabled != nullptr && app != nullptr && app->IsGamePlaying() == 0) {
        enabled->SetEnabled(true);
    }
    box->Show();
}

void CCardMainView::ShowCharacter(int characterId)
{
    BaseObject* box = GetResultBox();
    CanvasObject* canvas = GetCharacterCanvas();
    if (canvas == nullptr) {
        canvas = CreateCanvas(CCardPlayerBoard::kAvatarWidth, CCardPlayerBoard::kAvatarHeight, 0xFF00FF);
        if (canvas == nullptr) {
            return;
        }
        characterId_ = canvas->GetId();
        if (box != nullptr) {
            canvas->SetPos(box->GetLeft() - 67, box->GetY());
            canvas->SetZ(box->GetZ());
            box->AddChild(canvas, LinkFlags::kDecoration);
        }
    }
    canvas->Clear();
    CGameApp* app = ::GetApp();
    if (GameFrameLink* frame = app != nullptr ? app->GetGameFrame() : nullptr) {
        const std::string picture = frame->GetCharacterImage(characterId, 3);
        ImageView view;
        if (!picture.empty() && GetImage(&view, picture.c_str(), 0)->width > 0) {
            canvas->DrawImage(&view, 0, 0, 0, 0, 0, 0, 1.0);
        }
    }
    canvas->Show();
    canvas->Invalidate();
}

void CCardMainView::HideCharacter()
{
    if (CanvasObject* canvas = GetCharacterCanvas()) {
        canvas->Hide();
    }
}
