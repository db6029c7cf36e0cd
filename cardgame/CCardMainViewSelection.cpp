// CCardMainView: the own hand: lookups over the sprites, the pointer on the cards (clicks, drags,
// hovering), completing a selection to a combination and the throw button that follows it.
#include <algorithm>

#include "cardgame/CCardApp.h"
#include "cardgame/CCardMainView.h"
#include "cardgame/CCardSprite.h"
#include "cardgame/CCardTable.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardHintSearch.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/InputState.h"
#include "engine/scene/SpriteObject.h"

namespace {

// The kinds of throw the leading completion and the run search try.
constexpr int kLeadWhole[] = {0x20, 0x200, 0x40, 0x400, 0x80000};
// CompleteSelection tries every one of these and accepts only a single match overall, so their
// order does not change which combination is chosen.
constexpr int kFollowTypes[] = {0x1, 0x100, 0x1000, 0x2, 0x20, 0x200, 0x4, 0x40, 0x400, 0x80000};
// The order matters on equal scores: OnCardClicked replaces its best find only with a higher
// score, so the earlier type wins a tie.
constexpr int kRunTypes[] = {0x400, 0x20, 0x200, 0x100, 0x40};

// The ids up to the first -1 of a list.
int IdCount(const std::int32_t* ids, int length)
{
    int n = 0;
    // The bound is tested before the id is read, so a list filled to its full length needs no -1
    // at its end.
    while (n < length && ids[n] >= 0) {
        ++n;
    }
    return n;
}

// Whether the combination holds at least the counted number of every value the count holds.
bool Covers(const std::int32_t* ids, int count, const CCardMainView::ValueCount& need)
{
    CCardMainView::ValueCount have{};
    for (int i = 0; i < count && ids[i] >= 0; ++i) {
        const int value = GetCardValue(ids[i]);
        // Values run from 1 to 15 and index the array directly; slot 0 stays unused, and a card
        // with another value is not counted.
        if (value > 0 && value < 16) {
            ++have[static_cast<std::size_t>(value)];
        }
    }
    for (std::size_t v = 1; v < 16; ++v) {
        // More cards of a value than needed are fine, fewer are not: if two 5s are needed, a
        // combination with one 5 fails whatever else it holds.
        if (have[v] < need[v]) {
            return false;
        }
    }
    return true;
}

} // namespace

// --- The own hand ---

bool CCardMainView::IsOwnHand(CCardSprite* sprite)
{
    // Both the chair and the state count, so the player's own cards already on the table are not
    // part of the hand. Null gives false, which lets the loops below pass GetSprite results
    // without a test of their own.
    return sprite != nullptr && sprite->GetChair() == OwnChair() && sprite->GetCardState() == CCardSprite::kStateInHand;
}

CCardSprite* CCardMainView::SpriteOfEvent(const EventRecord* record)
{
    const auto id = static_cast<int>(record->param1);
    auto* sprite = FindPart<CCardSprite>(*this, id);
    if (sprite == nullptr) {
        return nullptr;
    }
    // Being a card sprite is not enough: the id must also be in this view's own list, otherwise
    // the event is treated as belonging to no card.
    return std::find(spriteIds_.begin(), spriteIds_.end(), id) != spriteIds_.end() ? sprite : nullptr;
}

// Gathers the hand's sprites, orders them by position index from high to low and writes their ids.
// Positions 0, 1, 2 with ids 7, 20, 33 give 33, 20, 7 and then -1 to the end, so callers may use
// the returned count or stop at the first -1.
int CCardMainView::CollectOwnIds(IdList& out, bool selectedOnly)
{
    out.fill(-1);
    std::vector<CCardSprite*> hand;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && (!selectedOnly || sprite->IsSelected())) {
            hand.push_back(sprite);
        }
    }
    std::stable_sort(hand.begin(), hand.end(),
                     [](CCardSprite* a, CCardSprite* b) { return a->GetPositionIndex() > b->GetPositionIndex(); });
    int n = 0;
    for (CCardSprite* sprite : hand) {
        // Cards beyond the list's capacity are dropped, which keeps the write inside the array.
        if (n == kIdList) {
            break;
        }
        out[static_cast<std::size_t>(n++)] = sprite->GetCardId();
    }
    return n;
}

