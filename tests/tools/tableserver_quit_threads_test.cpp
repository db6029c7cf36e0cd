// The table server's forced quit, under the manual clock: a player asks to quit the running round;
// the other humans are shown the request as the client's quit-request box reads it, the robots
// answer after their delay (agreeing when the request says why), and every answer reaches every
// human. The first refusal ends the request and the round goes on; when everyone agreed the leaver's
// penalty goes to the table with the end of its game, the humans leave the table and their seats are
// the robots' again, and the round is not written as a replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "tests/support/IntBodies.h"
#include "tests/support/TempFolder.h"
#include "tests/tools/RawRoundDriver.h"
#include "tests/tools/RawTableClient.h"
#include "tests/tools/TableServerHarness.h"

namespace {

using testsupport::IntAt;
using testsupport::ZekReceived;

constexpr std::int32_t kUser = 1001;
constexpr std::int32_t kOther = 1002;
constexpr int kChair = 2;
constexpr int kOtherChair = 3;
constexpr std::int32_t kQuitAsk = 201212;
constexpr std::int32_t kQuitAnswer = 201213;
constexpr std::int32_t kGameEnded = 211000;
constexpr int kRobotDelayMs = 1000;

TableServerSettings Settings(int humans, const std::filesystem::path& replays = {})
{
    TableServerSettings s;
    s.table.roomId = RawTableClient::kRoom;
    s.table.tableNumber = RawTableClient::kTable;
    s.table.robotDelayMs = kRobotDelayMs;
    s.table.humansToStart = humans;
    s.table.seed = 7;
    s.replayFolder = replays.string();
    return s;
}

// What a human at the table saw of a request's answers: {answering user, asking user, answer}.
struct Answer {
    std::int32_t from;
    std::int32_t asking;
    std::int32_t answer;
    bool operator==(const Answer&) const = default;
};

std::vector<Answer> TakeAnswers(RawTableClient& client)
{
    std::vector<Answer> answers;
    for (const ZekReceived& push : client.TakeKept()) {
        if (push.header.id == kQuitAnswer) {
            answers.push_back({IntAt(push.body, 0), IntAt(push.body, 16), IntAt(push.body, 20)});
        }
    }
    return answers;
}

std::string Reason(const ZekReceived& push)
{
    return std::string(reinterpret_cast<const char*>(push.body.data() + 20));
}

// The largest loss a round of the mode a silent choice takes can cost: what the leaver pays.
std::int32_t SilentModePenalty(const RawRoundDriver& driver)
{
    return driver.emperor == driver.guard ? -16 : -4;
}

TEST(TableServerQuit, TheRobotsLetAPlayerGoWhoSaysWhyAndTheRoundEndsWithItsPenalty)
{
    platform::ManualClock clock;
    testsupport::TempFolder replays{"mrvt-quit-replays-"};
    TableServerHarness server(Settings(1, replays.Path()));
    RawTableClient client(server.Port());
    ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
    RawRoundDriver driver(client, clock, kUser, kChair);
    ASSERT_TRUE(driver.Start()) << server.Dump();

    client.Send(kQuitAsk, rawbodies::QuitRequest(kUser, kChair, platform::Utf8ToGbk("家里有事")), false);
    ASSERT_TRUE(client.Sync());
    EXPECT_TRUE(TakeAnswers(client).empty()) << "the robots think a moment first";
    clock.Advance(kRobotDelayMs);
    ZekReceived ended;
    ASSERT_TRUE(client.WaitPush(kGameEnded, &ended)) << server.Dump();
    const std::vector<Answer> expected = {
        {TableGame::kRobotUserBase + 0, kUser, 1},
        {TableGame::kRobotUserBase + 1, kUser, 1},
        {TableGame::kRobotUserBase + 3, kUser, 1},
        {TableGame::kRobotUserBase + 4, kUser, 1},
    };
    EXPECT_EQ(TakeAnswers(client), expected) << "each robot's answer, before the end";
    EXPECT_EQ(IntAt(ended.body, 0), kUser);
    EXPECT_EQ(IntAt(ended.body, 4), kChair);
    EXPECT_EQ(IntAt(ended.body, 8), 1) << "a forced quit";
    EXPECT_EQ(IntAt(ended.body, 20), SilentModePenalty(driver)) << "the score it costs";
    EXPECT_EQ(IntAt(ended.body, 24), 0) << "no silver at a table without a base silver";
    EXPECT_TRUE(client.WaitClosed()) << "the player has left the table\n" << server.Dump();

    // The table waits for a new round; nothing of the ended one is written.
    RawTableClient next(server.Port());
    EXPECT_EQ(next.Enter(kUser, kChair), 210200) << server.Dump();
    EXPECT_EQ(server.Count("replay written"), 0u) << server.Dump();
    EXPECT_TRUE(std::filesystem::is_empty(replays.Path()));
}

TEST(TableServerQuit, WithoutAReasonARobotRefusesAndThePlayerPlaysOnAndMayAskAgain)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings(1));
    RawTableClient client(server.Port());
    ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
    RawRoundDriver driver(client, clock, kUser, kChair);
    ASSERT_TRUE(driver.Start()) << server.Dump();

    client.Send(kQuitAsk, rawbodies::QuitRequest(kUser, kChair, ""), false);
    ASSERT_TRUE(client.Sync());
    clock.Advance(kRobotDelayMs);
    ZekReceived m;
    ASSERT_TRUE(client.WaitPush(kQuitAnswer, &m)) << server.Dump();
    EXPECT_EQ(IntAt(m.body, 0), TableGame::kRobotUserBase + 0);
    EXPECT_EQ(IntAt(m.body, 16), kUser);
    EXPECT_EQ(IntAt(m.body, 20), 0) << "refused";
    clock.Advance(kRobotDelayMs);
    ASSERT_TRUE(client.Sync());
    EXPECT_EQ(client.Kept(kQuitAnswer), 0u) << "the first refusal ends the request";
    EXPECT_EQ(client.Kept(kGameEnded), 0u);
    client.DropKept();

    // The round went on; a second request that says why is agreed to.
    client.Send(kQuitAsk, rawbodies::QuitRequest(kUser, kChair, "sorry"), false);
    ASSERT_TRUE(client.Sync());
    clock.Advance(kRobotDelayMs);
    EXPECT_TRUE(client.WaitPush(kGameEnded, &m)) << server.Dump();
    EXPECT_EQ(IntAt(m.body, 4), kChair);
}

