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
constexpr std::size_t kMatchBaseOffset = 124;
constexpr std::size_t kMatchTimerOffset = 136;

constexpr DWORD kIdleMs = 60000;
constexpr DWORD kStaleIdleMs = 120000;
constexpr DWORD kStaleGraceMs = 10000;

// Snapshot places of the player's fields.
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

DWORD Since(DWORD tick)
{
    return GetTickCount() - tick;
}

} // namespace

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

std::int32_t CGameTable::GetMatchInt1() const
{
    return GetInt(matchInfo_, 4);
}

void CGameTable::ResetTable(bool full)
{
    if (full) {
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
    std::lock_guard guard(lock_);
    lockedValue_ = 0;
}

void CGameTable::ClearSeat(int seat)
{
    if (!IsSeat(seat)) {
        return;
    }
    seatLookers_[seat].clear();
    seats_[seat] = SeatBlock{};
}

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

bool CGameTable::RemoveLookerAt(std::int32_t userId, int seat)
{
    return IsSeat(seat) && seatLookers_[seat].erase(userId) > 0;
}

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
    StartHand();
    OnBeforeGameStart();
    OnGameStart();
    TurnToBanker();
    AssignSides();
    MarkFirstBout();
    FillRandomId(gameId_, sizeof(gameId_));
    return kStartOk;
}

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
            std::int32_t left[kMaxSeats] = {};
            for (int i = 0; i < seatCount_; ++i) {
                left[i] = ClampToInt(static_cast<std::int64_t>(r.silverBefore[i]) - r.fee[i]);
            }
            DistributeLosses(r, left);
            for (int i = 0; i < seatCount_; ++i) {
                r.silverChange[i] = ClampToInt(static_cast<std::int64_t>(r.silverChange[i]) - r.fee[i]);
            }
        } else {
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

int CGameTable::GetSideCount() const
{
    std::set<int> sides;
    for (int seat = 0; seat < seatCount_; ++seat) {
        sides.insert(seats_[seat].side);
    }
    return static_cast<int>(sides.size());
}

int CGameTable::GetSeatsOnSide(int side) const
{
    int n = 0;
    for (int seat = 0; seat < seatCount_; ++seat) {
        n += seats_[seat].side == side ? 1 : 0;
    }
    return n;
}

int CGameTable::GetSeatsNotOnSide(int side) const
{
    return seatCount_ - GetSeatsOnSide(side);
}

int CGameTable::NextChairOnSide(int chair) const
{
    if (!IsSeat(chair)) {
        return -1;
    }
    int next = chair;
    for (int step = 1; step < seatCount_; ++step) {
        next = PrevSeat(next);
        if (seats_[next].side == seats_[chair].side) {
            return next;
        }
    }
    return -1;
}

int CGameTable::NextChairOnOtherSide(int chair) const
{
    if (!IsSeat(chair)) {
        return -1;
    }
    int next = chair;
    for (int step = 1; step < seatCount_; ++step) {
        next = PrevSeat(next);
        if (seats_[next].side != seats_[chair].side) {
            return next;
        }
    }
    return -1;
}

void CGameTable::AssignSides()
{
    for (int seat = 0; seat < seatCount_; ++seat) {
        seats_[seat].side = seat;
    }
}

bool CGameTable::MarkFirstBout()
{
    if (bout_ == 1) {
        firstBout_ = true;
    }
    return firstBout_;
}

void CGameTable::SetTurn(int chair, int seconds)
{
    MoveTurnTo(chair);
    turnLimit_ = static_cast<DWORD>(std::max(seconds + 1, 0)) * 1000;
}

void CGameTable::SetCurrentChair(int chair)
{
    if (chair != currentChair_) {
        MoveTurnTo(chair);
    }
}

void CGameTable::MoveTurnTo(int chair)
{
    const DWORD now = GetTickCount();
    if (IsSeat(currentChair_)) {
        seats_[currentChair_].timeUsed += now - accountTick_;
    }
    currentChair_ = IsSeat(chair) ? chair : -1;
    turnTick_ = now;
    accountTick_ = now;
    if (IsSeat(chair)) {
        seats_[chair].turnStartTick = now;
    }
}

void CGameTable::StampTurnTick()
{
    turnTick_ = GetTickCount();
}

int CGameTable::PrevSeat(int chair) const
{
    return IsSeat(chair) ? (seatCount_ + chair - 1) % seatCount_ : -1;
}

int CGameTable::NextSeat(int chair) const
{
    return IsSeat(chair) ? (chair + 1) % seatCount_ : -1;
}

void CGameTable::TurnToBanker()
{
    SetCurrentChair(banker_);
}

int CGameTable::ChooseFirstChair()
{
    return RandomInt(seatCount_);
}

int CGameTable::ChooseSecondChair()
{
    return RandomInt(seatCount_);
}

std::int32_t CGameTable::GetRecordInt0(const std::uint8_t* record) const
{
    return GetInt(record, 0);
}

std::int32_t CGameTable::GetRecordInt1(const std::uint8_t* record) const
{
    return GetInt(record, 4);
}

void CGameTable::AddStatus(DWORD bits)
{
    m_dwStatus |= bits;
    if ((bits & TS_PLAYING) != 0) {
        m_dwStatus &= ~TS_MATCH_LOADED;
    }
    statusTick_ = GetTickCount();
}

void CGameTable::RemoveStatus(DWORD bits)
{
    m_dwStatus &= ~bits;
    statusTick_ = GetTickCount();
}

void CGameTable::SetStatus(DWORD value)
{
    m_dwStatus = value;
    statusTick_ = GetTickCount();
}

DWORD CGameTable::OnGameStart()
{
    AddStatus(TS_PLAYING);
    return m_dwStatus;
}

DWORD CGameTable::OnGameEnd()
{
    AddStatus(0);
    return m_dwStatus;
}

int CGameTable::CalcScores(std::span<std::uint8_t> record, std::int32_t (&points)[kMaxSeats])
{
    (void)record;
    (void)points;
    return 0;
}

int CGameTable::GetBankerSideFlag(int chair) const
{
    if (!IsSeat(chair) || !IsSeat(banker_)) {
        return 0;
    }
    const bool sameSide = seats_[chair].side == seats_[banker_].side;
    if ((endKind_ & 0x1) != 0) {
        return sameSide ? 1 : 0;
    }
    if ((endKind_ & (0x4 | 0x8)) != 0) {
        return sameSide ? 0 : 1;
    }
    return 0;
}

std::int32_t CGameTable::GetBaseScore(std::int32_t a) const
{
    if (a > 0) {
        return a;
    }
    if (IsMatchTable()) {
        return GetInt(matchInfo_, kMatchBaseOffset);
    }
    std::int32_t scores[kMaxSeats] = {};
    for (int seat = 0; seat < seatCount_; ++seat) {
        scores[seat] = seats_[seat].player != nullptr ? seats_[seat].player->score : 0;
    }
    return BaseScoreByLevel(scores, seatCount_, levelSetting_);
}

std::int32_t CGameTable::GetBaseSilver(std::int32_t a) const
{
    std::int32_t silver[kMaxSeats] = {};
    std::int32_t lowestPositive = 0;
    for (int seat = 0; seat < seatCount_; ++seat) {
        silver[seat] = seats_[seat].player != nullptr ? seats_[seat].player->silver : 0;
        if (silver[seat] > 0 && (lowestPositive == 0 || silver[seat] < lowestPositive)) {
            lowestPositive = silver[seat];
        }
    }
    const int t = startAll2_ ? 0 : tableNumber_;
    std::int64_t result = static_cast<std::int64_t>(a) * BaseSilverUnit(silver, t, seatCount_);
    const std::int32_t cap = settings_.cap;
    if (cap != 0) {
        const int mode = settings_.feeMode;
        if ((mode == 0 || mode == 1) && result > cap) {
            result = cap;
        } else if ((mode == 7 || mode == 8 || mode == 9) && lowestPositive >= cap) {
            result = cap;
        }
    }
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(result, INT32_MIN, INT32_MAX));
}

