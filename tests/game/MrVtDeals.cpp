/*
 * Turns hands chosen by a test into a deal and drives the table from there. The hands become a
 * card order, the order becomes sort keys, and the table's own shuffle then runs on those keys.
 * Once play is started, throws and passes go through the table's own checks, while the setters
 * write state straight in and bypass them.
 */
#include "MrVtDeals.h"

#include <algorithm>
#include <map>
#include <memory>

// Two decks of 54 give 108 ids. Of the eight cards of value 2 only id 27 stays, and id 28 goes as
// well: 108 - 7 - 1 = 100, twenty for each of five chairs.
std::vector<std::int32_t> KeptCards()
{
    std::vector<std::int32_t> kept;
    for (int id = 0; id < 108; ++id) {
        const int value = GetCardValue(id);
        if ((value == 2 && id != 27) || id == 28) {
            continue;
        }
        kept.push_back(id);
    }
    return kept;
}

std::vector<std::int32_t> KeptOfValue(int value)
{
    std::vector<std::int32_t> ids;
    for (int id : KeptCards()) {
        if (GetCardValue(id) == value) {
            ids.push_back(id);
        }
    }
    return ids;
}

// The key falls by one per place, so order[0] gets 1000 and order[99] gets 901. An id missing from
// the order gets 0 and sorts behind all the listed ones.
CMrVtTable::KeySource KeysFor(const std::vector<std::int32_t>& order)
{
    // The shuffle draws one key per kept card in ascending order of ids and sorts descending.
    std::map<std::int32_t, std::uint32_t> keyOf;
    for (std::size_t k = 0; k < order.size(); ++k) {
        keyOf[order[k]] = static_cast<std::uint32_t>(1000 - k);
    }
    auto keys = std::make_shared<std::vector<std::uint32_t>>();
    for (int id : KeptCards()) {
        keys->push_back(keyOf.count(id) != 0 ? keyOf[id] : 0);
    }
    // Copies of the returned function share this position, so one goes on where another stopped.
    // It wraps after the last key, so a further full shuffle draws the same keys again.
    auto next = std::make_shared<std::size_t>(0);
    return [keys, next]() { return (*keys)[(*next)++ % keys->size()]; };
}

std::vector<std::int32_t> OrderFor(const std::array<std::vector<std::int32_t>, 5>& hands, int banker)
{
    std::vector<std::int32_t> order;
    std::array<std::size_t, 5> used{};
    for (int k = 0; k < 100; ++k) {
        // Cards go round by falling chair number: from banker 1 the chairs are 1, 0, 4, 3, 2. At k
        // = 2 the remainder of -1 is -1 in C++, and adding 5 brings it to 4.
        const int chair = ((banker - k) % 5 + 5) % 5;
        // The index is not checked, so each hand must hold at least 20 ids.
        order.push_back(hands[static_cast<std::size_t>(chair)][used[static_cast<std::size_t>(chair)]++]);
    }
    return order;
}

void ScriptTable::DealFixed(int banker, const std::vector<std::int32_t>& order)
{
    // A partial reset keeps the seated players.
    ResetTable(false);
    // ChooseFirstChair returns this value, so it is set, like the keys, before StartHand.
    banker_ = banker;
    SetKeySource(KeysFor(order));
    StartHand();
}

void ScriptTable::DealHands(int banker, const std::array<std::vector<std::int32_t>, 5>& hands)
{
    DealFixed(banker, OrderFor(hands, banker));
}

// The emperor's chair is read from the table, so the hand must be dealt or the roles set before
// this call.
void ScriptTable::StartPlay(int mode)
{
    SetMode(mode);
    EnterThrowState();
    SetTurn(GetEmperorChair(), GetThrowWait());
}

void ScriptTable::SetPlaces(const std::array<int, 5>& places)
{
    std::copy(places.begin(), places.end(), places_);
}

void ScriptTable::SetFinished(const std::array<int, 5>& finished)
{
    std::copy(finished.begin(), finished.end(), record_.play.nFinished);
}

void ScriptTable::SetBonus(const std::array<int, 5>& bonus)
{
    std::copy(bonus.begin(), bonus.end(), bonus_);
}

void ScriptTable::SetRoleChairs(int emperor, int guard)
{
    emperorChair_ = emperor;
    guardChair_ = guard;
}

// Every throw is declared a UT_PAIR whatever its count, with the key of its first id that is not
// -1. That key speaks for all the ids only when they are of one order, as 27, 2, 15 and 41 are. A
// refused throw leaves *ended as it was, but *out is filled either way.
int ScriptTable::Throw(int chair, const std::vector<std::int32_t>& ids, bool* ended, ThrowRecord* out)
{
    ThrowRecord record;
    record.nChairNO = chair;
    record.unite.nType = UT_PAIR;
    record.unite.nBeatMask = UT_PAIR;
    record.unite.nCardCount = static_cast<std::int32_t>(ids.size());
    for (std::size_t i = 0; i < ids.size() && i < 64; ++i) {
        record.unite.nCardIDs[i] = ids[i];
    }
    for (int id : ids) {
        if (id != -1) {
            record.unite.nKey = CardOrder(id, 1);
            break;
        }
    }
    const int check = CheckThrow(record);
    if (check == 0) {
        ApplyThrow(record);
        const int end = AfterThrow(record);
        if (ended != nullptr) {
            *ended = end == 1;
        }
    }
    if (out != nullptr) {
        *out = record;
    }
    return check;
}

// On a refusal *out stays as it was, unlike in Throw.
bool ScriptTable::Pass(int chair, PassRecord* out)
{
    PassRecord record;
    record.nChairNO = chair;
    record.nWinner = -1;
    if (!ValidatePass(record)) {
        return false;
    }
    ApplyPass(record);
    if (out != nullptr) {
        *out = record;
    }
    return true;
}

// Two values of eight cards and four single ids make 20 for each chair, and no id occurs twice.
std::array<std::vector<std::int32_t>, 5> GroupHands()
{
    const auto join = [](std::vector<std::int32_t> a, const std::vector<std::int32_t>& b,
                         std::initializer_list<std::int32_t> c) {
        a.insert(a.end(), b.begin(), b.end());
        a.insert(a.end(), c.begin(), c.end());
        return a;
    };
    return {
        join(KeptOfValue(4), KeptOfValue(5), {27, 2, 15, 41}), join(KeptOfValue(6), KeptOfValue(7), {82, 56, 69, 95}),
        join(KeptOfValue(8), KeptOfValue(9), {0, 13, 26, 39}), join(KeptOfValue(10), KeptOfValue(11), {54, 67, 80, 93}),
        join(KeptOfValue(12), KeptOfValue(13), {52, 53, 106, 107})};
}

// Sorted, so that a hand can be compared whatever order the table holds it in.
std::vector<std::int32_t> ScriptTable::Hand(int chair) const
{
    std::int32_t ids[64];
    const int n = GetChairCards(chair, ids);
    std::vector<std::int32_t> hand(ids, ids + n);
    std::sort(hand.begin(), hand.end());
    return hand;
}
