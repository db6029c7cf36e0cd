// The lobby link's records: the cipher that keeps a record's length, the copy-data records the client
// takes (exact lengths), the start-up record (every count and offset checked against its length,
// the own player found as the command line names it, the title list up to its first empty item,
// the room list), the match start-up record, the leave and URL records the client sends, and the
// signature requests (answered by id, for the own user only, gone when their wait ends).
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/core/FrameworkUtils.h"
#include "framework/core/LobbyCipher.h"
#include "framework/core/LobbyLeaveRecord.h"
#include "framework/core/LobbyMatchStartupRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/LobbySignReply.h"
#include "framework/core/LobbySignRequests.h"
#include "framework/core/LobbyStartupRecord.h"
#include "framework/core/LobbyUrlRecord.h"
#include "framework/core/RecordFields.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/core/TableTestApp.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Must be the key that the app loads from TestKeyFile(): the page record below is enciphered by
// the app and deciphered with this array.
const std::uint8_t kLobbyKey[16] = {0x4c, 0x4f, 0x42, 0x42, 0x59, 0x4b, 0x45, 0x59,
                                    0x2d, 0x74, 0x65, 0x73, 0x74, 0x2d, 0x30, 0x31};

Bytes Enciphered(const Bytes& plain)
{
    // The output is sized for the padded cipher text, not for the plain bytes: 21 bytes need 32.
    Bytes out(LobbyCipherLength(plain.size()));
    // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot stand in
    // a function that returns Bytes.
    EXPECT_TRUE(EncryptLobbyData(kLobbyKey, plain.size(), plain.data(), out.data()));
    return out;
}

GamePlayerRecord Player(std::int32_t userId, int seat, int state = 0, int lookOn = 0)
{
    GamePlayerRecord p;
    p.userId = userId;
    p.seat = seat;
    // The table must agree with field 6 of the fixture's command line, which is 3 as well.
    p.table = 3;
    p.state = state;
    p.lookOn = lookOn;
    recordfields::SetFieldText(p.name, "p" + std::to_string(userId));
    return p;
}

// The own user 1001 at table 3, seat 1, and a second player at seat 2; one looker-on.
LobbyStartupRecord GoodStartup()
{
    LobbyStartupRecord r;
    r.room.roomId = 31;
    recordfields::SetFieldText(r.room.roomName, "room");
    r.table.tableNumber = 3;
    r.seated = {Player(1001, 1), Player(1002, 2)};
    r.lookers = {Player(1003, 2, 0, 1)};
    // The counts are set by hand beside the vectors, so a test that removes a player must lower
    // the count too, and a test of bad records can make the two disagree.
    r.table.seatedCount = 2;
    r.table.lookOnCount = 1;
    return r;
}

// Gives each test an app that has its keys and a parsed command line for user 1001 in room 31, at
// table 3, seat 1, not looking on. These values match GoodStartup(), so a test needs to change
// only the part it is about.
class LobbyLinkTest : public ::testing::Test {
protected:
    LobbyLinkTest()
    {
        // The key file has to exist before LoadKeys() runs.
        folders.WriteKeyFile(TestKeyFile());
        EXPECT_EQ(app.LoadKeys(), 1);
        CommandLine("7|127.0.0.1|31|0|0|1001|3|1|0");
    }

    void CommandLine(const std::string& line)
    {
        app.SetProcessCommandLine(line);
        // A fatal failure here leaves this helper only; the calling test carries on.
        ASSERT_EQ(app.ParseCommandLine(), 1);
    }

    // Sends the record through its byte form, as the lobby would, and returns the app's answer: 1
    // when the record was taken, 0 when it was refused.
    int Init(const LobbyStartupRecord& record)
    {
        const Bytes bytes = record.Write();
        return app.InitGameFromLobby(bytes.data(), bytes.size());
    }

    // Declared before app, so the folders are set up before the app is constructed and outlive it.
    SettingsFolders folders;
    TableTestApp app;
};

