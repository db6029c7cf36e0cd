// CMrVtTable: the rules of 抛星 on the card table. Five chairs, two decks of which 100 of the 108
// cards are dealt (one "3", id 27, makes its holder the emperor; the one "4" of suit 2 left, id 82,
// makes its holder the guard). A throw is all cards of one order; it follows the standing throw
// with as many cards, each strictly higher. The rules deal, validate and apply throws and passes,
// move the turn, end the game and give places, count the bonus of big groups and score a finished
// game zero-sum by mode, and build the start, table and result records as the server sends them.
//
// The whole hand state lives in one table record (the play state). The deal's shuffle draws its keys
// from an injected source (a seeded standard generator unless a test gives its own). Every chair
// walk takes at most five steps. The server settings come from "MrVtSvr.ini" in the program folder
// (defaults when it is missing). Diagnostics go to the daily log.
//
// User-interface thread (scratch instances live on the stack of one call).
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <utility>

#include "cardgame/CCardTable.h"
#include "game/GameRecords.h"

// The game's status bits.
constexpr DWORD TS_DEALT = 0x10000;       // the deal is over, the roles not chosen
constexpr DWORD TS_CHOICE_OPEN = 0x20000; // the role choice is open

// Roles and modes.
constexpr int kRoleUnknown = 0;
constexpr int kRoleEmperor = 1;
constexpr int kRoleGuard = 2;
constexpr int kRoleRebel = 3;
constexpr int kRoleFromServer = 4;
constexpr int kModeNone = 0;
constexpr int kModeOpenGuard = 1;   // 明保
constexpr int kModeHiddenGuard = 2; // 暗保
constexpr int kModeOpenSolo = 3;    // 明独
constexpr int kModeHiddenSolo = 4;  // 暗独

constexpr int kEmperorCardId = 27;
constexpr int kGuardCardId = 82;
constexpr int kMaxThrowCards = 40;
constexpr int kOrderSlots = 30;
constexpr int kGameIdLimit = 132; // the game's own grouping counts ids below this

class CMrVtTable : public CCardTable {
public:
    // Draws one key of the shuffle; only its value modulo 100000 is used.
    using KeySource = std::function<std::uint32_t()>;

    CMrVtTable();
    ~CMrVtTable() override;

    // The game's value order: jokers 21 and 22, the level value 19, the "3" and the "4" 20, every other
    // value itself (in this order, so a level of 2 or 3 gives 19).
    static int GetValueOrder(int value, int level, int flags);
    // The game's value order of the card's value.
    static int GetCardOrder(int id, int level, int flags);
    static const CardFunctionSet kFunctions;

    // The settings file's path: "MrVtSvr.ini" in the program folder.
    static std::string GetSettingsPath();

    // --- Overrides of the table logic ---
    void ResetTable(bool full) override;
    void ResetGame() override;
    // The deal.
    void StartHand() override;
    // Bout 1: a random chair; later the first-place chair of the last game (random without one).
    int ChooseFirstChair() override;
    // The first-place chair, else the banker.
    int ChooseSecondChair() override;
    DWORD OnGameStart() override;
    std::size_t GetTableInfoSize() const override { return 1096; }
    // The framework's 88 bytes, the score history and the totals.
    void FillTableInfo(std::span<std::uint8_t> record) override;
    std::size_t GetTableSnapshotSize() const override { return TableRecord::kBytes; }
    void FillTableSnapshot(std::span<std::uint8_t> record, int chair) override;
    std::size_t GetStartSnapshotSize() const override { return StartRecord::kBytes; }
    void FillStartSnapshot(std::span<std::uint8_t> record, int chair) override;
    std::size_t GetResultSize() const override { return ResultRecord::kBytes; }
    void BuildGameResult(std::span<std::uint8_t> record, int seat) override;
    // The scores of a finished game by mode into points; writes the end flag, role kinds and win
    // flags of the result record, adds the bonus and keeps the sum at zero.
    int CalcScores(std::span<std::uint8_t> record, std::int32_t (&points)[kMaxSeats]) override;
    // Score change = points x base score; silver change = points x base silver when one is set.
    void ConvertPoints(GameResultRecord& result) override;
    // Each chair's change goes into its history row and its total.
    void OnResultApplied(const GameResultRecord& result) override;
    // The framework's start base, then the result's base score ("basescore" of the room when positive).
    void FillStartBase(std::span<std::uint8_t> record) override;
    // While fewer than "leastbout" bouts were played the table counts as playing.
    bool IsStateBit0Set() const override;
    bool IsStateBit0Clear() const override;
    int CheckTurnTimeout(int chair, int seconds) const override;

