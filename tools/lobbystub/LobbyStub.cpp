/*
 * Plays the lobby to a game client over window messages and writes what passes between them to a
 * journal. Open comes first, because CommandLine hands the client this window's handle. A ready
 * message from the client makes WindowProc send the start-up record, and sign and detail requests
 * are answered along the same path: build a record, encipher it with key_, send it as WM_COPYDATA
 * and note the outcome. Records from the client go through OnCopyData. The options decide what is
 * sent, including answers that are short, altered or held back.
 */
#include "tools/lobbystub/LobbyStub.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameMatchRecord.h"
#include "framework/core/LobbyLeaveRecord.h"
#include "framework/core/LobbyMatchStartupRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/LobbySignReply.h"
#include "framework/core/LobbyStartupRecord.h"
#include "framework/core/LobbyUrlRecord.h"
#include "framework/core/RecordFields.h"
#include "platform/Gbk.h"
#include "platform/MessageLoop.h"
#include "platform/PrivateFile.h"
#include "platform/Process.h"
#include "tools/tableserver/StandInFigures.h"
#include "tools/tableserver/StandInPlayers.h"
#include "tools/tableserver/TableRobots.h"

namespace {

// How long the lobby waits for the client to take a record.
constexpr DWORD kSendWaitMs = 5000;
// The room's place as the lobby names it (the client shows "zone_room"), and the match's name.
constexpr const char* kZoneName = "\xD0\xDD\xCF\xD0\xC7\xF8";                  // 休闲区
// The escapes keep the GBK bytes independent of the encoding of this source.
constexpr const char* kRoomName = "\xD0\xC2\xCA\xD6\xB7\xBF";                  // 新手房
constexpr const char* kMatchName = "\xC5\xD7\xD0\xC7\xCC\xD4\xCC\xAD\xC8\xFC"; // 抛星淘汰赛
// A match room's place: the match zone, the room named after its match.
constexpr const char* kMatchZoneName = "\xB1\xC8\xC8\xFC\xC7\xF8"; // 比赛区

// The title of the level in the room's list ('|' between items); empty past its end.
std::string LevelTitle(const std::string& titles, std::int32_t level)
{
    // Steps over one '|' for each level. For "a|b|c" and level 1, from becomes 2, the next '|' is
    // at 3, and one character, "b", is taken. For the last item find gives npos, and substr stops
    // at the end of the text. A level below 0 skips the loop and gives the first title.
    std::size_t from = 0;
    for (std::int32_t i = 0; i < level; ++i) {
        from = titles.find('|', from);
        if (from == std::string::npos) {
            return {};
        }
        ++from;
    }
    return titles.substr(from, titles.find('|', from) - from);
}

// A player of the room at level 0, with that level's title from the room's list.
GamePlayerRecord MakePlayer(std::int32_t userId, int table, int seat, int lookOn, const std::string& titles)
{
    GamePlayerRecord p;
    p.userId = userId;
    p.table = table;
    p.seat = seat;
    p.lookOn = lookOn;
    p.silver = kStandInPlayerSilver;
    recordfields::SetFieldText(p.name, StandInPlayerName(userId));
    recordfields::SetFieldText(p.levelTitle, LevelTitle(titles, 0));
    return p;
}

// The table server's robot in the chair, as the server describes it.
GamePlayerRecord MakeRobot(int chair, int table, const std::string& titles)
{
    // Starts as a seated player whose user id is the base plus the chair; FindPlayer goes from
    // such an id back to the chair. The name and silver set by MakePlayer are then replaced with
    // the robot's.
    GamePlayerRecord p = MakePlayer(kTableRobotUserBase + chair, table, chair, 0, titles);
    recordfields::SetFieldText(p.name, TableRobotName(chair));
    p.character = TableRobotCharacter(chair);
    p.silver = kTableRobotSilver;
    return p;
}

} // namespace

// Copies key_.size() bytes, so lobbyKey must point to at least that many; the caller may drop its
// own copy afterwards. The journal is kept as a bare pointer and must stay open as long as the
// stub does.
LobbyStub::LobbyStub(LobbyStubOptions options, const std::uint8_t* lobbyKey, std::FILE* journal)
    : options_(std::move(options)), journal_(journal)
{
    std::memcpy(key_.data(), lobbyKey, key_.size());
}

