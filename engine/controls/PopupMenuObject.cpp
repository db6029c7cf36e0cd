#include "engine/controls/PopupMenuObject.h"

#include <cmath>
#include <cstring>
#include <memory>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/LinkButtonObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"

namespace {

// Items follow the menu in place, depth, visibility and redraws, and are owned by it: the design's
// link without ownership left every item registered, and drawn, after the menu was deleted.
constexpr int kItemLink = 0x198020 | LinkFlags::kOwned;
constexpr COLORREF kItemBackground = 0xFFFFFF;

} // namespace

CanvasObject* PopupMenuObject::GetBackground()
{
    return dynamic_cast<CanvasObject*>(GetMainElement());
}

void PopupMenuObject::Create(int itemWidth, int itemHeight, int fontSize, COLORREF background)
{
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    fontSize_ = fontSize;
    CanvasObject* bg = CreateCanvas(itemWidth, itemHeight, background);
    if (bg == nullptr) {
        return;
    }
    SetMainElement(bg, LinkFlags::kDecoration);
    SetFocusable(true);
    SubscribeTo(VELORIN_EVENT_FOCUS_LOST, GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0);
    // Through the composite the background becomes topmost, and so every item linked to it later.
    SetTopmost();
}

std::vector<LinkButtonObject*> PopupMenuObject::Items()
{
    std::vector<LinkButtonObject*> items;
    std::vector<int> kept;
    for (const int id : itemIds_) {
        if (auto* item = FindPart<LinkButtonObject>(*this, id)) {
            items.push_back(item);
            kept.push_back(id);
        }
    }
    if (kept.size() != itemIds_.size()) {
        // Someone took items away: the chain closes over the gaps.
        itemIds_ = std::move(kept);
        for (std::size_t i = 0; i < items.size(); ++i) {
            items[i]->SetNext(i + 1 < items.size() ? items[i + 1] : nullptr);
        }
    }
    return items;
}

std::unique_ptr<LinkButtonObject> PopupMenuObject::NewItem()
{
    return std::make_unique<LinkButtonObject>();
}

LinkButtonObject* PopupMenuObject::AddItem(const char* text, const EventRecord* notify, COLORREF textColour)
{
    std::unique_ptr<LinkButtonObject> owned = NewItem();
    LinkButtonObject* item = owned.get();
    AddObject(std::move(owned));
    if (!item->IsRegistered()) {
        return nullptr;
    }
    item->Create(text, itemWidth_, itemHeight_, fontSize_, kItemBackground, 0, notify);
    item->SetZ(GetZ() + 0.01);
    item->SetTextColour(textColour);
    AddChild(item, kItemLink);
    // The link shows it with the menu from now on; an item added to a shown menu shows now.
    if (IsShown() != 0) {
        item->Show();
    }
    const std::vector<LinkButtonObject*> items = Items();
    if (!items.empty()) {
        items.back()->SetNext(item);
    }
    itemIds_.push_back(item->GetId());
    Layout();
    return item;
}

void PopupMenuObject::EnableItemsFor(int target, int code, bool enable)
{
    for (LinkButtonObject* item : Items()) {
        const EventRecord* click = item->FindSubscription(VELORIN_EVENT_CLICK);
        if (click != nullptr && click->target == target && click->code == code) {
            item->EnableAndNotify(enable);
        }
    }
}

void PopupMenuObject::Layout()
{
    const std::vector<LinkButtonObject*> items = Items();
    CanvasObject* bg = GetBackground();
    if (items.empty() || bg == nullptr) {
        Hide();
        return;
    }
    const int n = static_cast<int>(items.size());
    const int width = itemWidth_ + 2 * margin_;
    const int height = itemHeight_ * n + 2 * margin_;
    // Drawn anew: the old picture need not be scaled into the new size.
    bg->ResizeCleared(width, height);
    bg->SetSize(width, height); // about the background's centre
    bg->DrawBorder(0, 1);
    const int x = static_cast<int>(std::trunc(bg->GetLeft() + (itemWidth_ + 1) / 2 + margin_));
    int y = static_cast<int>(std::trunc(bg->GetTop() + (itemHeight_ + 1) / 2 + margin_));
    for (LinkButtonObject* item : items) {
        item->SetPos(x, y);
        item->Invalidate();
        y += itemHeight_;
    }
}

LinkButtonObject* PopupMenuObject::GetItem(int index)
{
    const std::vector<LinkButtonObject*> items = Items();
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[static_cast<std::size_t>(index)]
                                                                        : nullptr;
}

LinkButtonObject* PopupMenuObject::FindItem(const char* text)
{
    if (text == nullptr) {
        return nullptr;
    }
    for (LinkButtonObject* item : Items()) {
        if (std::strcmp(item->GetText().c_str(), text) == 0) {
            return item;
        }
    }
    return nullptr;
}
