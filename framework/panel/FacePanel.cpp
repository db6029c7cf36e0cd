/*
 * Shows a paged grid of emoticons, with an animated preview of the one under the mouse, and passes
 * a clicked one on to another object. Create makes the canvas and buttons and stores the cell
 * size, AddEntry fills the list, and SetGrid counts the pages and draws the first; they are needed
 * in that order. Mouse events arrive in OnEvent, are made relative to the panel and turned into a
 * cell by CellAt. That cell plus the page's offset is the index into entries_ which drawing,
 * hovering and choosing share.
 */
#include "framework/panel/FacePanel.h"

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/core/InputState.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr char kPanelName[] = "SubSystem";
constexpr COLORREF kWhite = 0xFFFFFF;
constexpr COLORREF kHighlightColour = 0xFF0000;
constexpr COLORREF kGridLineColour = 0xE1E1E1;
constexpr COLORREF kCodeColour = 0xFF0000;
// The highlight and the preview follow the grid; the buttons too, but keep their own size.
constexpr int kHighlightLink = 0x3C0AB;
constexpr int kButtonLink = 0x1BC0AB;
constexpr int kPreviewLink = 0x13C0AB;
// Offsets added to the grid's depth, a larger one lying further in front: the highlight stays
// below the page buttons, the preview covers both, and the sprite lies on the preview.
constexpr double kHighlightDepth = 0.001;
constexpr double kHoverDepth = 0.1;
constexpr double kButtonDepth = 0.2;
constexpr double kPreviewDepth = 0.25;
constexpr double kSpriteDepth = 0.3;

// Still picture of an entry for the grid; the preview takes the one under the other prefix, so
// each entry needs both images under the same name.
std::string Small(const std::string& name)
{
    return kEmoticonSmallPrefix + name;
}

std::string Animated(const std::string& name)
{
    return kEmoticonPrefix + name;
}

} // namespace

CanvasObject* FacePanel::GetGrid()
{
    return FindPart<CanvasObject>(*this, gridId_);
}

CanvasObject* FacePanel::GetHighlight()
{
    return FindPart<CanvasObject>(*this, highlightId_);
}

CanvasObject* FacePanel::GetPreview()
{
    return FindPart<CanvasObject>(*this, previewId_);
}

SpriteObject* FacePanel::GetPreviewSprite()
{
    return FindPart<SpriteObject>(*this, spriteId_);
}

ButtonObject* FacePanel::GetPreviousButton()
{
    return FindPart<ButtonObject>(*this, previousId_);
}

ButtonObject* FacePanel::GetNextButton()
{
    return FindPart<ButtonObject>(*this, nextId_);
}

ButtonObject* FacePanel::MakePageButton(CanvasObject& grid, const char* image, int code)
{
    auto owned = std::make_unique<ButtonObject>();
    ButtonObject* button = owned.get();
    AddObject(std::move(owned));
    if (!button->IsRegistered()) {
        return nullptr;
    }
    ImageView view;
    GetImage(&view, image, 0);
    // The record is addressed to this panel, so a click comes back to OnEvent as a page code.
    const EventRecord notify{GetId(), code, 0, 0};
    button->Create(&view, &notify, 0, 4);
    PlaceAt(button, grid.GetZ() + kButtonDepth);
    // The whole button box reacts, not only its opaque pixels.
    button->RemoveFlags(ObjectFlags::kPixelHitTest);
    grid.AddChild(button, kButtonLink);
    return button;
}