LobbyStub::~LobbyStub()
{
    // The window goes before the key is wiped, since its messages are answered with that key.
    Destroy();
    platform::WipeBytes(key_.data(), key_.size());
}

// The messages listed here are the ones WindowProc has cases for; keep the two in step when one is
// added.
bool LobbyStub::Open(std::string* error)
{
    // The lobby's side of the link: what the client sends it, and a close.
    return CreatePublished(kClassName,
                           {WM_COPYDATA, WM_CLOSE, kLobbyWindowReady, kLobbyMatchWindowReady, kLobbySignRequest,
                            kLobbyPlayerLeaving, kLobbyDetailRequest},
                           error);
}

std::string LobbyStub::CommandLine() const
{
    const LobbyStubOptions& o = options_;
    // The client's arguments in one text, told apart by position alone. Counting from 0, the
    // window's handle is field 3, a fixed 0 is field 4, and flags12 to flags14 are fields 12 to
    // 14. The host and title go in as they are, so a '|' in either would shift the fields after
    // it.
    return FormatText("%d|%s|%d|%u|0|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d", o.gameId, o.serverHost.c_str(), o.roomId,
                      static_cast<unsigned>(GetSafeHwnd()), o.userId, o.table, o.seat, o.lookOn, o.startButton,
                      o.title.c_str(), o.serverPort, o.flags12, o.flags13, o.flags14);
}

void LobbyStub::Note(const std::string& line)
{
    std::fprintf(journal_, "%s\n", line.c_str());
    // Flushed line by line so that a reader of the journal sees an event while the stub is still
    // running.
    std::fflush(journal_);
}

bool LobbyStub::Encipher(std::vector<std::uint8_t>* record) const
{
    // The plain length is kept before the buffer grows, because the cipher is given that length
    // while the buffer needs room for LobbyCipherLength bytes, the added ones zero. The work is
    // done in place, so on success record holds the enciphered bytes and its size is the size to
    // send; after a failure it must not be sent.
    const std::size_t length = record->size();
    record->resize(LobbyCipherLength(length), 0);
    return EncryptLobbyData(key_.data(), length, record->data(), record->data());
}

bool LobbyStub::Decipher(const COPYDATASTRUCT& data, std::vector<std::uint8_t>* record) const
{
    // Deciphered into a buffer of the cipher's length, then cut back to the cbData bytes that the
    // sender named. The contents count only when the result is true.
    record->assign(LobbyCipherLength(data.cbData), 0);
    if (!DecryptLobbyData(key_.data(), data.cbData, record->data(), static_cast<const std::uint8_t*>(data.lpData))) {
        return false;
    }
    record->resize(data.cbData);
    return true;
}

// Fills the two lists in a set order: the client's own player, the others, robots for the chairs
// still free, then the lookers. With players in seats 0 and 2, robots get chair 1 and those from 3
// up to kTableRobotChairs.
std::vector<std::uint8_t> LobbyStub::StartupRecord() const
{
    const LobbyStubOptions& o = options_;
    LobbyStartupRecord r;
    r.room.roomId = o.roomId;
    r.room.flags12 = o.flags12;
    r.room.flags13 = o.flags13;
    r.room.flags14 = o.flags14;
    recordfields::SetFieldText(r.room.zoneName, kZoneName);
    recordfields::SetFieldText(r.room.roomName, kRoomName);
    recordfields::SetFieldText(r.room.advertHost, o.advertHost);
    recordfields::SetFieldText(r.room.noticeHost, o.noticeHost);
    r.room.hasTitleList = o.hasTitles ? 1 : 0;
    r.titleList = o.titles;
    r.table.tableNumber = o.table;
    if (!o.omitOwn) {
        (o.lookOn != 0 ? r.lookers : r.seated).push_back(MakePlayer(o.userId, o.table, o.seat, o.lookOn, o.titles));
    }
    for (const LobbyStubPlayer& p : o.others) {
        r.seated.push_back(MakePlayer(p.userId, o.table, p.seat, 0, o.titles));
    }
    // Must come after the seated players are in, or a robot would share a chair with one of them.
    // A client that looks on or is omitted takes no chair, so a robot may sit at its seat number.
    for (int chair = 0; o.robots && chair < kTableRobotChairs; ++chair) {
        const bool taken =
            std::any_of(r.seated.begin(), r.seated.end(), [&](const GamePlayerRecord& p) { return p.seat == chair; });
        if (!taken) {
            r.seated.push_back(MakeRobot(chair, o.table, o.titles));
        }
    }
    for (const LobbyStubPlayer& p : o.lookers) {
        r.lookers.push_back(MakePlayer(p.userId, o.table, p.seat, 1, o.titles));
    }
    // Counted after the last push, so that the numbers agree with the lists written behind them.
    r.table.seatedCount = static_cast<std::int32_t>(r.seated.size());
    r.table.lookOnCount = static_cast<std::int32_t>(r.lookers.size());
    return r.Write();
}