int CGameTable::GetLevelOf(std::int64_t amount) const
{
    return LevelOfAmount(amount, levelSetting_);
}

std::int64_t CGameTable::SumOverSeats(const std::int32_t* values) const
{
    return SumValues(values, seatCount_);
}

void CGameTable::FillStartBase(std::span<std::uint8_t> record)
{
    if (record.size() < GameResultRecord::kBytes) {
        return;
    }
    PutInt(record.data(), offsetof(GameResultRecord, startBase), GetBaseSilver(settings_.baseSilverValue));
}

bool CGameTable::IsJoinLocked(int seat, int seconds) const
{
    if (IsStateBit0Set() || bout_ > 0 || joinLockSeconds_ == 0 || !IsSeat(seat)) {
        return false;
    }
    return Since(seats_[seat].joinTick) < static_cast<DWORD>(std::max(seconds, 0)) * 1000;
}

int CGameTable::CheckTurnTimeout(int chair, int seconds) const
{
    if (chair != currentChair_ && Since(turnTick_) > static_cast<DWORD>(std::max(seconds, 0)) * 1000) {
        return currentChair_;
    }
    return chair;
}

int CGameTable::IsOpponentSeat(int a, int b, int v) const
{
    if (a == b) {
        return -v;
    }
    if (!IsSeat(a) || !IsSeat(b)) {
        return 0;
    }
    return seats_[a].side != seats_[b].side ? 1 : 0;
}

int CGameTable::SeatFlags(DWORD SeatBlock::*word, DWORD (&out)[kMaxSeats], bool playingOnly) const
{
    int n = 0;
    for (int seat = 0; seat < seatCount_; ++seat) {
        const CTablePlayer* player = seats_[seat].player;
        if (player != nullptr && (!playingOnly || !player->notPlaying)) {
            out[n++] = seats_[seat].*word;
        }
    }
    return n;
}

bool CGameTable::AnyPlayerHas(DWORD SeatBlock::*word, DWORD bits) const
{
    DWORD words[kMaxSeats] = {};
    return AnyHasFlags(words, SeatFlags(word, words, false), bits);
}

bool CGameTable::AnyHasFlagA100000() const
{
    return AnyPlayerHas(&SeatBlock::flagsA, 0x100000) || (tableFlags_ & 0x1000000) != 0;
}

bool CGameTable::NotAllHaveFlagA4() const
{
    DWORD words[kMaxSeats] = {};
    return !AllHaveFlags(words, SeatFlags(&SeatBlock::flagsA, words, false), 0x4);
}

bool CGameTable::ReachesResultThreshold(std::int32_t value) const
{
    return value >= settings_.resultThreshold || (tableFlags_ & 0x2000000) != 0;
}

bool CGameTable::IsIdleTooLong() const
{
    return GetInt(matchInfo_, kMatchTimerOffset) != 0 && Since(statusTick_) > kIdleMs;
}

bool CGameTable::AnyPlayerPresent() const
{
    return !IsTableEmpty();
}

bool CGameTable::IsTurnTimedOut() const
{
    return Since(turnTick_) > turnLimit_;
}

