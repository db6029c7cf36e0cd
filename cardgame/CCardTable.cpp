/*
 * Runs the shared part of a card table: starting and ending a round, bidding, checking passes and
 * throws, and recognising card combinations. GetUniteDetails sends a list of ids through the tests
 * picked by a type mask. A pattern test checks the card count, then RunTest counts the values,
 * calls the matching search and keeps its result in the next free slot of UniteDetails. A search
 * looks for the lowest key above the one already in its record, so repeating it climbs to stronger
 * readings. Type, beat mask and key then drive CompareCards and the two selections.
 */
#include "cardgame/CCardTable.h"

#include <algorithm>
#include <cstring>

#include "cardgame/CardRelayCode.h"
#include "framework/core/TableHelpers.h"

namespace {

// A search repeated until it fails raises the key every round; this bounds the loop all the same.
constexpr int kMaxRepeats = 1000;

constexpr int kLowestRunStart = 2;   // the "3"
constexpr int kHighestRunValue = 13; // the "A"

} // namespace

CCardTable::CCardTable(int roomId, int tableNumber, int levelSetting, int seatCount, int tableFlags, int unreadSetting,
                       int ignored, const CardTableConfig& config, const CardFunctionSet& functions)
    : CGameTable(roomId, tableNumber, levelSetting, seatCount, tableFlags, unreadSetting, ignored),
      functions_(functions), config_(config)
{
    // The limits must be applied before ResetTable, which already reads config_. At least one deck
    // is kept because FindBomb derives its largest size from the deck count, and the hand capacity
    // may not exceed the fixed id list length.
    config_.totalCards = std::max(config_.totalCards, 0);
    config_.decks = std::max(config_.decks, 1);
    config_.handCapacity = std::clamp(config_.handCapacity, 0, kIdListSize);
    // The qualified call runs this class's version: while the constructor is running, an override
    // in a derived class could not be reached anyway.
    CCardTable::ResetTable(true);
}

CCardTable::~CCardTable() = default;

// The full flag matters only to the base class here; the counts, bids and unread state of this
// class are cleared for either value.
void CCardTable::ResetTable(bool full)
{
    CGameTable::ResetTable(full);
    std::memset(valueCounts_, 0, sizeof(valueCounts_));
    for (BidEntry& bid : bids_) {
        bid = BidEntry{};
    }
    bidCount_ = 0;
    std::memset(unreadState_, 0, sizeof(unreadState_));
    unreadInt_ = 0;
    // The running bid falls back to the configured start value, not to zero, so config_ has to be
    // set before a reset.
    currentBid_ = config_.initialBid;
}

// The record is zeroed before FillStartInfo, so bytes that it does not write go out as 0 and not
// as leftovers of the caller's buffer. The chair is ignored, so the content does not depend on who
// asks.
void CCardTable::FillTableSnapshot(std::span<std::uint8_t> record, int chair)
{
    (void)chair;
    std::fill(record.begin(), record.end(), 0);
    FillStartInfo(record);
}

void CCardTable::FillStartSnapshot(std::span<std::uint8_t> record, int chair)
{
    (void)chair;
    std::fill(record.begin(), record.end(), 0);
    FillStartInfo(record);
}

// The first bout draws a random seat; from then on the banker leads, so the banker must be settled
// before this is called for a later bout.
int CCardTable::ChooseFirstChair()
{
    return GetBout() == 1 ? RandomInt(GetSeatCount()) : GetBanker();
}

DWORD CCardTable::OnGameStart()
{
    // Bits are added to the present status, unlike EnterThrowState, which hands a complete value
    // to SetStatus.
    AddStatus(TS_PLAYING | TS_WAITING_THROW);
    return m_dwStatus;
}

DWORD CCardTable::OnGameEnd()
{
    SetStatus(0);
    return m_dwStatus;
}

bool CCardTable::IsGameMessageId(int code) const
{
    return IsCardRelayCode(code);
}

int CCardTable::DealOneCard(int chair)
{
    (void)chair;
    return 0;
}

int CCardTable::MoveCard(int from, int to, int id)
{
    (void)from;
    (void)to;
    (void)id;
    return 1;
}

int CCardTable::OnCardHookB(int value)
{
    (void)value;
    return 0;
}

int CCardTable::SetCardState(int id, int holder, int state)
{
    (void)id;
    (void)holder;
    (void)state;
    return 0;
}

int CCardTable::GetHighestCard(int chair)
{
    (void)chair;
    return 0;
}

// With this default no id has an entry, so IsCardInHand fails for any id other than kNoCard until
// a derived table supplies real entries.
const CardEntry* CCardTable::GetCardEntry(int id) const
{
    (void)id;
    return nullptr;
}

int CCardTable::GetChairCards(int chair, std::span<std::int32_t> out) const
{
    (void)chair;
    (void)out;
    return 0;
}

// Empty slots are passed over, so a list without a single card counts as held. One id that is
// unknown, held by another chair or no longer in hand rejects the whole list.
bool CCardTable::IsCardInHand(int chair, const std::int32_t* ids, int n) const
{
    n = BoundIds(n);
    for (int i = 0; i < n; ++i) {
        if (ids[i] == kNoCard) {
            continue;
        }
        const CardEntry* entry = GetCardEntry(ids[i]);
        if (entry == nullptr || entry->nHolder != chair || entry->nState != CS_IN_HAND) {
            return false;
        }
    }
    return true;
}

