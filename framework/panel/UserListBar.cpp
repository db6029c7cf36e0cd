/*
 * Shows the players and onlookers of a table as a scrolling list with a fixed header. Create
 * builds a row block, a header canvas, two scroll bars and two small canvases that fill the gaps
 * beside the bars, then Layout places them and calls Refresh to fill the rows. Scrolling goes
 * through the bars: a step or a new range changes a bar's value, the bar notifies this object, and
 * OnScroll moves the block against its clip rectangle. contentWidth_ is shared by Layout and
 * Refresh, so a change of columns or size needs Layout before Refresh.
 */
#include "framework/panel/UserListBar.h"

#include <algorithm>
#include <cmath>

#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleIds.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/panel/ListScrollBar.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr char kName[] = "UserListBar";
// Depths are offsets. With this bar at z 10, the block and header stand at 10.005, the scroll bars
// at 10.006 (block plus kPieceDepth), and the filler and corner at 10.001.
constexpr double kBlockDepth = 0.005;
constexpr double kPieceDepth = 0.001;
constexpr int kHeaderFontSize = 12;
constexpr int kHeaderWeight = 400;
// The parts come and go with the bar and take its depth; each is placed on its own.
constexpr int kPartLink =
    LinkFlags::kOwned | LinkFlags::kInvalidate | LinkFlags::kZ | LinkFlags::kShowWith | LinkFlags::kHideWith;
// The scroll bars appear and disappear with the rows.
constexpr int kScrollBarLink = 0x180021;
// The engine's text settings that name the scroll bars' skins.
constexpr int kVerticalSkins = 22;
// Each bar reads five settings in a row, 22 to 26 for the vertical one and 27 to 31 for the
// horizontal, in the order track, thumb, grip, first button, second button.
constexpr int kHorizontalSkins = 27;
// Only a provisional length: Layout sets the real one from the visible area.
constexpr int kStartLength = 100;

