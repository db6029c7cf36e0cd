// The game's rules in the table view: the throw check, the throw, the hints and the automatic
// move's choice, each asking a scratch rules table of the game (the class the server plays by).
#include <algorithm>
#include <array>
#include <vector>

#include "cardgame/CCardConnection.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/CardResourceNames.h"
#include "engine/controls/ButtonObject.h"
#include "framework/core/CGameApp.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtGameData.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtTable.h"

namespace {

// Decides which of the own cards may be thrown and which are picked for the player. MayThrow is
// the gate for a chosen set, asked for the throw button and again by ThrowCards before anything is
// sent. The hints step through the beating groups by key in SearchBeating, and lastHint_ keeps the
// place between presses. AutoSelect does not look at the standing throw: it counts the own hand by
// order, keeps sets of four apart and stamps the cards of one order, or one set of four if no
// order serves.
constexpr int kGuardOrder = 23;

// The "2"s, the "3"s and the jokers are never counted as a set of four.
bool IsPlainCard(std::int32_t id)
{
    // Ids run on from deck to deck, so the remainder names the card in any of them: 67 gives 13
    // and is refused, 70 gives 16 and counts.
    switch (id % kCardsPerDeck) {
    case 0:
    case 1:
    case 13:
    case 14:
    case 26:
    case 27:
    case 39:
    case 40:
    case 52:
    case 53:
        return false;
    default:
        return true;
    }
}

} // namespace

int CMrVtMainView::CardOrderOf(int id, int level)
{
    // A level below 1 is raised to 1 before the rules are asked.
    return CMrVtTable::GetCardOrder(id, std::max(level, 1), 0);
}

void CMrVtMainView::UpdatePlayThrowButton()
{
    IdList selected;
    selectedCount_ = GetSelectedIds(selected);
    ButtonObject* throwButton = GetThrowButton();
    if (throwButton != nullptr) {
        // The button is switched off first, so an empty or refused selection needs no further step
        // and only a throw that passes turns it on.
        throwButton->EnableAndNotify(false);
    }
    if (selectedCount_ == 0) {
        lastSelectCommand_ = 0;
        return;
    }
    UniteRecord combination;
    if (MayThrow(selected.data(), selectedCount_, combination) && throwButton != nullptr) {
        throwButton->EnableAndNotify(true);
    }
}

bool CMrVtMainView::MayThrow(const std::int32_t* ids, int n, UniteRecord& combination)
{
    CMrVtTable rules;
    UniteDetails details;
    details.Clear();
    if (!rules.GetUniteDetails(OwnChair(), ids, n, details, UT_PAIR)) {
        return false;
    }
    const UniteRecord standing = LastThrowUnite();
    // With no last thrower there is nothing to beat, and a null pointer is passed instead of the
    // standing throw. Any result but 0 is a refusal.
    if (rules.CheckCombination(details.records[0], LastThrowChair() == -1 ? nullptr : &standing) != 0) {
        return false;
    }
    // Written only on success, so the caller's record is untouched after a refusal.
    combination = details.records[0];
    return true;
}

void CMrVtMainView::ExplainRefusedPick()
{
    CMrVtGameData* data = GetGameData();
    // The hint is for a player who has picked cards, may pass but cannot throw, with a throw on
    // the table to beat.
    if (IsLookingOn() != 0 || data == nullptr || (data->GetStatus() & TS_CHOICE_OPEN) != 0 || selectedCount_ == 0 ||
        LastThrowChair() == -1 || IsLive(GetThrowButton()) || !IsLive(GetPassButton())) {
        return;
    }
    IdList ids = EmptyIds();
    // The whole hand is searched, not the picked cards: the pass hint appears only when nothing in
    // the hand beats the throw. The ids found are not used.
    if (BeatingFromStart(ids) == 0) {
        ShowPassHint();
    }
}

