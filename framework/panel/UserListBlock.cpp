/*
 * Turns pointer events on one canvas into row indexes, and row indexes into drawing, a selection
 * and menu commands. OnEvent is the entry for both sources: presses and moves go through
 * RowAtPoint and set the selected or hovered index, and the menu's commands come back later and
 * act on whatever row is selected then. Create has to come before any drawing, and CreateMenu
 * before the menu can appear. Changing rows, columns or size does not paint the rows, so RedrawAll
 * has to follow. Both indexes point into the row vector and are reset when it is cleared, while
 * the look-on permissions are kept by user id and outlive a refill.
 */
#include "framework/panel/UserListBlock.h"

#include <cstdio>

#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/ChatText.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/RecordFields.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/PlayerCall.h"
#include "framework/panel/PopMenu.h"
#include "framework/panel/SidePanelHost.h"
#include "framework/shell/ShellResourceNames.h"
#include "framework/shell/ShellUtils.h"
#include "platform/Clipboard.h"

namespace {

// Names given to FindObject. If the first finds no SidePanelHost, character pictures and detail
// requests are silently left out; if the second finds no RectObject, the menu is placed without
// being kept inside the panel.
constexpr char kRootName[] = "GameFrame";
constexpr char kPanelName[] = "SubSystem";
constexpr int kFontSize = 12;
constexpr int kBold = 700;
constexpr int kNormal = 400;
// Added to the block's own z, so the menu's depth is relative to the block's.
constexpr double kMenuDepth = 100;
// A row picture: frame 0 under the pointer, else frame 2 for shade 1 and frame 1 for shade 2.
constexpr int kFrameHover = 0;

// The captions are byte escapes, two bytes to a Chinese character, so they do not depend on how
// this source is saved. A hex escape takes in every hex digit after it: text starting with 0-9 or
// a-f straight after one must go into a separate literal.
constexpr char kTextDetails[] = "\xB2\xE9\xBF\xB4\xCF\xEA\xCF\xB8";                // 查看详细
constexpr char kTextAllow[] = "\xD4\xCA\xD0\xED\xC5\xD4\xB9\xDB\xBF\xB4\xC5\xC6";  // 允许旁观看牌
constexpr char kTextForbid[] = "\xBD\xFB\xD6\xB9\xC5\xD4\xB9\xDB\xBF\xB4\xC5\xC6"; // 禁止旁观看牌
constexpr char kTextCall[] = "\xBA\xF4\xBD\xD0\xCD\xE6\xBC\xD2";                   // 呼叫玩家
constexpr char kTextCopy[] = "\xB8\xB4\xD6\xC6\xCD\xE6\xBC\xD2\xC3\xFB";           // 复制玩家名
constexpr char kFormatSilver[] = "\xD2\xF8\xD7\xD3\xA3\xBA%d\xC1\xBD";             // 银子：%d两
constexpr char kFormatScore[] = "\xBB\xFD\xB7\xD6\xA3\xBA%d\xB7\xD6";              // 积分：%d分
constexpr char kFormatLevel[] = "\xBC\xB6\xB1\xF0\xA3\xBA%s";                      // 级别：%s
constexpr char kFormatPermission[] = " <c=%d>%s%s%s\xBF\xB4\xC5\xC6 \r\n";         // ... 看牌
constexpr char kWordAllow[] = "\xD4\xCA\xD0\xED";                                  // 允许
constexpr char kWordForbid[] = "\xBD\xFB\xD6\xB9";                                 // 禁止
constexpr char kBeauty[] = "\xC3\xC0\xC5\xAE";                                     // 美女
constexpr char kHandsome[] = "\xCB\xA7\xB8\xE7";                                   // 帅哥

// Cell fields are cut to these widths, in bytes.
constexpr std::size_t kShortField = 10;
// The cut goes through the 32-byte buffer in Fitted, so a width raised beyond 32 needs a larger
// buffer there.
constexpr std::size_t kSecondNameField = 12;

std::string Fitted(std::string_view text, std::size_t width)
{
    char field[32] = {};
    CopyTextEllipsis(text, field, width);
    return recordfields::FieldText(field);
}

// The format must hold exactly one %d. The longest int takes 11 characters, so the silver line
// needs at most 6 + 11 + 2 = 19 bytes of the 64; a longer format would be cut by snprintf, not
// overrun.
std::string Format(const char* format, int value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Looked up anew on each use and not kept, so no pointer can outlast the host. Null when the
// object is not found or is of another type; callers have to test it.
SidePanelHost* Host(SceneObject& from)
{
    return dynamic_cast<SidePanelHost*>(from.FindObject(kRootName));
}

} // namespace

// The canvas reports to this block's id under the block's own codes, which is how pointer events
// reach OnEvent. If no canvas can be made there is no main element, GetCanvas gives null and the
// drawing methods return early.
void UserListBlock::Create(int w, int h)
{
    CanvasObject* canvas = CreateCanvas(w, h, CanvasObject::kColourKey);
    if (canvas == nullptr) {
        return;
    }
    SetMainElement(canvas, LinkFlags::kDecoration);
    canvas->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, GetId(), kLeftPress, 0, 0);
    canvas->SubscribeTo(VELORIN_EVENT_RBUTTON_DOWN, GetId(), kRightPress, 0, 0);
    canvas->SubscribeTo(VELORIN_EVENT_MOUSE_MOVE, GetId(), kMove, 0, 0);
    canvas->SubscribeTo(VELORIN_EVENT_MOUSE_LEAVE, GetId(), kLeave, 0, 0);
}