// Cuts toward zero: 10.7 becomes 10 and -10.7 becomes -10.
int Whole(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

int UserListBar::OnCreate()
{
    SetName(kName);
    Create();
    return 0;
}

// Parts are held by id and looked up on every use, here and in the getters below. Each result may
// be null, for instance when Create stopped early, so callers check it.
UserListBlock* UserListBar::GetBlock()
{
    return FindPart<UserListBlock>(*this, blockId_);
}

CanvasObject* UserListBar::GetHeader()
{
    return FindPart<CanvasObject>(*this, headerId_);
}

CanvasObject* UserListBar::GetFiller()
{
    return FindPart<CanvasObject>(*this, fillerId_);
}

CanvasObject* UserListBar::GetCorner()
{
    return FindPart<CanvasObject>(*this, cornerId_);
}

ListScrollBar* UserListBar::GetHorizontalBar()
{
    return FindPart<ListScrollBar>(*this, horizontalId_);
}

ListScrollBar* UserListBar::GetVerticalBar()
{
    return FindPart<ListScrollBar>(*this, verticalId_);
}

// Gives the part its depth and shows it, but no final position. Layout sets that once all sizes
// are known.
CanvasObject* UserListBar::MakePart(int w, int h, double depth)
{
    CanvasObject* part = CreateCanvas(w, h, CanvasObject::kColourKey);
    if (part == nullptr) {
        return nullptr;
    }
    AddChild(part, kPartLink);
    PlaceAt(part, GetZ() + depth);
    part->Show();
    return part;
}

ListScrollBar* UserListBar::MakeScrollBar(bool vertical)
{
    const int first = vertical ? kVerticalSkins : kHorizontalSkins;
    // A setting without a name leaves its view as constructed, and the bar is still built.
    ImageView skins[5];
    for (int i = 0; i < 5; ++i) {
        const char* name = GetStringSetting(first + i);
        if (name != nullptr) {
            GetImage(&skins[i], name, 0);
        }
    }
    auto owned = std::make_unique<ListScrollBar>();
    // The raw pointer is taken before the move, because owned is empty afterwards.
    ListScrollBar* bar = owned.get();
    AddObject(std::move(owned));
    if (!bar->IsRegistered()) {
        return nullptr;
    }
    // The track's picture decides the thickness: its width for a vertical bar, its height for a
    // horizontal one.
    const int thickness = vertical ? skins[0].width : skins[0].height;
    bar->Create(GetId(), vertical ? thickness : kStartLength, vertical ? kStartLength : thickness,
                vertical ? ScrollBarObject::kVertical : ScrollBarObject::kHorizontal, 0);
    bar->SetTrackSkin(skins[0]);
    bar->SetThumbSkin(skins[1]);
    bar->SetGrip(skins[2]);
    if (vertical) {
        bar->CreateUpButton(skins[3]);
        bar->CreateDownButton(skins[4]);
    } else {
        bar->CreateLeftButton(skins[3]);
        bar->CreateRightButton(skins[4]);
    }
    return bar;
}

// Parts are made in order of dependence: the block first, since the scroll bars become its
// children, then the bars, whose thickness sizes the filler and corner, and Layout last.
void UserListBar::Create()
{
    ImageView header;
    ImageView row;
    GetImage(&header, kSystemUserListBar, 0);
    GetImage(&row, kUserListBlock, 0);
    // The row picture's height sets the block's height, so without it a fault notice is sent and
    // nothing is built. The getters then return null and Layout and Refresh do nothing.
    if (row.height <= 0) {
        if (GameCore* core = GetCore()) {
            (void)core->SendModuleMessage(ErrorSinkId, kNoticeModuleFault, 0);
        }
        return;
    }
    // Must be set before the block and the header canvas are made, as both take this width.
    contentWidth_ = ColumnsWidth();

    auto owned = std::make_unique<UserListBlock>();
    UserListBlock* block = owned.get();
    AddObject(std::move(owned));
    if (!block->IsRegistered()) {
        return;
    }
    blockId_ = block->GetId();
    // A first size only. Refresh sets it again from the rows actually added, which can be fewer
    // than GetRowCount says.
    block->Create(contentWidth_, GetRowCount() * row.height);
    block->SetColumns(columns_);
    AddChild(block, kPartLink);
    PlaceAt(block, GetZ() + kBlockDepth);
    block->CreateMenu();
    block->Show();

    CanvasObject* headerCanvas = MakePart(contentWidth_, header.height, kBlockDepth);
    if (headerCanvas != nullptr) {
        headerId_ = headerCanvas->GetId();
        headerCanvas->SetFocusable(true);
        // Wheel events over the header come back to this object as step events, so the wheel and
        // the step events share ScrollUp and ScrollDown. The rows' canvas gets the same
        // subscriptions below.
        headerCanvas->SubscribeTo(VELORIN_EVENT_WHEEL_UP, GetId(), VELORIN_EVENT_STEP_UP, 0, 0);
        headerCanvas->SubscribeTo(VELORIN_EVENT_WHEEL_DOWN, GetId(), VELORIN_EVENT_STEP_DOWN, 0, 0);
    }

    ListScrollBar* horizontal = MakeScrollBar(false);
    ListScrollBar* vertical = MakeScrollBar(true);
    horizontalId_ = PartId(horizontal);
    verticalId_ = PartId(vertical);
    for (ListScrollBar* bar : {horizontal, vertical}) {
        if (bar != nullptr) {
            block->AddChild(bar, kScrollBarLink);
            PlaceAt(bar, block->GetZ() + kPieceDepth);
            bar->Show();
        }
    }
    const int barWidth = vertical != nullptr ? Whole(vertical->GetWidth()) : 0;
    const int barHeight = horizontal != nullptr ? Whole(horizontal->GetHeight()) : 0;
    // The filler covers the space above the vertical bar, and the corner covers the square where
    // the two bars meet.
    fillerId_ = PartId(MakePart(barWidth, header.height, kPieceDepth));
    cornerId_ = PartId(MakePart(barWidth, barHeight, kPieceDepth));
    if (CanvasObject* rows = block->GetCanvas()) {
        rows->SubscribeTo(VELORIN_EVENT_WHEEL_UP, GetId(), VELORIN_EVENT_STEP_UP, 0, 0);
        rows->SubscribeTo(VELORIN_EVENT_WHEEL_DOWN, GetId(), VELORIN_EVENT_STEP_DOWN, 0, 0);
    }
    Layout();
}

int UserListBar::ColumnsWidth() const
{
    int width = 0;
    for (const UserListColumn& column : columns_) {
        width += column.width;
    }
    return width;
}

int UserListBar::HeaderHeight()
{
    ImageView header;
    GetImage(&header, kSystemUserListBar, 0);
    return header.height;
}

// The width left of the vertical bar: 300 wide with a 16-pixel bar gives 284. This is also the
// horizontal bar's page.
int UserListBar::VisibleWidth()
{
    ListScrollBar* vertical = GetVerticalBar();
    return Whole(GetWidth() - (vertical != nullptr ? vertical->GetWidth() : 0));
}

// Header and horizontal bar are both taken off: 200 high, with a 20-pixel header and a 16-pixel
// bar, gives 164.
int UserListBar::VisibleHeight()
{
    ListScrollBar* horizontal = GetHorizontalBar();
    return Whole(GetHeight() - HeaderHeight() - (horizontal != nullptr ? horizontal->GetHeight() : 0));
}

// Changes page and total while holding the position as far as the new range allows. With page 160
// and total 400, a value of 300 becomes 240; if the total is only 100, it becomes 0. The notice is
// needed because callers have just put the block at its unscrolled place, and OnScroll must apply
// the offset again.
void UserListBar::SetRangeKeeping(ListScrollBar* bar, double page, double total)
{
    if (bar == nullptr) {
        return;
    }
    // A list that got shorter keeps no position past its new end.
    const double position = std::clamp(bar->GetValue(), 0.0, std::max(total - page, 0.0));
    bar->SetRange(position, page, total, -1);
    bar->NotifyOwner();
}

// Does nothing for a negative width or before the block exists. Run it after a resize or a change
// of columns: it recomputes contentWidth_, places every part and ends by redrawing the header and
// refilling the rows.
void UserListBar::Layout()
{
    UserListBlock* block = GetBlock();
    if (GetWidth() < 0 || block == nullptr) {
        return;
    }
    ListScrollBar* horizontal = GetHorizontalBar();
    ListScrollBar* vertical = GetVerticalBar();
    const int headerHeight = HeaderHeight();
    const double barWidth = vertical != nullptr ? vertical->GetWidth() : 0;
    const double barHeight = horizontal != nullptr ? horizontal->GetHeight() : 0;
    const int vw = VisibleWidth();
    const int vh = VisibleHeight();
    const double left = GetLeft();
    const double top = GetTop();
    const double right = GetRight();
    const double bottom = GetBottom();

    contentWidth_ = ColumnsWidth();
    // Spare room widens the content to the visible width. With columns of 200 and a 16-pixel bar,
    // a width of 300 gives 284, while a width of 210 keeps 200, which exceeds the visible 194 and
    // can be scrolled.
    if (GetWidth() > contentWidth_ + barWidth) {
        contentWidth_ = vw;
    }
    if (CanvasObject* header = GetHeader()) {
        // The canvas is made again only when its width changes, with the renderer it already had.
        // DrawHeader at the end draws its contents.
        if (header->GetCanvasWidth() != contentWidth_) {
            header->Create(contentWidth_, headerHeight, CanvasObject::kColourKey, header->GetRenderer());
        }
        header->SetClipRect(Whole(left), Whole(top), Whole(right), Whole(top) + headerHeight);
        // SetPos takes a centre, so half the part's size is added to the wanted left and top, here
        // and for the other parts.
        header->SetPos(left + header->GetWidth() / 2, top + header->GetHeight() / 2);
    }
    if (CanvasObject* filler = GetFiller()) {
        filler->SetPos(right - filler->GetWidth() / 2, top + filler->GetHeight() / 2);
    }
    // The clip leaves out the header and both bars, so scrolled rows are not drawn over them.
    block->SetClipRect(Whole(left), Whole(top) + headerHeight, Whole(right - barWidth), Whole(bottom - barHeight));
    block->SetPos(left + block->GetWidth() / 2, top + headerHeight + block->GetHeight() / 2);
    if (horizontal != nullptr) {
        horizontal->SetSize(vw, barHeight);
        horizontal->SetPos(left + vw / 2, bottom - barHeight / 2);
        // The block still has its old size here. Refresh resizes it and sets both ranges again.
        SetRangeKeeping(horizontal, vw, block->GetWidth());
    }
    if (vertical != nullptr) {
        vertical->SetSize(barWidth, vh);
        vertical->SetPos(right - barWidth / 2, top + headerHeight + vh / 2);
        SetRangeKeeping(vertical, vh, block->GetHeight());
    }
    if (CanvasObject* corner = GetCorner()) {
        corner->SetPos(right - corner->GetWidth() / 2, bottom - corner->GetHeight() / 2);
    }
    DrawHeader();
    Refresh();
}

// Only the column list and the block's copy change here. The drawn header and contentWidth_ stay
// as they were until Layout runs.
void UserListBar::ClearColumns()
{
    columns_.clear();
    if (UserListBlock* block = GetBlock()) {
        block->SetColumns(columns_);
    }
}

// Returns the new number of columns, so the added column's index is one less. Like ClearColumns,
// it needs a Layout afterwards for the new width to count.
int UserListBar::AddColumnRecord(const UserListColumn& column)
{
    columns_.push_back(column);
    if (UserListBlock* block = GetBlock()) {
        block->SetColumns(columns_);
    }
    return static_cast<int>(columns_.size());
}

int UserListBar::AddColumn(int kind, int width, const char* title)
{
    return AddColumnRecord(UserListColumn{kind, width, title != nullptr ? title : ""});
}

// Counts occupied seats and onlookers with a nonzero user id, but at least the seat count plus 3.
// At a table of 4, two players and one onlooker give 7 rows, while four players and five onlookers
// give 9. Seated players that Refresh hides are still counted.
int UserListBar::GetRowCount()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return 0;
    }
    int rows = 0;
    for (int seat = 0; seat < CGameApp::kMaxSeats; ++seat) {
        rows += app->IsSeatOccupied(seat) != 0 ? 1 : 0;
    }
    for (const GamePlayerRecord& looker : app->LookOnRecords()) {
        rows += looker.userId != 0 ? 1 : 0;
    }
    return std::max(rows, app->GetSeatCount() + 3);
}

