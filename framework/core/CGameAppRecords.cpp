// CGameApp: the records: players to and from the wire, the table's players, the score history,
// the match, the round result, the room, and the notifications that change a seat's values.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/scene/BaseObject.h"
#include "framework/core/BodyView.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameCommThread.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/CommWaitView.h"
#include "framework/core/FrameworkResourceNames.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/FrameworkTimes.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/GameFrameLink.h"
#include "framework/core/LobbyCommandLine.h"
#include "framework/core/LobbyLeaveRecord.h"
#include "framework/core/LobbyMatchStartupRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/LobbySignReply.h"
#include "framework/core/LobbyStartupRecord.h"
#include "framework/core/LobbyUrlRecord.h"
#include "framework/core/RecordFields.h"
#include "framework/core/TableSettlement.h"
#include "framework/core/WaitCursor.h"
#include "framework/core/WaitDialogState.h"
#include "net/ZekLog.h"
#include "net/ZekUtils.h"
#include "platform/Gbk.h"
#include "platform/HostWindow.h"
#include "platform/Ini.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/WaitKeeper.h"

namespace {

// The title level of a wire record is at most 15 characters in the player record.
constexpr std::size_t kTitleChars = 15;

// A seat name is read as at most 31 characters; SetSeatNames passes this limit to view.Text,
// separately from the distance between two names.
constexpr std::size_t kSeatNameChars = 31;

// Names lie at fixed distances, whatever their length: seat 0 starts at byte 0, seat 1 at 52 and
// seat 2 at 104. A short name therefore does not move the ones after it.
constexpr std::size_t kSeatNameStride = 52;

// 211028 and its relatives carry their players after a fixed part.
constexpr std::size_t kMatchTableFixed = 64;

// LoadTablePlayers finds its first player record at byte 68, four bytes later than in the layout
// LoadMatchTable reads. The two constants are not interchangeable.
constexpr std::size_t kTablePlayersFixed = 68;

// A value before the round and its change, both as the server sent them: added in 64 bits and held
// to the field's range, so that a hostile or replayed result cannot overflow.
std::int32_t SumOfServerValues(std::int32_t before, std::int32_t change)
{
    // The first operand is widened before the addition; adding in 32 bits and widening afterwards
    // would overflow first. For example 2147483000 + 1000 gives 2147484000 in 64 bits, which is
    // then held to 2147483647.
    return ClampToInt(std::int64_t{before} + change);
}

// One more round in a count the server keeps, held to the field's range as the sums are.
void CountOneMore(std::int32_t& count)
{
    // A count that has reached 2147483647 stays there instead of wrapping to a negative number.
    count = SumOfServerValues(count, 1);
}

} // namespace

// Switching replay on also sets standalone_, which makes ParseCommandLine succeed without reading
// the lobby's fields. Passing 0 clears replayMode_ but leaves standalone_ as it is.
void CGameApp::SetReplayMode(int on)
{
    replayMode_ = on != 0;
    if (replayMode_) {
        standalone_ = true;
    }
}

// Tests bit 17 of flags14. That word comes with line_, and LoadRoomUpdate replaces flags12 and
// flags13 but not this one, so a room update does not change the answer.
int CGameApp::ForwardsNotifyToView()
{
    return (line_.flags14 & 0x20000) != 0 ? 1 : 0;
}

// A replay reports 0 whatever its match record holds; otherwise the value is the one of the last
// match info that LoadMatchInfo accepted.
int CGameApp::GetLiveValue()
{
    return replayMode_ ? 0 : matchInfo_.replayUpload;
}

int CGameApp::IsCardMaster()
{
    return (line_.flags14 & 0x40000) != 0 ? 1 : 0;
}

