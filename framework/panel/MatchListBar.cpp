/*
 * Builds the parts of a match's side bar, fills them from the application's match data and keeps a
 * running clock line. OnCreate makes the parts and stores their ids; the getters look a part up
 * again by its id, and the drawing and placing methods test the result for null. RefreshList reads
 * the rank list, whose first entry is taken as the own player, and feeds both the rows and the
 * counters, while PlaceCounters decides from the own status which counters are seen. The clock is
 * a repeat task whose ticks return through OnEvent to TickClock, which writes on the same time
 * line as ShowEnrolledCount.
 */
#include "framework/panel/MatchListBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ImageNumberObject.h"
#include "engine/core/EventCodes.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleIds.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/GameMatchPlayer.h"
#include "framework/panel/MatchList.h"
#include "framework/panel/MatchListBlock.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/SidePanelHost.h"
#include "framework/panel/SubSystem.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"

namespace {

constexpr char kName[] = "MatchListBar";
constexpr char kPanelName[] = "SubSystem";
constexpr char kRootName[] = "GameFrame";
constexpr int kPartLink =
    LinkFlags::kOwned | LinkFlags::kInvalidate | LinkFlags::kZ | LinkFlags::kShowWith | LinkFlags::kHideWith;
constexpr int kTimeLink = 0x1980A2;
constexpr double kPartDepth = 0.005;
constexpr double kListDepth = 10;
constexpr double kTimeDepth = 0.0001;
constexpr int kListHeight = 168;
constexpr unsigned kCountInterval = 30;
// A COLORREF holds blue, green and red from the high byte down, so 0x95E273 is rgb 115,226,149,
// the green that the tags in the time texts below use.
constexpr COLORREF kNameColour = 0x95E273;
constexpr COLORREF kTimeColour = 0xFFFF;
// Statuses of the own entry that show the rank alone.
constexpr std::int32_t kAloneStatuses[] = {-4, -2, -1};
// The remainder is the rank list's word at +12; the seconds to the start the match enter block's at +32.
constexpr std::size_t kRemainderOffset = 12;
constexpr std::size_t kSecondsToStartOffset = 32;

// Takes four ints in this order: round, hours, minutes, seconds. The words are GBK bytes; when
// editing them, remember that a hex escape swallows any hex digit that follows it, so a digit or a
// letter from a to f right after one needs a split literal.
constexpr char kClockRound[] =
    // 总第 局 比赛进行 小时 分 秒
    " <rgb=115,226,149>\xD7\xDC\xB5\xDA<rgb=198,255,10> %02d <rgb=115,226,149>\xBE\xD6   "
    "\xB1\xC8\xC8\xFC\xBD\xF8\xD0\xD0:<rgb=198,255,10>%02d\xD0\xA1\xCA\xB1%02d\xB7\xD6%02d\xC3\xEB";
// Takes three ints, without the round; ClockText picks it when there is no match player.
constexpr char kClockPlain[] =
    //            <rgb=115,226,149>比赛进行:<rgb=198,255,10>%02d小时%02d分%02d秒
    "           "
    "<rgb=115,226,149>\xB1\xC8\xC8\xFC\xBD\xF8\xD0\xD0:<rgb=198,255,10>%02d\xD0\xA1\xCA\xB1%02d\xB7\xD6%02d\xC3\xEB";
//     <rgb=115,226,149>本场比赛当前<rgb=255,255,255> %d <rgb=115,226,149>人报名。
constexpr char kEnrolled[] = "    <rgb=115,226,149>\xB1\xBE\xB3\xA1\xB1\xC8\xC8\xFC\xB5\xB1\xC7\xB0<rgb=255,255,255> "
                             "%d <rgb=115,226,149>\xC8\xCB\xB1\xA8\xC3\xFB\xA1\xA3";

// Cuts toward zero: 227.8 gives 227, and -0.5 gives 0, so a width counts as negative in Arrange
// only from -1 down.
int Whole(double v)
{
    return static_cast<int>(std::trunc(v));
}

// The own player is the list's first entry, as in RefreshList, which gives row 0 the own style. An
// empty list gives 0.
std::int32_t OwnRank(CGameApp& app)
{
    const auto& entries = app.RankList().Entries();
    return entries.empty() ? 0 : entries.front().rankKey;
}

// The status is read from the entry's byte form, as the signed little-endian word at 16, the same
// place MatchListBlock reads it from. An empty list gives 0, which is none of kAloneStatuses.
std::int32_t OwnStatus(CGameApp& app)
{
    const auto& entries = app.RankList().Entries();
    std::uint8_t bytes[GameRankEntry::kBytes];
    if (entries.empty()) {
        return 0;
    }
    entries.front().Write(bytes);
    return platform::LoadLe32Signed(bytes + 16);
}

// Needs at least 16 bytes, the word's offset 12 plus its 4 bytes. A shorter list gives 0, which
// RefreshList takes as no counters to show.
std::int32_t Remainder(CGameApp& app)
{
    const std::vector<std::uint8_t> bytes = app.RankList().Bytes();
    return bytes.size() >= kRemainderOffset + 4 ? platform::LoadLe32Signed(bytes.data() + kRemainderOffset) : 0;
}

// Takes null, so callers can pass a getter's result straight in.
void HideAndInvalidate(BaseObject* part)
{
    if (part != nullptr) {
        part->Hide();
        part->Invalidate();
    }
}

void ShowAt(BaseObject* part, double x, double y)
{
    if (part != nullptr) {
        part->SetPos(x, y);
        part->Show();
        part->Invalidate();
    }
}

} // namespace

