// The card layer's requests against the loopback table server: the bodies of throws, passes, the
// choice, the game-data relay and the card-view request, their waits and results (10100 for a
// failed request, the choice true only for 10), the log line of a failed waited request, the
// 5-second wait above 220000, and the failure report of a relayed message.
#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/ByteOrder.h"
#include "tests/cardgame/CardTestApp.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/core/TableTestApp.h"
#include "tests/support/IntBodies.h"
#include "tests/support/NotifyCollector.h"

namespace {

using testsupport::Bytes;
using testsupport::IntAt;
using testsupport::Ints;
using testsupport::TableAnswer;
using testsupport::TableTestServer;

// Fixture for one seated player's connection. A test that needs a server calls Serve() first;
// without that call the app stays unconnected, which the timeout test relies on. Members are built
// in this order and destroyed in reverse, so the folders and times are in place before the app
// starts, and the server goes away before the app that is connected to it.
class CardConnectionTest : public ::testing::Test {
protected:
    CardConnectionTest() { app.SeatPlayers(); }

    TableTestServer& Serve()
    {
        TableTestServer::Settings settings;
        // Both ends must use the same codec, so the server takes the app's.
        settings.codec = app.ServerCodec();
        server = std::make_unique<TableTestServer>(settings);
        // EXPECT and not ASSERT: gtest's ASSERT macros return without a value, which a function
        // returning a reference doesn't allow.
        EXPECT_TRUE(app.ConnectTo(server->Port(), pushes.ThreadId())) << "the connect failed";
        return *server;
    }

