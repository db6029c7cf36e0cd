/*
 * Root object of the main window: it holds the table view and the side panel as children, places
 * them, and answers the events of the frame's buttons, message boxes, detail box and top bar.
 * Events arrive in OnEvent and lead to a method here or, when no case matches, to the match
 * handler and then the base class. Layout turns the view's size and the panel widths into the
 * children's rectangles, and ToggleFit changes those widths before it resizes the window. Dragging
 * runs from BeginDrag through DragMove or the follow task to EndDrag, sharing dragOrigin_ and
 * windowOrigin_. The children are kept by id and must be set before Start.
 */
#include "framework/frame/GameFrame.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/core/InputState.h"
#include "engine/core/NameKey.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/RecordFields.h"
#include "framework/panel/SplitterBar.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Rect.h"
#include "platform/WindowDisplay.h"

namespace {

constexpr int kSidePanelNarrow = 250;
constexpr int kSidePanelWide = 282;
constexpr int kWideWorkArea = 1280;
// How often a window dragged by its top bar looks where the pointer is.
constexpr unsigned kFollowPointerMs = 15;

// 本游戏没有帮助页面。
constexpr char kTextNoHelp[] = "\xB1\xBE\xD3\xCE\xCF\xB7\xC3\xBB\xD3\xD0\xB0\xEF\xD6\xFA\xD2\xB3\xC3\xE6\xA1\xA3";

// The platform's shop host (game ini "SHOP" "Host"); without one the room's web host, which serves
// its other pages; empty when neither is set.
std::string ShopHost()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return {};
    }
    // A value that trims down to nothing counts as unset, so the room's host is used for it too.
    std::string host = app->GameIniText("SHOP", "Host");
    host = TrimSpaces(host);
    if (host.empty()) {
        host = recordfields::FieldText(app->RoomRecord().advertHost);
    }
    return host;
}

} // namespace

GameFrame::GameFrame()
{
    // Two widths are kept: sidePanelWidth_ is how wide the panel is laid out, sidePanelShownWidth_
    // how much room the layout leaves for it.
    sidePanelWidth_ = GetSidePanelWidth();
    sidePanelShownWidth_ = sidePanelWidth_;
}

GameFrame::~GameFrame()
{
    // The link is cleared only while it still points at this frame, so a frame registered later
    // keeps its own.
    if (CGameApp* app = GetApp(); app != nullptr && app->GetGameFrame() == static_cast<GameFrameLink*>(this)) {
        app->SetGameFrame(nullptr);
    }
}

// --- Engine hooks ---

int GameFrame::OnCreate()
{
    // Name and application link come first: from here on the lookups through MainRoot find this
    // object, also while its pieces are being made.
    SetName("GameFrame");
    if (CGameApp* app = GetApp()) {
        app->SetGameFrame(this);
    }
    LoadResources();
    InitMetrics();
    CreateFramePieces();
    if (CGameApp* app = GetApp(); app != nullptr && app->IsMatch() != 0) {
        CreateMatchWidgets();
    }
    // The frame's pieces are placed now (the first layout reads the splitter's width); the felt
    // waits for the layout that follows, which draws it again over the table's rectangle before any
    // frame could show the first.
    DrawFramePieces();
    MarkFeltDue();
    CreateChildren();
    return 0;
}

