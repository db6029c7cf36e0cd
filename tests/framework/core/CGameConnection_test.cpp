// The connection against the loopback table server: the connect sequence directly and through real
// proxies, the version check, the request function's results (1030, 1031, 60031, late replies), the
// result texts of each request family and the bodies the requests send.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "framework/core/CServerChannel.h"
#include "framework/core/FrameworkSettings.h"
#include "net/ZekLog.h"
#include "platform/Gbk.h"
#include "platform/Ini.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/core/TableTestApp.h"
#include "tests/support/IntBodies.h"
#include "tests/support/LoopbackStream.h"
#include "tests/support/NotifyCollector.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::Bytes;
using testsupport::IntAt;
using testsupport::Ints;
using testsupport::TableAnswer;
using testsupport::TableTestServer;

// Exercises the request side of the connection by scripting the loopback server: a test queues an
// answer under a request id, makes the call, then compares the return, the text and the out
// values, and often the body the server recorded. The answer must be queued before the call, and
// the connection must be open, which Serve does for most tests. Answers under one id are used up
// in the order they were queued. Texts leave the connection in GBK while the literals here are
// UTF-8, so one side is converted before they are compared.
std::string Gbk(const char* utf8)
{
    return platform::Utf8ToGbk(utf8);
}

// The member order matters: folders and times are set up before app and outlive it, and server,
// declared last, is destroyed first. The tests count on the seated players: the own user 1001 on
// seat 1 and user 1002 on seat 2.
class ConnectionTest : public ::testing::Test {
protected:
    ConnectionTest() { app.SeatPlayers(); }

    // The codec is taken from the app so that both ends agree on it. The number of connections
    // must match how often the test connects to this one server.
    TableTestServer::Settings Settings(int connections = 1)
    {
        TableTestServer::Settings settings;
        settings.codec = app.ServerCodec();
        settings.connections = connections;
        return settings;
    }

    // Starts a server and connects to it.
    TableTestServer& Serve()
    {
        // Kept in the fixture so that the returned reference stays valid to the end of the test; a
        // second call would destroy the first server.
        server = std::make_unique<TableTestServer>(Settings());
        // An EXPECT, as an ASSERT can't be used in a function that returns a value.
        EXPECT_TRUE(app.ConnectTo(server->Port(), pushes.ThreadId())) << "the connect failed";
        return *server;
    }

    SettingsFolders folders;
    FastFrameworkTimes times;
    testsupport::NotifyCollector pushes;
    TableTestApp app;
    std::unique_ptr<TableTestServer> server;
};

TEST_F(ConnectionTest, ConnectsGreetsAndChecksTheVersion)
{
    TableTestServer& s = Serve();
    std::string text;
    int major = 0, minor = 0;
    ASSERT_EQ(app.connection.CheckVersion(&text, &major, &minor), 1) << platform::GbkToUtf8(text);
    ASSERT_EQ(s.Greetings().size(), 1u);
    // Builds the length 21 as four bytes with the text behind it, 25 bytes in all; the comparison
    // then starts at byte 4, since the server hands out the greeting without its length.
    Bytes expected = Ints({21});
    expected.insert(expected.end(), CServerChannel::GetGreetingText(), CServerChannel::GetGreetingText() + 21);
    EXPECT_EQ(testsupport::ToHex(s.Greetings()[0]), testsupport::ToHex(Bytes(expected.begin() + 4, expected.end())));
    const auto version = s.RequestsOf(201001);
    ASSERT_EQ(version.size(), 1u);
    EXPECT_TRUE(version[0].replyExpected);
    EXPECT_TRUE(version[0].body.empty());
    EXPECT_TRUE(version[0].crcOk);
    EXPECT_EQ(version[0].frames[0].crcFlag, 1) << "every frame carries a CRC";
    EXPECT_EQ(app.connection.GetLastServerHost(), "127.0.0.1");
    EXPECT_EQ(app.connection.GetLastPort(), s.Port());
    // The version request is the one round trip; connecting and greeting do not count.
    EXPECT_EQ(app.connection.GetRoundTripCount(), 1);
}

TEST_F(ConnectionTest, AnUnreachableServerFailsWithoutTheProxyReason)
{
    // Stays alive through the connect, so that the port goes on refusing.
    const testsupport::RefusingPort refusing;
    const std::uint16_t port = refusing.Port();
    ASSERT_NE(port, 0);
    int reason = 0;
    EXPECT_FALSE(app.ConnectTo(port, pushes.ThreadId(), &reason));
    // The lobby has no proxy set here, so the reason stays 0; a failure at the proxy would give 1.
    EXPECT_EQ(reason, 0);
}

