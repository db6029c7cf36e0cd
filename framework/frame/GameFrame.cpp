#include "framework/frame/GameFrame.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/core/NameKey.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GamePlayerRecord.h"
#include "framework/core/RecordFields.h"
#include "framework/frame/CGameFrameWnd.h"
#include "framework/frame/MatchDetailRecord.h"
#include "framework/frame/PlayerDetailText.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/QuitRequestBox.h"
#include "framework/panel/SplitterBar.h"
#include "framework/panel/SystemInfoBox.h"
#include "framework/shell/ShellResourceNames.h"
#include "framework/shell/ShellTexts.h"
#include "net/ZekLog.h"
#include "platform/HostWindow.h"
#include "platform/Ini.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/WindowDisplay.h"

namespace {

constexpr COLORREF kTransparent = 0xFF00FF;
constexpr double kTitleZStep = 0.0000001;
constexpr int kTitleWidth = 200;
constexpr int kTitleLinkFlags = 0x1980A3;
constexpr int kSidePanelNarrow = 250;
constexpr int kSidePanelWide = 282;
constexpr int kWideWorkArea = 1280;
constexpr int kNarrowWorkArea = 800;
constexpr int kInfoBoxBase = 90000;
constexpr int kDetailBoxZ = 70000;
constexpr int kAutoPlayZ = 52000;
constexpr double kPartAbove = 0.1;
constexpr unsigned kFadeIntervalMs = 30;
constexpr double kFadeStep = 0.2;
constexpr int kPopUpSpeed = 15;
constexpr int kBoxMargin = 4;
constexpr int kLeaveRefusedSeconds = 5;
constexpr int kWeightNormal = 400;
constexpr int kWeightBold = 700;
// The detail box: the picture, the name and the lines of the two forms.
constexpr int kDetailPictureX = 10;
constexpr int kDetailPictureY = 10;
constexpr int kDetailPictureW = 135;
constexpr int kDetailPictureH = 270;
constexpr COLORREF kDetailNameColour = 0x38D8E6;
constexpr COLORREF kDetailHeadColour = 0x5BE8D6;
constexpr COLORREF kDetailTextColour = 0xCDECD1;
constexpr int kDetailLineStep = 18;
constexpr int kDetailFirstLineY = 70;
// The colours of the wins, losses and draws of this match.
constexpr int kMatchWonColour = 255;
constexpr int kMatchLostColour = 65280;
constexpr int kMatchDrawnColour = 1892862;
// The quit request's reason follows the player's user id.
constexpr std::size_t kQuitReasonAt = 20;
constexpr std::size_t kQuitReasonChars = 255;

int Width(const RECT& r)
{
    return r.right - r.left;
}

int Height(const RECT& r)
{
    return r.bottom - r.top;
}

HWND MainWindow()
{
    CGameApp* app = GetApp();
    return app != nullptr ? app->GetMainWindow() : 0;
}

// The room's shop host (game ini "SHOP" "Host"); empty when none is set.
std::string ShopHost()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return {};
    }
    std::string host = GetPrivateProfileString("SHOP", "Host", "", app->GetIniPath());
    return TrimSpaces(host);
}

} // namespace

GameFrame::GameFrame()
{
    sidePanelWidth_ = GetSidePanelWidth();
    sidePanelShownWidth_ = sidePanelWidth_;
}

GameFrame::~GameFrame()
{
    if (CGameApp* app = GetApp(); app != nullptr && app->GetGameFrame() == static_cast<GameFrameLink*>(this)) {
        app->SetGameFrame(nullptr);
    }
}

// --- Engine hooks ---

int GameFrame::OnCreate()
{
    SetName("GameFrame");
    if (CGameApp* app = GetApp()) {
        app->SetGameFrame(this);
    }
    LoadResources();
    InitMetrics();
    CreateFramePieces();
    DrawTableBackground();
    CreateChildren();
    return 0;
}

int GameFrame::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 0;
    }
    const auto* input = EventParamAs<const InputState>(record->param2);
    switch (record->code) {
    case kEventForceQuitOk: {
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
        if (input != nullptr && input->pointed == detailBoxId_ && detailBoxId_ != 0) {
            return 1;
        }
        OnDetailBoxLeft(static_cast<std::int32_t>(record->param1));
        return 1;
    case kEventDetailEnter:
        if (CanvasObject* box = GetDetailBox(); box != nullptr && !detailPinned_) {
            EndObjectTasks(box->GetId());
            AddFadeTask(box, kFadeStep, 1.0, kFadeIntervalMs, nullptr);
        }
        return 1;
    case kEventDetailLeave:
        if (CanvasObject* box = GetDetailBox(); box != nullptr && !detailPinned_) {
            InputState now;
            GetInputState(&now);
            if (!box->HitTest(now.x, now.y)) {
                OnDetailBoxLeft(detailUserId_);
            }
        }
        return 1;
    case kEventDetailClose:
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
    default:
        return RectObject::OnEvent(record);
    }
}

void GameFrame::Layout()
{
    RECT view{};
    GetViewRect(&view);
    const int w = Width(view);
    const int h = Height(view);
    if (w <= 0 || h <= 0) {
        return;
    }
    SplitterBar* splitter = GetSplitter();
    const int splitterWidth = splitter != nullptr ? static_cast<int>(splitter->GetWidth()) : 0;
    const bool shown = PanelShown();
    const int x = shown ? w - sidePanelShownWidth_ - kLayoutMargin : w;
    if (auto* panel = dynamic_cast<RectObject*>(GetSubSystem())) {
        panel->SetRect(RECT{x, kLayoutTop, x + sidePanelWidth_, h - kLayoutMargin});
    }
    const int right = shown ? x - splitterWidth : (w - kLayoutMargin) - splitterWidth;
    if (auto* table = dynamic_cast<RectObject*>(GetMainGame())) {
        table->SetRect(RECT{kLayoutMargin, kLayoutTop, right, h - kLayoutMargin});
    }
    DrawTableBackground();
    if (BaseObject* indicator = GetObject(autoPlayId_)) {
        const RECT table = TableRect();
        indicator->SetPos(table.left + Width(table) / 2, table.top + Height(table) / 2);
    }
}

void GameFrame::Start()
{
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
    GetViewRect(&view);
    *out = RECT{0, 0, Width(view), Height(view)};
    return out;
}

// --- Metrics and frame drawing ---

