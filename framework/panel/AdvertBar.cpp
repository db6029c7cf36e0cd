/*
 * Runs a bar with two tabs: an advert page painted on a canvas, and a table of each seat's total
 * and results per round that scrolls sideways. OnCreate builds the parts and keeps their ids,
 * Arrange sizes and places them, and DrawHistory paints the table afresh from the application's
 * data. Tab, scroll, page and timer events come in through OnEvent or OnTaskEnded. Scrolling goes
 * through the scroll bar, whose event then moves the table. While the player has not clicked a
 * tab, a timer takes the bar from the table back to the advert a limited number of times.
 */
#include "framework/panel/AdvertBar.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/panel/ListScrollBar.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr char kName[] = "AdvertBar";
constexpr int kSettingTabHeight = 50007;
constexpr int kSettingHeaderHeight = 50008;
constexpr int kSettingRowHeight = 50009;
constexpr int kSettingColumnWidth = 50010;
constexpr int kSettingBelowTable = 50011;
// First of five consecutive setting keys, 27 to 31, that name the scroll bar's pictures.
constexpr int kHorizontalSkins = 27;
constexpr int kStartLength = 100;
// Steps never stop inside the name column but at its start.
constexpr int kFirstStop = 100;
constexpr double kPartDepth = 0.01;
constexpr int kTabLink =
    LinkFlags::kOwned | LinkFlags::kInvalidate | LinkFlags::kZ | LinkFlags::kShowWith | LinkFlags::kHideWith;
// The table shows and hides with its tab only.
constexpr int kHistoryLink = LinkFlags::kOwned | LinkFlags::kInvalidate | LinkFlags::kZ;
constexpr int kScrollBarLink = 0x180021;

constexpr char kColumnName[] = "\xD3\xC3\xBB\xA7\xC3\xFB";  // 用户名
constexpr char kTotalSilver[] = "\xD7\xDC\xD2\xF8\xD7\xD3"; // 总银子
constexpr char kTotalScore[] = "\xD7\xDC\xBB\xFD\xB7\xD6";  // 总积分
constexpr char kRoundFormat[] = "\xB5\xDA%d\xBE\xD6";       // 第%d局

int Whole(double v)
{
    // Cuts toward zero: 12.9 gives 12 and -12.9 gives -12.
    return static_cast<int>(std::trunc(v));
}

bool SeatedInRandomRoom(CGameApp& app)
{
    // A looker-on does not count as seated, so in the same room he still gets the record tab and
    // the table.
    return app.IsFlag13Bit3() != 0 && app.IsLookOn() == 0;
}

// The record tab's picture: 银子记录 in a silver room, else 积分记录.
const char* RecordTabImage(CGameApp& app)
{
    return app.IsFlag12Bit2() != 0 ? kBtnDepositTab : kBtnScoreTab;
}

} // namespace

AdvertBar::~AdvertBar() = default;

ButtonObject* AdvertBar::GetAdvertTab()
{
    // The parts are looked up by id at each use and may be missing, as the table is in some rooms,
    // so callers test for null.
    return FindPart<ButtonObject>(*this, advertTabId_);
}

ButtonObject* AdvertBar::GetSecondTab()
{
    return FindPart<ButtonObject>(*this, secondTabId_);
}

CanvasObject* AdvertBar::GetHistory()
{
    return FindPart<CanvasObject>(*this, historyId_);
}

ListScrollBar* AdvertBar::GetScrollBar()
{
    return FindPart<ListScrollBar>(*this, scrollId_);
}

int AdvertBar::Setting(int key)
{
    return GetIntSetting(key);
}

int AdvertBar::SeatRows()
{
    CGameApp* app = GetApp();
    // The table keeps at least four rows: 2 seats, or no application, give 4, while 6 seats give
    // 6.
    return std::max(app != nullptr ? app->GetSeatCount() : 0, 4);
}