CanvasObject* UserListBlock::GetCanvas()
{
    return dynamic_cast<CanvasObject*>(GetMainElement());
}

// The due flag is cleared before the rows are added, so a call that came back here meanwhile could
// not add them twice. ShowMenu asks here even to hide the menu, so a first left press on a player
// already makes the rows.
PopMenu* UserListBlock::GetMenu()
{
    auto* menu = menuId_ != 0 ? dynamic_cast<PopMenu*>(GetObject(menuId_)) : nullptr;
    if (menu != nullptr && menuRowsDue_) {
        menuRowsDue_ = false;
        AddMenuRows(*menu);
    }
    return menu;
}

void UserListBlock::CreateMenu()
{
    auto owned = std::make_unique<PopMenu>();
    PopMenu* menu = owned.get();
    AddObject(std::move(owned));
    // A menu that did not register leaves menuId_ as it was, 0 at the start; GetMenu then gives
    // null and ShowMenu does nothing.
    if (!menu->IsRegistered()) {
        return;
    }
    menuId_ = menu->GetId();
    menu->Create(kMenuWidth, kMenuItemHeight, kMenuFontSize, kMenuColour);
    menu->SetFocusable(true);
    PlaceAt(menu, GetZ() + kMenuDepth);
    menu->Hide();
    // Making the rows draws their captions glyph by glyph, at the start, for a menu nobody may open:
    // they are made when the menu is first asked for, hidden as they would have been.
    menuRowsDue_ = true;
}

// The order of this table is what the kItem constants index, with separators not counted: details
// is 1 although a separator stands before it, and copy is 7. Moving or inserting a row means
// changing those constants too. The rows with empty text get their words from FillMenu.
void UserListBlock::AddMenuRows(PopMenu& menu)
{
    struct Item {
        const char* text;
        int code;
        bool bold;
        bool separatorAfter;
    };
    const Item items[] = {
        {"", kMenuInfo, false, true},    {kTextDetails, kDetails, true, true},
        {"", kMenuInfo, false, false},   {"", kMenuInfo, false, false},
        {"", kMenuInfo, false, true},    {kTextAllow, kLookOnPermission, true, false},
        {kTextCall, kCall, true, false}, {kTextCopy, kCopyName, true, false},
    };
    for (const Item& item : items) {
        // The menu's commands are addressed to this block and carry no parameters, so the handlers
        // work from the selected row.
        const EventRecord notify{GetId(), item.code, 0, 0};
        menu.AddItem(item.text, &notify, 0, 0, item.bold);
        if (item.separatorAfter) {
            menu.AddSeparator();
        }
    }
}

