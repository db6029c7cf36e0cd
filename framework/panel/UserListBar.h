// UserListBar: the side panel's list of who is at the table, named "UserListBar": a header of
// column titles over the rows (UserListBlock), a vertical and a horizontal list scroll bar, a
// filler at the header's right end and a corner piece between the bars. The side panel gives it
// its columns and its place; the application asks it to refresh (GameFrameEvents::kEventUserListRefresh)
// whenever players come and go, and to forget the looker-on permissions
// (GameFrameEvents::kEventUserListForgetPermissions).
//
// Its own events: VELORIN_EVENT_SCROLL from either scroll bar (param1: position, page, total as
// doubles), the steps right, left, up and down from the bars' arrows and the wheel. The parts are
// placed absolutely from the bar's rectangle; the rows move under their clip rectangle as they
// scroll. Without the row picture the bar stays empty (and tells the engine's error sink).
// User-interface thread.
#pragma once

#include <vector>

#include "engine/scene/CompositeObject.h"
#include "framework/panel/UserListBlock.h"

class CanvasObject;
class ListScrollBar;

class UserListBar : public CompositeObject {
public:
    static constexpr int kHorizontalStep = 10;

    UserListBar() = default;
    ~UserListBar() override = default;

    // The name "UserListBar", then Create.
    int OnCreate() override;
    int OnEvent(EventRecord* record) override;

    // The parts; nothing without the row picture.
    virtual void Create();
    virtual void Layout();
    // No columns: the side panel gives them again.
    virtual void ClearColumns();
    // Appends the column; the number of columns.
    virtual int AddColumnRecord(const UserListColumn& column);
    virtual int AddColumn(int kind, int width, const char* title);
    // The rows again from the seats and the lookers-on, padded with empty rows.
    virtual void Refresh();
    virtual void DrawHeader();
    virtual UserListBlock* GetBlock();
    // Occupied seats plus lookers-on, but at least the seat count + 3.
    virtual int GetRowCount();
    virtual void ScrollLeft();
    virtual void ScrollRight();
    virtual void ScrollUp();
    virtual void ScrollDown();
    // Moves the rows (and, sideways, the header) to the payload's position.
    virtual void OnScroll(const double* payload, bool vertical);

    const std::vector<UserListColumn>& GetColumns() const { return columns_; }
    // The width the rows are drawn across: the columns' total, or the visible width when wider.
    int GetContentWidth() const { return contentWidth_; }
    CanvasObject* GetHeader();
    CanvasObject* GetFiller();
    CanvasObject* GetCorner();
    ListScrollBar* GetHorizontalBar();
    ListScrollBar* GetVerticalBar();

private:
    int ColumnsWidth() const;
    int HeaderHeight();
    int VisibleWidth();
    int VisibleHeight();
    // Sets the bar's range at its position (kept within the new range) and tells the bar.
    static void SetRangeKeeping(ListScrollBar* bar, double page, double total);
    void Step(ListScrollBar* bar, double delta, double page);
    ListScrollBar* MakeScrollBar(bool vertical);
    CanvasObject* MakePart(int w, int h, double depth);

    std::vector<UserListColumn> columns_;
    int contentWidth_ = 0;
    int blockId_ = 0;
    int headerId_ = 0;
    int fillerId_ = 0;
    int cornerId_ = 0;
    int horizontalId_ = 0;
    int verticalId_ = 0;
};