// Parts are kept as ids and looked up at each use instead of being held as pointers, so a caller
// must expect null and should not store the result.
MatchList* MatchListBar::GetList()
{
    return FindPart<MatchList>(*this, listId_);
}

ImageNumberObject* MatchListBar::GetRankCounter()
{
    return FindPart<ImageNumberObject>(*this, rankId_);
}

ImageNumberObject* MatchListBar::GetRestCounter()
{
    return FindPart<ImageNumberObject>(*this, restId_);
}

SpriteObject* MatchListBar::GetDivision()
{
    return FindPart<SpriteObject>(*this, divisionId_);
}

CanvasObject* MatchListBar::GetPicture()
{
    return FindPart<CanvasObject>(*this, pictureId_);
}

CanvasObject* MatchListBar::GetNameCanvas()
{
    return FindPart<CanvasObject>(*this, nameId_);
}

CanvasObject* MatchListBar::GetTimeCanvas()
{
    return FindPart<CanvasObject>(*this, timeId_);
}

int MatchListBar::OnCreate()
{
    SetName(kName);
    ImageView barImage;
    GetImage(&barImage, kSystemMatchListBar, 0);
    // Leaving here keeps all the part ids at 0. The other methods test the parts they fetch, so
    // they can still be called on such a bar.
    if (barImage.record == nullptr) {
        if (GameCore* core = GetCore()) {
            (void)core->SendModuleMessage(ErrorSinkId, kNoticeModuleFault, 0);
        }
        return 0;
    }
    if (SpriteObject* sprite = CreateSprite(&barImage)) {
        SetMainElement(sprite, LinkFlags::kDecoration);
    }
    // Makes one image-digit counter and returns its id, or 0 when it could not be registered.
    // Ownership goes to AddObject, so the raw pointer is taken first and is used further only once
    // the counter is registered.
    auto addCounter = [this](const char* digits, std::uint32_t flags) {
        auto owned = std::make_unique<ImageNumberObject>();
        ImageNumberObject* counter = owned.get();
        AddObject(std::move(owned));
        if (!counter->IsRegistered()) {
            return 0;
        }
        counter->CreateFromImage(digits, flags);
        AddChild(counter, kPartLink);
        PlaceAt(counter, GetZ() + kPartDepth);
        return counter->GetId();
    };
    rankId_ = addCounter(kDigitUserRank, 4);
    restId_ = addCounter(kDigitUserRest, 1);
    ImageView division;
    GetImage(&division, kBitDivision, 0);
    if (SpriteObject* sprite = CreateSprite(&division)) {
        divisionId_ = sprite->GetId();
        AddChild(sprite, kPartLink);
        PlaceAt(sprite, GetZ() + kPartDepth);
    }
    if (CanvasObject* picture = CreateCanvas(kPictureSide, kPictureSide, CanvasObject::kColourKey)) {
        pictureId_ = picture->GetId();
        AddChild(picture, kPartLink);
        PlaceAt(picture, GetZ() + kPartDepth);
        // The picture's events go to the object named SubSystem, or to the bar's owner when there
        // is none, or to id 0 when there is no owner either. The receiver is settled here, so the
        // panel has to exist before the bar is created.
        BaseObject* panel = FindObject(kPanelName);
        const int panelId = panel != nullptr ? panel->GetId() : (GetOwner() != nullptr ? GetOwner()->GetId() : 0);
        CGameApp* app = GetApp();
        // The own user id is read once and goes along with the picture's three subscriptions;
        // without an application it is 0.
        const EventParam own = app != nullptr ? app->GetUserId() : 0;
        for (const int code : {VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_RBUTTON_DOWN, VELORIN_EVENT_HOVER}) {
            picture->SubscribeTo(code, panelId, SubSystem::kMatchDetail, own, 0);
        }
    }
    auto owned = std::make_unique<MatchList>();
    MatchList* list = owned.get();
    AddObject(std::move(owned));
    if (list->IsRegistered()) {
        listId_ = list->GetId();
        // This size is only a start: Arrange, at the end of OnCreate, resizes the list to fit the
        // bar.
        list->Create(100, 50, 0x409, 512);
        list->CreatePopMenu();
        list->SetBackgroundColour(CanvasObject::kColourKey);
        AddChild(list, kPartLink);
        list->Show();
        list->ResetStyle();
    }
    // The name canvas is as wide as the bar's picture, and that width later limits the font size
    // in DrawMatchName.
    if (CanvasObject* name = CreateCanvas(barImage.width, kNameHeight, CanvasObject::kColourKey)) {
        nameId_ = name->GetId();
        AddChild(name, kPartLink);
        PlaceAt(name, GetZ() + kPartDepth);
        name->Show();
        // The time canvas is made inside this branch because it hangs on the name canvas as its
        // child and takes its depth from it. Without the name there is no time line, and
        // DrawTimeLine does nothing.
        if (CanvasObject* time = CreateCanvas(kTimeWidth, kTimeHeight, CanvasObject::kColourKey)) {
            timeId_ = time->GetId();
            time->SetFont(12, 400, kSongTi);
            time->SetTextColour(kTimeColour, 1.0);
            PlaceAt(time, name->GetZ() + kTimeDepth);
            time->Show();
            time->Invalidate();
            name->AddChild(time, kTimeLink);
        }
    }
    // Comes last, since it finds the parts through the ids stored above.
    Arrange();
    return 0;
}

