// CGameTable: the framework's model of one game table: up to eight seats with their players, the
// lookers-on, sides, the turn and its clock, the status word, the start check with its limits and
// codes, the idle and time-out rules, and the hooks through which a game's rules class (derived
// through the card layer) supplies its deal, its points and its records.
//
// Players are owned outside the table (the table keeps plain pointers while they sit); lookers-on
// are owned by the table. Every chair taken from a caller is range-checked; a walk around the table
// takes at most seat-count steps. Times are ticks of the installed clock (GetTickCount).
//
// User-interface thread (or whichever one thread owns the table); only the value kept under the
// table lock and the connection tests may be asked from another thread.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "framework/core/GameMatchInfo.h"
#include "framework/core/GameResultRecord.h"
#include "framework/core/GameWiveRavudu.h"
#include "framework/core/TableHelpers.h"
#include "framework/core/TableResultLog.h"
#include "framework/core/TableSettlement.h"
#include "platform/CriticalSection.h"
#include "platform/WinTypes.h"

// The table's view of a seated player. The table reads and writes these fields; it never owns one.
struct CTablePlayer {
    std::int32_t userId = 0;
    DWORD flagsA = 0; // bit 0x1 robot; 0x2, 0x4 (silver game), 0x4000: the start results
    DWORD flagsB = 0; // 0x1 no level titles, 0x2 and 0x1000 change the start check (0x1000 ready seats, snapshots)
    std::int32_t seat = -1;
    std::int32_t state = 0;
    bool notPlaying = false; // exempt from the start limits; its result record is not updated
    std::int32_t score = 0;
    std::int32_t silver = 0;
    std::int32_t level = 0;
    std::int32_t playMinutes = 0; // total play minutes
    std::int32_t boutsPlayed = 0; // bouts played at this table
    std::int32_t seed1 = 0;       // the two seed values games use to seed their deals
    std::int32_t seed2 = 0;
    bool connected = false; // what the player's connection reports
};

// A looker-on of the table, owned by it.
struct CTableLooker {
    std::int32_t userId = 0;
    std::int32_t seat = -1; // the seat it watches
    bool away = false;
};

// The settings a start check stores for the game it opens.
struct TableStartSettings {
    std::int32_t baseSilverValue = 0; // passed to GetBaseSilver
    std::int32_t minSilver = 0;
    std::int32_t feePer100 = 0;
    std::int32_t seatLossCap = 0;
    std::int32_t sharePercent = 0;
    std::int32_t resultThreshold = 0;
    std::int32_t feeMode = 0;
    std::int32_t fixedFee = 0;
    std::int32_t cap = 0;
    std::int32_t playTimeLimit = 0;  // whole seconds; the settlement takes 60000 when not positive
    std::int32_t baseScoreValue = 0; // passed to GetBaseScore
    std::int32_t minScore = 0;
    std::int32_t maxScore = 0;
    std::int32_t playerBoutLimit = 0;
    std::int32_t tableBoutLimit = 0;
    std::int32_t minReadyPlayers = 0;
    std::int32_t feeRate = 0; // per 10000
    std::int32_t feeMinimum = 0;
};

// The start check's codes.
constexpr int kStartOk = 1;
constexpr int kStartSeatMissing = -10010;
constexpr int kStartSilverLow = -10001;
constexpr int kStartScoreLow = -10100;
constexpr int kStartScoreHigh = -10200;
constexpr int kStartPlayerBouts = -10300;
constexpr int kStartTableBouts = -10400;

// Status bits of the framework.
constexpr DWORD TS_PLAYING = 0x1;
constexpr DWORD TS_MATCH_LOADED = 0x2;
constexpr DWORD TS_FRAMEWORK_MARK = 0x1000;

class CGameTable {
public:
    static constexpr int kMaxSeats = 8;
    static constexpr std::size_t kTableInfoBytes = 88;
    static constexpr std::size_t kGameIdBytes = 32;

    // Seat state bits.
    static constexpr DWORD kSeatSummary = 0x1;
    static constexpr DWORD kSeatReady = 0x2;
    static constexpr DWORD kSeatAway = 0x8 | 0x20;
    static constexpr DWORD kSeatAuto = 0x10;