TEST(LobbyCipherTest, IsAesEcbAndKeepsAWholeBlockRecordsLength)
{
    // FIPS-197 appendix C.1.
    const std::uint8_t key[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    Bytes plain = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xaa, 0xbb, 0xcc, 0xdd, 0xee, 0xff};
    const Bytes expected = {0x69, 0xc4, 0xe0, 0xd8, 0x6a, 0x7b, 0x04, 0x30,
                            0xd8, 0xcd, 0xb7, 0x80, 0x70, 0xb4, 0xc5, 0x5a};
    plain.insert(plain.end(), plain.begin(), plain.end()); // two equal blocks: equal cipher blocks (ECB)
    // Filled with 0xEE so that bytes the cipher failed to write would show up in the comparison.
    Bytes out(plain.size(), 0xEE);
    ASSERT_TRUE(EncryptLobbyData(key, plain.size(), plain.data(), out.data()));
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 16), expected);
    EXPECT_EQ(Bytes(out.begin() + 16, out.end()), expected);
    Bytes back(out.size());
    // The plain buffer is the third argument and the cipher buffer the fourth in both directions,
    // so here the third is the one written.
    ASSERT_TRUE(DecryptLobbyData(key, out.size(), back.data(), out.data()));
    EXPECT_EQ(back, plain);

    // A partial last block is zero-filled; in place works.
    Bytes odd(21, 0x5A);
    // 21 bytes round up to two blocks of 16, so the buffer has 32 bytes and the last 11 come back
    // as zeros.
    Bytes buffer(LobbyCipherLength(odd.size()), 0);
    std::copy(odd.begin(), odd.end(), buffer.begin());
    ASSERT_TRUE(EncryptLobbyData(key, odd.size(), buffer.data(), buffer.data()));
    ASSERT_TRUE(DecryptLobbyData(key, buffer.size(), buffer.data(), buffer.data()));
    odd.resize(32, 0);
    EXPECT_EQ(buffer, odd);

    // Without a key the call fails before it writes: the output keeps its 0x33 bytes.
    Bytes untouched(16, 0x33);
    EXPECT_FALSE(EncryptLobbyData(nullptr, 16, plain.data(), untouched.data()));
    EXPECT_EQ(untouched, Bytes(16, 0x33));
}

TEST(LobbyMessagesTest, EachTypeTakesOnlyItsLength)
{
    // Lengths one cipher block away from the right one are refused: 320 is taken for a looker-on
    // while 304 and 336 are not, and 272 for a signature reply while 256 and 288 are not. Types
    // that the client does not take are refused too.
    const struct {
        std::uintptr_t type;
        std::size_t length;
        bool taken;
    } cases[] = {
        {kLobbyLookOnEntered, 320, true}, {kLobbyLookOnEntered, 304, false}, {kLobbyLookOnEntered, 336, false},
        {kLobbyPlayerDetail, 320, true},  {kLobbyPlayerDetail, 16, false},   {kLobbyPlayerLeft, 16, true},
        {kLobbyPlayerLeft, 32, false},    {kLobbySignReply, 272, true},      {kLobbySignReply, 256, false},
        {kLobbySignReply, 288, false},    {kLobbyStartup, 2560, true},       {kLobbyStartup, 0, false},
        {kLobbyDropped, 16, true},        {kLobbyLeave, 188, false},         {3, 16, false},
    };
    for (const auto& c : cases) {
        Bytes plain(c.length);
        for (std::size_t i = 0; i < plain.size(); ++i) {
            // The bytes count up and wrap after 255, so a block that is lost or out of place
            // changes the comparison with the record read back.
            plain[i] = static_cast<std::uint8_t>(i);
        }
        const Bytes sent = Enciphered(plain);
        // The announced size is the plain length. For 188 bytes the enciphered buffer holds 192,
        // yet the receiver is told 188, which is no whole number of blocks.
        COPYDATASTRUCT data{c.type, static_cast<DWORD>(c.length), c.length == 0 ? nullptr : sent.data()};
        Bytes record;
        std::string error;
        EXPECT_EQ(ReadLobbyCopyData(kLobbyKey, data, &record, &error), c.taken)
            << "type " << c.type << ", " << c.length << " bytes: " << error;
        if (c.taken) {
            EXPECT_EQ(record, plain);
        }
    }
    // The same type and length are taken in the table above, so the missing key is what makes this
    // one fail.
    const Bytes sent = Enciphered(Bytes(16));
    COPYDATASTRUCT data{kLobbyPlayerLeft, 16, sent.data()};
    Bytes record;
    std::string error;
    EXPECT_FALSE(ReadLobbyCopyData(nullptr, data, &record, &error)) << "no key";
}