void UserListBlock::SelectRow(int index)
{
    selected_ = index;
    PlaySound(kSndSelectBlock, 1, nullptr);
}

// Fetching the menu first means its rows exist before PlaceMenu reads its height. The row must be
// selected beforehand, because FillMenu takes the player from selected_ and leaves the old texts
// when that is not a valid row.
void UserListBlock::ShowMenu(int show, int x, int y)
{
    PopMenu* menu = GetMenu();
    if (menu == nullptr) {
        return;
    }
    if (show == 0) {
        menu->Hide();
        menu->Invalidate();
        return;
    }
    SetFocus(menu->GetId());
    PlaceMenu(*menu, x, y);
    menu->Show();
    FillMenu();
    menu->Invalidate();
}

// SetPos takes the menu's centre, hence the half widths and heights. With a negative coordinate
// the centre goes 10 left of the block's right edge and the menu's top meets the block's top.
void UserListBlock::PlaceMenu(PopMenu& menu, int x, int y)
{
    const double width = menu.GetWidth();
    const double height = menu.GetHeight();
    if (x < 0 || y < 0) {
        menu.SetPos(GetRight() - 10, GetTop() + height / 2);
        return;
    }
    // Puts the menu's corner one pixel right of and below the pointer. For a width of 162 and x =
    // 100: 163 / 2 = 81 in whole numbers, so cx = 182 and the left edge is 182 - 81 = 101.
    double cx = x + static_cast<int>(width + 1) / 2 + 1;
    double cy = y + static_cast<int>(height + 1) / 2 + 1;
    // The menu stays inside the side panel, whose rectangle says where that ends.
    if (auto* panel = dynamic_cast<RectObject*>(FindObject(kPanelName))) {
        RECT rect{};
        panel->GetRect(&rect);
        // Only the right and bottom edges are held. With the panel ending at 250 and a width of
        // 162, a centre of 182 is pulled back to 169, so the menu ends exactly at 250. An edge of
        // 0 or less counts as unknown and limits nothing.
        if (rect.right > 0 && cx > rect.right - width / 2) {
            cx = rect.right - width / 2;
        }
        if (rect.bottom > 0 && cy > rect.bottom - height / 2) {
            cy = rect.bottom - height / 2;
        }
    }
    menu.SetPos(cx, cy);
}