// The counterpart of WireToPlayer. The level title and the experience in minutes are not sent,
// since the receiver derives them from level and experienceSeconds. A field added to the wire
// record has to be added to both methods, or it is lost on one of the two ways.
void CGameApp::PlayerToWire(GameWiveRavudu* wire, const GamePlayerRecord& player)
{
    wire->userId = player.userId;
    wire->flags = player.flags;
    wire->state = player.state;
    wire->table = player.table;
    wire->seat = player.seat;
    wire->gender = player.gender;
    wire->passThrough = player.passThrough;
    wire->netSpeed = player.netSpeed;
    wire->character = player.character;
    // The size is that of the destination, here and in WireToPlayer, so the name fields of both
    // records have to be equally large: a smaller source would be read past its end in one of the
    // two directions.
    std::memcpy(wire->name, player.name, sizeof wire->name);
    std::memcpy(wire->secondName, player.secondName, sizeof wire->secondName);
    wire->silver = player.silver;
    wire->level = player.level;
    wire->score = player.score;
    wire->disconnections = player.disconnections;
    wire->won = player.won;
    wire->lost = player.lost;
    wire->drawn = player.drawn;
    wire->played = player.played;
    wire->experienceSeconds = player.experienceSeconds;
}

// Fills a seat's record from the wire and derives the two values the wire lacks: the title from
// the level and the experience in minutes. The three player list loaders go through here, so a
// derived value added here reaches the seats from each of them.
void CGameApp::WireToPlayer(GamePlayerRecord* player, const GameWiveRavudu& wire)
{
    player->userId = wire.userId;
    player->flags = wire.flags;
    player->state = wire.state;
    player->table = wire.table;
    player->seat = wire.seat;
    player->gender = wire.gender;
    player->passThrough = wire.passThrough;
    player->netSpeed = wire.netSpeed;
    player->character = wire.character;
    std::memcpy(player->name, wire.name, sizeof player->name);
    std::memcpy(player->secondName, wire.secondName, sizeof player->secondName);
    player->silver = wire.silver;
    player->level = wire.level;
    // The title is looked up in options_ by level. A level without an entry gives an empty title,
    // which also overwrites a title left from an earlier level.
    const auto title = options_.find(wire.level);
    recordfields::SetFieldText(player->levelTitle, title == options_.end() ? std::string() : title->second,
                               kTitleChars);
    player->score = wire.score;
    player->disconnections = wire.disconnections;
    player->won = wire.won;
    player->lost = wire.lost;
    player->drawn = wire.drawn;
    player->played = wire.played;
    player->experienceSeconds = wire.experienceSeconds;
    // Whole minutes, rounded down: 3599 seconds become 59, and 3600 become 60.
    player->experience = wire.experienceSeconds / 60;
}

// Reads the table number at byte 4, the player count at 8, the user ids from 12 and the player
// records from 64. The position in the list is the seat. A body that fails the checks returns 0
// before anything is changed, so the old table stays complete.
int CGameApp::LoadMatchTable(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    const std::int32_t count = view.Int(8);
    // The count comes from the server and is later used to index seats_, so it is checked against
    // both the body's length and kMaxSeats before the loops run.
    if (!view.Has(0, 12) || !view.HasRecords(kMatchTableFixed, count, GameWiveRavudu::kBytes, kMaxSeats)) {
        ZekLog("table list of %zu bytes with %d players does not hold; dropped", length, count);
        return 0;
    }
    const std::int32_t table = view.Int(4);
    for (int i = 0; i < count; ++i) {
        // The own seat is the position of the own user id: with ids 70, 80, 90 and own id 80 it
        // becomes 1. If the id is not in the list, ownSeat_ keeps its earlier value.
        if (view.Int(12 + 4 * static_cast<std::size_t>(i)) == line_.userId) {
            ownSeat_ = i;
        }
    }
    ownTable_ = table;
    table_.tableNumber = table;
    table_.seatedCount = count;
    // Seats beyond the new count must not keep players of the previous table, so the whole array
    // is emptied before it is filled.
    seats_.fill(GamePlayerRecord{});
    for (int i = 0; i < count; ++i) {
        const GameWiveRavudu wire =
            GameWiveRavudu::Read(body + kMatchTableFixed + static_cast<std::size_t>(i) * GameWiveRavudu::kBytes);
        WireToPlayer(&seats_[static_cast<std::size_t>(i)], wire);
    }
    return 1;
}