ButtonObject* AdvertBar::MakeTab(const char* image, int code)
{
    auto owned = std::make_unique<ButtonObject>();
    ButtonObject* tab = owned.get();
    AddObject(std::move(owned));
    if (!tab->IsRegistered()) {
        return nullptr;
    }
    ImageView view;
    GetImage(&view, image, 0);
    // A click sends the tab's code with param1 0, while the subscription below sends the same code
    // with kByPointer; OnEvent tells the two apart by param1.
    const EventRecord notify{GetId(), code, 0, 0};
    tab->Create(&view, &notify, 0, 4);
    // Pointing at a tab switches to it as a click does; the event says it came by the pointer.
    tab->SubscribeTo(VELORIN_EVENT_MOUSE_ENTER, GetId(), code, kByPointer, 0);
    AddChild(tab, kTabLink);
    PlaceAt(tab, GetZ() + kPartDepth);
    tab->Show();
    return tab;
}

int AdvertBar::OnCreate()
{
    SetName(kName);
    CGameApp* app = GetApp();
    page_ = AdvertPage::Make();
    // The rectangle is provisional until Arrange moves the page. If creation fails the page is
    // dropped, and the bar works on without it, as the other methods test page_ for null.
    if (page_ != nullptr && !page_->Create(kName, RECT{0, 0, 10, 10})) {
        page_.reset();
    }
    if (page_ != nullptr) {
        page_->SetFilter(1);
        page_->SetDomainListFile(GetAdvertDomainFile());
        MakePageCanvas();
    }
    if (ButtonObject* tab = MakeTab(kBtnAdvertTab, kAdvertTab)) {
        advertTabId_ = tab->GetId();
        tab->SetHeld(false);
    }
    // Here the bar ends up with the advert tab alone: no record tab, table or scroll bar is made,
    // and no return timer is armed.
    if (app == nullptr || SeatedInRandomRoom(*app)) {
        return 0;
    }
    secondTabId_ = PartId(MakeTab(RecordTabImage(*app), kScoreTab));

    ImageView skins[5];
    for (int i = 0; i < 5; ++i) {
        // In order: track, thumb, grip, left button, right button. A setting without a name leaves
        // its view empty.
        if (const char* name = GetStringSetting(kHorizontalSkins + i)) {
            GetImage(&skins[i], name, 0);
        }
    }
    auto ownedBar = std::make_unique<ListScrollBar>();
    ListScrollBar* bar = ownedBar.get();
    AddObject(std::move(ownedBar));
    if (bar->IsRegistered()) {
        scrollId_ = bar->GetId();
        // The length is provisional, as Arrange stretches the bar to the panel's width; the
        // thickness is the height of the track picture.
        bar->Create(GetId(), kStartLength, skins[0].height, ScrollBarObject::kHorizontal, 0);
        bar->SetTrackSkin(skins[0]);
        bar->SetThumbSkin(skins[1]);
        bar->SetGrip(skins[2]);
        bar->CreateLeftButton(skins[3]);
        bar->CreateRightButton(skins[4]);
    }
    if (CanvasObject* history = CreateCanvas(10, 10, CanvasObject::kColourKey)) {
        historyId_ = history->GetId();
        AddChild(history, kHistoryLink);
        PlaceAt(history, GetZ() + kPartDepth);
        DrawHistory();
        // The bar is linked to the table's canvas, not to the panel, so the canvas has to exist
        // first.
        if (bar->IsRegistered()) {
            history->AddChild(bar, kScrollBarLink);
            PlaceAt(bar, history->GetZ() + kPartDepth);
        }
        history->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, GetId(), kTablePressed, 0, 0);
    }
    // Both values must be read before ShowScoreTab, which uses them to arm the first return: with
    // 10 and 3 it leaves returnsLeft_ at 2 and starts a task of 10000 milliseconds.
    seconds_ = app->GameIniInt("GAMESET", "AdvertACSencond", 10);
    returnsLeft_ = app->GameIniInt("GAMESET", "AdvertACMaxCount", 3);
    ShowScoreTab();
    return 0;
}