int GameFrame::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 0;
    }
    // Only the hover and drag cases may read input. For other codes param2 holds something else,
    // such as the answer of kEventQuitAnswer, and must not be followed as a pointer.
    const auto* input = EventParamAs<const InputState>(record->param2);
    switch (record->code) {
    case kEventFeltDue:
        if (feltDue_) {
            DrawTableBackground();
        }
        return 1;
    case kEventForceQuitOk: {
        // The reason is a heap block owned by the event. It has to be sent before FreeEventBlock,
        // and it is freed also when there is no application or connection; param1 is then zeroed
        // so that the record keeps no pointer to freed memory.
        const char* reason = EventParamAs<const char>(record->param1);
        if (CGameApp* app = GetApp()) {
            if (CGameConnection* connection = app->GetConnection()) {
                connection->SendForceQuitReason(reason != nullptr ? reason : "");
            }
            if (CGameData* data = app->GetGameData()) {
                data->NoteForcedQuit(GetTickCount());
            }
        }
        FreeEventBlock(record->param1);
        record->param1 = 0;
        forceQuitBoxId_ = 0;
        return 1;
    }
    case kEventForceQuitCancel:
        forceQuitBoxId_ = 0;
        return 1;
    case kEventQuitAnswer:
        // param1 is both the key of the open box and the id sent back with the answer. The box is
        // forgotten even when no connection is left to send on.
        quitRequestBoxIds_.erase(static_cast<std::int32_t>(record->param1));
        if (CGameApp* app = GetApp(); app != nullptr && app->GetConnection() != nullptr) {
            app->GetConnection()->SendQuitAnswer(static_cast<std::int32_t>(record->param1),
                                                 static_cast<int>(record->param2));
        }
        return 1;
    case kEventBuyCharacter:
        OpenClothesShop(detailCharacterId_);
        return 1;
    case kEventPlayerHover:
        ShowPlayerDetail(static_cast<std::int32_t>(record->param1), input != nullptr ? input->x : 0,
                         input != nullptr ? input->y : 0);
        return 1;
    case kEventPlayerUnhover:
        // The pointer has moved from the player onto the detail box itself, which keeps the box
        // open. The test against 0 matters: with no box and nothing pointed at, both ids could be
        // 0 and would match.
        if (input != nullptr && input->pointed == detailBoxId_ && detailBoxId_ != 0) {
            return 1;
        }
        OnDetailBoxLeft(static_cast<std::int32_t>(record->param1));
        return 1;
    case kEventDetailEnter:
        if (CanvasObject* box = GetDetailBox(); box != nullptr && !detailPinned_) {
            // A fade-out may be under way from the moment the pointer left the player. It is ended
            // first, or two fades would work on the same box; a pinned box is left alone.
            EndObjectTasks(box->GetId());
            AddFadeTask(box, kFadeStep, 1.0, kFadeIntervalMs, nullptr);
        }
        return 1;
    case kEventDetailLeave:
        if (CanvasObject* box = GetDetailBox(); box != nullptr && !detailPinned_) {
            // The pointer is read afresh, as this event may come while it is still inside the box.
            // Only a place outside the box counts as having left it.
            InputState now;
            GetInputState(&now);
            if (!box->HitTest(now.x, now.y)) {
                OnDetailBoxLeft(detailUserId_);
            }
        }
        return 1;
    case kEventDetailClose:
        // The pin is released together with the box; left set, it would make the enter and leave
        // cases ignore the box when it is next shown.
        detailPinned_ = false;
        if (CanvasObject* box = GetDetailBox()) {
            box->Hide();
            box->Invalidate();
        }
        return 1;
    case kEventSettings:
        OpenSettings();
        return 1;
    case kEventHelp:
        OpenHelp();
        return 1;
    case kEventShop:
        OpenShop();
        return 1;
    case kEventClose:
    case kEventCloseWindow:
        PostCloseToMainWindow();
        return 1;
    case kEventQuitConfirmed:
        QuitConfirmed();
        return 1;
    case kEventLeaveLateServer:
    case kEventWaitLateServer:
        OnLateServerAnswer(record->code == kEventLeaveLateServer);
        return 1;
    case kEventToggleFit:
        ToggleFit();
        return 1;
    case kEventMinimise:
        Minimise();
        return 1;
    case kEventDragMove:
        if (input != nullptr) {
            DragMove(input->x, input->y);
        }
        return 1;
    case kEventBeginDrag:
        if (input != nullptr) {
            BeginDrag(input->x, input->y);
        }
        return 1;
    case kEventEndDrag:
        EndDrag();
        return 1;
    case kEventFollowPointer: {
        // A release that the bar never heard of (it came to another window) ends the drag too.
        InputState now{};
        // The follow task's record carries no input (BeginDrag makes it with param2 = 0), so the
        // button and the pointer are asked for here.
        GetInputState(&now);
        if ((now.flags & InputState::kLeftHeld) == 0) {
            EndDrag();
        } else if (POINT cursor{}; dragOrigin_.x != -1 && GetCursorPos(&cursor)) {
            DragTo(cursor);
        }
        return 1;
    }
    default:
        // Match events get the first look; what they do not take goes to the base class.
        return OnMatchEvent(record) ? 1 : RectObject::OnEvent(record);
    }
}