bool CGameTable::IsTableStale() const
{
    if (IsStateBit0Set()) {
        return Since(turnTick_) > 2 * turnLimit_ + kStaleGraceMs;
    }
    return Since(statusTick_) > kStaleIdleMs;
}

bool CGameTable::IsSeatAway(int seat) const
{
    return IsSeat(seat) && (seats_[seat].state & kSeatAway) != 0;
}

bool CGameTable::IsSeatAuto(int seat) const
{
    return IsSeat(seat) && (seats_[seat].state & kSeatAuto) != 0;
}

bool CGameTable::IsSeatIdle(int seat) const
{
    if (!IsSeat(seat)) {
        return false;
    }
    return IsSeatAway(seat) || Since(seats_[seat].turnStartTick) > turnLimit_;
}

int CGameTable::RaiseSeatCounter(int seat)
{
    if (!IsSeat(seat)) {
        return 0;
    }
    return ++seats_[seat].counter;
}

CTablePlayer* CGameTable::FindPlayer(std::int32_t userId) const
{
    const auto it = players_.find(userId);
    return it == players_.end() ? nullptr : it->second;
}

bool CGameTable::StartedWithin(int seconds) const
{
    return gameStartTick_ != 0 && Since(gameStartTick_) < static_cast<DWORD>(std::max(seconds, 0)) * 1000;
}

void CGameTable::MarkSeatReady(int seat)
{
    if (IsSeat(seat)) {
        seats_[seat].state |= kSeatReady;
    }
}

bool CGameTable::SetSoloTimer(bool start, int seconds)
{
    if (!start) {
        StopSoloTimer();
        return true;
    }
    if (soloActive_ || seconds < 1) {
        return false;
    }
    soloActive_ = true;
    soloStartTick_ = GetTickCount();
    soloSeconds_ = seconds;
    return true;
}

int CGameTable::CountUsers() const
{
    int n = 0;
    for (int seat = 0; seat < seatCount_; ++seat) {
        n += seats_[seat].player != nullptr && seats_[seat].player->userId > 0 ? 1 : 0;
    }
    return n;
}

int CGameTable::GetSoloSecondsLeft() const
{
    const int elapsed = std::max<int>(1, static_cast<int>(Since(soloStartTick_) / 1000));
    const int left = soloSeconds_ - elapsed;
    return left > 0 ? left : 2;
}

void CGameTable::StopSoloTimer()
{
    soloActive_ = false;
    soloStartTick_ = 0;
    soloSeconds_ = 0;
}

void CGameTable::PreparePlayers()
{
    for (int seat = 0; seat < seatCount_; ++seat) {
        if (const CTablePlayer* player = seats_[seat].player) {
            seats_[seat].flagsA = player->flagsA;
            seats_[seat].flagsB = player->flagsB;
        }
    }
}

void CGameTable::TakeStartSnapshots(bool playingOnly)
{
    std::memset(snapshots_, 0, sizeof(snapshots_));
    for (int seat = 0; seat < seatCount_; ++seat) {
        const CTablePlayer* p = seats_[seat].player;
        if (p == nullptr || (playingOnly && p->notPlaying)) {
            continue;
        }
        std::int32_t* s = snapshots_[seat];
        s[kSnapUser] = p->userId;
        s[kSnapFlags] = static_cast<std::int32_t>(p->flagsA);
        s[kSnapSeat] = p->seat;
        s[kSnapState] = p->state;
        s[kSnapNotPlaying] = p->notPlaying ? 1 : 0;
        s[kSnapScore] = p->score;
        s[kSnapSilver] = p->silver;
        s[kSnapLevel] = p->level;
        s[kSnapMinutes] = p->playMinutes;
        s[kSnapBouts] = p->boutsPlayed;
    }
}

const std::int32_t* CGameTable::GetStartSnapshot(int seat) const
{
    return IsSeat(seat) ? snapshots_[seat] : nullptr;
}

int CGameTable::GetSoloKickTime() const
{
    return GetPrivateProfileInt("SoloAlone", "KickTime", 120, GetServerSettingsPath());
}

std::string CGameTable::GetSeatLabel(int seat) const
{
    static constexpr const char* kMarks[kMaxSeats] = {
        "\xa1\xbe\xbc\xd7\xa1\xbf", // 【甲】
        "\xa1\xbe\xd2\xd2\xa1\xbf", // 【乙】
        "\xa1\xbe\xb1\xfb\xa1\xbf", // 【丙】
        "\xa1\xbe\xb6\xa1\xa1\xbf", // 【丁】
        "\xa1\xbe\xce\xec\xa1\xbf", // 【戊】
        "\xa1\xbe\xbc\xba\xa1\xbf", // 【己】
        "\xa1\xbe\xb8\xfd\xa1\xbf", // 【庚】
        "\xa1\xbe\xd0\xc1\xa1\xbf", // 【辛】
    };
    std::string label = "\xd3\xce\xcf\xb7\xcd\xe6\xbc\xd2"; // 游戏玩家
    if (seat >= 0 && seat < kMaxSeats) {
        label += kMarks[seat];
    }
    return label;
}

int CGameTable::GetLockedValue()
{
    std::lock_guard guard(lock_);
    return lockedValue_;
}

void CGameTable::SetLockedValue(int value)
{
    std::lock_guard guard(lock_);
    lockedValue_ = value;
}

int CGameTable::CountConnectedPlayers()
{
    std::lock_guard guard(lock_);
    int n = 0;
    for (int seat = 0; seat < seatCount_; ++seat) {
        const CTablePlayer* p = seats_[seat].player;
        n += p != nullptr && !p->notPlaying && p->connected ? 1 : 0;
    }
    return n;
}

