/*
 * Builds the game's table view on the card layer's view, lays its parts out and routes its events.
 * OnCreate makes the parts and mostly keeps ids rather than pointers; the getters turn an id into
 * a typed pointer that may be null, so callers test it. Layout first stores the card and plate
 * sizes as settings, then places everything from them. ResetTable puts cards, boards and play
 * record back to their starting state, while ClearTable empties the screen and the round's flags.
 * OnEvent receives button commands and delayed steps, and what the server must know leaves through
 * Relay.
 */
#include "game/CMrVtMainView.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "cardgame/CCardConnection.h"
#include "cardgame/CardResourceNames.h"
#include "cardgame/CardTableRect.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/GameFrameLink.h"
#include "game/CMrVtApp.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtConnection.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/CMrVtSetBoard.h"
#include "game/CMrVtSignInBox.h"
#include "game/CMrVtTable.h"
#include "game/CMrVtVoicePicker.h"
#include "game/GameCodes.h"
#include "game/GameResourceNames.h"
#include "game/MrVtShare.h"
#include "platform/ByteOrder.h"
#include "platform/Rect.h"

namespace {

constexpr double kAnimationZ = 52000;
constexpr int kCountdownSpacing = 18;
constexpr double kSettingsBoardZ = 80000;
constexpr char kTipSortBig[] = "\xB4\xF3\xD0\xA1\xC5\xC5\xD0\xF2";  // 大小排序
constexpr char kTipSortType[] = "\xD5\xC5\xCA\xFD\xC5\xC5\xD0\xF2"; // 张数排序

// The back image whose size the view's cards take: the width and the aspect of the view.
const char* BackForView(int width, int height)
{
    // A flat view gets smaller cards than a tall one of the same width. 1920 by 1080 has aspect
    // 1.78 and takes 118x160; 1440 by 700 has 2.06 and takes 98x132; 1100 by 600 has 1.83 and
    // takes 71x96. Up to a width of 800 the aspect does not matter. A height of zero counts as
    // aspect 0, which avoids the division.
    const double aspect = height > 0 ? static_cast<double>(width) / height : 0;
    if (width <= 800) {
        return kCardBack71x96;
    }
    if (width <= 1200) {
        return aspect > 1.75 ? kCardBack71x96 : kCardBack98x132;
    }
    if (aspect > 2.38) {
        return kCardBack71x96;
    }
    return aspect > 1.94 ? kCardBack98x132 : kCardBack118x160;
}

} // namespace

CMrVtMainView::CMrVtMainView()
{
    // -1 marks an empty place in these lists, since 0 can be a card's id.
    for (auto& list : tableCards_) {
        list.fill(-1);
    }
}

CMrVtMainView::~CMrVtMainView()
{
    // The sort order outlives the view in the application's settings; with no application, or one
    // of another type, nothing is stored.
    if (auto* app = dynamic_cast<CMrVtApp*>(::GetApp())) {
        app->Settings().sortType = sortMode_;
    }
}

// Cards made through this factory are CMrVtCard objects, and GetCard's cast depends on that: a
// plain CCardSprite would come back from it as null.
std::unique_ptr<CCardSprite> CMrVtMainView::NewCardSprite()
{
    return std::make_unique<CMrVtCard>();
}

// The same holds for the boards: GetGameBoard finds only boards of this type.
std::unique_ptr<CCardPlayerBoard> CMrVtMainView::NewPlayerBoard()
{
    return std::make_unique<CMrVtPlayerBoard>();
}

// --- Accessors ---

CMrVtGameData* CMrVtMainView::GetGameData()
{
    // Null both when there is no game data and when it is of another type, so one test by the
    // caller covers both.
    return dynamic_cast<CMrVtGameData*>(GameData());
}

// The result points into the table record itself, not at a copy, so writing through it changes the
// game's state. Fields added or moved at the start of the play state would break this view of it.
CardPlayState* CMrVtMainView::GetLastThrow()
{
    CMrVtGameData* data = GetGameData();
    // The play state begins with the card layer's fields, in their places.
    return data != nullptr ? reinterpret_cast<CardPlayState*>(&data->GetTableRecord().play) : nullptr;
}

// Gives a seat's clock as plain 32-bit integers inside the table record; writes through the
// pointer land in the record. The chair is checked here because it indexes the clocks directly.
std::int32_t* CMrVtMainView::GetSeatClock(int chair)
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr || chair < 0 || chair >= kPlayers) {
        return nullptr;
    }
    return reinterpret_cast<std::int32_t*>(&data->GetTableRecord().play.clocks[chair]);
}

int CMrVtMainView::ChairToSeat2(int chair, int flag)
{
    (void)flag;
    return ChairToSeat(chair);
}

// Role 0 stands for "not known": no data, or a chair out of range. IsPartner relies on this, as 0
// belongs to neither side.
int CMrVtMainView::RoleOf(int chair)
{
    CMrVtGameData* data = GetGameData();
    if (data == nullptr || chair < 0 || chair >= kPlayers) {
        return 0;
    }
    return data->GetStartRecord().nRoles[chair];
}

int CMrVtMainView::IsPartner(int chair)
{
    // Roles 1 and 2 form one side and role 3 the other. Own role 1 with other role 2 gives 1, own
    // 3 with other 1 gives 0, and a role of 0 on either side gives 0.
    const int own = RoleOf(OwnChair());
    const int other = RoleOf(chair);
    const bool court = (own == 1 || own == 2) && (other == 1 || other == 2);
    return court || (own == 3 && other == 3) ? 1 : 0;
}

CMrVtCard* CMrVtMainView::GetCard(int index)
{
    return dynamic_cast<CMrVtCard*>(GetSprite(index));
}

CMrVtCard* CMrVtMainView::GetAskedCard()
{
    return FindPart<CMrVtCard>(*this, askedCardId_);
}