TEST_F(LobbyLinkTest, AStartupRecordSeatsThePlayersAndKeepsTheTitlesUpToTheFirstEmptyOne)
{
    LobbyStartupRecord r = GoodStartup();
    r.room.hasTitleList = 1;
    // Four items with an empty third one: the first two are kept, and the fourth is lost although
    // it has text.
    r.titleList = "\xD0\xC2\xCA\xD6|\xB8\xDF\xCA\xD6||\xB4\xF3\xCA\xA6"; // 新手|高手||大师
    r.room.roomListCount = 2;
    r.roomListMode = 5;
    r.rooms.resize(2);
    // The mark is put in the second entry, so that reading it back also proves where the entries
    // are divided.
    r.rooms[1][0] = 77;
    ASSERT_EQ(Init(r), 1);
    EXPECT_EQ(app.RoomRecord().roomId, 31);
    EXPECT_EQ(app.SeatRecord(1).userId, 1001);
    EXPECT_EQ(app.SeatRecord(2).userId, 1002);
    EXPECT_EQ(app.LookOnRecords()[0].userId, 1003);
    EXPECT_EQ(app.TableRecord().seatedCount, 2);
    EXPECT_EQ(app.OptionMap().size(), 2u) << "items after the empty third one are not kept";
    // 高手
    EXPECT_EQ(app.OptionMap()[1], "\xB8\xDF\xCA\xD6");
    EXPECT_EQ(app.GetRoomListMode(), 5);
    ASSERT_EQ(app.RoomList().size(), 2u);
    EXPECT_EQ(app.RoomList()[1][0], 77);
}

TEST_F(LobbyLinkTest, TheOwnPlayerMustBeThereAsTheCommandLineSaysOrTheStartFails)
{
    LobbyStartupRecord missing = GoodStartup();
    missing.seated = {Player(1002, 2)};
    // The count is lowered along with the list. Otherwise the record would be refused for a player
    // it does not hold, and not for the absent own player.
    missing.table.seatedCount = 1;
    EXPECT_EQ(Init(missing), 0);

    LobbyStartupRecord otherSeat = GoodStartup();
    // The command line says seat 1, so user 1001 at seat 0 does not count as the own player.
    otherSeat.seated[0].seat = 0;
    EXPECT_EQ(Init(otherSeat), 0);

    LobbyStartupRecord watching = GoodStartup();
    watching.seated[0].lookOn = 1;
    EXPECT_EQ(Init(watching), 0);

    // A looker-on whose command line says so is found among the lookers-on.
    CommandLine("7|127.0.0.1|31|0|0|1003|3|2|1");
    // The command line now names user 1003 at seat 2 with look-on 1, which is just how
    // GoodStartup() lists its looker-on.
    EXPECT_EQ(Init(GoodStartup()), 1);
}