void GameFrame::Layout()
{
    RECT view{};
    GetViewRect(&view);
    const int w = RectWidth(view);
    const int h = RectHeight(view);
    // An empty view keeps the last placement, since the sums below would give rectangles whose
    // right edge lies left of their left edge.
    if (w <= 0 || h <= 0) {
        return;
    }
    SplitterBar* splitter = GetSplitter();
    const int splitterWidth = splitter != nullptr ? static_cast<int>(splitter->GetWidth()) : 0;
    const bool shown = PanelShown();
    // A collapsed panel is not hidden but placed at x = w, just outside the view, with its full
    // width. In a view 1050 wide with 250 shown, x is 800 less the margin.
    const int x = shown ? w - sidePanelShownWidth_ - kLayoutMargin : w;
    if (auto* panel = dynamic_cast<RectObject*>(GetSubSystem())) {
        panel->SetRect(RECT{x, kLayoutTop, x + sidePanelWidth_, h - kLayoutMargin});
    }
    // The splitter's strip is left free in both states, so the table does not cover it when the
    // panel is collapsed.
    const int right = shown ? x - splitterWidth : (w - kLayoutMargin) - splitterWidth;
    if (auto* table = dynamic_cast<RectObject*>(GetMainGame())) {
        table->SetRect(RECT{kLayoutMargin, kLayoutTop, right, h - kLayoutMargin});
    }
    // This and the two steps below depend on the table's rectangle, so they follow its SetRect;
    // run earlier they would work with the old one.
    DrawTableBackground();
    PlaceMatchWidgets();
    if (BaseObject* indicator = GetObject(autoPlayId_)) {
        const RECT table = TableRect();
        indicator->SetPos(table.left + RectWidth(table) / 2, table.top + RectHeight(table) / 2);
    }
}

void GameFrame::Start()
{
    // Both views are started before the application enters the table, so that they are running
    // when the table's data begins to come in. A missing view is skipped.
    if (auto* table = dynamic_cast<RectObject*>(GetMainGame())) {
        table->Start();
    }
    if (auto* panel = dynamic_cast<RectObject*>(GetSubSystem())) {
        panel->Start();
    }
    if (CGameApp* app = GetApp()) {
        app->EnterTable();
    }
}

RECT* GameFrame::GetRect(RECT* out)
{
    RECT view{};
    // The frame's own rectangle starts at 0,0 whatever the view's offset; only the size is taken
    // over.
    GetViewRect(&view);
    *out = RECT{0, 0, RectWidth(view), RectHeight(view)};
    return out;
}

// --- Children ---

void GameFrame::SetMainGame(std::unique_ptr<RectObject> view)
{
    if (view == nullptr) {
        return;
    }
    // Ownership passes to AddObject, so the plain pointer is taken first for the name and the id.
    RectObject* raw = view.get();
    // Named before it is added: its parts, made as it registers, find it by that name.
    raw->SetName("MainGame");
    AddObject(std::move(view));
    mainGameId_ = raw->GetId();
}

void GameFrame::SetSubSystem(std::unique_ptr<RectObject> panel)
{
    if (panel == nullptr) {
        return;
    }
    RectObject* raw = panel.get();
    // Named before it is added: the bars it makes as it registers address their events to it by
    // that name (the chat input, the send and quick-chat buttons, the phrase menu).
    raw->SetName("SubSystem");
    AddObject(std::move(panel));
    subSystemId_ = raw->GetId();
}