CMrVtCard* CMrVtMainView::GetBonusCard(int index)
{
    // The list is empty until CreateCardSprites fills it, so the upper bound is checked against
    // its size and not against kCards.
    if (index < 0 || index >= static_cast<int>(bonusIds_.size())) {
        return nullptr;
    }
    return FindPart<CMrVtCard>(*this, bonusIds_[static_cast<std::size_t>(index)]);
}

CMrVtPlayerBoard* CMrVtMainView::GetGameBoard(int seat)
{
    return dynamic_cast<CMrVtPlayerBoard*>(GetBoard(seat));
}

ButtonObject* CMrVtMainView::GetChoiceButton(int mode)
{
    // The mode is the index into choiceIds_. Mode 0 is refused because slot 0 holds the button
    // that asks for a card.
    return mode >= 1 && mode <= 4 ? FindPart<ButtonObject>(*this, choiceIds_[static_cast<std::size_t>(mode)]) : nullptr;
}

ButtonObject* CMrVtMainView::GetAskForCardButton()
{
    return FindPart<ButtonObject>(*this, choiceIds_[0]);
}

ButtonObject* CMrVtMainView::GetVoiceButton()
{
    return FindPart<ButtonObject>(*this, voiceId_);
}

ButtonObject* CMrVtMainView::GetSignInButton()
{
    return FindPart<ButtonObject>(*this, signInId_);
}

ImageNumberObject* CMrVtMainView::GetCountdown()
{
    return FindPart<ImageNumberObject>(*this, countdownId_);
}

CMrVtSetBoard* CMrVtMainView::GetSetBoard()
{
    // The first request makes the board. The flag is cleared before the making, so it is tried
    // once only and a request arriving meanwhile does not start a second one. CreateDecorations
    // sets the flag.
    if (setBoardDue_) {
        setBoardDue_ = false;
        MakeSetBoard();
    }
    return FindPart<CMrVtSetBoard>(*this, setBoardId_);
}

SpriteObject* CMrVtMainView::GetSlogan()
{
    return FindPart<SpriteObject>(*this, sloganId_);
}

SpriteObject* CMrVtMainView::GetEnthroneAnimation()
{
    return FindPart<SpriteObject>(*this, enthroneId_);
}

SpriteObject* CMrVtMainView::GetGuardAnimation()
{
    return FindPart<SpriteObject>(*this, guardAnimId_);
}

SpriteObject* CMrVtMainView::GetChoicePrompt()
{
    return FindPart<SpriteObject>(*this, promptId_);
}

SpriteObject* CMrVtMainView::GetSignInShine()
{
    return FindPart<SpriteObject>(*this, shineId_);
}

SpriteObject* CMrVtMainView::GetCardRequestHint()
{
    return FindPart<SpriteObject>(*this, cardHintId_);
}

const std::array<std::int32_t, CCardMainView::kIdList>& CMrVtMainView::GetTableCards(int chair) const
{
    // A chair out of range gets the nearest chair's list, so -1 reads chair 0. The reference is to
    // the live list, which ClearThrownSprites and ResetTable rewrite.
    return tableCards_[static_cast<std::size_t>(std::clamp(chair, 0, kPlayers - 1))];
}

// --- Creation ---

int CMrVtMainView::OnCreate()
{
    // The parts are made before the reset below, because ResetTable walks the cards and boards and
    // would find none earlier.
    CreateClock();
    CreateDecorations();
    CreateClickLayer();
    CreatePlayerBoards(kPlayers);
    CreateCardSprites();
    CreateButtons();
    MakeHelpers();
    CreateReplayPanel();
    CGameData* data = GameData();
    // A view that opens while a game is running skips the reset: ResetTable also wipes the seat
    // clocks and the last thrower in the game's record, which that game still needs.
    if (data == nullptr || data->IsGameRunning() == 0) {
        ResetTable();
    }
    sortMode_ = 1;
    previousSortMode_ = 1;
    ApplySoundSetting();
    return 0;
}

void CMrVtMainView::CreateCardSprites()
{
    // The card layer makes the cards of the deal first; the asked card and the bonus cards added
    // here are extra sprites outside that set.
    CCardMainView::CreateCardSprites();
    const auto makeOne = [this]() -> int {
        auto owned = std::make_unique<CMrVtCard>();
        // The plain pointer is taken before ownership moves to the view, and is used further only
        // when the view has registered the card.
        CMrVtCard* card = owned.get();
        AddObject(std::move(owned));
        if (!card->IsRegistered()) {
            return 0;
        }
        card->Hide();
        card->Invalidate();
        return card->GetId();
    };
    askedCardId_ = makeOne();
    // The list gets its full length at once, with 0 for a card that could not be made, so a bonus
    // card's index stays its place in the display.
    bonusIds_.assign(kCards, 0);
    for (int& id : bonusIds_) {
        id = makeOne();
    }
}