int CCardMainView::GetHandIds(IdList& out)
{
    return CollectOwnIds(out, false);
}

int CCardMainView::GetSelectedIds(IdList& out)
{
    return CollectOwnIds(out, true);
}

// Fills the counts per value but returns the number of cards in the hand, not the number of
// different values.
int CCardMainView::CountHandValues(ValueCount& counts)
{
    IdList ids;
    const int n = GetHandIds(ids);
    counts = CountValues(ids.data(), n);
    return n;
}

int CCardMainView::GetIdsOfCount(IdList& out, int n)
{
    IdList hand;
    const int count = GetHandIds(hand);
    const ValueCount counts = CountValues(hand.data(), count);
    out.fill(-1);
    int found = 0;
    for (int i = 0; i < count; ++i) {
        const int value = GetCardValue(hand[static_cast<std::size_t>(i)]);
        // The count must match exactly: from 5, 5, 5, 8, 8 with n = 2 only the two 8s are taken,
        // and the 5s are not split into a pair.
        if (value > 0 && value < 16 && counts[static_cast<std::size_t>(value)] == n) {
            out[static_cast<std::size_t>(found++)] = hand[static_cast<std::size_t>(i)];
        }
    }
    return found;
}

int CCardMainView::CountDistinctValues(const std::int32_t* ids, int count)
{
    const ValueCount counts = CountValues(ids, count);
    // Starts at slot 1, since slot 0 stands for no card value.
    return static_cast<int>(std::count_if(counts.begin() + 1, counts.end(), [](int c) { return c > 0; }));
}

int CCardMainView::CardOrderOf(int id, int level)
{
    return GetCardOrder(id, level, 0);
}

// Sorts in place, touching only the ids before the first negative one, and returns how many those
// are.
int CCardMainView::SortIdsByOrder(std::int32_t* ids, int count)
{
    CCardApp* app = GetApp();
    const int level = app != nullptr ? app->GetLevel() : 0;
    const int n = IdCount(ids, CCardTable::BoundIds(count));
    // The id breaks ties between cards of equal order: order 12 with id 30 gives 12030, ahead of
    // order 12 with id 4 at 12004, and both come before order 11.
    SortByKeyDescending(ids, n, [this, level](std::int32_t id) { return CardOrderOf(id, level) * 1000 + id; });
    return n;
}

// Counts from the sprites themselves and not from selectedCount_, which lags behind while
// OnCardClicked is raising cards.
int CCardMainView::CountSelected()
{
    int n = 0;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && sprite->IsSelected()) {
            ++n;
        }
    }
    return n;
}

int CCardMainView::CountSprites(int chair, int state)
{
    int n = 0;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        // A chair of -1 counts the sprites of all chairs; the state has to match in either case.
        if (sprite != nullptr && (chair == -1 || sprite->GetChair() == chair) && sprite->GetCardState() == state) {
            ++n;
        }
    }
    return n;
}

// Looks through every chair and state, so the result may be a card on the table as well as one in
// a hand.
CCardSprite* CCardMainView::FindSpriteById(int id)
{
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite != nullptr && sprite->GetCardId() == id) {
            return sprite;
        }
    }
    return nullptr;
}

// Prefers the sprite that carries the id and otherwise returns the chair's first sprite in the
// hand. A caller that needs this card must set the id on the result, as OnThrow does. Null means
// the chair has no card left in the hand.
CCardSprite* CCardMainView::FindSpriteByChairId(int chair, int id)
{
    CCardSprite* any = nullptr;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (sprite == nullptr || sprite->GetChair() != chair || sprite->GetCardState() != CCardSprite::kStateInHand) {
            continue;
        }
        if (sprite->GetCardId() == id) {
            return sprite;
        }
        if (any == nullptr) {
            any = sprite;
        }
    }
    return any;
}

CCardSprite* CCardMainView::FindSpriteByChairIndex(int chair, int index)
{
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        // The state is not tested here: a card in the hand and one on the table may share an
        // index, and the first in list order is returned.
        if (sprite != nullptr && sprite->GetChair() == chair && sprite->GetPositionIndex() == index) {
            return sprite;
        }
    }
    return nullptr;
}

// --- Pointer events on cards ---