BaseObject* GameFrame::GetMainGame()
{
    // Looked up by id on each call instead of through a stored pointer, so the result may be null
    // and callers have to test it.
    return GetObject(mainGameId_);
}

BaseObject* GameFrame::GetSubSystem()
{
    return GetObject(subSystemId_);
}

BaseObject* GameFrame::FindSubSystemObject(const char* name)
{
    // The panel's presence is only a condition for the search; the name itself goes to FindObject
    // unchanged.
    return GetSubSystem() != nullptr ? FindObject(name) : nullptr;
}

SplitterBar* GameFrame::GetSplitter()
{
    return FindPart<SplitterBar>(*this, splitterId_);
}

// --- Sizes and the window ---

int GameFrame::GetSidePanelWidth()
{
    // The answer depends on fullWorkArea_, so a caller that changes the state has to set the flag
    // before asking.
    if (!fullWorkArea_) {
        return kSidePanelNarrow;
    }
    const int w = RectWidth(WorkArea());
    if (w >= kWideWorkArea) {
        return kSidePanelWide;
    }
    // Two ninths of the work area, but not below the narrow width: 1152 gives 256, while 1024
    // gives 227 and is raised to 250.
    return std::max(2 * w / 9, kSidePanelNarrow);
}

int GameFrame::GetDefaultWidth()
{
    // A work area of 1280 or more gives 1050, a narrower one 800. ToggleFit also compares this
    // width with kNarrowWorkArea to decide whether the panel has to be collapsed.
    return RectWidth(WorkArea()) < kWideWorkArea ? 800 : 1050;
}

int GameFrame::GetDefaultHeight()
{
    return 600;
}

bool GameFrame::IsFullWorkArea()
{
    // Asking also refreshes fullWorkArea_, which the panel width, ToggleFit and the drag read.
    // Only the sizes are compared, not the positions, and a failed window query counts as not
    // full.
    RECT window{};
    const RECT area = WorkArea();
    fullWorkArea_ = GetWindowRect(MainWindow(), &window) != FALSE && RectWidth(window) == RectWidth(area) &&
                    RectHeight(window) == RectHeight(area);
    return fullWorkArea_;
}

void GameFrame::ToggleFit()
{
    const HWND main = MainWindow();
    const RECT area = WorkArea();
    SplitterBar* splitter = GetSplitter();
    // This only collapses: a panel that was collapsed before stays so, and growing the window does
    // not open it again.
    const auto hidePanel = [this, splitter] {
        if (splitter != nullptr && splitter->IsExpanded()) {
            splitter->SetCollapsed(true);
            sidePanelShownWidth_ = 0;
        }
    };
    const auto showFitImage = [this](const char* image) {
        if (auto* button = FindPart<ButtonObject>(*this, fitId_)) {
            ImageView view{};
            GetImage(&view, image, 0);
            button->SetImage(&view, true);
        }
    };
    // Leaving the fitted state. Flag, widths and splitter are all set before MoveWindow, because
    // the resize leads to a layout that reads them. The window goes to windowOrigin_, which
    // DragMove has prepared when a drag brought it here.
    if (fullWorkArea_) {
        fullWorkArea_ = false;
        sidePanelWidth_ = kSidePanelNarrow;
        sidePanelShownWidth_ = kSidePanelNarrow;
        if (GetDefaultWidth() <= kNarrowWorkArea) {
            hidePanel();
        }
        fit_ = false;
        showFitImage(kBtnFrameMax);
        MoveWindow(main, windowOrigin_.x, windowOrigin_.y, GetDefaultWidth(), GetDefaultHeight(), TRUE);
        return;
    }
    // The flag is set before GetSidePanelWidth, which would otherwise return the narrow width.
    fullWorkArea_ = true;
    sidePanelWidth_ = GetSidePanelWidth();
    sidePanelShownWidth_ = sidePanelWidth_;
    if (RectWidth(area) <= kNarrowWorkArea) {
        hidePanel();
    }
    fit_ = true;
    showFitImage(kBtnFrameFit);
    // The work area's corner: a panel of the desktop may lie above it.
    MoveWindow(main, area.left, area.top, RectWidth(area), RectHeight(area), TRUE);
}