void FacePanel::Create(int columns, int rows, int cell, int gap)
{
    if (columns == 0 || rows == 0) {
        return;
    }
    // The gap counts on both sides of a cell: cell 24 and gap 2 give a pitch of 28, so 10 columns
    // and 5 rows make a 280 x 140 canvas.
    const int pitch = cell + 2 * gap;
    CanvasObject* grid = CreateCanvas(columns * pitch, rows * pitch, kWhite);
    if (grid == nullptr) {
        return;
    }
    gridId_ = grid->GetId();
    if (CanvasObject* highlight = CreateCanvas(pitch, pitch, CanvasObject::kColourKey)) {
        highlightId_ = highlight->GetId();
        highlight->DrawBorder(kHighlightColour, 1);
        PlaceAt(highlight, grid->GetZ() + kHighlightDepth);
        grid->AddChild(highlight, kHighlightLink);
        // Stays hidden until OnHover finds an emoticon under the mouse.
        highlight->Hide();
    }
    previousId_ = PartId(MakePageButton(*grid, kBtnFacePrevPage, kPreviousPage));
    nextId_ = PartId(MakePageButton(*grid, kBtnFaceNextPage, kNextPage));
    SetMainElement(grid, LinkFlags::kDecoration);
    SetTopmost();
    // OnEvent has a case for each of these except mouse enter, which goes on to the base class.
    for (const int code : {VELORIN_EVENT_MOUSE_MOVE, VELORIN_EVENT_MOUSE_ENTER, VELORIN_EVENT_MOUSE_LEAVE,
                           VELORIN_EVENT_LBUTTON_DOWN, VELORIN_EVENT_RBUTTON_DOWN}) {
        SubscribeSelf(code);
    }
    columns_ = columns;
    rows_ = rows;
    cell_ = cell;
    gap_ = gap;
    // Same limit as in SetGrid: two cells are taken by the page buttons, so a smaller grid could
    // show no emoticon.
    if (columns * rows < 3) {
        pageCount_ = 0;
        Hide();
        Invalidate();
    }
}

void FacePanel::AddEntry(const char* name, const char* code, int value)
{
    // Null texts become empty ones. Nothing is redrawn here; a new entry appears with the next
    // DrawPage.
    entries_.push_back(Entry{name != nullptr ? name : "", code != nullptr ? code : "", value});
}

void FacePanel::SetGrid(int columns, int rows)
{
    CanvasObject* grid = GetGrid();
    // The pitch rests on the cell and gap that Create stored, which is why Create must come first.
    const int pitch = GetPitch();
    if (grid != nullptr && columns > 0 && rows > 0) {
        // The existing canvas object is given a new surface on the same renderer, so gridId_ and
        // the parts linked to the grid are not set up again.
        grid->Create(columns * pitch, rows * pitch, kWhite, grid->GetRenderer());
        SetSize(columns * pitch, rows * pitch);
        Invalidate();
    }
    columns_ = columns;
    rows_ = rows;
    // Fewer than three cells leave no room for an emoticon beside the two buttons: a page would
    // hold none (or fewer), and the page count could not be counted.
    if (columns * rows < 3) {
        pageCount_ = 0;
        Hide();
        return;
    }
    page_ = 0;
    // GetCapacity is the divisor, so this must stay behind the check for three cells. With a
    // capacity of 48, 100 entries give 100 / 48 + 1 = 3 pages.
    pageCount_ = static_cast<int>(entries_.size()) / GetCapacity() + 1;
    DrawPage();
}

void FacePanel::DrawPage()
{
    CanvasObject* grid = GetGrid();
    const int capacity = GetCapacity();
    if (grid == nullptr || capacity < 1) {
        return;
    }
    const int pitch = GetPitch();
    const int width = columns_ * pitch;
    const int height = rows_ * pitch;
    grid->Clear();
    grid->SetTextColour(kGridLineColour, 1.0);
    for (int k = 1; k < columns_; ++k) {
        grid->DrawLine(k * pitch, 0, k * pitch, height);
    }
    for (int k = 1; k < rows_; ++k) {
        grid->DrawLine(0, k * pitch, width, k * pitch);
    }
    // Counted again because entries may have been added since SetGrid; the next button's state
    // below depends on it.
    pageCount_ = static_cast<int>(entries_.size()) / capacity + 1;
    const int left = static_cast<int>(GetLeft());
    const int top = static_cast<int>(GetTop());
    for (int k = 0; k < columns_ * rows_; ++k) {
        const int i = k % columns_;
        const int j = k / columns_;
        // With a capacity of 48, cell 5 on page 2 shows entry 101. On the last page the index can
        // run past the list, which IsEntry catches.
        const int entry = capacity * page_ + k;
        if (k < capacity && IsEntry(entry)) {
            ImageView picture;
            GetImage(&picture, Small(entries_[static_cast<std::size_t>(entry)].name).c_str(), 0);
            // An image without height is not drawn, so its cell stays blank but can still be
            // hovered and chosen.
            if (picture.height > 0) {
                grid->DrawImage(&picture, gap_ + i * pitch, gap_ + j * pitch, cell_, cell_, 0, 0, 1.0);
            }
            continue;
        }
        // The two cells after the emoticons hold the buttons: with a capacity of 48 in a 10 x 5
        // grid, cells 48 and 49 at the end of the bottom row. They keep that place on a page that
        // is not full.
        ButtonObject* button = k == capacity ? GetPreviousButton() : (k == capacity + 1 ? GetNextButton() : nullptr);
        if (button == nullptr) {
            continue;
        }
        button->SetPos(left + gap_ + i * pitch + pitch / 2, top + gap_ + j * pitch + pitch / 2);
        // Previous is disabled on the first page and next on the last, so a single page disables
        // both.
        button->EnableAndNotify(k == capacity ? page_ != 0 : page_ != pageCount_ - 1);
        button->Invalidate();
    }
    // Drawn last, so that the black frame lies over the ends of the grid lines.
    grid->DrawBorder(0, 1);
    grid->Invalidate();
}