// Rebuilds the rows from the application's records: seated players in seat order, then onlookers,
// then blank rows. Clearing first keeps repeated calls from piling up duplicates.
void UserListBar::Refresh()
{
    UserListBlock* block = GetBlock();
    CGameApp* app = GetApp();
    if (block == nullptr || app == nullptr) {
        return;
    }
    block->ClearRows();
    auto add = [&](const GamePlayerRecord& player) {
        UserListRow row;
        row.player = player;
        // Taken from the count before the row is added, so the shades alternate 1, 2, 1, 2 from
        // the top, blank rows included.
        row.shade = block->GetRowCount() % 2 + 1;
        block->AddRow(row);
    };
    // In a room that seats players at random, a seated player sees only himself among the seated.
    const bool onlySelf = app->IsFlag13Bit3() != 0 && app->IsLookOn() == 0;
    for (int seat = 0; seat < CGameApp::kMaxSeats; ++seat) {
        if (app->IsSeatOccupied(seat) == 0) {
            continue;
        }
        const GamePlayerRecord& player = app->SeatRecord(seat);
        if (!onlySelf || player.userId == app->GetUserId()) {
            add(player);
        }
    }
    for (const GamePlayerRecord& looker : app->LookOnRecords()) {
        if (looker.userId != 0) {
            add(looker);
        }
    }
    // Blank rows bring a short list up to the seat count plus 3, the same minimum GetRowCount
    // uses.
    while (block->GetRowCount() < app->GetSeatCount() + 3) {
        add(GamePlayerRecord{});
    }
    // Uses the rows really added, not GetRowCount, so players hidden by onlySelf leave no empty
    // space to scroll through.
    const int height = block->GetRowCount() * block->GetRowHeight();
    block->SetSize(contentWidth_, height);
    // Back to the unscrolled place. The two range calls below then clamp each bar's value to the
    // new size and have OnScroll restore both offsets.
    block->SetPos(GetLeft() + block->GetWidth() / 2, GetTop() + HeaderHeight() + block->GetHeight() / 2);
    SetRangeKeeping(GetVerticalBar(), VisibleHeight(), block->GetHeight());
    SetRangeKeeping(GetHorizontalBar(), VisibleWidth(), block->GetWidth());
    block->RedrawAll();
}