// Refreshes players without starting the table anew: seats_ is not emptied, and the table number,
// seated count and own seat stay as they are. It depends on ownSeat_ having been set before, by a
// table list, the command line or SetIdentity.
int CGameApp::UpdateSeatPlayers(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    const std::int32_t count = view.Int(8);
    if (!view.Has(0, 12) || !view.HasRecords(kSeatPlayersFixed, count, GameWiveRavudu::kBytes, kMaxSeats)) {
        ZekLog("seat list of %zu bytes with %d players does not hold; dropped", length, count);
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        const GameWiveRavudu wire =
            GameWiveRavudu::Read(body + kSeatPlayersFixed + static_cast<std::size_t>(i) * GameWiveRavudu::kBytes);
        // The record that names the own seat is passed over, so the values held locally for the
        // own player are not replaced by this list.
        if (wire.seat != ownSeat_) {
            WireToPlayer(&seats_[static_cast<std::size_t>(i)], wire);
        }
    }
    return 1;
}

// Reads the table at byte 8, the own seat at 12, the count at 16 and the records from 68. Here
// each record names its own seat, so the list may have gaps or another order: players for seats 2
// and 0 fill those two entries and leave seat 1 empty. Both the size and the own seat are checked
// before any state changes.
int CGameApp::LoadTablePlayers(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    const std::int32_t count = view.Int(16);
    if (!view.Has(0, 20) || !view.HasRecords(kTablePlayersFixed, count, GameWiveRavudu::kBytes, kMaxSeats)) {
        ZekLog("table players of %zu bytes with %d players do not hold; dropped", length, count);
        return 0;
    }
    const std::int32_t seat = view.Int(12);
    if (IsBadSeat(seat)) {
        ZekLog("table players with own seat %d; dropped", seat);
        return 0;
    }
    ownSeat_ = seat;
    ownTable_ = view.Int(8);
    table_.tableNumber = ownTable_;
    table_.seatedCount = count;
    seats_.fill(GamePlayerRecord{});
    for (int i = 0; i < count; ++i) {
        const GameWiveRavudu wire =
            GameWiveRavudu::Read(body + kTablePlayersFixed + static_cast<std::size_t>(i) * GameWiveRavudu::kBytes);
        // One bad seat number costs that player alone, not the whole list. The seated count stays
        // as sent, so it can then be larger than the number of filled seats.
        if (IsBadSeat(wire.seat)) {
            ZekLog("table players: a player at seat %d is left out", wire.seat);
            continue;
        }
        WireToPlayer(&seats_[static_cast<std::size_t>(wire.seat)], wire);
    }
    return 1;
}

void CGameApp::ClearExtra()
{
    std::memset(history_, 0, sizeof history_);
    std::memset(historyTotals_, 0, sizeof historyTotals_);
    historyRounds_ = 0;
}

// history_ is a ring for each seat: the slot is the round number modulo kHistoryRounds, so round
// number kHistoryRounds, counted from 0, overwrites slot 0. The totals are not reduced when a slot
// is overwritten and so cover more rounds than the ring shows. Returns the number of rounds
// including this one.
int CGameApp::AddScoreHistory(const SeatValues& values)
{
    const int slot = historyRounds_ % kHistoryRounds;
    for (int seat = 0; seat < SeatLimit(); ++seat) {
        history_[seat][slot] = values[static_cast<std::size_t>(seat)];
        historyTotals_[seat] += values[static_cast<std::size_t>(seat)];
    }
    return ++historyRounds_;
}

// Replaces rings, totals and round count together. They have to fit one another, because the count
// decides which slot AddScoreHistory writes next.
void CGameApp::SetScoreHistory(const std::int32_t (&rings)[kMaxSeats][kHistoryRounds], const SeatValues& totals,
                               int rounds)
{
    for (int seat = 0; seat < kMaxSeats; ++seat) {
        std::copy(std::begin(rings[seat]), std::end(rings[seat]), std::begin(history_[seat]));
        historyTotals_[seat] = totals[static_cast<std::size_t>(seat)];
    }
    // A negative count would make the modulo in AddScoreHistory negative and index before the
    // ring, so it is raised to 0.
    historyRounds_ = std::max(rounds, 0);
}

// The slot is a position in the ring, not the age of a round: the latest round is at
// (historyRounds_ - 1) % kHistoryRounds once there is one. A seat or slot out of range reads as 0,
// the same as a round without change.
std::int32_t CGameApp::GetHistoryValue(int seat, int slot) const
{
    if (IsBadSeat(seat) || slot < 0 || slot >= kHistoryRounds) {
        return 0;
    }
    return history_[seat][slot];
}

std::int64_t CGameApp::GetHistoryTotal(int seat) const
{
    return IsBadSeat(seat) ? 0 : historyTotals_[seat];
}