int CCardMainView::OnCardEvent(EventRecord* record)
{
    const std::int32_t code = record->code;
    // Handled before the sprite lookup, because this event concerns the table and not a card.
    if (code == kEventTableClick) {
        // Only a click that lands on nothing: a card's own right click throws.
        const auto* input = reinterpret_cast<const InputState*>(record->param2);
        if (input == nullptr || input->pointed == 0) {
            UnselectAll();
            UpdateThrowButton();
        }
        return 1;
    }
    // The slides queued by OnThrow report their landing with this code, and it calls for no action
    // here.
    if (code == CCardSprite::kEventSlideEnded) {
        return 0;
    }
    CCardSprite* card = SpriteOfEvent(record);
    if (card == nullptr) {
        return 0;
    }
    // An onlooker never counts as the owner, so pressing, dragging and releasing leave the watched
    // hand unchanged.
    const bool own = IsOwnHand(card) && IsLookingOn() == 0;
    const bool ownSeat = card->GetSeat() == 0;
    switch (code) {
    case CCardSprite::kEventLeftDown:
        if (!own) {
            return 0;
        }
        if (ownSeat) {
            // The press only sets the fixed end of a possible drag and marks the card; raising or
            // lowering waits for the release.
            dragStart_ = card->GetPositionIndex();
            card->SetMarked(true);
            card->Refresh();
        } else {
            dragStart_ = -1;
        }
        return 1;
    case CCardSprite::kEventLeftUp:
        if (!own) {
            return 0;
        }
        // The release works on all marked cards and not on the card under the pointer, so a click
        // and a drag over several cards end the same way.
        OnCardClicked();
        return 1;
    case CCardSprite::kEventRightDown:
        OnThrowButton();
        return 1;
    case CCardSprite::kEventDrag:
        if (!own || !ownSeat) {
            return 0;
        }
        OnCardDrag(card, record);
        return 1;
    case CCardSprite::kEventEnter:
        // Hovering asks only for the seat, not for ownership, so it also works for an onlooker.
        // Leaving has no condition, so a lit card can always go dark again.
        if (!ownSeat) {
            return 0;
        }
        OnCardEnter(card);
        return 1;
    case CCardSprite::kEventLeave:
        OnCardLeave(card);
        return 1;
    default:
        return 0;
    }
}

void CCardMainView::MarkRun(int a, int b)
{
    const int low = std::min(a, b);
    const int high = std::max(a, b);
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (!IsOwnHand(sprite)) {
            continue;
        }
        const int k = sprite->GetPositionIndex();
        // The mark is set anew on each card of the hand, so cards drop out when the pointer moves
        // back. The ends may come in either order: 7 and 4 mark positions 4 to 7.
        sprite->SetMarked(k >= low && k <= high);
        sprite->Refresh();
    }
}

// Finds the hand card under the pointer's x and marks everything between it and the card where the
// drag began. The height is ignored, so the pointer may wander above or below the cards.
void CCardMainView::OnCardDrag(CCardSprite* card, const EventRecord* record)
{
    const auto* input = reinterpret_cast<const InputState*>(record->param2);
    // The input state's pointer is in the object module's view; the sprites stand in the same.
    const int x = input != nullptr ? input->x : static_cast<int>(card->GetX());
    int largest = -1;
    CCardSprite* hit = nullptr;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (!IsOwnHand(sprite)) {
            continue;
        }
        largest = std::max(largest, sprite->GetPositionIndex());
        SpriteObject* main = sprite->GetMainSprite();
        // The left edge belongs to the card and the right edge does not, so two cards that just
        // touch never both claim the same x.
        if (main == nullptr || x < main->GetLeft() || x >= main->GetRight()) {
            continue;
        }
        // Cards in the hand can overlap, and the one with the highest z is the one the player sees
        // at that point. A hit always has a main sprite, as those without one were skipped above.
        if (hit == nullptr || main->GetZ() > hit->GetMainSprite()->GetZ()) {
            hit = sprite;
        }
    }
    // With no start set, this event only sets it, and the marking begins with the next drag event.
    if (dragStart_ < 0) {
        dragStart_ = card->GetPositionIndex();
        return;
    }
    // With no card under the pointer the run goes to an end of the hand: position 0 if x is at or
    // left of the dragged card, otherwise the last one. A drag from position 5 past the right end
    // of 13 cards marks 5 to 12.
    const int index = hit != nullptr ? hit->GetPositionIndex() : x <= card->GetX() ? 0 : largest;
    MarkRun(dragStart_, index);
}

