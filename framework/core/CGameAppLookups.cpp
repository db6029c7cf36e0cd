// CGameApp: the player lookups (seats before lookers-on) and the room's texts and addresses.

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

// Match players' second names fit the player record's 16-byte field.
constexpr std::size_t kSecondNameChars = 15;

} // namespace

// Searches the seats first and then the lookers-on, so a user found in both gives the seat record.
// The result points into the app's own records: changes through it take effect there, and it
// should not be kept across a refill of the lists.
GamePlayerRecord* CGameApp::FindPlayer(std::int32_t userId)
{
    // Empty records have user id 0, so a search for 0 would return an empty seat as if it were a
    // player.
    if (userId == 0) {
        return nullptr;
    }
    for (GamePlayerRecord& record : seats_) {
        if (record.userId == userId) {
            return &record;
        }
    }
    for (GamePlayerRecord& record : lookers_) {
        if (record.userId == userId) {
            return &record;
        }
    }
    return nullptr;
}

// Searches only the match records, which are kept apart from the seats; MatchPlayerToPlayer
// carries data from one to the other.
GameMatchPlayer* CGameApp::FindMatchPlayer(std::int32_t userId)
{
    if (userId == 0) {
        return nullptr;
    }
    for (GameMatchPlayer& record : matchPlayers_) {
        if (record.userId == userId) {
            return &record;
        }
    }
    return nullptr;
}

// Looks at the seats alone, unlike FindPlayer, so a looker-on gives 0.
int CGameApp::IsSeatedPlayer(std::int32_t userId)
{
    if (userId == 0) {
        return 0;
    }
    return std::any_of(seats_.begin(), seats_.end(), [&](const GamePlayerRecord& r) { return r.userId == userId; }) ? 1
                                                                                                                    : 0;
}

// The seats take precedence: a user listed both as seated and as a looker-on does not count as
// looking on.
int CGameApp::IsUserLookingOn(std::int32_t userId)
{
    if (userId == 0 || IsSeatedPlayer(userId)) {
        return 0;
    }
    return std::any_of(lookers_.begin(), lookers_.end(), [&](const GamePlayerRecord& r) { return r.userId == userId; })
               ? 1
               : 0;
}

int CGameApp::IsSeatOccupied(int seat)
{
    return OccupiedSeat(seat) != nullptr ? 1 : 0;
}

// 0 stands for a seat number out of range as well as for a seat with nobody in it.
std::int32_t CGameApp::GetSeatUserId(int seat)
{
    return IsBadSeat(seat) ? 0 : seats_[static_cast<std::size_t>(seat)].userId;
}

// Returns the seat stored in the record, also for a looker-on, so a result other than -1 does not
// prove that the user is playing; IsSeatedPlayer tells that.
int CGameApp::GetPlayerSeat(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player == nullptr ? -1 : player->seat;
}

std::string CGameApp::GetSeatName(int seat)
{
    return IsBadSeat(seat) ? std::string() : seats_[static_cast<std::size_t>(seat)].Name();
}

std::string CGameApp::GetSeatDisplayName(int seat)
{
    return IsBadSeat(seat) ? std::string() : seats_[static_cast<std::size_t>(seat)].DisplayName();
}

// An unknown user gives an empty string, so callers cannot tell that case from a player with an
// empty name.
std::string CGameApp::GetPlayerName(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player == nullptr ? std::string() : player->Name();
}

std::string CGameApp::GetPlayerDisplayName(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player == nullptr ? std::string() : player->DisplayName();
}

int CGameApp::IsPlayerBit0(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player != nullptr && (player->flags & 0x1) != 0 ? 1 : 0;
}

// Searches in the opposite order to FindPlayer, lookers-on before seats. For a user in both lists
// the looker-on's flags decide, so replacing the loops with FindPlayer would change the result.
int CGameApp::IsPlayerBit12(std::int32_t userId)
{
    if (userId == 0) {
        return 0;
    }
    const GamePlayerRecord* player = nullptr;
    for (const GamePlayerRecord& record : lookers_) {
        if (record.userId == userId) {
            player = &record;
            break;
        }
    }
    if (player == nullptr) {
        for (const GamePlayerRecord& record : seats_) {
            if (record.userId == userId) {
                player = &record;
                break;
            }
        }
    }
    // Bit 12 is the mask 0x1000, that is 1 << 12.
    return player != nullptr && (player->flags & 0x1000) != 0 ? 1 : 0;
}