void UserListBar::DrawHeader()
{
    CanvasObject* header = GetHeader();
    CGameApp* app = GetApp();
    ImageView picture;
    GetImage(&picture, kSystemUserListBar, 0);
    if (header != nullptr) {
        header->Clear();
        if (picture.height > 0) {
            header->DrawImage(&picture, 0, 0, -1, -1, 0, 0, 1.0);
        }
        if (app != nullptr) {
            header->SetTextColour(app->GetPlayerViewHeaderColor(), 1.0);
        }
        header->SetFont(kHeaderFontSize, kHeaderWeight, kSongTi);
        ImageView divider;
        GetImage(&divider, kSystemDivide, 0);
        // Running left edge of the columns. With widths 100 and 60, the second column's divider is
        // at 100 and its title at 104, and the third's at 160 and 164. The first column has no
        // divider and its title starts at 3.
        int x = 0;
        for (std::size_t i = 0; i < columns_.size(); ++i) {
            if (i == 0) {
                header->DrawText(3, 3, columns_[i].title.c_str());
            } else {
                if (divider.height > 0) {
                    header->DrawImage(&divider, x, 2, -1, -1, 0, 0, 1.0);
                }
                header->DrawText(x + 4, 3, columns_[i].title.c_str());
            }
            x += columns_[i].width;
        }
        header->Invalidate();
    }
    // Drawn with the header's own picture, so the strip continues above the vertical bar.
    if (CanvasObject* filler = GetFiller()) {
        filler->Clear();
        if (picture.height > 0) {
            filler->DrawImage(&picture, 0, 0, 0, 0, 0, 0, 1.0);
        }
        filler->Invalidate();
    }
    if (CanvasObject* corner = GetCorner()) {
        ImageView cornerPicture;
        GetImage(&cornerPicture, kScrollCorner, 0);
        corner->Clear();
        if (cornerPicture.height > 0) {
            corner->DrawImage(&cornerPicture, 0, 0, 0, 0, 0, 0, 1.0);
        }
        corner->Invalidate();
    }
}

