/*
 * Makes the window's frame out of canvases, buttons and the splitter, and paints the table behind
 * them. CreateFramePieces reads the image sizes and creates what is missing; the drawing methods
 * then resize, paint and place those pieces by their stored ids. DrawTableBackground is the full
 * pass: it tiles the pattern, adds halo and corners when a game is there, and ends with the frame.
 * The thicknesses stored by CreateFramePieces feed the drawing, so it has to run first.
 */
#include <algorithm>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/frame/GameFrame.h"
#include "framework/panel/SplitterBar.h"
#include "framework/shell/ShellResourceNames.h"
#include "framework/shell/ShellTexts.h"
#include "platform/Rect.h"

namespace {

// Just enough to put the title above its bar. A double still tells 100100.0000001 from 100100,
// which a float would not.
constexpr double kTitleZStep = 0.0000001;
constexpr int kTitleWidth = 200;
constexpr int kTitleLinkFlags = 0x1980A3;

} // namespace

// --- Metrics and frame drawing ---

void GameFrame::InitMetrics()
{
    SetIntSetting(kSettingUserListHeader, 28);
    SetIntSetting(kSettingUserListFooter, 22);
    SetIntSetting(kSettingUserListRow, 26);
    SetIntSetting(kSettingUserListColumn, 70);
    const char* track = GetStringSetting(kSettingHorizontalTrack);
    // The scroll bar is as thick as its track picture is high, and 0 when no track is named.
    SetIntSetting(kSettingScrollBarThickness, track != nullptr ? ImageSize(track).cy : 0);
    SetIntSetting(kSettingPopUpCounter, 1);
}