bool CCardTable::ValidatePass(const PassRecord& record)
{
    return (m_dwStatus & TS_WAITING_THROW) != 0 && record.nChairNO == GetCurrentChair();
}

// The cheap checks come first: turn and status, then the range of the count, which must hold
// before the count is used as a length. After that come possession, the number of cards, the
// pattern and finally duplicates. Nothing in the table state is changed here.
bool CCardTable::ValidateThrow(const ThrowRecord& record)
{
    if ((m_dwStatus & TS_WAITING_THROW) == 0 || record.nChairNO != GetCurrentChair()) {
        return false;
    }
    const int count = record.unite.nCardCount;
    if (count < 0 || count > kIdListSize) {
        return false;
    }
    if (!IsCardInHand(record.nChairNO, record.unite.nCardIDs, count)) {
        return false;
    }
    // This counts over the whole list, not just the declared part: three declared cards with five
    // real ids in the list give 5 != 3, and the throw is refused.
    if (GetCardCount(record.unite.nCardIDs, kIdListSize) != count) {
        return false;
    }
    std::int32_t ids[kIdListSize];
    std::copy(std::begin(record.unite.nCardIDs), std::end(record.unite.nCardIDs), ids);
    UniteDetails details;
    // The declared type serves as the mask, so only tests whose bit is set in it run. A type of 0
    // runs none and leaves details.count at 0, which refuses the throw.
    GetUniteDetails(record.nChairNO, ids, kIdListSize, details, record.unite.nType);
    return details.count > 0 && IsCardIdUnique(record.unite.nCardIDs, count);
}

int CCardTable::ApplyThrow(ThrowRecord& record)
{
    (void)record;
    EnterThrowState();
    return 0;
}

int CCardTable::ResetChairClock(int chair)
{
    (void)chair;
    return 0;
}

// Passes the complete set of status bits to SetStatus, where FinishBid adds and removes single
// bits.
void CCardTable::EnterThrowState()
{
    SetStatus(TS_PLAYING | TS_WAITING_THROW);
}

int CCardTable::AfterThrow(ThrowRecord& record)
{
    (void)record;
    return 1;
}

int CCardTable::ApplyPass(PassRecord& record)
{
    (void)record;
    return 1;
}

int CCardTable::GetCardCount(const std::int32_t* ids, int n) const
{
    n = BoundIds(n);
    int count = 0;
    for (int i = 0; i < n; ++i) {
        count += IsTableCard(ids[i]) ? 1 : 0;
    }
    return count;
}

// Adds up the chair's value counters instead of walking card ids, so the result is only as current
// as valueCounts_. An invalid chair gives 0.
int CCardTable::GetHandCount(int chair) const
{
    if (!IsSeat(chair)) {
        return 0;
    }
    int sum = 0;
    for (int v = 0; v < kValueCountSlots; ++v) {
        sum += valueCounts_[chair][v];
    }
    return sum;
}

int CCardTable::GetValueCount(int chair, int value) const
{
    if (!IsSeat(chair) || value < 0 || value >= kValueCountSlots) {
        return 0;
    }
    return valueCounts_[chair][value];
}

// Two steps back around the table; with four seats this is the seat opposite.
int CCardTable::GetPartnerChair(int chair) const
{
    return PrevSeat(PrevSeat(chair));
}

// Records a bid and decides whether bidding is over. It ends at once when a bid that is not a pass
// reaches the limit, or, with kTableFlagBidsComplete set, once there is an entry for each seat.
// Otherwise done stays 0 and the turn moves on. The return value is 1 in either case, so callers
// must read done.
int CCardTable::ApplyBid(const BidEntry& bid, int& done)
{
    done = 0;
    // A bid beyond the capacity is not stored, yet it can still end the bidding through the limit
    // check below.
    if (bidCount_ < kMaxBids) {
        bids_[bidCount_++] = bid;
    }
    const auto win = [&](const BidEntry& entry) {
        currentBid_ = entry.value;
        SetBanker(entry.chair);
        done = 1;
    };
    const bool lowestWins = (GetTableFlags() & kTableFlagLowestBidWins) != 0;
    // The limit depends on the direction: with lowest-wins a bid at or under bottomBid ends the
    // bidding, otherwise one at or above topBid does.
    if (!bid.passed && (lowestWins ? bid.value <= config_.bottomBid : bid.value >= config_.topBid)) {
        win(bid);
    } else if ((GetTableFlags() & kTableFlagBidsComplete) != 0 && bidCount_ >= GetSeatCount()) {
        const BidEntry* best = nullptr;
        // Reading this many entries stays inside the array: the branch needs bidCount_ >=
        // GetSeatCount(), and bidCount_ never passes kMaxBids. With highest-wins, a topBid of 5
        // and the entries 1, 3, pass, 3, the fourth entry wins because 3 >= 3 replaces the second.
        for (int i = 0; i < GetSeatCount(); ++i) {
            const BidEntry& entry = bids_[i];
            if (entry.passed) {
                continue;
            }
            // On equal values the later entry wins.
            if (best == nullptr || (lowestWins ? entry.value <= best->value : entry.value >= best->value)) {
                best = &entry;
            }
        }
        if (best != nullptr) {
            win(*best);
        } else {
            // Everyone passed: the bid returns to its start value and the bidding is over, but the
            // banker stays as it was.
            currentBid_ = config_.initialBid;
            done = 1;
        }
    }
    if (done == 0) {
        SetCurrentChair(PrevSeat(GetCurrentChair()));
    }
    return 1;
}