TEST_F(LobbyLinkTest, ARecordThatDoesNotHoldFailsAndNothingOfItIsTaken)
{
    LobbyStartupRecord withLists = GoodStartup();
    withLists.room.hasTitleList = 1;
    withLists.titleList = "a|b";
    withLists.room.roomListCount = 1;
    withLists.rooms.resize(1);
    const Bytes whole = withLists.Write();
    // Tries every shorter length, from 0 up to one byte less than the whole. The room id must
    // still be 0 after each, so the app has to check the entire record before it stores any of it.
    for (std::size_t length = 0; length < whole.size(); ++length) {
        const Bytes cut(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
        ASSERT_EQ(app.InitGameFromLobby(cut.data(), cut.size()), 0) << length << " bytes";
        ASSERT_EQ(app.RoomRecord().roomId, 0) << "taken from a record of " << length << " bytes";
    }

    // Builds a valid record and applies one change to it, so a refusal below can be traced to that
    // change.
    auto with = [](auto change) {
        LobbyStartupRecord r = GoodStartup();
        change(r);
        return r;
    };
    // The limits are tested just beyond their edge, such as nine seated players or seat 5 where
    // seats run from 0 to 4. The room count of 0x7FFFFFFF is the largest signed 32-bit value, so a
    // length worked out from it must not wrap round to something small.
    const struct {
        const char* what;
        LobbyStartupRecord record;
    } cases[] = {
        {"nine seated players", with([](auto& r) { r.table.seatedCount = 9; })},
        {"a negative seated count", with([](auto& r) { r.table.seatedCount = -1; })},
        {"65 lookers-on", with([](auto& r) { r.table.lookOnCount = 65; })},
        {"more seated players than sent", with([](auto& r) { r.table.seatedCount = 3; })},
        {"a seat beyond the table's five", with([](auto& r) { r.seated[1].seat = 5; })},
        {"a negative seat", with([](auto& r) { r.seated[1].seat = -1; })},
        {"a room list of 2^31 - 1 entries", with([](auto& r) { r.room.roomListCount = 0x7FFFFFFF; })},
        {"a title list that is not there", with([](auto& r) {
             r.room.hasTitleList = 1;
             r.lookers.clear();
         })},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Init(c.record), 0) << c.what;
        EXPECT_EQ(app.RoomRecord().roomId, 0) << c.what;
    }
}

TEST_F(LobbyLinkTest, AnyChangedByteOfARecordIsReadSafely)
{
    LobbyStartupRecord r = GoodStartup();
    r.room.hasTitleList = 1;
    r.titleList = "a|b";
    r.room.roomListCount = 1;
    r.rooms.resize(1);
    const Bytes whole = r.Write();
    for (std::size_t i = 0; i < whole.size(); ++i) {
        Bytes changed = whole;
        // Inverts all eight bits of one byte, which turns a low count byte of 2 into 0xFD.
        changed[i] ^= 0xFF;
        // The answer is not compared, since a change inside a name may leave a record that still
        // holds. What matters is that the call returns, whatever the counts and offsets now say.
        app.InitGameFromLobby(changed.data(), changed.size());
    }
    EXPECT_EQ(Init(GoodStartup()), 1);
}