// Runs at every opening, so the texts and the enabled state are those of the moment the menu was
// opened and do not follow later changes.
void UserListBlock::FillMenu()
{
    PopMenu* menu = GetMenu();
    CGameApp* app = GetApp();
    if (menu == nullptr || app == nullptr || !ValidRow(selected_)) {
        return;
    }
    const GamePlayerRecord& target = rows_[static_cast<std::size_t>(selected_)].player;
    if (PopMenuItem* title = menu->GetItem(kItemTitle)) {
        // Stays empty without a host or a picture name, and is set all the same, so the icon of
        // the player shown before does not remain.
        ImageView picture;
        if (SidePanelHost* host = Host(*this)) {
            const std::string name = host->GetCharacterImage(target.character, 1);
            if (!name.empty()) {
                GetImage(&picture, name.c_str(), 0);
            }
        }
        title->SetIcon(picture);
        title->SetText(target.Name().c_str());
    }
    if (PopMenuItem* item = menu->GetItem(kItemSilver)) {
        item->SetText(Format(kFormatSilver, target.silver).c_str());
    }
    if (PopMenuItem* item = menu->GetItem(kItemScore)) {
        item->SetText(Format(kFormatScore, target.score).c_str());
    }
    if (PopMenuItem* item = menu->GetItem(kItemLevel)) {
        char text[64];
        std::snprintf(text, sizeof text, kFormatLevel, target.LevelTitle().c_str());
        item->SetText(text);
    }
    const int targetSeat = app->GetPlayerSeat(target.userId);
    const bool targetLooksOn = app->IsUserLookingOn(target.userId) != 0;
    if (PopMenuItem* item = menu->GetItem(kItemCall)) {
        // A looker-on can have the same seat number as the player he watches, so the seat alone
        // does not tell who is meant. If the user sits at seat 2 and the target watches seat 2,
        // the seats match but the target is not the user, and the call stays enabled.
        const bool himself = targetSeat == app->GetSeatNo() && !targetLooksOn;
        item->EnableAndNotify(app->IsLookOn() == 0 && targetSeat != -1 && !himself);
    }
    if (PopMenuItem* item = menu->GetItem(kItemPermission)) {
        // Needs a game in progress, a target looking on at the user's own seat, and a user who is
        // not a looker-on himself. In all other cases the row is disabled and shows the "allow"
        // wording, whatever is stored for the target.
        const bool enable =
            app->IsGamePlaying() != 0 && targetLooksOn && app->IsLookOn() == 0 && targetSeat == app->GetSeatNo();
        item->SetText(enable && IsLookOnAllowed(target.userId) ? kTextForbid : kTextAllow);
        item->EnableAndNotify(enable);
    }
}

// Both indexes must go with the rows, or they would point at whoever is added in that place next.
// The canvas keeps its old picture, and the look-on permissions are kept.
void UserListBlock::ClearRows()
{
    rows_.clear();
    hovered_ = -1;
    selected_ = -1;
}

void UserListBlock::SetColumns(const std::vector<UserListColumn>& columns)
{
    columns_ = columns;
}

int UserListBlock::AddRow(const UserListRow& row)
{
    rows_.push_back(row);
    return static_cast<int>(rows_.size());
}

const UserListRow* UserListBlock::GetRow(int index) const
{
    return ValidRow(index) ? &rows_[static_cast<std::size_t>(index)] : nullptr;
}

// Drawing and hit testing both take the height from frame 0, which keeps them in step; the other
// frames are drawn to the same height.
int UserListBlock::GetRowHeight()
{
    ImageView view;
    GetImage(&view, kUserListBlock, 0);
    return view.height;
}

int UserListBlock::GetContentWidth() const
{
    int width = 0;
    for (const UserListColumn& column : columns_) {
        width += column.width;
    }
    return width;
}

void UserListBlock::RedrawAll()
{
    CanvasObject* canvas = GetCanvas();
    if (canvas == nullptr) {
        return;
    }
    canvas->Clear();
    for (int i = 0; i < static_cast<int>(rows_.size()); ++i) {
        DrawRow(i);
    }
    canvas->Invalidate();
}

// Repaints a single row, so a hover change costs two rows and not the whole list. The row's hover
// flag must be set before the call, since it picks the frame.
void UserListBlock::DrawRow(int index)
{
    CanvasObject* canvas = GetCanvas();
    CGameApp* app = GetApp();
    if (canvas == nullptr || !ValidRow(index)) {
        return;
    }
    const UserListRow& row = rows_[static_cast<std::size_t>(index)];
    const int height = GetRowHeight();
    const int top = index * height;
    const int width = canvas->GetCanvasWidth();
    // The canvas keeps what was drawn, so the old text has to go first. The last two arguments are
    // the right and bottom edges: row 3 at height 32 clears from 96 to 128.
    canvas->ClearRect(0, top, width, top + height);
    if (app != nullptr) {
        canvas->SetTextColour(app->GetPlayerViewTextColor(), 1.0);
    }
    ImageView band;
    GetImage(&band, kUserListBlock, row.hover ? kFrameHover : (row.shade == 1 ? 2 : 1));
    if (band.height > 0) {
        canvas->DrawImage(&band, 0, top, width, height, 0, 0, 1.0);
    }
    // An empty row has user id 0 and ends here, with its band and no cells.
    if (row.player.userId < 1) {
        canvas->Invalidate();
        return;
    }
    const bool own = app != nullptr && row.player.userId == app->GetUserId();
    canvas->SetFont(kFontSize, own ? kBold : kNormal, kSongTi);
    int x = 0;
    // Cells follow each other by column width: widths of 120, 60 and 80 start at 0, 120 and 180.
    for (const UserListColumn& column : columns_) {
        DrawCell(*canvas, column, row.player, x, top);
        x += column.width;
    }
    canvas->Invalidate();
}