void CMrVtMainView::CreateButtons()
{
    struct Spec {
        const char* image;
        std::int32_t command;
        std::int32_t param;
        const char* tooltip;
        int userValue;
        std::int32_t adopt; // the card layer's command it stands for, 0 for a game button
        // Where the new button's id is written. Buttons adopted by the card layer use locals, as
        // that layer gives them back through its own getters; the game's own buttons write to
        // members.
        int* id;
    };
    int startId = 0;
    int throwId = 0;
    int passId = 0;
    int hintId = 0;
    int sortBigId = 0;
    int sortTypeId = 0;
    int autoPlayId = 0;
    int resultId = 0;
    int askViewId = 0;
    const Spec specs[] = {
        {kBtnStartGame, kCmdStart, 0, nullptr, 1, kCmdStart, &startId},
        {kBtnThrow, kCmdThrow, 0, nullptr, 1, kCmdThrow, &throwId},
        {kBtnPass, kCmdPass, 0, nullptr, 1, kCmdPass, &passId},
        {kBtnRemaind, kCmdHint, 0, nullptr, 1, kCmdHint, &hintId},
        {kBtnSortBig, kCmdSortBig, 0, kTipSortBig, 1, kCmdSortBig, &sortBigId},
        {kBtnSortType, kCmdSortType, 0, kTipSortType, 1, kCmdSortType, &sortTypeId},
        {kBtnAutoPlayOn, kCmdAutoPlay, 0, kBtnAutoPlayOn, 1, kCmdAutoPlay, &autoPlayId},
        {kBtnCheckResult, kCmdCheckResult, 0, nullptr, 1, kCmdCheckResult, &resultId},
        {kBtnAskCardView, kCmdAskCardView, 0, nullptr, 0, kCmdAskCardView, &askViewId},
        {kBtnAskForCard, kCmdAskForCard, 0, nullptr, 1, 0, &choiceIds_[0]},
        {kBtnOpenSolo, kCmdChoice, kModeOpenSolo, nullptr, 1, 0, &choiceIds_[kModeOpenSolo]},
        {kBtnHiddenSolo, kCmdChoice, kModeHiddenSolo, nullptr, 1, 0, &choiceIds_[kModeHiddenSolo]},
        {kBtnOpenGuard, kCmdChoice, kModeOpenGuard, nullptr, 1, 0, &choiceIds_[kModeOpenGuard]},
        {kBtnHiddenGuard, kCmdChoice, kModeHiddenGuard, nullptr, 1, 0, &choiceIds_[kModeHiddenGuard]},
        {kBtnVoice, CMrVtVoicePicker::kEventToggle, 0, nullptr, 1, 0, &voiceId_},
        {kBtnSignIn, kCmdSignIn, 0, nullptr, 1, 0, &signInId_},
    };
    for (const Spec& spec : specs) {
        // A click comes back to this view's OnEvent with the command as its code and the parameter
        // in param1. That is how the four choice buttons can share kCmdChoice and differ only in
        // the mode.
        const EventRecord notify{GetId(), spec.command, spec.param, 0};
        ButtonObject* button = CreateButton(spec.image, notify, spec.tooltip, spec.userValue, 0, 4);
        *spec.id = PartId(button);
        // After this the card layer's getters, such as GetPassButton, can return the game's
        // button, and Layout places it through them.
        if (spec.adopt != 0) {
            AdoptButton(spec.adopt, button);
        }
        if (button != nullptr) {
            // Every button starts hidden; the phase that needs one shows it.
            button->Hide();
        }
    }
}

void CMrVtMainView::CreateDecorations()
{
    // Comes first, because the second digit pen looked up next has to exist by then.
    CCardMainView::CreateDecorations();
    // The settlement box writes signed scores with the second digit pen, whose images hold digits
    // only: without signs a loss would read as a gain. It takes the first pen's signs.
    if (auto* pen = dynamic_cast<ImageNumberObject*>(FindObject(kDigitPen2Name))) {
        // Frames 10 and 11 of the first pen's image are its plus and minus signs.
        ImageView sign;
        pen->AddGlyph("+", GetImage(&sign, kDigitPen, 10));
        pen->AddGlyph("-", GetImage(&sign, kDigitPen, 11));
    }
    auto countdown = std::make_unique<ImageNumberObject>();
    ImageNumberObject* rawCountdown = countdown.get();
    AddObject(std::move(countdown));
    if (rawCountdown->IsRegistered()) {
        rawCountdown->CreateFromImage(kDigitClock, 2);
        rawCountdown->SetSpacing(kCountdownSpacing);
        rawCountdown->Hide();
        // The id is stored only for a registered object; otherwise GetCountdown finds nothing and
        // its callers skip the countdown.
        countdownId_ = rawCountdown->GetId();
    }
    // The settings board loads its pictures and draws its labels: made when it is first asked for
    // (the settings button), since nothing of it shows before.
    setBoardDue_ = true;
    struct Spec {
        const char* image;
        bool looping;
        bool deep; // at the animations' depth
        int* id;
    };
    const Spec specs[] = {
        {kSlogan, false, false, &sloganId_},          {kAnimationEnthrone, true, true, &enthroneId_},
        {kAnimationGuard, true, true, &guardAnimId_}, {kPromptWaitChoice, false, true, &promptId_},
        {kSignInShine, true, true, &shineId_},        {kHintAskCard, false, true, &cardHintId_},
    };
    for (const Spec& spec : specs) {
        ImageView view;
        GetImage(&view, spec.image, 0);
        SpriteObject* sprite = CreateSprite(&view);
        if (sprite == nullptr) {
            // A picture that gives no sprite is passed over and the others are still made; its id
            // is not written, and the getter's null is tested by the users.
            continue;
        }
        if (spec.deep) {
            sprite->SetZ(kAnimationZ);
        }
        // The looping animations get their frame task once, here, so showing one later does not
        // have to start it.
        if (spec.looping) {
            AddFrameTask(sprite, 0, -1, 0, 0, nullptr);
        }
        sprite->Hide();
        *spec.id = sprite->GetId();
    }
}

// --- Layout ---

void CMrVtMainView::MakeSetBoard()
{
    auto setBoard = std::make_unique<CMrVtSetBoard>();
    CMrVtSetBoard* rawSetBoard = setBoard.get();
    AddObject(std::move(setBoard));
    // setBoardId_ keeps its old value here, so GetSetBoard returns null and the settings button
    // does nothing.
    if (!rawSetBoard->IsRegistered()) {
        return;
    }
    setBoardId_ = rawSetBoard->GetId();
    // Layout may have run long before the board is made. The centre it left behind is applied
    // here, since otherwise the board would stand at its default position until the next layout.
    if (setBoardCentre_) {
        rawSetBoard->SetPos(setBoardCentre_->x, setBoardCentre_->y);
    }
}