std::vector<std::uint8_t> LobbyStub::MatchStartupRecord() const
{
    const LobbyStubOptions& o = options_;
    // A record of fixed size: the room at its start, then table, player and match, each at its own
    // offset. Bytes that no part writes stay zero.
    std::vector<std::uint8_t> record(LobbyMatchStartupRecord::kBytes, 0);
    GameRoomRecord room;
    room.roomId = o.roomId;
    room.flags12 = o.flags12;
    room.flags13 = o.flags13;
    room.flags14 = o.flags14;
    recordfields::SetFieldText(room.zoneName, kMatchZoneName);
    recordfields::SetFieldText(room.roomName, kMatchName);
    recordfields::SetFieldText(room.advertHost, o.advertHost);
    recordfields::SetFieldText(room.noticeHost, o.noticeHost);
    room.Write(record.data());
    GameTableRecord table;
    table.tableNumber = o.table;
    // Only the client's own player goes into this record; the others, the robots and the lookers
    // of the options are left out.
    table.seatedCount = 1;
    table.Write(record.data() + LobbyMatchStartupRecord::kTableAt);
    MakePlayer(o.userId, o.table, o.seat, o.lookOn, o.titles).Write(record.data() + LobbyMatchStartupRecord::kPlayerAt);
    GameMatchRecord match;
    recordfields::SetFieldText(match.matchName, kMatchName);
    // A silver fee as the table server's match asks for by default, and an award page's base.
    recordfields::SetFieldText(match.awardUrl, "https://award.invalid/match?id=1");
    match.feeKind = 1;
    match.fee = 100;
    match.Write(record.data() + LobbyMatchStartupRecord::kMatchAt);
    return record;
}

void LobbyStub::SendStartup(HWND clientWindow)
{
    std::vector<std::uint8_t> record = options_.match ? MatchStartupRecord() : StartupRecord();
    // Cut before enciphering, so the client can decipher what it gets and meets a record that is
    // too short. With a record of 500 bytes, 100 sends the first 100, while -1 or 600 leaves it
    // whole. The test for a negative value must precede the cast to an unsigned type.
    if (options_.truncateTo >= 0 && static_cast<std::size_t>(options_.truncateTo) < record.size()) {
        record.resize(static_cast<std::size_t>(options_.truncateTo));
    }
    if (!Encipher(&record)) {
        Note("startup-not-sent no key");
        return;
    }
    // Built after Encipher, which may move the buffer and change its size.
    COPYDATASTRUCT data{kLobbyStartup, static_cast<DWORD>(record.size()), record.data()};
    LRESULT answer = 0;
    // The call blocks until the client has handled the message or the wait is over, so the local
    // buffer outlives its use. The result is 0 on a timeout or failure; the client's own answer is
    // not looked at.
    const BOOL taken = SendMessageTimeout(clientWindow, WM_COPYDATA, GetSafeHwnd(), reinterpret_cast<LPARAM>(&data),
                                          kSendWaitMs, &answer);
    Note(FormatText("startup-sent %zu %d", record.size(), taken));
    // Noted whether or not the send succeeded; the line before tells which.
    if (!options_.omitOwn) {
        const GamePlayerRecord own =
            MakePlayer(options_.userId, options_.table, options_.seat, options_.lookOn, options_.titles);
        Note(FormatText("startup-player user=%d name=%s", own.userId, platform::GbkToUtf8(own.Name()).c_str()));
    }
}

