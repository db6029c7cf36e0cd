// The card table view's part in a match: the round's time-out releases the root object's event
// sequencer (so that a match end or result held behind the round's result follows), clears the
// table and the match screens' wait animation, and unbinds the other chairs' boards.
#include <gtest/gtest.h>

#include "cardgame/CCardPlayerBoard.h"
#include "engine/controls/EventSequencerObject.h"
#include "tests/cardgame/CardViewFixture.h"

namespace {

struct MatchViewFixture : CardViewFixture {
    MatchViewFixture()
    {
        sequencer = scene.Add<EventSequencerObject>();
        scene.App().frame.sequencer = sequencer;
        scene.App().SetMatchMode(true);
        scene.App().TableRecord().seatedCount = 3;
        Seat(0, 1001);
        Seat(1, 2002);
        Seat(2, 2003);
        for (int chair = 0; chair < 3; ++chair) {
            view->GetBoard(view->ChairToSeat(chair))->SetChair(chair);
        }
        // The round's result is shown: the sequencer is held, and the match's end waits behind it.
        sequencer->SetBusy();
        sequencer->Push(sequencer->GetId(), 80000027, nullptr, 0);
    }
    EventSequencerObject* sequencer = nullptr;
};

TEST(CardViewMatch, TheRoundsTimeOutReleasesTheSequencerAndClearsTheTable)
{
    MatchViewFixture f;
    ASSERT_EQ(f.sequencer->GetQueuedCount(), 1u);
    const int hiddenBefore = f.scene.App().frame.waitHidden;
    f.Send(80000110);
    EXPECT_EQ(f.sequencer->GetQueuedCount(), 0u) << "the match end goes out";
    EXPECT_GT(f.scene.App().frame.waitHidden, hiddenBefore) << "the table cleared with the wait animation";
    for (int chair : {1, 2}) {
        EXPECT_EQ(f.view->GetBoard(f.view->ChairToSeat(chair))->GetChair(), -1) << chair;
    }
    EXPECT_EQ(f.view->GetBoard(0)->GetChair(), 0) << "the own board stays";
}

TEST(CardViewMatch, WhileAGameRunsTheTimeOutReleasesNothing)
{
    MatchViewFixture f;
    f.data.running = 1;
    f.Send(80000110);
    EXPECT_EQ(f.sequencer->GetQueuedCount(), 1u);
    EXPECT_NE(f.view->GetBoard(f.view->ChairToSeat(1))->GetChair(), -1);
}

TEST(CardViewMatch, WithTheRankingFlagTheBoardsStayBound)
{
    MatchViewFixture f;
    std::vector<std::uint8_t> list(24, 0);
    list[20] = 1;
    std::string error;
    ASSERT_TRUE(f.scene.App().RankList().Read(list.data(), list.size(), &error)) << error;
    f.Send(80000110);
    EXPECT_EQ(f.sequencer->GetQueuedCount(), 0u);
    EXPECT_NE(f.view->GetBoard(f.view->ChairToSeat(1))->GetChair(), -1);
}

// Whatever clears the table (an arrangement, the start button, the next round, the round's time-out)
// takes the match screens' wait animation and result dialog away with it.
TEST(CardViewMatch, EveryClearOfTheTableHidesTheMatchScreensWaitAndResult)
{
    for (const std::int32_t code : {80000002, 80000004, 80000133, 80000110}) {
        MatchViewFixture f;
        const int waitBefore = f.scene.App().frame.waitHidden;
        const int resultBefore = f.scene.App().frame.resultHidden;
        f.Send(code);
        EXPECT_GT(f.scene.App().frame.waitHidden, waitBefore) << code;
        EXPECT_GT(f.scene.App().frame.resultHidden, resultBefore) << code;
    }
}

} // namespace