// Gives the page a surface in the scene: the canvas shows what the page paints and passes clicks
// and wheel turns back to it through this bar's events. It stays hidden until ShowPage brings it
// up.
void AdvertBar::MakePageCanvas()
{
    CanvasObject* canvas = CreateCanvas(10, 10, CanvasObject::kColourKey);
    if (canvas == nullptr) {
        return;
    }
    pageCanvasId_ = canvas->GetId();
    AddChild(canvas, kHistoryLink);
    PlaceAt(canvas, GetZ() + kPartDepth);
    canvas->SetFocusable(true);
    canvas->SubscribeTo(VELORIN_EVENT_CLICK, GetId(), kPageClicked, 0, 0);
    canvas->SubscribeTo(VELORIN_EVENT_WHEEL_UP, GetId(), kPageWheelUp, 0, 0);
    canvas->SubscribeTo(VELORIN_EVENT_WHEEL_DOWN, GetId(), kPageWheelDown, 0, 0);
    canvas->Hide();
    // The page lives as long as the bar, and calls back only while it lives.
    page_->SetOnChanged([this] { PaintPage(); });
}

CanvasObject* AdvertBar::GetPageCanvas()
{
    return FindPart<CanvasObject>(*this, pageCanvasId_);
}

void AdvertBar::PaintPage()
{
    CanvasObject* canvas = GetPageCanvas();
    if (page_ != nullptr && canvas != nullptr) {
        page_->Paint(*canvas);
    }
}

// Switches the page and its canvas together so that they agree. The canvas is invalidated after
// hiding too, or the scene would go on showing the old picture.
void AdvertBar::ShowPage(bool shown)
{
    if (page_ != nullptr) {
        page_->Show(shown);
    }
    if (CanvasObject* canvas = GetPageCanvas()) {
        if (shown) {
            canvas->Show();
        } else {
            canvas->Hide();
        }
        canvas->Invalidate();
    }
}

void AdvertBar::OnPageInput(int code, const InputState* input)
{
    CanvasObject* canvas = GetPageCanvas();
    // Input that arrives while the canvas is hidden is dropped, so the page does not react behind
    // the table.
    if (page_ == nullptr || canvas == nullptr || canvas->IsShown() == 0) {
        return;
    }
    if (code == kPageWheelUp || code == kPageWheelDown) {
        page_->Wheel(code == kPageWheelUp ? 1 : -1);
        return;
    }
    if (input != nullptr) {
        // The page counts from its own corner: a click at x 250 on a canvas whose left edge is at
        // 200 reaches it as 50.
        page_->Click(input->x - Whole(canvas->GetLeft()), input->y - Whole(canvas->GetTop()));
    }
}

void AdvertBar::NavigateAdvert()
{
    CGameApp* app = GetApp();
    if (page_ == nullptr || app == nullptr) {
        return;
    }
    // Without a lobby there is no advert of the room: the platform's shop site stands in.
    const std::string address = app->IsStandalone() != 0 ? app->GameIniText("ADVERT", "Shop") : app->GetAdvertUrl();
    // An empty address leaves the page as it is.
    if (!address.empty()) {
        page_->Navigate(address);
    }
}

void AdvertBar::NavigateTo(const char* address)
{
    if (page_ != nullptr && address != nullptr) {
        page_->Navigate(address);
    }
}

void AdvertBar::RefreshPage()
{
    if (page_ != nullptr) {
        page_->Refresh();
    }
}

void AdvertBar::ClickPageElement(const char* id)
{
    if (page_ != nullptr && id != nullptr) {
        page_->ClickElementById(id);
    }
}

int AdvertBar::IsAdvertShowing()
{
    ButtonObject* tab = GetAdvertTab();
    return tab != nullptr && tab->IsShown() != 0 && activeTab_ == 0 ? 1 : 0;
}

