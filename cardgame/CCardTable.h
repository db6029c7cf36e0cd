// CCardTable: the card-game specialisation of the table logic. It adds the deck settings, the
// per-chair value counts, the contract of a card game's hand state (deal, card entries, table
// cards, level) whose card-layer bodies do nothing, the checks of a throw and of a pass, an optional
// bid phase, and the hand analysis: a set of ids is counted per value, the recognisers turn the
// counts into candidate combinations (UniteRecord), and the selection steps pick the strongest one
// or the one that beats a previous combination. The same searches, given a previous record, walk a
// hand's combinations of one type from the weakest upward (the hint search).
//
// The table holds its own card function set: every value, suit and order it asks comes from the
// set given at construction, so tables with different sets live side by side.
//
// All counting works on fixed arrays on the stack; id lists are 64 entries and every n is held to
// 0..64. User-interface thread (a scratch table lives on the stack of one call).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "cardgame/CardEntry.h"
#include "cardgame/CardFunctions.h"
#include "cardgame/PassRecord.h"
#include "cardgame/ThrowRecord.h"
#include "cardgame/UniteRecord.h"
#include "framework/core/CGameTable.h"

// Status bits of card games.
constexpr DWORD TS_BIDDING = 0x10;
constexpr DWORD TS_WAITING_THROW = 0x100;

// Table flags of card games.
constexpr int kTableFlagCountWild = 0x1;
constexpr int kTableFlagBidsComplete = 0x100000; // the phase ends once every chair has bid
constexpr int kTableFlagLowestBidWins = 0x200000;

// The card settings of a table, in the order its constructor takes them.
struct CardTableConfig {
    int totalCards = 0;
    int decks = 1;
    int handCapacity = kIdListSize; // most cards a chair may hold
    int stored[4] = {};             // kept, read by nothing
    std::optional<std::array<std::uint8_t, 64>> block;
    int stored2[3] = {};
    int topBid = 0;
    int bottomBid = 0;
    int initialBid = 0;
};

// One entry of the bid list.
struct BidEntry {
    int chair = -1;
    int passed = 0;
    int value = 0;
    int more[4] = {};
};

using ValueCounts = int[kValueCountSlots];

class CCardTable : public CGameTable {
public:
    static constexpr int kMaxBids = 32;

    CCardTable(int roomId, int tableNumber, int levelSetting, int seatCount, int tableFlags, int unreadSetting,
               int ignored, const CardTableConfig& config, const CardFunctionSet& functions);
    ~CCardTable() override;

    // --- The table's card functions ---
    int CardValue(int id, int flags = 0) const { return functions_.value(id, flags); }
    int CardSuit(int id, int flags = 0) const { return functions_.suit(id, flags); }
    int CardRank(int id, int flags = 0) const { return functions_.rank(id, flags); }
    int CardPoints(int id, int flags = 0) const { return functions_.points(id, flags); }
    int ValueOrder(int value, int level, int flags = 0) const { return functions_.valueOrder(value, level, flags); }
    int CardOrder(int id, int level, int flags = 0) const { return ValueOrder(CardValue(id, flags), level, flags); }
    const CardFunctionSet& GetCardFunctions() const { return functions_; }

    // --- Overrides of the table logic ---
    void ResetTable(bool full) override;
    std::size_t GetTableInfoSize() const override { return 1096; }
    void FillTableSnapshot(std::span<std::uint8_t> record, int chair) override;
    void FillStartSnapshot(std::span<std::uint8_t> record, int chair) override;
    std::size_t GetResultSize() const override { return 456; }
    // In bout 1 a random chair, afterwards the banker; the second chooser gives the banker.
    int ChooseFirstChair() override;
    int ChooseSecondChair() override { return GetBanker(); }
    // Sets the running and waiting-for-a-throw bits; the end sets the status to 0.
    DWORD OnGameStart() override;
    DWORD OnGameEnd() override;