void CCardMainView::OnCardEnter(CCardSprite* card)
{
    RequestHandCursor(*this);
    if (!card->IsHovered()) {
        for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
            CCardSprite* other = GetSprite(static_cast<int>(i));
            // A leave event may not have come for the card lit before, so the others are put out
            // here and at most one card of the hand stays lit.
            if (other != nullptr && other != card && other->IsHovered() && IsOwnHand(other)) {
                other->SetHovered(false);
                other->Refresh();
            }
        }
        // A card raised a moment ago is not lit at once under the pointer that raised it.
        if (GetTime() - card->GetSelectionTime() > 300) {
            card->SetHovered(true);
        }
    }
    card->Refresh();
}

void CCardMainView::OnCardLeave(CCardSprite* card)
{
    RequestArrowCursor(*this);
    card->SetHovered(false);
    card->Refresh();
}

// Applies the marks left by a click or drag. The marked cards are lowered if all were raised,
// otherwise all are raised; then the selection may be completed, or a long drag cut down to the
// best combination inside it.
void CCardMainView::OnCardClicked()
{
    int markedSelected = 0;
    int markedLowered = 0;
    std::vector<CCardSprite*> marked;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && sprite->IsMarked()) {
            marked.push_back(sprite);
            ++(sprite->IsSelected() ? markedSelected : markedLowered);
        }
    }
    // A mixed group is raised: of three marked cards with two already up, the third joins them and
    // none goes down.
    if (markedSelected > 0 && markedLowered == 0) {
        for (CCardSprite* sprite : marked) {
            sprite->Deselect();
        }
    } else {
        for (CCardSprite* sprite : marked) {
            sprite->SelectStamped();
        }
        const int m = static_cast<int>(marked.size());
        // Counted before CompleteSelection, which may raise further cards and would spoil the
        // comparison with the marked ones.
        const int s = CountSelected();
        // The search inside the drag runs only if nothing was completed and the selection is
        // exactly this drag of at least five cards. If another card was already up, s is larger
        // than m and the player's choice is left alone.
        if (CompleteSelection() == 0 && m > 1 && s == m && s >= 5) {
            IdList selected;
            const int n = GetSelectedIds(selected);
            if (LastThrowChair() == -1) {
                int best = -1;
                IdList kept = EmptyIds();
                for (int type : kRunTypes) {
                    IdList found = EmptyIds();
                    UniteRecord empty;
                    empty.Clear();
                    UniteRecord result;
                    if (SearchHintB(selected.data(), n, found.data(), kIdList, empty, result, type, 0) == 0) {
                        continue;
                    }
                    // Different values weigh more than the number of cards: five values in five
                    // cards score 5005 and beat three values in six cards, which score 3006.
                    const int score = CountDistinctValues(found.data(), result.nCardCount) * 1000 + result.nCardCount;
                    if (score > best) {
                        best = score;
                        kept = found;
                    }
                }
                // The best find replaces the dragged cards; with no find they stay raised as they
                // are.
                if (best >= 0) {
                    UnselectAll();
                    SelectIds(kept.data(), kIdList);
                }
            } else if (const UniteRecord last = LastThrowUnite(); last.nCardCount >= 4) {
                IdList found = EmptyIds();
                UniteRecord result;
                // When a throw is to be beaten, only its own type is searched for, and only among
                // the dragged cards.
                if (SearchHintA(selected.data(), n, found.data(), kIdList, last, result, last.nType, 0) != 0) {
                    UnselectAll();
                    SelectIds(found.data(), kIdList);
                }
            }
        }
    }
    PlaySoundNamed(kSndHitCard);
    UpdateThrowButton();
}