// The status and the current chair are set before OnBidFinished, so that hook already sees the
// throwing phase with the banker to move. The banker must have been set by then, as ApplyBid does
// for a winning bid.
int CCardTable::FinishBid()
{
    RemoveStatus(TS_BIDDING);
    AddStatus(TS_WAITING_THROW);
    SetCurrentChair(GetBanker());
    OnBidFinished();
    return 1;
}

// --- Hand analysis ---

int CCardTable::CountCardValues(const std::int32_t* ids, int n, ValueCounts& counts, int& wild) const
{
    std::fill(std::begin(counts), std::end(counts), 0);
    wild = 0;
    n = BoundIds(n);
    int valid = 0;
    for (int i = 0; i < n; ++i) {
        if (!IsTableCard(ids[i])) {
            continue;
        }
        ++valid;
        if (CountsAsWild(ids[i])) {
            ++wild;
        } else {
            ++counts[CardValue(ids[i])];
        }
    }
    // A list of nothing but wild cards is recounted by face value. Two wild cards of value 5 first
    // give wild = 2 and empty counts, then counts[5] = 2 and wild = 0, so they are found as a
    // plain pair.
    if (valid > 0 && wild == valid) {
        for (int i = 0; i < n; ++i) {
            if (IsTableCard(ids[i])) {
                ++counts[CardValue(ids[i])];
            }
        }
        wild = 0;
    }
    return valid;
}

bool CCardTable::IsWildCard(int id) const
{
    (void)id;
    return false;
}

bool CCardTable::IsWildCardB(int id) const
{
    return IsWildCard(id);
}

int CCardTable::SumCountsExcept(const ValueCounts& counts, int value) const
{
    int sum = 0;
    for (int v = 0; v < kValueCountSlots; ++v) {
        if (v != value && IsWildCardB(v)) {
            sum += counts[v];
        }
    }
    return sum;
}

// Returns the highest ranking value that can reach size with the help of wild cards, or -1. At
// least one real card of the value is required, so wild cards alone do not form a group here.
int CCardTable::FindGroupValue(const ValueCounts& counts, int size, int wild) const
{
    int best = -1;
    int bestOrder = 0;
    for (int v = 0; v < kValueCountSlots; ++v) {
        if (counts[v] == 0 || counts[v] + wild < size) {
            continue;
        }
        const int order = ValueOrder(v, GetLevel(), 0);
        if (best < 0 || order > bestOrder) {
            best = v;
            bestOrder = order;
        }
    }
    return best;
}

// Returns the value with the lowest key above previous, or -1. Taking the lowest lets a caller
// step through the groups in rising order by passing back the last key.
int CCardTable::FindGroup(const ValueCounts& counts, int size, int wild, int previous) const
{
    const bool wildOnly = AcceptsWildOnlyGroups() && wild >= 2;
    // Must agree with the key built in FindSizedGroup, as previous comes from there. Sizes up to 4
    // add nothing, size 5 adds 10000 and size 6 adds 20000, so a larger bomb outranks a smaller
    // one as long as value orders stay below 10000.
    const int sizeKey = size >= 5 ? 10000 * (size - 4) : 0;
    int best = -1;
    int bestKey = 0;
    for (int v = 1; v < kValueCountSlots; ++v) {
        if ((counts[v] == 0 && !wildOnly) || counts[v] + wild < size) {
            continue;
        }
        const int key = ValueOrder(v, GetLevel(), 0) + sizeKey;
        if (key > previous && (best < 0 || key < bestKey)) {
            best = v;
            bestKey = key;
        }
    }
    return best;
}

// Finds two groups of different values that share one supply of wild cards. The order of the first
// group counts 10000-fold in the key, so the second only decides between equal firsts. first and
// second are written only on success.
bool CCardTable::FindTwoGroups(const ValueCounts& counts, int a, int b, int wild, int previous, int& first,
                               int& second) const
{
    bool found = false;
    int bestKey = 0;
    for (int f = 1; f < kValueCountSlots; ++f) {
        if (counts[f] == 0 || counts[f] + wild < a) {
            continue;
        }
        // What the first group lacks is taken off the supply: with a = 3, two real cards and wild
        // = 2, one wild card is left for the second group.
        const int wildLeft = wild - std::max(0, a - counts[f]);
        const bool wildOnly = AcceptsWildOnlyGroups() && wildLeft >= 2;
        for (int s = 1; s < kValueCountSlots; ++s) {
            if (s == f || (counts[s] == 0 && !wildOnly) || counts[s] + wildLeft < b) {
                continue;
            }
            const int key = ValueOrder(f, GetLevel(), 0) * 10000 + ValueOrder(s, GetLevel(), 0);
            if (key > previous && (!found || key < bestKey)) {
                found = true;
                bestKey = key;
                first = f;
                second = s;
            }
        }
    }
    return found;
}