void GameFrame::InitMetrics()
{
    SetIntSetting(kSettingUserListHeader, 28);
    SetIntSetting(kSettingUserListFooter, 22);
    SetIntSetting(kSettingUserListRow, 26);
    SetIntSetting(kSettingUserListColumn, 70);
    const char* track = GetStringSetting(kSettingHorizontalTrack);
    SetIntSetting(kSettingScrollBarThickness, track != nullptr ? ImageSize(track).cy : 0);
    SetIntSetting(kSettingPopUpCounter, 1);
}

void GameFrame::CreateFramePieces()
{
    const SIZE top = ImageSize(kFrameTop);
    const SIZE bottom = ImageSize(kFrameBottom);
    const SIZE left = ImageSize(kFrameLeft);
    const SIZE right = ImageSize(kFrameRight);
    topHeight_ = top.cy > 0 ? top.cy : kDefaultTopHeight;
    bottomHeight_ = bottom.cy > 0 ? bottom.cy : kDefaultBorder;
    leftWidth_ = left.cx > 0 ? left.cx : kDefaultBorder;
    rightWidth_ = right.cx > 0 ? right.cx : kDefaultBorder;

    RECT view{};
    GetViewRect(&view);
    const int w = Width(view);
    const int h = Height(view);
    // A border without its image is a plain band of the frame's colour.
    const auto makeBorder = [this](int& id, int width, int height, bool hasImage) {
        if (Part(id) != nullptr) {
            return;
        }
        if (CanvasObject* canvas = CreateCanvas(width, height, hasImage ? kTransparent : kPlainFrameColour)) {
            id = canvas->GetId();
        }
    };
    const bool newTop = Part(topBarId_) == nullptr;
    makeBorder(topBarId_, w, topHeight_, top.cx > 0);
    makeBorder(leftId_, leftWidth_, h, left.cx > 0);
    makeBorder(rightId_, rightWidth_, h, right.cx > 0);
    makeBorder(bottomId_, w, bottomHeight_, bottom.cx > 0);

    if (CanvasObject* bar = Part(topBarId_); bar != nullptr && newTop) {
        bar->SubscribeTo(VELORIN_EVENT_DBLCLICK, GetId(), kEventToggleFit, 0, 0);
        bar->SubscribeTo(VELORIN_EVENT_DRAG, GetId(), kEventDragMove, 0, 0);
        bar->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, GetId(), kEventBeginDrag, 0, 0);
        bar->SubscribeTo(VELORIN_EVENT_LBUTTON_UP, GetId(), kEventEndDrag, 0, 0);
        bar->SubscribeTo(VELORIN_EVENT_FOCUS_LOST, GetId(), kEventEndDrag, 0, 0);
    }

    const auto makeButton = [this](int& id, const char* image, std::int32_t code) {
        if (FindPart<ButtonObject>(*this, id) == nullptr) {
            id = PartId(MakeFrameButton(image, code));
        }
    };
    makeButton(closeId_, kBtnFrameClose, kEventClose);
    makeButton(fitId_, kBtnFrameFit, kEventToggleFit);
    makeButton(minimiseId_, kBtnFrameMin, kEventMinimise);
    makeButton(settingsId_, kBtnSet2, kEventSettings);
    makeButton(helpId_, kBtnHelp2, kEventHelp);
    makeButton(shopId_, kBtnShop2, kEventShop);

    if (GetSplitter() == nullptr) {
        auto splitter = std::make_unique<SplitterBar>();
        SplitterBar* raw = splitter.get();
        AddObject(std::move(splitter));
        splitterId_ = raw->GetId();
    }
    if (SplitterBar* splitter = GetSplitter();
        splitter != nullptr && Width(WorkArea()) <= kNarrowWorkArea && splitter->IsExpanded()) {
        splitter->SetCollapsed(true);
        sidePanelShownWidth_ = 0;
    }
}

void GameFrame::DrawFrameTop()
{
    CanvasObject* bar = Part(topBarId_);
    if (bar == nullptr) {
        return;
    }
    RECT view{};
    GetViewRect(&view);
    const int w = Width(view);
    bar->Resample(w, topHeight_);
    bar->Clear();
    ImageView tile{};
    GetImage(&tile, kFrameTop, 0);
    // A missing tile has no width: nothing to repeat.
    for (int x = 0; tile.width > 0 && x < w; x += tile.width) {
        bar->DrawImage(&tile, x, 0, tile.width, tile.height, 0, 0, 1.0);
    }
    ImageView pattern{};
    if (GetImage(&pattern, kFramePatternLeft, 0)->width > 0) {
        bar->DrawImage(&pattern, 0, 0, pattern.width, pattern.height, 0, 0, 1.0);
    }
    if (GetImage(&pattern, kFramePatternRight, 0)->width > 0) {
        bar->DrawImage(&pattern, w - pattern.width, 0, pattern.width, pattern.height, 0, 0, 1.0);
    }
    if (GetImage(&pattern, kFramePatternMiddle, 0)->width > 0) {
        bar->DrawImage(&pattern, w / 2 - pattern.width / 2, 0, pattern.width, pattern.height, 0, 0, 1.0);
    }
    bar->SetZ(100100);
    bar->SetPos(w / 2, (topHeight_ + 1) / 2);
    bar->Show();
    bar->Invalidate();
    PlaceFrameButtons();
    DrawTitle();
}

void GameFrame::PlaceFrameButtons()
{
    CanvasObject* bar = Part(topBarId_);
    RECT view{};
    GetViewRect(&view);
    const int w = Width(view);
    const double y = bar != nullptr ? bar->GetY() : (topHeight_ + 1) / 2;
    const auto widthOf = [this](int id) {
        BaseObject* button = GetObject(id);
        return button != nullptr ? static_cast<int>(button->GetWidth()) : 0;
    };
    const auto place = [this, y](int id, int x) {
        if (BaseObject* button = GetObject(id)) {
            button->SetPos(x, y);
            button->Show();
            button->Invalidate();
        }
    };
    const int close = widthOf(closeId_);
    const int fit = widthOf(fitId_);
    const int minimise = widthOf(minimiseId_);
    const int help = widthOf(helpId_);
    const int settings = widthOf(settingsId_);
    const int shop = widthOf(shopId_);
    place(closeId_, w - close / 2 - kBoxMargin);
    place(fitId_, (w - close) - fit / 2 - kBoxMargin);
    place(minimiseId_, (w - close - fit) - minimise / 2 - kBoxMargin);
    const int r = w - close - fit - minimise - kBoxMargin;
    place(helpId_, r - help / 2);
    place(settingsId_, (r - help) - settings / 2);
    place(shopId_, (r - help - settings) - shop / 2);
}

