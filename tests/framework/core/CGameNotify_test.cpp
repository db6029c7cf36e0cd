// The notification dispatcher: the handlers' effects, the edge cases of their texts, the padded copy
// the pass-through receivers get, and the table of short bodies and oversized counts for every
// count-bearing id (nothing changes, nothing reads outside the body; the sanitizer runs check it).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "framework/core/GameWiveRavudu.h"
#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/core/TableTestApp.h"
#include "tests/support/NotifyCollector.h"

namespace {

using testsupport::Bytes;
using testsupport::TableAnswer;
using testsupport::TableTestServer;

// The frame journal keeps its lines in GBK, while the expected literals here are UTF-8, so lines
// with Chinese text pass through this before they are compared.
std::string Utf8(const std::string& gbk)
{
    return platform::GbkToUtf8(gbk);
}

// A body of little-endian integers at offsets, at least length bytes long.
Bytes Body(std::initializer_list<std::pair<std::size_t, std::int32_t>> fields, std::size_t length = 0)
{
    // The given length is a minimum. A field past the end grows the body to offset + 4 and
    // zero-fills the gap, so {8, 1}, {28, 830}, {60, 2230} without a length gives 64 bytes with
    // zeros between the fields.
    Bytes body(length, 0);
    for (const auto& [offset, value] : fields) {
        if (body.size() < offset + 4) {
            body.resize(offset + 4);
        }
        // Negative values go out as two's complement: -5 becomes the bytes FB FF FF FF, which is
        // how the cases with negative counts and seats are made.
        platform::StoreLe32(body.data() + offset, value);
    }
    return body;
}

void PutText(Bytes& body, std::size_t offset, const std::string& text)
{
    // The extra byte is the terminator. The copy below moves the characters alone, and the zero
    // after them comes from the fill done by resize. "server says" at offset 16 gives 16 + 11 + 1
    // = 28 bytes.
    if (body.size() < offset + text.size() + 1) {
        body.resize(offset + text.size() + 1);
    }
    std::memcpy(body.data() + offset, text.data(), text.size());
}

// Goes through the record's own Write, so the join tests follow its wire layout instead of
// repeating offsets here.
Bytes WireBody(std::int32_t userId, int seat)
{
    GameWiveRavudu wire;
    wire.userId = userId;
    wire.seat = seat;
    wire.table = 3;
    std::strcpy(wire.name, "joiner");
    Bytes body(GameWiveRavudu::kBytes);
    wire.Write(body.data());
    return body;
}

class NotifyTest : public ::testing::Test {
protected:
    NotifyTest()
    {
        // Each test starts with user 1001 ("own") in seat 1, which is the application's own seat,
        // and user 1002 ("other") in seat 2. The player counts and the free seats used below rest
        // on this.
        app.SeatPlayers();
        app.SetMainWindow(1);
    }

    // Calls the dispatcher directly, without a connection. For an empty body the pointer may be
    // null with length 0, so handlers also meet that case.
    void Notify(std::int32_t id, const Bytes& body) { app.notify->HandleNotify(id, body.data(), body.size()); }

    // The journal accumulates, so the sizes checked in the tests count all notices since the start
    // or since the last journal.clear().
    std::vector<std::string> Notices() const { return app.frame.Lines("ShowNotice"); }

    // Declared before app, so it is constructed first and destroyed last; swapping the two members
    // would reverse that.
    SettingsFolders folders;
    TableTestApp app;
};

TEST_F(NotifyTest, OpeningHoursListThePeriods)
{
    // The period count is at +8. With 0 the notice ends after its first sentence, without the list
    // heading.
    Notify(211137, Body({{8, 0}}, 64));
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Utf8(Notices()[0]), "ShowNotice|已超出限定时间，不能继续游戏。|60|1|");
    app.frame.journal.clear();
    // Times are hour * 100 + minute: 830 prints as 8点30分 and 2230 as 22点30分. The start of the
    // first period is at +28 and its end at +60, which makes this body exactly 64 bytes.
    Notify(211137, Body({{8, 1}, {28, 830}, {60, 2230}}));
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Utf8(Notices()[0]),
              "ShowNotice|已超出限定时间，不能继续游戏。下列时间段开放：\r\n\r\n8点30分 ~ 22点30分\r\n|60|1|");
}