    // The seat count is held to 1..kMaxSeats. The unread setting is stored; the last int is ignored.
    CGameTable(int roomId, int tableNumber, int levelSetting, int seatCount, int tableFlags, int unreadSetting,
               int ignored);
    virtual ~CGameTable();
    CGameTable(const CGameTable&) = delete;
    CGameTable& operator=(const CGameTable&) = delete;

    // --- Match info ---
    // Copies the match info; bout = its int at 120, status 2 with both ticks stamped.
    virtual void LoadMatchInfo(const GameMatchInfo& info);
    virtual void ClearMatchInfo();
    // The match info's second int is set.
    virtual bool IsMatchTable() const;
    virtual void OnMatchInfoHook() {}

    // --- Resets ---
    // The full reset also drops the players, the lookers-on, the start results and settings, the bout
    // and the banker; either reset clears the status, the turn, the game's ticks and the game id.
    virtual void ResetTable(bool full);
    virtual void ClearSeat(int seat);
    virtual void ResetGame();
    virtual void ResetAll() { ResetTable(true); }

    // --- Players and lookers-on ---
    // -1 when the table is full, the seat is invalid or taken; else the number of players.
    virtual int AddPlayer(CTablePlayer* player);
    // The seat the player left, or -1 when it sits nowhere. The player stays the caller's.
    virtual int RemovePlayer(std::int32_t userId);
    // Adds a looker-on of a seat; false for an invalid seat or a user already looking on.
    bool AddLooker(std::unique_ptr<CTableLooker> looker);
    // Takes the looker out of the seat's map only; true when it was there.
    virtual bool RemoveLookerAt(std::int32_t userId, int seat);
    // Takes the looker out of every map and hands it back (null when unknown).
    virtual std::unique_ptr<CTableLooker> RemoveLooker(std::int32_t userId);
    virtual bool IsLookerPresent(std::int32_t userId) const;
    virtual bool IsLookerAway(std::int32_t userId) const;
    virtual bool IsTableFull() const;
    virtual bool IsTableEmpty() const;
    virtual bool IsMatchTableFull() const { return IsTableFull() && IsMatchTable(); }
    // 0 <= chair < seat count.
    virtual bool ValidateChair(int chair) const;
    virtual int GetPlayerCount() const;
    virtual CTableLooker* FindLooker(std::int32_t userId) const;
    virtual CTableLooker* FindAwayLooker(std::int32_t userId) const;

    // --- Start of a game ---
    // The banker becomes the first chooser's chair.
    virtual void StartHand();
    virtual int OnBeforeGameStart() { return 1; }
    virtual void OnStartHookA() {}
    virtual void OnStartHookB() {}
    // Opens a game when the seats, silver, scores and bout limits allow: kStartOk, or the first
    // failing code with failingSeat set where a seat is at fault.
    virtual int CheckStart(int& failingSeat, const TableStartSettings& settings);
    virtual void SetupGame(int a, int b);

    // --- Records ---
    virtual std::size_t GetTableInfoSize() const { return kTableInfoBytes; }
    // The table-state record: room, table, seats, base score and silver, seat states, bout, kick time.
    virtual void FillTableInfo(std::span<std::uint8_t> record);
    virtual std::size_t GetTableSnapshotSize() const { return 0; }
    virtual void FillTableSnapshot(std::span<std::uint8_t> record, int chair);
    virtual std::size_t GetStartSnapshotSize() const { return 0; }
    virtual void FillStartSnapshot(std::span<std::uint8_t> record, int chair);
    virtual std::size_t GetResultSize() const { return GameResultRecord::kBytes; }
    // Fills the first 432 bytes of the result record: the game's points, the conversion into score
    // and silver changes, the new levels and the mask of seats without a playing player.
    virtual void BuildGameResult(std::span<std::uint8_t> record, int seat);
    virtual int GetResultFlagA() const { return 0; }
    virtual int GetResultFlagB() const { return 0; }

    virtual bool IsStateBit0Clear() const { return !IsStateBit0Set(); }

