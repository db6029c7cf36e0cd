// UserListBlock: the rows of the side panel's user list, one per seated player or looker-on and
// empty ones to fill the view, drawn on one canvas (the main element) in the bar's columns, with a
// hover highlight, a selected row and a right-click pop menu: the player's picture and name,
// "查看详细", his silver, score and level, "允许旁观看牌" / "禁止旁观看牌" (let a looker-on of
// this player's seat see his cards, or stop it), "呼叫玩家" and "复制玩家名". It keeps the set of
// lookers-on this player has let see his cards.
//
// The canvas sends its pointer events to the block (1052 left press, 1053 right press, 1059 leave,
// 1061 move) and the menu its commands (1054 copy, 1055 close, 1056 details, 1057 call, 1060 close
// when shown, 1062 the look-on permission). Rows are laid out from the block's top edge; the
// pointer counts only inside the block's clip rectangle, which the bar sets to the visible area.
// User-interface thread.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/scene/CompositeObject.h"
#include "framework/core/GamePlayerRecord.h"

class CanvasObject;
class PopMenu;

// One column of the list: how its cells are drawn, its width and its title.
struct UserListColumn {
    int kind = 6; // 0 picture and name, 1 score, 2 silver, 3 level, 4 wealth title, 5 the watched
                  // player, 6 nothing, 7 second name, 8 gender
    int width = 0;
    std::string title;
};

// One row: the player (all zero for an empty row), its shade (1 or 2) and whether it is hovered.
struct UserListRow {
    GamePlayerRecord player;
    int shade = 1;
    bool hover = false;
};

class UserListBlock : public CompositeObject {
public:
    static constexpr int kLeftPress = 1052;
    static constexpr int kRightPress = 1053;
    static constexpr int kCopyName = 1054;
    static constexpr int kCloseMenu = 1055;
    static constexpr int kDetails = 1056;
    static constexpr int kCall = 1057;
    static constexpr int kNothing = 1058;
    static constexpr int kLeave = 1059;
    static constexpr int kMenuInfo = 1060;
    static constexpr int kMove = 1061;
    static constexpr int kLookOnPermission = 1062;

    static constexpr int kMenuWidth = 162;
    static constexpr int kMenuItemHeight = 30;
    static constexpr int kMenuFontSize = 12;
    static constexpr COLORREF kMenuColour = 0xF0F0F0;
    static constexpr COLORREF kPermissionChatColour = 2906200;
    // Menu rows.
    static constexpr int kItemTitle = 0;
    static constexpr int kItemDetails = 1;
    static constexpr int kItemSilver = 2;
    static constexpr int kItemScore = 3;
    static constexpr int kItemLevel = 4;
    static constexpr int kItemPermission = 5;
    static constexpr int kItemCall = 6;
    static constexpr int kItemCopy = 7;

    UserListBlock() = default;
    ~UserListBlock() override = default;

    int OnEvent(EventRecord* record) override;
    using CompositeObject::SetSize;

    // The canvas of w x h (transparent) and its pointer subscriptions.
    virtual void Create(int w, int h);
    // The row menu, hidden; its rows are made when GetMenu first hands it out.
    virtual void CreateMenu();
    virtual void SelectRow(int index);
    // show 0 hides the menu; otherwise it takes the focus and is placed at (x, y) (kept inside the
    // side panel) or, with x or y negative, at the block's top right, and filled for the selected row.
    virtual void ShowMenu(int show, int x, int y);
    // The rows emptied; the hover and the selection forgotten.
    virtual void ClearRows();
    virtual void SetColumns(const std::vector<UserListColumn>& columns);
    // A copy of the row at the end; the row count.
    virtual int AddRow(const UserListRow& row);
    void RedrawAll() override;
    virtual void DrawRow(int index);
    // The block and its canvas take the size (a new, empty picture).
    virtual void SetSize(int w, int h);
    // The row under the world point, -1 for none.
    virtual int RowAtPoint(int x, int y);
    virtual std::string GetRowName(int index);
    virtual std::int32_t GetRowUserId(int index);
    virtual std::int32_t GetRowCharacter(int index);
    virtual std::int32_t GetRowSilver(int index);
    virtual std::int32_t GetRowScore(int index);
    virtual std::string GetRowLevelText(int index);

    bool IsLookOnAllowed(std::int32_t userId) const;
    void RemoveLookOnAllowed(std::int32_t userId);
    void ClearLookOnAllowed();

    int GetRowCount() const { return static_cast<int>(rows_.size()); }
    int GetHovered() const { return hovered_; }
    int GetSelected() const { return selected_; }
    const UserListRow* GetRow(int index) const;
    // The height of the row picture; 0 without one.
    int GetRowHeight();
    int GetContentWidth() const;
    CanvasObject* GetCanvas();
    // The menu, its rows made on the first call after CreateMenu.
    PopMenu* GetMenu();

private:
    bool ValidRow(int index) const { return index >= 0 && index < static_cast<int>(rows_.size()); }
    std::int32_t SelectedUserId() const;
    void DrawCell(CanvasObject& canvas, const UserListColumn& column, const GamePlayerRecord& player, int x, int y);
    void OnHover(int x, int y);
    void OnLeave();
    void AddMenuRows(PopMenu& menu);
    void FillMenu();
    void PlaceMenu(PopMenu& menu, int x, int y);
    void CallSelected();
    void ToggleLookOnPermission();
    void CopySelectedName();

    std::vector<UserListRow> rows_;
    std::vector<UserListColumn> columns_;
    int hovered_ = -1;
    int selected_ = -1;
    int menuId_ = 0;
    bool menuRowsDue_ = false; // made by CreateMenu, its rows not yet
    std::map<std::int32_t, std::int32_t> lookOnAllowed_;
};