    // --- Hand state ---
    bool IsGameMessageId(int code) const override;
    // The next card of the shuffled order to the chair; -1 once all 100 are dealt.
    int DealOneCard(int chair) override;
    int MoveCard(int from, int to, int id) override;
    int SetCardState(int id, int holder, int state) override;
    void CollectThrownCards(int chair) override;
    void ClearThrownCards() override;
    int GetHighestCard(int chair) override;
    const CardEntry* GetCardEntry(int id) const override;
    // The chair's cards in hand in entry order.
    int GetChairCards(int chair, std::span<std::int32_t> out) const override;
    int GetHandCount(int chair) const override;
    int ResetChairClock(int chair) override;
    void SetLevel(int level) override { record_.play.nLevel = level; }
    int GetLevel() const override { return record_.play.nLevel; }
    // Every id that is not negative: the game's ids run to 107.
    int GetCardCount(const std::int32_t* ids, int n) const override;
    bool IsWildCard(int id) const override;
    bool IsWildCardB(int id) const override { return IsWildCard(id); }
    // The role partner: the guard of the emperor and the emperor of the guard; -1 for anyone else or
    // when one chair holds both cards.
    int GetPartnerChair(int chair) const override;

    // --- Throws and passes ---
    // The game's grouping: with the pair bit, the ids form one record when they are all of one order.
    bool GetUniteDetails(int chair, const std::int32_t* ids, int n, UniteDetails& details, int mask) override;
    bool CompareCards(const UniteRecord& previous, const UniteRecord& next) override;
    // 0 when the throw may be made, else the number (1-9) of the first check that fails, logged: the
    // table's state (1-7), then CheckCombination on the record's combination (8, 9).
    int CheckThrow(const ThrowRecord& record);
    // What a throw's cards must be, the one check that the table server's CheckThrow, the table
    // view's throw button, its throw and its hint all ask: 0 when the combination may be thrown on
    // the standing throw (null: a free lead), 8 when its ids are no group of its type, 9 when it does
    // not follow the standing throw. Not logged. A new rule of what may be thrown goes here.
    int CheckCombination(const UniteRecord& combination, const UniteRecord* standing);
    bool ValidateThrow(const ThrowRecord& record) override { return CheckThrow(record) == 0; }
    int ApplyThrow(ThrowRecord& record) override;
    // The turn step after a throw: 1 when the game ended.
    int AfterThrow(ThrowRecord& record) override;
    bool ValidatePass(const PassRecord& record) override;
    int ApplyPass(PassRecord& record) override;

    // --- Grouping by order ---
    // Counts the ids from 0 to 131 by their order at level 1.
    void CountOrders(const std::int32_t* ids, int n, int (&counts)[kOrderSlots]) const;
    // The ids of that order, ascending, into out (at most 64); returns how many.
    int TakeOrderCards(const std::int32_t* ids, int n, int order, std::int32_t* out) const;
    // The lowest order from 0 with a count; -1 if none.
    int FirstOrderWithCount(const int (&counts)[kOrderSlots]) const;
    // Without a previous record: the ids as one group. With one: the weakest order of the hand that
    // beats it with as many cards (orders with exactly that many first, then those with more), after
    // stepPast when it is not 0. True with record filled when found.
    bool SearchGroup(const std::int32_t* ids, int n, const UniteRecord* previous, int stepPast, UniteRecord& record);

    // --- Bonus, places and the end ---
    void CountBonus();
    // The chair whose finishing place is place; -1 if none.
    int GetChairByPlace(int place) const;
    // True when every card (id mod 54) occurs exactly decks times among the entries.
    bool CheckDeck() const;
    // 2, 1, 0, -1, -2 for places 1-5; 0 otherwise.
    static int GetPlacePoints(int place);
    // 4 x own bonus minus the others'; against itself, that minus amount.
    int GetBonusSettlement(int chair, int against, int amount) const;
    // True once every chair has finished.
    bool IsGameOver() const;