    // --- Sides ---
    virtual int GetSideCount() const;
    virtual int GetSeatsOnSide(int side) const;
    virtual int GetSeatsNotOnSide(int side) const;
    // Walking PrevSeat from chair: the first chair on chair's side, or on another side; -1 if none.
    virtual int NextChairOnSide(int chair) const;
    virtual int NextChairOnOtherSide(int chair) const;
    // Each seat is its own side.
    virtual void AssignSides();
    virtual int OnSidesHook() { return 0; }
    virtual bool IsEqual(int a, int b) const { return a == b; }

    // --- Bouts ---
    virtual bool MarkFirstBout();
    virtual bool IsFirstBout() const { return firstBout_; }

    // --- Turn ---
    virtual int GetCurrentChair() const { return currentChair_; }
    // The old chair's time used grows by the time since the last tick; the chair becomes current with
    // a limit of (seconds + 1) seconds.
    virtual void SetTurn(int chair, int seconds);
    // As SetTurn without a new limit; nothing when the chair is already current.
    virtual void SetCurrentChair(int chair);
    virtual void StampTurnTick();
    // (n + chair - 1) mod n and (chair + 1) mod n for a valid chair; -1 otherwise.
    virtual int PrevSeat(int chair) const;
    virtual int NextSeat(int chair) const;
    virtual void TurnToBanker();
    // The first chair of a new game and the second chooser: a random chair.
    virtual int ChooseFirstChair();
    virtual int ChooseSecondChair();

    // The first and second int of a record.
    virtual std::int32_t GetRecordInt0(const std::uint8_t* record) const;
    virtual std::int32_t GetRecordInt1(const std::uint8_t* record) const;

    // --- Status word ---
    // Adding bit 0x1 also clears 0x2. All three stamp the status tick.
    virtual void AddStatus(DWORD bits);
    virtual void RemoveStatus(DWORD bits);
    virtual void SetStatus(DWORD value);
    virtual DWORD OnGameStart();
    virtual DWORD OnGameEnd();
    virtual void AddFrameworkMark() { AddStatus(TS_FRAMEWORK_MARK); }
    virtual void RemoveFrameworkMark() { RemoveStatus(TS_FRAMEWORK_MARK); }
    DWORD GetStatus() const { return m_dwStatus; }

    // --- Points and settlement hooks ---
    // The game's points per seat into points; may write the game's own parts of the record.
    virtual int CalcScores(std::span<std::uint8_t> record, std::int32_t (&points)[kMaxSeats]);
    // The banker-side flag of a chair, by the end kind's bits.
    virtual int GetBankerSideFlag(int chair) const;
    virtual int OnEndHookA() { return 1; }
    virtual int OnEndHookB() { return 1; }
    virtual void SetEndKindWin(bool win) { endKind_ = win ? 8 : 4; }
    virtual void SetEndKindDraw() { endKind_ = 2; }
    virtual std::int32_t GetMatchInt1() const;

    // Base score of a game: a when a > 0; on a match table the match's; else by the lowest score's level.
    virtual std::int32_t GetBaseScore(std::int32_t a) const;
    // Base silver of a game: a x the unit of the lowest silver, capped by the start check's cap.
    virtual std::int32_t GetBaseSilver(std::int32_t a) const;
    virtual int GetLevelOf(std::int64_t amount) const;
    // Each seat's new level: the level of its score before plus its score change.
    virtual void FillNewLevels(GameResultRecord& result) const;
    // Each seat's title of its new level from the map (16 bytes of text); a level without a title
    // leaves the seat's title as it is.
    virtual void FillLevelTitles(GameResultRecord& result, std::span<const LevelTitleEntry> titles) const;
    virtual std::int64_t SumOverSeats(const std::int32_t* values) const;
    // The loss cap on the silver changes against each seat's available silver (table flag 0x4000000:
    // each loser's own, else the lowest positive among the seats); the winners give the cut back.
    virtual void DistributeLosses(GameResultRecord& result, const std::int32_t* available) const;
    // The fee of modes 6 and 1 on the silver changes.
    virtual void ChargeWinningsFee(GameResultRecord& result) const;
    // The fee of modes 7-9 from the silver before (the fees only).
    virtual void ChargeSilverFee(GameResultRecord& result) const;
    // Mode 6 charges at most this per 100 of winnings.
    virtual std::int32_t GetFeeCapPer100() const { return 5; }
    // When the fees and silver changes add up to more than 0, all of them become 0; true then.
    virtual bool GuardZeroSum(GameResultRecord& result) const;
    // Each seated, playing player takes its new score and level, and in a silver game its silver
    // (not below 0); then OnResultApplied.
    virtual void ApplyResultToPlayers(const GameResultRecord& result);
    // A void game: score and silver changes 0 and every seat keeps its level; the players are untouched.
    virtual void ApplyVoidResult(GameResultRecord& result);
    // One entry of the result log for a seat of the record.
    virtual TableLogEntry MakeLogEntry(const GameResultRecord& result, int seat, std::int32_t value) const;
    // Whole seconds since the game started (0 without a start or above the play-time limit) and minutes.
    virtual void GetPlayTime(int& seconds, int& minutes) const;
    // The conversion of the game's points into score and silver changes.
    virtual void ConvertPoints(GameResultRecord& result) { (void)result; }
    // Score and silver before of every seat: from the start snapshots while they are in use, else
    // from the players (0 for an empty seat).
    virtual void FillBeforeAmounts(GameResultRecord& result) const;
    // Run after the results went into the players.
    virtual void OnResultApplied(const GameResultRecord& result) { (void)result; }
    // The last step of a settlement: the start base of the record.
    virtual void FillStartBase(std::span<std::uint8_t> record);