TEST_F(ConnectionTest, WithoutTheKeyFileThereIsNoCodec)
{
    // A table without keys and no table at all are both tried: each makes setting a codec that
    // needs a key fail with 0.
    ZekKeyTable empty;
    app.connection.SetKeyTable(&empty);
    EXPECT_EQ(app.connection.SetDefaultCodec(), 0);
    app.connection.SetKeyTable(nullptr);
    EXPECT_EQ(app.connection.SetCodec(nullptr, 0, 0x100, 0), 0);
    EXPECT_EQ(app.connection.SetCodec(nullptr, 0, 0, 0), 1) << "no cipher needs no key";
}

// The body the server answers with, then what CheckVersion must return and write. The text is
// UTF-8; major and minor start at 0 in each round, so a 0 also stands for a value that was left
// alone.
struct VersionCase {
    const char* what;
    Bytes body;
    int accepted;
    const char* text;
    int major;
    int minor;
};

TEST_F(ConnectionTest, VersionMatrix)
{
    // The program counts as 2.1. A lower number, as in 2.0 or 1.9, means the server is behind and
    // asks for patience; a higher minor asks for an update and a higher major for a new program.
    // Just the number that is ahead is handed back: 2.2 gives minor 2 with major 0, and 3.0 gives
    // major 3. Two ints, eight bytes, are enough for a verdict; seven bytes or none count as a
    // busy server.
    const VersionCase cases[] = {
        {"2.1", TableTestServer::VersionBody(2, 1), 1, "", 0, 0},
        {"2.0", TableTestServer::VersionBody(2, 0), 0, "服务正在更新中，请稍候再试。", 0, 0},
        {"2.2", TableTestServer::VersionBody(2, 2), 0, "您的游戏程序需要更新。", 0, 2},
        {"3.x", TableTestServer::VersionBody(3, 0), 0, "您的游戏程序太旧了,必须下载新的程序才能玩游戏。", 3, 0},
        {"1.x", TableTestServer::VersionBody(1, 9), 0, "服务正在更新中，请稍候再试。", 0, 0},
        {"eight bytes", Ints({2, 1}), 1, "", 0, 0},
        {"a short body", Bytes{2, 0, 0, 0, 1, 0, 0}, 0, "服务器繁忙，请稍候再试。", 0, 0},
        {"an empty body", Bytes{}, 0, "服务器繁忙，请稍候再试。", 0, 0},
    };
    for (const VersionCase& c : cases) {
        // A server of its own for each case, as it is set up for one connection; the Disconnect at
        // the end of the round lets the next case connect anew.
        TableTestServer s(Settings());
        s.SetAnswer(201001, TableAnswer::Result(10, c.body));
        ASSERT_TRUE(app.ConnectTo(s.Port(), pushes.ThreadId())) << c.what;
        std::string text;
        int major = 0, minor = 0;
        EXPECT_EQ(app.connection.CheckVersion(&text, &major, &minor), c.accepted) << c.what;
        EXPECT_EQ(platform::GbkToUtf8(text), c.text) << c.what;
        EXPECT_EQ(major, c.major) << c.what;
        EXPECT_EQ(minor, c.minor) << c.what;
        app.connection.Disconnect();
    }
}

TEST_F(ConnectionTest, AServerThatDoesNotAnswerIsLateUntilItAnswersAndKeepsItsConnection)
{
    TableTestServer& s = Serve();
    std::string text;
    std::int32_t result = 0;
    std::int32_t length = 0;
    // A server that stops: its reply to the first request comes only after the request gave up.
    TableAnswer late = TableAnswer::Result(10, Ints({111}));
    // The server takes the request but keeps this reply back until ReleaseHeld, so the request
    // runs into its time limit.
    late.held = true;
    s.QueueAnswer(201140, late);
    EXPECT_FALSE(app.IsServerLate());
    EXPECT_EQ(app.connection.ProcoessRequest(&text, 201140, &length, nullptr, &result, nullptr, 1), 0);
    EXPECT_EQ(result, 1030);
    EXPECT_TRUE(app.IsServerLate()) << "a request without its reply in time says nothing";
    // The reply with 111 now goes out ahead of the one with 222. The next request must pass over
    // it, which the 222 read below proves.
    s.ReleaseHeld();
    s.QueueAnswer(201140, TableAnswer::Result(10, Ints({222})));
    CGameConnection::Reply reply;
    ASSERT_EQ(app.connection.ProcoessRequest(&text, 201140, &length, nullptr, &result, &reply, 1), 1)
        << "the late reply ended a connection that works";
    EXPECT_EQ(IntAt(reply, 0), 222);
    EXPECT_FALSE(app.IsServerLate()) << "the server answers again";
}