void CMrVtMainView::SetLayoutValues(int width, int height)
{
    (void)width, (void)height;
    // The card size follows the card table's rectangle, not the two arguments. The sizes are read
    // from the back pictures themselves, so a skin with other pictures changes the layout without
    // a change here.
    const RECT rect = CardTableRect();
    ImageView view;
    GetImage(&view, BackForView(RectWidth(rect), RectHeight(rect)), 0);
    SetIntSetting(kSettingBigWidth, view.width);
    SetIntSetting(kSettingFaceHeight, view.height);
    GetImage(&view, kCardBack50x68, 0);
    SetIntSetting(kSettingSmallWidth, view.width);
    SetIntSetting(kSettingSmallHeight, view.height);
    SetIntSetting(kSettingPlateHeight, GetImage(&view, kPlayerBoardSmall, 0)->height);
    SetIntSetting(kSettingColourA, 0x408000);
    SetIntSetting(kSettingBackColour, 0xF67130);
    SetIntSetting(kSettingColourC, 0x404040);
}

void CMrVtMainView::Layout()
{
    RECT rect{};
    GetRect(&rect);
    const int l = rect.left;
    const int t = rect.top;
    const int w = RectWidth(rect);
    const int h = RectHeight(rect);
    const int cx = l + w / 2;
    const int cy = t + h / 2;
    // Has to come before the cards choose their size and before the button row is computed, as
    // both depend on the settings stored here.
    SetLayoutValues(w, h);
    if (ButtonObject* voice = GetVoiceButton()) {
        voice->SetPos(l + w - 40, t + h - 50);
    }
    if (SpriteObject* pattern = GetTablePattern()) {
        pattern->SetPos(cx, cy);
        // Made off the screen and shown there: the scene learns of it only when told.
        pattern->Invalidate();
    }
    setBoardCentre_ = POINT{cx, cy};
    // Looked up by id instead of through GetSetBoard, which would create the board at the first
    // layout.
    if (auto* board = FindPart<CMrVtSetBoard>(*this, setBoardId_)) {
        board->SetPos(cx, cy);
    }
    for (int i = 0; i < kCards; ++i) {
        if (CMrVtCard* card = GetCard(i)) {
            card->ChooseSize();
            card->Refresh();
        }
    }
    for (CMrVtCard* card : {GetAskedCard()}) {
        if (card != nullptr) {
            card->ChooseSize();
            card->Refresh();
        }
    }
    for (int i = 0; i < kCards; ++i) {
        if (CMrVtCard* card = GetBonusCard(i)) {
            card->ChooseSize();
            card->Refresh();
        }
    }
    // Goes by chair and turns each into its seat on the screen, so the board is placed before that
    // chair's cards are arranged.
    for (int chair = 0; chair < GetBoardCount(); ++chair) {
        const int seat = ChairToSeat2(chair, 0);
        if (CMrVtPlayerBoard* board = GetGameBoard(seat)) {
            board->SetSeatIndex(seat);
            board->PlaceBoard();
        }
        ArrangeChairCards(chair);
    }
    PlaceStartButton();
    const int bottom = t + h;
    const int right = l + w;
    // The small buttons hang on the bottom corners. With a right edge of 1000 the three on that
    // side stand at 983, 955 and 927, a step of 28 pixels.
    const struct {
        ButtonObject* button;
        int x;
        int y;
    } places[] = {
        {GetSortButton(kCmdSortType), right - 17, bottom - 17}, {GetSortButton(kCmdSortBig), right - 45, bottom - 17},
        {GetAutoPlayButton(), right - 73, bottom - 17},         {GetCheckResultButton(), l + 107, bottom - 18},
        {GetAskCardViewButton(), l + 43, bottom - 20},
    };
    for (const auto& place : places) {
        if (place.button != nullptr) {
            place.button->SetPos(place.x, place.y);
        }
    }
    // The play buttons stand above the own hand and name plate with a gap of 30. With a bottom of
    // 700, a card height of 160 and a plate height of 60 the base is 450; a pass button 40 high
    // then has its centre at 430.
    const int rowBase = bottom - GetIntSetting(kSettingFaceHeight) - GetIntSetting(kSettingPlateHeight) - 30;
    ButtonObject* pass = GetPassButton();
    const int rowY = static_cast<int>(rowBase - (pass != nullptr ? pass->GetHeight() / 2 : 0));
    // Read from the pass button's present state, so the throw button's place is right only if the
    // pass button was shown or hidden before this layout.
    const bool passShown = pass != nullptr && pass->IsShown() != 0;
    if (pass != nullptr) {
        pass->SetPos(cx - 80, rowY);
    }
    if (ButtonObject* hint = GetHintButton()) {
        hint->SetPos(cx, rowY);
    }
    if (ButtonObject* throwButton = GetThrowButton()) {
        // Beside a visible pass button the throw button moves 80 to the right, mirroring it; alone
        // it stands in the middle.
        throwButton->SetPos(passShown ? cx + 80 : cx, rowY);
    }
    if (SpriteObject* prompt = GetPassPrompt()) {
        prompt->SetPos(cx, static_cast<int>(rowBase - prompt->GetHeight() / 2 + 28));
    }
    if (SpriteObject* hint = GetCardRequestHint()) {
        hint->SetPos(cx, static_cast<int>(rowBase - hint->GetHeight() / 2 + 20));
    }
    if (CanvasObject* info = GetInfoBox()) {
        info->SetPos(l + info->GetWidth() / 2, t + info->GetHeight() / 2);
    }
    if (ImageNumberObject* clock = GetClock()) {
        CGameData* data = GameData();
        // The clock belongs to the current chair's board while cards are being played. Otherwise
        // it is parked far outside the view instead of being hidden, so its shown state is not
        // disturbed.
        const bool playing = data != nullptr && (data->GetStatus() & TS_WAITING_THROW) != 0;
        CCardPlayerBoard* board = data != nullptr ? GetBoard(ChairToSeat(data->GetCurrentChair())) : nullptr;
        if (playing && board != nullptr) {
            POINT at{};
            // The second argument is 1 while nobody has thrown yet, which the record marks with -1
            // as the last thrower.
            board->GetThrowAnchor(&at, LastThrowChair() == -1 ? 1 : 0);
            clock->SetPos(at.x, at.y);
        } else {
            clock->SetPos(-1000, -1000);
        }
    }
    PlaceChoiceButtons();
    if (SpriteObject* prompt = GetChoicePrompt()) {
        prompt->SetPos(cx, cy);
    }
    // An onlooker has the card view button in this corner, 20 above the bottom edge, so the
    // sign-in button and its shine move up by 35, from 42 to 77 above it.
    const int signY = t + h - 42 - (IsLookingOn() != 0 ? 35 : 0);
    if (ButtonObject* signIn = GetSignInButton()) {
        signIn->SetPos(l + 40, signY);
    }
    if (SpriteObject* shine = GetSignInShine()) {
        shine->SetPos(l + 40, signY);
    }
    if (voicePicker_ != nullptr) {
        voicePicker_->PlaceMenu();
    }
    PlaceReplayPanel();
    RedrawAll();
}