    // --- Questions about the table ---
    virtual bool IsStateBit0Set() const { return (m_dwStatus & TS_PLAYING) != 0; }
    virtual bool IsJoinLocked(int seat, int seconds) const;
    // When chair is not current and more than seconds passed since the turn began, the current
    // chair; otherwise chair.
    virtual int CheckTurnTimeout(int chair, int seconds) const;
    virtual int IsOpponentSeat(int a, int b, int v) const;
    virtual int Negate(int v) const { return -v; }
    virtual bool AnyHasFlagA100000() const;
    virtual bool NotAllHaveFlagA4() const;
    virtual bool ReachesResultThreshold(std::int32_t value) const;
    virtual bool AnyHasFlagA400() const { return AnyPlayerHas(&SeatBlock::flagsA, 0x400); }
    virtual bool AnyHasFlagA80000() const { return AnyPlayerHas(&SeatBlock::flagsA, 0x80000); }
    virtual bool AnyHasFlagA200() const { return AnyPlayerHas(&SeatBlock::flagsA, 0x200); }
    virtual bool IsStatusBit2() const { return (m_dwStatus & TS_MATCH_LOADED) != 0; }
    virtual bool IsIdleTooLong() const;
    virtual bool AnyHasFlagB1() const { return AnyPlayerHas(&SeatBlock::flagsB, 0x1); }
    virtual bool AnyPlayerPresent() const;
    virtual bool IsTurnTimedOut() const;
    virtual bool IsTableStale() const;
    virtual bool IsSeatAway(int seat) const;
    virtual bool IsSeatAuto(int seat) const;
    virtual bool IsSeatIdle(int seat) const;
    virtual int RaiseSeatCounter(int seat);
    virtual bool IsNoTitlesTable() const { return AnyHasFlagB1(); }
    virtual bool IsNoBoutPlayed() const { return bout_ == 0; }
    virtual int OnQuestionHook() { return 1; }

    // --- Per-seat settlement ---
    // The seat's silver for points: points x base silver, a loss at most the player's silver and the
    // per-seat cap (when set); share = that loss x the share percentage / 100 (0 for a win).
    virtual std::int32_t GetSeatSilverResult(int seat, std::int32_t points, std::int32_t& share) const;
    // Seat b's part of an amount the paying seat gives to the seats not on its side: amount / n, the
    // remainder also to the next chair on another side after the paying seat; 0 for the payer.
    virtual std::int32_t GetSeatShare(int seatB, int payingSeat, std::int32_t amount) const;
    // No other seat holds a playing player.
    virtual bool IsOnlyPlayingSeat(int seat) const;
    // The seat summary {seat count, then from byte 20 per seat 52 bytes: user id, seat, score, silver,
    // level, level title}; 0 when a seat has no player or lacks state bit 0x1, or out is too short.
    virtual int FillSeatSummary(std::span<std::uint8_t> out, std::span<const LevelTitleEntry> titles) const;