TEST_F(ConnectionTest, NotConnectedMissingAndLateRepliesAndErrorTexts)
{
    std::string text;
    // A value no request gives, so that a result left unwritten would show.
    std::int32_t result = 424242;
    std::int32_t length = 0;
    // Made before Serve, so there is no connection yet: 1031 comes with the text for a lost
    // connection.
    EXPECT_EQ(app.connection.ProcoessRequest(&text, 201140, &length, nullptr, &result, nullptr, 1), 0);
    EXPECT_EQ(result, 1031);
    EXPECT_EQ(text, Gbk("与服务器连接断开。"));

    TableTestServer& s = Serve();
    TableAnswer missing;
    // Unlike a held answer, this one is never sent; the caller sees the same 1030 in both cases.
    missing.noReply = true;
    s.QueueAnswer(201140, missing);
    result = 424242;
    EXPECT_EQ(app.connection.ProcoessRequest(&text, 201140, &length, nullptr, &result, nullptr, 1), 0);
    EXPECT_EQ(result, 1030);
    EXPECT_EQ(text, Gbk("请求处理超时。"));
    EXPECT_EQ(app.connection.GetRoundTripCount(), 0) << "a request without a reply is not counted";

    // A late reply: the wait runs out, the reply comes afterwards and is not taken for the next one.
    TableAnswer late = TableAnswer::Result(10, Ints({111}));
    late.held = true;
    s.QueueAnswer(201140, late);
    // Queued behind the held one under the same id: the first request gets 111, too late, and the
    // second gets 222.
    s.QueueAnswer(201140, TableAnswer::Result(10, Ints({222})));
    EXPECT_EQ(app.connection.ProcoessRequest(&text, 201140, &length, nullptr, &result, nullptr, 1), 0);
    EXPECT_EQ(result, 1030);
    s.ReleaseHeld();
    CGameConnection::Reply reply;
    ASSERT_EQ(app.connection.ProcoessRequest(&text, 201140, &length, nullptr, &result, &reply, 1), 1);
    EXPECT_EQ(IntAt(reply, 0), 222);

    const std::string serverText = Gbk("服务器说不行");
    Bytes errorBody(serverText.begin(), serverText.end()); // no terminator: the text ends with the body
    s.QueueAnswer(201140, TableAnswer::Result(60031, errorBody));
    // A result of 60031 brings its text in the body. The body has no closing zero, so its length
    // must bound the copy.
    EXPECT_EQ(app.connection.ProcoessRequest(&text, 201140, &length, nullptr, &result, &reply, 1), 0);
    EXPECT_EQ(result, 60031);
    EXPECT_EQ(text, serverText);
    EXPECT_EQ(length, 0);
    // reply still held the 222 of the request before, so being empty means it was cleared; the
    // error body goes into the text and not into the reply.
    EXPECT_TRUE(reply.empty());

    // A send without waiting succeeds with result 0.
    result = 424242;
    // The last argument 0 means not to wait for a reply, so no answer is queued for it.
    EXPECT_EQ(app.connection.ProcoessRequest(&text, 201160, &length, nullptr, &result, nullptr, 0), 1);
    EXPECT_EQ(result, 0);
}

// A connection whose every send fails at once, as one whose peer is gone.
class FailingSendConnection : public CGameConnection {
public:
    using CGameConnection::CGameConnection;
    // Says connected, as otherwise the request would end at the check for a connection and never
    // reach SendRequest.
    int IsConnected() const override { return 1; }
    // Returning 0 with timedOut at 0 tells a failed send from a reply that did not come, which
    // would be reported as 1030.
    int SendRequest(const ZekEnvelope&, const ZekMessage&, ZekMessage*, int* timedOut, DWORD, std::uint32_t,
                    std::uint32_t, int, const char*, unsigned) override
    {
        *timedOut = 0;
        return 0;
    }
};

TEST_F(ConnectionTest, ASendFailureSetsItsResult)
{
    FailingSendConnection failing(app);
    std::string text;
    std::int32_t result = 424242;
    std::int32_t length = 0;
    EXPECT_EQ(failing.ProcoessRequest(&text, 201140, &length, nullptr, &result, nullptr, 1), 0);
    EXPECT_EQ(result, 1031) << "the result is set, not left as the caller had it";
    // 1031 is also the result without a connection, so the text is what tells the two apart.
    EXPECT_EQ(text, Gbk("请求发送失败。"));
}

