// PopMenu: the side panel's vertical menu (the user list's menu, the input bar's silver menu): the
// engine's popup menu with rows of its own kind, PopMenuItem, which may have an icon, a bold
// caption and a separator under them, and colours the menu sets for all its rows. As the engine's
// menu it lays its rows out one below the other on a background with a one-pixel border (of the
// menu's border colour), grows about its centre, hides without rows and when it loses the focus,
// and owns its rows.
// User-interface thread.
#pragma once

#include "engine/controls/PopupMenuObject.h"
#include "framework/panel/PopMenuItem.h"

class PopMenu : public PopupMenuObject {
public:
    PopMenu() = default;
    ~PopMenu() override = default;

    // The engine's, the sizes kept for centring the captions.
    void Create(int itemWidth, int itemHeight, int fontSize, COLORREF background) override;
    using PopupMenuObject::AddItem;
    // A new row at the end; the menu is laid out again. The row, or null.
    virtual PopMenuItem* AddItem(const char* text, const EventRecord* notify, COLORREF captionColour, int reserved,
                                 bool bold);
    // A separator under the last row; nothing without rows.
    virtual void AddSeparator();
    // Enables or disables (with its look) every row whose notify record has that target and code.
    void EnableItemsFor(int target, int code, bool enable) override;
    // The engine's layout, the border in the menu's colour.
    void Layout() override;
    PopMenuItem* GetItem(int index) override;
    // The first row whose caption is the text, byte for byte; null for none.
    PopMenuItem* FindItem(const char* text) override;
    // These apply to every row and redraw it.
    virtual void SetItemBackColours(COLORREF normal, COLORREF hover, COLORREF pressed);
    // The background's border; drawn again at once.
    virtual void SetBorderColour(COLORREF colour);
    virtual void SetItemSeparatorColours(COLORREF dark, COLORREF light);
    virtual void SetItemSeparatorMargins(int pixels);
    // Each caption centred in its row by the indent (width - font size x caption bytes / 2) / 2.
    virtual void CentreCaptions();

    // The rows still there, in order.
    std::vector<PopMenuItem*> Rows();

protected:
    std::unique_ptr<LinkButtonObject> NewItem() override;

private:
    // Each row changed, then drawn again as it stands.
    template <class Change> void ForEachRow(const Change& change);

    int itemWidth_ = 0;
    int fontSize_ = kDefaultFontSize;
    COLORREF borderColour_ = 0;
};