// Removes the best group from the caller's counts, using real cards before wild ones. For size 3
// with two real cards and wild = 1, both the count and wild end at 0. On -1 nothing has been
// changed.
int CCardTable::TakeGroup(ValueCounts& counts, int size, int& wild) const
{
    const int v = FindGroupValue(counts, size, wild);
    if (v < 0) {
        return -1;
    }
    if (counts[v] >= size) {
        counts[v] -= size;
    } else {
        wild -= size - counts[v];
        counts[v] = 0;
    }
    return v;
}

// Appends to details without clearing it, so the result is also true when the list already held
// records on entry. Callers wanting a fresh answer pass an empty one.
bool CCardTable::GetUniteDetails(int chair, const std::int32_t* ids, int n, UniteDetails& details, int mask)
{
    (void)chair;
    n = BoundIds(n);
    const int cardCount = GetCardCount(ids, n);
    struct Test {
        int type;
        bool (CCardTable::*run)(const std::int32_t*, int, int, UniteDetails&);
    };
    // The order of the rows is the order of the records, and SelectBestUnite compares from left to
    // right, so moving a row can change which record is chosen.
    static constexpr Test kTests[] = {
        {UT_SINGLE, &CCardTable::IsSingle},
        {UT_PAIR, &CCardTable::IsPair},
        {UT_TRIPLE, &CCardTable::IsTriple},
        {UT_TRIPLE_PAIR, &CCardTable::IsTripleWithPair},
        {UT_STRAIGHT, &CCardTable::IsStraight},
        {UT_PAIR_STRAIGHT, &CCardTable::IsPairStraight},
        {UT_TRIPLE_STRAIGHT, &CCardTable::IsTripleStraight},
        {UT_PLANE, &CCardTable::IsPlane},
        {UT_BOMB, &CCardTable::IsBomb},
        {UT_STRAIGHT_FLUSH, &CCardTable::IsStraightFlush},
        {UT_BIG_BOMB, &CCardTable::IsBigBomb},
        {UT_JOKER_BOMB, &CCardTable::IsJokerBomb},
        {UT_ANY, &CCardTable::AddAnyUnite},
    };
    for (const Test& test : kTests) {
        if ((mask & test.type) != 0) {
            (this->*test.run)(ids, n, cardCount, details);
        }
    }
    return details.count > 0;
}

// The next record must name the previous type in its beat mask. Within one type the key must be
// strictly higher, so equal keys do not beat each other; across types the mask alone decides. A
// beat mask of 0 therefore never wins.
bool CCardTable::CompareCards(const UniteRecord& previous, const UniteRecord& next)
{
    return (next.nBeatMask & previous.nType) != 0 && (next.nType != previous.nType || next.nKey > previous.nKey);
}

namespace {

// The rule of both selections: the candidate may follow the best so far and beats it.
bool Replaces(const UniteRecord& candidate, const UniteRecord& best)
{
    return (candidate.nBeatMask & best.nType) != 0 && (candidate.nType != best.nType || candidate.nKey > best.nKey);
}

} // namespace

// Leaves the strongest record at index 0 and returns true even for an empty list. If index 0 is
// already the best, the list is not shortened, so read records[0] and do not rely on count being
// 1.
bool CCardTable::SelectBestUnite(UniteDetails& details)
{
    if (details.count < 2) {
        return true;
    }
    int best = 0;
    for (int i = 1; i < details.count; ++i) {
        if (Replaces(details.records[i], details.records[best])) {
            best = i;
        }
    }
    if (best != 0) {
        // Copied out first, because the record lives in the list that is about to be cleared.
        const UniteRecord chosen = details.records[best];
        details.Clear();
        details.records[0] = chosen;
        details.count = 1;
    }
    return true;
}

// The search starts from the previous throw, so a candidate must beat that first, and later ones
// must beat the best candidate so far. On failure details keeps its records; on success it holds
// just the chosen one.
bool CCardTable::SelectBeatingUnite(const UniteRecord& previous, UniteDetails& details)
{
    const UniteRecord* best = &previous;
    for (int i = 0; i < details.count; ++i) {
        if (Replaces(details.records[i], *best)) {
            best = &details.records[i];
        }
    }
    if (best == &previous) {
        return false;
    }
    const UniteRecord chosen = *best;
    details.Clear();
    details.records[0] = chosen;
    details.count = 1;
    return true;
}

// Returns the present value ranked next above order, or -1. Passing in the order of the value just
// returned walks the hand upwards.
int CCardTable::FindNextValue(const ValueCounts& counts, int order) const
{
    int best = -1;
    int bestOrder = 0;
    for (int v = 0; v < kValueCountSlots; ++v) {
        if (counts[v] == 0) {
            continue;
        }
        const int o = ValueOrder(v, GetLevel(), 0);
        if (o > order && (best < 0 || o < bestOrder)) {
            best = v;
            bestOrder = o;
        }
    }
    return best;
}