TEST_F(ConnectionTest, RequestTimeoutsPerId)
{
    // 200110 and 201220 are sent by RequestEnterGame and RequestEnterMatch; they share the longest
    // limit in this test, twice that of the version request 201001.
    for (std::int32_t id : {200110, 201220, 214000, 214001, 214010}) {
        EXPECT_EQ(app.connection.GetRequestTimeout(id), 30) << id;
    }
    EXPECT_EQ(app.connection.GetRequestTimeout(201001), 15);
    EXPECT_EQ(app.connection.GetRequestTimeout(201130), 5);
    EXPECT_EQ(app.connection.GetRequestTimeout(201125), 10);
}

TEST_F(ConnectionTest, ResultTextTables)
{
    // One row checks the same code in three lookups that do not agree. For the unknown 12345,
    // GetResultText and GetResultText3 leave the string as it was, while GetResultText2 writes its
    // general failure text. 60023 shows that two lookups can also word one code differently.
    struct Case {
        std::int32_t code;
        const char* one; // null: unchanged
        const char* two;
        const char* three;
    } const cases[] = {
        {1000, "对象不存在。", "操作失败！", "对象不存在。"},
        {1011, nullptr, "操作失败！", "无效的参数。"},
        {10000, "不支持的请求。", "操作失败！", "不支持的请求。"},
        {60023, nullptr, "请求失败，请您重新登录大厅进行身份验证。", "与服务器连接已经断开。"},
        {60101, nullptr, "帐户已被禁用，请与管理员联系。", "帐户已被禁用，请与管理员联系。"},
        {210010, "游戏还没有准备好,请稍候再旁观。", "操作失败！", nullptr},
        {210535, "进入游戏失败，请重新开始。", "操作失败！", nullptr},
        {12345, nullptr, "操作失败！", nullptr},
    };
    for (const Case& c : cases) {
        // A seed that no table contains, which makes an untouched string visible.
        std::string one = "keep", two = "keep", three = "keep";
        app.connection.GetResultText(&one, c.code);
        app.connection.GetResultText2(&two, c.code);
        app.connection.GetResultText3(&three, c.code);
        EXPECT_EQ(platform::GbkToUtf8(one), c.one ? c.one : "keep") << c.code;
        EXPECT_EQ(platform::GbkToUtf8(two), c.two) << c.code;
        EXPECT_EQ(platform::GbkToUtf8(three), c.three ? c.three : "keep") << c.code;
    }
}

// One request operation answered with a result (and body): its return and its text.
struct FamilyCase {
    const char* what;
    std::int32_t id;
    std::int32_t result;
    Bytes body;
    // Takes the app and the text alone, so that requests with different parameters fit one table;
    // the lambdas below fill in the rest.
    std::function<int(TableTestApp&, std::string*)> call;
    int returns;
    const char* text; // UTF-8
};

