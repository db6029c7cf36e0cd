/*
 * Holds one game table's seats, players, lookers and round state, decides whether a round may
 * start, and works out the result record at its end. A player is reachable both through its seat
 * and by user id, so joining and leaving update the two together; lookers are owned by one map and
 * indexed per seat by plain pointers. CheckStart tests the seats and limits, stores the settings
 * and base amounts, and then opens the game. BuildGameResult later relies on those stored values
 * and, when snapshots are in use, on the amounts held in them.
 */
#include "framework/core/CGameTable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "framework/core/RecordFields.h"
#include "net/ZekLog.h"
#include "net/ZekUtils.h"
#include "platform/Clock.h"
#include "platform/Ini.h"

using recordfields::GetInt;
using recordfields::PutInt;

namespace {

constexpr std::size_t kMatchBoutOffset = 120;

} // namespace

// The seat count is clamped to 1..kMaxSeats, so a count of 0 becomes 1; loops up to seatCount_
// rely on this to stay inside the per-seat arrays. The match info is cleared separately because
// ResetTable does not touch it.
CGameTable::CGameTable(int roomId, int tableNumber, int levelSetting, int seatCount, int tableFlags, int unreadSetting,
                       int ignored)
    : roomId_(roomId), tableNumber_(tableNumber), levelSetting_(levelSetting),
      seatCount_(std::clamp(seatCount, 1, kMaxSeats)), tableFlags_(tableFlags), unreadSetting_(unreadSetting)
{
    (void)ignored;
    ResetTable(true);
    ClearMatchInfo();
}

CGameTable::~CGameTable() = default;

// Stores the info in its byte form and reads the bout number back from those bytes. CheckStart
// adds one to bout_, so a loaded value of 3 makes the next start bout 4.
void CGameTable::LoadMatchInfo(const GameMatchInfo& info)
{
    info.Write(matchInfo_);
    bout_ = GetInt(matchInfo_, kMatchBoutOffset);
    turnTick_ = GetTickCount();
    SetStatus(TS_MATCH_LOADED);
}

void CGameTable::ClearMatchInfo()
{
    std::memset(matchInfo_, 0, sizeof(matchInfo_));
}

bool CGameTable::IsMatchTable() const
{
    return GetMatchInt1() != 0;
}

// The integer at byte 4 of the stored match info; nonzero marks a match table, so ClearMatchInfo
// also ends that state.
std::int32_t CGameTable::GetMatchInt1() const
{
    return GetInt(matchInfo_, 4);
}

// A partial reset ends the round but keeps the people, bout_, banker_ and the start settings; a
// full one also empties the seats and both looker maps.
void CGameTable::ResetTable(bool full)
{
    if (full) {
        // The per-seat maps hold plain pointers into lookers_, so they are emptied before the
        // owning map destroys the lookers.
        for (auto& map : seatLookers_) {
            map.clear();
        }
        lookers_.clear();
        players_.clear();
        for (SeatBlock& seat : seats_) {
            seat = SeatBlock{};
        }
        startAll2_ = startAll4_ = startAll4000_ = false;
        settings_ = TableStartSettings{};
        firstBout_ = false;
        bout_ = 0;
        banker_ = 0;
        creationTick_ = GetTickCount();
        std::memset(snapshots_, 0, sizeof(snapshots_));
    }
    std::memset(gameId_, 0, sizeof(gameId_));
    m_dwStatus = 0;
    statusTick_ = GetTickCount();
    currentChair_ = -1;
    turnTick_ = 0;
    accountTick_ = 0;
    gameStartTick_ = 0;
    endKind_ = 0;
    for (SeatBlock& seat : seats_) {
        seat.turnStartTick = 0;
        seat.timeUsed = 0;
        seat.counter = 0;
    }
    StopSoloTimer();
    lastResult_.clear();
    lastResultSeat_ = -1;
    hasOneSeat_ = false;
    std::fill(std::begin(robotSaved_), std::end(robotSaved_), 0);
    if (full) {
        madeUp_.clear();
        keptNames_.clear();
    }
    // lock_ guards lockedValue_ alone here and is taken last, so the timer stop and the other
    // resets run without holding it.
    std::lock_guard guard(lock_);
    lockedValue_ = 0;
}

// Empties the seat and its looker index; the lookers themselves stay in lookers_, where they can
// still be found by user id.
void CGameTable::ClearSeat(int seat)
{
    if (!IsSeat(seat)) {
        return;
    }
    seatLookers_[seat].clear();
    seats_[seat] = SeatBlock{};
}