void GameFrame::DrawTitle()
{
    CanvasObject* bar = Part(topBarId_);
    if (bar == nullptr) {
        return;
    }
    CanvasObject* title = Part(titleId_);
    if (title == nullptr) {
        title = CreateCanvas(kTitleWidth, topHeight_, kTransparent);
        if (title == nullptr) {
            return;
        }
        titleId_ = title->GetId();
        CGameApp* app = GetApp();
        title->SetFont(12, kWeightNormal, kFaceSong);
        title->SetTextColour(app != nullptr ? app->GetTitleTextColor() : 0, 1.0);
        ImageView icon{};
        GetImage(&icon, kGameIcon, 0);
        const int middle = (topHeight_ + 1) / 2;
        if (icon.width > 0) {
            title->DrawImage(&icon, 10, middle - icon.height / 2, icon.width, icon.height, 0, 0, 1.0);
        }
        if (app != nullptr) {
            title->DrawText(icon.width + 15, middle - 7, app->GetAppTitle().c_str());
        }
        bar->AddChild(title, kTitleLinkFlags);
    }
    title->SetPos(bar->GetLeft() + kTitleWidth / 2, bar->GetY());
    title->SetZ(bar->GetZ() + kTitleZStep);
    title->Show();
    title->Invalidate();
}

void GameFrame::DrawFrameLeft()
{
    DrawSideBorder(leftId_, kFrameLeft, leftWidth_, false);
}

void GameFrame::DrawFrameRight()
{
    DrawSideBorder(rightId_, kFrameRight, rightWidth_, true);
}

void GameFrame::DrawSideBorder(int id, const char* image, int width, bool right)
{
    CanvasObject* border = Part(id);
    if (border == nullptr) {
        return;
    }
    RECT view{};
    GetViewRect(&view);
    border->Resample(width, Height(view));
    border->Clear();
    ImageView picture{};
    if (GetImage(&picture, image, 0)->width > 0) {
        border->DrawImage(&picture, 0, 0, 0, 0, 0, 0, 1.0);
    }
    border->SetZ(100000);
    border->SetPos(right ? Width(view) - width / 2 : width / 2, Height(view) / 2);
    border->Show();
    border->Invalidate();
}

void GameFrame::DrawFrameBottom()
{
    CanvasObject* border = Part(bottomId_);
    if (border == nullptr) {
        return;
    }
    RECT view{};
    GetViewRect(&view);
    const int w = Width(view);
    border->Resample(w, bottomHeight_);
    border->Clear();
    ImageView image{};
    if (GetImage(&image, kFrameBottom, 0)->width > 0) {
        border->DrawImage(&image, 0, 0, 0, 0, 0, 0, 1.0);
    }
    // The side borders' images close the corners.
    if (GetImage(&image, kFrameLeft, 0)->width > 0 && bottomHeight_ > 1) {
        border->DrawImage(&image, 0, 0, image.width, bottomHeight_ - 1, 0, 0, 1.0);
    }
    if (GetImage(&image, kFrameRight, 0)->width > 0 && bottomHeight_ > 1) {
        border->DrawImage(&image, w - image.width, 0, image.width, bottomHeight_ - 1, 0, 0, 1.0);
    }
    border->SetZ(100001);
    border->SetPos(w / 2, Height(view) - bottomHeight_ / 2);
    border->Show();
    border->Invalidate();
}

void GameFrame::DrawSplitterBackground()
{
    SplitterBar* splitter = GetSplitter();
    if (splitter == nullptr) {
        return;
    }
    const RECT table = TableRect();
    const int width = ImageSize(kSplitterBackground).cx;
    const int height = Height(table);
    splitter->SetSize(width, height);
    splitter->SetPos(table.right + width / 2, table.top + (height + 1) / 2);
    splitter->Show();
    splitter->Invalidate();
    splitter->Layout();
}

void GameFrame::DrawTableBackground()
{
    RECT view{};
    GetViewRect(&view);
    const int w = Width(view);
    const int h = Height(view);
    ImageView pattern{};
    GetImage(&pattern, kTablePattern, 0);
    // A missing pattern has no size: nothing to tile.
    if (pattern.width > 0 && pattern.height > 0) {
        for (int y = 0; y < h; y += pattern.height) {
            for (int x = 0; x < w; x += pattern.width) {
                DrawToBackground(&pattern, x, y, pattern.width, pattern.height, 0);
            }
        }
    }
    if (GetMainGame() != nullptr) {
        const RECT table = TableRect();
        DrawTableHalo(table);
        ImageView image{};
        // Each only when it is there: a size of 0 would mean the whole screen.
        if (GetImage(&image, kTableCornerLT, 0)->width > 0) {
            DrawToBackground(&image, table.left, table.top, image.width, image.height, 0);
        }
        if (GetImage(&image, kTableCornerRT, 0)->width > 0) {
            DrawToBackground(&image, table.right - image.width, table.top, image.width, image.height, 0);
        }
        if (GetImage(&image, kTableCornerLB, 0)->width > 0) {
            DrawToBackground(&image, table.left, table.bottom - image.height, image.width, image.height, 0);
        }
        if (GetImage(&image, kTableCornerRB, 0)->width > 0) {
            DrawToBackground(&image, table.right - image.width, table.bottom - image.height, image.width, image.height,
                             0);
        }
    }
    DrawFrameTop();
    DrawFrameLeft();
    DrawFrameRight();
    DrawFrameBottom();
    DrawSplitterBackground();
}

void GameFrame::DrawTableHalo(const RECT& table)
{
    const int side = std::min(Width(table), Height(table));
    ImageView image{};
    // Only when it is there: a size of 0 would mean the whole screen.
    if (side > 0 && GetImage(&image, kTableHalo, 0)->width > 0) {
        DrawToBackground(&image, table.left + (Width(table) - side) / 2, table.top + (Height(table) - side) / 2, side,
                         side, 0);
    }
}

// --- Children ---

void GameFrame::SetMainGame(std::unique_ptr<RectObject> view)
{
    if (view == nullptr) {
        return;
    }
    RectObject* raw = view.get();
    AddObject(std::move(view));
    raw->SetName("MainGame");
    mainGameId_ = raw->GetId();
}

