// CCardMainView: sorting the own hand and the select buttons (singles, pairs, triples, bombs).
#include <algorithm>
#include <utility>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/render/ImageView.h"

// --- Sorting and the select buttons ---

void CCardMainView::SortHand(int mode)
{
    // The hand is collected from the sprites on every call. Without an application the level falls
    // back to 0, and CardOrderOf ranks the cards by that.
    CCardApp* app = GetApp();
    const int level = app != nullptr ? app->GetLevel() : 0;
    std::vector<CCardSprite*> hand;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite)) {
            hand.push_back(sprite);
        }
    }
    // The leftmost lookup below dereferences the result of min_element, which would be the end
    // iterator for an empty hand.
    if (hand.empty()) {
        return;
    }
    ValueCount counts{};
    CountHandValues(counts);
    const auto key = [&](CCardSprite* sprite) -> long long {
        const int id = sprite->GetCardId();
        // A sprite without a card id gets key 0, before any of the card functions sees the
        // negative id.
        if (id < 0) {
            return 0;
        }
        const long long order = CardOrderOf(id, level);
        const long long suit = GetCardSuit(id);
        const int value = GetCardValue(id);
        // The count table is indexed by card value, so values outside 1 to 15 count as 0 instead
        // of reading past it.
        const long long held = value > 0 && value < 16 ? counts[static_cast<std::size_t>(value)] : 0;
        switch (mode) {
        case 1:
        case 4:
            // The order decides and the suit breaks ties: order 12 with suit 3 gives 123, order 13
            // with suit 1 gives 131. This holds while suits stay below 10.
            return order * 10 + suit;
        case 3:
            // The suit groups the cards and the order ranks them inside the group: suit 2 with
            // order 12 gives 2012.
            return suit * 1000 + order;
        case 5:
        case 6:
            // The number of equal cards held comes first, then order, then suit: three cards of
            // order 12 and suit 1 give (30000 + 12) * 10 + 1 = 300121.
            return (held * 10000 + order) * 10 + suit;
        default:
            // An unlisted mode keeps the present sequence and just renumbers and respaces the
            // cards.
            return sprite->GetPositionIndex();
        }
    };
    const bool descending = mode == 1 || mode == 3 || mode == 6;
    // The leftmost card before sorting gives the row's start.
    CCardSprite* leftmost = *std::min_element(hand.begin(), hand.end(), [](CCardSprite* a, CCardSprite* b) {
        return a->GetPositionIndex() < b->GetPositionIndex();
    });
    const double x0 = leftmost->GetX();
    const double y0 = leftmost->GetY();
    std::sort(hand.begin(), hand.end(),
              [](CCardSprite* a, CCardSprite* b) { return a->GetPositionIndex() < b->GetPositionIndex(); });
    for (std::size_t i = 0; i < hand.size(); ++i) {
        for (std::size_t j = i + 1; j < hand.size(); ++j) {
            // Equal keys do not trade places directly, though a swap with a third card can still
            // change their sequence.
            const bool swap = descending ? key(hand[j]) > key(hand[i]) : key(hand[j]) < key(hand[i]);
            if (swap) {
                std::swap(hand[i], hand[j]);
            }
        }
    }
    for (std::size_t k = 0; k < hand.size(); ++k) {
        CCardSprite* sprite = hand[k];
        sprite->SetPositionIndex(static_cast<int>(k));
        // The row is rebuilt from its old start: with x0 at 100 and a spacing of 20, the third
        // card lands at 140.
        sprite->SetPos(x0 + static_cast<double>(k) * sprite->GetSpacingX(), y0);
        sprite->Refresh();
    }
}

void CCardMainView::ToggleSortBigSmall()
{
    lastSelectCommand_ = 0;
    // Leaving mode 3 first restores the mode held before it, and the toggle then acts on that: a
    // stored 1 becomes 4, anything else becomes 1.
    if (sortMode_ == 3) {
        sortMode_ = previousSortMode_;
    }
    sortMode_ = sortMode_ == 1 ? 4 : 1;
    if (ButtonObject* button = GetSortButton(kCmdSortBig)) {
        ImageView view;
        button->SetImage(GetImage(&view, sortMode_ == 4 ? kBtnSortSmall : kBtnSortBig, 0), true);
    }
    SortHand(sortMode_);
    PlaySoundNamed(kSndSort);
}

void CCardMainView::ToggleSortByCount()
{
    // Forgetting the last select command makes the next press of that button select again instead
    // of clearing.
    lastSelectCommand_ = 0;
    if (sortMode_ == 5) {
        sortMode_ = 6;
    } else if (sortMode_ == 6) {
        sortMode_ = 5;
    } else {
        previousSortMode_ = sortMode_;
        sortMode_ = 5;
    }
    SortHand(sortMode_);
    PlaySoundNamed(kSndSort);
}

void CCardMainView::ToggleSortMode3()
{
    lastSelectCommand_ = 0;
    if (sortMode_ == 3) {
        sortMode_ = previousSortMode_;
    } else {
        previousSortMode_ = sortMode_;
        sortMode_ = 3;
    }
    SortHand(sortMode_);
    PlaySoundNamed(kSndSort);
}

void CCardMainView::RunSelectButton(std::int32_t command, int (CCardMainView::*select)())
{
    PlaySoundNamed(kSndHitCard);
    UnselectAll();
    // A second press of the same button ends here with the selection already cleared. Resetting
    // the command lets a third press select again.
    if (command == lastSelectCommand_) {
        UpdateThrowButton();
        lastSelectCommand_ = 0;
        return;
    }
    (this->*select)();
    lastSelectCommand_ = command;
}

int CCardMainView::SelectBombsNow()
{
    // The result of this call is not part of the returned sum, which adds up SelectByCount for
    // groups of 4 to 8.
    SelectCombinationInHand(0x80000, 1);
    int n = 0;
    for (int count = 4; count <= 8; ++count) {
        n += SelectByCount(count);
    }
    return n;
}

void CCardMainView::SelectSingles(std::int32_t command)
{
    RunSelectButton(command, &CCardMainView::SelectSinglesNow);
}

void CCardMainView::SelectPairs(std::int32_t command)
{
    RunSelectButton(command, &CCardMainView::SelectPairsNow);
}

void CCardMainView::SelectTriples(std::int32_t command)
{
    RunSelectButton(command, &CCardMainView::SelectTriplesNow);
}

void CCardMainView::SelectBombs(std::int32_t command)
{
    RunSelectButton(command, &CCardMainView::SelectBombsNow);
}