// Starts the counting afresh with the same people: unlike a partial ResetTable it zeroes bout_ and
// banker_ and drops the start settings, while players and lookers stay.
void CGameTable::ResetGame()
{
    startAll2_ = startAll4_ = startAll4000_ = false;
    settings_ = TableStartSettings{};
    bout_ = 0;
    banker_ = 0;
    m_dwStatus = 0;
    statusTick_ = GetTickCount();
    currentChair_ = -1;
    turnTick_ = 0;
    accountTick_ = 0;
    gameStartTick_ = 0;
    endKind_ = 0;
    creationTick_ = GetTickCount();
    for (SeatBlock& seat : seats_) {
        seat.timeUsed = 0;
    }
    lastResult_.clear();
    lastResultSeat_ = -1;
    std::fill(std::begin(robotSaved_), std::end(robotSaved_), 0);
    std::lock_guard guard(lock_);
    lockedValue_ = 0;
}

// Returns the new player count, or -1 with nothing changed for a null player, a full table, a bad
// or taken seat, or a user id already present. The table keeps the plain pointer, so the player
// must outlive its stay here.
int CGameTable::AddPlayer(CTablePlayer* player)
{
    if (player == nullptr || IsTableFull() || !IsSeat(player->seat) || seats_[player->seat].player != nullptr ||
        players_.contains(player->userId)) {
        return -1;
    }
    SeatBlock& seat = seats_[player->seat];
    seat.player = player;
    seat.flagsA = player->flagsA;
    seat.flagsB = player->flagsB;
    seat.joinTick = GetTickCount();
    seat.state &= ~kSeatReady;
    players_[player->userId] = player;
    return GetPlayerCount();
}

// Returns the seat that was freed, or -1 for an unknown user. The player object is not deleted;
// clearing the seat also drops that seat's looker index.
int CGameTable::RemovePlayer(std::int32_t userId)
{
    const auto it = players_.find(userId);
    if (it == players_.end()) {
        return -1;
    }
    CTablePlayer* player = it->second;
    players_.erase(it);
    for (int seat = 0; seat < seatCount_; ++seat) {
        if (seats_[seat].player == player) {
            ClearSeat(seat);
            return seat;
        }
    }
    return -1;
}

// Takes ownership. On a refusal the looker is destroyed when the parameter goes out of scope, so
// the caller does not get it back.
bool CGameTable::AddLooker(std::unique_ptr<CTableLooker> looker)
{
    if (looker == nullptr || !IsSeat(looker->seat) || lookers_.contains(looker->userId)) {
        return false;
    }
    seatLookers_[looker->seat][looker->userId] = looker.get();
    const std::int32_t userId = looker->userId;
    lookers_[userId] = std::move(looker);
    return true;
}

// Removes the index entry for one seat; the table still owns the looker until RemoveLooker or a
// full reset.
bool CGameTable::RemoveLookerAt(std::int32_t userId, int seat)
{
    return IsSeat(seat) && seatLookers_[seat].erase(userId) > 0;
}

// Hands ownership to the caller and erases the user from every seat's index, so no plain pointer
// remains in the table.
std::unique_ptr<CTableLooker> CGameTable::RemoveLooker(std::int32_t userId)
{
    const auto it = lookers_.find(userId);
    if (it == lookers_.end()) {
        return nullptr;
    }
    std::unique_ptr<CTableLooker> looker = std::move(it->second);
    lookers_.erase(it);
    for (auto& map : seatLookers_) {
        map.erase(userId);
    }
    return looker;
}

// An away looker gives null here and is found through FindAwayLooker instead; an unknown user
// gives null from both.
CTableLooker* CGameTable::FindLooker(std::int32_t userId) const
{
    const auto it = lookers_.find(userId);
    return it == lookers_.end() || it->second->away ? nullptr : it->second.get();
}

CTableLooker* CGameTable::FindAwayLooker(std::int32_t userId) const
{
    const auto it = lookers_.find(userId);
    return it == lookers_.end() || !it->second->away ? nullptr : it->second.get();
}

bool CGameTable::IsLookerPresent(std::int32_t userId) const
{
    return FindLooker(userId) != nullptr;
}

bool CGameTable::IsLookerAway(std::int32_t userId) const
{
    return FindAwayLooker(userId) != nullptr;
}

bool CGameTable::IsTableFull() const
{
    return GetPlayerCount() >= seatCount_;
}

bool CGameTable::IsTableEmpty() const
{
    return GetPlayerCount() == 0;
}

bool CGameTable::ValidateChair(int chair) const
{
    return IsSeat(chair);
}

