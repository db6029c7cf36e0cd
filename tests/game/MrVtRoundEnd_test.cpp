/*
 * Runs ShowRoundResult against a fake host that turns most calls into words, so that tests can
 * compare what was asked for and in which order. A test sets flags on the host or fields of the
 * result, runs the round's end and searches the recorded words. Chat text is kept in a list of its
 * own, and the countdown is a real object checked by its own state. A second run in one test needs
 * a new host, since the lists only grow.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/scene/RectObject.h"
#include "game/CMrVtReadyCountdown.h"
#include "game/GameRecords.h"
#include "game/MrVtRoundEnd.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

// A view that writes down what the round's end asks of it, one word per call.
class FakeRoundEndHost : public MrVtRoundEndHost {
public:
    bool IsLookingOn() override { return lookingOn; }
    bool IsMatch() override { return match; }
    bool IsReplay() override { return replay; }
    int GetOwnChair() override { return own; }
    std::string GetSeatName(int chair) override { return "P" + std::to_string(chair); }
    void StoreSortType() override { calls.push_back("sort"); }
    void FlashMainWindow() override { calls.push_back("flash"); }
    void StopClockWatchdog() override { calls.push_back("watchdog"); }
    void StopClockTimer() override { calls.push_back("timer"); }
    void HidePlayButtons() override { calls.push_back("buttons"); }
    void ShowExtraControls(int show) override { calls.push_back("extra" + std::to_string(show)); }
    void PostChatText(const std::string& text) override { chat.push_back(text); }
    void ShowEndHand(int chair, const std::int32_t* ids, int count) override
    {
        // Only the first id and the count are kept: ids starting at 10 with a count of 64 for
        // chair 0 give hand0:10/64. ids must point to at least one value.
        calls.push_back("hand" + std::to_string(chair) + ":" + std::to_string(ids[0]) + "/" + std::to_string(count));
    }
    void SetRoleWord(int chair, int role) override
    {
        calls.push_back("role" + std::to_string(chair) + "=" + std::to_string(role));
    }
    void ClearRoyalPlate(int chair) override { calls.push_back("plate" + std::to_string(chair)); }
    void EndChoicePhase() override { calls.push_back("endchoice"); }
    void HideClock() override { calls.push_back("hideclock"); }
    void ClearTable() override { calls.push_back("clear"); }
    void ResetTable() override { calls.push_back("reset"); }
    void ShowStartAgain() override { calls.push_back("start"); }
    void PostDelayed(unsigned ms, std::int32_t code) override
    {
        calls.push_back("post" + std::to_string(code) + "@" + std::to_string(ms));
    }
    void ShowSettlementBox() override { calls.push_back("settlement"); }
    void RefreshRankingIfNotice() override { calls.push_back("ranking"); }
    void HoldMatchEvents() override { calls.push_back("hold"); }

    // Compares whole words, so hand1 does not match hand1:11/64. It tells neither how often nor
    // when a call came; a check of the order has to read calls itself.
    bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

    bool lookingOn = false;
    bool match = false;
    bool replay = false;
    int own = 1;
    std::vector<std::string> calls;
    std::vector<std::string> chat;
};

class RoundEndTest : public ::testing::Test {
protected:
    RoundEndTest()
    {
        scene.Root().SetRect(RECT{0, 0, 800, 600});
        for (int chair = 0; chair < 5; ++chair) {
            // Each chair gets its own first id (10 to 14) and score change (-2 to 2), so that a
            // hand laid at the wrong chair shows up as a different word.
            result.nEndHands[chair][0] = 10 + chair;
            result.result.scoreChange[chair] = chair - 2;
        }
        result.nPlayers = 5;
    }
    // With 2 and 4 as arguments, an end by play gives role2=1 and role4=2, while chair 0, named by
    // neither, gets role0=3.
    void Run() { ShowRoundResult(host, result, 2, 4, countdown); }

    ControlScene scene{800, 600};
    FakeRoundEndHost host;
    ResultRecord result;
    // Has to stay below scene: members are built in this order and destroyed in reverse, so the
    // root passed here exists for the countdown's whole life.
    CMrVtReadyCountdown countdown{scene.Root(), [] {}};
};

TEST_F(RoundEndTest, ARoundEndedByThePlayLaysTheHandsUpWithTheRoleWordsAndWritesTheScores)
{
    Run();
    const std::vector<std::string> start = {"sort", "flash", "watchdog", "timer", "buttons", "extra0"};
    // Ends the test if fewer than six calls came, since begin() + 6 would then lie past the end.
    ASSERT_GE(host.calls.size(), start.size());
    EXPECT_EQ(std::vector<std::string>(host.calls.begin(), host.calls.begin() + 6), start);
    for (int chair = 0; chair < 5; ++chair) {
        EXPECT_TRUE(host.Called("hand" + std::to_string(chair) + ":" + std::to_string(10 + chair) + "/64"));
        EXPECT_TRUE(host.Called("plate" + std::to_string(chair)));
    }
    EXPECT_TRUE(host.Called("role2=1"));
    EXPECT_TRUE(host.Called("role4=2"));
    EXPECT_TRUE(host.Called("role0=3"));
    EXPECT_FALSE(host.Called("settlement")) << "a seated player without the least bout gets no box";
    EXPECT_FALSE(host.Called("endchoice"));
    EXPECT_TRUE(host.Called("ranking"));
    ASSERT_GE(host.chat.size(), 3u);
    EXPECT_EQ(host.chat.front(), "\r\n");
    // The number in front of the name differs for the own chair: 2302755 for chair 0, but 255 for
    // chair 1, which is the host's default own.
    EXPECT_EQ(host.chat[2], " <c=2302755>[P0]");
    EXPECT_NE(std::find(host.chat.begin(), host.chat.end(), " <c=255>[P1]"), host.chat.end()) << "the own chair";
}

TEST_F(RoundEndTest, TheSettlementBoxForTheLeastBoutAndAlwaysForALookerOn)
{
    struct Case {
        bool leastBout, lookingOn, box, flash;
    };
    const Case cases[] = {
        {false, false, false, true}, {true, false, true, true}, {false, true, true, false}, {true, true, true, false}};
    for (const Case& c : cases) {
        // Without a new host the flash recorded in the first two cases would still be found in the
        // third, which expects none.
        host = FakeRoundEndHost{};
        host.lookingOn = c.lookingOn;
        result.nLeastBoutReached = c.leastBout ? 1 : 0;
        Run();
        EXPECT_EQ(host.Called("settlement"), c.box) << c.leastBout << c.lookingOn;
        EXPECT_EQ(host.Called("flash"), c.flash) << c.leastBout << c.lookingOn;
    }
}

TEST_F(RoundEndTest, TheServersEndLeavesTheHandsAndStartsTheCountdownOrClearsTheTable)
{
    result.nEndFlag = 3;
    Run();
    EXPECT_FALSE(host.Called("hand0:10/64"));
    EXPECT_FALSE(host.Called("role2=1"));
    EXPECT_TRUE(host.Called("plate0"));
    EXPECT_TRUE(host.Called("endchoice"));
    EXPECT_TRUE(host.Called("hideclock"));
    EXPECT_TRUE(host.Called("post80000133@0"));
    EXPECT_FALSE(host.Called("settlement"));
    EXPECT_FALSE(countdown.IsStopped());
    EXPECT_EQ(countdown.GetSeconds(), 30);

    host = FakeRoundEndHost{};
    // nEndFlag is still 3 here. The first run started the countdown, so it is stopped by hand; the
    // last check of IsStopped then shows that this run did not start it again.
    countdown.Stop();
    result.nLeastBoutReached = 1;
    Run();
    EXPECT_TRUE(host.Called("clear"));
    EXPECT_TRUE(host.Called("reset"));
    EXPECT_TRUE(host.Called("start"));
    EXPECT_FALSE(host.Called("post80000133@0"));
    EXPECT_TRUE(countdown.IsStopped());
    EXPECT_FALSE(host.Called("settlement"));
}

TEST_F(RoundEndTest, InAMatchTheEventsWaitUntilTheRoundsTimeOut)
{
    host.match = true;
    Run();
    EXPECT_TRUE(host.Called("hold"));
    EXPECT_TRUE(host.Called("post80000110@5000")) << "5 s with five players";
    for (const auto& [lookingOn, replay] : {std::pair{true, false}, std::pair{false, true}}) {
        host = FakeRoundEndHost{};
        host.match = true;
        host.lookingOn = lookingOn;
        host.replay = replay;
        Run();
        EXPECT_FALSE(host.Called("hold"));
    }
}

} // namespace