void GameFrame::SetSubSystem(std::unique_ptr<RectObject> panel)
{
    if (panel == nullptr) {
        return;
    }
    RectObject* raw = panel.get();
    AddObject(std::move(panel));
    raw->SetName("SubSystem");
    subSystemId_ = raw->GetId();
}

BaseObject* GameFrame::GetMainGame()
{
    return GetObject(mainGameId_);
}

BaseObject* GameFrame::GetSubSystem()
{
    return GetObject(subSystemId_);
}

BaseObject* GameFrame::FindSubSystemObject(const char* name)
{
    return GetSubSystem() != nullptr ? FindObject(name) : nullptr;
}

SplitterBar* GameFrame::GetSplitter()
{
    return FindPart<SplitterBar>(*this, splitterId_);
}

// --- Sizes and the window ---

int GameFrame::GetSidePanelWidth()
{
    if (!fullWorkArea_) {
        return kSidePanelNarrow;
    }
    const int w = Width(WorkArea());
    if (w >= kWideWorkArea) {
        return kSidePanelWide;
    }
    return std::max(2 * w / 9, kSidePanelNarrow);
}

int GameFrame::GetDefaultWidth()
{
    return Width(WorkArea()) < kWideWorkArea ? 800 : 1050;
}

int GameFrame::GetDefaultHeight()
{
    return 600;
}

bool GameFrame::IsFullWorkArea()
{
    RECT window{};
    const RECT area = WorkArea();
    fullWorkArea_ =
        GetWindowRect(MainWindow(), &window) != FALSE && Width(window) == Width(area) && Height(window) == Height(area);
    return fullWorkArea_;
}

void GameFrame::ToggleFit()
{
    const HWND main = MainWindow();
    const RECT area = WorkArea();
    SplitterBar* splitter = GetSplitter();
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
    fullWorkArea_ = true;
    sidePanelWidth_ = GetSidePanelWidth();
    sidePanelShownWidth_ = sidePanelWidth_;
    if (Width(area) <= kNarrowWorkArea) {
        hidePanel();
    }
    fit_ = true;
    showFitImage(kBtnFrameFit);
    // The work area's corner: a panel of the desktop may lie above it.
    MoveWindow(main, area.left, area.top, Width(area), Height(area), TRUE);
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
    dragOrigin_ = POINT{window.left + x, window.top + y};
}

void GameFrame::DragMove(int x, int y)
{
    if (dragOrigin_.x == -1 && dragOrigin_.y == -1) {
        return;
    }
    const HWND main = MainWindow();
    RECT window{};
    if (GetWindowRect(main, &window) == FALSE || Width(window) <= 0 || Height(window) <= 0) {
        return;
    }
    if (fullWorkArea_) {
        // The fitted window leaves that state under the pointer, keeping the pointer's share of it.
        RECT view{};
        GetViewRect(&view);
        windowOrigin_ = POINT{(Width(window) - GetDefaultWidth()) * x / Width(window),
                              (Height(window) - Height(view)) * y / Height(window)};
        ToggleFit();
        return;
    }
    const POINT cursor{window.left + x, window.top + y};
    windowOrigin_.x += cursor.x - dragOrigin_.x;
    windowOrigin_.y += cursor.y - dragOrigin_.y;
    MoveWindow(main, windowOrigin_.x, windowOrigin_.y, Width(window), Height(window), TRUE);
    UpdateWindow(main);
    dragOrigin_ = cursor;
}

void GameFrame::EndDrag()
{
    dragOrigin_ = POINT{-1, -1};
}

// --- Frame buttons ---

void GameFrame::OpenSettings()
{
    SendTo(GetMainGame(), kEventOpenSettings, 0);
}

void GameFrame::OpenShop()
{
    const std::string host = ShopHost();
    CGameApp* app = GetApp();
    if (host.empty() || app == nullptr) {
        return;
    }
    // The lobby opens only http and https pages.
    app->OpenUrlInLobby("http://" + host, 1);
}

void GameFrame::OpenClothesShop(int characterId)
{
    const std::string host = ShopHost();
    CGameApp* app = GetApp();
    if (characterId < 0 || host.empty() || app == nullptr) {
        return;
    }
    const std::string url = FormatText("http://%s/?clothesid=%d", host.c_str(), characterId);
    if (app->IsStandalone() != 0 || app->GetLobbyWnd() == 0) {
        app->OpenWebPage(url, 0);
        return;
    }
    app->OpenUrlInLobby(url, 1);
}

// --- Character pictures ---

std::string GameFrame::GetCharacterImage(int characterId, int sizeType)
{
    const std::string name = FormatText("Character%dType%d", characterId, sizeType);
    if (ResourceModule* resources = GetResourceModule();
        resources != nullptr && resources->Exists(MakeNameKey(name + ".imge"))) {
        return name;
    }
    if (CGameApp* app = GetApp()) {
        const char* file = sizeType == 1 ? kCharacterFile32 : sizeType == 2 ? kCharacterFile48 : kCharacterFile135;
        const std::string path = app->GetCharacterDir(characterId) + file;
        std::error_code ec;
        if (std::filesystem::is_regular_file(platform::NativePath(path), ec) &&
            RegisterResourceFile(path.c_str(), name.c_str()) != 0) {
            return name;
        }
    }
    return characterId == 0 ? std::string() : GetCharacterImage(0, sizeType);
}

// --- Boxes ---

int GameFrame::NextPopUp()
{
    const int n = GetIntSetting(kSettingPopUpCounter) + 1;
    SetIntSetting(kSettingPopUpCounter, n);
    return n;
}

void GameFrame::ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                            int style, const std::string& icon)
{
    InfoBoxSpec spec;
    spec.text = text;
    if (ok != nullptr) {
        spec.ok = *ok;
    }
    if (cancel != nullptr) {
        spec.cancel = *cancel;
    }
    spec.seconds = seconds;
    spec.style = style;
    spec.icon = icon;
    OpenInfoBox(spec);
}

void GameFrame::ShowNotice(const std::string& text, int seconds, int style, const std::string& icon)
{
    const EventRecord ok{GetId(), kEventQuitConfirmed, 0, 0};
    const EventRecord cancel{GetId(), kEventCloseWindow, 0, 0};
    ShowInfoBox(text, &ok, &cancel, seconds, style, icon);
}