void CMrVtMainView::PlaceStartButton()
{
    ButtonObject* start = GetStartButton();
    if (start == nullptr) {
        return;
    }
    RECT rect{};
    GetRect(&rect);
    const int l = rect.left;
    const int t = rect.top;
    const int w = RectWidth(rect);
    const int h = RectHeight(rect);
    ImageView plate;
    GetImage(&plate, kPlayerBoardSmall, 0);
    // Leaves room for the own name plate plus 135 pixels below the button's centre.
    const int y0 = t + h - plate.height - 135;
    SpriteObject* slogan = GetSlogan();
    const double sloganHalf = slogan != nullptr ? slogan->GetHeight() / 2 : 0;
    CCardPlayerBoard* own = GetBoard(0);
    // A board without a chair means the user has not sat down. Then the button stands in the
    // middle, three quarters of the way down; otherwise it stands 127 right of the middle.
    if (own != nullptr && own->GetChair() >= 0) {
        start->SetPos(l + w / 2 + 127, y0);
        if (slogan != nullptr) {
            // Adding half the slogan's height puts its top edge level with the button's centre.
            // Beside a seated player it is also 135 further right.
            slogan->SetPos(l + w / 2 + 127 + 135, y0 + sloganHalf);
        }
    } else {
        start->SetPos(l + w / 2, t + 3 * h / 4);
        if (slogan != nullptr) {
            slogan->SetPos(l + w / 2, t + 3 * h / 4 + sloganHalf);
        }
    }
}

void CMrVtMainView::ShowStartButton()
{
    // Placed before it is shown, so it does not appear for a moment at an old position. The idle
    // kick is started even when there is no button to show.
    PlaceStartButton();
    if (ButtonObject* start = GetStartButton()) {
        start->Show();
        start->Invalidate();
    }
    StartIdleKick();
}

void CMrVtMainView::PlaceChoiceButtons()
{
    RECT rect{};
    GetRect(&rect);
    const int cx = rect.left + RectWidth(rect) / 2;
    ButtonObject* pass = GetPassButton();
    const double b = pass != nullptr ? pass->GetWidth() : 0;
    // The same row as in Layout, worked out again because this method can also run alone; the two
    // formulas have to be changed together.
    const int rowY =
        static_cast<int>(rect.bottom - GetIntSetting(kSettingFaceHeight) - GetIntSetting(kSettingPlateHeight) - 30 -
                         (pass != nullptr ? pass->GetHeight() / 2 : 0));
    // With the middle at 500 and a pass button 80 wide, the choices stand at 570 and 690 and the
    // request at 450. When holdsBoth_ is set all three move 30 to the left: 540, 660 and 420.
    const double x1 = (holdsBoth_ != 0 ? cx - 80 : cx - 50) + 1.5 * b;
    const double x2 = x1 + 1.5 * b;
    const struct {
        ButtonObject* button;
        double x;
    } places[] = {
        {GetChoiceButton(kModeOpenGuard), x1},
        {GetChoiceButton(kModeOpenSolo), x1},
        {GetChoiceButton(kModeHiddenGuard), x2},
        {GetChoiceButton(kModeHiddenSolo), x2},
        // The request for a card stands before the two choices.
        {GetAskForCardButton(), x1 - 1.5 * b},
    };
    for (const auto& place : places) {
        if (place.button != nullptr) {
            place.button->SetPos(place.x, rowY);
        }
    }
    // The countdown stands 20 pixels above the row: below it the own hand would cover it.
    if (ImageNumberObject* countdown = GetCountdown()) {
        const double half = pass != nullptr ? pass->GetHeight() / 2 : 0;
        countdown->SetPos(cx, rowY - half - 20 - countdown->GetHeight() / 2);
    }
}

// --- The table's state ---

void CMrVtMainView::ShowExtraControls(int show)
{
    // A replay's viewer plays no hand: the controls of a player stay away.
    if (CGameApp* app = ::GetApp(); app != nullptr && app->IsReplayMode() != 0) {
        show = 0;
    }
    // For an onlooker the argument is not consulted: the card view button is shown and the
    // player's controls are left as they are.
    if (IsLookingOn() != 0) {
        ShowOrHide(GetAskCardViewButton(), true);
        return;
    }
    for (ButtonObject* button :
         {GetSortButton(kCmdSortBig), GetSortButton(kCmdSortType), GetAutoPlayButton(), GetVoiceButton()}) {
        ShowOrHide(button, show != 0);
    }
}