// Moves up to k cards from source to the first free stretch of out and returns how many were
// moved, which can be fewer than k. Taken slots in source become kNoCard, so a later take on the
// same source cannot use a card again.
int CCardTable::TakeCards(std::int32_t* out, int outLen, std::int32_t* source, int sourceLen, int value, int k,
                          int suit) const
{
    int pos = 0;
    while (pos < outLen && out[pos] != kNoCard) {
        ++pos;
    }
    const int start = pos;
    int taken = 0;
    // Real cards go first; wild cards fill only the remainder.
    for (int i = 0; i < sourceLen && taken < k && pos < outLen; ++i) {
        const int id = source[i];
        if (id < 0 || CountsAsWild(id) || CardValue(id) != value || (suit != -1 && CardSuit(id) != suit)) {
            continue;
        }
        out[pos++] = id;
        source[i] = kNoCard;
        ++taken;
    }
    // Wild cards are accepted whatever their value or suit. This pass also fills groups made
    // purely of wild cards, which the first pass skips even when their face value fits.
    for (int i = 0; i < sourceLen && taken < k && pos < outLen; ++i) {
        const int id = source[i];
        if (id < 0 || !CountsAsWild(id)) {
            continue;
        }
        out[pos++] = id;
        source[i] = kNoCard;
        ++taken;
    }
    // Only the cards added now are sorted, so groups taken one after another keep their order,
    // such as the triple ahead of its pair.
    std::sort(out + start, out + pos);
    return taken;
}

// Runs a search on the next free record and counts that record only if something was found. With
// repeat set, the search is called again on the same record until no higher key exists. Two 5s,
// two 9s and a wild card read first as 5-5-5 with 9-9, then as 9-9-9 with 5-5. A search must leave
// the record alone when it fails, or the last good result would be lost.
template <class SearchFn>
bool CCardTable::RunTest(const std::int32_t* ids, int n, UniteDetails& details, bool repeat, SearchFn&& search)
{
    n = BoundIds(n);
    if (n <= 0 || details.IsFull()) {
        return false;
    }
    ValueCounts counts;
    int wild = 0;
    CountCardValues(ids, n, counts, wild);
    UniteRecord& record = details.records[details.count];
    // The searches read nKey and nType as the result to surpass, so leftovers in the slot would
    // hide valid finds.
    record.Clear();
    bool found = search(counts, wild, record);
    for (int round = 0; found && repeat && round < kMaxRepeats && search(counts, wild, record); ++round) {
    }
    if (!found) {
        record.Clear();
        return false;
    }
    ++details.count;
    return true;
}

void CCardTable::FillFound(UniteRecord& record, int type, int beatMask, int key, const std::int32_t* ids, int n,
                           std::span<const Take> takes) const
{
    // Cards are taken from a copy, which leaves the caller's ids complete for the next round of a
    // repeated search.
    std::int32_t source[kIdListSize];
    std::fill(std::begin(source), std::end(source), kNoCard);
    std::copy(ids, ids + BoundIds(n), source);
    record.nType = type;
    record.nBeatMask = beatMask;
    record.nKey = key;
    std::fill(std::begin(record.nCardIDs), std::end(record.nCardIDs), kNoCard);
    int placed = 0;
    for (const Take& take : takes) {
        placed += TakeCards(record.nCardIDs, kIdListSize, source, kIdListSize, take.value, take.k, take.suit);
    }
    // Holds the number of cards really placed, which the run searches compare with the expected
    // size when they continue from a record.
    record.nCardCount = placed;
}

bool CCardTable::IsSingle(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    // The single card must also stand in slot 0; one real card behind an empty slot is not
    // accepted.
    if (cardCount != 1 || n <= 0 || !IsTableCard(ids[0])) {
        return false;
    }
    return RunTest(ids, n, details, false,
                   [&](const ValueCounts& c, int w, UniteRecord& r) { return FindSingle(ids, n, c, w, r); });
}

// Ranks single cards with CardOrder and the table flags instead of by value, and gives wild cards
// no special treatment. The scan stops at the first kNoCard, so the ids have to be packed to the
// front.
bool CCardTable::FindSingle(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record)
{
    (void)counts;
    (void)wild;
    n = BoundIds(n);
    int best = -1;
    int bestKey = 0;
    for (int i = 0; i < n && ids[i] != kNoCard; ++i) {
        if (ids[i] < 0) {
            continue;
        }
        const int key = CardOrder(ids[i], GetLevel(), GetTableFlags());
        if (key > record.nKey && (best < 0 || key < bestKey)) {
            best = ids[i];
            bestKey = key;
        }
    }
    if (best < 0) {
        return false;
    }
    record.nType = UT_SINGLE;
    record.nBeatMask = UT_SINGLE;
    record.nKey = bestKey;
    std::fill(std::begin(record.nCardIDs), std::end(record.nCardIDs), kNoCard);
    record.nCardIDs[0] = best;
    record.nCardCount = 1;
    return true;
}

bool CCardTable::IsPair(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount != 2) {
        return false;
    }
    return RunTest(ids, n, details, true,
                   [&](const ValueCounts& c, int w, UniteRecord& r) { return FindPair(ids, n, c, w, r); });
}

