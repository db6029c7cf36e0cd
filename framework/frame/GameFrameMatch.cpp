/*
 * Puts the match side of the table window on screen: the sign-up offer, the start countdown, the
 * waiting pictures, the begin animation and the washout caption. The widgets are made hidden, kept
 * by id and looked up again at each use, so most methods start by testing a lookup for null, above
 * all that of the wait picture, which CreateMatchWidgets has to make first. Buttons and timers
 * come back as event records through OnMatchEvent. The countdown shares its remaining seconds with
 * the app's enter block, while countdownTask_ and matchGroup_ hold the running timer and the
 * running animation stages, with 0 for none.
 */
#include <algorithm>
#include <climits>
#include <memory>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/EventSequencerObject.h"
#include "engine/controls/ImageTextObject.h"
#include "engine/controls/richtext/RichTextMarkup.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/BodyView.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/frame/GameFrame.h"
#include "framework/shell/MatchScreenTexts.h"
#include "framework/shell/ShellResourceNames.h"
#include "net/ZekLog.h"
#include "platform/HostWindow.h"
#include "platform/Rect.h"

// The board is built on the first call and found by its id on later ones. Each call that has a
// board centres it on the table again, so it returns to the middle even after the player has
// dragged it away.
void GameFrame::ShowMatchQuitBoard()
{
    CanvasObject* board = Part(matchQuitBoardId_);
    if (board == nullptr) {
        const SIZE size = ImageSize(kBitSystemBoard);
        board = CreateCanvas(size.cx, size.cy, CanvasObject::kColourKey);
        if (board == nullptr) {
            return;
        }
        matchQuitBoardId_ = board->GetId();
        ImageView image{};
        GetImage(&image, kBitSystemBoard, 0);
        board->DrawImage(&image, 0, 0, image.width, image.height, 0, 0, 1.0);
        // The same view is filled a second time, which is fine because the background has already
        // been drawn. A width of 0 means there is no picture to draw, and the board then appears
        // without it.
        if (GetImage(&image, kBitSureQuit, 0)->width > 0) {
            board->DrawImage(&image, 23, 67, image.width, image.height, 0, 0, 1.0);
        }
        board->SetTopmost();
        board->SetDraggable(true);
        // The raw pointer is taken before the move, since the unique_ptr is empty afterwards and
        // the button still has to be set up. The position is an offset from the board's top left
        // corner as it stands now; the board is centred later, so the buttons depend on the child
        // link to keep their place on it.
        const auto makeButton = [this, board](const char* name, const EventRecord& notify, int dx) {
            auto button = std::make_unique<ButtonObject>();
            ButtonObject* raw = button.get();
            AddObject(std::move(button));
            ImageView view{};
            GetImage(&view, name, 0);
            raw->Create(&view, &notify, 0, 4);
            raw->SetPos(board->GetLeft() + dx, board->GetTop() + 163);
            raw->SetZ(board->GetZ() + kPartAbove);
            board->AddChild(raw, LinkFlags::kDecoration);
        };
        // Confirming in a running match leaves the table: the leave steps, then the window closes.
        makeButton(kBtnGameSetOk, EventRecord{GetId(), kEventQuitConfirmed, 0, 0}, 145);
        // This record is addressed to the board itself, so cancelling hides the board without the
        // frame having to handle an event.
        makeButton(kBtnGameSetCancel, EventRecord{board->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0}, 200);
    }
    const RECT table = TableRect();
    board->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 2);
    board->Show();
    board->Invalidate();
}

// --- The match widgets ---

