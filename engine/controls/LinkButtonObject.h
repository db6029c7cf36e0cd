// A text button drawn as a link: its text in "宋体", bold and tinted blue with a coloured frame
// under the pointer, inverted while pressed, faded when disabled. The popup menu's items are link
// buttons, chained in the order the menu added them.
// User-interface thread.
#pragma once

#include "engine/controls/TextButtonObject.h"

class LinkButtonObject : public TextButtonObject {
public:
    LinkButtonObject() = default;
    ~LinkButtonObject() override = default;

    void DrawState(int state) override;

    // The next item of the chain it belongs to; null at its end or once that item is gone.
    LinkButtonObject* GetNext();
    void SetNext(LinkButtonObject* next);

private:
    int nextId_ = 0;
};
