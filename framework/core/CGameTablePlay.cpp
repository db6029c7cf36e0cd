// CGameTable: sides, bouts, the turn, the status word, the points hooks, the questions about the
// table, the solo timer and the seat accessors.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <set>

#include "framework/core/CGameTable.h"
#include "framework/core/RecordFields.h"
#include "net/ZekLog.h"
#include "net/ZekUtils.h"
#include "platform/Clock.h"
#include "platform/Ini.h"

using recordfields::GetInt;
using recordfields::PutInt;

namespace {

// Byte offset into the raw match info copy, read with GetInt, so it must agree with the layout of
// GameMatchInfo.
constexpr std::size_t kMatchBaseOffset = 124;

constexpr std::size_t kMatchTimerOffset = 136;

constexpr DWORD kIdleMs = 60000;

constexpr DWORD kStaleIdleMs = 120000;

// Slack added on top of twice the turn limit, so a game with a turn limit of 0 still gets ten
// seconds before it counts as stale.
constexpr DWORD kStaleGraceMs = 10000;

// The unsigned subtraction stays right when the tick counter wraps: from tick 0xFFFFFF00 to
// 0x00000100 it gives 0x200, or 512 ms. Comparing two ticks directly would fail there.
DWORD Since(DWORD tick)
{
    return GetTickCount() - tick;
}

} // namespace

// Collects the distinct side values in a set. Seats still at side -1 count together as one side.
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
    // Seat-count minus one steps visit each other chair once and never come back to the start.
    // With four seats on sides 0, 1, 0, 1, chair 0 looks at chair 3, then finds chair 2.
    for (int step = 1; step < seatCount_; ++step) {
        next = PrevSeat(next);
        if (seats_[next].side == seats_[chair].side) {
            return next;
        }
    }
    return -1;
}

// Same backward walk as NextChairOnSide with the test reversed: on sides 0, 1, 0, 1 chair 0 gets
// chair 3 at the first step. When all seats share one side the result is -1.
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

// After this GetSideCount equals the seat count and NextChairOnSide finds no partner for any
// chair.
void CGameTable::AssignSides()
{
    for (int seat = 0; seat < seatCount_; ++seat) {
        seats_[seat].side = seat;
    }
}

// The flag latches: it is set while the bout is 1, and a later call with a higher bout still
// returns true because nothing here clears it.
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
    // The limit is in milliseconds with one extra second: 15 seconds give 16000. A negative
    // argument of -1 or less gives a limit of 0.
    turnLimit_ = static_cast<DWORD>(std::max(seconds + 1, 0)) * 1000;
}

// Calling this again for the current chair must not restart its clock, hence the test. The limit
// of the last SetTurn stays in force for the new chair.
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
        // The old chair is charged before currentChair_ changes, otherwise the time would go to
        // the new one. It is measured from accountTick_, because turnTick_ may have been moved on
        // by StampTurnTick.
        seats_[currentChair_].timeUsed += now - accountTick_;
    }
    // A chair outside the table means nobody is on turn. The ticks still restart, and the next
    // move charges no seat for the gap.
    currentChair_ = IsSeat(chair) ? chair : -1;
    turnTick_ = now;
    accountTick_ = now;
    if (IsSeat(chair)) {
        seats_[chair].turnStartTick = now;
    }
}

// Restarts the time-out clock only. accountTick_ stays, so the chair is still charged for its
// whole turn when the turn moves on.
void CGameTable::StampTurnTick()
{
    turnTick_ = GetTickCount();
}

int CGameTable::PrevSeat(int chair) const
{
    // The seat count is added first so that the remainder cannot be negative: with four seats,
    // chair 0 gives (4 + 0 - 1) % 4 = 3.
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

// The record's length is not known here, so the caller must pass at least 4 bytes, and 8 for
// GetRecordInt1.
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
        // Runs after the bits are added, so adding 0x3 leaves 0x1 set and 0x2 clear.
        m_dwStatus &= ~TS_MATCH_LOADED;
    }
    statusTick_ = GetTickCount();
}

void CGameTable::RemoveStatus(DWORD bits)
{
    m_dwStatus &= ~bits;
    statusTick_ = GetTickCount();
}

// Replaces the whole word as given. The rule of AddStatus that playing clears 0x2 is not applied
// here.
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
    // Adding no bits leaves the status word unchanged and only restarts the status tick.
    AddStatus(0);
    return m_dwStatus;
}

// The points stay as passed in, so a caller must set them to 0 beforehand to get a scoreless game
// from this default.
int CGameTable::CalcScores(std::span<std::uint8_t> record, std::int32_t (&points)[kMaxSeats])
{
    (void)record;
    (void)points;
    return 0;
}

