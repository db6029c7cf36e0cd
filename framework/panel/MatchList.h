// MatchList: the match's ranking list, a rich text box whose lines are MatchListBlock rows, with a
// selected row (highlighted, with a sound) and a small pop menu beside it: "查看详细" (the player's
// match detail from the server), "呼叫玩家" (enabled while the player sits at a table) and
// "复制玩家名". Rows and menu items send their events here: 1052 left press (select, ask for the
// detail), 1053 right press (select, open the menu), 1054 copy the name, 1055 close the menu, 1056
// details, 1057 call, 1058 / 1059 the pointer enters / leaves a row (param1: the row's id).
// User-interface thread.
#pragma once

#include <cstdint>

#include "engine/controls/richtext/RichTextObject.h"

class CanvasObject;
class MatchListBlock;

class MatchList : public RichTextObject {
public:
    static constexpr int kLeftPress = 1052;
    static constexpr int kRightPress = 1053;
    static constexpr int kCopyName = 1054;
    static constexpr int kCloseMenu = 1055;
    static constexpr int kDetails = 1056;
    static constexpr int kCall = 1057;
    static constexpr int kEnter = 1058;
    static constexpr int kLeave = 1059;
    static constexpr int kMenuWidth = 102;
    static constexpr int kMenuHeight = 92;
    static constexpr char kCallItemName[] = "BTN_MATCH_LIST_POPMENU_CALLPLAYER";

    MatchList() = default;
    ~MatchList() override = default;

    int OnEvent(EventRecord* record) override;
    // The box's clear; then no row is selected.
    void Clear() override;

    virtual void CreatePopMenu();
    // The chat's default style: size 12 in the default face and colour.
    virtual void ResetStyle();
    virtual void SelectRow(MatchListBlock* row);
    virtual void ShowPopMenu(int show);

    MatchListBlock* GetSelectedRow();
    CanvasObject* GetMenu();

private:
    void RequestDetail();
    void CallSelected();
    MatchListBlock* RowOf(EventParam id);

    int selectedId_ = 0;
    int menuId_ = 0;
};