TEST_F(ConnectionTest, ResultTextsOfEachRequestFamily)
{
    // The return is the other way round from the other requests here: 0 when leaving went through,
    // 1 when it was refused.
    auto leave = [](TableTestApp& a, std::string* t) { return a.connection.RequestLeave(t, 1001, 1); };
    auto reward = [](TableTestApp& a, std::string* t) { return a.connection.RequestSilverReward(t, 2); };
    auto take = [](TableTestApp& a, std::string* t) {
        std::int32_t amount = 900, result = 0;
        const int r = a.connection.RequestTakeSilver(t, &amount, &result);
        // On 60092 the amount comes back changed to what may still be taken. It is added to the
        // text so that the case can check it: with 1000 and 300 in the body, 1000 - 300 = 700, and
        // the text ends in |700.
        if (result == 60092) {
            *t += "|" + std::to_string(amount);
        }
        return r;
    };
    auto deposit = [](TableTestApp& a, std::string* t) { return a.connection.RequestDepositSilver(t, 300, 4242); };
    auto enter = [](TableTestApp& a, std::string* t) { return a.connection.RequestEnterGame(t); };
    auto safeBox = [](TableTestApp& a, std::string* t) {
        std::array<std::uint8_t, 32> out{};
        // A result of 10 is not enough for this request: without a body to fill the array it
        // returns 0 and the general failure text.
        return a.connection.RequestSafeBox(t, &out);
    };
    auto change = [](TableTestApp& a, std::string* t) { return a.connection.RequestChangeTable(t); };
    // 1000 already paid in of at most 5000, each followed by a zero int, which leaves 4000.
    Bytes monthly = Ints({1000, 0, 5000, 0});
    // The limit texts depend on the numbers in the body. For the daily limit, 40 of 100 leaves 60
    // to name, while 100 of 100 leaves nothing and gives the text for a limit already reached. A
    // monthly body too short for its values is read as a limit of 0, which also counts as reached.
    // Success is not the same code everywhere: most requests here give 10, but the enter request
    // gives 210200.
    const std::vector<FamilyCase> cases = {
        {"leave done", 201125, 10, {}, leave, 0, ""},
        {"leave refused",
         201125,
         210086,
         {},
         leave,
         1,
         "生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)"},
        {"leave wait", 201125, 210085, Ints({45}), leave, 1,
         "系统已经为您分配了随机桌位，\r\n\r\n必须再等 45 秒钟才能离开。"},
        {"leave result", 201125, 210087, {}, leave, 1, "离开游戏失败，请等待本局结果提交。"},
        {"reward done", 201303, 10, {}, reward, 1, ""},
        {"reward failed", 201303, 10100, {}, reward, 0, "请求处理失败。"},
        {"reward maximum", 201303, 229604, Ints({5000}), reward, 0, "高于房间最高银子限制【5000两】。"},
        {"reward room", 201303, 60042, {}, reward, 0, "系统禁止在【Room】里存放银子。"},
        {"reward password", 201303, 1020, {}, reward, 0, "密码错误。"},
        {"take done", 200042, 10, {}, take, 1, ""},
        {"take too much", 200042, 60005, {}, take, 0, "您的划帐数额超过现在拥有的金额。"},
        {"take gift rounds", 200042, 60070, Ints({3}), take, 0,
         "很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 3 局才能转出。"},
        {"take gift part", 200042, 60092, Ints({1000, 300}), take, 0,
         "很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出700两。(至少保留300两)|700"},
        {"take minimum", 200042, 229603, Ints({100}), take, 0, "低于房间最低银子限制【100两】。"},
        {"take playing", 200042, 229601, {}, take, 0, "正在玩的游戏不能划帐。"},
        {"take closed room", 200042, 60040, {}, take, 0, "对不起，此房间已关闭，请到别的房间。"},
        {"take other", 200042, 777, {}, take, 0, "操作失败！"},
        {"deposit done", 200041, 10, {}, deposit, 1, "银子已经成功划入您指定的游戏。"},
        {"deposit answer", 200041, 1011, {}, deposit, 0, "保护密码计算结果错误。"},
        {"deposit daily reached", 200041, 60086, Ints({100, 100}), deposit, 0,
         "系统限定每日划入【Room】不能超过100两，\r\n今天您已经超限，到明天才能划银。"},
        {"deposit daily left", 200041, 60086, Ints({40, 100}), deposit, 0,
         "系统限定每日划入【Room】不能超过100两，\r\n今天您最多还可以划入60两。"},
        {"deposit monthly left", 200041, 60095, monthly, deposit, 0,
         "系统限定每月划入游戏总额不能超过5000两，\r\n本月您最多还可以划入4000两。"},
        {"deposit monthly short body", 200041, 60095, Ints({1}), deposit, 0,
         "系统限定每月划入游戏不能超过0两，\r\n本月您已经超限，到下个月才能划银。"},
        {"deposit ready", 200041, 229600, {}, deposit, 0, "已经准备的游戏不能划帐。"},
        {"enter done", 200110, 210200, {}, enter, 1, ""},
        {"enter wait result", 200110, 210087, {}, enter, 0, "进入游戏失败，请等待本局结果提交。"},
        {"enter refused", 200110, 210060, {}, enter, 0, "进入游戏失败，请重新开始。"},
        {"enter error text", 200110, 60031, Bytes{'n', 'o', 0}, enter, 0, "no"},
        {"safe box refused", 200040, 60101, {}, safeBox, 0, "帐户已被禁用，请与管理员联系。"},
        {"safe box without body", 200040, 10, {}, safeBox, 0, "操作失败！"},
        {"change too often",
         201300,
         210550,
         {},
         change,
         0,
         " <z=lq系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n"},
    };
    TableTestServer& s = Serve();
    // Needed before the cases run: the Room field supplies the name inside the brackets of the
    // texts, and without the transfer flags the take request would be refused before it is sent.
    app.SetProcessCommandLine("7|127.0.0.1|3|0|0|1001|3|1|0|0|Room|0|4|16777216|0");
    ASSERT_EQ(app.ParseCommandLine(), 1); // a silver room that allows safe-box transfers
    for (const FamilyCase& c : cases) {
        // One answer for one call. A call that sent nothing would leave its answer behind for the
        // next case with the same id.
        s.QueueAnswer(c.id, TableAnswer::Result(c.result, c.body));
        std::string text;
        EXPECT_EQ(c.call(app, &text), c.returns) << c.what;
        EXPECT_EQ(platform::GbkToUtf8(text), c.text) << c.what;
    }
    EXPECT_EQ(app.frame.Lines("event|SubSystem|80000057").size(), 1u) << "the table change text goes to the chat";
}