bool CGameTable::IsSeatConnected(int seat)
{
    std::lock_guard guard(lock_);
    if (!IsSeat(seat)) {
        return false;
    }
    const CTablePlayer* p = seats_[seat].player;
    return p != nullptr && !p->notPlaying && p->connected;
}

void CGameTable::SetBanker(int chair)
{
    banker_ = IsSeat(chair) ? chair : 0;
}

int CGameTable::GetSide(int seat) const
{
    return IsSeat(seat) ? seats_[seat].side : -1;
}

DWORD CGameTable::GetSeatState(int seat) const
{
    return IsSeat(seat) ? seats_[seat].state : 0;
}

void CGameTable::SetSeatState(int seat, DWORD state)
{
    if (IsSeat(seat)) {
        seats_[seat].state = state;
    }
}

DWORD CGameTable::GetSeatTimeUsed(int seat) const
{
    return IsSeat(seat) ? seats_[seat].timeUsed : 0;
}

CTablePlayer* CGameTable::GetSeatPlayer(int seat) const
{
    return IsSeat(seat) ? seats_[seat].player : nullptr;
}

std::string CGameTable::GetGameId() const
{
    return recordfields::FieldText(gameId_);
}

// --- Settlement ---

TableFeeRules CGameTable::FeeRules() const
{
    TableFeeRules rules;
    rules.mode = settings_.feeMode;
    rules.feePer100 = settings_.feePer100;
    rules.fixedFee = settings_.fixedFee;
    rules.rate = settings_.feeRate;
    rules.minimum = settings_.feeMinimum;
    rules.capPer100 = GetFeeCapPer100();
    return rules;
}

bool CGameTable::IsPlayingSeat(int seat) const
{
    return IsSeat(seat) && seats_[seat].player != nullptr && !seats_[seat].player->notPlaying;
}

void CGameTable::FillNewLevels(GameResultRecord& r) const
{
    for (int i = 0; i < seatCount_; ++i) {
        r.newLevel[i] = GetLevelOf(static_cast<std::int64_t>(r.scoreBefore[i]) + r.scoreChange[i]);
    }
}

void CGameTable::FillLevelTitles(GameResultRecord& r, std::span<const LevelTitleEntry> titles) const
{
    for (int i = 0; i < seatCount_; ++i) {
        std::string title;
        if (FindLevelTitle(titles, r.newLevel[i], title)) {
            recordfields::SetFieldText(r.levelTitle[i], title);
        }
    }
}

void CGameTable::DistributeLosses(GameResultRecord& r, const std::int32_t* available) const
{
    CapLosses(r.silverChange, available, seatCount_, (tableFlags_ & 0x4000000) != 0);
}

void CGameTable::ChargeWinningsFee(GameResultRecord& r) const
{
    SeatAmounts amounts;
    amounts.n = seatCount_;
    for (int i = 0; i < seatCount_; ++i) {
        amounts.before[i] = r.silverBefore[i];
        amounts.change[i] = r.silverChange[i];
        amounts.fee[i] = r.fee[i];
        amounts.paying[i] = IsPlayingSeat(i);
    }
    ChargeFeeOnChanges(amounts, FeeRules());
    for (int i = 0; i < seatCount_; ++i) {
        r.silverChange[i] = amounts.change[i];
        r.fee[i] = amounts.fee[i];
    }
}

void CGameTable::ChargeSilverFee(GameResultRecord& r) const
{
    SeatAmounts amounts;
    amounts.n = seatCount_;
    const bool snapshots = SnapshotsInUse();
    for (int i = 0; i < seatCount_; ++i) {
        amounts.before[i] = r.silverBefore[i];
        amounts.paying[i] = IsPlayingSeat(i);
    }
    const TableFeeRules rules = FeeRules();
    const std::int32_t lowest = LowestPositive(r.silverBefore, nullptr, seatCount_);
    if (rules.mode == kFeeRateOnLowest && snapshots) {
        // Only the seats that were at the table with silver when the game began pay.
        for (int i = 0; i < seatCount_; ++i) {
            amounts.paying[i] = amounts.paying[i] && snapshots_[i][kSnapUser] > 0 && snapshots_[i][kSnapSilver] > 0;
        }
    }
    ChargeFeeFromSilver(amounts, rules, lowest);
    std::copy(amounts.fee, amounts.fee + seatCount_, r.fee);
}

bool CGameTable::GuardZeroSum(GameResultRecord& r) const
{
    return ApplyZeroSumGuard(r.silverChange, r.fee, seatCount_);
}

void CGameTable::ApplyResultToPlayers(const GameResultRecord& r)
{
    const bool silver = IsSilverSettlement();
    for (int i = 0; i < seatCount_; ++i) {
        if (!IsPlayingSeat(i)) {
            continue;
        }
        CTablePlayer& p = *seats_[i].player;
        p.score = ClampToInt(static_cast<std::int64_t>(r.scoreBefore[i]) + r.scoreChange[i]);
        p.level = r.newLevel[i];
        if (silver) {
            p.silver =
                ClampToInt(std::max<std::int64_t>(static_cast<std::int64_t>(r.silverBefore[i]) + r.silverChange[i], 0));
        }
    }
    OnResultApplied(r);
}

void CGameTable::ApplyVoidResult(GameResultRecord& r)
{
    for (int i = 0; i < seatCount_; ++i) {
        r.scoreChange[i] = 0;
        r.silverChange[i] = 0;
        const CTablePlayer* p = seats_[i].player;
        r.newLevel[i] = p != nullptr ? p->level : 0;
    }
}