// Bit 0x1 marks the banker's side, bits 0x4 and 0x8 mark the other side, and a draw (0x2) marks
// nobody. Bit 0x1 is tested first, so it decides when several are set.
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
        // An empty seat enters the level calculation with score 0.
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
        // Zero serves as "none found yet", so seats without silver are passed over and the result
        // stays 0 when nobody has any.
        if (silver[seat] > 0 && (lowestPositive == 0 || silver[seat] < lowestPositive)) {
            lowestPositive = silver[seat];
        }
    }
    const int t = startAll2_ ? 0 : tableNumber_;
    // Multiplied in 64 bits so that a large unit cannot overflow before the cap and the final
    // clamp bring it back into 32 bits.
    std::int64_t result = static_cast<std::int64_t>(a) * BaseSilverUnit(silver, t, seatCount_);
    const std::int32_t cap = settings_.cap;
    if (cap != 0) {
        const int mode = settings_.feeMode;
        // In modes 0 and 1 the cap is an upper bound: with a cap of 1000, 1500 becomes 1000 and
        // 200 stays 200.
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
    // Worked out anew from the silver the players hold at this moment, not taken from baseSilver_.
    // A record that is too short is left untouched.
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
    // The limit must be exceeded, not just reached: with 10 seconds, 10000 ms still returns the
    // caller's chair and 10001 ms the current one, which is -1 when nobody is on turn.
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

// Packs the words without gaps and returns how many were written, so an index into out is not a
// seat number. The words are the seat's copies, which follow the player's own flags only after
// PreparePlayers.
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
    // SeatFlags fills the same array that is passed as the first argument. This works in either
    // order of evaluation, since only the array's address is passed.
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
    // With a threshold of 0, every value from 0 up reaches it. The table flag makes any value
    // count, losses included.
    return value >= settings_.resultThreshold || (tableFlags_ & 0x2000000) != 0;
}

bool CGameTable::IsIdleTooLong() const
{
    // A zero in this match info field switches the idle rule off altogether.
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
        // During a game the turn clock decides: a limit of 16000 ms makes the table stale after
        // more than 42000 ms. Each StampTurnTick or change of turn starts the wait again. Without
        // a game the status tick is used instead.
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
    // Measured from the start of the seat's own last turn, which StampTurnTick does not move, and
    // whether or not the seat is on turn now.
    return IsSeatAway(seat) || Since(seats_[seat].turnStartTick) > turnLimit_;
}

int CGameTable::RaiseSeatCounter(int seat)
{
    if (!IsSeat(seat)) {
        return 0;
    }
    // Returns the raised value, so a valid seat starting from 0 gives 1 the first time, while 0
    // stands for an invalid seat.
    return ++seats_[seat].counter;
}

CTablePlayer* CGameTable::FindPlayer(std::int32_t userId) const
{
    const auto it = players_.find(userId);
    return it == players_.end() ? nullptr : it->second;
}

bool CGameTable::StartedWithin(int seconds) const
{
    // A start tick of 0 means no game has started, so it must be tested before the difference is
    // taken.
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
    // A running timer is never restarted or extended; it has to be stopped first.
    if (soloActive_ || seconds < 1) {
        return false;
    }
    soloActive_ = true;
    soloStartTick_ = GetTickCount();
    soloSeconds_ = seconds;
    return true;
}

// Counts only players with a positive user id, so the result can be lower than the number of
// occupied seats.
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
    // At least one second counts as elapsed: a 120-second timer shows 119 right after its start.
    // Once 120 seconds are over, or when the timer is stopped, the answer is 2, so callers never
    // see 0 and must use IsSoloTimerActive to tell whether it runs.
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

// The flag tests read these copies, so a change to a player's flags goes unnoticed until this runs
// again. Empty seats keep their old words, which SeatFlags skips.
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
    // Clearing everything first leaves zeros for empty and skipped seats, so nothing from an
    // earlier game can leak into a settlement.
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

// Points into the table's own array: the values change with the next TakeStartSnapshots or
// RefreshSnapshot.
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
    // The marks are written as GBK byte escapes, two bytes per character, so the text does not
    // depend on the encoding of the source file.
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
    // Tested against the size of the mark table, not the seat count, so a seat beyond a small
    // table still gets its mark.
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
    // An invalid chair falls back to 0, not -1, so TurnToBanker always has a real chair to move to
    // after this.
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

// Overwrites all state bits, unlike MarkSeatReady, which adds one. To change a single bit, start
// from GetSeatState.
void CGameTable::SetSeatState(int seat, DWORD state)
{
    if (IsSeat(seat)) {
        seats_[seat].state = state;
    }
}

// Time of a turn still running is not included; MoveTurnTo adds it when the turn leaves the seat.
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