TEST_F(LobbyLinkTest, RoomListAndHiddenWaitingPlayers)
{
    LobbyStartupRecord r = GoodStartup();
    r.room.roomListCount = 1;
    r.rooms.resize(1);
    Bytes bytes = r.Write();
    // Patched in the bytes, counted back from the end of the record, because the room list's own
    // head is to disagree with room.roomListCount, which stays 1. The start still succeeds; only
    // the list is passed over.
    platform::StoreLe32(bytes.data() + bytes.size() - 3 * 64 + 8, 2); // the head says 2 entries
    ASSERT_EQ(app.InitGameFromLobby(bytes.data(), bytes.size()), 1);
    EXPECT_TRUE(app.RoomList().empty()) << "a head that does not repeat the count keeps the list as it was";

    // Rooms that seat players without showing them leave out the others who wait to be seated.
    LobbyStartupRecord waiting = GoodStartup();
    waiting.seated[1].state = 12;
    // The first start in this test put user 1002 at seat 2. Without clearing, that old entry would
    // look as if the waiting player had been seated.
    app.SeatRecords().fill(GamePlayerRecord{});
    // Field 13 is 64 here, and the waiting user 1002 is left out, so the seated count falls from 2
    // to 1. The second command line has 66, which is 64 + 2, and the added bit brings the player
    // back.
    CommandLine("7|127.0.0.1|31|0|0|1001|3|1|0|0||0|0|64");
    ASSERT_EQ(Init(waiting), 1);
    EXPECT_EQ(app.SeatRecord(2).userId, 0);
    EXPECT_EQ(app.TableRecord().seatedCount, 1);
    app.SeatRecords().fill(GamePlayerRecord{});
    CommandLine("7|127.0.0.1|31|0|0|1001|3|1|0|0||0|0|66");
    ASSERT_EQ(Init(waiting), 1);
    EXPECT_EQ(app.SeatRecord(2).userId, 1002);
    EXPECT_EQ(app.TableRecord().seatedCount, 2);
}

TEST_F(LobbyLinkTest, AMatchStartupRecordSeatsTheOwnPlayerFirst)
{
    // The match record has a fixed layout: the room at offset 0, then the player and the match at
    // their own offsets. What is not written stays zero.
    Bytes record(LobbyMatchStartupRecord::kBytes, 0);
    GameRoomRecord room;
    room.roomId = 44;
    room.Write(record.data());
    Player(1001, 3).Write(record.data() + LobbyMatchStartupRecord::kPlayerAt);
    GameMatchRecord match;
    recordfields::SetFieldText(match.matchName, "cup");
    match.Write(record.data() + LobbyMatchStartupRecord::kMatchAt);
    // One byte short is refused, and the room id checked next shows that nothing was stored.
    EXPECT_EQ(app.InitMatchFromLobby(record.data(), record.size() - 1), 0);
    EXPECT_EQ(app.RoomRecord().roomId, 0);
    ASSERT_EQ(app.InitMatchFromLobby(record.data(), record.size()), 1);
    EXPECT_EQ(app.RoomRecord().roomId, 44);
    // The record says seat 3 and the command line seat 1, yet a match puts the own player at seat
    // 0.
    EXPECT_EQ(app.SeatRecord(0).userId, 1001);
    EXPECT_EQ(app.GetSeatNo(), 0);
    EXPECT_EQ(app.GetMatchName(), "cup");
}

// The lobby's window, on the test thread: what it is sent and posted.
class LobbyWindow : public platform::Window {
public:
    // Destroyed here and not left to the base class, so that no message can arrive once this
    // class's WindowProc and vectors are gone.
    ~LobbyWindow() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
            types.push_back(data->dwData);
            wParams.push_back(wParam);
            // Copies the bytes, because the sender's buffer behind lpData may be used only while
            // WM_COPYDATA is being handled.
            records.emplace_back(bytes, bytes + data->cbData);
            return 1;
        }
        // Messages below WM_APP are left out, so the exact count of posted messages is not
        // disturbed by the window system's own.
        if (message >= WM_APP) {
            posted.push_back(MSG{0, message, wParam, lParam, 0, {}});
        }
        return 0;
    }
    // The first three vectors grow together: one index gives the type, wParam and bytes of the
    // same WM_COPYDATA.
    std::vector<std::uintptr_t> types;
    std::vector<WPARAM> wParams;
    std::vector<Bytes> records;
    std::vector<MSG> posted;
};