namespace {

constexpr int kCellWidth = 40;
constexpr int kCellHeight = 42;
constexpr std::uint32_t kImageTextFlags = 18;
constexpr int kFeeLinkFlags = 98467;
constexpr unsigned kButtonPauseMs = 5000;
constexpr unsigned kTickMs = 1000;
constexpr unsigned kWashoutCaptionMs = 2000;
constexpr unsigned kWashoutDoneMs = 15000;
constexpr double kFadeStepMatch = 0.02;
constexpr unsigned kFadeIntervalMatchMs = 30;
// The give-up button goes away once this many seconds or fewer are left.
constexpr int kGiveUpHideSeconds = 60;
constexpr int kCaptionGapAtCreation = 10;
constexpr int kCaptionGap = 5;
constexpr COLORREF kWelcomeColour = 527845;
constexpr COLORREF kWelcomeWarm = 0xFF0000;
constexpr COLORREF kBoardWhite = 0xFFFFFF;
constexpr int kBoardFontSize = 16;
// The tables-left notification: the flag, the tables still playing, the players promoted, then
// the text up to the end of the body.
constexpr std::size_t kTablesLeftFlagAt = 16;
constexpr std::size_t kTablesLeftTablesAt = 20;
constexpr std::size_t kTablesLeftPromotedAt = 24;
constexpr std::size_t kTablesLeftTextChars = 255;

// Tests the kind of the match, not the clock: true for kinds below 500, false for others or
// without an app. The countdown, the fee text and the give-up button depend on it.
bool BeforeStart()
{
    CGameApp* app = GetApp();
    return app != nullptr && app->IsMatchKindBelow500() != 0;
}

// A unit is written when it or a larger one is above zero, so no gap appears in the middle, and
// the seconds are written in every case. For example, 86405 gives 1 day, 0 hours, 0 minutes and 5
// seconds, while 65 gives just 1 minute and 5 seconds.
std::string CountdownTextOf(std::int32_t seconds)
{
    const std::int32_t days = seconds / 86400;
    const std::int32_t hours = seconds % 86400 / 3600;
    const std::int32_t minutes = seconds % 86400 % 3600 / 60;
    std::string text = kCountdownHead;
    if (days > 0) {
        text += FormatText(kCountdownDays, days);
    }
    if (hours > 0 || days > 0) {
        text += FormatText(kCountdownHours, hours);
    }
    if (minutes > 0 || days > 0 || hours > 0) {
        text += FormatText(kCountdownMinutes, minutes);
    }
    text += FormatText(kCountdownSeconds, seconds % 60);
    return text;
}

// Accepts null, so that PlaceMatchWidgets can pass the result of a lookup straight in.
void Place(BaseObject* object, double x, double y)
{
    if (object != nullptr) {
        object->SetPos(x, y);
        object->Invalidate();
    }
}

void HideObject(BaseObject* object)
{
    if (object != nullptr) {
        object->Hide();
        object->Invalidate();
    }
}

void ShowObject(BaseObject* object)
{
    if (object != nullptr) {
        object->Show();
        object->Invalidate();
    }
}

} // namespace

std::string GameFrame::MatchCountdownText(std::int32_t seconds)
{
    return CountdownTextOf(seconds);
}

// Returns null when the new object did not get registered, and callers then leave their id unset.
// The word glyphs differ from caller to caller, but the digits are added to each text, so a
// caption can mix words with numbers.
ImageTextObject* GameFrame::MakeImageText(const char* glyphs, const char* image)
{
    auto owned = std::make_unique<ImageTextObject>();
    ImageTextObject* text = owned.get();
    AddObject(std::move(owned));
    if (!text->IsRegistered()) {
        return nullptr;
    }
    text->Create(kCellWidth, kCellHeight, kImageTextFlags);
    text->AddGlyphs(glyphs, image);
    text->AddGlyphs(kDigitGlyphs, kDigitWaitMatchStart);
    return text;
}