void GameFrame::ShowChoiceBoard(const std::string& text, const std::string& linkUrl, int linkKind, int seconds,
                                int style, const std::string& icon, const std::string& okImage,
                                const std::string& cancelImage)
{
    InfoBoxSpec spec;
    spec.text = text;
    spec.ok = EventRecord{GetId(), kEventQuitConfirmed, 0, 0};
    spec.cancel = EventRecord{GetId(), kEventCloseWindow, 0, 0};
    spec.seconds = seconds;
    spec.style = style;
    spec.icon = icon;
    spec.okImage = okImage;
    spec.cancelImage = cancelImage;
    spec.linkUrl = linkUrl;
    spec.linkKind = linkKind;
    OpenInfoBox(spec);
}

void GameFrame::OpenInfoBox(const InfoBoxSpec& spec)
{
    const int n = NextPopUp();
    if (BaseObject* box = MakeInfoBox(spec)) {
        RECT view{};
        GetViewRect(&view);
        box->Show();
        box->SetDraggable(true);
        box->SetPos(Width(view) / 2, Height(view) / 2);
        PlaceAt(box, kInfoBoxBase + 2 * n);
        box->Invalidate();
    }
    SceneObject::PlaySound(kSndMsg, 1, nullptr);
}

namespace {

const char* ImageOrDefault(const std::string& name)
{
    return name.empty() ? nullptr : name.c_str();
}

} // namespace

BaseObject* GameFrame::MakeInfoBox(const InfoBoxSpec& spec)
{
    auto made = std::make_unique<SystemInfoBox>();
    SystemInfoBox* box = made.get();
    AddObject(std::move(made));
    if (GetObject(box->GetId()) != box) {
        return nullptr;
    }
    box->Setup(spec.text.c_str(), spec.ok ? &*spec.ok : nullptr, spec.cancel ? &*spec.cancel : nullptr, spec.seconds,
               spec.style, spec.icon.c_str(), ImageOrDefault(spec.okImage), ImageOrDefault(spec.cancelImage));
    if (!spec.linkUrl.empty()) {
        box->SetLink(spec.linkUrl.c_str(), spec.linkKind);
    }
    return box;
}

BaseObject* GameFrame::MakeForceQuitBox(const ForceQuitBoxSpec& spec)
{
    InfoBoxSpec info;
    info.text = spec.text;
    info.ok = spec.ok;
    info.cancel = spec.cancel;
    info.style = SystemInfoBox::kWithCancel | SystemInfoBox::kTimeoutCancels;
    return MakeInfoBox(info);
}

BaseObject* GameFrame::MakeQuitRequestBox(const QuitRequestBoxSpec& spec)
{
    auto made = std::make_unique<QuitRequestBox>();
    QuitRequestBox* box = made.get();
    AddObject(std::move(made));
    if (GetObject(box->GetId()) != box) {
        return nullptr;
    }
    box->Setup(spec.name.c_str(), spec.reason.c_str(), spec.picture.c_str(), &spec.agree, &spec.refuse, spec.seconds);
    return box;
}

void GameFrame::ShowSystemBoard(const std::string& text, COLORREF colour, int fontSize)
{
    CanvasObject* board = Part(systemBoardId_);
    if (board == nullptr) {
        const SIZE size = ImageSize(kBitSystemBoard);
        board = CreateCanvas(size.cx, size.cy, kTransparent);
        if (board == nullptr) {
            return;
        }
        systemBoardId_ = board->GetId();
        board->SetTopmost();
        board->SetDraggable(true);
        auto button = std::make_unique<ButtonObject>();
        ButtonObject* ok = button.get();
        AddObject(std::move(button));
        ImageView image{};
        GetImage(&image, kBtnGameSetOk, 0);
        const EventRecord hide{board->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0};
        ok->Create(&image, &hide, 0, 4);
        ok->SetPos(board->GetLeft() + 135, board->GetTop() + 163);
        ok->SetZ(board->GetZ() + kPartAbove);
        board->AddChild(ok, LinkFlags::kDecoration);
    }
    board->SetMargins(20, 20);
    board->SetFont(fontSize, kWeightNormal, kFaceSong);
    board->SetTextColour(colour, 1.0);
    board->SetSpacing(0, fontSize / 4);
    board->Clear();
    ImageView background{};
    GetImage(&background, kBitSystemBoard, 0);
    board->DrawImage(&background, 0, 0, background.width, background.height, 0, 0, 1.0);
    board->DrawText(20, 50, text.c_str());
    const RECT table = TableRect();
    board->SetPos(table.left + Width(table) / 2, table.top + Height(table) / 3);
    board->Show();
    board->Invalidate();
    SceneObject::PlaySound(kSndDang, 1, nullptr);
}

void GameFrame::ShowMessageBox(const std::string& text)
{
    SceneObject::ShowMessageBox(text.c_str(), nullptr, nullptr, 0);
}

void GameFrame::PlaySound(const char* name, int loops)
{
    SceneObject::PlaySound(name, loops, nullptr);
}

void GameFrame::PopUpBox(BaseObject* box)
{
    if (box == nullptr) {
        return;
    }
    const int n = NextPopUp();
    PlaceAt(box, kInfoBoxBase + 10 * n);
    RECT view{};
    GetViewRect(&view);
    const int w = Width(view);
    const int h = Height(view);
    const int bw = static_cast<int>(box->GetWidth());
    const int bh = static_cast<int>(box->GetHeight());
    box->SetPos(w - bw / 2 - kBoxMargin, h + bh / 2);
    box->Show();
    box->Invalidate();
    AddMoveTask(box, w - bw / 2 - kBoxMargin, h - bh / 2 - kBoxMargin, kPopUpSpeed, 0, kPopUpSpeed, nullptr);
}

void GameFrame::ShowAutoPlayIndicator(bool on)
{
    auto* indicator = FindPart<SpriteObject>(*this, autoPlayId_);
    if (indicator == nullptr) {
        ImageView image{};
        GetImage(&image, kAnimationAutoplaying, 0);
        indicator = CreateSprite(&image);
        if (indicator == nullptr) {
            return;
        }
        autoPlayId_ = indicator->GetId();
        const RECT table = TableRect();
        indicator->SetPos(table.left + Width(table) / 2, table.top + Height(table) / 2);
        indicator->SetZ(kAutoPlayZ);
        indicator->Invalidate();
    }
    if (on) {
        AddFrameTask(indicator, 0, -1, 0, 0, nullptr);
        indicator->Show();
    } else {
        EndObjectTasks(indicator->GetId());
        indicator->Hide();
    }
    indicator->Invalidate();
}

// --- Player detail ---

CanvasObject* GameFrame::GetDetailBox()
{
    return Part(detailBoxId_);
}