TEST_F(LobbyLinkTest, TheLeaveRecordAndThePageRecordReachTheLobby)
{
    LobbyWindow lobby;
    ASSERT_TRUE(lobby.Create());
    // Field 3 carries the lobby's window handle; this is how the app learns where to send its
    // records.
    CommandLine("7|127.0.0.1|31|" + std::to_string(lobby.GetSafeHwnd()) + "|0|1001|3|1|0");
    app.SetRequiredVersion(3, 2);
    app.SetMainWindow(0x1234);

    app.SendLeaveToLobby(0);
    // The second leave differs from the first in the break flag and in its reason, and it arrives
    // as kLobbyLeaveAfterBreak with the reason repeated in wParam.
    app.SetPlayingAtBreak(true);
    app.SendLeaveToLobby(4);
    // No message pump runs before this check: the records are sent, not posted, and have arrived
    // when SendLeaveToLobby() returns.
    ASSERT_EQ(lobby.types, (std::vector<std::uintptr_t>{kLobbyLeave, kLobbyLeaveAfterBreak}));
    ASSERT_EQ(lobby.records[0].size(), LobbyLeaveRecord::kBytes);
    // The leave record is read straight from the received bytes. It travels as plain data, unlike
    // the page record below, which has to be deciphered first.
    const LobbyLeaveRecord first = LobbyLeaveRecord::Read(lobby.records[0].data());
    EXPECT_EQ(first.reason, 0);
    EXPECT_EQ(first.userId, 1001);
    EXPECT_EQ(first.table, 3);
    EXPECT_EQ(first.seat, 1);
    EXPECT_EQ(first.requiredMajor, 3);
    EXPECT_EQ(first.requiredMinor, 2);
    EXPECT_EQ(first.gameId, 7);
    EXPECT_EQ(first.roomId, 31);
    EXPECT_EQ(first.playingAtBreak, 0);
    const LobbyLeaveRecord second = LobbyLeaveRecord::Read(lobby.records[1].data());
    EXPECT_EQ(second.reason, 4);
    EXPECT_EQ(second.playingAtBreak, 1);
    EXPECT_EQ(lobby.wParams[1], 4u);

    // Addresses with the file and javascript schemes are turned down by the app itself. The
    // lobby's record count of 3 after the https call shows that neither was sent.
    EXPECT_EQ(app.OpenUrlInLobby("file:///etc/passwd", 9), 0);
    EXPECT_EQ(app.OpenUrlInLobby("javascript:alert(1)", 9), 0);
    ASSERT_EQ(app.OpenUrlInLobby("https://pay.example/top?a=1", 9), 1);
    ASSERT_EQ(lobby.types.size(), 3u);
    EXPECT_EQ(lobby.types[2], kLobbyOpenUrl);
    // Fatal, because the deciphering below reads kBytes bytes from this record.
    ASSERT_EQ(lobby.records[2].size(), LobbyUrlRecord::kBytes) << "a whole-block record keeps its length";
    Bytes plain(LobbyUrlRecord::kBytes);
    ASSERT_TRUE(DecryptLobbyData(kLobbyKey, plain.size(), plain.data(), lobby.records[2].data()));
    const LobbyUrlRecord url = LobbyUrlRecord::Read(plain.data());
    EXPECT_EQ(url.Url(), "https://pay.example/top?a=1");
    EXPECT_EQ(url.mainWindow, 0x1234);
    EXPECT_EQ(url.userId, 1001);
    EXPECT_EQ(url.roomId, 31);
    EXPECT_EQ(url.value, 9);

    app.PostWindowReady(0x1234);
    // The ready message is posted, so it reaches the lobby's window only when the loop is pumped.
    platform::PumpUntilIdle();
    ASSERT_EQ(lobby.posted.size(), 1u);
    EXPECT_EQ(lobby.posted[0].message, kLobbyWindowReady);
    EXPECT_EQ(lobby.posted[0].wParam, 0x1234u);
    EXPECT_EQ(lobby.posted[0].lParam, 3);

    lobby.Destroy();
    // The app still holds the old handle. With the window gone, nothing more is recorded and the
    // page request answers 0.
    app.SendLeaveToLobby(0);
    EXPECT_EQ(app.OpenUrlInLobby("https://pay.example/", 0), 0) << "no lobby window";
    EXPECT_EQ(lobby.types.size(), 3u);
}