// The order matters in two places: the sign-up button must exist before the fee text becomes its
// child, and the wait picture before the tables-left caption is placed above it. The countdown and
// the fee text are made just for match kinds below 500, so code that uses them must cope with
// their absence.
void GameFrame::CreateMatchWidgets()
{
    auto sequencer = std::make_unique<EventSequencerObject>();
    EventSequencerObject* rawSequencer = sequencer.get();
    AddObject(std::move(sequencer));
    sequencerId_ = PartId(rawSequencer);

    ImageView image{};
    GetImage(&image, kAnimationWaitArrangeTable, 0);
    // This first picture is a starting value; LoopWaitImage swaps in another one on the same
    // sprite as the state changes.
    if (SpriteObject* wait = CreateSprite(&image)) {
        waitAnimationId_ = wait->GetId();
        wait->SetTopmost();
        wait->Hide();
    }
    if (BeforeStart()) {
        if (ImageTextObject* countdown = MakeImageText(kGlyphsCountdown, kWordWaitMatchStart)) {
            countdownId_ = countdown->GetId();
            countdown->Hide();
        }
    }
    const auto makeButton = [this](int& id, const char* name, std::int32_t code) {
        ButtonObject* raw = MakeFrameButton(name, code);
        raw->Hide();
        id = PartId(raw);
    };
    makeButton(signUpId_, kBtnSignUp, kEventSignUp);
    makeButton(giveUpId_, kBtnGiveUp, kEventGiveUp);
    if (BeforeStart()) {
        if (ImageTextObject* fee = MakeImageText(kGlyphsFee, kWordWaitMatchStart)) {
            feeTextId_ = fee->GetId();
            if (BaseObject* signUp = GetSignUpButton()) {
                signUp->AddChild(fee, kFeeLinkFlags);
            }
            fee->Hide();
        }
    }
    if (ImageTextObject* washout = MakeImageText(kGlyphsWashout, kWordWashTurn)) {
        washoutCaptionId_ = washout->GetId();
        washout->Hide();
    }
    if (ImageTextObject* tables = MakeImageText(kGlyphsTablesLeft, kWordRestTable)) {
        tablesLeftId_ = tables->GetId();
        if (SpriteObject* wait = GetWaitAnimation()) {
            // SetPos takes the centre of an object, so half the caption's height is taken off as
            // well. With the picture's top at 200 and a caption 42 high, the centre goes to 200 -
            // 10 - 21 = 169 and the caption's lower edge to 190.
            tables->SetPos(wait->GetX(), wait->GetTop() - kCaptionGapAtCreation - tables->GetHeight() / 2);
        }
        tables->Hide();
    }
}

// Works every position out afresh from the table's current rectangle and leaves visibility alone.
// For a table with its top at 0 and a height of 600, the begin animation is centred at 200, the
// wait picture, countdown and washout caption at 300, the result dialog at 360 and the sign-up
// button at 400.
void GameFrame::PlaceMatchWidgets()
{
    const RECT table = TableRect();
    const double x = table.left + RectWidth(table) / 2;
    const int h = RectHeight(table);
    Place(GetMatchAnimation(), x, table.top + h / 3);
    Place(GetMatchResultDialog(), x, table.top + 3 * h / 5);
    Place(GetWaitAnimation(), x, table.top + h / 2);
    Place(GetCountdownText(), x, table.top + h / 2);
    Place(GetWashoutCaption(), x, table.top + h / 2);
    Place(GetSignUpButton(), x, table.top + 2 * h / 3);
    // Has to follow the placing of the wait picture, because the caption takes its position from
    // the picture's new top edge.
    if (SpriteObject* wait = GetWaitAnimation(); wait != nullptr && GetTablesLeftCaption() != nullptr) {
        ImageTextObject* caption = GetTablesLeftCaption();
        Place(caption, wait->GetX(), wait->GetTop() - kCaptionGap - caption->GetHeight() / 2);
    }
    // Half the width and half the height turn the table's bottom left corner into a centre, so the
    // button sits flush in that corner.
    if (BaseObject* giveUp = GetGiveUpButton()) {
        Place(giveUp, table.left + giveUp->GetWidth() / 2, table.bottom - giveUp->GetHeight() / 2);
    }
}

// This lookup and those below go by the stored id on each call, so no pointer to a widget is held
// from one event to the next. Callers must be ready for null.
EventSequencerObject* GameFrame::GetEventSequencer()
{
    return FindPart<EventSequencerObject>(*this, sequencerId_);
}

SpriteObject* GameFrame::GetWaitAnimation()
{
    return FindPart<SpriteObject>(*this, waitAnimationId_);
}

ImageTextObject* GameFrame::GetCountdownText()
{
    return FindPart<ImageTextObject>(*this, countdownId_);
}

ImageTextObject* GameFrame::GetTablesLeftCaption()
{
    return FindPart<ImageTextObject>(*this, tablesLeftId_);
}

ImageTextObject* GameFrame::GetWashoutCaption()
{
    return FindPart<ImageTextObject>(*this, washoutCaptionId_);
}