void CGameApp::NotifyAdvertBar()
{
    if (GameFrameLink* frame = GetGameFrame()) {
        SendEventTo(frame->FindSubSystemObject("AdvertBar"), GameFrameEvents::kEventAdvertNewRound, 0);
    }
}

void CGameApp::RefreshUserList()
{
    if (GameFrameLink* frame = GetGameFrame()) {
        SendEventTo(frame->FindSubSystemObject("UserListBar"), GameFrameEvents::kEventUserListRefresh, 0);
    }
}

// Sends the same bar a different event from RefreshUserList; LoadRoundResult sends both, one after
// the other.
void CGameApp::RefreshUserListAll()
{
    if (GameFrameLink* frame = GetGameFrame()) {
        SendEventTo(frame->FindSubSystemObject("UserListBar"), GameFrameEvents::kEventUserListForgetPermissions, 0);
    }
}

// Three conditions have to hold together: the user is not looking on, IsFlag12Bit2 is set and bit
// 24 of flags13 is set. LoadRoomUpdate can replace both flag words, so the answer should be asked
// for again and not kept.
int CGameApp::IsFlag13Bit24Allowed()
{
    return line_.lookOn == 0 && IsFlag12Bit2() && (line_.flags13 & 0x1000000) != 0 ? 1 : 0;
}

// Keeps the match players in matchPlayers_ and builds the ordinary seats_ from them, so code that
// works on seats also works in a match. The list position is the seat. A body that does not hold
// is dropped before either array is touched.
int CGameApp::LoadMatchInfo(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    const std::int32_t count = view.Int(12);
    if (!view.Has(0, GameMatchInfo::kBytes) ||
        !view.HasRecords(GameMatchInfo::kBytes, count, GameMatchPlayer::kBytes, kMaxSeats)) {
        ZekLog("match info of %zu bytes with %d players does not hold; dropped", length, count);
        return 0;
    }
    matchInfo_ = GameMatchInfo::Read(body);
    matchPlayers_.fill(GameMatchPlayer{});
    for (int i = 0; i < count; ++i) {
        matchPlayers_[static_cast<std::size_t>(i)] =
            GameMatchPlayer::Read(body + GameMatchInfo::kBytes + static_cast<std::size_t>(i) * GameMatchPlayer::kBytes);
    }
    // Copies the table and room values out of matchInfo_, so it has to come after the record has
    // been read.
    ApplyMatchInfo();
    seats_.fill(GamePlayerRecord{});
    for (int i = 0; i < count; ++i) {
        MatchPlayerToPlayer(&seats_[static_cast<std::size_t>(i)], matchPlayers_[static_cast<std::size_t>(i)], i,
                            matchInfo_.tableNumber);
    }
    return 1;
}

void CGameApp::ApplyMatchInfo()
{
    room_.roomId = matchInfo_.roomId;
    matchValue_ = matchInfo_.matchValue;
    table_.tableNumber = matchInfo_.tableNumber;
    table_.seatedCount = matchInfo_.playerCount;
}