void CGameTable::GetPlayTime(int& seconds, int& minutes) const
{
    const int limit = settings_.playTimeLimit > 0 ? settings_.playTimeLimit : 60000;
    GetElapsedTime(gameStartTick_, seconds, minutes, limit);
}

TableLogEntry CGameTable::MakeLogEntry(const GameResultRecord& r, int seat, std::int32_t value) const
{
    TableLogEntry e;
    if (!IsSeat(seat)) {
        return e;
    }
    const CTablePlayer* p = seats_[seat].player;
    e.userId = p != nullptr ? p->userId : 0;
    e.roomId = roomId_;
    e.tableNumber = tableNumber_;
    e.seat = seat;
    e.value = value;
    e.baseScore = r.baseScore;
    e.baseSilver = r.baseSilver;
    e.scoreBefore = r.scoreBefore[seat];
    e.silverBefore = r.silverBefore[seat];
    GetPlayTime(e.playSeconds, e.playMinutes);
    e.win = r.scoreChange[seat] > 0 ? 1 : 0;
    e.loss = r.scoreChange[seat] < 0 ? 1 : 0;
    e.draw = r.scoreChange[seat] == 0 ? 1 : 0;
    e.scoreChange = r.scoreChange[seat];
    e.silverChange = r.silverChange[seat];
    e.newLevel = r.newLevel[seat];
    std::memcpy(e.levelTitle, r.levelTitle[seat], sizeof(e.levelTitle));
    e.fee = r.fee[seat];
    return e;
}

int CGameTable::Settle(std::span<std::uint8_t> record, int seat, bool voidResult,
                       std::span<const LevelTitleEntry> titles)
{
    if (record.size() < GameResultRecord::kBytes) {
        return 0;
    }
    BuildGameResult(record, seat);
    GameResultRecord r = GameResultRecord::Read(record.data());
    if (voidResult) {
        ApplyVoidResult(r);
    } else {
        ApplyResultToPlayers(r);
    }
    if (!IsNoTitlesTable()) {
        FillLevelTitles(r, titles);
    }
    r.Write(record.data());
    FillStartBase(record);
    lastResult_.assign(record.begin(), record.end());
    lastResultSeat_ = seat;
    return 1;
}

TableResultLog CGameTable::LogHeader(std::int32_t count, std::int32_t value, std::int32_t flags) const
{
    TableResultLog log;
    log.header.count = count;
    log.header.roomId = roomId_;
    log.header.value = value;
    log.header.flags = flags;
    log.header.creationTick = static_cast<std::int32_t>(creationTick_);
    return log;
}

TableResultLog CGameTable::BuildResultLog(std::int32_t value) const
{
    if (lastResult_.size() < GameResultRecord::kBytes) {
        return LogHeader(0, value, 0);
    }
    const GameResultRecord r = GameResultRecord::Read(lastResult_.data());
    const bool silver = r.baseSilver != 0 && startAll4_;
    bool reaches = false;
    for (int i = 0; i < seatCount_; ++i) {
        if (seats_[i].player != nullptr && ReachesResultThreshold(silver ? r.silverChange[i] : r.scoreChange[i])) {
            reaches = true;
        }
    }
    const std::int32_t flags = (NotAllHaveFlagA4() ? 0x1 : 0) | (reaches ? 0x2 : 0);
    TableResultLog log = LogHeader(seatCount_, value, flags);
    for (int i = 0; i < seatCount_; ++i) {
        log.entries.push_back(seats_[i].player != nullptr ? MakeLogEntry(r, i, value) : TableLogEntry{});
        if (seats_[i].player == nullptr) {
            log.entries.back().one = 0;
        }
    }
    return log;
}

void CGameTable::AddLoggedPlayMinutes(const TableResultLog& log)
{
    for (const TableLogEntry& e : log.entries) {
        if (CTablePlayer* p = FindPlayer(e.userId); p != nullptr && e.userId != 0) {
            p->playMinutes = ClampToInt(static_cast<std::int64_t>(p->playMinutes) + e.playMinutes);
        }
    }
}

bool CGameTable::ReapplyLoggedResult(std::span<const std::uint8_t> block, std::span<const LevelTitleEntry> titles)
{
    if (lastResult_.size() < GameResultRecord::kBytes) {
        return false;
    }
    TableResultLog log;
    std::string why;
    if (!TableResultLog::FromBlock(block, log, &why)) {
        ZekLog("a logged result is refused: %s", why.c_str());
        return false;
    }
    if (log.header.count != seatCount_) {
        ZekLog("a logged result of %d entries does not fit a table of %d seats", log.header.count, seatCount_);
        return false;
    }
    GameResultRecord r = GameResultRecord::Read(lastResult_.data());
    for (int i = 0; i < seatCount_; ++i) {
        const TableLogEntry& e = log.entries[static_cast<std::size_t>(i)];
        r.scoreBefore[i] = e.scoreBefore;
        r.silverBefore[i] = e.silverBefore;
        r.scoreChange[i] = e.scoreChange;
        r.silverChange[i] = e.silverChange;
        r.fee[i] = e.fee;
        r.newLevel[i] = e.newLevel;
    }
    ApplyResultToPlayers(r);
    r.resultFlags |= GetResultFlagA() | GetResultFlagB();
    r.notPlayingMask = GetNotPlayingMask();
    FillNewLevels(r);
    if (!IsNoTitlesTable()) {
        FillLevelTitles(r, titles);
    }
    r.Write(lastResult_.data());
    return true;
}

// --- Per-seat settlement ---