TEST(TableServerQuit, AnotherHumanIsShownTheRequestAndAnswersIt)
{
    enum class Does { kAgrees, kRefuses, kSaysNothing };
    struct Case {
        const char* what;
        Does does;
        bool ends;
    };
    const Case cases[] = {
        {"agrees", Does::kAgrees, true},
        {"refuses", Does::kRefuses, false},
        {"says nothing", Does::kSaysNothing, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::ManualClock clock;
        TableServerHarness server(Settings(2));
        RawTableClient asker(server.Port());
        RawTableClient other(server.Port());
        ASSERT_EQ(asker.Enter(kUser, kChair), 210200) << server.Dump();
        ASSERT_EQ(other.Enter(kOther, kOtherChair), 210200) << server.Dump();
        other.Send(201160, rawbodies::SeatHead(kOther, kOtherChair), false);
        RawRoundDriver driver(asker, clock, kUser, kChair);
        ASSERT_TRUE(driver.Start()) << server.Dump();
        other.DropKept();

        asker.Send(kQuitAsk, rawbodies::QuitRequest(kUser, kChair, "a reason"), false);
        ZekReceived shown;
        ASSERT_TRUE(other.WaitPush(kQuitAsk, &shown)) << server.Dump();
        EXPECT_EQ(IntAt(shown.body, 0), kUser) << "the asking player";
        EXPECT_EQ(Reason(shown), "a reason");
        ASSERT_TRUE(asker.Sync());
        EXPECT_EQ(asker.Kept(kQuitAsk), 0u) << "the asker is not asked";

        if (c.does != Does::kSaysNothing) {
            other.Send(kQuitAnswer, rawbodies::QuitAnswer(kOther, kOtherChair, kUser, c.does == Does::kAgrees), false);
            ASSERT_TRUE(other.Sync());
        }
        clock.Advance(c.does == Does::kSaysNothing ? TableGame::kQuitAnswerWaitMs : kRobotDelayMs);
        if (c.ends) {
            ZekReceived ended;
            for (RawTableClient* client : {&asker, &other}) {
                ASSERT_TRUE(client->WaitPush(kGameEnded, &ended)) << server.Dump();
                EXPECT_EQ(IntAt(ended.body, 0), kUser);
                EXPECT_TRUE(client->WaitClosed()) << "both humans leave the table";
            }
            continue;
        }
        // The refusal, the other's own or the one its silence gives, reaches both; the round goes on.
        const Answer refusal{kOther, kUser, 0};
        for (RawTableClient* client : {&asker, &other}) {
            ASSERT_TRUE(client->Sync());
            EXPECT_EQ(client->Kept(kGameEnded), 0u);
            const std::vector<Answer> answers = TakeAnswers(*client);
            ASSERT_FALSE(answers.empty()) << server.Dump();
            EXPECT_EQ(answers.back(), refusal);
        }
        EXPECT_EQ(server.Count("forced quit"), 0u) << server.Dump();
    }
}

TEST(TableServerQuit, OutsideARoundOrForSomeoneElseNothingHappens)
{
    platform::ManualClock clock;
    TableServerHarness server(Settings(2));
    RawTableClient client(server.Port());
    ASSERT_EQ(client.Enter(kUser, kChair), 210200) << server.Dump();
    // No round runs (a second human is wanted).
    client.Send(kQuitAsk, rawbodies::QuitRequest(kUser, kChair, "why"), false);
    // An answer to a request nobody made.
    client.Send(kQuitAnswer, rawbodies::QuitAnswer(kUser, kChair, 9001, true), false);
    clock.Advance(kRobotDelayMs);
    ASSERT_TRUE(client.Sync()) << server.Dump();
    EXPECT_EQ(client.Kept(kQuitAnswer), 0u);
    EXPECT_EQ(client.Kept(kGameEnded), 0u);
    EXPECT_EQ(server.Count("refused chair=2 quit request: no round is running"), 1u) << server.Dump();
    EXPECT_EQ(server.Count("ignored chair=2 quit answer"), 1u) << server.Dump();
}

} // namespace