ImageTextObject* GameFrame::GetFeeText()
{
    return FindPart<ImageTextObject>(*this, feeTextId_);
}

SpriteObject* GameFrame::GetMatchAnimation()
{
    return FindPart<SpriteObject>(*this, matchAnimationId_);
}

CanvasObject* GameFrame::GetMatchResultDialog()
{
    return Part(resultDialogId_);
}

// --- Events ---

bool GameFrame::OnMatchEvent(EventRecord* record)
{
    // True means the code belongs to the match, even if a missing app or connection kept anything
    // from being sent. False leaves the event to the caller.
    switch (record->code) {
    case kEventMatchReady:
        // Comes from OnMatchBegin when the begin animation has faded out, so the server hears from
        // this client after the player has seen the start.
        if (CGameApp* app = GetApp(); app != nullptr && app->GetConnection() != nullptr) {
            (void)app->GetConnection()->Send201221();
        }
        return true;
    case kEventWashoutDone:
        // Fired by the timer of ShowWashoutRound. The game may have stopped during those 15
        // seconds, so that is tested now and not when the timer is set.
        if (CGameApp* app = GetApp(); app != nullptr && app->IsGamePlaying() != 0 && app->GetConnection() != nullptr) {
            std::string text;
            (void)app->GetConnection()->Send201161(&text);
        }
        return true;
    case kEventMatchEnd:
    case kEventMatchResult: {
        // Released first, so that a record waiting behind this one follows right after it.
        if (EventSequencerObject* sequencer = GetEventSequencer()) {
            sequencer->Next();
        }
        // The first parameter carries the address of the record's bytes and the second their
        // number. The display methods borrow the block and must not keep the pointer, because it
        // is freed below.
        const auto* body = EventParamAs<const std::uint8_t>(record->param1);
        const auto length = static_cast<std::size_t>(record->param2);
        if (body != nullptr) {
            if (record->code == kEventMatchEnd) {
                ShowMatchEnd(body, length);
            } else {
                ShowMatchResult(body, length);
            }
        }
        // Freed on both paths, shown or not. The parameter is then zeroed so that nobody who sees
        // this record later reads or frees the block again.
        FreeEventBlock(record->param1);
        record->param1 = 0;
        return true;
    }
    case kEventSignUp:
        SignUp();
        return true;
    case kEventGiveUp:
        GiveUp();
        return true;
    case kEventMatchTick:
        OnMatchTick();
        return true;
    case kEventAwardPage:
    case kEventExchangePage:
        OpenMatchPage(record->code == kEventAwardPage);
        return true;
    default:
        return false;
    }
}

// --- Sign-up replies ---

void GameFrame::LoopWaitImage(const char* image)
{
    SpriteObject* wait = GetWaitAnimation();
    if (wait == nullptr) {
        return;
    }
    // Tasks still running on the sprite are ended before the picture changes; otherwise the old
    // animation would go on stepping frames alongside the new one.
    EndObjectTasks(wait->GetId());
    ImageView view{};
    GetImage(&view, image, 0);
    wait->SetImage(&view, true);
    wait->Show();
    wait->Invalidate();
    AddFrameTask(wait, 0, -1, 0, 0, nullptr);
}

// Shows a final picture and asks the frame to close itself after the delay. Without a wait picture
// it returns before the timer is set, so the window then stays open. The timer's handle is not
// kept, so nothing here can call the closing off again.
void GameFrame::ShowEndingBoard(const char* image)
{
    if (GetWaitAnimation() == nullptr) {
        return;
    }
    LoopWaitImage(image);
    const EventRecord close{GetId(), kEventCloseWindow, 0, 0};
    AddTimeoutTask(kMatchCloseDelayMs, &close);
}

void GameFrame::OnMatchWashout()
{
    ShowEndingBoard(kBitWashout);
}

void GameFrame::OnMatchEnded()
{
    ShowEndingBoard(kBitMatchEnd);
}

void GameFrame::OnMatchLate()
{
    ShowEndingBoard(kBitMatchLate);
}

void GameFrame::OnMatchStarted()
{
    ShowEndingBoard(kBitMatchStarted);
}

