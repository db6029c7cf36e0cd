// CGameTable: the settlement of a round, per seat, and of one leaving seat.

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

// --- Settlement ---

TableFeeRules CGameTable::FeeRules() const
{
    // The values come from settings_ as they stand, except the cap, which GetFeeCapPer100
    // supplies. Both the whole-round fees and the one-seat fees read their rules here, so a change
    // reaches both paths.
    TableFeeRules rules;
    rules.mode = settings_.feeMode;
    rules.feePer100 = settings_.feePer100;
    rules.fixedFee = settings_.fixedFee;
    rules.rate = settings_.feeRate;
    rules.minimum = settings_.feeMinimum;
    rules.capPer100 = GetFeeCapPer100();
    return rules;
}

// IsSeat must come first: it keeps an out-of-range number from indexing seats_, and the null test
// then guards the notPlaying read. Callers can therefore pass a seat number without checking it.
bool CGameTable::IsPlayingSeat(int seat) const
{
    return IsSeat(seat) && seats_[seat].player != nullptr && !seats_[seat].player->notPlaying;
}

void CGameTable::FillNewLevels(GameResultRecord& r) const
{
    for (int i = 0; i < seatCount_; ++i) {
        // The sum is taken in 64 bits, so a large score plus a large change cannot wrap before the
        // level is looked up.
        r.newLevel[i] = GetLevelOf(static_cast<std::int64_t>(r.scoreBefore[i]) + r.scoreChange[i]);
    }
}

// Titles are looked up by r.newLevel, so the new levels have to be in the record before this runs.
// A level without a title leaves the text already in the field.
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

// The record is copied into a SeatAmounts, charged there and copied back. Only the changes and
// fees return to the record; silverBefore stays as it was, and seats that are not playing are
// marked as not paying.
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

// Works from the silver held before the round, not from winnings. Only r.fee is written here:
// r.silverChange keeps its value, unlike in SettleOneSeat, which subtracts the fee from the change
// itself.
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
            // A seat must pass the playing test and both snapshot tests; a player who sat down
            // without a snapshot user or with no silver in it is not charged in this mode.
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

// Balances are computed from the record's before values and not added to what the player holds
// now, so applying the same record again gives the same score and silver. ReapplyLoggedResult
// depends on this. The level is taken from r.newLevel as given, which must be filled beforehand.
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
            // Silver stops at zero: 50 before with a change of -80 gives 0, not -30. The score has
            // no such floor and may go negative.
            p.silver =
                ClampToInt(std::max<std::int64_t>(static_cast<std::int64_t>(r.silverBefore[i]) + r.silverChange[i], 0));
        }
    }
    OnResultApplied(r);
}

// Changes only the record, never the players. Each occupied seat reports its player's present
// level as the new one, so a void round shows no level change, and an empty seat reports 0.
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
    // A limit of zero or less counts as not set, and 60000 takes its place.
    const int limit = settings_.playTimeLimit > 0 ? settings_.playTimeLimit : 60000;
    GetElapsedTime(gameStartTick_, seconds, minutes, limit);
}

// Takes the amounts from the record, but the user id from whoever sits there now and the play time
// from the clock, so an entry built later can differ. A number that is no seat gives a default
// entry.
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
    // Win, loss and draw follow the score change, not the silver change, and exactly one of them
    // is 1. BuildLeaverLog overrides them afterwards.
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

// Returns 1 when settled and 0 when the record is too short, in which case nothing is touched.
// BuildGameResult fills the raw bytes, which are then read into a struct, applied or voided,
// titled and written back.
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
    // Runs after r.Write, so that writing the struct back cannot overwrite what this puts into the
    // record, and before the copy below, so that the kept result includes it.
    FillStartBase(record);
    // The whole record is kept, including bytes beyond kBytes. BuildResultLog,
    // BuildPlayingSeatsLog and ReapplyLoggedResult all start from this copy, so they refuse or
    // return an empty log until a round has been settled.
    lastResult_.assign(record.begin(), record.end());
    lastResultSeat_ = seat;
    return 1;
}

// Adds no entries; the caller must make the count match the entries it pushes.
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
    // One occupied seat reaching the threshold is enough to set 0x2. Silver changes are compared
    // when the round had a silver base and startAll4_ holds, score changes otherwise.
    for (int i = 0; i < seatCount_; ++i) {
        if (seats_[i].player != nullptr && ReachesResultThreshold(silver ? r.silverChange[i] : r.scoreChange[i])) {
            reaches = true;
        }
    }
    const std::int32_t flags = (NotAllHaveFlagA4() ? 0x1 : 0) | (reaches ? 0x2 : 0);
    TableResultLog log = LogHeader(seatCount_, value, flags);
    for (int i = 0; i < seatCount_; ++i) {
        // Empty seats still get an entry, so that the index of an entry equals its seat number.
        // ReapplyLoggedResult reads the entries by that index.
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
        // Players are matched by user id and not by seat, so a changed seat does not matter.
        // Entries of empty seats carry id 0 and are passed over.
        if (CTablePlayer* p = FindPlayer(e.userId); p != nullptr && e.userId != 0) {
            p->playMinutes = ClampToInt(static_cast<std::int64_t>(p->playMinutes) + e.playMinutes);
        }
    }
}