    SettingsFolders folders;
    FastFrameworkTimes times;
    testsupport::NotifyCollector pushes;
    CardTestApp app;
    std::unique_ptr<TableTestServer> server;
};

// The three ids differ, so a body that shifts or swaps them fails the offset checks.
ThrowRecord ThreeCards()
{
    ThrowRecord t;
    t.nUserID = 1001;
    t.nChairNO = 1;
    t.unite.nType = 2;
    t.unite.nCardCount = 3;
    t.unite.nCardIDs[0] = 7;
    t.unite.nCardIDs[1] = 61;
    t.unite.nCardIDs[2] = 100;
    return t;
}

TEST_F(CardConnectionTest, ThrowsAndPassesWaitForTheirResultCode)
{
    TableTestServer& s = Serve();
    // Nothing is queued, so the server's usual answer gives 10. The answer queued next serves the
    // second throw, and its 221090 comes back unchanged.
    EXPECT_EQ(app.connection.SendThrow(ThreeCards()), 10);
    s.QueueAnswer(221080, TableAnswer::Result(221090));
    EXPECT_EQ(app.connection.SendThrow(ThreeCards()), 221090);
    const auto throws = s.RequestsOf(221080);
    ASSERT_EQ(throws.size(), 2u);
    EXPECT_TRUE(throws[0].replyExpected);
    // The count sits at offset 60 and the ids start at 64 with 4 bytes apiece: 64 + 3 * 4 = 76
    // bytes, and the third id is at 64 + 2 * 4 = 72.
    ASSERT_EQ(throws[0].body.size(), 76u) << "three cards: the fixed 64 bytes and three ids";
    EXPECT_EQ(IntAt(throws[0].body, 60), 3);
    EXPECT_EQ(IntAt(throws[0].body, 72), 100);

    PassRecord pass;
    pass.nChairNO = 1;
    pass.nTableNO = 3;
    EXPECT_EQ(app.connection.SendPass(pass), 10);
    const auto passes = s.RequestsOf(223000);
    ASSERT_EQ(passes.size(), 1u);
    EXPECT_EQ(passes[0].body.size(), 56u);
    EXPECT_EQ(IntAt(passes[0].body, 8), 1);
    EXPECT_EQ(IntAt(passes[0].body, 12), 3);
}

TEST_F(CardConnectionTest, AChoiceCountsOnlyWhenTheServerSaysDone)
{
    TableTestServer& s = Serve();
    EXPECT_TRUE(app.connection.SendChoice(2, 19840351));
    s.QueueAnswer(221070, TableAnswer::Result(11));
    EXPECT_FALSE(app.connection.SendChoice(2, 19840351)) << "the request went through, the answer is not 10";
    // A result other than 10 is a refusal with a body just as without one.
    s.QueueAnswer(221070, TableAnswer::Result(60031, Bytes{'n', 'o', 0}));
    EXPECT_FALSE(app.connection.SendChoice(2, 19840351));
    const auto choices = s.RequestsOf(221070);
    // The two refused choices reached the server too: false tells of the answer, not of the
    // sending.
    ASSERT_EQ(choices.size(), 3u);
    // The choice and its code are the fifth and sixth ints; four zero ints bring the body to 40
    // bytes.
    EXPECT_EQ(choices[0].body, Ints({1001, 31, 3, 1, 2, 19840351, 0, 0, 0, 0}));
}

TEST_F(CardConnectionTest, TheGameDataRelay)
{
    TableTestServer& s = Serve();
    const Bytes payload = Ints({4});
    // With 0 as the last argument the relay is sent without waiting and gives 0. With 1, further
    // down, the call waits and gives the server's result.
    EXPECT_EQ(app.connection.SendGameData(19840329, payload, 0), 0);
    // The call may return before the server has the request, so its arrival is awaited before the
    // body is read.
    ASSERT_TRUE(s.WaitForRequests(229510, 1));
    auto relays = s.RequestsOf(229510);
    EXPECT_FALSE(relays[0].replyExpected);
    // The fifth int is the payload's length in bytes, the sixth the payload itself; both happen to
    // be 4. An empty payload gives length 0 with nothing after it.
    EXPECT_EQ(relays[0].body, Ints({31, 1001, 19840329, 0, 4, 4}));
    EXPECT_EQ(app.connection.SendGameData(19840325, {}, 1), 10);
    // No wait is needed here: the answer shows that the server already had this request.
    relays = s.RequestsOf(229510);
    ASSERT_EQ(relays.size(), 2u);
    EXPECT_TRUE(relays[1].replyExpected);
    EXPECT_EQ(relays[1].body, Ints({31, 1001, 19840325, 0, 0}));

    const Bytes answer = Ints({31, 1002, 19840344, 0, 0});
    s.QueueAnswer(229510, TableAnswer::Result(10, answer));
    std::int32_t result = 0;
    // Starts at -1, so the 20 checked below (five ints of 4 bytes) must have been written by the
    // call.
    std::int32_t length = -1;
    const auto reply = app.connection.RequestGameData(19840344, &result, &length, {});
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(*reply, answer);
    EXPECT_EQ(length, 20);
    EXPECT_EQ(result, 10);
}

TEST_F(CardConnectionTest, FailedRequestsGive10100AndWaitedOnesAreLogged)
{
    LogFolder log;
    TableTestServer& s = Serve();
    TableAnswer silent;
    silent.noReply = true;
    s.SetAnswer(229510, silent);
    s.SetAnswer(221080, silent);
    std::int32_t result = 0;
    std::int32_t length = -1;
    // Without a reply there is no value, yet both outputs are still written: the code, and a
    // length of 0 in place of -1.
    EXPECT_FALSE(app.connection.RequestGameData(19840344, &result, &length, {}).has_value());
    EXPECT_EQ(result, CCardConnection::kRequestFailed);
    EXPECT_EQ(length, 0);
    EXPECT_EQ(app.connection.SendThrow(ThreeCards()), CCardConnection::kRequestFailed);
    EXPECT_EQ(app.connection.SendGameData(19840327, {}, 0), 0) << "a relay sent without waiting is not waited for";

    app.connection.Disconnect();
    // Sent without waiting, a card request counts as sent; its code still says what happened.
    EXPECT_EQ(app.connection.SendGameData(19840327, {}, 0), CGameConnection::kResultNotConnected);
    EXPECT_EQ(app.connection.AskCardView(), 1);
    EXPECT_EQ(app.connection.SendPass(PassRecord{}), CCardConnection::kRequestFailed);
    const std::string text = log.Text();
    // The log tells the failures apart: 1030 where the server stayed silent, 1031 where the
    // connection was already closed.
    EXPECT_NE(text.find("ProcoessRequest Faild,ReQuestid:229510,nResponse:1030"), std::string::npos) << text;
    EXPECT_NE(text.find("ProcoessRequest Faild,ReQuestid:221080,nResponse:1030"), std::string::npos);
    EXPECT_NE(text.find("ProcoessRequest Faild,ReQuestid:223000,nResponse:1031"), std::string::npos);
    // Requests sent without waiting leave no line. The relay's own code is not a request id, so it
    // must not turn up as one either.
    EXPECT_EQ(text.find("ReQuestid:229550"), std::string::npos);
    EXPECT_EQ(text.find("ReQuestid:19840327"), std::string::npos);
}

TEST_F(CardConnectionTest, CardRequestsWaitFiveSeconds)
{
    struct Case {
        std::int32_t id;
        int seconds;
    };
    // 220000 and 220001 stand on either side of the limit: the first keeps 10 seconds, the second
    // already gets 5.
    const Case cases[] = {{221080, 5}, {229510, 5}, {220001, 5}, {220000, 10}, {201001, 15}, {200110, 30}};
    for (const Case& c : cases) {
        EXPECT_EQ(app.connection.GetRequestTimeout(c.id), c.seconds) << c.id;
    }
    // Requests up to 220000 keep the framework's results: one sent without a connection fails.
    std::int32_t length = 0;
    std::int32_t result = 0;
    EXPECT_EQ(app.connection.ProcoessRequest(nullptr, 201180, &length, nullptr, &result, nullptr, 0), 0);
    // The same unconnected call above 220000 returns 1, so this return value is no proof of
    // delivery.
    EXPECT_EQ(app.connection.ProcoessRequest(nullptr, 221000, &length, nullptr, &result, nullptr, 0), 1);
}

TEST_F(CardConnectionTest, TheCardViewRequest)
{
    TableTestServer& s = Serve();
    EXPECT_EQ(app.connection.AskCardView(), 1);
    ASSERT_TRUE(s.WaitForRequests(229550, 1));
    const auto asks = s.RequestsOf(229550);
    EXPECT_FALSE(asks[0].replyExpected);
    EXPECT_EQ(asks[0].body, Ints({1001, 31, 3, 1, 0, 0, 0, 0}));
}

TEST_F(CardConnectionTest, AFailedRelayIsReportedWithItsCode)
{
    TableTestServer& s = Serve();
    const Bytes first = Ints({31, 1002, 19840350, 0, 0});
    // No callback is set yet, so this message goes through and becomes the "notification before
    // it" in the report.
    app.notify.HandleNotify(229500, first.data(), first.size());
    // The exception must not leave HandleNotify; it has to end as a 201162 report to the server.
    app.frame.view.onGameData = [] { throw std::runtime_error("view failed"); };
    // Five header ints and one payload int make 24 bytes, the size expected at offset 28. The
    // first message had no payload, hence 20 at offset 44.
    const Bytes failing = Ints({31, 1002, 19840352, 0, 4, 2});
    app.notify.HandleNotify(229500, failing.data(), failing.size());
    ASSERT_TRUE(s.WaitForRequests(201162, 1));
    const Bytes report = s.RequestsOf(201162)[0].body;
    ASSERT_EQ(report.size(), 128u);
    EXPECT_EQ(IntAt(report, 0), 1001);
    EXPECT_EQ(IntAt(report, 20), 229500);
    EXPECT_EQ(IntAt(report, 24), 19840352) << "the failed message's code";
    EXPECT_EQ(IntAt(report, 28), 24);
    EXPECT_EQ(IntAt(report, 36), 229500);
    EXPECT_EQ(IntAt(report, 40), 19840350) << "the code of the notification before it";
    EXPECT_EQ(IntAt(report, 44), 20);
    EXPECT_EQ(app.notify.GetLastCode(), 19840352);

    // Any other failed notification leaves offset 24 at 0.
    app.frame.view.onGameData = nullptr;
    const Bytes bad = Ints({31, 1002, 19840352, 0, 4, 2});
    // The bytes are those of the failed relay, with 19840352 at offset 8, but under id 221170 they
    // are not read as a relay code.
    app.connection.Send201162(221170, bad.data(), static_cast<std::int32_t>(bad.size()));
    ASSERT_TRUE(s.WaitForRequests(201162, 2));
    EXPECT_EQ(IntAt(s.RequestsOf(201162)[1].body, 24), 0);
}

} // namespace
