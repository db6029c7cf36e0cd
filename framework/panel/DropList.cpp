#include "framework/panel/DropList.h"

#include "engine/controls/LinkButtonObject.h"

void DropList::RemoveItem(const char* text)
{
    if (LinkButtonObject* item = FindItem(text)) {
        RemoveChild(item->GetId());
        // At once, so that it leaves the menu's items before the layout below; an item deleted
        // inside its own handler is freed after that handler.
        DeleteObject(item, FALSE);
    }
    Layout();
}