void GameFrame::OnMatchSystemCancel()
{
    // The countdown has to stop first, because each tick shows its text again and would put it
    // over the cancel picture.
    StopMatchCountdown();
    ShowEndingBoard(kBitSystemCancel);
}

void GameFrame::OnMatchWaitCheck()
{
    ShowEndingBoard(kBitWaitSignUpCheck);
}

void GameFrame::OnMatchRejected()
{
    ShowEndingBoard(kBitSystemRejected);
}

void GameFrame::OnMatchSignedUp()
{
    StartMatchCountdown();
    CGameApp* app = GetApp();
    // The count falls back to 0 without an app, so both views still get their two events.
    const EventParam count = app != nullptr ? app->MatchEnterBlock().signedUp : 0;
    for (BaseObject* view : {GetMainGame(), GetSubSystem()}) {
        SendTo(view, kEventMatchSignedUp, 0);
        SendTo(view, kEventSignedUpCount, count);
    }
    if (BaseObject* giveUp = GetGiveUpButton(); giveUp != nullptr && BeforeStart()) {
        const RECT table = TableRect();
        giveUp->SetEnabled(true);
        giveUp->Show();
        giveUp->SetPos(table.left + giveUp->GetWidth() / 2, table.bottom - giveUp->GetHeight() / 2);
        giveUp->Invalidate();
    }
    // The chat is cleared before the welcome line is posted; the other way round the line would be
    // wiped out with the old text.
    SendTo(GetSubSystem(), kEventClearChat, 0);
    ShowMatchWelcome();
}

void GameFrame::ShowMatchWelcome()
{
    CGameApp* app = GetApp();
    // A player found here implies an app, which is why the code below uses app without testing it
    // again.
    GameMatchPlayer* own = app != nullptr ? app->FindMatchPlayer(app->GetUserId()) : nullptr;
    if (own == nullptr) {
        return;
    }
    // Worked out in 64 bits so that the subtraction cannot overflow, then clamped to the int that
    // the format takes. With 500 points needed and 420 held, the line says 80. The next level gets
    // the same care, as adding 1 to the largest int would overflow.
    const std::int64_t missing =
        static_cast<std::int64_t>(app->MatchEnterBlock().nextLevelPoints) - static_cast<std::int64_t>(own->rankPoints);
    const std::int64_t nextLevel = static_cast<std::int64_t>(own->rankLevel) + 1;
    app->PostChatText(FormatText(kMatchWelcomeLine, static_cast<int>(kWelcomeColour), static_cast<int>(kWelcomeWarm),
                                 static_cast<int>(std::clamp<std::int64_t>(missing, INT32_MIN, INT32_MAX)),
                                 static_cast<int>(kWelcomeColour),
                                 static_cast<int>(std::min<std::int64_t>(nextLevel, INT32_MAX))));
}

// The gap is the space in pixels between the button's right edge and the fee text. The picture is
// put up first, since the button takes its place from it.
void GameFrame::ShowSignUpButton(const char* image, int feeGap)
{
    SpriteObject* wait = GetWaitAnimation();
    if (wait == nullptr) {
        return;
    }
    LoopWaitImage(image);
    BaseObject* signUp = GetSignUpButton();
    if (signUp == nullptr) {
        return;
    }
    signUp->SetEnabled(true);
    signUp->Show();
    // The centre lies a full button height below the picture, which leaves half a height free
    // between them. With the picture's bottom at 300 and a button 40 high, the centre is at 340
    // and the button's top at 320.
    signUp->SetPos(wait->GetX(), wait->GetBottom() + signUp->GetHeight());
    signUp->Invalidate();
    ImageTextObject* fee = GetFeeText();
    CGameApp* app = GetApp();
    if (fee == nullptr || app == nullptr || app->MatchRecord().fee == 0) {
        return;
    }
    const GameMatchRecord& match = app->MatchRecord();
    // Kind 1 is a fee in silver and kind 2 a fee in coins. Any other kind gives an empty text, so
    // no amount is shown with the wrong unit.
    const std::string text = match.feeKind == 1   ? FormatText(kFeeSilver, match.fee)
                             : match.feeKind == 2 ? FormatText(kFeeCoins, match.fee)
                                                  : std::string();
    fee->SetText(text.c_str());
    fee->SetPos(signUp->GetRight() + feeGap + fee->GetWidth() / 2, signUp->GetY());
    fee->Show();
    fee->Invalidate();
}