// Raises the rest of a combination that the raised cards point to, and returns 1 only if it did.
// On a free lead that is the whole hand thrown at once; otherwise it must be the single
// combination that beats the last throw and holds the raised values.
int CCardMainView::CompleteSelection()
{
    IdList selected;
    const int selectedCount = GetSelectedIds(selected);
    if (selectedCount == 0) {
        return 0;
    }
    IdList hand;
    const int handCount = GetHandIds(hand);
    UniteRecord empty;
    empty.Clear();
    if (LastThrowChair() == -1) {
        const ValueCount whole = CountValues(hand.data(), handCount);
        for (int type : kLeadWhole) {
            IdList found = EmptyIds();
            UniteRecord result;
            if (SearchHintB(hand.data(), handCount, found.data(), kIdList, empty, result, type, 0) == 0) {
                continue;
            }
            // A find counts only if it uses up every value of the hand. The hand's own ids are
            // then raised, so it does not matter which ids the search returned.
            if (Covers(found.data(), result.nCardCount, whole)) {
                SelectIds(hand.data(), handCount);
                UpdateThrowButton();
                return 1;
            }
        }
        return 0;
    }
    // Compared by value and not by id, because the search may use another card of the same value
    // than the one the player clicked.
    const ValueCount need = CountValues(selected.data(), selectedCount);
    int matches = 0;
    IdList match = EmptyIds();
    int matchCount = 0;
    for (int type : kFollowTypes) {
        UniteRecord previous = LastThrowUnite();
        // Each find becomes the throw to beat in the next round, so the search climbs through the
        // combinations of this type. It stops when nothing is found, when the same result comes
        // back, or after 4096 rounds at the latest.
        for (int guard = 0; guard < 4096; ++guard) {
            IdList found = EmptyIds();
            UniteRecord result;
            if (SearchHintA(hand.data(), handCount, found.data(), kIdList, previous, result, type, 0) == 0) {
                break;
            }
            if (Covers(found.data(), result.nCardCount, need)) {
                ++matches;
                match = found;
                matchCount = result.nCardCount;
            }
            if (result == previous) {
                break;
            }
            previous = result;
        }
    }
    // Two finds that both hold a raised 9 leave it open which one the player wants, so nothing is
    // raised. No find at all ends the same way.
    if (matches != 1) {
        return 0;
    }
    // The selected cards take the places of cards of their value, so the clicked cards stay raised.
    for (int i = 0; i < selectedCount; ++i) {
        const std::int32_t id = selected[static_cast<std::size_t>(i)];
        const auto end = match.begin() + matchCount;
        if (std::find(match.begin(), end, id) != end) {
            continue;
        }
        for (auto it = match.begin(); it != end; ++it) {
            const bool isSelected =
                std::find(selected.begin(), selected.begin() + selectedCount, *it) != selected.begin() + selectedCount;
            // Cards that are themselves raised are not replaced, or one clicked card would push
            // out another. If 22 is raised and the match holds 9, an unraised card of the same
            // value, 22 takes the place of 9.
            if (!isSelected && GetCardValue(*it) == GetCardValue(id)) {
                *it = id;
                break;
            }
        }
    }
    SelectIds(match.data(), matchCount);
    UpdateThrowButton();
    return 1;
}

// Brings selectedCount_ and the throw button in line with the raised cards. The button is switched
// off first and on again only at the end, so each early return leaves it off.
void CCardMainView::UpdateThrowButton()
{
    IdList selected;
    selectedCount_ = GetSelectedIds(selected);
    ButtonObject* throwButton = GetThrowButton();
    if (throwButton != nullptr) {
        throwButton->EnableAndNotify(false);
    }
    if (selectedCount_ == 0) {
        lastSelectCommand_ = 0;
        return;
    }
    auto table = ScratchTable();
    UniteDetails details;
    details.Clear();
    // Fails if the raised cards form no combination at all; whether one is good enough to be
    // thrown is decided below.
    if (!table->GetUniteDetails(OwnChair(), selected.data(), selectedCount_, details, kFullUniteMask)) {
        return;
    }
    // On a free lead any combination will do; otherwise it has to beat the last throw.
    const bool legal =
        LastThrowChair() == -1 ? table->SelectBestUnite(details) : table->SelectBeatingUnite(LastThrowUnite(), details);
    if (legal && throwButton != nullptr) {
        throwButton->EnableAndNotify(true);
    }
}