TEST_F(NotifyTest, SignUpFailureFallsBackToItsOwnText)
{
    // The text is read at +16. These 40 zero bytes hold an empty string there, which selects the
    // built-in message.
    Notify(211205, Bytes(40, 0));
    Bytes withText(16, 0);
    PutText(withText, 16, "server says");
    Notify(211206, withText);
    const auto boards = app.frame.Lines("ShowSystemBoard");
    ASSERT_EQ(boards.size(), 2u);
    EXPECT_EQ(Utf8(boards[0]), "ShowSystemBoard|报名失败,请重试!|16777215|16");
    EXPECT_EQ(boards[1], "ShowSystemBoard|server says|16777215|16");
}

TEST_F(NotifyTest, JoinsAreIgnoredWhileAGameRunsUnlessTheRoomAllowsThem)
{
    app.SetGamePlaying();
    Notify(211011, WireBody(1003, 3));
    EXPECT_EQ(app.GetSeatUserId(3), 0);
    // From here the flag admits joins during a game, so the same message that was ignored above
    // now seats 1003. It stays set for the bad records below, so the running game is not what
    // turns them away.
    app.SetFlags13(0x1000);
    Notify(211011, WireBody(1003, 3));
    EXPECT_EQ(app.GetSeatUserId(3), 1003);
    EXPECT_EQ(app.GetPlayerCount(), 3);
    EXPECT_EQ(app.frame.Lines("OnUserEntered|1003").size(), 1u);
    for (int seat : {-1, 5, 8}) {
        Notify(211011, WireBody(1004, seat));
    }
    // Seat 4 is not among the bad seats tried above, so this record is refused for its user id.
    Notify(211011, WireBody(0, 4));
    Notify(211011, Bytes(135, 1));
    EXPECT_EQ(app.GetPlayerCount(), 3) << "bad seats, user 0 and a short record change nothing";
    EXPECT_EQ(app.FindPlayer(1004), nullptr);
}

TEST_F(NotifyTest, LookOnEndClearsTheSeat)
{
    Notify(211010, Body({{0, 1002}, {4, 2}, {28, 3}, {32, 0}}));
    EXPECT_EQ(app.GetSeatUserId(2), 0);
    EXPECT_EQ(app.GetPlayerCount(), 1);
    EXPECT_EQ(app.frame.Lines("OnUserLeft|1002").size(), 1u);
    Notify(211010, Body({{0, 1001}, {4, 1}, {28, 3}, {32, 1}}));
    ASSERT_EQ(Notices().size(), 1u);
    EXPECT_EQ(Utf8(Notices()[0]), "ShowNotice|其他玩家同意您退出游戏！|10|48|qvf胜利");
    // The same message again. The journal was not cleared, so a count still at 1 means that the
    // repeat added no notice.
    Notify(211010, Body({{0, 1001}, {4, 1}, {28, 3}, {32, 1}}));
    EXPECT_EQ(Notices().size(), 1u) << "the player is gone";
}

TEST_F(NotifyTest, NamesInThePlayerCallAndQuitAnswerLinesAreNeverMarkup)
{
    // A name made of tags would otherwise show a system notice of its own in the chat.
    std::snprintf(app.FindPlayer(1002)->name, sizeof app.FindPlayer(1002)->name, "%s", "<c=255>#SYS>");
    app.frame.subSystem.readsTextParam = true;
    Notify(201200, Body({{0, 1002}, {16, 1001}}));
    // The tagged name sits at +0 in the call above and at +16 here, so both name positions of the
    // two messages are covered.
    Notify(201213, Body({{0, 1001}, {16, 1002}, {20, 1}}));
    ASSERT_EQ(app.frame.subSystem.events.size(), 2u);
    // Each of <, > and # in the name gets a # in front: "<c=255>#SYS>" becomes "#<c=255#>##SYS#>".
    // The <c=32768> after it belongs to the line itself and stays live markup.
    EXPECT_EQ(Utf8(app.frame.subSystem.events[0].text), " #<c=255#>##SYS#>呼叫 <c=32768>own\n");
    EXPECT_NE(app.frame.subSystem.events[1].text.find("#<c=255#>##SYS#>"), std::string::npos);
    EXPECT_EQ(app.frame.subSystem.events[1].text.find("<c=255>"), std::string::npos);
}

