/*
 * Keeps a popup menu's items by id and redraws its background around them. AddItem registers and
 * links a button, records its id and calls Layout, which sizes the canvas to the item count and
 * stacks the items on it. Item lookups go through PhraseItems, which resolves the stored ids
 * afresh. Create has to run first, as it sets the item size and the canvas that Layout needs.
 */
#include "game/CMrVtVoiceMenu.h"

#include <cmath>
#include <cstring>

#include "engine/controls/ControlHelpers.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectTypes.h"
#include "game/CMrVtVoiceMenuItem.h"
#include "game/GameResourceNames.h"

namespace {

// Items follow the menu in place, depth, visibility and redraws; owned, so that they go with it.
constexpr int kItemLink = 0x198028 | LinkFlags::kOwned;
constexpr COLORREF kItemFace = 0xFFFFFF;
constexpr int kTopHeight = 53;
constexpr int kBottomAt = 43;    // the bottom piece starts at n x h + 43
constexpr int kExtraHeight = 62; // the pieces around the items
constexpr int kItemsLeft = 14;
constexpr int kItemsTop = 47;

} // namespace

void CMrVtVoiceMenu::Create(int itemWidth, int itemHeight, int fontSize, COLORREF colourKey)
{
    itemWidth_ = itemWidth;
    itemHeight_ = itemHeight;
    fontSize_ = fontSize;
    CanvasObject* canvas = CreateCanvas(itemWidth, itemHeight, colourKey);
    if (canvas == nullptr) {
        return;
    }
    SetMainElement(canvas, LinkFlags::kDecoration);
    SetTopmost();
}

std::unique_ptr<LinkButtonObject> CMrVtVoiceMenu::NewItem()
{
    return std::make_unique<CMrVtVoiceMenuItem>();
}

LinkButtonObject* CMrVtVoiceMenu::AddItem(const char* text, const EventRecord* notify, COLORREF textColour)
{
    std::unique_ptr<LinkButtonObject> owned = NewItem();
    // The raw pointer is taken before the move, which leaves owned empty.
    LinkButtonObject* item = owned.get();
    AddObject(std::move(owned));
    if (!item->IsRegistered()) {
        return nullptr;
    }
    item->Create(text, itemWidth_, itemHeight_, fontSize_, kItemFace, 0, notify);
    item->SetZ(GetZ() + 0.01);
    item->SetTextColour(textColour);
    AddChild(item, kItemLink);
    if (IsShown() != 0) {
        item->Show();
    }
    // The new id is not in itemIds_ yet, so back() is the item before it; storing the id first
    // would make the item its own next.
    std::vector<CMrVtVoiceMenuItem*> items = PhraseItems();
    if (!items.empty()) {
        items.back()->SetNext(item);
    }
    itemIds_.push_back(item->GetId());
    Layout();
    return item;
}

// Ids that no longer resolve are dropped here, so an index counts only the items still there: with
// ids 7, 8 and 9 and 8 gone, index 1 is 9.
std::vector<CMrVtVoiceMenuItem*> CMrVtVoiceMenu::PhraseItems()
{
    std::vector<CMrVtVoiceMenuItem*> items;
    std::vector<int> kept;
    for (const int id : itemIds_) {
        if (auto* item = FindPart<CMrVtVoiceMenuItem>(*this, id)) {
            items.push_back(item);
            kept.push_back(id);
        }
    }
    itemIds_ = std::move(kept);
    return items;
}

LinkButtonObject* CMrVtVoiceMenu::GetItem(int index)
{
    const std::vector<CMrVtVoiceMenuItem*> items = PhraseItems();
    return index >= 0 && static_cast<std::size_t>(index) < items.size() ? items[index] : nullptr;
}

LinkButtonObject* CMrVtVoiceMenu::FindItem(const char* text)
{
    for (CMrVtVoiceMenuItem* item : PhraseItems()) {
        if (text != nullptr && item->GetCaption() == text) {
            return item;
        }
    }
    return nullptr;
}

void CMrVtVoiceMenu::Layout()
{
    const std::vector<CMrVtVoiceMenuItem*> items = PhraseItems();
    auto* canvas = dynamic_cast<CanvasObject*>(GetMainElement());
    if (items.empty()) {
        Hide();
        return;
    }
    if (canvas == nullptr) {
        return;
    }
    // Eleven items 20 high give a list of 220 and a canvas of 200 x 282. The middle piece then
    // covers 53 to 263, which is where the bottom piece starts (220 + 43).
    const int n = static_cast<int>(items.size());
    const int listHeight = n * itemHeight_;
    canvas->Resample(kWidth, listHeight + kExtraHeight);
    canvas->SetSize(kWidth, listHeight + kExtraHeight);
    canvas->Clear();
    ImageView piece;
    GetImage(&piece, kVoiceBox1, 0);
    canvas->DrawImage(&piece, 0, 0, -1, -1, 0, 0, 1.0);
    GetImage(&piece, kVoiceBox2, 0);
    if (listHeight - 10 > 0) {
        canvas->DrawImage(&piece, 0, kTopHeight, kWidth, listHeight - 10, 0, 0, 1.0);
    }
    GetImage(&piece, kVoiceBox3, 0);
    canvas->DrawImage(&piece, 0, listHeight + kBottomAt, -1, -1, 0, 0, 1.0);
    // Half an item is added because positions are centres: for 173 x 20 items the first stands 101
    // right of and 57 below the menu's corner, each further one 20 lower.
    const double x = GetLeft() + (itemWidth_ + 1) / 2 + kItemsLeft;
    double y = GetTop() + (itemHeight_ + 1) / 2 + kItemsTop;
    for (CMrVtVoiceMenuItem* item : items) {
        item->SetPos(x, y);
        item->Invalidate();
        y += itemHeight_;
    }
}
