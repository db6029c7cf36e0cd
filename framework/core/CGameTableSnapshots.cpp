// CGameTable: start snapshots, robot players and anonymous players.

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

// The table list as notification 211028 carries it.
constexpr std::size_t kListCountAt = 8;

// One 32-bit value per entry; zero means that the entry is absent and its record is passed over.
constexpr std::size_t kListPresenceAt = 12;

constexpr std::size_t kListRecordsAt = 64;

} // namespace

// --- Snapshots and robots ---

void CGameTable::RefreshSnapshot(bool force, int seat)
{
    if (!IsSeat(seat) || seats_[seat].player == nullptr) {
        return;
    }
    const CTablePlayer& p = *seats_[seat].player;
    // A player who is not playing keeps the old snapshot unless the caller forces it.
    if (p.notPlaying && !force) {
        return;
    }
    // The user slot is left alone. The fee on the lowest silver reads kSnapSilver, so a refresh
    // during a game changes what that fee is based on.
    snapshots_[seat][kSnapScore] = p.score;
    snapshots_[seat][kSnapSilver] = p.silver;
}

// Gives 0 to n - 1. For n of zero or less it returns 0 without advancing random_, which avoids a
// division by zero.
int CGameTable::Draw(int n)
{
    return n > 0 ? static_cast<int>(random_() % static_cast<unsigned>(n)) : 0;
}

std::int32_t CGameTable::SoftenRobotLoss(std::int32_t change)
{
    // Drawn into named variables because C++ does not fix the order in which call arguments are
    // evaluated; the first draw has to be the first number.
    const int first = Draw(100);
    const int second = Draw(100);
    return SoftenLossWith(change, first, second, GetRobotTiers());
}

// Softens only the losses of playing seats whose flagsA has 0x1. The winners' changes stay, so the
// round's total rises by the amounts saved.
void CGameTable::SoftenRobotLosses(GameResultRecord& r)
{
    // Cleared for all places first, so seats passed over below do not show savings from an earlier
    // round.
    std::fill(std::begin(robotSaved_), std::end(robotSaved_), 0);
    random_.seed(GetTickCount());
    for (int i = 0; i < seatCount_; ++i) {
        if (!IsPlayingSeat(i) || (seats_[i].player->flagsA & 0x1) == 0 || r.silverChange[i] >= 0) {
            continue;
        }
        const std::int32_t softened = SoftenRobotLoss(r.silverChange[i]);
        // A loss of -1000 softened to -700 saves 300, kept as a positive number.
        robotSaved_[i] = softened - r.silverChange[i];
        r.silverChange[i] = softened;
    }
}

// The two lists run in parallel, one amount per user id. The ids come from the present players, so
// this has to be called before a seat changes hands. Returns false when nothing was saved.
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

int CGameTable::TableListCount(std::span<const std::uint8_t> list) const
{
    // The header must be present before the count can be read, and the count must fit both the
    // table and the buffer. An invalid list gives -1, while 0 is a valid empty list, so callers
    // test for less than zero.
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
    // The seat's own seeds are mixed in because several entries are usually made up within one
    // tick, and the tick alone would give them identical values.
    const std::int64_t seed = static_cast<std::int64_t>(GetTickCount()) +
                              10 * static_cast<std::int64_t>(owner != nullptr ? owner->seed2 : 0) +
                              (owner != nullptr ? owner->seed1 : 0);
    random_.seed(static_cast<std::minstd_rand::result_type>(seed));
    // The draws share one sequence, so adding, removing or reordering one changes the values that
    // follow. This one sets the flag for 10 numbers out of 100; the net speed below falls between
    // 10 and 100.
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
    // Derived from the same 100 that is stored as the score, so that level and score agree.
    w.level = LevelOfAmount(100, levelSetting_);
    w.score = 100;
    w.disconnections = 0;
    w.won = 0;
    w.lost = 0;
    w.drawn = 0;
    w.played = 0;
    w.experienceSeconds = 0;
}

// Draws everything anew, then puts back the gender, passThrough and character kept for this pair,
// so that the viewer at seat sees the same figure again. The remaining drawn fields may differ
// from the first time.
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
        // The viewer's own entry stays real, and absent entries are not read or written.
        if (entry == seat || GetInt(list.data(), kListPresenceAt + 4 * static_cast<std::size_t>(entry)) == 0) {
            continue;
        }
        std::uint8_t* record = list.data() + kListRecordsAt + GameWiveRavudu::kBytes * static_cast<std::size_t>(entry);
        GameWiveRavudu wire = GameWiveRavudu::Read(record);
        MakeUpPlayer(entry, wire);
        wire.Write(record);
    }
    // Has to follow the loop, because it reads the made-up values back out of the list.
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
    // The grid has a row per viewing seat and a column per entry: with 4 seats, viewer 2 and entry
    // 1 use index 9. It is reset only when its size does not fit, so the rows of other viewers
    // survive.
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

// The pointer leads into madeUp_ and ends its life when KeepMadeUpValues reassigns the grid. A
// pair in the grid that has not been kept yet gives three zeros, not nullptr.
const std::array<std::int32_t, 3>* CGameTable::GetMadeUpValues(int seat, int entrySeat) const
{
    const std::size_t n = static_cast<std::size_t>(seatCount_);
    if (!IsSeat(seat) || !IsSeat(entrySeat) || madeUp_.size() != n * n) {
        return nullptr;
    }
    return &madeUp_[static_cast<std::size_t>(seat) * n + static_cast<std::size_t>(entrySeat)];
}

// Copies names as they stand in the list, so it must see the list before MakeAnonymousList
// replaces them with seat labels. An invalid list leaves the earlier names; a valid one clears
// them all first, so absent entries end up empty.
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
    // The size test covers the time before any names were kept; the answer is then an empty
    // string, as for an invalid seat.
    if (!IsSeat(seat) || keptNames_.size() < kNameSlotBytes * static_cast<std::size_t>(seatCount_)) {
        return std::string();
    }
    return recordfields::FieldText(keptNames_.data() + kNameSlotBytes * static_cast<std::size_t>(seat), kNameSlotBytes);
}