// Places everything from the bar's current edges, so it has to run again after the bar moves or
// changes size. The name, time line, picture and counters are placed before the list's check, so
// they are set even when the list is missing or the bar is too narrow for it.
void MatchListBar::Arrange()
{
    const double left = GetLeft();
    const double top = GetTop();
    const double x = GetX();
    ShowAt(GetNameCanvas(), x, top + 30);
    ShowAt(GetTimeCanvas(), x, top + 67);
    if (CanvasObject* picture = GetPicture()) {
        picture->SetPos(left + 36, top + 120);
        picture->Invalidate();
    }
    PlaceCounters();
    // Leaves 12 of the bar's width free: a bar 240 wide gets a list of 228.
    const int width = Whole(GetWidth() - 12);
    MatchList* list = GetList();
    if (width < 0 || list == nullptr) {
        return;
    }
    list->SetPos(x, GetBottom() - 90);
    list->Resize(width, kListHeight);
    PlaceAt(list, GetZ() + kListDepth);
    list->SetLineGap(0);
    list->Invalidate();
}

// Rebuilds the list from nothing on each call and sends the counters toward their new values. Rows
// are made in the order of the entries, which have to be sorted already, with the own one first.
void MatchListBar::RefreshList()
{
    MatchList* list = GetList();
    CGameApp* app = GetApp();
    if (list == nullptr || app == nullptr) {
        return;
    }
    list->Clear();
    const std::int32_t remainder = Remainder(*app);
    // Without players remaining the counters and the division sprite are hidden and PlaceCounters
    // is not called, as it could show them again.
    if (remainder > 0) {
        auto countTo = [](ImageNumberObject* counter, int target) {
            if (counter == nullptr) {
                return;
            }
            // Ends a count still under way, so the step below is worked out from the value reached
            // and two counts do not run together. From 90 to 40 the step is 50 / 5 = 10; from 3 to
            // 1 the division gives 0, and the step is raised to 1 so that the count still moves.
            counter->StopCount();
            // A fifth of the way each step, and at least one.
            const int step = std::max(std::abs(target - counter->GetValue()) / 5, 1);
            counter->CountTo(target, step, kCountInterval, nullptr);
        };
        countTo(GetRankCounter(), OwnRank(*app));
        countTo(GetRestCounter(), remainder);
        PlaceCounters();
    } else {
        HideAndInvalidate(GetRankCounter());
        HideAndInvalidate(GetRestCounter());
        HideAndInvalidate(GetDivision());
    }
    ImageView row;
    GetImage(&row, kMatchListBlock, 0);
    const auto& entries = app->RankList().Entries();
    const bool favour = app->RankList().FavourFlag() != 0;
    const std::int32_t favoured = app->RankList().FavourCount();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const int index = static_cast<int>(i);
        // The two row pictures alternate by index. With a favoured count of 3 and the flag set,
        // row 0 is the own one, rows 1 and 2 get styles 2 and 1, and rows 3 and 4 get 4 and 3. The
        // index counts the own row too.
        int style = 3 + index % 2;
        if (index == 0) {
            style = MatchListBlock::kOwnStyle;
        } else if (favour && index < favoured) {
            style = 1 + index % 2;
        }
        auto owned = std::make_unique<MatchListBlock>();
        MatchListBlock* block = owned.get();
        list->AddObject(std::move(owned));
        // A row that did not register is left out and the rest still follow.
        if (!block->IsRegistered()) {
            continue;
        }
        // Setup comes before AppendObject, so the row has its canvas, size and text by the time it
        // joins the text flow. The list's id tells the row where to send its pointer events.
        block->Setup(list->GetId(), list->GetViewWidth(), row.height, entries[i], style);
        list->AppendObject(block);
    }
    // Only after all rows are in does the list have its full height to scroll.
    list->ScrollToTop();
    list->UpdateScrollBars();
    if (CanvasObject* text = list->GetTextCanvas()) {
        text->DrawBorder(0, 5);
    }
}