void GameFrame::OnMatchNotSignedUp()
{
    ShowSignUpButton(kAnimationNoSignUp, 10);
}

void GameFrame::OnMatchSelfCancel()
{
    // Tested before the countdown is stopped, so that without a wait picture the whole call
    // changes nothing.
    if (GetWaitAnimation() == nullptr) {
        return;
    }
    StopMatchCountdown();
    ShowSignUpButton(kBitSelfCancel, 5);
}

void GameFrame::DisableForAWhile(int buttonId)
{
    BaseObject* button = GetObject(buttonId);
    if (button == nullptr) {
        return;
    }
    button->SetEnabled(false);
    button->Invalidate();
    // The record goes to the button itself and names it by id, so no pointer has to stay valid for
    // the five seconds of the pause.
    const EventRecord enable{buttonId, VELORIN_EVENT_ENABLED, 0, 0};
    AddTimeoutTask(kButtonPauseMs, &enable);
}

// The request to send is passed as a member pointer, so signing up and giving up share one guard
// against repeated presses. The button pauses even if there was no connection to send on, and a
// missing button does not hold the request back.
void GameFrame::PressMatchButton(int buttonId, int (CGameConnection::*send)())
{
    BaseObject* button = GetObject(buttonId);
    // A press while the button pauses sends nothing.
    if (button != nullptr && !button->IsEnabled()) {
        return;
    }
    if (CGameApp* app = GetApp(); app != nullptr && app->GetConnection() != nullptr) {
        (void)(app->GetConnection()->*send)();
    }
    DisableForAWhile(buttonId);
}

void GameFrame::SignUp()
{
    PressMatchButton(signUpId_, &CGameConnection::Send201231);
}

void GameFrame::GiveUp()
{
    PressMatchButton(giveUpId_, &CGameConnection::Send201232);
}

void GameFrame::AfterSignUpChange(const char* text)
{
    // Must come before the new text is shown, because it hides the system board as well.
    HideMatchWaitScreen();
    ShowSystemBoard(text, kBoardWhite, kBoardFontSize);
    if (CGameApp* app = GetApp()) {
        app->EnterMatch();
    }
}

void GameFrame::OnSignUpOk()
{
    AfterSignUpChange(kTextSignedUp);
}

void GameFrame::OnGiveUpOk()
{
    AfterSignUpChange(kTextGaveUp);
}

// Clears everything the sign-up stage may have put up, including the system board, the fee and the
// countdown. HideWaitAnimation is the narrower one: it leaves those three as they are.
void GameFrame::HideMatchWaitScreen()
{
    HideObject(GetSignUpButton());
    HideObject(GetGiveUpButton());
    if (SpriteObject* wait = GetWaitAnimation()) {
        EndObjectTasks(wait->GetId());
        HideObject(wait);
    }
    HideObject(GetSystemBoard());
    HideObject(GetFeeText());
    HideObject(GetTablesLeftCaption());
    StopMatchCountdown();
}

void GameFrame::HideWaitAnimation()
{
    if (SpriteObject* wait = GetWaitAnimation()) {
        EndObjectTasks(wait->GetId());
        HideObject(wait);
    }
    HideObject(GetTablesLeftCaption());
    HideObject(GetSignUpButton());
    HideObject(GetGiveUpButton());
}

// --- The start countdown ---