// Leaves activeTab_ alone, so that ShowPageIfActive can later bring the page back if the advert
// tab is still the active one.
void AdvertBar::HidePage()
{
    ShowPage(false);
}

void AdvertBar::ShowPageIfActive()
{
    if (page_ != nullptr && IsAdvertShowing() != 0) {
        ShowPage(true);
    }
}

void AdvertBar::Arrange()
{
    const int rows = SeatRows();
    // With a header of 30, rows of 25 and 4 rows the table is 130 high; the page also covers the
    // strip below the table.
    const int tableHeight = Setting(kSettingHeaderHeight) + Setting(kSettingRowHeight) * rows;
    const int pageHeight = tableHeight + Setting(kSettingBelowTable);
    const int tabStrip = Setting(kSettingTabHeight);
    const double left = GetLeft();
    const double top = GetTop();
    const double width = GetWidth();
    // An odd table height leaves the tabs a pixel lower, on the table's edge.
    const int lift = tableHeight % 2 != 0 ? 1 : 0;
    double nextX = left;
    for (ButtonObject* tab : {GetAdvertTab(), GetSecondTab()}) {
        if (tab == nullptr) {
            continue;
        }
        // SetPos takes the centre, hence the halves. A first tab 80 wide has its centre at left +
        // 40, and the next one starts at left + 81, a pixel apart; both stand with their lower
        // edge on the end of the tab strip.
        tab->SetPos(Whole(nextX + tab->GetWidth() / 2), Whole(top + tabStrip - tab->GetHeight() / 2 + lift));
        // The scene draws and picks a moved object where it last saw it until it is invalidated.
        tab->Invalidate();
        nextX += tab->GetWidth() + 1;
    }
    if (page_ != nullptr) {
        const int x = Whole(left);
        const int y = Whole(top) + tabStrip;
        page_->Move(RECT{x, y, x + Whole(width), y + pageHeight});
        // A bar that has no size yet gets no canvas surface. After Create the page has to be
        // painted again, as the canvas is made anew at the new size.
        if (CanvasObject* canvas = GetPageCanvas(); canvas != nullptr && Whole(width) > 0 && pageHeight > 0) {
            canvas->Create(Whole(width), pageHeight, 0xFFFFFF, canvas->GetRenderer());
            canvas->SetPos(x + Whole(width) / 2.0, y + pageHeight / 2.0);
            PaintPage();
        }
    }
    CanvasObject* history = GetHistory();
    if (history == nullptr) {
        return;
    }
    // The table can be wider than the panel; the clip keeps the scrolled part inside the panel and
    // off the tabs.
    history->SetClipRect(Whole(left), Whole(top) + tabStrip, Whole(GetRight()), Whole(GetBottom()));
    history->SetPos(left + history->GetWidth() / 2, top + tableHeight / 2 + tabStrip);
    history->Invalidate();
    if (ListScrollBar* bar = GetScrollBar()) {
        bar->SetSize(width, bar->GetHeight());
        // Sits right under the table: its centre is half its own height below the table's lower
        // edge.
        bar->SetPos(GetX(), history->GetBottom() + bar->GetHeight() / 2);
        bar->Invalidate();
        bar->SetRange(bar->GetValue(), width, history->GetWidth(), -1);
        bar->NotifyOwner();
    }
    DrawHistory();
}