TEST(LobbySignRequestsTest, AnAnswerIsTakenByItsTokenForItsUserAndTheRequestGoesWithItsWait)
{
    // Everything runs on one thread, so the answers are given before the waits. A wait whose
    // request is already answered returns with what was stored, and it takes the request off the
    // list.
    LobbySignRequests requests;
    const std::int32_t first = requests.Begin(1001);
    const std::int32_t second = requests.Begin(1001);
    EXPECT_NE(first, second);
    EXPECT_NE(first, 0);
    LobbySignReply reply;
    reply.userId = 1001;
    reply.token = first;
    recordfields::SetFieldText(reply.signature, "abc");
    EXPECT_TRUE(requests.Answer(reply));
    reply.token = second;
    reply.userId = 999;
    EXPECT_TRUE(requests.Answer(reply)) << "another user's answer still ends the wait";
    // 1000 past the newest token, so it belongs to neither request.
    reply.token = second + 1000;
    EXPECT_FALSE(requests.Answer(reply)) << "a token of no request";
    EXPECT_EQ(requests.Wait(first, 1000), "abc");
    EXPECT_EQ(requests.Wait(second, 1000), "") << "not filled by another user's answer";
    EXPECT_EQ(requests.Count(), 0u);

    const std::int32_t late = requests.Begin(1001);
    // Nobody answers within the 1 ms, so the wait gives an empty signature.
    EXPECT_EQ(requests.Wait(late, 1), "");
    EXPECT_EQ(requests.Count(), 0u) << "the request left the list when its wait ended";
    reply.token = late;
    reply.userId = 1001;
    EXPECT_FALSE(requests.Answer(reply)) << "an answer after the wait finds nothing";
}

TEST_F(LobbyLinkTest, ASignAnswerIsReadFromItsEncipheredRecord)
{
    // No wait dialog and no lobby: nothing is asked.
    EXPECT_EQ(app.RequestLobbySign(), "");
    EXPECT_EQ(app.PendingSignRequests(), 0u);

    LobbySignReply reply;
    reply.userId = 1001;
    reply.token = 5;
    Bytes plain(LobbySignReply::kBytes);
    reply.Write(plain.data());
    Bytes sent = Enciphered(plain);
    COPYDATASTRUCT data{kLobbySignReply, static_cast<DWORD>(sent.size()), sent.data()};
    app.OnLobbySignReply(data); // no request with that token: dropped without harm
    // One more block keeps the size a multiple of 16 but makes the record longer than a signature
    // reply may be.
    sent.resize(sent.size() + 16);
    data.cbData = static_cast<DWORD>(sent.size());
    // Set again because resize() may have moved the bytes, which would leave the old pointer
    // dangling.
    data.lpData = sent.data();
    app.OnLobbySignReply(data);
    EXPECT_EQ(app.PendingSignRequests(), 0u);
}

// Letters, digits and "~-_." stay as they are, a space becomes %20 and not '+', and a double-byte
// character is encoded one byte at a time.
TEST(LobbyUrlTest, ValuesArePercentEncodedAndQueriesAppended)
{
    // a+b/c=d&e f~-_.中
    EXPECT_EQ(PercentEncode("a+b/c=d&e f~-_.\xD6\xD0"), "a%2Bb%2Fc%3Dd%26e%20f~-_.%D6%D0");
    // The query is joined with '?', or with '&' when the address already has a '?'. An empty query
    // adds no separator.
    EXPECT_EQ(AppendUrlQuery("http://a/b", "uid=1"), "http://a/b?uid=1");
    EXPECT_EQ(AppendUrlQuery("http://a/b?x=2", "uid=1"), "http://a/b?x=2&uid=1");
    EXPECT_EQ(AppendUrlQuery("http://a/b", ""), "http://a/b");
}

} // namespace