    // --- Settlement ---
    // Builds the result, applies it (or voids it), looks the titles up (not on a no-titles table),
    // fills the start base and keeps a copy as the last result. 0 when the record is too short.
    virtual int Settle(std::span<std::uint8_t> record, int seat, bool voidResult,
                       std::span<const LevelTitleEntry> titles);
    // The log of the last result: seat-count entries, each seat's at its own place (an empty seat's
    // zero); flags 0x1 not every player has flag A 0x4, 0x2 a result reaches the threshold.
    virtual TableResultLog BuildResultLog(std::int32_t value) const;
    // Adds each entry's play minutes to its player's total.
    virtual void AddLoggedPlayMinutes(const TableResultLog& log);
    // Takes a stored log back into the last result (its count must be the seat count) and applies it
    // again; false when there is no last result or the block is refused.
    virtual bool ReapplyLoggedResult(std::span<const std::uint8_t> block, std::span<const LevelTitleEntry> titles);
    virtual CTablePlayer* FindPlayer(std::int32_t userId) const;
    virtual bool StartedWithin(int seconds) const;
    virtual void MarkSeatReady(int seat);
    virtual int OnSeatHook() { return 0; }

    // --- Solo timer ---
    virtual bool IsSoloTimerActive() const { return soloActive_; }
    // Starts (refused while running or for less than 1 second) or stops the timer.
    virtual bool SetSoloTimer(bool start, int seconds);
    virtual int GetSoloSeconds() const { return soloSeconds_; }
    virtual int CountUsers() const;
    // Seconds left (at least one elapsed second is counted); 2 when none are left.
    virtual int GetSoloSecondsLeft() const;
    virtual void StopSoloTimer();
    // Refreshes each seat's flag words from its player.
    virtual void PreparePlayers();

    // --- One leaving seat ---
    // The game points, score change and silver change of a leaving seat: all 0 here.
    virtual void GetOneSeatPoints(int seat, std::int32_t& points, std::int32_t& scoreChange,
                                  std::int32_t& silverChange);
    // Settles the seat alone (loss cap, fee, guard), updates its player unless void, and keeps the
    // result for the leaver's log. A seat without a player gives an empty result.
    virtual OneSeatResult SettleOneSeat(int seat, bool voidResult, std::span<const LevelTitleEntry> titles);
    // Count 1, flags 0x100 (and 0x1 when every playing player has flag A 0x4), the kept one-seat
    // result with its loss mark 1.
    virtual TableResultLog BuildLeaverLog(std::int32_t value) const;
    // The playing seats of the last result, packed in seat order; flags 0x1 when all their players
    // have flag A 0x4.
    virtual TableResultLog BuildPlayingSeatsLog(std::int32_t value) const;
    // Bit i: seat i has no player or its player is not playing.
    virtual std::int32_t GetNotPlayingMask() const;
    // A change below minus the silver becomes minus the silver.
    virtual std::int32_t CapOneSeatLoss(std::int32_t change, std::int32_t silver) const;
    // Modes 6 and 1 on one seat's change.
    virtual void ChargeOneSeatWinningsFee(std::int32_t& change, std::int32_t& fee, std::int32_t silver) const;
    // Modes 7-9 from one seat's silver (mode 8 on the lowest positive silver of the start snapshots).
    virtual std::int32_t GetOneSeatSilverFee(std::int32_t silver) const;
    // When change plus fee is above 0, both become 0.
    virtual void GuardOneSeat(std::int32_t& change, std::int32_t& fee) const;

    virtual bool AnyHasFlagB40() const { return AnyPlayerHas(&SeatBlock::flagsB, 0x40); }
    virtual bool AnyHasFlagB2() const { return AnyPlayerHas(&SeatBlock::flagsB, 0x2); }
    virtual bool AnyHasFlagB1000() const { return AnyPlayerHas(&SeatBlock::flagsB, 0x1000); }
    virtual int OnPlayerHook() { return 1; }

    // --- Start snapshots ---
    // Copies each seat's player fields (user id to bouts played) so a settlement works from them.
    virtual void TakeStartSnapshots(bool playingOnly);
    // Copies the seat's current score and silver into its snapshot again (a seat whose player is
    // not playing only when forced).
    virtual void RefreshSnapshot(bool force, int seat);