// Takes over a finished round: scores and silver first, then the history, then the notices to the
// frame. New scores and silver are computed from the values before the round that the result
// carries, not from the stored ones, so an earlier difference is corrected. Played counts and the
// history do add to what is stored, so each call counts as a further round.
void CGameApp::LoadRoundResult(const GameResultRecord& result)
{
    roundResult_ = result;
    // The seat count is the server's and indexes fixed arrays below, so it is limited to 0 up to
    // kMaxSeats.
    const int resultSeats = std::clamp<int>(result.seatCount, 0, kMaxSeats);
    if (IsMatch()) {
        for (int i = 0; i < resultSeats; ++i) {
            GameMatchPlayer& player = matchPlayers_[static_cast<std::size_t>(i)];
            player.matchScore = SumOfServerValues(result.scoreBefore[i], result.scoreChange[i]);
            // The match's silver starts, as outside matches, from the silver before the round.
            player.matchSilver = SumOfServerValues(result.silverBefore[i], result.silverChange[i]);
        }
    } else {
        // The room decides which change makes a win. In a silver room a silver change of -200 with
        // a score change of +5 counts as lost; in another room the same result counts as won.
        const bool silverRoom = IsFlag12Bit2() != 0;
        for (int i = 0; i < SeatLimit(); ++i) {
            GamePlayerRecord& player = seats_[static_cast<std::size_t>(i)];
            // Bit i of the mask stands for seat i: a mask of 5 leaves out seats 0 and 2. Such
            // seats and empty ones keep their level, sums and counts.
            if (player.IsEmpty() || (result.notPlayingMask & (1 << i)) != 0) {
                continue;
            }
            player.level = result.newLevel[i];
            std::memcpy(player.levelTitle, result.levelTitle[i], sizeof player.levelTitle);
            player.score = SumOfServerValues(result.scoreBefore[i], result.scoreChange[i]);
            player.silver = SumOfServerValues(result.silverBefore[i], result.silverChange[i]);
            CountOneMore(player.played);
            const std::int32_t change = silverRoom ? result.silverChange[i] : result.scoreChange[i];
            if (change > 0) {
                CountOneMore(player.won);
            } else if (change < 0) {
                CountOneMore(player.lost);
            } else {
                CountOneMore(player.drawn);
            }
        }
    }
    // The history takes silver or score by the same flag as above, in a match too. The array is
    // filled for kMaxSeats, while AddScoreHistory uses just the seats below SeatLimit().
    SeatValues values{};
    for (int i = 0; i < kMaxSeats; ++i) {
        values[static_cast<std::size_t>(i)] = IsFlag12Bit2() ? result.silverChange[i] : result.scoreChange[i];
    }
    AddScoreHistory(values);
    // The notices come last, after seats, counts and history have been brought up to date, so a
    // view that reads them in response finds the new round.
    NotifyAdvertBar();
    RefreshUserList();
    RefreshUserListAll();
    TellFrame(&GameFrameLink::RefreshDetailBox);
}

// Takes the room id at byte 0, the table at 4, the seated count at 8, flags12 at 16 and flags13 at
// 64. The last field ends at 68, hence the size test. The seated count is checked before the first
// assignment, so a dropped update leaves nothing half changed.
int CGameApp::LoadRoomUpdate(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 68)) {
        ZekLog("room update of %zu bytes is short; dropped", length);
        return 0;
    }
    const std::int32_t seated = view.Int(8);
    if (seated < 0 || seated > kMaxSeats) {
        ZekLog("room update with %d seated players; dropped", seated);
        return 0;
    }
    room_.roomId = view.Int(0);
    table_.tableNumber = view.Int(4);
    table_.seatedCount = seated;
    line_.flags12 = view.Int(16);
    line_.flags13 = view.Int(64);
    // The flags are held twice, in line_ and in room_. Both copies are set together, since checks
    // such as IsFlag13Bit24Allowed read the one in line_.
    room_.flags12 = line_.flags12;
    room_.flags13 = line_.flags13;
    return 1;
}

// Null stands for a seat number out of range as well as for an empty seat, so callers need one
// test. The pointer leads into seats_; loading a new table refills that entry, so it should not be
// kept beyond the current message.
GamePlayerRecord* CGameApp::OccupiedSeat(int seat)
{
    if (IsBadSeat(seat) || seats_[static_cast<std::size_t>(seat)].IsEmpty()) {
        return nullptr;
    }
    return &seats_[static_cast<std::size_t>(seat)];
}

// Holds the game's seat count to the size of the seat arrays, so loops up to this limit stay
// inside them even if GetSeatCount reports more.
int CGameApp::SeatLimit()
{
    return std::clamp(GetSeatCount(), 0, kMaxSeats);
}

// Counts one played and one lost round for a single seat and sets its level, title, score and
// silver. Score is the sum of the fields at bytes 32 and 24, silver that of 36 and 28. An empty
// seat returns 0 with nothing refreshed.
int CGameApp::OnNotify211510(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 48)) {
        ZekLog("211510 of %zu bytes is short; dropped", length);
        return 0;
    }
    GamePlayerRecord* player = OccupiedSeat(view.Int(4));
    if (player == nullptr) {
        return 0;
    }
    player->level = view.Int(44);
    recordfields::SetFieldText(player->levelTitle, view.Text(48, sizeof player->levelTitle));
    player->score = static_cast<std::int32_t>(static_cast<std::int64_t>(view.Int(32)) + view.Int(24));
    player->silver = static_cast<std::int32_t>(static_cast<std::int64_t>(view.Int(36)) + view.Int(28));
    ++player->played;
    ++player->lost;
    RefreshUserList();
    TellFrame(&GameFrameLink::RefreshDetailBox);
    return 1;
}

