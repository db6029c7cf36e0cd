// DropList: the engine's popup menu as the list of earlier values under a ComboInput, from which a
// value can also be taken away again by its text.
// User-interface thread.
#pragma once

#include "engine/controls/PopupMenuObject.h"

class DropList : public PopupMenuObject {
public:
    DropList() = default;
    ~DropList() override = default;

    // Deletes the first item whose caption is the text, byte for byte; the list is laid out again
    // in every case.
    virtual void RemoveItem(const char* text);
};