// Moves a bar by delta within 0 and total minus page. With total 400 and page 160, a step of 20
// from 230 stops at 240. When everything fits, the limit is 0 and the bar stays at the start. The
// block moves only through the notice that follows.
void UserListBar::Step(ListScrollBar* bar, double delta, double page)
{
    if (bar == nullptr) {
        return;
    }
    const double most = std::max(bar->GetTotal() - page, 0.0);
    bar->SetRange(std::clamp(bar->GetValue() + delta, 0.0, most), page, bar->GetTotal(), -1);
    bar->NotifyOwner();
}

void UserListBar::ScrollLeft()
{
    Step(GetHorizontalBar(), -kHorizontalStep, VisibleWidth());
}

void UserListBar::ScrollRight()
{
    Step(GetHorizontalBar(), kHorizontalStep, VisibleWidth());
}

// One step is one row's height, so the block is needed for the measure, and without it nothing
// moves.
void UserListBar::ScrollUp()
{
    if (UserListBlock* block = GetBlock()) {
        Step(GetVerticalBar(), -block->GetRowHeight(), VisibleHeight());
    }
}

void UserListBar::ScrollDown()
{
    if (UserListBlock* block = GetBlock()) {
        Step(GetVerticalBar(), block->GetRowHeight(), VisibleHeight());
    }
}

// The block moves opposite to the bar's value: with the visible top at 120, position 40 and a
// block 200 high, its centre goes to 180 and its top to 80. Each call changes one axis and keeps
// the other, so the two bars' notices can come in either order.
void UserListBar::OnScroll(const double* payload, bool vertical)
{
    UserListBlock* block = GetBlock();
    if (payload == nullptr || block == nullptr) {
        return;
    }
    const double position = payload[0];
    if (vertical) {
        const double visibleTop = GetTop() + HeaderHeight();
        block->SetPos(block->GetX(), visibleTop - position + block->GetHeight() / 2);
    } else {
        block->SetPos(GetLeft() - position + block->GetWidth() / 2, block->GetY());
        // The header follows sideways so its titles stay above their columns. Vertical scrolling
        // leaves it in place.
        if (CanvasObject* header = GetHeader()) {
            header->SetPos(GetLeft() - position + header->GetWidth() / 2, header->GetY());
        }
    }
    block->Invalidate();
}

// The codes handled here return 1 and do not reach the base class; a null record and all other
// codes do.
int UserListBar::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    switch (record->code) {
    case GameFrameEvents::kEventUserListRefresh:
        Refresh();
        return 1;
    case GameFrameEvents::kEventUserListForgetPermissions:
        if (UserListBlock* block = GetBlock()) {
            block->ClearLookOnAllowed();
        }
        return 1;
    case VELORIN_EVENT_SCROLL: {
        // The record does not say which bar sent it: the payload is that bar's own numbers.
        const auto* payload = EventParamAs<const double>(record->param1);
        if (payload == nullptr) {
            return 1;
        }
        // A bar is recognised by its value, page and total together. If both bars hold the same
        // three numbers, both axes are set, which is still right because the position is the same
        // for each. A payload that matches neither bar's present numbers moves nothing.
        for (ListScrollBar* bar : {GetVerticalBar(), GetHorizontalBar()}) {
            if (bar != nullptr && bar->GetValue() == payload[0] && bar->GetPage() == payload[1] &&
                bar->GetTotal() == payload[2]) {
                OnScroll(payload, bar == GetVerticalBar());
            }
        }
        return 1;
    }
    case VELORIN_EVENT_STEP_RIGHT:
        ScrollRight();
        return 1;
    case VELORIN_EVENT_STEP_LEFT:
        ScrollLeft();
        return 1;
    case VELORIN_EVENT_STEP_UP:
        ScrollUp();
        return 1;
    case VELORIN_EVENT_STEP_DOWN:
        ScrollDown();
        return 1;
    default:
        return CompositeObject::OnEvent(record);
    }
}
