// A vertical list of link buttons on a framed background, drawn in front of everything that is
// not topmost. The owner adds items, each with its text, its notify record and its text colour;
// the menu lays them out one below the other and grows its background about its centre to fit.
// A click on an item sends the item's record. The menu hides when it loses the keyboard focus
// (the owner shows it and gives it the focus). The items are the menu's: they go with it.
// User-interface thread.
#pragma once

#include <memory>
#include <vector>

#include "engine/scene/CompositeObject.h"

class CanvasObject;
class LinkButtonObject;

class PopupMenuObject : public CompositeObject {
public:
    static constexpr int kDefaultFontSize = 12;
    static constexpr int kMargin = 2;

    PopupMenuObject() = default;
    ~PopupMenuObject() override = default;

    // Makes the background, focusable, hidden by a loss of focus, topmost. Call once, after
    // registering.
    virtual void Create(int itemWidth, int itemHeight, int fontSize, COLORREF background);
    // A new item at the end, on a white face with the menu's font size; the menu is laid out again.
    // An item added to a shown menu shows. The item.
    virtual LinkButtonObject* AddItem(const char* text, const EventRecord* notify, COLORREF textColour);
    // Enables or disables (with its look) every item whose own first click subscription has that
    // target and code; items that only carry their notify record are not matched.
    virtual void EnableItemsFor(int target, int code, bool enable);
    // Items one below the other from the background's top; a menu without items hides.
    virtual void Layout();
    // Counting from 0 in the order of adding; null past the end.
    virtual LinkButtonObject* GetItem(int index);
    // The first item whose text is exactly text; null for none.
    virtual LinkButtonObject* FindItem(const char* text);

    CanvasObject* GetBackground();
    // The items still there, in order.
    std::vector<LinkButtonObject*> Items();

protected:
    // A new item, not yet registered, for AddItem to register, make and link; a menu whose rows
    // draw themselves otherwise gives its own kind.
    virtual std::unique_ptr<LinkButtonObject> NewItem();

private:
    int itemWidth_ = 0;
    int itemHeight_ = 0;
    int fontSize_ = kDefaultFontSize;
    int margin_ = kMargin;
    std::vector<int> itemIds_; // in the order of adding; an item deleted by someone else drops out
};