void UserListBlock::DrawCell(CanvasObject& canvas, const UserListColumn& column, const GamePlayerRecord& player, int x,
                             int y)
{
    std::string text;
    switch (column.kind) {
    case 0: {
        ImageView picture;
        if (player.lookOn != 0) {
            GetImage(&picture, kBitLookOn, 0);
            if (picture.height > 0) {
                // Centres the picture in a 32 x 30 box. One of 20 x 20 lands at x + 1 + 6 and y +
                // 3 + 5. Character pictures are instead drawn at 32 x 30.
                canvas.DrawImage(&picture, x + 1 + (32 - picture.width) / 2, y + 3 + (30 - picture.height) / 2,
                                 picture.width, picture.height, 0, 0, 1.0);
            }
        } else if (SidePanelHost* host = Host(*this)) {
            const std::string name = host->GetCharacterImage(player.character, 1);
            if (!name.empty() && GetImage(&picture, name.c_str(), 0)->height > 0) {
                canvas.DrawImage(&picture, x + 1, y + 1, 32, 30, 0, 0, 1.0);
            }
        }
        canvas.DrawText(x + 34, y + 12, player.Name().c_str());
        return;
    }
    case 1:
        text = Format("%d", player.score);
        break;
    case 2:
        text = Format("%d", player.silver);
        break;
    case 3:
        text = Fitted(player.LevelTitle(), kShortField);
        break;
    case 4:
        text = Fitted(GetWealthTitle(player.silver), kShortField);
        break;
    case 5:
        // Filled only for lookers-on, with the name of the player at the seat they watch. The seat
        // is checked against 0 to kMaxSeats - 1 before it is used to fetch a seat record.
        if (CGameApp* app = GetApp();
            app != nullptr && player.lookOn != 0 && player.seat >= 0 && player.seat < CGameApp::kMaxSeats) {
            text = Fitted(app->SeatRecord(player.seat).Name(), kShortField);
        }
        break;
    case 7:
        text = Fitted(player.SecondName(), kSecondNameField);
        break;
    case 8:
        text = player.gender == 1 ? kBeauty : (player.gender == 0 ? kHandsome : "");
        break;
    default:
        break;
    }
    if (!text.empty()) {
        canvas.DrawText(x + 4, y + 12, text.c_str());
    }
}

// The canvas is made anew only when the size differs, and then it is empty until RedrawAll. At the
// same size the old picture stays. Sizes below 1 are ignored.
void UserListBlock::SetSize(int w, int h)
{
    CanvasObject* canvas = GetCanvas();
    if (canvas == nullptr || w < 1 || h < 1) {
        return;
    }
    if (canvas->GetCanvasWidth() != w || canvas->GetCanvasHeight() != h) {
        canvas->Create(w, h, CanvasObject::kColourKey, canvas->GetRenderer());
    }
}