int CGameTable::GetPlayerCount() const
{
    int count = 0;
    for (int seat = 0; seat < seatCount_; ++seat) {
        count += seats_[seat].player != nullptr ? 1 : 0;
    }
    return count;
}

void CGameTable::StartHand()
{
    SetBanker(ChooseFirstChair());
}

// The caller must hold a settled table: the first failing check returns at once, with failingSeat
// naming the seat, or -1 when the cause is too few ready seats or the table's bout limit.
int CGameTable::CheckStart(int& failingSeat, const TableStartSettings& settings)
{
    failingSeat = -1;
    // Step 1: who takes part.
    const bool readyOnly = AnyHasFlagB1000() && !AnyHasFlagB2();
    if (!readyOnly) {
        for (int seat = 0; seat < seatCount_; ++seat) {
            if (seats_[seat].player == nullptr) {
                failingSeat = seat;
                return kStartSeatMissing;
            }
        }
    } else {
        int ready = 0;
        for (int seat = 0; seat < seatCount_; ++seat) {
            ready += (seats_[seat].state & kSeatReady) != 0 ? 1 : 0;
        }
        if (ready < settings.minReadyPlayers) {
            return kStartSeatMissing;
        }
    }
    const auto takesPart = [&](int seat) {
        return seats_[seat].player != nullptr && (!readyOnly || (seats_[seat].state & kSeatReady) != 0);
    };

    // Step 2.
    ++bout_;
    gameStartTick_ = GetTickCount();
    baseScore_ = GetBaseScore(settings.baseScoreValue);
    startTime_ = GetNowTime();

    // Step 3: the start results.
    DWORD words[kMaxSeats] = {};
    int n = 0;
    for (int seat = 0; seat < seatCount_; ++seat) {
        if (takesPart(seat)) {
            words[n++] = seats_[seat].flagsA;
        }
    }
    // The participants' flags are packed without gaps, so an empty or unready seat has no say in
    // the result: with seats 0 and 2 taking part, n is 2.
    const StartFlags flags = GetStartFlags(words, n);
    startAll2_ = flags.all2;
    startAll4_ = flags.all4;
    startAll4000_ = flags.all4000;

    // Step 4.
    settings_ = settings;
    StopSoloTimer();
    PreparePlayers();

    // Steps 5-8: the limits, each reporting the first seat at fault.
    const auto playing = [&](int seat) { return takesPart(seat) && !seats_[seat].player->notPlaying; };
    // The silver minimum applies just when startAll4_ is set and table flag 0x400000 is clear;
    // otherwise baseSilver_ keeps its earlier value.
    if (startAll4_ && (tableFlags_ & 0x400000) == 0) {
        baseSilver_ = GetBaseSilver(settings.baseSilverValue);
        for (int seat = 0; seat < seatCount_; ++seat) {
            if (playing(seat) && seats_[seat].player->silver < settings.minSilver) {
                failingSeat = seat;
                return kStartSilverLow;
            }
        }
    }
    for (int seat = 0; seat < seatCount_; ++seat) {
        if (!playing(seat)) {
            continue;
        }
        if (seats_[seat].player->score < settings.minScore) {
            failingSeat = seat;
            return kStartScoreLow;
        }
        if (seats_[seat].player->score > settings.maxScore) {
            failingSeat = seat;
            return kStartScoreHigh;
        }
    }
    // Counted before the limit is tested, so with a limit of 10 the tenth bout passes and the
    // eleventh is refused. Players marked notPlaying are counted too but are exempt from the
    // limit.
    for (int seat = 0; seat < seatCount_; ++seat) {
        if (takesPart(seat)) {
            ++seats_[seat].player->boutsPlayed;
        }
    }
    for (int seat = 0; seat < seatCount_; ++seat) {
        if (playing(seat) && seats_[seat].player->boutsPlayed > settings.playerBoutLimit) {
            failingSeat = seat;
            return kStartPlayerBouts;
        }
    }
    if (bout_ > settings.tableBoutLimit) {
        return kStartTableBouts;
    }

    // Step 9: the game opens.
    if (SnapshotsInUse()) {
        TakeStartSnapshots(true);
    }
    OnStartHookA();
    OnStartHookB();
    // StartHand sets the banker, so it has to run before TurnToBanker.
    StartHand();
    OnBeforeGameStart();
    OnGameStart();
    TurnToBanker();
    AssignSides();
    MarkFirstBout();
    FillRandomId(gameId_, sizeof(gameId_));
    return kStartOk;
}

// The partial reset leaves banker_ alone, so the choice made here outlasts it.
void CGameTable::SetupGame(int a, int b)
{
    (void)a;
    (void)b;
    SetBanker(ChooseSecondChair());
    AssignSides();
    TurnToBanker();
    ResetTable(false);
}