// Lowers marked cards as well as raised ones. The throw button is not touched, so callers update
// it once their own selection is done.
void CCardMainView::UnselectAll()
{
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        if (IsOwnHand(sprite) && (sprite->IsSelected() || sprite->IsMarked())) {
            sprite->Deselect();
        }
    }
    selectedCount_ = 0;
}

// Adds to the selection and lowers nothing, so a caller that wants to replace it calls UnselectAll
// first. Negative ids are skipped, which allows a whole list padded with -1 to be passed.
void CCardMainView::SelectIds(const std::int32_t* ids, int count)
{
    const int n = CCardTable::BoundIds(count);
    for (int i = 0; i < n; ++i) {
        if (ids[i] < 0) {
            continue;
        }
        for (std::size_t s = 0; s < spriteIds_.size(); ++s) {
            CCardSprite* sprite = GetSprite(static_cast<int>(s));
            // Each id raises one sprite that is not yet up, so an id listed twice raises two
            // sprites if two carry it.
            if (IsOwnHand(sprite) && sprite->GetCardId() == ids[i] && !sprite->IsSelected()) {
                sprite->Select();
                break;
            }
        }
    }
}

int CCardMainView::SelectValue(int value)
{
    int n = 0;
    for (std::size_t i = 0; i < spriteIds_.size(); ++i) {
        CCardSprite* sprite = GetSprite(static_cast<int>(i));
        // Sprites without a known id are left out before the value is asked for. The returned
        // number includes cards that were already raised.
        if (IsOwnHand(sprite) && sprite->GetCardId() >= 0 && GetCardValue(sprite->GetCardId()) == value) {
            sprite->Select();
            ++n;
        }
    }
    return n;
}

int CCardMainView::SelectByCount(int n)
{
    IdList ids;
    const int count = GetIdsOfCount(ids, n);
    // Comes on top of what is already raised, as nothing is lowered first.
    SelectIds(ids.data(), count);
    UpdateThrowButton();
    return count;
}

int CCardMainView::SelectLowestOfCount(int n)
{
    CCardApp* app = GetApp();
    const int level = app != nullptr ? app->GetLevel() : 0;
    ValueCount counts{};
    CountHandValues(counts);
    int lowest = 0;
    int lowestOrder = 0;
    for (int value = 1; value < 16; ++value) {
        if (counts[static_cast<std::size_t>(value)] != n) {
            continue;
        }
        const int order = GetValueOrder(value, level, 0);
        // Lowest goes by the order at the current level and not by the face value, since the level
        // can change how values rank. Only values held exactly n times compete, so three of a kind
        // is not taken for a pair.
        if (lowest == 0 || order < lowestOrder) {
            lowest = value;
            lowestOrder = order;
        }
    }
    return SelectValue(lowest);
}

int CCardMainView::SelectCombination(const std::int32_t* ids, int count, int mask, int select)
{
    // Happens before the search, so the old selection is gone even if nothing is found or the
    // caller only asks with select = 0.
    UnselectAll();
    IdList found = EmptyIds();
    UniteRecord empty;
    empty.Clear();
    UniteRecord result;
    // An empty previous throw means there is nothing to beat. The last argument is 1 here, while
    // the searches behind a click pass 0.
    if (SearchHintA(ids, count, found.data(), kIdList, empty, result, mask, 1) == 0) {
        return 0;
    }
    if (select != 0) {
        SelectIds(found.data(), kIdList);
        UpdateThrowButton();
    }
    return 1;
}

int CCardMainView::SelectCombinationInHand(int mask, int select)
{
    IdList hand;
    const int n = GetHandIds(hand);
    // Searches the whole hand and not just the raised cards, which SelectCombination lowers
    // anyway.
    return SelectCombination(hand.data(), n, mask, select);
}

int CCardMainView::SearchHintA(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                               UniteRecord& result, int mask, int wild)
{
    // The leading :: picks the free function; without it the method would call itself. The
    // previous throw is passed by value, so a caller can reuse its variable for the next round, as
    // CompleteSelection does.
    return ::SearchHintA(ids, count, out, outLen, previous, result, mask, wild);
}

int CCardMainView::SearchHintB(const std::int32_t* ids, int count, std::int32_t* out, int outLen, UniteRecord previous,
                               UniteRecord& result, int mask, int wild)
{
    return ::SearchHintB(ids, count, out, outLen, previous, result, mask, wild);
}
