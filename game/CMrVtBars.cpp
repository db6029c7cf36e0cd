/*
 * Fills the input bar's quick-chat menu and fits the bar to the bottom edge of the panel. Both
 * steps look the bar up anew and do nothing while there is none.
 */
#include "game/CMrVtBars.h"

#include "framework/panel/InputBar.h"
#include "framework/panel/QuickChatPhrases.h"

namespace {

// 呜呜呜~~~你们都欺负我!
constexpr char kBulliedSobbing[] = "\xCE\xD8\xCE\xD8\xCE\xD8~~~\xC4\xE3\xC3\xC7\xB6\xBC\xC6\xDB\xB8\xBA\xCE\xD2!";

// The game's quick-chat menu, in its order: eight of the framework's texts and one of its own.
constexpr const char* kPhrases[] = {kQuickChatHurryUp,  kQuickChatGoEasy, kQuickChatMisplay,
                                    kQuickChatStay,     kBulliedSobbing,  kQuickChatGreatPlay,
                                    kQuickChatPlayWell, kQuickChatAway,   kQuickChatBye};

} // namespace

std::span<const char* const> CMrVtBars::QuickChatPhrases()
{
    return kPhrases;
}

void CMrVtBars::AddQuickChatPhrases()
{
    InputBar* bar = GetInputBar();
    if (bar == nullptr) {
        return;
    }
    for (const char* phrase : QuickChatPhrases()) {
        bar->AddQuickChatPhrase(phrase);
    }
}

void CMrVtBars::LayoutInputBar(const RECT& rect)
{
    InputBar* bar = GetInputBar();
    if (bar == nullptr) {
        return;
    }
    const int width = rect.right - rect.left;
    const int height = GetInputBarHeight();
    bar->SetSize(width, height);
    bar->GetMainElement()->SetSize(width, height);
    // The position is the bar's centre, so half of its size is taken off the edges. With left 0,
    // right 300, bottom 600 and a bar height of 40, the centre is (150, 580).
    bar->SetPos(rect.left + width / 2, rect.bottom - height / 2);
    bar->Invalidate();
    bar->Arrange();
}