void CGameTable::FillTableInfo(std::span<std::uint8_t> record)
{
    if (record.size() < kTableInfoBytes) {
        return;
    }
    std::fill(record.begin(), record.begin() + kTableInfoBytes, 0);
    std::uint8_t* p = record.data();
    PutInt(p, 0, roomId_);
    PutInt(p, 4, tableNumber_);
    PutInt(p, 8, seatCount_);
    PutInt(p, 12, baseScore_);
    PutInt(p, 16, baseSilver_);
    // The seat states have bytes 20 to 51, room for eight; a larger kMaxSeats would run into bout_
    // at 52.
    for (int seat = 0; seat < kMaxSeats; ++seat) {
        PutInt(p, 20 + 4 * seat, static_cast<std::int32_t>(seats_[seat].state));
    }
    PutInt(p, 52, bout_);
    PutInt(p, 56, GetSoloKickTime());
}

void CGameTable::FillTableSnapshot(std::span<std::uint8_t> record, int chair)
{
    (void)chair;
    std::fill(record.begin(), record.end(), 0);
}

void CGameTable::FillStartSnapshot(std::span<std::uint8_t> record, int chair)
{
    (void)chair;
    std::fill(record.begin(), record.end(), 0);
}

void CGameTable::BuildGameResult(std::span<std::uint8_t> record, int seat)
{
    if (record.size() < GameResultRecord::kBytes) {
        return;
    }
    // Starting from the caller's record keeps the fields that are not set below. Nothing reaches
    // the record until the final Write, so CalcScores sees it without the values just put into r.
    GameResultRecord r = GameResultRecord::Read(record.data());
    r.endKind = endKind_;
    r.seatCount = seatCount_;
    r.bout = bout_;
    r.banker = banker_;
    for (int i = 0; i < kMaxSeats; ++i) {
        r.side[i] = seats_[i].side;
    }
    r.baseScore = baseScore_;
    r.baseSilver = baseSilver_;
    FillBeforeAmounts(r);
    CalcScores(record, r.points);
    r.bankerSide = GetBankerSideFlag(seat);
    ConvertPoints(r);
    if (RobotsEnabled()) {
        SoftenRobotLosses(r);
    }
    if (IsSilverSettlement()) {
        std::fill(std::begin(r.fee), std::end(r.fee), 0);
        const int mode = settings_.feeMode;
        if (mode == kFeeFixedFromSilver || mode == kFeeRateOnLowest || mode == kFeeRateOnEach) {
            ChargeSilverFee(r);
            // In these modes the fee comes off first and losses are shared out against what is
            // left: with 1000 silver and a fee of 50, DistributeLosses gets 950, and a change of
            // -200 then becomes -250. The subtraction is done in 64 bits and clamped so that it
            // cannot overflow.
            std::int32_t left[kMaxSeats] = {};
            for (int i = 0; i < seatCount_; ++i) {
                left[i] = ClampToInt(static_cast<std::int64_t>(r.silverBefore[i]) - r.fee[i]);
            }
            DistributeLosses(r, left);
            for (int i = 0; i < seatCount_; ++i) {
                r.silverChange[i] = ClampToInt(static_cast<std::int64_t>(r.silverChange[i]) - r.fee[i]);
            }
        } else {
            // Here losses are shared out against the full silver, since this fee is charged after
            // the winnings are known.
            DistributeLosses(r, r.silverBefore);
            ChargeWinningsFee(r);
        }
        GuardZeroSum(r);
    }
    FillNewLevels(r);
    r.resultFlags |= GetResultFlagA() | GetResultFlagB();
    r.notPlayingMask = GetNotPlayingMask();
    r.Write(record.data());
}

// Snapshot amounts are read without looking at the seat's player, so they hold even if the seat is
// now empty; live amounts give 0 for an empty seat. Entries from seatCount_ on are left as they
// were.
void CGameTable::FillBeforeAmounts(GameResultRecord& r) const
{
    const bool fromSnapshots = SnapshotsInUse();
    for (int i = 0; i < seatCount_; ++i) {
        const CTablePlayer* player = seats_[i].player;
        if (fromSnapshots) {
            r.scoreBefore[i] = snapshots_[i][kSnapScore];
            r.silverBefore[i] = snapshots_[i][kSnapSilver];
        } else {
            r.scoreBefore[i] = player != nullptr ? player->score : 0;
            r.silverBefore[i] = player != nullptr ? player->silver : 0;
        }
    }
}