// Chooses among three layouts: an empty list hides all three parts, a status in kAloneStatuses
// shows the rank by itself, and any other status shows the rank, the division and the remaining
// players together. It only places, shows and hides; the values come from RefreshList.
void MatchListBar::PlaceCounters()
{
    CGameApp* app = GetApp();
    const int left = Whole(GetLeft());
    const double top = GetTop();
    if (app == nullptr || app->RankList().Count() == 0) {
        HideAndInvalidate(GetRankCounter());
        HideAndInvalidate(GetRestCounter());
        HideAndInvalidate(GetDivision());
        return;
    }
    const std::int32_t status = OwnStatus(*app);
    if (std::find(std::begin(kAloneStatuses), std::end(kAloneStatuses), status) != std::end(kAloneStatuses)) {
        // The rank by itself stands 10 further right and 10 lower than in the shared layout below.
        ShowAt(GetRankCounter(), left + 180, top + 125);
        HideAndInvalidate(GetRestCounter());
        HideAndInvalidate(GetDivision());
        return;
    }
    ShowAt(GetRankCounter(), left + 170, top + 115);
    ShowAt(GetDivision(), left + 178, top + 125);
    ShowAt(GetRestCounter(), left + 185, top + 127);
}

// Reckons 16 pixels a byte at size 32, the largest, and keeps 30 of the width free. On a canvas of
// 230, 12 bytes need 192 of the 200 left and get 32; 20 bytes need 320, so the size is 2 * (200 /
// 20) = 20. The division is whole, so 24 bytes give 2 * 8 = 16. A canvas of 30 or less gives 0 or
// a negative size for a name, which the caller has to test.
int MatchListBar::NameFontSize(int canvasWidth, int nameBytes)
{
    if (nameBytes < 1 || canvasWidth - 30 >= 16 * nameBytes) {
        return 32;
    }
    return 2 * ((canvasWidth - 30) / nameBytes);
}

// The canvas is cleared before the name is read, so an empty name also removes the old one.
void MatchListBar::DrawMatchName()
{
    CanvasObject* canvas = GetNameCanvas();
    CGameApp* app = GetApp();
    if (canvas == nullptr || app == nullptr) {
        return;
    }
    canvas->Clear();
    const std::string name = app->GetMatchName();
    const int size = NameFontSize(canvas->GetCanvasWidth(), static_cast<int>(name.size()));
    // No name, or a canvas too narrow for one, draws nothing.
    if (!name.empty() && size >= 1) {
        canvas->SetTextColour(kNameColour, 1.0);
        canvas->SetFont(size, 700, kSongTi);
        canvas->DrawTextCentred(canvas->GetCanvasWidth() / 2, 15, name.c_str());
    }
    canvas->Invalidate();
}

void MatchListBar::DrawAvatar()
{
    CanvasObject* canvas = GetPicture();
    CGameApp* app = GetApp();
    auto* host = dynamic_cast<SidePanelHost*>(FindObject(kRootName));
    if (canvas == nullptr || app == nullptr) {
        return;
    }
    // Cleared before the tests below, so a missing host, a seat out of range or a picture that
    // cannot be loaded leaves the canvas blank instead of showing the previous one.
    canvas->Clear();
    const int seat = app->GetSeatNo();
    // The seat indexes the seat records, so it must lie from 0 to kMaxSeats - 1 before SeatRecord
    // is called.
    if (host != nullptr && seat >= 0 && seat < CGameApp::kMaxSeats) {
        const std::string name = host->GetCharacterImage(app->SeatRecord(seat).character, 2);
        ImageView picture;
        if (!name.empty() && GetImage(&picture, name.c_str(), 0)->height > 0) {
            canvas->DrawImage(&picture, 0, 0, kPictureSide, kPictureSide, 0, 0, 1.0);
        }
    }
    canvas->Invalidate();
}