    // --- Records ---
    // The start record for a chair; the common part only leaves both hands and the value at 76 at 0.
    StartRecord BuildStartRecord(int chair, bool commonOnly) const;
    // The table record for a chair; hideAll hides every card in a hand.
    TableRecord BuildTableRecord(int chair, bool hideAll);

    // --- State the server sets ---
    void SetMode(int mode) { mode_ = mode; }
    void SetRoles(const std::int32_t (&roles)[kMrVtChairs]);
    // The source of the shuffle's keys; an empty one restores the seeded standard generator.
    void SetKeySource(KeySource source) { keySource_ = std::move(source); }

    // --- Accessors ---
    const TableRecord& GetTableRecord() const { return record_; }
    int GetEmperorChair() const { return emperorChair_; }
    int GetGuardChair() const { return guardChair_; }
    int GetEmperorCardId() const { return emperorCardId_; }
    int GetEmperorCardPosition() const { return emperorCardPosition_; }
    int GetGuardCardId() const { return guardCardId_; }
    int GetMode() const { return mode_; }
    int GetRole(int chair) const { return IsSeat(chair) ? roles_[chair] : kRoleUnknown; }
    int GetPlace(int chair) const { return IsSeat(chair) ? places_[chair] : 0; }
    int GetBonus(int chair) const { return IsSeat(chair) ? bonus_[chair] : 0; }
    const BonusGroup& GetBonusGroup(int i) const { return bonusGroups_[i]; }
    int GetSolo() const { return solo_; }
    int GetEndFlag() const { return endFlag_; }
    int GetLastThrowChair() const { return record_.play.nLastThrowChair; }
    const UniteRecord& GetLastThrow() const { return record_.play.lastThrow; }
    int GetThrowWait() const { return throwWait_; }
    int GetMingAnWait() const { return mingAnWait_; }
    int GetLeastBout() const { return leastBout_; }
    // The hands as dealt: 64 ids for the chair.
    std::span<const std::int32_t> GetDealtHand(int chair) const;
    std::int32_t GetHistory(int chair, int slot) const { return scoreHistory_[chair][slot]; }
    std::int32_t GetHistoryTotal(int chair) const { return scoreTotals_[chair]; }

protected:
    bool AcceptsWildOnlyGroups() const override { return true; }
    bool IsFinished(int chair) const { return IsSeat(chair) && record_.play.nFinished[chair] != 0; }
    // The end test: true when the game is over; the unfinished chairs then get their places.
    bool RunEndTest();

private:
    // Reads "leastbout" and "MingAnWait" again.
    void ReadSettings();
    void ResetPlayRecord();
    void RevealRoles();
    // The keys of the shuffle, exchange-sorted with the kept cards (descending keys).
    void ShuffleKept(std::int32_t (&ids)[kMrVtCards]);
    // "[id]" for each of the first n ids, as the log lines show them.
    std::string IdList(const std::int32_t* ids, int n) const;
    // The first entry of the id, or null.
    CardEntry* FindEntry(int id);

protected:
    // The state; test doubles arrange it directly.
    TableRecord record_;
    int throwWait_ = 20;
    int mingAnWait_ = 10;
    int leastBout_ = 0;
    int baseScoreSetting_ = 0;
    int emperorChair_ = -1;
    int emperorCardId_ = -1;
    int emperorCardPosition_ = -1;
    int guardChair_ = -1;
    int guardCardId_ = -1;
    int roles_[kMrVtChairs] = {};
    int mode_ = kModeNone;
    int places_[kMrVtChairs] = {};
    int endFlag_ = -1;
    BonusGroup bonusGroups_[kBonusGroups];
    int bonus_[kMrVtChairs] = {};
    int solo_ = 0;
    DWORD dealTick_ = 0;
    std::int32_t scoreHistory_[kHistoryRows][kHistoryBouts] = {};
    std::int32_t scoreTotals_[kHistoryRows] = {};
    int roleKinds_[kMrVtChairs] = {};
    int winFlags_[kMrVtChairs] = {};
    KeySource keySource_;
};

// The exchange sort of the deal, as the deal does it: for i from 0 to n - 2 and k from i + 1 to n - 1,
// when key[i] < key[k] both the keys and the ids swap. Descending by key; equal keys need not keep
// their order (keys 2, 2, 3 swap the equal pair).
void ExchangeSortByKeys(std::uint32_t* keys, std::int32_t* ids, int n);