void GameFrame::StartMatchCountdown()
{
    ImageTextObject* countdown = GetCountdownText();
    CGameApp* app = GetApp();
    if (countdown == nullptr || app == nullptr || !BeforeStart()) {
        return;
    }
    // A second reply may arrive while a countdown runs. Two timers would take two seconds off for
    // each one that passes, so the old one is ended first.
    if (countdownTask_ != 0) {
        EndTask(countdownTask_);
        countdownTask_ = 0;
    }
    // Copied before the first tick changes the original. With 3 seconds left, the call below shows
    // 2 at once, the timer then brings 1 and 0, and its third tick finds 0 and takes the text
    // away.
    const std::int32_t seconds = app->MatchEnterBlock().secondsLeft;
    // With no time left the zero text is shown and stays, as no timer is started that would hide
    // it.
    if (seconds <= 0) {
        countdown->SetText(kCountdownZero);
        ShowObject(countdown);
        return;
    }
    OnMatchTick();
    const EventRecord tick{GetId(), kEventMatchTick, 0, 0};
    countdownTask_ = AddRepeatTask(kTickMs, seconds, &tick);
}

void GameFrame::OnMatchTick()
{
    ImageTextObject* countdown = GetCountdownText();
    CGameApp* app = GetApp();
    if (countdown == nullptr || app == nullptr) {
        return;
    }
    // A reference on purpose: the app's own figure is counted down, so a later StartMatchCountdown
    // goes on from what is left.
    std::int32_t& seconds = app->MatchEnterBlock().secondsLeft;
    // Also ends the countdown if the match kind has changed since it was started. The test before
    // the decrement keeps the figure from going below 0.
    if (!BeforeStart() || seconds <= 0) {
        StopMatchCountdown();
        return;
    }
    --seconds;
    countdown->SetText(MatchCountdownText(seconds).c_str());
    ShowObject(countdown);
    if (seconds <= kGiveUpHideSeconds) {
        HideObject(GetGiveUpButton());
    }
}

void GameFrame::StopMatchCountdown()
{
    // May be called at any time, also from inside a tick or with no countdown running, since a
    // task id of 0 means there is nothing to end.
    if (countdownTask_ != 0) {
        EndTask(countdownTask_);
        countdownTask_ = 0;
    }
    HideObject(GetCountdownText());
}

// --- Waiting, the start and the rounds ---

void GameFrame::ShowWaitAnimation(int kind)
{
    SpriteObject* wait = GetWaitAnimation();
    if (wait == nullptr) {
        return;
    }
    EndObjectTasks(wait->GetId());
    // Kinds 1, 3 and 4 have a picture. Any other kind stops the running animation and leaves the
    // sprite's last picture and its visibility unchanged.
    const char* image = kind == 1   ? kAnimationWaitArrangeTable
                        : kind == 3 ? kAnimationWaitCaclRank
                        : kind == 4 ? kAnimationWaitFinal
                                    : nullptr;
    if (image != nullptr) {
        LoopWaitImage(image);
    }
}

void GameFrame::ShowMatchAnimation(const char* name)
{
    ImageView view{};
    GetImage(&view, name, 0);
    SpriteObject* sprite = GetMatchAnimation();
    if (sprite == nullptr) {
        sprite = CreateSprite(&view);
        if (sprite == nullptr) {
            return;
        }
        matchAnimationId_ = sprite->GetId();
        sprite->SetTopmost();
        sprite->SetZ(kAutoPlayZ);
    } else {
        sprite->SetImage(&view, true);
        // The sprite is reused, and the fade in OnMatchBegin takes it down to 0; without this
        // reset the next animation would play unseen.
        sprite->SetAlpha(1.0);
    }
    const RECT table = TableRect();
    sprite->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 3);
    sprite->Show();
    sprite->Invalidate();
    AddFrameTask(sprite, 0, 1, 0, 0, nullptr);
}

void GameFrame::HideMatchAnimation()
{
    SpriteObject* sprite = GetMatchAnimation();
    if (sprite == nullptr) {
        return;
    }
    EndObjectTasks(sprite->GetId());
    // A fade cut short leaves the sprite half transparent, so full opacity is restored for its
    // next use.
    sprite->SetAlpha(1.0);
    HideObject(sprite);
}