TEST_F(NotifyTest, DisconnectOrderKeepsTheWindowOpen)
{
    testsupport::NotifyCollector pushes;
    TableTestServer::Settings settings;
    // Both ends must use the same codec, or the server could not read what the application sends.
    settings.codec = app.ServerCodec();
    TableTestServer server(settings);
    ASSERT_TRUE(app.ConnectTo(server.Port(), pushes.ThreadId()));
    Notify(211000, Bytes{});
    EXPECT_EQ(app.connection.IsConnected(), 0);
    EXPECT_EQ(app.frame.Lines("ClearAutoClose").size(), 1u);
}

TEST_F(NotifyTest, PlayerCallAndQuitAnswersGoToTheChat)
{
    app.frame.subSystem.readsTextParam = true;
    Notify(201200, Body({{0, 1002}, {16, 1001}}));
    // At +0 is the one who answers and at +16 the one who asked to quit; 0 at +20 selects the
    // refusal text.
    Notify(201213, Body({{0, 1002}, {16, 1001}, {20, 0}}));
    ASSERT_EQ(app.frame.subSystem.events.size(), 2u);
    EXPECT_EQ(app.frame.subSystem.events[0].code, 80000057);
    EXPECT_EQ(Utf8(app.frame.subSystem.events[0].text), " other呼叫 <c=32768>own\n");
    EXPECT_EQ(Utf8(app.frame.subSystem.events[1].text), " <c=2906200>other拒绝own的退出请求 \r\n");
    EXPECT_EQ(app.frame.Lines("PlaySound|SndAhoo|1").size(), 1u) << "the own user was called";
}

TEST_F(NotifyTest, PassThroughReceiversGetAPaddedCopy)
{
    // The side panel reads a chat record's text at +48; the server sent five bytes.
    app.frame.subSystem.readsTextParam = true;
    app.frame.subSystem.textOffset = 48;
    // Offset 48 lies far past these five bytes. The empty texts expected below show that the copy
    // is filled with zeros up to there.
    const Bytes tiny = {1, 0, 0, 0, 'x'};
    Notify(201210, tiny);
    Notify(211200, tiny);
    ASSERT_EQ(app.frame.subSystem.events.size(), 2u);
    EXPECT_NE(EventParamAs<const std::uint8_t>(app.frame.subSystem.events[0].param1), tiny.data()) << "a copy";
    EXPECT_EQ(app.frame.subSystem.events[0].text, "");
    EXPECT_EQ(app.frame.subSystem.events[1].text, "");
}

TEST_F(NotifyTest, NoticeTextIsBoundedAndHandedOverAsACopy)
{
    Bytes body(32, 0);
    // 400 characters follow the 32 leading bytes without a terminator, so the end must come from
    // the body length and the text limit. 255 of them are kept.
    body.insert(body.end(), 400, 'n');
    Notify(211400, body);
    EXPECT_EQ(app.GetNoticeText(), std::string(255, 'n'));
    ASSERT_EQ(app.frame.subSystem.events.size(), 1u);
    EXPECT_EQ(app.frame.subSystem.events[0].text, std::string(255, 'n'));
}

TEST_F(NotifyTest, CharacterChangeTellsMainGameThenSubSystem)
{
    Notify(211430, Body({{0, 1002}, {4, 2}, {8, 9}}));
    // Comparing the whole vector checks the order and also that no further event was sent.
    EXPECT_EQ(app.frame.Lines("event|"),
              (std::vector<std::string>{"event|UserListBar|80000055", "event|MainGame|80000064",
                                        "event|SubSystem|80000064"}));
}