TEST_F(ConnectionTest, RequestsThatMustNotBeSent)
{
    TableTestServer& s = Serve();
    std::string text;
    EXPECT_EQ(app.connection.RequestSilverReward(&text, -1), 0);
    // Starts at 5 to show that the refused request still sets it to 0.
    std::int32_t out = 5;
    EXPECT_EQ(app.connection.RequestSubsidy(&text, 1, 2, &out), 0);
    EXPECT_EQ(out, 0);
    std::int32_t amount = 10, result = 0;
    EXPECT_EQ(app.connection.RequestTakeSilver(&text, &amount, &result), 0) << "transfers not allowed here";
    EXPECT_EQ(app.connection.RequestTableCheck(&text), 0) << "the room does not assign seats";
    // The last argument 1 makes the own user an onlooker, who may neither change the table nor
    // open the safe box.
    app.SetIdentity(1001, 3, 1, 1); // looking on
    EXPECT_EQ(app.connection.RequestChangeTable(&text), 0);
    std::array<std::uint8_t, 32> box{};
    EXPECT_EQ(app.connection.RequestSafeBox(&text, &box), 0);
    // Back to a player, so that the next refusal comes from the emptied record of the own seat 1
    // and not from looking on.
    app.SetIdentity(1001, 3, 1, 0);
    app.SeatRecord(1).userId = 0;
    EXPECT_EQ(app.connection.RequestEnterGame(&text), 0);
    EXPECT_EQ(text, Gbk("对象不存在。"));
    // Serves as a marker: one connection keeps its order, so once this request has arrived, one
    // sent by the calls above would have arrived before it and raised the count.
    ASSERT_EQ(app.connection.Send201160(&text), 1);
    ASSERT_TRUE(s.WaitForRequests(201160, 1));
    const std::vector<testsupport::ZekReceived> sent = s.Requests();
    ASSERT_EQ(sent.size(), 1u) << "only the last send reached the server";
}

TEST_F(ConnectionTest, EnterRequestCarriesTheOwnRecords)
{
    TableTestServer& s = Serve();
    std::string text;
    // 210200 stores the body as the enter reply and reports OnEnterReply1; 210220, used further
    // down, fills the table record instead.
    s.QueueAnswer(200110, TableAnswer::Result(210200, Ints({9, 8, 7})));
    ASSERT_EQ(app.connection.RequestEnterGame(&text), 1) << platform::GbkToUtf8(text);
    const auto sent = s.RequestsOf(200110);
    ASSERT_EQ(sent.size(), 1u);
    const Bytes& body = sent[0].body;
    // The layout is fixed, so the offsets below are part of the protocol: the own user id at 0,
    // then the 3 and 1 of the own place at 16 and 20, and the machine id from 24 on. A field added
    // or resized in between would move those behind it.
    ASSERT_EQ(body.size(), 108u);
    EXPECT_EQ(IntAt(body, 0), 1001);
    EXPECT_EQ(IntAt(body, 4), 0x1) << "the own flag word";
    EXPECT_EQ(IntAt(body, 8), 7) << "the game id";
    EXPECT_EQ(IntAt(body, 12), 31);
    EXPECT_EQ(IntAt(body, 16), 3);
    EXPECT_EQ(IntAt(body, 20), 1);
    EXPECT_EQ(IntAt(body, 88), 304);
    EXPECT_NE(body[24], 0) << "the machine id";
    // IntAt reads from Bytes, so the first twelve bytes are copied out; offset 8 is the third int,
    // the 7.
    EXPECT_EQ(IntAt(Bytes(app.enterReply.begin(), app.enterReply.begin() + 12), 8), 7) << "the reply is stored";
    EXPECT_EQ(app.frame.Lines("OnEnterReply1").size(), 1u);

    // With this flag the request grows by the own wire record: 108 + 136 = 244 bytes, and the user
    // id at 108 is the start of the added part.
    app.SetFlags13(0x40);
    s.QueueAnswer(200110, TableAnswer::Result(210220, Bytes(300, 0xAB)));
    ASSERT_EQ(app.connection.RequestEnterGame(&text), 1);
    ASSERT_EQ(s.RequestsOf(200110).size(), 2u);
    const Bytes withWire = s.RequestsOf(200110)[1].body;
    ASSERT_EQ(withWire.size(), 244u);
    EXPECT_EQ(IntAt(withWire, 108), 1001) << "the own wire record follows";
    EXPECT_EQ(app.tableRecord[255], 0xAB) << "a longer reply fills its buffer and no more";
    EXPECT_EQ(app.IsGamePlaying(), 1);
}