// Can run again: the sizes are read anew, but a piece that still exists is kept and only missing
// ones are made.
void GameFrame::CreateFramePieces()
{
    const SIZE top = ImageSize(kFrameTop);
    const SIZE bottom = ImageSize(kFrameBottom);
    const SIZE left = ImageSize(kFrameLeft);
    const SIZE right = ImageSize(kFrameRight);
    // A missing image gives a size of 0, and the default thickness stands in for it.
    topHeight_ = top.cy > 0 ? top.cy : kDefaultTopHeight;
    bottomHeight_ = bottom.cy > 0 ? bottom.cy : kDefaultBorder;
    leftWidth_ = left.cx > 0 ? left.cx : kDefaultBorder;
    rightWidth_ = right.cx > 0 ? right.cx : kDefaultBorder;

    RECT view{};
    GetViewRect(&view);
    const int w = RectWidth(view);
    const int h = RectHeight(view);
    // A border without its image is a plain band of the frame's colour.
    const auto makeBorder = [this](int& id, int width, int height, bool hasImage) {
        if (Part(id) != nullptr) {
            return;
        }
        if (CanvasObject* canvas =
                CreateCanvas(width, height, hasImage ? CanvasObject::kColourKey : kPlainFrameColour)) {
            id = canvas->GetId();
        }
    };
    // Has to be read before makeBorder sets topBarId_; afterwards a new bar would look like an old
    // one and get no subscriptions.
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
        // Losing the focus ends a drag as well, since the button may then be released where the
        // bar does not hear of it.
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
    // On a narrow work area the side panel is closed and its stored width goes to 0 with it. The
    // check runs on each call, also for a splitter made earlier.
    if (SplitterBar* splitter = GetSplitter();
        splitter != nullptr && RectWidth(WorkArea()) <= kNarrowWorkArea && splitter->IsExpanded()) {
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
    const int w = RectWidth(view);
    // The object takes the picture's size too: the title and the buttons are placed by its edges.
    bar->ResizeCleared(w, topHeight_);
    bar->SetSize(w, topHeight_);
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
    // Higher than the side borders at 100000 and the bottom one at 100001, so the bar covers the
    // sides' upper ends.
    bar->SetZ(100100);
    bar->SetPos(w / 2, (topHeight_ + 1) / 2);
    bar->Show();
    bar->Invalidate();
    // Both calls read the bar's position, so they come after SetPos.
    PlaceFrameButtons();
    DrawTitle();
}

// Lines the buttons up from the right edge: close, fit, minimise, help, settings, shop. A missing
// button counts as 0 wide, so the others close the gap.
void GameFrame::PlaceFrameButtons()
{
    CanvasObject* bar = Part(topBarId_);
    RECT view{};
    GetViewRect(&view);
    const int w = RectWidth(view);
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
    // In a view 1000 wide with buttons of 30, the centres before the margin are 985 for close and
    // 955 for this one.
    place(fitId_, (w - close) - fit / 2 - kBoxMargin);
    place(minimiseId_, (w - close - fit) - minimise / 2 - kBoxMargin);
    // r is the left edge of the minimise button with the margin already taken off, so the next
    // three leave it out.
    const int r = w - close - fit - minimise - kBoxMargin;
    place(helpId_, r - help / 2);
    place(settingsId_, (r - help) - settings / 2);
    place(shopId_, (r - help - settings) - shop / 2);
}

// Icon and text are painted once, when the canvas is made; later calls only move it to the bar's
// left end and raise it just above the bar.
void GameFrame::DrawTitle()
{
    CanvasObject* bar = Part(topBarId_);
    if (bar == nullptr) {
        return;
    }
    CanvasObject* title = Part(titleId_);
    if (title == nullptr) {
        title = CreateCanvas(kTitleWidth, topHeight_, CanvasObject::kColourKey);
        if (title == nullptr) {
            return;
        }
        titleId_ = title->GetId();
        CGameApp* app = GetApp();
        title->SetFont(12, kWeightNormal, kSongTi);
        title->SetTextColour(app != nullptr ? app->GetTitleTextColor() : 0, 1.0);
        ImageView icon{};
        GetImage(&icon, kGameIcon, 0);
        const int middle = (topHeight_ + 1) / 2;
        if (icon.width > 0) {
            title->DrawImage(&icon, 10, middle - icon.height / 2, icon.width, icon.height, 0, 0, 1.0);
        }
        if (app != nullptr) {
            // The icon starts at 10, so the text begins 5 pixels after it: at 31 for an icon 16
            // wide, at 15 with none.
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

// The side borders differ only in image, width and side. Positions are centres: in a view 800
// wide, a border of 10 sits at 5 or at 795.
void GameFrame::DrawSideBorder(int id, const char* image, int width, bool right)
{
    CanvasObject* border = Part(id);
    if (border == nullptr) {
        return;
    }
    RECT view{};
    GetViewRect(&view);
    border->ResizeCleared(width, RectHeight(view));
    border->SetSize(width, RectHeight(view));
    ImageView picture{};
    if (GetImage(&picture, image, 0)->width > 0) {
        border->DrawImage(&picture, 0, 0, 0, 0, 0, 0, 1.0);
    }
    border->SetZ(100000);
    border->SetPos(right ? RectWidth(view) - width / 2 : width / 2, RectHeight(view) / 2);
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
    const int w = RectWidth(view);
    border->ResizeCleared(w, bottomHeight_);
    border->SetSize(w, bottomHeight_);
    ImageView image{};
    if (GetImage(&image, kFrameBottom, 0)->width > 0) {
        border->DrawImage(&image, 0, 0, 0, 0, 0, 0, 1.0);
    }
    // The side borders' images close the corners.
    if (GetImage(&image, kFrameLeft, 0)->width > 0 && bottomHeight_ > 1) {
        // One row less than the border, so the bottom image's last row is left uncovered; the test
        // for more than 1 keeps this height from reaching 0.
        border->DrawImage(&image, 0, 0, image.width, bottomHeight_ - 1, 0, 0, 1.0);
    }
    if (GetImage(&image, kFrameRight, 0)->width > 0 && bottomHeight_ > 1) {
        border->DrawImage(&image, w - image.width, 0, image.width, bottomHeight_ - 1, 0, 0, 1.0);
    }
    // One above the side borders, whose full-height canvases reach down behind this one.
    border->SetZ(100001);
    border->SetPos(w / 2, RectHeight(view) - bottomHeight_ / 2);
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
    const int height = RectHeight(table);
    splitter->SetSize(width, height);
    // The splitter's left edge meets the table's right edge. Layout is called only once the new
    // size and position are set.
    splitter->SetPos(table.right + width / 2, table.top + (height + 1) / 2);
    splitter->Show();
    splitter->Invalidate();
    splitter->Layout();
}

// DrawTableBackground clears the flag, so a draw that happens before the event is handled can be
// told from one still owed.
void GameFrame::MarkFeltDue()
{
    feltDue_ = true;
    // Without a layout before the next frame the felt is drawn at that update.
    EventRecord due{GetId(), kEventFeltDue, 0, 0};
    PostEvent(&due);
}

void GameFrame::DrawFramePieces()
{
    DrawFrameTop();
    DrawFrameLeft();
    DrawFrameRight();
    DrawFrameBottom();
    DrawSplitterBackground();
}

// Paints from back to front, pattern, halo, corners, since each goes over what the background
// already holds. The frame is redrawn even when there is no game.
void GameFrame::DrawTableBackground()
{
    feltDue_ = false;
    RECT view{};
    GetViewRect(&view);
    const int w = RectWidth(view);
    const int h = RectHeight(view);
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
    DrawFramePieces();
}

void GameFrame::DrawTableHalo(const RECT& table)
{
    // The halo is a centred square with the table's shorter side: a 900 by 600 table gives 600,
    // moved 150 right and 0 down. A side of 0 is skipped.
    const int side = std::min(RectWidth(table), RectHeight(table));
    ImageView image{};
    // Only when it is there: a size of 0 would mean the whole screen.
    if (side > 0 && GetImage(&image, kTableHalo, 0)->width > 0) {
        DrawToBackground(&image, table.left + (RectWidth(table) - side) / 2, table.top + (RectHeight(table) - side) / 2,
                         side, side, 0);
    }
}