// Leaves elapsed_ alone; both callers set it first. The task's id is kept because StopClock needs
// it to end the task.
void MatchListBar::StartRepeat()
{
    const EventRecord tick{GetId(), kClockTick, 0, 0};
    clockTask_ = AddRepeatTask(1000, -1, &tick);
}

void MatchListBar::StartClock()
{
    elapsed_ = 0;
    StartRepeat();
}

void MatchListBar::StartClockFromMatch()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    std::uint8_t block[GameMatchEnterBlock::kBytes];
    app->MatchEnterBlock().Write(block);
    const std::int32_t secondsToStart = platform::LoadLe32Signed(block + kSecondsToStartOffset);
    // A negative value means the match has been running that long; at 0 or above no clock is
    // started and elapsed_ keeps its value.
    if (secondsToStart >= 0) {
        return;
    }
    // -125 becomes 125 seconds elapsed. Widening to 64 bits first lets even the lowest 32-bit
    // value be negated without overflow.
    elapsed_ = static_cast<unsigned>(-static_cast<std::int64_t>(secondsToStart));
    StartRepeat();
}

void MatchListBar::StopClock()
{
    // Id 0 means no task, so a second call does nothing.
    if (clockTask_ != 0) {
        EndTask(clockTask_);
        clockTask_ = 0;
    }
}

// Replaces the whole line but does not invalidate the canvas; the callers do that once they have
// finished drawing.
void MatchListBar::DrawTimeLine(const char* text)
{
    CanvasObject* time = GetTimeCanvas();
    if (time == nullptr) {
        return;
    }
    time->Clear();
    time->DrawText(0, 4, text);
}

// Splits the seconds into clock parts: 3725 gives 1 hour, 2 minutes and 5 seconds. The round shown
// is one more than the rounds played, so a player with none played is in round 1.
std::string MatchListBar::ClockText(const GameMatchPlayer* player, unsigned s)
{
    const int hours = static_cast<int>(s / 3600);
    const int minutes = static_cast<int>(s % 3600 / 60);
    const int seconds = static_cast<int>(s % 60);
    char text[256];
    if (player != nullptr) {
        std::snprintf(text, sizeof text, kClockRound, player->playerPlayed + 1, hours, minutes, seconds);
    } else {
        std::snprintf(text, sizeof text, kClockPlain, hours, minutes, seconds);
    }
    return text;
}

void MatchListBar::TickClock()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    // Counted before drawing, so the first tick after StartClock shows 1 second. The time comes
    // from counting ticks, not from reading a clock.
    ++elapsed_;
    DrawTimeLine(ClockText(app->FindMatchPlayer(app->GetUserId()), elapsed_).c_str());
    if (CanvasObject* time = GetTimeCanvas()) {
        // DrawLine takes the text colour, so the canvas's own colour is saved here and put back
        // after the two lines. They form a divider two pixels wide, and are drawn again at each
        // tick because DrawTimeLine has cleared the canvas.
        const COLORREF textColour = time->GetTextColour();
        time->SetTextColour(0x426E11, 1.0);
        time->DrawLine(74, 0, 74, kTimeHeight);
        time->SetTextColour(0x2C4D09, 1.0);
        time->DrawLine(75, 0, 75, kTimeHeight);
        time->SetTextColour(textColour, 1.0);
        time->Invalidate();
    }
}

// Writes on the line the clock uses, so the next tick replaces the count. For matches where
// IsMatchKindAtLeast500 is not 0 nothing is drawn.
void MatchListBar::ShowEnrolledCount(int count)
{
    CGameApp* app = GetApp();
    if (app == nullptr || app->IsMatchKindAtLeast500() != 0) {
        return;
    }
    char text[256];
    std::snprintf(text, sizeof text, kEnrolled, count);
    DrawTimeLine(text);
    if (CanvasObject* time = GetTimeCanvas()) {
        time->Invalidate();
    }
}

int MatchListBar::OnEvent(EventRecord* record)
{
    // A tick is used up here; other events go on to the base class.
    if (record != nullptr && record->code == kClockTick) {
        TickClock();
        return 1;
    }
    return CompositeObject::OnEvent(record);
}
