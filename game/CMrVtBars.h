// CMrVtBars: the side panel of this game: the framework's panel with the input bar as wide as the
// panel (its background too) and the game's own nine quick-chat phrases.
// User-interface thread.
#pragma once

#include <span>

#include "framework/panel/SubSystem.h"

class CMrVtBars : public SubSystem {
public:
    CMrVtBars() = default;
    ~CMrVtBars() override = default;

    // The game's quick-chat phrases, in the menu's order: the one list of this game.
    static std::span<const char* const> QuickChatPhrases();

    // Offers QuickChatPhrases in place of the framework's.
    void AddQuickChatPhrases() override;

protected:
    void LayoutInputBar(const RECT& rect) override;
};