void LobbyStub::AnswerSignRequest(HWND dialog, std::int32_t token)
{
    Note(FormatText("sign-request %u %d", static_cast<unsigned>(dialog), token));
    // Leaves the dialog without a reply, with a journal line to show that the request did arrive.
    if (options_.signSilent) {
        Note(FormatText("sign-silent %d", token));
        return;
    }
    LobbySignReply reply;
    // A signUser of 0 stands for the client's own user. An offset of 0 returns the token as it
    // came; with 1, a request with token 41 is answered with 42.
    reply.userId = options_.signUser != 0 ? options_.signUser : options_.userId;
    reply.token = token + options_.signTokenOffset;
    recordfields::SetFieldText(reply.signature, options_.signText, LobbySignReply::kSignatureChars);
    std::vector<std::uint8_t> record(LobbySignReply::kBytes);
    reply.Write(record.data());
    // Without a cipher nothing is sent, and the journal ends at the sign-request line.
    if (!Encipher(&record)) {
        return;
    }
    COPYDATASTRUCT data{kLobbySignReply, static_cast<DWORD>(record.size()), record.data()};
    LRESULT answer = 0;
    const BOOL taken =
        SendMessageTimeout(dialog, WM_COPYDATA, GetSafeHwnd(), reinterpret_cast<LPARAM>(&data), kSendWaitMs, &answer);
    Note(FormatText("sign-answered %d %d %d", reply.token, reply.userId, taken));
}

// Looks for the client's own player, then the others, the lookers and last the robots, and the
// first match wins. It goes by id alone: the own player is found even when omitOwn kept it out of
// the start-up record, and a robot even when the robots are off. When the result is false, out is
// left as it was.
bool LobbyStub::FindPlayer(std::int32_t userId, GamePlayerRecord* out) const
{
    const LobbyStubOptions& o = options_;
    if (userId == o.userId) {
        *out = MakePlayer(o.userId, o.table, o.seat, o.lookOn, o.titles);
        return true;
    }
    // Walks the lists by address, so that the same pointer tells below whether the player looks
    // on.
    for (const auto* list : {&o.others, &o.lookers}) {
        for (const LobbyStubPlayer& p : *list) {
            if (p.userId == userId) {
                *out = MakePlayer(p.userId, o.table, p.seat, list == &o.lookers ? 1 : 0, o.titles);
                return true;
            }
        }
    }
    const int chair = TableRobotChair(userId);
    if (chair < 0) {
        return false;
    }
    *out = MakeRobot(chair, o.table, o.titles);
    return true;
}

void LobbyStub::AnswerDetailRequest(HWND clientWindow, std::int32_t userId)
{
    GamePlayerRecord player;
    if (!FindPlayer(userId, &player)) {
        Note(FormatText("detail-unknown %d", userId));
        return;
    }
    // What the table has told the platform of the player since the start.
    const StandInFigureTable figures =
        options_.figuresFile.empty() ? StandInFigureTable{} : ReadStandInFigures(options_.figuresFile);
    // The file is read again for each request, so a later request shows newer figures. A player
    // without an entry keeps the values that FindPlayer gave.
    if (const auto known = figures.find(userId); known != figures.end()) {
        const StandInFigures& f = known->second;
        player.silver = f.silver;
        player.score = f.score;
        player.level = f.level;
        // The title has to follow the level, as the record carries both; a level past the end of
        // the list gets an empty title.
        recordfields::SetFieldText(player.levelTitle, LevelTitle(options_.titles, f.level));
        player.won = f.won;
        player.lost = f.lost;
        player.drawn = f.drawn;
        // Summed in 64 bits and clamped to the field's range: 2147483647 won and 1 lost give
        // 2147483647 instead of overflowing.
        player.played = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(static_cast<std::int64_t>(f.won) + f.lost + f.drawn, INT32_MIN, INT32_MAX));
    }
    std::vector<std::uint8_t> record(GamePlayerRecord::kBytes);
    player.Write(record.data());
    if (!Encipher(&record)) {
        return;
    }
    COPYDATASTRUCT data{kLobbyPlayerDetail, static_cast<DWORD>(record.size()), record.data()};
    LRESULT answer = 0;
    const BOOL taken = SendMessageTimeout(clientWindow, WM_COPYDATA, GetSafeHwnd(), reinterpret_cast<LPARAM>(&data),
                                          kSendWaitMs, &answer);
    Note(FormatText("detail-answered %d %d silver=%d score=%d won=%d lost=%d drawn=%d", userId, taken, player.silver,
                    player.score, player.won, player.lost, player.drawn));
}