int FacePanel::CellAt(int x, int y) const
{
    // Takes panel-relative pixels and numbers cells row by row: with a pitch of 28 and 10 columns,
    // (60, 30) is column 2 of row 1, cell 12. Outside the grid, or before a cell size is set, the
    // result is -1.
    const int pitch = GetPitch();
    if (pitch < 1 || x < 0 || y < 0 || x >= columns_ * pitch || y >= rows_ * pitch) {
        return -1;
    }
    return x / pitch + columns_ * (y / pitch);
}

void FacePanel::EndPreviewAnimation()
{
    if (spriteId_ != 0) {
        EndObjectTasks(spriteId_);
    }
}

void FacePanel::ShowPreview(const Entry& entry, int column, int row)
{
    CanvasObject* grid = GetGrid();
    if (grid == nullptr) {
        return;
    }
    const int pitch = GetPitch();
    ImageView picture;
    GetImage(&picture, Animated(entry.name).c_str(), 0);
    CanvasObject* preview = GetPreview();
    SpriteObject* sprite = GetPreviewSprite();
    // The preview and its sprite are made at the first hover and reused later, when only the image
    // changes. If the sprite could not be made, the preview still shows the code text.
    if (preview == nullptr) {
        preview = CreateCanvas(kPreviewSide, kPreviewSide, kWhite);
        if (preview == nullptr) {
            return;
        }
        previewId_ = preview->GetId();
        PlaceAt(preview, grid->GetZ() + kPreviewDepth);
        grid->AddChild(preview, kPreviewLink);
        sprite = CreateSprite(&picture);
        if (sprite != nullptr) {
            spriteId_ = sprite->GetId();
            PlaceAt(sprite, grid->GetZ() + kSpriteDepth);
            preview->AddChild(sprite, LinkFlags::kDecoration);
        }
    } else if (sprite != nullptr) {
        sprite->SetImage(&picture, true);
    }
    preview->Clear();
    preview->SetFont(12, 400, kSongTi);
    preview->SetTextColour(kCodeColour, 1.0);
    preview->DrawText(2, 2, entry.code.c_str());
    preview->DrawBorder(0, 1);
    // The preview starts near the upper left and moves to the right edge when the mouse is in
    // columns 0 to 2. In a grid of one or two columns there is no room sideways, so it moves to
    // the bottom for the top two rows instead.
    double x = GetLeft() + pitch / 2;
    double y = GetTop() + pitch;
    if (columns_ > 2) {
        if (column < 3) {
            x = GetRight() - pitch / 2;
        }
    } else if (row <= 1) {
        y = GetBottom() - pitch;
    }
    preview->SetPos(x, y);
    if (sprite != nullptr) {
        // The size is set on each hover, after SetImage, so that every emoticon fills the same
        // square whatever its image measures.
        sprite->SetSize(kPreviewPicture, kPreviewPicture);
        sprite->SetPos(x, y);
    }
    preview->Show();
    preview->Invalidate();
    // The task of the previous hover ends before a new one is added; otherwise two would drive the
    // same sprite.
    EndPreviewAnimation();
    if (sprite != nullptr) {
        AddFrameTask(sprite, 0, -1, 0, 0, nullptr);
    }
}