int CMrVtMainView::ThrowCards(const std::int32_t* ids, int count)
{
    CGameApp* app = ::GetApp();
    const int n = CCardTable::BoundIds(count);
    // The throw is checked as the server checks it: the card table's choice of a beating set
    // compares the sets' keys only and would let out a throw the server refuses.
    UniteRecord combination;
    if (app == nullptr || !MayThrow(ids, n, combination)) {
        return CCardConnection::kRequestFailed;
    }
    ThrowRecord record;
    record.nUserID = app->GetUserId();
    record.nRoomID = app->GetRoomId();
    record.nTableNO = app->GetTableId();
    record.nChairNO = OwnChair();
    // The turn passes to the previous chair number, so that is the next chair in the record.
    record.nNextChair = PrevChair(OwnChair());
    // The record carries the combination MayThrow worked out, so what is sent is exactly what was
    // checked.
    record.unite = combination;
    CCardConnection* connection = Connection();
    return connection != nullptr ? connection->SendThrow(record) : CCardConnection::kRequestFailed;
}

int CMrVtMainView::SearchBeating(const std::int32_t* hand, int n, std::int32_t* out, int capacity,
                                 const UniteRecord& last, const UniteRecord& hint, UniteRecord& found)
{
    CMrVtTable rules;
    // Each group the search finds is asked the rules' check of a throw, as the throw button and the
    // server ask it; one the check refuses is stepped past.
    for (int after = hint.nType != 0 ? hint.nKey : 0; rules.SearchGroup(hand, n, &last, after, found);
         after = found.nKey) {
        // When 0 is returned, the found record may still hold a group that was refused here, so
        // callers test the count before using it.
        if (rules.CheckCombination(found, &last) == 0) {
            const int count = std::min(CCardTable::BoundIds(found.nCardCount), capacity);
            std::copy(found.nCardIDs, found.nCardIDs + count, out);
            return count;
        }
    }
    return 0;
}

void CMrVtMainView::OnHintButton()
{
    if (LastThrowChair() == -1) {
        return;
    }
    UnselectAll();
    IdList hand;
    const int n = GetHandIds(hand);
    IdList ids = EmptyIds();
    UniteRecord found;
    int count = 0;
    // With beating groups of keys 8 and 11, the first press picks 8 and the second 11. The third
    // finds nothing past 11, clears the hint and comes round to 8 again.
    if (lastHint_.nType != 0) {
        count = SearchBeating(hand.data(), n, ids.data(), kIdList, LastThrowUnite(), lastHint_, found);
    }
    if (count == 0) {
        lastHint_.Clear();
        count = SearchBeating(hand.data(), n, ids.data(), kIdList, LastThrowUnite(), lastHint_, found);
    }
    // Even the search from the start found nothing, so the hint button acts as the pass button.
    if (count == 0) {
        OnPassButton();
        return;
    }
    lastHint_ = found;
    SelectIds(ids.data(), count);
    UpdateThrowButton();
    PlaySoundNamed(kSndHitCard);
}

void CMrVtMainView::AutoSelectBeating()
{
    if (LastThrowChair() == -1) {
        return;
    }
    UnselectAll();
    IdList ids = EmptyIds();
    // Unlike the hint button, this neither moves lastHint_ nor passes: when nothing beats the
    // throw, the selection is just left empty.
    const int count = BeatingFromStart(ids);
    if (count == 0) {
        return;
    }
    SelectIds(ids.data(), count);
    UpdateThrowButton();
    PlaySoundNamed(kSndHitCard);
}

int CMrVtMainView::BeatingFromStart(IdList& ids)
{
    IdList hand;
    const int n = GetHandIds(hand);
    UniteRecord none;
    // A cleared hint has type 0, which makes the search begin at key 0 rather than after an
    // earlier find.
    none.Clear();
    UniteRecord found;
    return SearchBeating(hand.data(), n, ids.data(), kIdList, LastThrowUnite(), none, found);
}

namespace {

// The physical cards (id mod 54) the own hand holds four times, the "2"s, "3"s and jokers apart.
std::array<int, kCardsPerDeck> CountPhysical(const std::vector<std::int32_t>& hand)
{
    std::array<int, kCardsPerDeck> counts{};
    for (const std::int32_t id : hand) {
        if (id >= 0 && IsPlainCard(id)) {
            ++counts[static_cast<std::size_t>(id % kCardsPerDeck)];
        }
    }
    return counts;
}

bool InSetOfFour(const std::array<int, kCardsPerDeck>& physical, std::int32_t id)
{
    // The test for a negative id must come first: the remainder of -1 is negative and would index
    // far outside the array.
    return id >= 0 && physical[static_cast<std::size_t>(id % kCardsPerDeck)] >= 4;
}

} // namespace