void CMrVtMainView::ShowCardsLeft(int chair, int count)
{
    const int seat = ChairToSeat(chair);
    // Seat 0 is the user's own and gets no counter, so it is treated like a missing board.
    CCardPlayerBoard* board = seat > 0 ? GetBoard(seat) : nullptr;
    if (board == nullptr) {
        return;
    }
    board->SetCardsLeft(count);
    // The zero has already been handed to the board; without a card in the hand there is nothing
    // to place the counter by.
    if (count <= 0) {
        return;
    }
    // Below the hand, under the left seat's first card and the other seats' last one (the lowest
    // of a shown hand at the right), and below every card of a side seat's shown hand.
    // The side seats' cards lie turned, so their height on the screen is the card's width. The
    // counter's anchor is its right edge: half its width right of the card's middle centres it
    // there, clear of the left seat's plate.
    CMrVtCard* card = FindHandCard(chair, seat == 1 ? 0 : count - 1);
    if (card == nullptr) {
        return;
    }
    // Seats 2 and 3 are at the top and their cards stand upright; the other seats reached here are
    // at the sides.
    const bool top = seat == 2 || seat == 3;
    double lowest = card->GetY();
    double highest = card->GetY();
    double rightmost = card->GetX();
    // The place is measured over the whole hand, because the card chosen above need not be the
    // lowest or the rightmost. Places without a card are passed over.
    for (int index = 0; index < count; ++index) {
        if (CMrVtCard* other = FindHandCard(chair, index)) {
            lowest = std::max(lowest, other->GetY());
            highest = std::min(highest, other->GetY());
            rightmost = std::max(rightmost, other->GetX());
        }
    }
    // A top seat's hand shown face up lies lower, where the seat's throws land below it: the
    // counter stands right of the row instead.
    if (top && card->IsFaceUp()) {
        // The anchor is the counter's right edge, so its full width is added. With the rightmost
        // card at 600, a card width of 50 and a counter 30 wide the anchor is 660: the counter
        // fills 630 to 660, 5 pixels clear of the card's edge at 625.
        board->MoveCardsLeft(rightmost + card->GetSmallWidth() / 2.0 + 5 + board->GetCounterWidth(),
                             (lowest + highest) / 2);
        return;
    }
    const double half = (top ? card->GetSmallHeight() : card->GetSmallWidth()) / 2.0;
    // Vertically the counter goes by its centre. A side seat with its lowest card at 400, a card
    // width of 50 and a counter 20 high gets 400 + 25 + 10 + 5 = 440.
    board->MoveCardsLeft(card->GetX() + board->GetCounterWidth() / 2.0,
                         lowest + half + board->GetCounterHeight() / 2.0 + 5);
}

CMrVtCard* CMrVtMainView::FindHandCard(int chair, int index)
{
    // Searches all cards, since a sprite's number does not tell its place in a hand. The state is
    // part of the test so that a thrown card which kept its chair and position is not taken for
    // one in the hand. Null means no card holds that position.
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card != nullptr && card->GetChair() == chair && card->GetCardState() == CCardSprite::kStateInHand &&
            card->GetPositionIndex() == index) {
            return card;
        }
    }
    return nullptr;
}

// Takes the thrown cards of one chair, or of all chairs for -1, off the table and notes their ids
// in tableCards_. GetTableCards can then still tell what a chair threw after its cards have gone.
void CMrVtMainView::ClearThrownSprites(int chair)
{
    // The turn is the chair's again (or a new trick begins): its pass sign goes, whether cards of
    // the chair lie on the table or not.
    for (int seat = 0; seat < GetBoardCount(); ++seat) {
        CCardPlayerBoard* board = GetBoard(seat);
        if (board != nullptr && (chair == -1 || seat == ChairToSeat(chair))) {
            board->HideSign();
        }
    }
    std::vector<CMrVtCard*> onTable;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (card != nullptr && card->GetCardState() == CCardSprite::kStateOnTable &&
            (chair == -1 || card->GetChair() == chair)) {
            onTable.push_back(card);
        }
    }
    // Leaves newLead_ set when there is nothing to clear, so the lists are started afresh by the
    // next call that does find cards.
    if (onTable.empty()) {
        return;
    }
    // A new trick starts every list afresh; otherwise only the chairs whose cards leave the table.
    if (newLead_ != 0) {
        for (auto& list : tableCards_) {
            list.fill(-1);
        }
        newLead_ = 0;
    } else {
        // The lists are emptied in a pass of their own, before ids are written, as a chair with
        // several cards would otherwise wipe what its first card had just stored.
        for (CMrVtCard* card : onTable) {
            if (card->GetChair() >= 0 && card->GetChair() < kPlayers) {
                tableCards_[static_cast<std::size_t>(card->GetChair())].fill(-1);
            }
        }
    }
    // One write position per chair, because the cards come in sprite order with the chairs mixed.
    // If chair 2 had cards 5 and 60 on the table, its list becomes 5, 60 and then -1 to the end.
    std::array<int, kPlayers> next{};
    for (CMrVtCard* card : onTable) {
        card->SetCardState(CCardSprite::kStateHidden);
        card->Refresh();
        const int owner = card->GetChair();
        // A card without a valid chair is hidden like the rest but has no list to be noted in.
        if (owner < 0 || owner >= kPlayers) {
            continue;
        }
        int& at = next[static_cast<std::size_t>(owner)];
        // Ids beyond the list's length are left out; the cards themselves are hidden all the same.
        if (at < kIdList) {
            tableCards_[static_cast<std::size_t>(owner)][static_cast<std::size_t>(at++)] = card->GetCardId();
        }
    }
}