void FacePanel::OnHover(int x, int y)
{
    const int cell = CellAt(x, y);
    if (cell < 0) {
        return;
    }
    const int entry = GetCapacity() * page_ + cell;
    // Mouse moves within one cell stop here, so the animation is not restarted at each pixel. The
    // page is part of the index, so after a page turn the same cell counts as new.
    if (entry == hovered_) {
        return;
    }
    hovered_ = entry;
    const int pitch = GetPitch();
    const int column = cell % columns_;
    const int row = cell / columns_;
    CanvasObject* highlight = GetHighlight();
    if (highlight != nullptr) {
        highlight->SetPos(GetLeft() + column * pitch + pitch / 2, GetTop() + row * pitch + pitch / 2);
    }
    // Button cells and cells past the last entry fail this test and take the path below, which
    // hides highlight and preview.
    if (cell < GetCapacity() && IsEntry(entry)) {
        if (highlight != nullptr) {
            if (CanvasObject* grid = GetGrid()) {
                PlaceAt(highlight, grid->GetZ() + kHoverDepth);
            }
            highlight->Show();
            highlight->Invalidate();
        }
        ShowPreview(entries_[static_cast<std::size_t>(entry)], column, row);
        return;
    }
    if (highlight != nullptr) {
        highlight->Hide();
        highlight->Invalidate();
    }
    EndPreviewAnimation();
    if (CanvasObject* preview = GetPreview()) {
        preview->Hide();
        preview->Invalidate();
    }
}

void FacePanel::Choose(int x, int y, int code)
{
    const int cell = CellAt(x, y);
    const int entry = GetCapacity() * page_ + cell;
    // The index above is computed even for cell -1, and is only used once this test has passed.
    if (cell < 0 || cell >= GetCapacity() || !IsEntry(entry)) {
        return;
    }
    BaseObject* panel = FindObject(kPanelName);
    if (panel != nullptr) {
        const Entry& chosen = entries_[static_cast<std::size_t>(entry)];
        // The record points at this local array and at the entry's own string, so the receiver
        // must read or copy both within OnEvent.
        int pair[2] = {entry, chosen.value};
        EventRecord record{0, code, ToEventParam(chosen.code.c_str()), ToEventParam(pair)};
        panel->OnEvent(&record);
    }
    // The panel's handling may have taken the focus, and the chat box may have hidden us.
    if (CanvasObject* highlight = GetHighlight()) {
        highlight->Hide();
        highlight->Invalidate();
    }
    // The grid is hidden after a valid choice even when no receiving object was found.
    if (CanvasObject* grid = GetGrid()) {
        grid->Hide();
        grid->Invalidate();
    }
}

void FacePanel::OnLeftClick(int x, int y)
{
    Choose(x, y, kLeftChoice);
}

void FacePanel::OnRightClick(int x, int y)
{
    Choose(x, y, kRightChoice);
}

void FacePanel::Hide()
{
    // Ends the sprite's task first, so that no animation runs on behind a hidden panel.
    EndPreviewAnimation();
    CompositeObject::Hide();
}

int FacePanel::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    // The page buttons' records carry 0 here, so there is no input state and the position becomes
    // -1, which CellAt rejects.
    const auto* input = EventParamAs<const InputState>(record->param2);
    const int x = input != nullptr ? static_cast<int>(input->x - GetLeft()) : -1;
    const int y = input != nullptr ? static_cast<int>(input->y - GetTop()) : -1;
    switch (record->code) {
    case VELORIN_EVENT_MOUSE_LEAVE:
        if (CanvasObject* highlight = GetHighlight()) {
            highlight->Hide();
            highlight->Invalidate();
        }
        return 1;
    case VELORIN_EVENT_MOUSE_MOVE:
        OnHover(x, y);
        return 1;
    case VELORIN_EVENT_LBUTTON_DOWN:
        OnLeftClick(x, y);
        return 1;
    case VELORIN_EVENT_RBUTTON_DOWN:
        OnRightClick(x, y);
        return 1;
    case kPreviousPage:
        page_ = page_ - 1 > 0 ? page_ - 1 : 0;
        DrawPage();
        return 1;
    case kNextPage:
        // Stops at the last page: with 3 pages, page 1 goes to 2 and page 2 stays. A page count of
        // 0 would give -1, which the next test raises to 0.
        page_ = page_ + 1 < pageCount_ - 1 ? page_ + 1 : pageCount_ - 1;
        if (page_ < 0) {
            page_ = 0;
        }
        DrawPage();
        return 1;
    default:
        return CompositeObject::OnEvent(record);
    }
}
