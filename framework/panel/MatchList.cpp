/*
 * Turns the events of the list's rows and of its popup menu into actions on one selected row. Row
 * events carry the row's id in param1 and set the selection or the highlight; menu events carry no
 * row, so they act on the selection made before. The selection and the menu are kept as ids and
 * looked up at each use, so every action copes with a row or menu that is gone.
 */
#include "framework/panel/MatchList.h"

#include <memory>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/LinkButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/panel/MatchListBlock.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/PlayerCall.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/Clipboard.h"

namespace {

constexpr COLORREF kMenuBackground = 0xFFFFFF;
constexpr COLORREF kMenuBorder = 0xE7BFC8;
constexpr double kMenuDepth = 100;
constexpr double kItemDepth = 0.001;
constexpr int kItemWidth = 100;
constexpr int kItemHeight = 30;
constexpr int kMenuLink = LinkFlags::kDecoration;

constexpr char kTextDetails[] = "\xB2\xE9\xBF\xB4\xCF\xEA\xCF\xB8";      // 查看详细
constexpr char kTextCall[] = "\xBA\xF4\xBD\xD0\xCD\xE6\xBC\xD2";         // 呼叫玩家
constexpr char kTextCopy[] = "\xB8\xB4\xD6\xC6\xCD\xE6\xBC\xD2\xC3\xFB"; // 复制玩家名

} // namespace

MatchListBlock* MatchList::RowOf(EventParam id)
{
    return FindPart<MatchListBlock>(*this, static_cast<int>(id));
}

MatchListBlock* MatchList::GetSelectedRow()
{
    return FindPart<MatchListBlock>(*this, selectedId_);
}

CanvasObject* MatchList::GetMenu()
{
    return FindPart<CanvasObject>(*this, menuId_);
}

// Builds the menu once, hidden; ShowPopMenu later moves and shows it. Each item sends its code to
// this list, where OnEvent handles it.
void MatchList::CreatePopMenu()
{
    CanvasObject* menu = CreateCanvas(kMenuWidth, kMenuHeight, kMenuBackground);
    if (menu == nullptr) {
        return;
    }
    menuId_ = menu->GetId();
    menu->DrawBorder(kMenuBorder, 1);
    PlaceAt(menu, GetZ() + kMenuDepth);
    const int x0 = static_cast<int>(menu->GetX());
    // Positions are centres: the first item, 30 high, is centred 16 below the top and so starts at
    // 1, just inside the border. The next ones follow at 46 and 76.
    int y = static_cast<int>(menu->GetTop()) + 16;
    const struct {
        const char* text;
        int code;
        const char* name;
    } items[] = {{kTextDetails, kDetails, nullptr}, {kTextCall, kCall, kCallItemName}, {kTextCopy, kCopyName, nullptr}};
    for (const auto& item : items) {
        auto owned = std::make_unique<LinkButtonObject>();
        LinkButtonObject* button = owned.get();
        AddObject(std::move(owned));
        if (!button->IsRegistered()) {
            // Skipped before y advances, so the next item takes this place and no gap is left.
            continue;
        }
        const EventRecord notify{GetId(), item.code, 0, 0};
        button->Create(item.text, kItemWidth, kItemHeight, 12, kMenuBackground, 0, &notify);
        button->SetPos(x0, y);
        PlaceAt(button, menu->GetZ() + kItemDepth);
        menu->AddChild(button, kMenuLink);
        // Only the call item has a name, by which ShowPopMenu finds it to enable or disable it.
        if (item.name != nullptr) {
            button->SetName(item.name);
        }
        y += kItemHeight;
    }
    menu->Hide();
    selectedId_ = 0;
}

void MatchList::ResetStyle()
{
    SetFontSize(12);
    SetTextColour(0);
}

void MatchList::Clear()
{
    RichTextObject::Clear();
    // The id is dropped with the content, so that no later menu action refers to a row of the old
    // list.
    selectedId_ = 0;
}

void MatchList::SelectRow(MatchListBlock* row)
{
    // Choosing the same row again changes nothing and plays no sound; the same holds for no row
    // when none is selected.
    if (row == GetSelectedRow()) {
        return;
    }
    // The old row is found through selectedId_, so it has to lose its highlight before the id is
    // replaced.
    if (MatchListBlock* old = GetSelectedRow()) {
        old->SetHighlighted(0);
    }
    if (row != nullptr) {
        row->SetHighlighted(1);
    }
    selectedId_ = PartId(row);
    PlaySound(kSndSelectBlock, 1, nullptr);
}

void MatchList::ShowPopMenu(int show)
{
    CanvasObject* menu = GetMenu();
    if (menu == nullptr) {
        return;
    }
    if (show == 0) {
        menu->Hide();
        menu->Invalidate();
        return;
    }
    MatchListBlock* row = GetSelectedRow();
    const double y = row != nullptr ? row->GetY() : menu->GetY();
    // Puts the menu's right edge 20 pixels inside the list's: with the list ending at 300 and a
    // menu 100 wide, the centre is 230 and the menu spans 180 to 280. Without a selected row it
    // keeps its height on the screen.
    menu->SetPos(GetRight() - menu->GetWidth() / 2 - 20, y);
    menu->Show();
    menu->Invalidate();
    CGameApp* app = GetApp();
    if (auto* call = dynamic_cast<CompositeObject*>(FindObject(kCallItemName)); call != nullptr && app != nullptr) {
        call->EnableAndNotify(row != nullptr && app->GetPlayerSeat(row->GetUserId()) != -1);
    }
}

void MatchList::RequestDetail()
{
    CGameApp* app = GetApp();
    MatchListBlock* row = GetSelectedRow();
    if (app != nullptr && row != nullptr && app->GetConnection() != nullptr) {
        (void)app->GetConnection()->Send201230(row->GetUserId());
    }
}

void MatchList::CallSelected()
{
    CGameApp* app = GetApp();
    MatchListBlock* row = GetSelectedRow();
    // The seat is checked again because it may have changed since the menu was shown. The flag is
    // tested only here, so an enabled item can still do nothing; the menu then stays open.
    if (app == nullptr || row == nullptr || app->GetPlayerSeat(row->GetUserId()) == -1 || app->IsFlag13Bit3() != 0) {
        return;
    }
    CallPlayer(*app, row->GetUserId());
    ShowPopMenu(0);
}

int MatchList::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return RichTextObject::OnEvent(record);
    }
    switch (record->code) {
    case kLeftPress:
        // SelectRow returns early for the row already selected, but the request below is still
        // sent, so pressing a row again asks for its details anew.
        SelectRow(RowOf(record->param1));
        ShowPopMenu(0);
        RequestDetail();
        return 1;
    case kRightPress:
        SelectRow(RowOf(record->param1));
        ShowPopMenu(1);
        return 1;
    case kCopyName:
        if (MatchListBlock* row = GetSelectedRow()) {
            (void)platform::SetClipboardText(row->GetName());
        }
        ShowPopMenu(0);
        return 1;
    case kCloseMenu:
        ShowPopMenu(0);
        return 1;
    case kDetails:
        // Hiding the menu keeps the selection, which RequestDetail needs next.
        ShowPopMenu(0);
        RequestDetail();
        return 1;
    case kCall:
        CallSelected();
        return 1;
    case kEnter:
    case kLeave:
        if (MatchListBlock* row = RowOf(record->param1)) {
            row->SetHighlighted(record->code == kEnter ? 1 : 0);
        }
        return 1;
    default:
        return RichTextObject::OnEvent(record);
    }
}