void GameFrame::Minimise()
{
    const HWND main = MainWindow();
    ShowWindow(main, SW_SHOWMINIMIZED);
    UpdateWindow(main);
}

void GameFrame::BeginDrag(int x, int y)
{
    RECT window{};
    GetWindowRect(MainWindow(), &window);
    // Kept in screen coordinates, as the window moves under the pointer: a window at 100 pressed
    // at x = 40 gives 140. The value -1,-1 stands for no drag.
    dragOrigin_ = POINT{window.left + x, window.top + y};
    // A drag cannot rest on the pointer's motions alone: a motion whose place in the window is that
    // of the one before (as each is while the window keeps up with the pointer) reaches no program,
    // and an event's place is read against where the window stood when it was made. Where the
    // display tells where the pointer is, the window follows it at a steady pace while the bar is held.
    if (POINT cursor{}; followTask_ == 0 && GetCursorPos(&cursor)) {
        const EventRecord follow{GetId(), kEventFollowPointer, 0, 0};
        // One task at a time: followTask_ stays set until EndDrag, so a second press starts no
        // other. Where the pointer cannot be read there is no task, and the drag rests on
        // DragMove.
        followTask_ = AddRepeatTask(kFollowPointerMs, 0, &follow);
    }
}

void GameFrame::DragMove(int x, int y)
{
    // Motions of the pointer without a press on the bar end here.
    if (dragOrigin_.x == -1 && dragOrigin_.y == -1) {
        return;
    }
    const HWND main = MainWindow();
    RECT window{};
    if (GetWindowRect(main, &window) == FALSE || RectWidth(window) <= 0 || RectHeight(window) <= 0) {
        return;
    }
    if (fullWorkArea_) {
        // The fitted window leaves that state under the pointer, keeping the pointer's share of it.
        RECT view{};
        GetViewRect(&view);
        // Example across: a fitted window 1920 wide, starting at 0, with a default width of 1050
        // and the pointer at 960 gives 870 * 960 / 1920 = 435. The pointer is then 525 into the
        // smaller window, half its width as before. This must be set before ToggleFit, which moves
        // the window there.
        windowOrigin_ = POINT{(RectWidth(window) - GetDefaultWidth()) * x / RectWidth(window),
                              (RectHeight(window) - RectHeight(view)) * y / RectHeight(window)};
        ToggleFit();
        return;
    }
    // The event's place serves only as a fallback: GetCursorPos overwrites it where the display
    // tells the pointer's position.
    POINT cursor{window.left + x, window.top + y};
    GetCursorPos(&cursor);
    DragTo(cursor);
}

void GameFrame::DragTo(POINT cursor)
{
    const HWND main = MainWindow();
    RECT window{};
    // A fitted window leaves that state only by a motion of the pointer (DragMove).
    if (fullWorkArea_ || (cursor.x == dragOrigin_.x && cursor.y == dragOrigin_.y) ||
        GetWindowRect(main, &window) == FALSE || RectWidth(window) <= 0 || RectHeight(window) <= 0) {
        return;
    }
    // The window moves by the pointer's way since the last step: an origin of 200 with the pointer
    // going from 500 to 512 becomes 212. windowOrigin_ carries the sum, so it is also the place to
    // which ToggleFit later returns the window.
    windowOrigin_.x += cursor.x - dragOrigin_.x;
    windowOrigin_.y += cursor.y - dragOrigin_.y;
    MoveWindow(main, windowOrigin_.x, windowOrigin_.y, RectWidth(window), RectHeight(window), TRUE);
    UpdateWindow(main);
    // The next step measures from here; without this the same distance would be added again.
    dragOrigin_ = cursor;
}