void AdvertBar::DrawHistory()
{
    CanvasObject* history = GetHistory();
    CGameApp* app = GetApp();
    if (history == nullptr || app == nullptr) {
        return;
    }
    const int rounds = app->GetHistoryRounds();
    const int rows = SeatRows();
    const int headerHeight = Setting(kSettingHeaderHeight);
    const int rowHeight = Setting(kSettingRowHeight);
    const int columnWidth = Setting(kSettingColumnWidth);
    // One column for the total and one for each round kept, with two as the least: no rounds give
    // 2, 5 rounds give 6, and 40 rounds give 31 when 30 are kept.
    const int columns = rounds < 1 ? 2 : std::min(rounds + 1, kMostRounds + 1);
    // Never narrower than the panel, so a short history still fills it.
    const int width = std::max(columns * columnWidth + kNameColumn, Whole(GetWidth()));
    const int height = headerHeight + rowHeight * rows;
    // Without a usable size there is nothing to draw on, and the canvas keeps its former state.
    if (width < 1 || height < 1) {
        return;
    }
    history->Create(width, height, app->GetAdvBkColor(), history->GetRenderer());
    history->SetBackground(app->GetAdvBkColor());
    history->Clear();
    ImageView title;
    GetImage(&title, kBitHistoryTitle, 0);
    if (title.height > 0) {
        history->DrawImage(&title, 0, 0, width, headerHeight, 0, 0, 1.0);
    }

    history->SetTextColour(app->GetAdvGridColor(), 1.0);
    history->DrawLine(kNameColumn, 0, kNameColumn, height);
    for (int k = 0; k < columns; ++k) {
        history->DrawLine(kNameColumn + k * columnWidth, 0, kNameColumn + k * columnWidth, height);
    }
    history->DrawLine(0, headerHeight, width, headerHeight);
    for (int k = 1; k <= rows; ++k) {
        history->DrawLine(0, headerHeight + k * rowHeight, width, headerHeight + k * rowHeight);
    }

    ImageView line;
    GetImage(&line, kJfLine, 0);
    if (line.height > 0) {
        // Centres the separator in the header, a pixel low: a header of 30 and a picture of 20
        // give 6. A picture taller than the header would give a negative start and is held at 0.
        const int y0 = std::max(0, (headerHeight - line.height) / 2 + 1);
        for (int k = 0; k < columns; ++k) {
            history->DrawImage(&line, kNameColumn + k * columnWidth, y0, -1, -1, 0, 0, 1.0);
        }
        history->DrawImage(&line, kNameColumn, y0, -1, -1, 0, 0, 1.0);
    }
    history->SetTextColour(app->GetAdvHeaderColor(), 1.0);
    history->SetFont(12, 400, kSongTi);
    history->DrawText(9, 5, kColumnName);
    const int headerY = rowHeight / 2 - 1;
    const int firstX = kNameColumn + columnWidth / 2;
    history->DrawTextCentred(firstX, headerY, app->IsFlag12Bit2() != 0 ? kTotalSilver : kTotalScore);
    char text[32];
    const int shown = std::min(rounds, kMostRounds);
    for (int i = 0; i < shown; ++i) {
        // The newest round stands next to the total: after 12 rounds the headings run 12, 11, 10
        // and so on to the right.
        std::snprintf(text, sizeof text, kRoundFormat, rounds - i);
        history->DrawTextCentred(firstX + (i + 1) * columnWidth, headerY, text);
    }

    history->SetTextColour(app->GetAdvTextColor(), 1.0);
    // Counts the rows written, not the seats, so empty seats leave no gaps: with seats 0 and 2
    // taken, seat 2 goes on the second row, while its values are still read by seat number.
    int row = 0;
    for (int seat = 0; seat < rows; ++seat) {
        if (app->IsSeatOccupied(seat) == 0) {
            continue;
        }
        const int middle = headerHeight + rowHeight / 2 + row * rowHeight;
        history->DrawText(9, headerHeight + 7 + row * rowHeight, app->SeatRecord(seat).Name().c_str());
        std::snprintf(text, sizeof text, "%lld", static_cast<long long>(app->GetHistoryTotal(seat)));
        history->DrawTextCentred(firstX, middle, text);
        for (int i = 0; i < shown; ++i) {
            // Round k (from 1) is kept in slot (k - 1) mod 30 of the seat's ring.
            const int slot = (rounds - i - 1) % kMostRounds;
            std::snprintf(text, sizeof text, "%d", static_cast<int>(app->GetHistoryValue(seat, slot)));
            history->DrawTextCentred(firstX + (i + 1) * columnWidth, middle, text);
        }
        ++row;
    }
    history->Invalidate();
    if (ListScrollBar* bar = GetScrollBar()) {
        // The width may have changed with the number of rounds, so the range is set again, and the
        // position goes back to 0, where the names and the newest rounds are.
        bar->SetRange(0, GetWidth(), history->GetWidth(), -1);
        bar->NotifyOwner();
    }
}