bool CCardTable::FindPair(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record)
{
    return FindSizedGroup(ids, n, counts, wild, record, 2, 2, UT_PAIR, UT_PAIR);
}

bool CCardTable::IsTriple(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount != 3) {
        return false;
    }
    return RunTest(ids, n, details, false,
                   [&](const ValueCounts& c, int w, UniteRecord& r) { return FindTriple(ids, n, c, w, r); });
}

bool CCardTable::FindTriple(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record)
{
    return FindSizedGroup(ids, n, counts, wild, record, 3, 3, UT_TRIPLE, UT_TRIPLE);
}

bool CCardTable::IsBomb(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount < 4) {
        return false;
    }
    return RunTest(ids, n, details, false,
                   [&](const ValueCounts& c, int w, UniteRecord& r) { return FindBomb(ids, n, c, w, r, cardCount); });
}

// A positive size asks for exactly that many cards, as IsBomb does with the card count. A size of
// 0 searches from 4 up to four per deck, so 4 to 8 with two decks.
bool CCardTable::FindBomb(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                          int size)
{
    if (size > 0 && size < 4) {
        return false;
    }
    return FindSizedGroup(ids, n, counts, wild, record, size > 0 ? size : 4, size > 0 ? size : 4 * GetDecks(), UT_BOMB,
                          kBombBeats);
}

bool CCardTable::IsBigBomb(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount < 6 || cardCount > 8) {
        return false;
    }
    return RunTest(ids, n, details, false, [&](const ValueCounts& c, int w, UniteRecord& r) {
        return FindBigBomb(ids, n, c, w, r, cardCount);
    });
}

// Works like FindBomb, but an open search with size 0 covers groups of 6 to 10 cards.
bool CCardTable::FindBigBomb(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                             int size)
{
    if (size > 0 && size < 4) {
        return false;
    }
    return FindSizedGroup(ids, n, counts, wild, record, size > 0 ? size : 6, size > 0 ? size : 10, UT_BIG_BOMB, 0);
}

// Tries the sizes upwards and stops at the first that yields a key above record.nKey. If that key
// is 10007, size 4 offers nothing, size 5 needs a value order above 7, and size 6 accepts any
// value order.
bool CCardTable::FindSizedGroup(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                                UniteRecord& record, int first, int last, int type, int beatMask)
{
    for (int size = first; size <= last; ++size) {
        const int v = FindGroup(counts, size, wild, record.nKey);
        if (v >= 0) {
            const Take takes[] = {{v, size, -1}};
            const int key = ValueOrder(v, GetLevel(), 0) + (size >= 4 ? 10000 * (size - 4) : 0);
            FillFound(record, type, beatMask, key, ids, n, takes);
            return true;
        }
    }
    return false;
}

bool CCardTable::IsTripleWithPair(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount != 5) {
        return false;
    }
    return RunTest(ids, n, details, true,
                   [&](const ValueCounts& c, int w, UniteRecord& r) { return FindTripleWithPair(ids, n, c, w, r); });
}

bool CCardTable::FindTripleWithPair(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                                    UniteRecord& record)
{
    int t = -1;
    int p = -1;
    if (!FindTwoGroups(counts, 3, 2, wild, record.nKey, t, p)) {
        return false;
    }
    const Take takes[] = {{t, 3, -1}, {p, 2, -1}};
    // Has to be the same formula as in FindTwoGroups, since the next round hands this key back as
    // previous.
    const int key = ValueOrder(t, GetLevel(), 0) * 10000 + ValueOrder(p, GetLevel(), 0);
    FillFound(record, UT_TRIPLE_PAIR, UT_TRIPLE_PAIR, key, ids, n, takes);
    return true;
}

bool CCardTable::IsStraight(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount != 5) {
        return false;
    }
    return RunTest(ids, n, details, true,
                   [&](const ValueCounts& c, int w, UniteRecord& r) { return FindStraight(ids, n, c, w, r, 5); });
}

// Starts run from 2 to 9, the last being 9 to 13 with the "A" on top. With the values 3, 4, 5, 6
// and one wild card, both 2 to 6 and 3 to 7 fit; the repeat in IsStraight settles on the one with
// the higher key.
bool CCardTable::FindStraight(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                              int size)
{
    if (size != 5 || (record.nType == UT_STRAIGHT && record.nCardCount != 5)) {
        return false;
    }
    int best = -1;
    int bestKey = 0;
    for (int s = kLowestRunStart; s + 4 <= kHighestRunValue; ++s) {
        int missing = 0;
        for (int v = s; v < s + 5; ++v) {
            missing += counts[v] == 0 ? 1 : 0;
        }
        // The level argument is -1 here, not GetLevel(), so runs are ranked without reference to
        // the table's level.
        const int key = ValueOrder(s, -1, 0) + 100;
        if (missing <= wild && key > record.nKey && (best < 0 || key < bestKey)) {
            best = s;
            bestKey = key;
        }
    }
    if (best < 0) {
        return false;
    }
    const Take takes[] = {{best, 1, -1}, {best + 1, 1, -1}, {best + 2, 1, -1}, {best + 3, 1, -1}, {best + 4, 1, -1}};
    FillFound(record, UT_STRAIGHT, UT_STRAIGHT, bestKey, ids, n, takes);
    return true;
}