    // --- Robot players (flag word bit 0x1) ---
    virtual bool RobotsEnabled() const { return false; }
    // Softens each seated, playing robot's silver loss and keeps what it saved per seat.
    virtual void SoftenRobotLosses(GameResultRecord& result);
    // One loss softened with two draws of the table's generator.
    virtual std::int32_t SoftenRobotLoss(std::int32_t change);
    virtual RobotTiers GetRobotTiers() const { return {}; }
    // The robots that saved something, with their amounts; true when there is one.
    virtual bool ListRobotSavings(std::vector<std::int32_t>& userIds, std::vector<std::int32_t>& amounts) const;

    // --- Anonymous players ---
    // The table list (as notification 211028 carries it) for the seat: every other present entry
    // becomes a made-up player and the made-up values are kept. False, with nothing changed, for a
    // bad seat or a list whose count or length does not hold.
    virtual bool MakeAnonymousList(int seat, std::span<std::uint8_t> list);
    // Makes the entry of a seat up (flag word, gender, the value at 24, speed, character, name, silver,
    // level, score and counters; the user id and the rest stay), from a generator seeded with the
    // tick count and the seed values of that seat's player.
    virtual void MakeUpPlayer(int entrySeat, GameWiveRavudu& wire);
    // As MakeUpPlayer, with gender, the value at 24 and the character kept for the seat's list.
    virtual void MakeUpKeptPlayer(int seat, int entrySeat, GameWiveRavudu& wire);
    // Keeps the made-up values of a list made for the seat.
    virtual void KeepMadeUpValues(int seat, std::span<const std::uint8_t> list);
    // Keeps the names of the list's present entries.
    virtual void KeepSeatNames(std::span<const std::uint8_t> list);

    // The solo kick time: "SoloAlone" "KickTime" of the server settings file, 120 when missing.
    virtual int GetSoloKickTime() const;

    // "游戏玩家" and the seat's mark for seats 0-7; "游戏玩家" alone for any other.
    virtual std::string GetSeatLabel(int seat) const;

    // --- Under the table lock ---
    virtual int GetLockedValue();
    virtual int CountConnectedPlayers();
    virtual bool IsSeatConnected(int seat);
    void SetLockedValue(int value);

    // --- Accessors ---
    int GetRoomId() const { return roomId_; }
    int GetTableNumber() const { return tableNumber_; }
    int GetSeatCount() const { return seatCount_; }
    int GetTableFlags() const { return tableFlags_; }
    int GetLevelSetting() const { return levelSetting_; }
    int GetBout() const { return bout_; }
    int GetBanker() const { return banker_; }
    void SetBanker(int chair);
    int GetEndKind() const { return endKind_; }
    std::int32_t GetCurrentBaseScore() const { return baseScore_; }
    std::int32_t GetCurrentBaseSilver() const { return baseSilver_; }
    const TableStartSettings& GetSettings() const { return settings_; }
    StartFlags GetStartResults() const { return {startAll2_, startAll4_, startAll4000_}; }
    CTablePlayer* GetSeatPlayer(int seat) const;
    int GetSide(int seat) const;
    DWORD GetSeatState(int seat) const;
    void SetSeatState(int seat, DWORD state);
    DWORD GetSeatTimeUsed(int seat) const;
    DWORD GetTurnTick() const { return turnTick_; }
    DWORD GetStatusTick() const { return statusTick_; }
    DWORD GetGameStartTick() const { return gameStartTick_; }
    DWORD GetTurnLimit() const { return turnLimit_; }
    std::string GetGameId() const;
    const std::int32_t* GetStartSnapshot(int seat) const;
    // The last settled result record (empty before one) and the seat it was built for.
    const std::vector<std::uint8_t>& GetLastResult() const { return lastResult_; }
    int GetLastResultSeat() const { return lastResultSeat_; }
    std::int32_t GetRobotSaving(int seat) const { return IsSeat(seat) ? robotSaved_[seat] : 0; }
    // The kept made-up values {gender, value at 24, character} for the seat's list; null before any.
    const std::array<std::int32_t, 3>* GetMadeUpValues(int seat, int entrySeat) const;
    std::string GetKeptName(int seat) const;

protected:
    // A start snapshot per seat; its first ten ints keep the player's fields from the user id to the
    // bouts played.
    static constexpr int kSnapshotInts = 18;
    // The places of the player's fields in a start snapshot.
    enum SnapshotField {
        kSnapUser,
        kSnapFlags,
        kSnapSeat,
        kSnapState,
        kSnapNotPlaying,
        kSnapScore,
        kSnapSilver,
        kSnapLevel,
        kSnapMinutes,
        kSnapBouts
    };