TEST_F(ConnectionTest, MatchEnterRoutesItsReplies)
{
    TableTestServer& s = Serve();
    std::string text;
    const std::string closing = Gbk("比赛结束");
    // The body is the closing text, without a closing zero, and reaches closedWith unchanged.
    s.QueueAnswer(201220, TableAnswer::Result(210530, Bytes(closing.begin(), closing.end())));
    EXPECT_EQ(app.connection.RequestEnterMatch(&text), 1);
    EXPECT_EQ(app.closedWith, closing);
    // The return says that the result was recognised, not that the entry worked: a cancelled match
    // gives 1 too, and so does the short 210500 below. The unknown 99 gives 0.
    s.QueueAnswer(201220, TableAnswer::Result(210537));
    EXPECT_EQ(app.connection.RequestEnterMatch(&text), 1);
    EXPECT_EQ(app.frame.Lines("OnMatchSelfCancel").size(), 1u);
    s.QueueAnswer(201220, TableAnswer::Result(210500, Bytes(12, 0))); // short: dropped inside, still routed
    EXPECT_EQ(app.connection.RequestEnterMatch(&text), 1);
    EXPECT_TRUE(app.frame.Lines("OnMatchSignedUp").empty());
    s.QueueAnswer(201220, TableAnswer::Result(99));
    EXPECT_EQ(app.connection.RequestEnterMatch(&text), 0);
    ASSERT_EQ(s.RequestsOf(201220).size(), 4u);
    EXPECT_EQ(s.RequestsOf(201220)[0].body.size(), 176u);
}

TEST_F(ConnectionTest, IdleKickAndFlagReplies)
{
    TableTestServer& s = Serve();
    std::string text;
    s.QueueAnswer(201165, TableAnswer::Result(10));
    EXPECT_EQ(app.connection.Request201165(&text), 1);
    EXPECT_EQ(app.connection.idleKickStops, 1);
    // Any idle-kick count stays with the first reply; this result returns 0 and shows a notice
    // instead.
    s.QueueAnswer(201165, TableAnswer::Result(210541, Ints({0, 0, 300, 1000})));
    EXPECT_EQ(app.connection.Request201165(&text), 0);
    EXPECT_EQ(app.frame.Lines("ShowNotice").size(), 1u) << "the silver notice";
    s.QueueAnswer(201130, TableAnswer::Result(210030, Ints({0x4004})));
    EXPECT_EQ(app.connection.RequestUserFlags(), 1);
    EXPECT_EQ(app.GetFlags12(), 0x4004);
    // The flags are taken from this body as well, going from 0x4004 to 0, though the return is 0:
    // it tells the two results apart and not whether the flags changed.
    s.QueueAnswer(201130, TableAnswer::Result(10, Ints({0})));
    EXPECT_EQ(app.connection.RequestUserFlags(), 0);
    EXPECT_EQ(app.GetFlags12(), 0);
    s.QueueAnswer(201140, TableAnswer::Result(10, Bytes(10, 0x5A)));
    EXPECT_EQ(app.connection.Request201140(), 1);
    // The last of the ten bytes sent, so the whole short reply was copied.
    EXPECT_EQ(app.tableRecord[9], 0x5A);
}

TEST_F(ConnectionTest, SentBodies)
{
    TableTestServer& s = Serve();
    std::string text;
    app.connection.SendCallSeat(1002);
    app.connection.SendCallSeat(4444);
    app.connection.SendLeaveSeat(1002, 2);
    app.connection.Send201211(std::string(70, 'c'));
    app.connection.SendForceQuitReason(std::string(100, 'r'));
    app.connection.SendQuitAnswer(1002, 1);
    app.connection.Send214110(77);
    // These calls do not wait for replies. The last one sent is awaited, and as the connection
    // keeps the order, the earlier bodies have been recorded by then.
    ASSERT_TRUE(s.WaitForRequests(214110, 1));
    const auto calls = s.RequestsOf(201200);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].body.size(), 40u);
    EXPECT_EQ(IntAt(calls[0].body, 16), 1002);
    // The seat is looked up from the user id: 1002 sits on seat 2, while 4444 is not found and
    // gives -1.
    EXPECT_EQ(IntAt(calls[0].body, 20), 2);
    EXPECT_EQ(IntAt(calls[1].body, 20), -1) << "a player who is not at the table";
    EXPECT_FALSE(calls[0].replyExpected);
    const Bytes leave = s.RequestsOf(201120)[0].body;
    ASSERT_EQ(leave.size(), 96u);
    EXPECT_EQ(IntAt(leave, 0), 1002);
    EXPECT_EQ(IntAt(leave, 12), 2);
    EXPECT_EQ(IntAt(leave, 16), 1) << "another player";
    EXPECT_EQ(IntAt(leave, 28), 1001);
    const Bytes chat = s.RequestsOf(201211)[0].body;
    ASSERT_EQ(chat.size(), 128u);
    // Seventy characters are cut to 61 although the body has 80 bytes from offset 48 on, so the
    // limit is the text's own and not the end of the body.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(chat.data()) + 48), std::string(61, 'c'));
    const Bytes reason = s.RequestsOf(201212)[0].body;
    ASSERT_EQ(reason.size(), 84u);
    // A hundred characters are cut to 63; with the closing zero they fill the 64 bytes from offset
    // 20 to the end at 84.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(reason.data()) + 20), std::string(63, 'r'));
    EXPECT_EQ(IntAt(s.RequestsOf(201213)[0].body, 20), 1);
    const Bytes named = s.RequestsOf(214110)[0].body;
    ASSERT_EQ(named.size(), 380u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(named.data()) + 16), "own");
    EXPECT_EQ(IntAt(named, 52), 77);
}