void GameFrame::MakeDetailBox(bool fromServer)
{
    const SIZE size = ImageSize(kBitPlayerDetail);
    CanvasObject* box = CreateCanvas(size.cx, size.cy, kTransparent);
    if (box == nullptr) {
        return;
    }
    detailBoxId_ = box->GetId();
    box->SetTopmost();
    box->SetZ(kDetailBoxZ);
    box->SetDraggable(true);
    box->SubscribeTo(VELORIN_EVENT_RCLICK, GetId(), kEventDetailClose, 0, 0);
    if (fromServer) {
        box->SubscribeTo(VELORIN_EVENT_MOUSE_ENTER, GetId(), kEventDetailEnter, 0, 0);
        box->SubscribeTo(VELORIN_EVENT_MOUSE_LEAVE, GetId(), kEventDetailLeave, 0, 0);
    }
    const auto makeButton = [this, box](const char* image, std::int32_t code, double x, double y) {
        auto button = std::make_unique<ButtonObject>();
        ButtonObject* raw = button.get();
        AddObject(std::move(button));
        ImageView view{};
        GetImage(&view, image, 0);
        const EventRecord notify{GetId(), code, 0, 0};
        raw->Create(&view, &notify, 0, 4);
        raw->SetSound(ButtonObject::kSoundEnter, kSndTouchButton);
        raw->SetSound(ButtonObject::kSoundPress, kSndHitButton);
        raw->SetZ(box->GetZ() + kPartAbove);
        raw->SetPos(x < 0 ? box->GetRight() - raw->GetWidth() / 2 - 10 : x, y);
        box->AddChild(raw, LinkFlags::kDecoration);
    };
    makeButton(kBtnRedCrossEx, kEventDetailClose, -1, box->GetTop() + 19);
    makeButton(kBtnBuyCharacter, kEventBuyCharacter, fromServer ? box->GetLeft() + 75 : box->GetX(),
               box->GetTop() + 290);
}

void GameFrame::DrawDetailBackground()
{
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    box->Clear();
    ImageView image{};
    GetImage(&image, kBitPlayerDetail, 0);
    box->DrawImage(&image, 0, 0, image.width, image.height, 0, 0, 1.0);
    const std::string picture = GetCharacterImage(detailCharacterId_, 3);
    if (!picture.empty() && GetImage(&image, picture.c_str(), 0)->width > 0) {
        box->DrawImage(&image, kDetailPictureX, kDetailPictureY, kDetailPictureW, kDetailPictureH, 0, 0, 1.0);
    }
}

void GameFrame::FillDetailFromLobby(const GamePlayerRecord& record)
{
    detailUserId_ = record.userId;
    detailCharacterId_ = record.character;
    if (GetDetailBox() == nullptr) {
        MakeDetailBox(false);
    }
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    DrawDetailBackground();
    box->SetFont(14, kWeightBold, kFaceSong);
    box->SetTextColour(kDetailNameColour, 1.0);
    box->DrawTextCentred(195, 46, record.Name().c_str());
    box->SetFont(12, kWeightNormal, kFaceSong);
    CGameApp* app = GetApp();
    const bool silverRoom = app != nullptr && app->IsFlag12Bit2() != 0;
    const std::vector<std::string> lines = LobbyDetailLines(record, silverRoom);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        box->SetTextColour(i < 2 ? kDetailHeadColour : kDetailTextColour, 1.0);
        box->DrawText(145, kDetailFirstLineY + kDetailLineStep * static_cast<int>(i), lines[i].c_str());
    }
    box->Invalidate();
}

void GameFrame::FillDetailFromServer(const MatchDetailRecord& record)
{
    detailUserId_ = record.userId;
    detailCharacterId_ = record.character;
    if (GetDetailBox() == nullptr) {
        MakeDetailBox(true);
    }
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    DrawDetailBackground();
    box->SetFont(14, kWeightBold, kFaceSong);
    box->SetTextColour(kDetailNameColour, 1.0);
    box->DrawTextCentred(190, 45, record.Name().c_str());
    box->SetFont(12, kWeightNormal, kFaceSong);
    box->SetTextColour(kDetailTextColour, 1.0);
    constexpr int kLabelX = 155;
    constexpr int kValueX = 205;
    box->DrawText(kLabelX, 70, kLabelRank);
    ImageView rank{};
    // The level comes from the server: a frame below 0 shows the first.
    if (GetImage(&rank, kBitDuan, std::max(record.rankLevel, 0))->width > 0) {
        box->DrawImage(&rank, kValueX, 65, rank.width, rank.height, 0, 0, 1.0);
    }
    box->DrawText(kLabelX, 100, kLabelRankPoints);
    box->DrawText(kValueX, 100, FormatText("%d/%d", record.rankPoints, record.nextLevelPoints).c_str());
    box->DrawText(kLabelX, 130, kLabelWon);
    box->DrawText(kValueX, 130, FormatText("%d", record.won).c_str());
    box->DrawText(kLabelX, 150, kLabelLost);
    box->DrawText(kValueX, 150, FormatText("%d", record.lost).c_str());
    box->DrawText(kLabelX, 170, kLabelDrawn);
    box->DrawText(kValueX, 170, FormatText("%d", record.drawn).c_str());
    box->DrawText(kLabelX, 190, kLabelWinRate);
    box->DrawText(kValueX, 190, WinRateText(record.won, record.lost, record.drawn).c_str());
    box->DrawText(kLabelX, 220, kLabelThisMatch);
    box->DrawText(kValueX, 220,
                  FormatText(kThisMatchCounts, kMatchWonColour, record.matchWon, kMatchLostColour, record.matchLost,
                             kMatchDrawnColour, record.matchDrawn)
                      .c_str());
    box->Invalidate();
}

void GameFrame::ShowPlayerDetail(std::int32_t userId, int x, int y)
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    if (app->IsFlag13Bit3() != 0 && app->IsLookOn() == 0 && userId != app->GetUserId()) {
        return;
    }
    if (app->IsMatch() == 0) {
        RequestPlayerDetail(userId, true);
        return;
    }
    if (const GameMatchPlayer* player = app->FindMatchPlayer(userId)) {
        FillDetailFromServer(MatchDetailRecord::FromMatchPlayer(*player));
        ShowSmallBoardAt(userId, x, y);
        return;
    }
    detailUserId_ = -1;
    detailCharacterId_ = -1;
    if (CanvasObject* box = GetDetailBox()) {
        box->Hide();
        box->Invalidate();
    }
}