void CMrVtMainView::ResetTable()
{
    // Makes the first clearing of the new round start every chair's list afresh.
    newLead_ = 1;
    dealing_ = 0;
    players_ = kPlayers;
    dragStart_ = -1;
    dealCounter_ = 0;
    selectedCount_ = 0;
    lastSelectCommand_ = 0;
    autoPlayOffTime_ = 0;
    lastHint_.Clear();
    lastWholeHint_.Clear();
    for (auto& list : tableCards_) {
        list.fill(-1);
    }
    passCounts_.fill(0);
    // The asked card and the bonus display are not dealt: reset, they stay off the table (a
    // dealing card would stand on the pile in the middle all round).
    if (CMrVtCard* asked = GetAskedCard()) {
        asked->ResetHidden();
        asked->Refresh();
    }
    for (int i = 0; i < kCards; ++i) {
        if (CMrVtCard* card = GetBonusCard(i)) {
            card->ResetHidden();
            card->Refresh();
        }
    }
    for (int i = 0; i < kCards; ++i) {
        if (CMrVtCard* card = GetCard(i)) {
            card->Reset();
            // Gives each card a position of its own again, equal to its sprite number, until the
            // deal assigns real ones.
            card->SetPositionIndex(i);
            card->Refresh();
        }
    }
    for (int seat = 0; seat < GetBoardCount(); ++seat) {
        if (CMrVtPlayerBoard* board = GetGameBoard(seat)) {
            // The seat index is set before PlaceBoard, the same order as in Layout.
            board->SetSeatIndex(seat);
            board->PlaceBoard();
            board->ResetState();
        }
    }
    if (CMrVtGameData* data = GetGameData()) {
        PlayState& play = data->GetTableRecord().play;
        for (SeatClock& clock : play.clocks) {
            clock = SeatClock{};
        }
        // -1 means nobody has thrown; Layout tests for the same value when it places the clock. A
        // 0 would name chair 0.
        play.nLastThrowChair = -1;
        play.nLevel = 1;
    }
    if (clockTask_ != 0) {
        EndTask(clockTask_);
        // Zeroed along with the ending, so a second reset does not end a task by an id that is no
        // longer ours.
        clockTask_ = 0;
    }
}

int CMrVtMainView::MatchRound()
{
    CGameApp* app = ::GetApp();
    // Round 0 is reported when there is no application to ask.
    return app != nullptr ? app->MatchInfo().washoutRound : 0;
}

void CMrVtMainView::ArrangeTable()
{
    // Delayed steps go first, so none that was posted for the earlier state runs on the newly
    // arranged table.
    DropPosted();
    EndChoicePhase();
    // Both 0 and -1 stand for "no deal task", the latter being what ClearTable stores; only
    // another value is a task to end.
    if (dealTask_ != static_cast<std::uint64_t>(-1) && dealTask_ != 0) {
        EndTask(dealTask_);
    }
    dealing_ = 0;
    HideChatBubbles();
    ShowOrHide(GetEnthroneAnimation(), false);
    ShowOrHide(GetGuardAnimation(), false);
    // The card layer arranges last, when the choice phase, the deal and the animations have
    // already been stopped.
    CCardMainView::ArrangeTable();
}

void CMrVtMainView::ClearTable()
{
    // The watchdog would start the cleared clock's ticks again.
    StopClockWatchdog();
    StopClockTimer();
    // Only the dealt cards are reset here. The asked card, the bonus cards, the lists of thrown
    // cards and the play record are left to ResetTable.
    for (int i = 0; i < kCards; ++i) {
        if (CMrVtCard* card = GetCard(i)) {
            card->Reset();
            card->SetPositionIndex(i);
            card->Refresh();
        }
    }
    for (int seat = 0; seat < GetBoardCount(); ++seat) {
        if (CMrVtPlayerBoard* board = GetGameBoard(seat)) {
            board->ResetState();
            board->SetCardsLeft(0);
            board->SetRoyalPlate(0);
            // Drawn after the royal mark is taken off, so the plate is painted in its ordinary
            // form.
            board->DrawNamePlate();
        }
    }
    ShowOrHide(GetResultBox(), false);
    ShowOrHide(GetInfoBox(), false);
    // Apart from the card layer's information box hidden above, the game keeps its own, which has
    // to be hidden through its own object.
    infoBox_.Hide();
    HidePlayButtons();
    ShowExtraControls(0);
    if (CGameApp* app = ::GetApp(); app != nullptr && app->GetGameFrame() != nullptr) {
        app->GetGameFrame()->HideWaitAnimation();
        app->GetGameFrame()->HideMatchResult();
    }
    // The flags of the finished round: left set, holdsBoth_ would shift the next round's choice
    // buttons and change the choice sent when the time runs out.
    holdsBoth_ = 0;
    dealTask_ = static_cast<std::uint64_t>(-1);
    guardRevealed_ = 0;
    dealStarted_ = 0;
}

void CMrVtMainView::RefreshPlayerBoards()
{
    CCardMainView::RefreshPlayerBoards();
    SpriteObject* waitSolo = GetWaitSolo();
    ButtonObject* start = GetStartButton();
    SpriteObject* slogan = GetSlogan();
    // The slogan accompanies the start button, so it appears only while that button is visible,
    // and not while the waiting sprite is up.
    if ((waitSolo == nullptr || waitSolo->IsShown() == 0) && slogan != nullptr && start != nullptr &&
        start->IsShown() != 0) {
        slogan->Show();
        slogan->Invalidate();
    }
}