// Without a row picture the height is 0 and no row can be hit, which also keeps the division below
// valid. The clip test matters because scrolled rows extend beyond the visible area; its right and
// bottom edges are outside.
int UserListBlock::RowAtPoint(int x, int y)
{
    const int height = GetRowHeight();
    if (height < 1) {
        return -1;
    }
    if ((GetFlags() & ObjectFlags::kClip) != 0) {
        RECT clip{};
        GetClipRect(&clip);
        if (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom) {
            return -1;
        }
    }
    // Measured from the block's top, which moves with scrolling. With rows of 32, a point 70 below
    // the top gives 70 / 32 = row 2. Negative offsets are refused first, since -5 / 32 would round
    // to row 0.
    const double offset = y - GetTop();
    if (offset < 0) {
        return -1;
    }
    const int row = static_cast<int>(offset) / height;
    return ValidRow(row) ? row : -1;
}

std::string UserListBlock::GetRowName(int index)
{
    return ValidRow(index) ? rows_[static_cast<std::size_t>(index)].player.Name() : std::string();
}

// Gives 0 both for an index out of range and for an empty row, so a single test for a positive id
// rejects both.
std::int32_t UserListBlock::GetRowUserId(int index)
{
    return ValidRow(index) ? rows_[static_cast<std::size_t>(index)].player.userId : 0;
}

std::int32_t UserListBlock::GetRowCharacter(int index)
{
    return ValidRow(index) ? rows_[static_cast<std::size_t>(index)].player.character : 0;
}

std::int32_t UserListBlock::GetRowSilver(int index)
{
    return ValidRow(index) ? rows_[static_cast<std::size_t>(index)].player.silver : 0;
}

std::int32_t UserListBlock::GetRowScore(int index)
{
    return ValidRow(index) ? rows_[static_cast<std::size_t>(index)].player.score : 0;
}

std::string UserListBlock::GetRowLevelText(int index)
{
    return ValidRow(index) ? rows_[static_cast<std::size_t>(index)].player.LevelTitle() : std::string();
}

// The map serves as a set: each id is stored under itself and only its presence counts.
bool UserListBlock::IsLookOnAllowed(std::int32_t userId) const
{
    return lookOnAllowed_.count(userId) != 0;
}

void UserListBlock::RemoveLookOnAllowed(std::int32_t userId)
{
    lookOnAllowed_.erase(userId);
}

void UserListBlock::ClearLookOnAllowed()
{
    lookOnAllowed_.clear();
}

std::int32_t UserListBlock::SelectedUserId() const
{
    return ValidRow(selected_) ? rows_[static_cast<std::size_t>(selected_)].player.userId : 0;
}

// Moves the highlight only onto another row that holds a player. Over an empty row, or where no
// row is hit, the earlier highlight stays until OnLeave. The old row is redrawn before hovered_
// changes, so at most these two rows are painted.
void UserListBlock::OnHover(int x, int y)
{
    const int row = RowAtPoint(x, y);
    if (row < 0 || row == hovered_ || rows_[static_cast<std::size_t>(row)].player.userId < 1) {
        return;
    }
    const int old = hovered_;
    if (ValidRow(old)) {
        rows_[static_cast<std::size_t>(old)].hover = false;
        DrawRow(old);
    }
    hovered_ = row;
    rows_[static_cast<std::size_t>(row)].hover = true;
    DrawRow(row);
}

void UserListBlock::OnLeave()
{
    if (ValidRow(hovered_)) {
        rows_[static_cast<std::size_t>(hovered_)].hover = false;
        DrawRow(hovered_);
    }
    hovered_ = -1;
}

// Checks the target again, because the menu's enabled state dates from its opening and the player
// may have lost his seat since; a seat of -1 ends it before the sound is played.
void UserListBlock::CallSelected()
{
    CGameApp* app = GetApp();
    const std::int32_t target = SelectedUserId();
    if (app == nullptr || target < 1 || app->GetPlayerSeat(target) == -1 || app->IsFlag13Bit3() != 0) {
        return;
    }
    PlaySound(kSndFa, 1, nullptr);
    CallPlayer(*app, target);
}