void AdvertBar::RedrawHistory()
{
    DrawHistory();
}

void AdvertBar::ScrollHistoryTo(const double* payload)
{
    CanvasObject* history = GetHistory();
    if (history == nullptr || payload == nullptr) {
        return;
    }
    // payload[0] is the scroll position and payload[2] the table's width, so the payload must hold
    // at least three numbers. SetPos wants the centre: with the panel's left at 100, position 50
    // and width 600 it is 350, which puts the table's left edge at 50.
    history->SetPos(GetLeft() - payload[0] + payload[2] / 2, history->GetY());
    history->Invalidate();
}

int AdvertBar::ScrollOffset()
{
    CanvasObject* history = GetHistory();
    // Reads the position back from where the table stands, the reverse of ScrollHistoryTo: panel
    // left 100 and table left 50 give 50.
    return history != nullptr ? Whole(GetLeft() - history->GetLeft()) : 0;
}

void AdvertBar::SetScroll(double position)
{
    ListScrollBar* bar = GetScrollBar();
    CanvasObject* history = GetHistory();
    if (bar == nullptr || history == nullptr) {
        return;
    }
    // Sets the bar and lets it notify, instead of moving the table here, so that thumb and table
    // stay in step.
    bar->SetRange(position, GetWidth(), history->GetWidth(), -1);
    bar->NotifyOwner();
}

void AdvertBar::StepHistoryForward()
{
    CanvasObject* history = GetHistory();
    if (history == nullptr) {
        return;
    }
    int next = ScrollOffset() + Setting(kSettingColumnWidth);
    // With columns of 60, steps from 0 go to 100 rather than 60, then to 160.
    if (next > 0 && next < kFirstStop) {
        next = kFirstStop;
    }
    // The limit is applied after the jump to the first stop, so a table hardly wider than the
    // panel stops at its end, and one that fits stays at 0.
    const int most = Whole(history->GetWidth() - GetWidth());
    if (next > most) {
        next = most;
    }
    SetScroll(next);
}

void AdvertBar::StepHistoryBack()
{
    int next = ScrollOffset() - Setting(kSettingColumnWidth);
    // The way back from 160 with columns of 60 is 100, then 40, which becomes 0.
    if (next < kFirstStop) {
        next = 0;
    }
    SetScroll(next);
}

void AdvertBar::ShowAdvertTab()
{
    CGameApp* app = GetApp();
    // A player seated in a random room has no table to switch from, so the tabs and activeTab_
    // stay as they are.
    if (app == nullptr || SeatedInRandomRoom(*app)) {
        return;
    }
    if (ButtonObject* tab = GetAdvertTab()) {
        tab->Show();
        tab->SetHeld(true);
        tab->Invalidate();
    }
    if (ButtonObject* tab = GetSecondTab()) {
        tab->Show();
        tab->SetHeld(false);
        tab->Invalidate();
    }
    if (page_ != nullptr) {
        ShowPage(true);
    }
    if (CanvasObject* history = GetHistory()) {
        history->Hide();
        history->Invalidate();
    }
    activeTab_ = 0;
}

void AdvertBar::ArmReturn()
{
    const EventRecord end{GetId(), kTabTimer, 0, 0};
    // Negative seconds are raised to 0 before the cast, which would otherwise turn them into a
    // huge unsigned delay. The end of the task reaches OnTabTimer.
    AddTimeoutTask(static_cast<unsigned>(std::max(seconds_, 0)) * 1000U, &end);
}