void GameFrame::EndDrag()
{
    // The release's place: the last motions may have been too few to bring the window there.
    if (POINT cursor{}; dragOrigin_.x != -1 && GetCursorPos(&cursor)) {
        // This last step needs dragOrigin_, so it comes before the reset below.
        DragTo(cursor);
    }
    // Zeroing the id lets the next BeginDrag start a new task. A second EndDrag finds no drag and
    // no task and changes nothing.
    if (followTask_ != 0) {
        EndTask(followTask_);
        followTask_ = 0;
    }
    dragOrigin_ = POINT{-1, -1};
}

// --- Frame buttons ---

void GameFrame::OpenSettings()
{
    // The settings belong to the table view, so the event is passed on; without a table nothing
    // happens.
    SendTo(GetMainGame(), kEventOpenSettings, 0);
}

void GameFrame::OpenHelp()
{
    // The game has no help page: the player hears so rather than nothing.
    if (CGameApp* app = GetApp()) {
        app->PostSystemChatLine(kTextNoHelp);
    }
}

void GameFrame::OpenShop()
{
    const std::string host = ShopHost();
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    if (host.empty()) {
        app->TellPageNotOpened({});
        return;
    }
    // The lobby opens only http and https pages.
    app->OpenUrlInLobby("http://" + host, 1);
}

void GameFrame::OpenClothesShop(int characterId)
{
    const std::string host = ShopHost();
    CGameApp* app = GetApp();
    // A negative id means there is no character to show in the shop.
    if (characterId < 0 || app == nullptr) {
        return;
    }
    if (host.empty()) {
        app->TellPageNotOpened({});
        return;
    }
    const std::string url = FormatText("http://%s/?clothesid=%d", host.c_str(), characterId);
    // Without a lobby, either by mode or because its window is not known, the client opens the
    // page itself; otherwise the lobby is asked to.
    if (app->IsStandalone() != 0 || app->GetLobbyWnd() == 0) {
        app->OpenWebPage(url, 0);
        return;
    }
    app->OpenUrlInLobby(url, 1);
}

// --- Character pictures ---

std::string GameFrame::GetCharacterImage(int characterId, int sizeType)
{
    // The name serves as resource name and cache key: character 12 in size 2 is
    // "Character12Type2". A picture already among the resources is used before any file is looked
    // for.
    const std::string name = FormatText("Character%dType%d", characterId, sizeType);
    if (ResourceModule* resources = GetResourceModule();
        resources != nullptr && resources->Exists(MakeNameKey(name + ".imge"))) {
        return name;
    }
    if (CGameApp* app = GetApp()) {
        // Size 1 takes the 32 file, size 2 the 48 file, and every other value the 135 file.
        const char* file = sizeType == 1 ? kCharacterFile32 : sizeType == 2 ? kCharacterFile48 : kCharacterFile135;
        const std::string path = app->GetCharacterDir(characterId) + file;
        // With the error code, a path that cannot be examined counts as no file instead of
        // throwing.
        std::error_code ec;
        if (std::filesystem::is_regular_file(platform::NativePath(path), ec) &&
            RegisterResourceFile(path.c_str(), name.c_str()) != 0) {
            return name;
        }
    }
    // A character without a picture falls back to character 0 in the same size. The recursion goes
    // one level deep, since a missing picture of character 0 gives the empty string.
    return characterId == 0 ? std::string() : GetCharacterImage(0, sizeType);
}

// --- Helpers ---

int GameFrame::SendTo(BaseObject* object, std::int32_t code, EventParam p1, EventParam p2)
{
    if (object == nullptr) {
        return 0;
    }
    // The record lives on the stack and is handled before this returns, so a receiver must not
    // keep its address. A missing object gives 0, the same as an event not handled.
    EventRecord record{object->GetId(), code, p1, p2};
    return object->OnEvent(&record);
}