TEST_F(NotifyTest, AHandlerThatThrowsIsReportedAndStamped)
{
    // Throws from inside the virtual dispatch step, so HandleNotify's own handling of exceptions
    // is what runs. Other ids go on to the real handlers.
    class ThrowingNotify : public CGameNotify {
    public:
        using CGameNotify::CGameNotify;
        void DispatchNotify(std::int32_t id, const std::uint8_t* body, std::size_t length) override
        {
            if (id == 999999) {
                throw std::runtime_error("boom");
            }
            CGameNotify::DispatchNotify(id, body, length);
        }
    };
    testsupport::NotifyCollector pushes;
    TableTestServer::Settings settings;
    settings.codec = app.ServerCodec();
    TableTestServer server(settings);
    ASSERT_TRUE(app.ConnectTo(server.Port(), pushes.ThreadId()));
    app.notify = std::make_unique<ThrowingNotify>(app);
    // Handled normally, so that its id and its length of 4 are on record as the previous
    // notification when the next one throws.
    Notify(211020, Bytes(4, 0));
    Notify(999999, Bytes(7, 0));
    EXPECT_EQ(app.notify->GetLastId(), 999999);
    EXPECT_EQ(app.notify->GetLastLength(), 7);
    // The report travels over the socket to the server, so it has to be waited for before it is
    // read.
    ASSERT_TRUE(server.WaitForRequests(201162, 1));
    const Bytes report = server.RequestsOf(201162)[0].body;
    ASSERT_EQ(report.size(), 128u);
    // The report holds the failing id at +20 and its length at +28, then the id and length of the
    // notification before it at +36 and +44.
    EXPECT_EQ(platform::LoadLe32Signed(report.data() + 20), 999999);
    EXPECT_EQ(platform::LoadLe32Signed(report.data() + 28), 7);
    EXPECT_EQ(platform::LoadLe32Signed(report.data() + 36), 211020) << "the last one handled before";
    EXPECT_EQ(platform::LoadLe32Signed(report.data() + 44), 4);
}

TEST_F(NotifyTest, PushedMessagesOfAnEarlierConnectionAreDropped)
{
    ZekEnvelope envelope;
    envelope.connectionSerial = 4;
    ZekMessage message;
    message.header.id = 211205;
    // The last argument is the serial of the current connection. The envelope carries 4, so with 5
    // the message is stale and leaves no trace; the identical message with 4 is dispatched.
    EXPECT_EQ(app.notify->HandlePushed(envelope, message, 5), CGameNotify::Pushed::kStale);
    EXPECT_TRUE(app.frame.journal.empty());
    EXPECT_EQ(app.notify->HandlePushed(envelope, message, 4), CGameNotify::Pushed::kDispatched);
    EXPECT_EQ(app.frame.Lines("ShowSystemBoard").size(), 1u);
    message.header.id = 1;
    EXPECT_EQ(app.notify->HandlePushed(envelope, message, 4), CGameNotify::Pushed::kConnectionClosed);
    message.header.id = 2;
    EXPECT_EQ(app.notify->HandlePushed(envelope, message, 4), CGameNotify::Pushed::kConnectionError);
}