void CMrVtMainView::OnPlayerUnseated(EventParam record)
{
    // The event's parameter carries a pointer to the player's record; the record is read during
    // this call only.
    const auto* player = reinterpret_cast<const GamePlayerRecord*>(record);
    if (player == nullptr) {
        return;
    }
    // The record's seat is a chair number and has to be turned into a place on the screen for the
    // board, while the game data below takes it as it is.
    if (CCardPlayerBoard* board = GetBoard(ChairToSeat(player->seat))) {
        board->ClearChair();
    }
    if (CMrVtGameData* data = GetGameData()) {
        data->ClearSeatStarted(player->seat);
    }
    // The royal mark goes from every board that has it, not only from the board of the player who
    // left.
    for (int seat = 0; seat < GetBoardCount(); ++seat) {
        CMrVtPlayerBoard* board = GetGameBoard(seat);
        if (board != nullptr && board->IsRoyalPlate() != 0) {
            board->SetRoyalPlate(0);
            board->DrawNamePlate();
        }
    }
}

// --- The view's events and the game codes it relays ---

int CMrVtMainView::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 0;
    }
    (void)TakePosted(*record); // a delayed step that came is done, whatever the handler does
    switch (record->code) {
    case kEventDealTick:
        // A tick that arrives after the deal was stopped is swallowed here, so no card moves on a
        // table that has been reset.
        if (dealing_ != 0) {
            AnimateDeal();
        }
        return 0;
    case kEventPlayStart:
        OnPlayStart();
        return 0;
    case kEventChoiceTick:
        // Shows the value and then counts down, and acts only below zero: starting from 2, the
        // ticks show 2, 1 and 0 and the fourth one chooses for the player. Ticks outside the
        // choice phase change nothing.
        if (choiceOpen_ == 1) {
            if (choiceSeconds_ >= 0) {
                if (ImageNumberObject* countdown = GetCountdown()) {
                    countdown->SetValue(choiceSeconds_);
                }
            } else if (IsLookingOn() == 0) {
                // The choice made for a silent player is the hidden one of the pair that fits the
                // hand: solo with holdsBoth_ set, guard otherwise. An onlooker's view sends
                // nothing.
                const std::int32_t mode = holdsBoth_ != 0 ? kModeHiddenSolo : kModeHiddenGuard;
                Relay(GM_CHOICE, std::span<const std::int32_t>(&mode, 1));
                // Closes the phase at once, so the next tick does not send a second choice.
                choiceOpen_ = 0;
            }
            --choiceSeconds_;
        }
        return 0;
    case kEventEnthronement:
        AnnounceEnthronement();
        return 0;
    case kEventHideAskedCard:
        HideAskedCard();
        return 0;
    case kEventBonusShown:
        Relay(GM_BONUS_SHOWN, {});
        return 0;
    case kCmdChoice: {
        // The mode was put into the button's notification by CreateButtons and is passed on as it
        // is.
        const auto mode = static_cast<std::int32_t>(record->param1);
        Relay(GM_CHOICE, std::span<const std::int32_t>(&mode, 1));
        PlaySoundNamed(kSndPass);
        return 0;
    }
    case kEventDealDone:
        RequestDealDone();
        return 0;
    case kCmdAskForCard:
        OnCardRequestButton();
        return 0;
    case GameFrameEvents::kEventOpenSettings: // the frame's settings button: the board shown or hidden
        // The first press is what creates the board; if that fails the pointer is null and the
        // press has no effect.
        if (CMrVtSetBoard* board = GetSetBoard()) {
            if (board->IsShown() != 0) {
                board->Hide();
            } else {
                board->SetZ(kSettingsBoardZ);
                board->Show();
            }
            board->Invalidate();
        }
        return 0;
    case kEventHideEnthrone:
        ShowOrHide(GetEnthroneAnimation(), false);
        return 0;
    case kEventHideGuard:
        ShowOrHide(GetGuardAnimation(), false);
        return 0;
    case kEventPlayStartTimer:
        OnPlayStartTimer();
        return 0;
    case kEventWatchdog:
        OnClockWatchdog();
        return 0;
    case kEventAutoPassBig:
        // Both conditions are checked when the delayed step arrives, since the table may have
        // changed since it was posted. The pass then takes the same way as a click on the button.
        if (LastThrowUnite().nKey >= 22 && IsLive(GetPassButton())) {
            OnPassButton();
        }
        return 0;
    case CMrVtSettlementBox::kEventShare:
        OnShareButton();
        return 0;
    case CMrVtSignInBox::kEventClaim:
        // The claim exists only on the game's own connection type; with another type or none the
        // event is simply done.
        if (auto* connection = dynamic_cast<CMrVtConnection*>(Connection())) {
            (void)connection->SendSignInClaim();
        }
        return 0;
    case kCmdSignIn:
        if (signInBox_ != nullptr) {
            signInBox_->ToggleBox();
        }
        return 0;
    case CMrVtSignInBox::kEventClose:
        if (signInBox_ != nullptr) {
            signInBox_->HideBox();
        }
        return 0;
    default:
        // What is not handled above is offered in turn to the voice picker, the round's end and
        // the card layer. The first that takes it ends the search, so a code used by two of them
        // reaches only the earlier one.
        if (voicePicker_ != nullptr && voicePicker_->OnEvent(*record)) {
            return 0;
        }
        if (OnRoundEndEvent(record) != 0) {
            return 0;
        }
        return CCardMainView::OnEvent(record);
    }
}

void CMrVtMainView::Relay(std::int32_t code, std::span<const std::int32_t> payload)
{
    CCardConnection* connection = Connection();
    // Without a connection the message is dropped silently; callers do not learn of it.
    if (connection == nullptr) {
        return;
    }
    // Each value takes four bytes, lowest first, whatever the machine's own order: the single
    // value 3 becomes 03 00 00 00. An empty payload, as with GM_BONUS_SHOWN, sends the code with
    // no bytes.
    std::vector<std::uint8_t> bytes(payload.size() * 4);
    for (std::size_t i = 0; i < payload.size(); ++i) {
        platform::StoreLe32(bytes.data() + i * 4, static_cast<std::uint32_t>(payload[i]));
    }
    connection->SendGameData(code, bytes, 0);
}