// Puts logged amounts back over the last settled record and applies them to the players. All
// checks come before the first change, so a refused block leaves both the record and the players
// as they were.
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
    // Entry i is taken as seat i below, so a log with fewer entries than seats, such as one
    // listing only some playing seats, cannot be used.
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
    // The mask is taken from the seats as they are now, not from the logged round.
    r.notPlayingMask = GetNotPlayingMask();
    FillNewLevels(r);
    if (!IsNoTitlesTable()) {
        FillLevelTitles(r, titles);
    }
    // Stored back so that later logs are built from the reapplied amounts.
    r.Write(lastResult_.data());
    return true;
}

// --- Per-seat settlement ---

std::int32_t CGameTable::GetSeatSilverResult(int seat, std::int32_t points, std::int32_t& share) const
{
    // The share is set before any return, so the caller gets 0 for a win or an invalid seat.
    share = 0;
    if (!IsSeat(seat)) {
        return 0;
    }
    std::int64_t result = static_cast<std::int64_t>(points) * baseSilver_;
    if (result < 0) {
        const CTablePlayer* p = seats_[seat].player;
        // Losses are limited first by the silver held and then by seatLossCap, whose sign is
        // ignored. With -30 points at base 100 the result is -3000; 2000 silver makes it -2000, a
        // cap of 500 makes it -500, and a sharePercent of 10 gives a share of 50. An empty seat
        // counts as holding 0, so it loses nothing.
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
    // Integer division leaves a remainder, and one seat takes it so that no silver is lost: 10
    // among 3 seats gives 3 each and 4 to the next chair. A negative amount works alike, since the
    // remainder has its sign: -10 gives -3, and -4 for that chair.
    if (seatB == NextChairOnOtherSide(payingSeat)) {
        part += amount % n;
    }
    return part;
}

// Only the other seats are checked. A true result does not say that the given seat is playing.
bool CGameTable::IsOnlyPlayingSeat(int seat) const
{
    for (int other = 0; other < seatCount_; ++other) {
        if (other != seat && IsPlayingSeat(other)) {
            return false;
        }
    }
    return true;
}

// Writes nothing and returns 0 unless each seat is occupied with kSeatSummary set and the buffer
// is large enough; four seats need 20 + 4 * 52 = 228 bytes. Bytes this method does not fill, such
// as 36 to 51 of an entry, keep their old contents.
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
        // Zeroed first, so a level without a title overwrites the old text in the buffer.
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
    // With no points reported, a silver-fee mode in SettleOneSeat leaves just the fee to take: a
    // fee of 30 gives a silver change of -30.
    points = 0;
    scoreChange = 0;
    silverChange = 0;
}

// A loss stops at the silver available: -500 against 300 becomes -300. Gains pass unchanged, and
// zero or negative silver turns any loss into 0.
std::int32_t CGameTable::CapOneSeatLoss(std::int32_t change, std::int32_t silver) const
{
    const std::int32_t floor = -std::max(silver, 0);
    return std::max(change, floor);
}

// Wraps the seat as a table of one, so the same fee code serves a round and a leaver. Index 0 is a
// place in this small table, not a seat number.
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
            // The lowest silver is taken from the start snapshots, so silver that changed hands
            // since does not shift the fee. The other modes pass 0 as the lowest.
            silvers[i] = snapshots_[i][kSnapSilver];
        }
        lowest = LowestPositive(silvers, nullptr, seatCount_);
    }
    return FeeFromSilver(silver, lowest, rules);
}

void CGameTable::GuardOneSeat(std::int32_t& change, std::int32_t& fee) const
{
    // Adding the fee back gives the amount before the fee, so a leaving seat cannot gain. A change
    // of 180 after a fee of 20 was a win of 200, and both become 0; -220 with a fee of 20 was a
    // loss of 200 and stays.
    if (static_cast<std::int64_t>(change) + fee > 0) {
        change = 0;
        fee = 0;
    }
}

// Settles a single seat from the player's present score and silver. An invalid or empty seat
// returns a default result and leaves the previously kept one in place.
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
            // The fee is set aside before the loss is capped, so that both fit into the silver
            // held. With 1000 silver, a fee of 50 and a loss of 1200, the loss is capped at 950
            // and the change becomes -1000.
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
    // Only the result is reset in a void settlement; the player's score, silver and level are not
    // written.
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
    // Kept for BuildLeaverLog, which can run after the player has left the seat. A second leaver
    // replaces the first, so the log has to be built in between.
    lastOneSeat_ = r;
    hasOneSeat_ = true;
    return r;
}

// Gives one entry, or none while no single seat has been settled. The 0x100 flag marks this log;
// the other two builders do not set it.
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
    // Only the leaver's place is filled, since MakeLogEntry reads the arrays at that seat alone.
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
    // MakeLogEntry took the id from the seat's present player, who may be gone or replaced, so the
    // id kept at settlement is put back.
    e.userId = one.userId;
    // A seat that leaves a running game has lost it, whatever its change.
    e.win = 0;
    e.loss = 1;
    e.draw = 0;
    log.entries.push_back(e);
    return log;
}

// Lists only seats playing now, so an entry's index need not be its seat; the seat field tells
// which one it is.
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
    // Set last because the number of entries is known only after the loop.
    log.header.count = static_cast<std::int32_t>(log.entries.size());
    return log;
}

std::int32_t CGameTable::GetNotPlayingMask() const
{
    std::int32_t mask = 0;
    for (int i = 0; i < seatCount_; ++i) {
        if (!IsPlayingSeat(i)) {
            // Bit i stands for seat i: with seats 1 and 3 not playing the mask is 2 + 8 = 10.
            // Empty seats count as not playing.
            mask |= 1 << i;
        }
    }
    return mask;
}