    // --- Hand state (hooks a game fills) ---
    // The relay codes of the card layer.
    virtual bool IsGameMessageId(int code) const;
    virtual void FillStartInfo(std::span<std::uint8_t> record) { (void)record; }
    // Gives the next card to a chair and returns its id.
    virtual int DealOneCard(int chair);
    virtual int MoveCard(int from, int to, int id);
    virtual void OnCardHookA(int value) { (void)value; }
    virtual int OnCardHookB(int value);
    virtual int SetCardState(int id, int holder, int state);
    virtual void CollectThrownCards(int chair) { (void)chair; }
    virtual void ClearThrownCards() {}
    // The highest-order card of a hand that is not wild.
    virtual int GetHighestCard(int chair);
    // The card's entry, or null.
    virtual const CardEntry* GetCardEntry(int id) const;
    // The ids the chair holds (at most the hand capacity and out's size); returns how many.
    virtual int GetChairCards(int chair, std::span<std::int32_t> out) const;
    // True when every id other than -1 among the n is held by the chair and in its hand (state 1).
    virtual bool IsCardInHand(int chair, const std::int32_t* ids, int n) const;
    // The waiting-for-a-throw bit is set and the record's chair is the current chair.
    virtual bool ValidatePass(const PassRecord& record);
    // The chair is the current one, its cards are in its hand, counted right, form a combination of
    // the record's type and repeat no id.
    virtual bool ValidateThrow(const ThrowRecord& record);
    virtual int ApplyThrow(ThrowRecord& record);
    virtual int ResetChairClock(int chair);
    virtual void OnChairHookA(int chair) { (void)chair; }
    virtual void OnChairHookB(int chair) { (void)chair; }
    // The status becomes exactly running and waiting for a throw.
    virtual void EnterThrowState();
    virtual int AfterThrow(ThrowRecord& record);
    virtual int ApplyPass(PassRecord& record);
    virtual void SetLevel(int level) { (void)level; }
    // The level value given to the value order.
    virtual int GetLevel() const { return 0; }
    // How many of the n ids are cards of the table (0 <= id < total cards).
    virtual int GetCardCount(const std::int32_t* ids, int n) const;
    // The sum of the chair's value counts.
    virtual int GetHandCount(int chair) const;
    // The chair two places on in turn order.
    virtual int GetPartnerChair(int chair) const;

    // --- The bid phase ---
    virtual int ApplyBid(const BidEntry& bid, int& done);
    virtual int FinishBid();
    virtual int OnBidFinished() { return 1; }

    // --- Hand analysis ---
    // Counts the valid ids of the first n per value; wild cards go to wild when the table counts
    // them apart (if every valid id was wild they count as values after all). Returns the valid ids.
    virtual int CountCardValues(const std::int32_t* ids, int n, ValueCounts& counts, int& wild) const;
    virtual bool IsWildCard(int id) const;
    virtual bool IsWildCardB(int id) const;
    virtual int SumCountsExcept(const ValueCounts& counts, int value) const;
    // The value of the highest order with a group of size (ties keep the first); -1 if none.
    virtual int FindGroupValue(const ValueCounts& counts, int size, int wild) const;
    // The value whose group of size has the lowest key above previous; -1 if none.
    virtual int FindGroup(const ValueCounts& counts, int size, int wild, int previous) const;
    // A group of a cards of one value and b of another with the lowest key above previous.
    virtual bool FindTwoGroups(const ValueCounts& counts, int a, int b, int wild, int previous, int& first,
                               int& second) const;
    // As FindGroupValue, then removes the group from the counts; the value or -1.
    virtual int TakeGroup(ValueCounts& counts, int size, int& wild) const;
    virtual bool GetUniteDetails(int chair, const std::int32_t* ids, int n, UniteDetails& details, int mask);
    // True when next may follow previous.
    virtual bool CompareCards(const UniteRecord& previous, const UniteRecord& next);
    virtual bool SelectBestUnite(UniteDetails& details);
    virtual bool SelectBeatingUnite(const UniteRecord& previous, UniteDetails& details);
    // The value with the lowest order above order that has cards; -1 if none.
    virtual int FindNextValue(const ValueCounts& counts, int order) const;
    // Moves k cards of value (of suit unless -1) from source to the free places of out, wild cards
    // making up a shortfall; the appended ids are sorted ascending. Returns how many were moved.
    virtual int TakeCards(std::int32_t* out, int outLen, std::int32_t* source, int sourceLen, int value, int k,
                          int suit) const;