// Every count-bearing notification and reply, given a short body or a count beyond what it holds or
// what the application can keep, changes nothing.
TEST_F(NotifyTest, ShortBodiesAndOversizedCountsForEveryCountBearingId)
{
    struct Case {
        const char* what;
        std::function<void()> deliver;
    };
    // The inner lambda holds its own copy of the body, so a case can be built from a temporary.
    // The reply cases below capture by reference and rely on the local bodies outliving the loop.
    auto notify = [&](std::int32_t id, Bytes body) { return [this, id, body] { Notify(id, body); }; };
    Bytes rankHuge = Body({{4, 1025}}, 24);
    Bytes rankShort = Body({{4, 3}}, 24 + 64 * 2);
    // All 73 records are really present, so the count alone is the reason to refuse. The bodies
    // with nine players or nine matches are built in the same way.
    Bytes updateMany = Body({{0, 73}}, 20 + 52 * 73);
    Bytes updateShort = Body({{0, 2}}, 20 + 52);
    // Two records of 52 bytes after the 20-byte head need 124 bytes; this leaves 123, one short.
    updateShort.resize(20 + 52 + 51);
    Bytes listOver = Body({{8, 9}}, 64 + 136 * 9);
    Bytes listShort = Body({{8, 2}}, 64 + 136 * 2 - 1);
    Bytes tableOver = Body({{16, 9}, {12, 1}}, 68 + 136 * 9);
    Bytes tableSeat = Body({{16, 0}, {12, -1}}, 68);
    Bytes matchOver = Body({{12, 9}}, 244 + 288 * 9);
    Bytes matchShort = Body({{12, 1}}, 244 + 287);
    Bytes hoursOver = Body({{8, 9}}, 128);
    Bytes hoursShort = Body({{8, 2}}, 63);
    Bytes seatsShort = Body({{8, 1}}, 60 + 100);
    // Multiplying this count by a record size overflows 32 bits, so a length check done in int
    // could wrap and let it through.
    Bytes seatsOver = Body({{8, 0x7FFFFFFF}}, 200);
    app.SetFlags13(0x8); // replies 210210 carry the table's players
    const std::vector<Case> cases = {
        {"211030 many players", notify(211030, updateMany)},
        {"211030 short", notify(211030, updateShort)},
        {"211030 negative", notify(211030, Body({{0, -5}}, 20))},
        {"211137 nine periods", notify(211137, hoursOver)},
        {"211137 short", notify(211137, hoursShort)},
        {"211170 above capacity", notify(211170, rankHuge)},
        {"211170 short", notify(211170, rankShort)},
        {"211028 nine players", notify(211028, listOver)},
        {"211028 short", notify(211028, listShort)},
        {"211700 nine players", notify(211700, tableOver)},
        {"211700 own seat -1", notify(211700, tableSeat)},
        {"211150 nine players", notify(211150, matchOver)},
        {"211150 short", notify(211150, matchShort)},
        {"210210 short", [&] { app.connection.StoreEnterReply2(seatsShort.data(), seatsShort.size()); }},
        {"210210 huge count", [&] { app.connection.StoreEnterReply2(seatsOver.data(), seatsOver.size()); }},
        {"210500 short", [&] { app.OnMatchEnterReply(matchShort.data(), 300); }},
        {"210200 longer than its buffer",
         [&] {
             // Filled with ones, so that bytes copied to the start of tableRecord would show up in
             // the zero check below.
             const Bytes big(5000, 1);
             app.connection.StoreEnterReply(big.data(), big.size());
         }},
    };
    for (const Case& c : cases) {
        // Restores the seats, the flag and the table record, so that a case does not depend on
        // what the one before it left there.
        app.SeatPlayers();
        app.SetFlags13(0x8);
        app.tableRecord.fill(0);
        c.deliver();
        EXPECT_EQ(app.GetSeatUserId(1), 1001) << c.what;
        EXPECT_EQ(app.GetSeatUserId(2), 1002) << c.what;
        EXPECT_EQ(app.GetPlayerCount(), 2) << c.what;
        EXPECT_EQ(app.GetSeatNo(), 1) << c.what;
        EXPECT_EQ(app.RankList().Count(), 0u) << c.what;
        EXPECT_EQ(app.tableRecord[0], 0) << c.what;
        // The journal is not cleared between cases, so one stray notice also fails the cases after
        // it; look at the first one reported.
        EXPECT_TRUE(Notices().empty()) << c.what;
    }
}

// Every id of the table, fed every truncation of a body of ones and a body of large counts: no
// handler reads outside what it was given.
TEST_F(NotifyTest, EveryIdSurvivesTruncatedAndHostileBodies)
{
    // Kept by hand: a newly handled id is covered by this test once it is added here.
    const std::int32_t ids[] = {201200, 211400, 201210, 211030, 201212, 201213, 211025, 211020, 211120, 211110,
                                211130, 211132, 211134, 211136, 211137, 211138, 211200, 211410, 211800, 211900,
                                211910, 211920, 211011, 211010, 211028, 211150, 211170, 210530, 211199, 211220,
                                211241, 211190, 211191, 211210, 211230, 211201, 211202, 211203, 211204, 211205,
                                211206, 211242, 211243, 211510, 211600, 211601, 211930, 211931, 211700, 211430,
                                211440, 214100, 214101, 214102, 214103, 60031,  214110};
    Bytes hostile(400, 0xFF);
    for (std::size_t i = 0; i + 4 <= hostile.size(); i += 4) {
        // Offsets 0, 8, 16 and so on hold 7, a plausible count, and those between hold the largest
        // positive int. A handler can thus accept a count and still meet a huge value in the next
        // field.
        platform::StoreLe32(hostile.data() + i, i % 8 == 0 ? 7u : 0x7FFFFFFFu);
    }
    for (std::int32_t id : ids) {
        for (const Bytes& good : {Bytes(400, 1), hostile}) {
            // Lengths 0 to 80 are tried one by one, where the heads and first fields lie; after
            // that come steps of 37, from 117 to 376.
            for (std::size_t n = 0; n <= good.size(); n += (n < 80 ? 1 : 37)) {
                // The copy gives the handler a block of n bytes of its own. Passing good.data()
                // with a smaller length would hide an overread, because the bytes behind it would
                // still be valid memory.
                const Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
                Notify(id, cut);
            }
        }
    }
    // There is no state to compare: the test passes by getting here without a crash or a sanitizer
    // report.
    SUCCEED();
}

} // namespace