void CMrVtMainView::CountOrders(std::array<int, 30>& counts)
{
    counts.fill(0);
    std::vector<std::int32_t> hand;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        // Leaving out unknown cards also means that a guard id of -1, for no guard card, matches
        // nothing in the hand.
        if (IsOwnHand(card) && card->GetCardId() >= 0) {
            hand.push_back(card->GetCardId());
        }
    }
    const auto physical = CountPhysical(hand);
    const std::int32_t guard = GuardCardId();
    for (const std::int32_t id : hand) {
        if (InSetOfFour(physical, id)) {
            continue;
        }
        // The guard card is counted in a slot of its own instead of its natural order, unless it
        // belongs to a set of four and was passed over above.
        const int order = id == guard ? kGuardOrder : CMrVtTable::GetCardOrder(id, 1, 0);
        // Orders outside 1 to 29 are dropped, as they have no slot in the array of 30.
        if (order >= 1 && order < static_cast<int>(counts.size())) {
            ++counts[static_cast<std::size_t>(order)];
        }
    }
}

void CMrVtMainView::SelectOrder(int order)
{
    std::vector<CMrVtCard*> hand;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card) && card->GetCardId() >= 0) {
            hand.push_back(card);
            ids.push_back(card->GetCardId());
        }
    }
    const auto physical = CountPhysical(ids);
    const std::int32_t guard = GuardCardId();
    for (CMrVtCard* card : hand) {
        const std::int32_t id = card->GetCardId();
        // The rules here must stay those of CountOrders. If they differed, AutoSelect could choose
        // an order with a count above 0 and find no card to stamp.
        if (InSetOfFour(physical, id)) {
            continue;
        }
        const bool take =
            order == kGuardOrder ? id == guard : id != guard && CMrVtTable::GetCardOrder(id, 1, 0) == order;
        if (take) {
            card->SelectStamped();
        }
    }
}

void CMrVtMainView::AutoSelect()
{
    std::array<int, 30> counts{};
    CountOrders(counts);
    // The lowest order from 3 up wins and all its cards are taken. Orders 1 and 2 are counted but
    // not picked here.
    for (int order = 3; order < static_cast<int>(counts.size()); ++order) {
        if (counts[static_cast<std::size_t>(order)] > 0) {
            SelectOrder(order);
            return;
        }
    }
    std::vector<CMrVtCard*> hand;
    std::vector<std::int32_t> ids;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card) && card->GetCardId() >= 0) {
            hand.push_back(card);
            ids.push_back(card->GetCardId());
        }
    }
    const auto physical = CountPhysical(ids);
    // Reached when the hand has only sets of four, orders 1 and 2, or nothing countable. The loop
    // does not stop at the first set, so the highest remainder wins: of 5 and 20 it keeps 20.
    int best = -1;
    for (int p = 0; p < kCardsPerDeck; ++p) {
        if (physical[static_cast<std::size_t>(p)] >= 4) {
            best = p;
        }
    }
    if (best < 0) {
        return;
    }
    for (CMrVtCard* card : hand) {
        // Compares remainders, so all the copies are stamped: for 20 these are the ids 20, 74, 128
        // and 182.
        if (card->GetCardId() % kCardsPerDeck == best) {
            card->SelectStamped();
        }
    }
}

int CMrVtMainView::SelectAllIfOnlyThrees()
{
    std::vector<CMrVtCard*> hand;
    for (int i = 0; i < kCards; ++i) {
        CMrVtCard* card = GetCard(i);
        if (IsOwnHand(card)) {
            // One card of another value ends it with 0. Stamping waits until the whole hand has
            // been looked through, so a failed try selects nothing.
            if (GetCardValue(card->GetCardId()) != 2) {
                return 0;
            }
            hand.push_back(card);
        }
    }
    if (hand.empty()) {
        return 0;
    }
    for (CMrVtCard* card : hand) {
        card->SelectStamped();
    }
    return 1;
}

std::int32_t CMrVtMainView::GuardCardId()
{
    CMrVtGameData* data = GetGameData();
    return data != nullptr ? data->GetStartRecord().nGuardCardID : -1;
}