    struct SeatBlock {
        CTablePlayer* player = nullptr;
        DWORD flagsA = 0;
        DWORD flagsB = 0;
        int side = -1;
        DWORD joinTick = 0;
        DWORD turnStartTick = 0;
        DWORD timeUsed = 0; // ms
        int counter = 0;
        DWORD state = 0;
    };

    bool IsSeat(int seat) const { return seat >= 0 && seat < seatCount_; }
    // The flag words of the seated players, for the flag tests.
    int SeatFlags(DWORD SeatBlock::*word, DWORD (&out)[kMaxSeats], bool playingOnly) const;
    bool AnyPlayerHas(DWORD SeatBlock::*word, DWORD bits) const;
    bool SnapshotsInUse() const { return AnyHasFlagB1000(); }
    // The old chair's time used grows by the time since the last tick; the chair and its ticks are new.
    void MoveTurnTo(int chair);

    int roomId_ = 0;
    std::uint8_t matchInfo_[GameMatchInfo::kBytes] = {};
    mutable platform::CriticalSection lock_;
    int tableNumber_ = 0;
    int levelSetting_ = 0;
    int seatCount_ = 0;
    int tableFlags_ = 0;
    int unreadSetting_ = 0;

    std::map<std::int32_t, CTablePlayer*> players_;
    std::map<std::int32_t, std::unique_ptr<CTableLooker>> lookers_;
    std::map<std::int32_t, CTableLooker*> seatLookers_[kMaxSeats];
    SeatBlock seats_[kMaxSeats];

    bool startAll2_ = false;
    bool startAll4_ = false;
    bool startAll4000_ = false;
    TableStartSettings settings_;

    bool firstBout_ = false;
    int bout_ = 0;
    int banker_ = 0;
    char gameId_[kGameIdBytes] = {};

    DWORD m_dwStatus = 0;
    DWORD statusTick_ = 0;
    int currentChair_ = -1;
    DWORD turnTick_ = 0;
    DWORD accountTick_ = 0;
    DWORD gameStartTick_ = 0;
    int endKind_ = 0;
    DWORD turnLimit_ = 0; // ms
    DWORD creationTick_ = 0;
    std::int32_t baseScore_ = 0;
    std::int32_t baseSilver_ = 0;
    int joinLockSeconds_ = 0; // nothing sets it: joining is never locked

    bool soloActive_ = false;
    DWORD soloStartTick_ = 0;
    int soloSeconds_ = 0;
    std::int32_t snapshots_[kMaxSeats][kSnapshotInts] = {};

    std::int64_t startTime_ = 0; // seconds since 1970
    int lockedValue_ = 0;

    std::vector<std::uint8_t> lastResult_;
    int lastResultSeat_ = -1;
    OneSeatResult lastOneSeat_;
    bool hasOneSeat_ = false;
    std::int32_t robotSaved_[kMaxSeats] = {};
    std::minstd_rand random_; // reseeded where the settlement and the made-up players say
    // Made up on first use: seat count x seat count places of {gender, value at 24, character}, and
    // 52 bytes of name per seat.
    std::vector<std::array<std::int32_t, 3>> madeUp_;
    std::vector<char> keptNames_;

private:
    static constexpr std::size_t kNameSlotBytes = 52;
    // The draws of the table's generator, each below n.
    int Draw(int n);
    // A table list's entry count when the list holds it (count within the seats, the records there).
    int TableListCount(std::span<const std::uint8_t> list) const;
    TableResultLog LogHeader(std::int32_t count, std::int32_t value, std::int32_t flags) const;
    TableFeeRules FeeRules() const;
    bool IsSilverSettlement() const { return startAll4_ && baseSilver_ != 0; }
    bool IsPlayingSeat(int seat) const;
};