// 0 is returned both for an unknown user and for a player whose stored value is 0.
std::int32_t CGameApp::GetPlayerValue164(std::int32_t userId)
{
    const GamePlayerRecord* player = FindPlayer(userId);
    return player == nullptr ? 0 : player->cardViewRefusal;
}

// Gives the rank level of a seat in a match. Outside a match, for a bad seat and for a record
// whose value88 is 0 the result is -1.
int CGameApp::GetMatchSeatValue(int seat)
{
    if (!IsMatch() || IsBadSeat(seat)) {
        return -1;
    }
    const GameMatchPlayer& player = matchPlayers_[static_cast<std::size_t>(seat)];
    return player.value88 != 0 ? player.rankLevel : -1;
}

// Builds a general player record from a match record, so the lookups on seats work in a match as
// well. Silver is taken from the match silver, and the table and seat come from the caller, not
// from the match record. It can also change ownSeat_ and ownTable_.
void CGameApp::MatchPlayerToPlayer(GamePlayerRecord* player, const GameMatchPlayer& matchPlayer, int seat, int table)
{
    player->userId = matchPlayer.userId;
    player->flags = matchPlayer.flags;
    std::memcpy(player->name, matchPlayer.name, sizeof player->name);
    // The name is cut to 15 characters so that the 16-byte field keeps room for its terminator.
    recordfields::SetFieldText(player->secondName, recordfields::FieldText(matchPlayer.secondName), kSecondNameChars);
    player->gender = matchPlayer.gender;
    player->passThrough = matchPlayer.passThrough;
    player->character = matchPlayer.character;
    player->silver = matchPlayer.matchSilver;
    player->disconnections = matchPlayer.disconnections;
    player->won = matchPlayer.playerWon;
    player->lost = matchPlayer.playerLost;
    player->drawn = matchPlayer.playerDrawn;
    player->played = matchPlayer.playerPlayed;
    player->experienceSeconds = matchPlayer.experienceSeconds;
    player->table = table;
    player->seat = seat;
    // Bytes 148 to 171: the looker-on flag, the unused words, the card-view refusal and the next word.
    player->lookOn = 0;
    // The target may hold an earlier player's data, so fields without a counterpart in the match
    // record are cleared rather than left as they were.
    std::memset(player->unused152, 0, sizeof player->unused152);
    player->cardViewRefusal = 0;
    std::memset(player->unused168, 0, 4);
    // Recognising the own user moves ownSeat_ and ownTable_ along with the record. The test for 0
    // keeps an empty record from being taken for the own player when the command line's user id is
    // 0 too.
    if (matchPlayer.userId != 0 && matchPlayer.userId == line_.userId) {
        ownSeat_ = seat;
        ownTable_ = table;
    }
}

// This and the next two getters turn a fixed-size field of the room record into a string of its
// own, so the result stays valid when room_ is replaced.
std::string CGameApp::GetNoticeHost() const
{
    return recordfields::FieldText(room_.noticeHost);
}

std::string CGameApp::GetZoneName() const
{
    return recordfields::FieldText(room_.zoneName);
}

std::string CGameApp::GetRoomName() const
{
    return recordfields::FieldText(room_.roomName);
}

std::string CGameApp::GetMatchName() const
{
    return match_.MatchName();
}

std::string CGameApp::GetAwardUrl() const
{
    return match_.AwardUrl();
}

// Calls a hook through a pointer to member, on whatever frame exists at that moment. Without a
// frame the call is dropped and not repeated later, so callers store their state in the app before
// they call this.
void CGameApp::TellFrame(void (GameFrameLink::*hook)())
{
    if (GameFrameLink* frame = GetGameFrame()) {
        (frame->*hook)();
    }
}