// Byte 16 holds the new silver itself, not a change. It is stored if the field at byte 8 is
// non-zero and the seat is occupied, in the match player during a match and in the seat otherwise.
int CGameApp::OnNotify211600(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 20)) {
        ZekLog("211600 of %zu bytes is short; dropped", length);
        return 0;
    }
    const int seat = view.Int(4);
    GamePlayerRecord* player = OccupiedSeat(seat);
    if (view.Int(8) != 0 && player != nullptr) {
        if (IsMatch()) {
            matchPlayers_[static_cast<std::size_t>(seat)].matchSilver = view.Int(16);
        } else {
            player->silver = view.Int(16);
        }
        RefreshUserList();
    }
    // The frame gets the notice even when no seat was changed, so the return value 1 says that the
    // body was long enough, not that silver was set.
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->RefreshDetailBox();
        frame->OnSilverNotice(body, length);
    }
    return 1;
}

// The score's counterpart of OnNotify211600, with the new score at byte 16. A negative value at
// byte 8 or an empty seat leaves the score alone, but the detail box is refreshed all the same.
int CGameApp::OnNotify211601(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 20)) {
        ZekLog("211601 of %zu bytes is short; dropped", length);
        return 0;
    }
    const int seat = view.Int(4);
    GamePlayerRecord* player = OccupiedSeat(seat);
    if (view.Int(8) >= 0 && player != nullptr) {
        if (IsMatch()) {
            matchPlayers_[static_cast<std::size_t>(seat)].matchScore = view.Int(16);
        } else {
            player->score = view.Int(16);
        }
        RefreshUserList();
    }
    TellFrame(&GameFrameLink::RefreshDetailBox);
    return 1;
}

// Stores silver for which 0 and score for which 1; another value changes nothing and refreshes
// nothing. The seat is not checked here, so the caller has to do it, as ApplyRecharge does.
void CGameApp::ApplySilverOrScore(int seat, int which, std::int32_t value)
{
    GamePlayerRecord& player = seats_[static_cast<std::size_t>(seat)];
    GameMatchPlayer& matchPlayer = matchPlayers_[static_cast<std::size_t>(seat)];
    if (which == 0) {
        (IsMatch() ? matchPlayer.matchSilver : player.silver) = value;
    } else if (which == 1) {
        (IsMatch() ? matchPlayer.matchScore : player.score) = value;
    } else {
        return;
    }
    RefreshUserList();
}

// Shared by the two recharge notices, which differ in where the seat stands. The length test
// reaches to the end of the seat field; at offsets 112 and 152 this also covers the fields read up
// to byte 28, which a much smaller offset would not.
bool CGameApp::ApplyRecharge(const std::uint8_t* body, std::size_t length, std::size_t seatOffset)
{
    BodyView view(body, length);
    if (!view.Has(0, seatOffset + 4)) {
        ZekLog("recharge notice of %zu bytes is short; dropped", length);
        return false;
    }
    const int seat = view.Int(seatOffset);
    // The user id has to match the one in the seat, so a notice for somebody who has since left
    // does not credit the next player there.
    if (IsBadSeat(seat) || seats_[static_cast<std::size_t>(seat)].userId != view.Int(0)) {
        return false;
    }
    // A notice of another kind or for another game changes no value but still returns true, so the
    // callers pass it on.
    if (view.Int(4) == 2 && view.Int(12) == line_.gameId) {
        ApplySilverOrScore(seat, view.Int(8), view.Int(24));
    }
    return true;
}

int CGameApp::OnNotify211930(const std::uint8_t* body, std::size_t length)
{
    if (!ApplyRecharge(body, length, 112)) {
        return 0;
    }
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->OnRecharge(body, length);
    }
    return 1;
}

int CGameApp::OnNotify211931(const std::uint8_t* body, std::size_t length)
{
    if (!ApplyRecharge(body, length, 152)) {
        return 0;
    }
    OnRechargeHook(body, length);
    return 1;
}