// Brings the bar in line with the room's kind: the tab's picture and the heading of the total
// column both depend on it, so the table is redrawn even when there is no tab.
void AdvertBar::ShowRoomKind()
{
    CGameApp* app = GetApp();
    ButtonObject* tab = GetSecondTab();
    if (app != nullptr && tab != nullptr) {
        ImageView view;
        GetImage(&view, RecordTabImage(*app), 0);
        tab->SetImage(&view, false);
        tab->Invalidate();
    }
    DrawHistory();
}

void AdvertBar::ShowScoreTab()
{
    if (ButtonObject* tab = GetAdvertTab()) {
        tab->Show();
        tab->SetHeld(false);
        tab->Invalidate();
    }
    if (ButtonObject* tab = GetSecondTab()) {
        tab->Show();
        tab->SetHeld(true);
        tab->Invalidate();
    }
    HidePage();
    if (CanvasObject* history = GetHistory()) {
        history->Show();
        history->Invalidate();
    }
    activeTab_ = 1;
    // Each showing of the table uses up one return until none is left; after that, or once the
    // player has clicked a tab, the table stays until something switches it.
    if (!chosen_ && returnsLeft_ >= 1) {
        --returnsLeft_;
        ArmReturn();
    }
}

void AdvertBar::OnTabEvent(int code, bool byPointer)
{
    const int tab = code == kScoreTab ? 1 : 0;
    // The pointer passing over the tab the player chose leaves his choice as it is.
    if (byPointer && chosen_ && activeTab_ == tab) {
        return;
    }
    // Must be set before the tab is shown, because ShowScoreTab reads it to decide on the timer. A
    // click on the record tab therefore keeps the table, while merely pointing at it lets the
    // advert return.
    chosen_ = !byPointer;
    if (tab == 1) {
        ShowScoreTab();
    } else {
        ShowAdvertTab();
    }
}

void AdvertBar::OnTabTimer()
{
    // An armed task is not called off when the tab changes or the player clicks, so one that ends
    // late is ignored here.
    if (activeTab_ == 0 || chosen_) {
        return;
    }
    InputState input;
    GetInputState(&input);
    // With the pointer off the bar the advert comes back; otherwise the wait starts again, without
    // using up a return from returnsLeft_.
    if (!HitTest(input.x, input.y)) {
        ShowAdvertTab();
        return;
    }
    // The player is looking at the table: it stays, and the advert comes back later.
    ArmReturn();
}

int AdvertBar::OnEvent(EventRecord* record)
{
    if (record != nullptr) {
        switch (record->code) {
        case VELORIN_EVENT_SCROLL:
            ScrollHistoryTo(EventParamAs<const double>(record->param1));
            break;
        case VELORIN_EVENT_STEP_RIGHT:
            StepHistoryForward();
            break;
        case VELORIN_EVENT_STEP_LEFT:
            StepHistoryBack();
            break;
        case kAdvertTab:
        case kScoreTab:
            OnTabEvent(record->code, record->param1 == kByPointer);
            break;
        case kTabTimer:
            OnTabTimer();
            break;
        case kTablePressed:
            // A press on the table means the player is using it: ShowScoreTab arms no further
            // returns, though a task already running still ends in OnTabTimer.
            returnsLeft_ = 0;
            break;
        case GameFrameEvents::kEventAdvertNewRound:
            RedrawHistory();
            break;
        case kPageClicked:
        case kPageWheelUp:
        case kPageWheelDown:
            // The input state comes in param2; the wheel codes do without it, but a click needs
            // its position.
            OnPageInput(record->code, EventParamAs<const InputState>(record->param2));
            break;
        default:
            break;
        }
    }
    // The base class receives the record too, whether or not a case above handled it.
    return CompositeObject::OnEvent(record);
}

int AdvertBar::OnTaskEnded(EventRecord* record)
{
    // The end of the return task is dealt with here and reported as handled, without going on to
    // the base class; other tasks are left to it.
    if (record != nullptr && record->code == kTabTimer) {
        OnTabTimer();
        return 1;
    }
    return CompositeObject::OnTaskEnded(record);
}