void GameFrame::OnMatchBegin(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
    SpriteObject* wait = GetWaitAnimation();
    if (wait == nullptr) {
        return;
    }
    // The player may be in another program when the match starts: its first round must be seen.
    SetForegroundWindow(MainWindow());
    SendTo(GetSubSystem(), kEventMatchStarts, 0);
    HideMatchWaitScreen();
    // Loads and starts the waiting picture, which also shows it, so it is hidden again right
    // after. It comes back in the last stage of the group below, once the begin animation is over.
    ShowWaitAnimation(1);
    HideObject(wait);
    HideObject(GetTablesLeftCaption());
    PlaySound(kSndGameStart, 1);
    // Stages left from an earlier start are ended, or they would send a second ready event and
    // show the wait picture too soon.
    if (matchGroup_ != 0) {
        EndGroupTasks(matchGroup_);
    }
    // Three stages run one after another: the begin animation, its fade-out with the ready event
    // at the end, and the showing of the wait picture. Tasks have to be added between this call
    // and EndTaskGroup to belong to them.
    matchGroup_ = BeginTaskGroup();
    ShowMatchAnimation(kAnimationMatchBegin);
    NextTaskStage();
    const EventRecord ready{GetId(), kEventMatchReady, 0, 0};
    // Going from 1.0 to 0.0 in steps of 0.02 takes 50 steps, at 30 ms each about 1.5 seconds.
    AddFadeTask(GetMatchAnimation(), -kFadeStepMatch, 0.0, kFadeIntervalMatchMs, &ready);
    NextTaskStage();
    AddShowTask(wait, TRUE, nullptr);
    EndTaskGroup();
}

void GameFrame::ShowTablesLeft(const std::uint8_t* body, std::size_t length)
{
    CGameApp* app = GetApp();
    SpriteObject* wait = GetWaitAnimation();
    if (wait == nullptr || app == nullptr || app->IsMatchKindAtLeast600() != 0) {
        return;
    }
    BodyView view(body, length);
    // Covers just the fixed part of the notice. The text after it may be missing, and an empty one
    // is dealt with below.
    if (!view.Has(0, kTablesLeftBytes)) {
        ZekLog("tables-left notice of %zu bytes is short; dropped", length);
        return;
    }
    const std::int32_t flag = view.Int(kTablesLeftFlagAt);
    const std::int32_t tables = view.Int(kTablesLeftTablesAt);
    const std::int32_t promoted = view.Int(kTablesLeftPromotedAt);
    const std::string text = view.Text(kTablesLeftBytes, kTablesLeftTextChars);
    // The flag decides what the text is: with a non-zero flag it names the picture to loop, with
    // zero it is a line for the chat. The chat line is escaped so that markup characters in it
    // show as plain text.
    if (flag != 0) {
        LoopWaitImage(text.c_str());
        const RECT table = TableRect();
        wait->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 2);
    } else if (!text.empty()) {
        app->PostChatText(FormatText(kTablesLeftChatLine, EscapeMarkup(text).c_str()));
    }
    ImageTextObject* caption = GetTablesLeftCaption();
    // A count of 0 or less leaves the caption as it was; the picture or chat line has been handled
    // by then.
    if (caption == nullptr || tables <= 0) {
        return;
    }
    const std::string line =
        promoted > 0 ? FormatText(kTablesLeftPromoted, tables, promoted) : FormatText(kTablesLeft, tables);
    caption->SetText(line.c_str());
    caption->SetPos(wait->GetX(), wait->GetTop() - kCaptionGap - caption->GetHeight() / 2);
    ShowObject(caption);
}

// Without a round number or a caption just the text is left out. The main game is still told, and
// the timer that leads to kEventWashoutDone still starts.
void GameFrame::ShowWashoutRound()
{
    HideWaitAnimation();
    HideMatchAnimation();
    CGameApp* app = GetApp();
    ImageTextObject* caption = GetWashoutCaption();
    if (caption != nullptr && app != nullptr && app->MatchInfo().washoutRound > 0) {
        caption->SetText(FormatText(kWashoutRound, app->MatchInfo().washoutRound).c_str());
        ShowObject(caption);
        // Sent to the caption itself, which hides after 2 seconds; the done event follows 13
        // seconds later, as both timers start together.
        const EventRecord hide{caption->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0};
        AddTimeoutTask(kWashoutCaptionMs, &hide);
    }
    SendTo(GetMainGame(), kEventWashoutRound, 0);
    const EventRecord done{GetId(), kEventWashoutDone, 0, 0};
    AddTimeoutTask(kWashoutDoneMs, &done);
}