void GameFrame::RequestPlayerDetail(std::int32_t userId, bool hideFirst)
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    if (app->IsStandalone() != 0 || app->GetLobbyWnd() == 0) {
        const GamePlayerRecord* player = app->FindPlayer(userId);
        if (player == nullptr) {
            return;
        }
        FillDetailFromLobby(*player);
        InputState input;
        GetInputState(&input);
        ShowSmallBoardAt(userId, input.x, input.y);
        return;
    }
    if (hideFirst) {
        if (CanvasObject* box = GetDetailBox()) {
            box->Hide();
            box->Invalidate();
        }
    }
    PostMessage(app->GetLobbyWnd(), WM_APP + 4360, MainWindow(), static_cast<LPARAM>(userId));
}

void GameFrame::ShowSmallBoardAt(std::int32_t userId, int x, int y)
{
    (void)userId;
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    const RECT table = TableRect();
    const int bw = static_cast<int>(box->GetWidth());
    const int bh = static_cast<int>(box->GetHeight());
    const int m = ImageSize(kPlayerBoardSmall).cy;
    int cx = x > table.left + Width(table) / 2 ? x - bw / 2 : x + bw / 2;
    int cy = y > table.top + Height(table) / 2 ? y - bh / 2 : y + bh / 2;
    cx = std::max(cx, static_cast<int>(table.left) + bw / 2 + m);
    cy = std::max(cy, static_cast<int>(table.top) + bh / 2 + m);
    cy = std::min(cy, static_cast<int>(table.bottom) - bh / 2 - m);
    box->SetPos(cx, cy);
    box->SetZ(kDetailBoxZ);
    box->Show();
    box->SetAlpha(1.0);
    box->Invalidate();
}

void GameFrame::PlaceDetailBox(std::int32_t userId, bool pinned)
{
    (void)userId;
    detailPinned_ = pinned;
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    const RECT table = TableRect();
    const double bw = box->GetWidth();
    const double bh = box->GetHeight();
    box->SetZ(kDetailBoxZ);
    box->Show();
    box->SetAlpha(1.0);
    double y = table.top + Height(table) / 3;
    if (BaseObject* userList = FindObject("UserListBar")) {
        y = std::min(userList->GetTop() + bh / 2, table.bottom - bh / 2);
    }
    box->SetPos(table.right - bw / 2, y);
    box->Invalidate();
}

void GameFrame::ShowDetailBoxFor(const std::uint8_t* body, std::size_t length)
{
    const std::optional<MatchDetailRecord> record = MatchDetailRecord::FromBody(body, length);
    if (!record) {
        ZekLog("a match detail of %zu bytes is dropped", length);
        return;
    }
    FillDetailFromServer(*record);
    PlaceDetailBox(record->userId, true);
}

void GameFrame::RequestMatchDetail()
{
    CanvasObject* box = GetDetailBox();
    CGameApp* app = GetApp();
    if (box != nullptr && box->IsShown() && app != nullptr && app->GetConnection() != nullptr) {
        app->GetConnection()->Send201230(detailUserId_);
    }
}

void GameFrame::RefreshDetailBox()
{
    CanvasObject* box = GetDetailBox();
    if (box != nullptr && box->IsShown() && detailUserId_ != -1) {
        RequestPlayerDetail(detailUserId_, false);
    }
}

void GameFrame::OnDetailBoxLeft(std::int32_t userId)
{
    if (userId != detailUserId_) {
        return;
    }
    FadeDetailBox(-kFadeStep, true);
}

void GameFrame::FadeDetailBox(double step, bool hideAtEnd)
{
    CanvasObject* box = GetDetailBox();
    if (box == nullptr) {
        return;
    }
    EndObjectTasks(box->GetId());
    const EventRecord hide{box->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0};
    AddFadeTask(box, step, step > 0 ? 1.0 : 0.0, kFadeIntervalMs, hideAtEnd ? &hide : nullptr);
}

// --- Room events ---

void GameFrame::OnEnterReply1()
{
    SendToBoth(kEventEnterReply1);
}

void GameFrame::OnEnterReply2()
{
    SendToBoth(kEventEnterReply2);
}

void GameFrame::OnEnterReply3()
{
    SendToBoth(kEventEnterReply3);
}