// Reverses the stored permission: an id not in the set is allowed, one in it is forbidden. Does
// nothing for a target who is not looking on or without a connection.
void UserListBlock::ToggleLookOnPermission()
{
    CGameApp* app = GetApp();
    const std::int32_t target = SelectedUserId();
    if (app == nullptr || target < 1 || app->IsUserLookingOn(target) == 0 || app->GetConnection() == nullptr) {
        return;
    }
    const bool allow = !IsLookOnAllowed(target);
    // The request goes out first, and the set changes only when the send reports done. A failed
    // send leaves the set and the chat as they were, so the menu's wording still fits and the user
    // can choose again.
    if (app->GetConnection()->Send229560(target, allow ? 1 : 0) != CGameConnection::kResultDone) {
        return;
    }
    if (allow) {
        lookOnAllowed_[target] = target;
    } else {
        lookOnAllowed_.erase(target);
    }
    // Names are the players' own words: they go into the chat's markup as plain text.
    const std::string own = ChatLiteral(app->GetPlayerName(app->GetUserId()));
    const std::string other = ChatLiteral(app->GetPlayerName(target));
    char line[256];
    // The arguments follow the format: colour, the user's name, the word for allow or forbid, the
    // target's name. snprintf cuts a line longer than 255 bytes.
    std::snprintf(line, sizeof line, kFormatPermission, static_cast<int>(kPermissionChatColour), own.c_str(),
                  allow ? kWordAllow : kWordForbid, other.c_str());
    app->PostChatText(line);
}

void UserListBlock::CopySelectedName()
{
    if (SelectedUserId() > 0) {
        (void)platform::SetClipboardText(GetRowName(selected_));
    }
}

// Handles the codes of the canvas and the menu and returns 1 for them, even when nothing was done;
// a null record and other codes go to the base class.
int UserListBlock::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    // Only the pointer cases read this. The menu's commands are sent with 0 here, and the press
    // and move cases test for null.
    const auto* input = EventParamAs<const InputState>(record->param2);
    switch (record->code) {
    // A press on a player selects him, closes an open menu and asks the host for his details. On
    // an empty row nothing changes, so the selection and an open menu stay.
    case kLeftPress: {
        const int row = input != nullptr ? RowAtPoint(input->x, input->y) : -1;
        if (row >= 0 && GetRowUserId(row) > 0) {
            SelectRow(row);
            ShowMenu(0, 0, 0);
            if (SidePanelHost* host = Host(*this)) {
                host->RequestPlayerDetail(GetRowUserId(row), true);
            }
        }
        return 1;
    }
    case kRightPress: {
        const int row = input != nullptr ? RowAtPoint(input->x, input->y) : -1;
        if (row >= 0 && GetRowUserId(row) >= 1) {
            SelectRow(row);
            ShowMenu(1, input->x, input->y);
        }
        return 1;
    }
    case kMove:
        if (input != nullptr) {
            OnHover(input->x, input->y);
        }
        return 1;
    case kLeave:
        OnLeave();
        return 1;
    case kCopyName:
        CopySelectedName();
        ShowMenu(0, 0, 0);
        return 1;
    case kCloseMenu:
        ShowMenu(0, 0, 0);
        return 1;
    case kDetails:
        ShowMenu(0, 0, 0);
        if (SidePanelHost* host = Host(*this); host != nullptr && SelectedUserId() > 0) {
            host->RequestPlayerDetail(SelectedUserId(), true);
        }
        return 1;
    case kCall:
        ShowMenu(0, 0, 0);
        CallSelected();
        return 1;
    case kNothing:
        return 1;
    // Sent by the rows that only show information: the title, silver, score and level. Choosing
    // one just closes the menu.
    case kMenuInfo:
        if (PopMenu* menu = GetMenu(); menu != nullptr && menu->IsShown() != 0) {
            ShowMenu(0, 0, 0);
        }
        return 1;
    case kLookOnPermission:
        ShowMenu(0, 0, 0);
        ToggleLookOnPermission();
        return 1;
    default:
        return CompositeObject::OnEvent(record);
    }
}