void GameFrame::SendToBoth(std::int32_t code, EventParam p1)
{
    // Both views get the same p1, the table first. It must therefore not be a block that a
    // receiver frees, as the second would then read freed memory.
    SendTo(GetMainGame(), code, p1);
    SendTo(GetSubSystem(), code, p1);
}

HWND GameFrame::MainWindow()
{
    CGameApp* app = GetApp();
    return app != nullptr ? app->GetMainWindow() : 0;
}

void GameFrame::PostCloseToMainWindow()
{
    if (const HWND main = MainWindow()) {
        // Posted, not sent: the request comes from inside an event handler of this window's
        // objects, which has to return before the close can destroy them.
        PostMessage(main, WM_CLOSE, 0, 0);
    }
}

RECT GameFrame::TableRect()
{
    RECT rect{};
    // Until a table view is set, the whole frame stands in for it, so drawing during OnCreate has
    // a rectangle to work with.
    if (auto* table = dynamic_cast<RectObject*>(GetMainGame())) {
        table->GetRect(&rect);
        return rect;
    }
    GetRect(&rect);
    return rect;
}

RECT GameFrame::WorkArea()
{
    // Read on every call, so a change of the desktop is seen; if the query fails to fill it, the
    // area stays empty.
    RECT area{};
    SystemParametersInfo(SPI_GETWORKAREA, 0, &area, 0);
    return area;
}

SIZE GameFrame::ImageSize(const char* name)
{
    ImageView view{};
    GetImage(&view, name, 0);
    return SIZE{view.width, view.height};
}

CanvasObject* GameFrame::Part(int id)
{
    return FindPart<CanvasObject>(*this, id);
}

ButtonObject* GameFrame::MakeFrameButton(const char* image, std::int32_t code)
{
    auto button = std::make_unique<ButtonObject>();
    ButtonObject* raw = button.get();
    // Once added, the button belongs to the frame and the returned pointer is only borrowed.
    AddObject(std::move(button));
    ImageView view{};
    GetImage(&view, image, 0);
    // The notice is addressed to this frame, so a click comes back through OnEvent as the given
    // code.
    const EventRecord notify{GetId(), code, 0, 0};
    raw->Create(&view, &notify, 0, 4);
    raw->SetSound(ButtonObject::kSoundEnter, kSndTouchButton);
    raw->SetSound(ButtonObject::kSoundPress, kSndHitButton);
    return raw;
}

bool GameFrame::PanelShown()
{
    SplitterBar* splitter = GetSplitter();
    // Without a splitter nothing could collapse the panel, so it counts as shown.
    return splitter == nullptr || splitter->IsExpanded();
}

// --- The main window's root object ---

namespace {

GameFrame* MainRoot()
{
    // The application knows the frame only by its link type, hence the cast. The result is null
    // before OnCreate has registered the frame and after its destructor has run.
    CGameApp* app = GetApp();
    return app != nullptr ? dynamic_cast<GameFrame*>(app->GetGameFrame()) : nullptr;
}

RECT ChildRect(BaseObject* child, GameFrame& root)
{
    RECT rect{};
    // A child that is missing or has no rectangle of its own is answered with the root's.
    if (auto* view = dynamic_cast<RectObject*>(child)) {
        view->GetRect(&rect);
        return rect;
    }
    root.GetRect(&rect);
    return rect;
}

} // namespace

RECT GetMainGameRect()
{
    GameFrame* root = MainRoot();
    // With no root there is an empty rectangle, so a caller has to allow for a width of 0.
    return root != nullptr ? ChildRect(root->GetMainGame(), *root) : RECT{};
}

RECT GetSubSystemRect()
{
    GameFrame* root = MainRoot();
    return root != nullptr ? ChildRect(root->GetSubSystem(), *root) : RECT{};
}

std::string GetCharacterImagePath(int characterId, int sizeType)
{
    GameFrame* root = MainRoot();
    // The result is a resource name, not a file path, and is empty when there is no root or no
    // picture.
    return root != nullptr ? root->GetCharacterImage(characterId, sizeType) : std::string();
}