void GameFrame::OnRandomTableAssigned()
{
    SendToBoth(kEventRandomTable);
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnUserEntered(const GamePlayerRecord& player)
{
    SendToBoth(kEventUserEntered, ToEventParam(&player));
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnUserLeft(const GamePlayerRecord& player)
{
    SendToBoth(kEventUserLeft, ToEventParam(&player));
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnLookerOnEntered(const GamePlayerRecord& player)
{
    SendToBoth(kEventLookerOnEntered, ToEventParam(&player));
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnLookerOnLeft(const GamePlayerRecord& player)
{
    SendToBoth(kEventLookerOnLeft, ToEventParam(&player));
    // The looker-on's place becomes free.
    if (CGameApp* app = GetApp()) {
        for (GamePlayerRecord& looker : app->LookOnRecords()) {
            if (&looker == &player || (player.userId != 0 && looker.userId == player.userId)) {
                looker = GamePlayerRecord{};
                break;
            }
        }
    }
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnTableChanged()
{
    SendToBoth(kEventTableChanged);
    SendTo(GetSubSystem(), kEventRefreshUserLists, 0);
}

void GameFrame::OnSilverNotice(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    SendToBoth(kEventSilverNotice, ToEventParam(body));
}

void GameFrame::OnRecharge(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    SendTo(GetSubSystem(), kEventRecharge, ToEventParam(body));
}

void GameFrame::BroadcastEvent62(const std::uint8_t* body, std::size_t length)
{
    (void)length;
    SendTo(GetSubSystem(), kEventSeatNames, ToEventParam(body));
    SendTo(GetMainGame(), kEventSeatNames, ToEventParam(body));
}

void GameFrame::ResetMainGame()
{
    SendTo(GetMainGame(), kEventResetMainGame, 0);
}

void GameFrame::ClearAutoClose()
{
    if (window_ != nullptr) {
        window_->ClearAutoClose();
    }
}

void GameFrame::StartNetStatsTimer()
{
    if (window_ != nullptr) {
        window_->StartNetStatsTimer();
    }
}

// --- Quit rules ---

bool GameFrame::RequestLeave(GameFrame* frame)
{
    CGameApp* app = GetApp();
    CGameConnection* connection = app != nullptr ? app->GetConnection() : nullptr;
    if (connection == nullptr) {
        return true;
    }
    std::string text;
    if (connection->RequestLeave(&text, app->GetUserId(), app->GetSeatNo()) == 0) {
        return true; // accepted, or no answer: the client leaves either way
    }
    ZekLog("the server keeps the player at the table");
    if (frame != nullptr) {
        frame->ShowLeaveRefused(text);
    }
    return false;
}

void GameFrame::ShowLeaveRefused(const std::string& text)
{
    const EventRecord none{};
    ShowInfoBox(text, &none, &none, kLeaveRefusedSeconds, 0, {});
}

void GameFrame::QuitConfirmed()
{
    if (!RequestLeave(this)) {
        return;
    }
    if (CGameApp* app = GetApp()) {
        app->SendLeaveToLobby(static_cast<int>(MainWindow()));
        app->StopCommThread();
    }
    if (window_ != nullptr) {
        window_->NoteLeaveDone();
    }
    PostCloseToMainWindow();
}

void GameFrame::ShowMatchQuitBoard()
{
    CanvasObject* board = Part(matchQuitBoardId_);
    if (board == nullptr) {
        const SIZE size = ImageSize(kBitSystemBoard);
        board = CreateCanvas(size.cx, size.cy, kTransparent);
        if (board == nullptr) {
            return;
        }
        matchQuitBoardId_ = board->GetId();
        ImageView image{};
        GetImage(&image, kBitSystemBoard, 0);
        board->DrawImage(&image, 0, 0, image.width, image.height, 0, 0, 1.0);
        if (GetImage(&image, kBitSureQuit, 0)->width > 0) {
            board->DrawImage(&image, 23, 67, image.width, image.height, 0, 0, 1.0);
        }
        board->SetTopmost();
        board->SetDraggable(true);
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
        makeButton(kBtnGameSetCancel, EventRecord{board->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0}, 200);
    }
    const RECT table = TableRect();
    board->SetPos(table.left + Width(table) / 2, table.top + Height(table) / 2);
    board->Show();
    board->Invalidate();
}

void GameFrame::ShowForceQuitBox()
{
    if (BaseObject* box = GetObject(forceQuitBoxId_); box != nullptr && box->IsShown()) {
        return;
    }
    CGameApp* app = GetApp();
    const bool silverRoom = app != nullptr && app->IsFlag12Bit2() != 0;
    ForceQuitBoxSpec spec;
    spec.text = FormatText(kTextForceQuit, silverRoom ? kWordSilver : kWordScore);
    spec.title = kTitleForceQuit;
    spec.ok = EventRecord{GetId(), kEventForceQuitOk, 0, 0};
    spec.cancel = EventRecord{GetId(), kEventForceQuitCancel, 0, 0};
    spec.lines = 3;
    spec.maxLength = 60;
    BaseObject* box = MakeForceQuitBox(spec);
    if (box == nullptr) {
        return;
    }
    forceQuitBoxId_ = box->GetId();
    box->SetDraggable(true);
    PlaceAt(box, kInfoBoxBase);
    SceneObject::PlaySound(kSndHi, 1, nullptr);
    box->Show();
    const RECT table = TableRect();
    box->SetPos(table.left + Width(table) / 2, table.top + Height(table) / 2);
    box->Invalidate();
}

void GameFrame::ShowQuitRequest(const std::uint8_t* body, std::size_t length)
{
    CGameApp* app = GetApp();
    if (app == nullptr || body == nullptr || length < 4) {
        return;
    }
    const std::int32_t userId = recordfields::GetInt(body, 0);
    const GamePlayerRecord* player = app->FindPlayer(userId);
    if (player == nullptr) {
        return;
    }
    QuitRequestBoxSpec spec;
    spec.name = player->Name();
    if (length > kQuitReasonAt) {
        spec.reason = recordfields::FieldText(reinterpret_cast<const char*>(body + kQuitReasonAt),
                                              std::min(length - kQuitReasonAt, kQuitReasonChars));
    }
    spec.picture = GetCharacterImage(player->character, 1);
    spec.agree = EventRecord{GetId(), kEventQuitAnswer, userId, 1};
    spec.refuse = EventRecord{GetId(), kEventQuitAnswer, userId, 0};
    spec.seconds = 30;
    BaseObject* box = MakeQuitRequestBox(spec);
    if (box == nullptr) {
        return;
    }
    box->SetDraggable(true);
    PlaceAt(box, kInfoBoxBase);
    box->Invalidate();
    SceneObject::PlaySound(kSndHi, 1, nullptr);
    PopUpBox(box);
}

// --- Helpers ---

int GameFrame::SendTo(BaseObject* object, std::int32_t code, EventParam p1, EventParam p2)
{
    if (object == nullptr) {
        return 0;
    }
    EventRecord record{object->GetId(), code, p1, p2};
    return object->OnEvent(&record);
}

void GameFrame::SendToBoth(std::int32_t code, EventParam p1)
{
    SendTo(GetMainGame(), code, p1);
    SendTo(GetSubSystem(), code, p1);
}

void GameFrame::PostCloseToMainWindow()
{
    if (const HWND main = MainWindow()) {
        PostMessage(main, WM_CLOSE, 0, 0);
    }
}

RECT GameFrame::TableRect()
{
    RECT rect{};
    if (auto* table = dynamic_cast<RectObject*>(GetMainGame())) {
        table->GetRect(&rect);
        return rect;
    }
    GetRect(&rect);
    return rect;
}

RECT GameFrame::WorkArea()
{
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
    AddObject(std::move(button));
    ImageView view{};
    GetImage(&view, image, 0);
    const EventRecord notify{GetId(), code, 0, 0};
    raw->Create(&view, &notify, 0, 4);
    raw->SetSound(ButtonObject::kSoundEnter, kSndTouchButton);
    raw->SetSound(ButtonObject::kSoundPress, kSndHitButton);
    return raw;
}

bool GameFrame::PanelShown()
{
    SplitterBar* splitter = GetSplitter();
    return splitter == nullptr || splitter->IsExpanded();
}

// --- The main window's root object ---

namespace {

GameFrame* MainRoot()
{
    CGameApp* app = GetApp();
    return app != nullptr ? dynamic_cast<GameFrame*>(app->GetGameFrame()) : nullptr;
}

RECT ChildRect(BaseObject* child, GameFrame& root)
{
    RECT rect{};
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
    return root != nullptr ? root->GetCharacterImage(characterId, sizeType) : std::string();
}