std::int32_t CGameTable::GetSeatSilverResult(int seat, std::int32_t points, std::int32_t& share) const
{
    share = 0;
    if (!IsSeat(seat)) {
        return 0;
    }
    std::int64_t result = static_cast<std::int64_t>(points) * baseSilver_;
    if (result < 0) {
        const CTablePlayer* p = seats_[seat].player;
        result = std::max<std::int64_t>(result, -std::max<std::int64_t>(p != nullptr ? p->silver : 0, 0));
        if (settings_.seatLossCap != 0) {
            result = std::max<std::int64_t>(result, -std::abs(static_cast<std::int64_t>(settings_.seatLossCap)));
        }
        share = ClampToInt(-result * settings_.sharePercent / 100);
    }
    return ClampToInt(result);
}

std::int32_t CGameTable::GetSeatShare(int seatB, int payingSeat, std::int32_t amount) const
{
    if (!IsSeat(seatB) || !IsSeat(payingSeat) || seatB == payingSeat) {
        return 0;
    }
    const int n = GetSeatsNotOnSide(seats_[payingSeat].side);
    if (n <= 0) {
        return 0;
    }
    std::int32_t part = amount / n;
    if (seatB == NextChairOnOtherSide(payingSeat)) {
        part += amount % n;
    }
    return part;
}

bool CGameTable::IsOnlyPlayingSeat(int seat) const
{
    for (int other = 0; other < seatCount_; ++other) {
        if (other != seat && IsPlayingSeat(other)) {
            return false;
        }
    }
    return true;
}

int CGameTable::FillSeatSummary(std::span<std::uint8_t> out, std::span<const LevelTitleEntry> titles) const
{
    constexpr std::size_t kEntriesAt = 20;
    constexpr std::size_t kEntryBytes = 52;
    for (int i = 0; i < seatCount_; ++i) {
        if ((seats_[i].state & kSeatSummary) == 0 || seats_[i].player == nullptr) {
            return 0;
        }
    }
    if (out.size() < kEntriesAt + kEntryBytes * static_cast<std::size_t>(seatCount_)) {
        return 0;
    }
    PutInt(out.data(), 0, seatCount_);
    for (int i = 0; i < seatCount_; ++i) {
        const CTablePlayer& p = *seats_[i].player;
        std::uint8_t* e = out.data() + kEntriesAt + kEntryBytes * static_cast<std::size_t>(i);
        PutInt(e, 0, p.userId);
        PutInt(e, 4, i);
        PutInt(e, 8, p.score);
        PutInt(e, 12, p.silver);
        PutInt(e, 16, p.level);
        char title[16] = {};
        std::string text;
        if (FindLevelTitle(titles, p.level, text)) {
            recordfields::SetFieldText(title, text);
        }
        std::memcpy(e + 20, title, sizeof(title));
    }
    return 1;
}

// --- One leaving seat ---

void CGameTable::GetOneSeatPoints(int seat, std::int32_t& points, std::int32_t& scoreChange, std::int32_t& silverChange)
{
    (void)seat;
    points = 0;
    scoreChange = 0;
    silverChange = 0;
}

std::int32_t CGameTable::CapOneSeatLoss(std::int32_t change, std::int32_t silver) const
{
    const std::int32_t floor = -std::max(silver, 0);
    return std::max(change, floor);
}

void CGameTable::ChargeOneSeatWinningsFee(std::int32_t& change, std::int32_t& fee, std::int32_t silver) const
{
    SeatAmounts one;
    one.n = 1;
    one.before[0] = silver;
    one.change[0] = change;
    one.paying[0] = true;
    ChargeFeeOnChanges(one, FeeRules());
    change = one.change[0];
    fee = one.fee[0];
}

std::int32_t CGameTable::GetOneSeatSilverFee(std::int32_t silver) const
{
    const TableFeeRules rules = FeeRules();
    std::int32_t lowest = 0;
    if (rules.mode == kFeeRateOnLowest) {
        std::int32_t silvers[kMaxSeats] = {};
        for (int i = 0; i < seatCount_; ++i) {
            silvers[i] = snapshots_[i][kSnapSilver];
        }
        lowest = LowestPositive(silvers, nullptr, seatCount_);
    }
    return FeeFromSilver(silver, lowest, rules);
}

void CGameTable::GuardOneSeat(std::int32_t& change, std::int32_t& fee) const
{
    if (static_cast<std::int64_t>(change) + fee > 0) {
        change = 0;
        fee = 0;
    }
}

OneSeatResult CGameTable::SettleOneSeat(int seat, bool voidResult, std::span<const LevelTitleEntry> titles)
{
    OneSeatResult r;
    if (!IsSeat(seat) || seats_[seat].player == nullptr) {
        return r;
    }
    CTablePlayer& p = *seats_[seat].player;
    r.userId = p.userId;
    r.seat = seat;
    r.bout = bout_;
    r.baseScore = baseScore_;
    r.baseSilver = baseSilver_;
    r.scoreBefore = p.score;
    r.silverBefore = p.silver;
    GetOneSeatPoints(seat, r.points, r.scoreChange, r.silverChange);
    const bool silverGame = settings_.baseSilverValue != 0 && baseSilver_ != 0;
    if (silverGame) {
        const int mode = settings_.feeMode;
        if (mode == kFeeFixedFromSilver || mode == kFeeRateOnLowest || mode == kFeeRateOnEach) {
            r.fee = GetOneSeatSilverFee(r.silverBefore);
            r.silverChange = CapOneSeatLoss(r.silverChange, r.silverBefore - r.fee);
            r.silverChange = ClampToInt(static_cast<std::int64_t>(r.silverChange) - r.fee);
        } else {
            r.silverChange = CapOneSeatLoss(r.silverChange, r.silverBefore);
            ChargeOneSeatWinningsFee(r.silverChange, r.fee, r.silverBefore);
        }
        GuardOneSeat(r.silverChange, r.fee);
    }
    r.newLevel = GetLevelOf(static_cast<std::int64_t>(r.scoreBefore) + r.scoreChange);
    if (voidResult) {
        r.scoreChange = 0;
        r.silverChange = 0;
        r.newLevel = p.level;
    } else {
        p.score = ClampToInt(static_cast<std::int64_t>(r.scoreBefore) + r.scoreChange);
        p.level = r.newLevel;
        if (silverGame) {
            p.silver =
                ClampToInt(std::max<std::int64_t>(static_cast<std::int64_t>(r.silverBefore) + r.silverChange, 0));
        }
    }
    if (!IsNoTitlesTable()) {
        std::string title;
        if (FindLevelTitle(titles, r.newLevel, title)) {
            recordfields::SetFieldText(r.levelTitle, title);
        }
    }
    lastOneSeat_ = r;
    hasOneSeat_ = true;
    return r;
}