// Shared search for runs of pairs and triples. The length of 2 to 12 keeps the takes array in
// bounds and the last value, s + length - 1, at 13 or lower. A record already holding this type is
// continued only at the same card count.
bool CCardTable::FindRun(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                         int length, int perValue, int type, int keyUnit)
{
    if (length < 2 || length > 12 || (record.nType == type && record.nCardCount != perValue * length)) {
        return false;
    }
    int best = -1;
    int bestKey = 0;
    for (int s = kLowestRunStart; s <= 14 - length; ++s) {
        int missing = 0;
        for (int v = s; v < s + length; ++v) {
            // Adds up the shortfall over the run: for pairs with counts 2, 1, 2 it is 1, so one
            // wild card completes the run. Surplus cards do not offset a gap elsewhere.
            missing += std::max(0, perValue - counts[v]);
        }
        // The length dominates the key: with a unit of 1000, three steps and a start order of 5
        // give 3005, above a run of two with a start order under 1000.
        const int key = length * keyUnit + ValueOrder(s, -1, 0);
        if (missing <= wild && key > record.nKey && (best < 0 || key < bestKey)) {
            best = s;
            bestKey = key;
        }
    }
    if (best < 0) {
        return false;
    }
    Take takes[12];
    for (int j = 0; j < length; ++j) {
        takes[j] = {best + j, perValue, -1};
    }
    FillFound(record, type, type, bestKey, ids, n, std::span<const Take>(takes, static_cast<std::size_t>(length)));
    return true;
}

bool CCardTable::IsPairStraight(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount < 4 || cardCount % 2 != 0) {
        return false;
    }
    return RunTest(ids, n, details, false, [&](const ValueCounts& c, int w, UniteRecord& r) {
        return FindPairStraight(ids, n, c, w, r, cardCount / 2);
    });
}

bool CCardTable::FindPairStraight(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                                  UniteRecord& record, int pairs)
{
    return FindRun(ids, n, counts, wild, record, pairs, 2, UT_PAIR_STRAIGHT, 1000);
}

bool CCardTable::IsTripleStraight(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount < 6 || cardCount % 3 != 0) {
        return false;
    }
    return RunTest(ids, n, details, false, [&](const ValueCounts& c, int w, UniteRecord& r) {
        return FindTripleStraight(ids, n, c, w, r, cardCount / 3);
    });
}

bool CCardTable::FindTripleStraight(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                                    UniteRecord& record, int triples)
{
    return FindRun(ids, n, counts, wild, record, triples, 3, UT_TRIPLE_STRAIGHT, 1000);
}

bool CCardTable::IsPlane(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount < 10 || cardCount % 5 != 0) {
        return false;
    }
    return RunTest(ids, n, details, false, [&](const ValueCounts& c, int w, UniteRecord& r) {
        return FindPlane(ids, n, c, w, r, cardCount / 5);
    });
}

// Looks for a run of triples and a run of pairs, both of the same length, and tries the possible
// starts of one against those of the other. Both draw on the same wild cards.
bool CCardTable::FindPlane(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                           int length)
{
    if (length < 2 || length > 12 || (record.nType == UT_PLANE && record.nCardCount != 5 * length)) {
        return false;
    }
    int bestTriple = -1;
    int bestPair = -1;
    int bestKey = 0;
    for (int i = kLowestRunStart; i <= 14 - length; ++i) {
        int left[kValueCountSlots];
        std::copy(std::begin(counts), std::end(counts), left);
        int tripleMissing = 0;
        for (int v = i; v < i + length; ++v) {
            tripleMissing += std::max(0, 3 - left[v]);
            // The triples use up their cards before the pairs are counted. A value with five cards
            // can thus serve both runs, while one with four leaves a single card and lacks one for
            // its pair.
            left[v] = std::max(0, left[v] - 3);
        }
        if (tripleMissing > wild) {
            continue;
        }
        for (int k = kLowestRunStart; k <= 14 - length; ++k) {
            int missing = tripleMissing;
            for (int v = k; v < k + length; ++v) {
                missing += std::max(0, 2 - left[v]);
            }
            // Length comes first, then the triple run, then the pair run. With length 2 and start
            // orders 4 and 6 the key is 20000 + 400 + 6 = 20406.
            const int key = length * 10000 + 100 * ValueOrder(i, -1, 0) + ValueOrder(k, -1, 0);
            if (missing <= wild && key > record.nKey && (bestTriple < 0 || key < bestKey)) {
                bestTriple = i;
                bestPair = k;
                bestKey = key;
            }
        }
    }
    if (bestTriple < 0) {
        return false;
    }
    // Twelve steps with two takes each are the most that the length check lets through. The
    // triples fill the first half and the pairs the second, so the ids are listed in that order.
    Take takes[24];
    for (int j = 0; j < length; ++j) {
        takes[j] = {bestTriple + j, 3, -1};
        takes[length + j] = {bestPair + j, 2, -1};
    }
    FillFound(record, UT_PLANE, UT_PLANE, bestKey, ids, n,
              std::span<const Take>(takes, static_cast<std::size_t>(2 * length)));
    return true;
}