// The result goes back to the client as the answer to its WM_COPYDATA: 1 when the page was opened,
// 0 when not.
LRESULT LobbyStub::OpenPage(const std::string& url)
{
    std::string error;
    if (!platform::OpenUrl(url, &error, options_.openerWaitMs)) {
        Note("url-not-opened " + error);
        return 0;
    }
    Note("url-opened");
    return 1;
}

LRESULT LobbyStub::OnCopyData(WPARAM wParam, const COPYDATASTRUCT& data)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data.lpData);
    // A leave record is read as it comes, without deciphering. The size and pointer are checked
    // first because Read is given only the bytes, not their length.
    if ((data.dwData == kLobbyLeave || data.dwData == kLobbyLeaveAfterBreak) &&
        data.cbData == LobbyLeaveRecord::kBytes && bytes != nullptr) {
        const LobbyLeaveRecord r = LobbyLeaveRecord::Read(bytes);
        Note(FormatText("leave type=%u wparam=%u reason=%d user=%d table=%d seat=%d major=%d minor=%d look-on=%d "
                        "break=%d game=%d room=%d",
                        static_cast<unsigned>(data.dwData), static_cast<unsigned>(wParam), r.reason, r.userId, r.table,
                        r.seat, r.requiredMajor, r.requiredMinor, r.lookOn, r.playingAtBreak, r.gameId, r.roomId));
        return 1;
    }
    std::vector<std::uint8_t> plain;
    // Decipher stands last, so it runs only on a record of the right type and size with data
    // behind it.
    if (data.dwData == kLobbyOpenUrl && data.cbData == LobbyUrlRecord::kBytes && bytes != nullptr &&
        Decipher(data, &plain)) {
        const LobbyUrlRecord r = LobbyUrlRecord::Read(plain.data());
        Note(FormatText("url window=%u user=%d game=%d room=%d value=%d url=%s", static_cast<unsigned>(r.mainWindow),
                        r.userId, r.gameId, r.roomId, r.value, r.Url().c_str()));
        return OpenPage(r.Url());
    }
    // Everything else ends here, including a leave or URL record of the wrong size and a URL that
    // could not be deciphered. It is noted by type and size and still answered with 1.
    Note(FormatText("copydata type=%u bytes=%u", static_cast<unsigned>(data.dwData), data.cbData));
    return 1;
}

LRESULT LobbyStub::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA:
        // A null lParam is answered with 1 and leaves no line in the journal.
        if (const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam)) {
            return OnCopyData(wParam, *data);
        }
        return 1;
    case kLobbyWindowReady:
    case kLobbyMatchWindowReady:
        Note(FormatText("%s %u %ld", message == kLobbyWindowReady ? "ready" : "match-ready",
                        static_cast<unsigned>(wParam), static_cast<long>(lParam)));
        // wParam is the client's window, where the record goes. Which of the two ready messages
        // came changes only the journal line; options_.match picks the record.
        SendStartup(static_cast<HWND>(wParam));
        return 0;
    case kLobbySignRequest:
        AnswerSignRequest(static_cast<HWND>(wParam), static_cast<std::int32_t>(lParam));
        return 0;
    case kLobbyDetailRequest:
        Note(FormatText("detail-request %u %ld", static_cast<unsigned>(wParam), static_cast<long>(lParam)));
        AnswerDetailRequest(static_cast<HWND>(wParam), static_cast<std::int32_t>(lParam));
        return 0;
    case kLobbyPlayerLeaving:
        Note(FormatText("player-leaving %u %ld", static_cast<unsigned>(wParam), static_cast<long>(lParam)));
        return 0;
    case WM_CLOSE:
        Note("closed");
        // Ends the message loop but leaves the window standing; the destructor destroys it.
        PostQuitMessage(0);
        return 0;
    default:
        // Messages from WM_APP up that have no case above are noted by their distance from it, so
        // WM_APP + 5 reads "posted WM_APP+5". They still go on to the base class like the rest.
        if (message >= WM_APP) {
            Note(FormatText("posted WM_APP+%u %u %ld", message - WM_APP, static_cast<unsigned>(wParam),
                            static_cast<long>(lParam)));
        }
        return Window::WindowProc(message, wParam, lParam);
    }
}
