// CMrVtBars: the side panel of this game: the framework's panel with the input bar as wide as the
// panel (its background too) and the game's own nine quick-chat phrases.
// User-interface thread.
#pragma once

#include "framework/panel/SubSystem.h"

class CMrVtBars : public SubSystem {
public:
    CMrVtBars() = default;
    ~CMrVtBars() override = default;

    void AddQuickChatPhrases() override;

protected:
    void LayoutInputBar(const RECT& rect) override;
};