    virtual bool IsSingle(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindSingle(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record);
    virtual bool IsPair(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindPair(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record);
    virtual bool IsTriple(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindTriple(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record);
    virtual bool IsBomb(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    // size 0 tries the sizes 4 up to 4 x decks in turn.
    virtual bool FindBomb(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                          int size);
    virtual bool IsBigBomb(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    // size 0 tries the sizes 6 to 10 in turn.
    virtual bool FindBigBomb(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                             int size);
    virtual bool IsTripleWithPair(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindTripleWithPair(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                                    UniteRecord& record);
    virtual bool IsStraight(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindStraight(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                              int size);
    virtual bool IsPairStraight(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindPairStraight(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                                  UniteRecord& record, int pairs);
    virtual bool IsTripleStraight(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindTripleStraight(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                                    UniteRecord& record, int triples);
    virtual bool IsPlane(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindPlane(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                           int length);
    virtual bool IsStraightFlush(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindStraightFlush(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                                   UniteRecord& record);
    virtual bool IsJokerBomb(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);
    virtual bool FindJokerBomb(const std::int32_t* ids, int n, const ValueCounts& counts, int wild,
                               UniteRecord& record);
    virtual bool AddAnyUnite(const std::int32_t* ids, int n, int cardCount, UniteDetails& details);

    // True when no id other than -1 occurs twice among the first n.
    bool IsCardIdUnique(const std::int32_t* ids, int n) const;
    // 0 <= id < total cards.
    bool IsTableCard(int id) const { return id >= 0 && id < config_.totalCards; }

    // --- Accessors ---
    const CardTableConfig& GetConfig() const { return config_; }
    int GetTotalCards() const { return config_.totalCards; }
    int GetDecks() const { return config_.decks; }
    int GetHandCapacity() const { return config_.handCapacity; }
    int GetCurrentBid() const { return currentBid_; }
    int GetBidCount() const { return bidCount_; }
    const BidEntry& GetBid(int i) const { return bids_[i]; }
    // The chair's count of a value; 0 for a bad chair or value.
    int GetValueCount(int chair, int value) const;
    // Counts n at least 0 and at most 64.
    static int BoundIds(int n) { return n < 0 ? 0 : n > kIdListSize ? kIdListSize : n; }

protected:
    // The common frame of the tests: refusals, the counting, the search (once or until it fails).
    // search(counts, wild, record) runs the type's search.
    template <class SearchFn>
    bool RunTest(const std::int32_t* ids, int n, UniteDetails& details, bool repeat, SearchFn&& search);
    // Fills the record with a found combination, its cards taken from a copy of the ids.
    struct Take {
        int value;
        int k;
        int suit;
    };
    void FillFound(UniteRecord& record, int type, int beatMask, int key, const std::int32_t* ids, int n,
                   std::span<const Take> takes) const;
    // A wild card as the counting sees it: only when the table counts wild cards apart.
    bool CountsAsWild(int id) const { return (GetTableFlags() & kTableFlagCountWild) != 0 && IsWildCard(id); }
    // Whether a group may be made of wild cards alone (the game's rule).
    virtual bool AcceptsWildOnlyGroups() const { return false; }
    // The first size from first to last whose group has a key above the record's: that group of one
    // value, keyed by its order and, from four cards on, 10000 per card above four.
    bool FindSizedGroup(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record,
                        int first, int last, int type, int beatMask);
    // Runs of n values from the start values 2 .. 14 - n, k cards each: the lowest key above previous.
    bool FindRun(const std::int32_t* ids, int n, const ValueCounts& counts, int wild, UniteRecord& record, int length,
                 int perValue, int type, int keyUnit);

    std::int32_t* ChairCounts(int chair) { return IsSeat(chair) ? valueCounts_[chair] : nullptr; }

    CardFunctionSet functions_;
    CardTableConfig config_;
    BidEntry bids_[kMaxBids];
    int bidCount_ = 0;
    int currentBid_ = 0;
    std::int32_t valueCounts_[kMaxSeats][kValueCountSlots] = {};
    std::vector<std::int32_t> handBuffer_; // seat count x 64 ids, made by a game's deal
    std::uint8_t unreadState_[128] = {};
    int unreadInt_ = 0;
};