TEST_F(ConnectionTest, NetStatsReportAndRestart)
{
    TableTestServer& s = Serve();
    // Sent before a round trip was recorded: the report still goes out, with zeros, so an average
    // over none must not divide by zero.
    app.connection.SendNetStats();
    app.connection.RecordRoundTrip(70000);
    app.connection.RecordRoundTrip(10000);
    app.connection.SendNetStats();
    app.connection.SendNetStats();
    ASSERT_TRUE(s.WaitForRequests(201020, 3));
    const auto reports = s.RequestsOf(201020);
    EXPECT_EQ(reports[0].body, Ints({1001, 0, 0, 0}));
    // The average uses the times as recorded, (70000 + 10000) / 2 = 40000, while the maximum is
    // capped at 60000. Capping before summing would give 35000 and fail here.
    EXPECT_EQ(reports[1].body, Ints({1001, 40000, 60000, 0})) << "a 70-second round trip is 60000 ms";
    // A report starts the figures over, so the third one, with nothing recorded since, is zeros
    // again.
    EXPECT_EQ(reports[2].body, Ints({1001, 0, 0, 0}));
}

TEST_F(ConnectionTest, SecretsAndBodiesStayOutOfTheLog)
{
    testsupport::TempFolder logs("mrvt-log-");
    ZekLogInit("Game", 0xA001D);
    ZekLogSetFolder(logs.Path());
    // app exists already at this point, so the test also relies on the proxy settings being read
    // at the connect and not when the app is built.
    SettingsFolders::WriteFile(folders.Platform() + "DireZadu.ini",
                               "[PROXY]\nNeed=1\nHost=127.0.0.1\nPort=1\nSock=3\nUser=secretuser\npwd=secretpass\n");
    folders.SetPlatformProgram();
    TableTestServer s(Settings());
    int reason = 0;
    EXPECT_FALSE(app.ConnectTo(s.Port(), pushes.ThreadId(), &reason));
    EXPECT_EQ(reason, 1);
    testsupport::LoopbackStream::Connect(s.Port()); // releases the server's wait for a client
    std::string text;
    // The same two flag values, 4 and 16777216, that the command line of the silver room carries
    // in the request family test.
    app.SetFlags12(0x4);
    app.SetFlags13(0x1000000);
    // Both calls are made without a connection and carry a marker value that can be searched for
    // in the log.
    app.connection.SendForceQuitReason("bodymarker");
    app.connection.RequestDepositSilver(&text, 1, 987654321);
    // Takes the folder away from the log before its files are read and before logs goes out of
    // scope.
    ZekLogSetFolder({});
    std::string all;
    for (const auto& entry : std::filesystem::directory_iterator(logs.Path())) {
        std::ifstream in(entry.path());
        std::stringstream content;
        content << in.rdbuf();
        all += content.str();
    }
    // Guards the loop below: in an empty log no secret would be found either, and the test would
    // pass without proving anything.
    EXPECT_FALSE(all.empty()) << "the failures were logged";
    char machine[32];
    GetMachineId(machine);
    // The proxy login, a message body, the answer of the deposit and the machine id. A new value
    // that must not be logged needs a marker above and an entry here.
    for (const std::string& secret : {std::string("secretuser"), std::string("secretpass"), std::string("bodymarker"),
                                      std::string("987654321"), std::string(machine)}) {
        EXPECT_EQ(all.find(secret), std::string::npos) << secret << " reached the log";
    }
}

} // namespace
