// FacePanel: the emoticon picker the chat box opens above the input bar. A grid of small pictures
// (the images "qvfs" + name) one page at a time, the two last cells holding the page buttons, a
// blue frame on the cell under the pointer and a bigger animated preview ("qvf" + name) with the
// emoticon's code. A left click hands the code to "SubSystem" as 80000073 (sent at once or added
// to the input box), a right click as 80000074 (always added to the input box); param2 points at
// {entry index, value}, valid during the call only. The code is "#" + the emoticon's name.
//
// A page holds columns x rows - 2 emoticons, row by row from the top left. A grid of fewer than
// three cells has no room for an emoticon and the buttons: the picker then stays hidden.
// User-interface thread.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/CompositeObject.h"

class ButtonObject;
class CanvasObject;
class SpriteObject;

class FacePanel : public CompositeObject {
public:
    static constexpr int kPreviousPage = 19840384;
    static constexpr int kNextPage = 19840385;
    static constexpr int kLeftChoice = 80000073;
    static constexpr int kRightChoice = 80000074;
    static constexpr int kPreviewSide = 64;
    static constexpr int kPreviewPicture = 48;

    struct Entry {
        std::string name;
        std::string code;
        int value = 0;
    };

    FacePanel() = default;
    ~FacePanel() override = default;

    // The preview's animation ends first.
    void Hide() override;
    int OnEvent(EventRecord* record) override;

    // The grid, the highlight and the page buttons; nothing for no columns or no rows.
    virtual void Create(int columns, int rows, int cell, int gap);
    // Appends an entry; nothing is redrawn.
    virtual void AddEntry(const char* name, const char* code, int value);
    virtual void DrawPage();
    // A new grid size; back to the first page.
    virtual void SetGrid(int columns, int rows);
    // Positions relative to the picker's top left corner.
    virtual void OnHover(int x, int y);
    virtual void OnLeftClick(int x, int y);
    virtual void OnRightClick(int x, int y);

    int GetPage() const { return page_; }
    int GetPageCount() const { return pageCount_; }
    int GetHovered() const { return hovered_; }
    // Emoticons a page holds.
    int GetCapacity() const { return columns_ * rows_ - 2; }
    int GetPitch() const { return cell_ + 2 * gap_; }
    const std::vector<Entry>& GetEntries() const { return entries_; }
    CanvasObject* GetGrid();
    CanvasObject* GetHighlight();
    CanvasObject* GetPreview();
    SpriteObject* GetPreviewSprite();
    ButtonObject* GetPreviousButton();
    ButtonObject* GetNextButton();

private:
    // The entry index of the cell under the point, and the cell; -1 for a point off the grid.
    int CellAt(int x, int y) const;
    bool IsEntry(int index) const { return index >= 0 && index < static_cast<int>(entries_.size()); }
    ButtonObject* MakePageButton(CanvasObject& grid, const char* image, int code);
    void ShowPreview(const Entry& entry, int column, int row);
    void Choose(int x, int y, int code);
    void EndPreviewAnimation();

    int gridId_ = 0;
    int highlightId_ = 0;
    int previousId_ = 0;
    int nextId_ = 0;
    int previewId_ = 0;
    int spriteId_ = 0;
    int page_ = 0;
    int pageCount_ = 0;
    int columns_ = 0;
    int rows_ = 0;
    int cell_ = 0;
    int gap_ = 0;
    int hovered_ = -1;
    std::vector<Entry> entries_;
};