// Replaces the names of occupied seats. A body that ends early is accepted: seats whose name would
// start behind its end keep their old name. The frame then gets the whole body, and the result is
// 1 even if no name changed.
int CGameApp::SetSeatNames(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    for (int seat = 0; seat < SeatLimit(); ++seat) {
        GamePlayerRecord* player = OccupiedSeat(seat);
        const std::size_t offset = kSeatNameStride * static_cast<std::size_t>(seat);
        if (player == nullptr || !view.Has(offset, 1)) {
            continue;
        }
        recordfields::SetFieldText(player->name, view.Text(offset, kSeatNameChars));
    }
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->BroadcastEvent62(body, length);
    }
    return 1;
}

// Changes a player's character if the user id and the seat in the notice agree with the stored
// record. An unchanged character returns 0 too, which spares a refresh without effect.
int CGameApp::OnNotify211430(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 12)) {
        ZekLog("211430 of %zu bytes is short; dropped", length);
        return 0;
    }
    const std::int32_t userId = view.Int(0);
    const int seat = view.Int(4);
    const std::int32_t character = view.Int(8);
    GamePlayerRecord* player = FindPlayer(userId);
    if (player == nullptr || IsBadSeat(seat) || character < 0 || player->seat != seat ||
        player->character == character) {
        return 0;
    }
    // With this flag set, a seated user does not take over character changes of others; somebody
    // looking on does, and the own change passes as well.
    if (IsFlag13Bit3() && line_.lookOn == 0 && userId != line_.userId) {
        return 0;
    }
    player->character = character;
    RefreshUserList();
    // For a user who is looking on, the character and the user list are already updated here; 0
    // then means that the detail box was left alone, not that the notice was refused.
    if (IsUserLookingOn(userId)) {
        return 0;
    }
    TellFrame(&GameFrameLink::RefreshDetailBox);
    return 1;
}

// Sets or clears bit 0 of the player's flags according to the field at byte 8 and leaves the other
// bits alone. The result is 1 just for a real change, so a repeated notice returns 0.
int CGameApp::OnNotify211440(const std::uint8_t* body, std::size_t length)
{
    BodyView view(body, length);
    if (!view.Has(0, 12)) {
        ZekLog("211440 of %zu bytes is short; dropped", length);
        return 0;
    }
    const int seat = view.Int(4);
    GamePlayerRecord* player = FindPlayer(view.Int(0));
    if (player == nullptr || IsBadSeat(seat) || player->seat != seat) {
        return 0;
    }
    const bool member = (player->flags & 0x1) != 0;
    if (view.Int(8) != 0) {
        if (member) {
            return 0;
        }
        player->flags |= 0x1;
        return 1;
    }
    if (!member) {
        return 0;
    }
    player->flags &= ~0x1;
    return 1;
}

// Does nothing here; OnNotify211931 calls it once the recharge has been applied, with the
// unchanged body. The casts to void keep the unused parameters from raising warnings.
void CGameApp::OnRechargeHook(const std::uint8_t* body, std::size_t length)
{
    (void)body, (void)length;
}

// Without a game frame the text is dropped, not kept for later. ShowNotice and ShowChoiceBoard
// behave the same way.
void CGameApp::ShowSystemBoard(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds,
                               int style, const std::string& icon)
{
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->ShowInfoBox(text, ok, cancel, seconds, style, icon);
    }
}

void CGameApp::ShowNotice(const std::string& text, int seconds, int style, const std::string& icon)
{
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->ShowNotice(text, seconds, style, icon);
    }
}

void CGameApp::ShowChoiceBoard(const std::string& text, const std::string& linkUrl, int linkKind, int seconds,
                               int style, const std::string& icon, const std::string& okImage,
                               const std::string& cancelImage)
{
    if (GameFrameLink* frame = GetGameFrame()) {
        frame->ShowChoiceBoard(text, linkUrl, linkKind, seconds, style, icon, okImage, cancelImage);
    }
}

void CGameApp::PostChatText(const std::string& text)
{
    BaseObject* subSystem = GetSubSystem();
    if (subSystem == nullptr) {
        return;
    }
    // The side panel reads the text during the call; it stays ours.
    SendEventTo(subSystem, GameFrameEvents::kEventChatText, ToEventParam(text.c_str()));
}

void CGameApp::ClearChat()
{
    if (BaseObject* subSystem = GetSubSystem()) {
        SendEventTo(subSystem, GameFrameEvents::kEventClearChat, 0);
    }
}