bool CCardTable::IsStraightFlush(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount != 5) {
        return false;
    }
    return RunTest(ids, n, details, true,
                   [&](const ValueCounts& c, int w, UniteRecord& r) { return FindStraightFlush(ids, n, c, w, r); });
}

// Ignores the counts passed in, because they do not tell suits apart, and counts again per suit.
// Cards whose suit is outside 0 to 3 are left out unless they are wild.
bool CCardTable::FindStraightFlush(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                                   UniteRecord& record)
{
    (void)counts;
    (void)wild;
    n = BoundIds(n);
    int suitCounts[4][kValueCountSlots] = {};
    int wildCards = 0;
    for (int i = 0; i < n; ++i) {
        if (ids[i] < 0) {
            continue;
        }
        if (IsWildCard(ids[i])) {
            ++wildCards;
            continue;
        }
        const int suit = CardSuit(ids[i]);
        if (suit >= 0 && suit < 4) {
            ++suitCounts[suit][CardValue(ids[i])];
        }
    }
    static constexpr int kLowRun[5] = {13, 1, 2, 3, 4}; // "A"-"2"-"3"-"4"-"5"
    int bestSuit = -1;
    int bestStart = 0; // 0 stands for the low run
    int bestKey = 0;
    const auto consider = [&](int suit, int start, const int* values, int key) {
        int present = 0;
        for (int j = 0; j < 5; ++j) {
            // A value counts once however many copies there are, since a duplicate cannot fill a
            // gap. Four present values and one wild card reach the required five.
            present += suitCounts[suit][values[j]] > 0 ? 1 : 0;
        }
        // On equal keys the earlier suit stays, because a replacement needs a strictly lower key.
        if (present + wildCards >= 5 && key > record.nKey && (bestSuit < 0 || key < bestKey)) {
            bestSuit = suit;
            bestStart = start;
            bestKey = key;
        }
    };
    for (int suit = 0; suit < 4; ++suit) {
        // These runs may start at value 1, one below kLowestRunStart, so a flush can use a value
        // that FindStraight leaves out.
        for (int v = 1; v <= 9; ++v) {
            const int values[5] = {v, v + 1, v + 2, v + 3, v + 4};
            consider(suit, v, values, ValueOrder(v, -1, 0) + 100);
        }
        // The low run is offered only on a fresh record. Once a round has stored its key, later
        // rounds look at the ordinary runs alone.
        if (record.nKey == 0) {
            consider(suit, 0, kLowRun, ValueOrder(0, -1, 0) + 100);
        }
    }
    if (bestSuit < 0) {
        return false;
    }
    Take takes[5];
    for (int j = 0; j < 5; ++j) {
        takes[j] = {bestStart == 0 ? kLowRun[j] : bestStart + j, 1, bestSuit};
    }
    FillFound(record, UT_STRAIGHT_FLUSH, 0, bestKey, ids, n, takes);
    return true;
}

bool CCardTable::IsJokerBomb(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    if (cardCount != 4) {
        return false;
    }
    return RunTest(ids, n, details, false,
                   [&](const ValueCounts& c, int w, UniteRecord& r) { return FindJokerBomb(ids, n, c, w, r); });
}

// Needs exactly two of each joker; wild cards cannot stand in. The key is fixed at 1, so one joker
// bomb does not beat another, and a record that already holds one is not found again.
bool CCardTable::FindJokerBomb(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record)
{
    (void)wild;
    if (counts[kSmallJokerValue] != 2 || counts[kBigJokerValue] != 2 ||
        (record.nType == UT_JOKER_BOMB && record.nKey != 0)) {
        return false;
    }
    const Take takes[] = {{kSmallJokerValue, 2, -1}, {kBigJokerValue, 2, -1}};
    FillFound(record, UT_JOKER_BOMB, kFullUniteMask, 1, ids, n, takes);
    return true;
}

// Accepts any cards without looking for a pattern and skips RunTest, so it has to check for a free
// slot itself. Empty slots are dropped and the ids are packed to the front in their given order.
bool CCardTable::AddAnyUnite(const std::int32_t* ids, int n, int cardCount, UniteDetails& details)
{
    n = BoundIds(n);
    if (n <= 0 || details.IsFull() || cardCount <= 0) {
        return false;
    }
    UniteRecord& record = details.records[details.count];
    record.Clear();
    record.nType = UT_ANY;
    record.nBeatMask = kFullUniteMask;
    record.nKey = 1;
    int placed = 0;
    for (int i = 0; i < n; ++i) {
        if (IsTableCard(ids[i])) {
            record.nCardIDs[placed++] = ids[i];
        }
    }
    record.nCardCount = placed;
    ++details.count;
    return true;
}

// Compares each id with those after it. Repeated kNoCard entries are not duplicates, so a padded
// list can still be unique.
bool CCardTable::IsCardIdUnique(const std::int32_t* ids, int n) const
{
    n = BoundIds(n);
    for (int i = 0; i < n; ++i) {
        if (ids[i] == kNoCard) {
            continue;
        }
        for (int j = i + 1; j < n; ++j) {
            if (ids[j] == ids[i]) {
                return false;
            }
        }
    }
    return true;
}