TableResultLog CGameTable::BuildLeaverLog(std::int32_t value) const
{
    DWORD words[kMaxSeats] = {};
    const bool all4 = AllHaveFlags(words, SeatFlags(&SeatBlock::flagsA, words, true), 0x4);
    TableResultLog log = LogHeader(hasOneSeat_ ? 1 : 0, value, 0x100 | (all4 ? 0x1 : 0));
    if (!hasOneSeat_) {
        return log;
    }
    // The one seat's amounts at its place of a result record give the entry.
    const OneSeatResult& one = lastOneSeat_;
    GameResultRecord r;
    r.baseScore = one.baseScore;
    r.baseSilver = one.baseSilver;
    r.scoreBefore[one.seat] = one.scoreBefore;
    r.silverBefore[one.seat] = one.silverBefore;
    r.scoreChange[one.seat] = one.scoreChange;
    r.silverChange[one.seat] = one.silverChange;
    r.newLevel[one.seat] = one.newLevel;
    r.fee[one.seat] = one.fee;
    std::memcpy(r.levelTitle[one.seat], one.levelTitle, sizeof(one.levelTitle));
    TableLogEntry e = MakeLogEntry(r, one.seat, value);
    e.userId = one.userId;
    // A seat that leaves a running game has lost it, whatever its change.
    e.win = 0;
    e.loss = 1;
    e.draw = 0;
    log.entries.push_back(e);
    return log;
}

TableResultLog CGameTable::BuildPlayingSeatsLog(std::int32_t value) const
{
    DWORD words[kMaxSeats] = {};
    const bool all4 = AllHaveFlags(words, SeatFlags(&SeatBlock::flagsA, words, true), 0x4);
    TableResultLog log = LogHeader(0, value, all4 ? 0x1 : 0);
    if (lastResult_.size() < GameResultRecord::kBytes) {
        return log;
    }
    const GameResultRecord r = GameResultRecord::Read(lastResult_.data());
    for (int i = 0; i < seatCount_; ++i) {
        if (IsPlayingSeat(i)) {
            log.entries.push_back(MakeLogEntry(r, i, value));
        }
    }
    log.header.count = static_cast<std::int32_t>(log.entries.size());
    return log;
}

std::int32_t CGameTable::GetNotPlayingMask() const
{
    std::int32_t mask = 0;
    for (int i = 0; i < seatCount_; ++i) {
        if (!IsPlayingSeat(i)) {
            mask |= 1 << i;
        }
    }
    return mask;
}

// --- Snapshots and robots ---

void CGameTable::RefreshSnapshot(bool force, int seat)
{
    if (!IsSeat(seat) || seats_[seat].player == nullptr) {
        return;
    }
    const CTablePlayer& p = *seats_[seat].player;
    if (p.notPlaying && !force) {
        return;
    }
    snapshots_[seat][kSnapScore] = p.score;
    snapshots_[seat][kSnapSilver] = p.silver;
}

int CGameTable::Draw(int n)
{
    return n > 0 ? static_cast<int>(random_() % static_cast<unsigned>(n)) : 0;
}

std::int32_t CGameTable::SoftenRobotLoss(std::int32_t change)
{
    const int first = Draw(100);
    const int second = Draw(100);
    return SoftenLossWith(change, first, second, GetRobotTiers());
}

void CGameTable::SoftenRobotLosses(GameResultRecord& r)
{
    std::fill(std::begin(robotSaved_), std::end(robotSaved_), 0);
    random_.seed(GetTickCount());
    for (int i = 0; i < seatCount_; ++i) {
        if (!IsPlayingSeat(i) || (seats_[i].player->flagsA & 0x1) == 0 || r.silverChange[i] >= 0) {
            continue;
        }
        const std::int32_t softened = SoftenRobotLoss(r.silverChange[i]);
        robotSaved_[i] = softened - r.silverChange[i];
        r.silverChange[i] = softened;
    }
}

bool CGameTable::ListRobotSavings(std::vector<std::int32_t>& userIds, std::vector<std::int32_t>& amounts) const
{
    userIds.clear();
    amounts.clear();
    for (int i = 0; i < seatCount_; ++i) {
        if (robotSaved_[i] > 0 && seats_[i].player != nullptr) {
            userIds.push_back(seats_[i].player->userId);
            amounts.push_back(robotSaved_[i]);
        }
    }
    return !userIds.empty();
}

// --- Anonymous players ---

namespace {

// The table list as notification 211028 carries it.
constexpr std::size_t kListCountAt = 8;
constexpr std::size_t kListPresenceAt = 12;
constexpr std::size_t kListRecordsAt = 64;

} // namespace

