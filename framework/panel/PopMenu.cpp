/*
 * Extends the engine's popup menu with rows that carry their own colours, separators and indents.
 * NewItem supplies the row type, and the base class creates and stores the rows through it.
 * Changes to the look of all rows go through ForEachRow, which also redraws them. They reach only
 * the rows present at that moment, so they belong after the rows have been added.
 */
#include "framework/panel/PopMenu.h"

#include "engine/scene/CanvasObject.h"
#include "framework/panel/PopMenuItem.h"

// The static_casts to PopMenuItem throughout this class rely on each row being made here.
std::unique_ptr<LinkButtonObject> PopMenu::NewItem()
{
    return std::make_unique<PopMenuItem>();
}

void PopMenu::Create(int itemWidth, int itemHeight, int fontSize, COLORREF background)
{
    itemWidth_ = itemWidth;
    fontSize_ = fontSize;
    PopupMenuObject::Create(itemWidth, itemHeight, fontSize, background);
}

std::vector<PopMenuItem*> PopMenu::Rows()
{
    std::vector<PopMenuItem*> rows;
    for (LinkButtonObject* item : Items()) {
        rows.push_back(static_cast<PopMenuItem*>(item));
    }
    return rows;
}

PopMenuItem* PopMenu::AddItem(const char* text, const EventRecord* notify, COLORREF captionColour, int reserved,
                              bool bold)
{
    (void)reserved;
    auto* item = static_cast<PopMenuItem*>(PopupMenuObject::AddItem(text, notify, captionColour));
    if (item == nullptr) {
        return nullptr;
    }
    // SetBold only stores the flag, so the row has to be drawn again to show it.
    item->SetBold(bold);
    item->DrawState(TextButtonObject::kStateNormal);
    return item;
}

void PopMenu::AddSeparator()
{
    const std::vector<PopMenuItem*> rows = Rows();
    if (!rows.empty()) {
        rows.back()->SetSeparator(true);
    }
}

void PopMenu::EnableItemsFor(int target, int code, bool enable)
{
    for (PopMenuItem* row : Rows()) {
        const EventRecord& notify = row->GetNotifyRecord();
        if (notify.target == target && notify.code == code) {
            row->EnableAndNotify(enable);
        }
    }
}

void PopMenu::Layout()
{
    // The border goes on after the base's layout, so that it lies on the background as just laid
    // out. Colour 0 counts as not set and leaves the base's border alone, so black cannot be
    // chosen here.
    PopupMenuObject::Layout();
    CanvasObject* bg = GetBackground();
    if (bg != nullptr && borderColour_ != 0) {
        bg->DrawBorder(borderColour_, 1);
        bg->Invalidate();
    }
}

PopMenuItem* PopMenu::GetItem(int index)
{
    return static_cast<PopMenuItem*>(PopupMenuObject::GetItem(index));
}

PopMenuItem* PopMenu::FindItem(const char* text)
{
    return static_cast<PopMenuItem*>(PopupMenuObject::FindItem(text));
}

// The row setters for colours, margins and indent only store values; the redraw here makes them
// visible. It picks the normal or the disabled look, so a disabled row stays dimmed.
template <class Change> void PopMenu::ForEachRow(const Change& change)
{
    for (PopMenuItem* row : Rows()) {
        change(*row);
        row->DrawState(row->IsEnabled() ? TextButtonObject::kStateNormal : TextButtonObject::kStateDisabled);
    }
}

void PopMenu::SetItemBackColours(COLORREF normal, COLORREF hover, COLORREF pressed)
{
    ForEachRow([&](PopMenuItem& row) { row.SetBackColours(normal, hover, pressed); });
}

void PopMenu::SetBorderColour(COLORREF colour)
{
    borderColour_ = colour;
    if (CanvasObject* bg = GetBackground()) {
        bg->DrawBorder(colour, 1);
        bg->Invalidate();
    }
}

void PopMenu::SetItemSeparatorColours(COLORREF dark, COLORREF light)
{
    ForEachRow([&](PopMenuItem& row) { row.SetSeparatorColours(dark, light); });
}

void PopMenu::SetItemSeparatorMargins(int pixels)
{
    ForEachRow([&](PopMenuItem& row) { row.SetSeparatorMargin(pixels); });
}

void PopMenu::CentreCaptions()
{
    ForEachRow([&](PopMenuItem& row) {
        const int bytes = static_cast<int>(row.GetText().size());
        // A caption byte counts as half the font size, a two-byte Chinese character as the whole.
        // In a row 120 wide, 8 bytes at size 12 take 48 pixels, so the indent is 36. A caption as
        // wide as the row gives 0, which SetTextIndent ignores, keeping the earlier indent.
        row.SetTextIndent((itemWidth_ - fontSize_ * bytes / 2) / 2);
    });
}