int CGameTable::TableListCount(std::span<const std::uint8_t> list) const
{
    if (list.size() < kListRecordsAt) {
        return -1;
    }
    const std::int64_t count = GetInt(list.data(), kListCountAt);
    if (count < 0 || count > seatCount_) {
        return -1;
    }
    if (list.size() < kListRecordsAt + GameWiveRavudu::kBytes * static_cast<std::uint64_t>(count)) {
        return -1;
    }
    return static_cast<int>(count);
}

void CGameTable::MakeUpPlayer(int entrySeat, GameWiveRavudu& w)
{
    const CTablePlayer* owner = IsSeat(entrySeat) ? seats_[entrySeat].player : nullptr;
    const std::int64_t seed = static_cast<std::int64_t>(GetTickCount()) +
                              10 * static_cast<std::int64_t>(owner != nullptr ? owner->seed2 : 0) +
                              (owner != nullptr ? owner->seed1 : 0);
    random_.seed(static_cast<std::minstd_rand::result_type>(seed));
    w.flags = Draw(100) < 10 ? 1 : 0;
    w.gender = Draw(2);
    w.passThrough = Draw(107);
    w.netSpeed = Draw(91) + 10;
    w.character = Draw(187);
    // The characters 0 and 1 belong to the other gender.
    if (w.character == 0 && w.gender == 1) {
        w.character = 1;
    } else if (w.character == 1 && w.gender == 0) {
        w.character = 0;
    }
    recordfields::SetFieldText(w.name, GetSeatLabel(entrySeat));
    std::memset(w.secondName, 0, sizeof(w.secondName));
    w.silver = 1000;
    w.level = LevelOfAmount(100, levelSetting_);
    w.score = 100;
    w.disconnections = 0;
    w.won = 0;
    w.lost = 0;
    w.drawn = 0;
    w.played = 0;
    w.experienceSeconds = 0;
}

void CGameTable::MakeUpKeptPlayer(int seat, int entrySeat, GameWiveRavudu& w)
{
    MakeUpPlayer(entrySeat, w);
    if (const std::array<std::int32_t, 3>* kept = GetMadeUpValues(seat, entrySeat)) {
        w.gender = (*kept)[0];
        w.passThrough = (*kept)[1];
        w.character = (*kept)[2];
    }
}

bool CGameTable::MakeAnonymousList(int seat, std::span<std::uint8_t> list)
{
    const int count = TableListCount(list);
    if (!IsSeat(seat) || count < 0) {
        ZekLog("a table list for seat %d is refused", seat);
        return false;
    }
    for (int entry = 0; entry < count; ++entry) {
        if (entry == seat || GetInt(list.data(), kListPresenceAt + 4 * static_cast<std::size_t>(entry)) == 0) {
            continue;
        }
        std::uint8_t* record = list.data() + kListRecordsAt + GameWiveRavudu::kBytes * static_cast<std::size_t>(entry);
        GameWiveRavudu wire = GameWiveRavudu::Read(record);
        MakeUpPlayer(entry, wire);
        wire.Write(record);
    }
    KeepMadeUpValues(seat, list);
    return true;
}

void CGameTable::KeepMadeUpValues(int seat, std::span<const std::uint8_t> list)
{
    const int count = TableListCount(list);
    if (!IsSeat(seat) || count < 0) {
        return;
    }
    const std::size_t n = static_cast<std::size_t>(seatCount_);
    if (madeUp_.size() != n * n) {
        madeUp_.assign(n * n, {0, 0, 0});
    }
    for (int entry = 0; entry < count; ++entry) {
        if (entry == seat || GetInt(list.data(), kListPresenceAt + 4 * static_cast<std::size_t>(entry)) == 0) {
            continue;
        }
        const GameWiveRavudu w = GameWiveRavudu::Read(list.data() + kListRecordsAt +
                                                      GameWiveRavudu::kBytes * static_cast<std::size_t>(entry));
        madeUp_[static_cast<std::size_t>(seat) * n + static_cast<std::size_t>(entry)] = {w.gender, w.passThrough,
                                                                                         w.character};
    }
}

const std::array<std::int32_t, 3>* CGameTable::GetMadeUpValues(int seat, int entrySeat) const
{
    const std::size_t n = static_cast<std::size_t>(seatCount_);
    if (!IsSeat(seat) || !IsSeat(entrySeat) || madeUp_.size() != n * n) {
        return nullptr;
    }
    return &madeUp_[static_cast<std::size_t>(seat) * n + static_cast<std::size_t>(entrySeat)];
}

void CGameTable::KeepSeatNames(std::span<const std::uint8_t> list)
{
    const int count = TableListCount(list);
    if (count < 0) {
        return;
    }
    keptNames_.assign(kNameSlotBytes * static_cast<std::size_t>(seatCount_), '\0');
    for (int entry = 0; entry < count; ++entry) {
        if (GetInt(list.data(), kListPresenceAt + 4 * static_cast<std::size_t>(entry)) == 0) {
            continue;
        }
        const GameWiveRavudu w = GameWiveRavudu::Read(list.data() + kListRecordsAt +
                                                      GameWiveRavudu::kBytes * static_cast<std::size_t>(entry));
        std::memcpy(keptNames_.data() + kNameSlotBytes * static_cast<std::size_t>(entry), w.name, sizeof(w.name));
    }
}

std::string CGameTable::GetKeptName(int seat) const
{
    if (!IsSeat(seat) || keptNames_.size() < kNameSlotBytes * static_cast<std::size_t>(seatCount_)) {
        return std::string();
    }
    return recordfields::FieldText(keptNames_.data() + kNameSlotBytes * static_cast<std::size_t>(seat), kNameSlotBytes);
}
