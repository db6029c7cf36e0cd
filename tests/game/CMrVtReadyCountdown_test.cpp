/*
 * Runs the ready countdown on simulated time and checks the numbers it shows, the moment it sends
 * its request, and what stopping it does. The countdown gets its ticks through the view's event
 * handler and reports its end through a callback, which here just counts calls. Start() is
 * followed by about two seconds without a box, then thirty one-second numbers.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "cardgame/CardResourceNames.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "game/CMrVtReadyCountdown.h"
#include "game/GameResourceNames.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

// The table view: it hands the countdown its ticks.
class CountdownView : public RectObject {
public:
    // The countdown sees each record first; what it does not take goes on to the base class.
    int OnEvent(EventRecord* record) override
    {
        if (countdown != nullptr && countdown->OnEvent(*record)) {
            return 1;
        }
        return RectObject::OnEvent(record);
    }
    // Null until the fixture sets it: the countdown is built on the view, so the view has to exist
    // first.
    CMrVtReadyCountdown* countdown = nullptr;
};

class ReadyCountdownTest : public ::testing::Test {
protected:
    ReadyCountdownTest()
    {
        // The four frames differ in colour so that a pixel tells which one is drawn. They are
        // greys, with equal channels, so the byte order of GetPixel() does not matter.
        scene.AddSkin(kWaitReady, 280, 30, {0x101010, 0x202020, 0x303030, 0x404040});
        scene.AddSkin(kDigitClock, 8, 12, std::vector<std::uint32_t>(10, 0xEEEEEE));
        view = scene.Add<CountdownView>();
        view->SetRect(RECT{0, 0, 800, 600});
        countdown = std::make_unique<CMrVtReadyCountdown>(*view, [this] { ++sent; });
        view->countdown = countdown.get();
    }
    bool Shown()
    {
        CanvasObject* box = countdown->GetBox();
        return box != nullptr && box->IsShown() != 0;
    }

    ControlScene scene{800, 600};
    CountdownView* view = nullptr;
    std::unique_ptr<CMrVtReadyCountdown> countdown;
    int sent = 0;
};

TEST_F(ReadyCountdownTest, ThirtyDownToOneFromTwoSecondsOnThenOneRequest)
{
    // The engine's updates come every 10 ms: the countdown is watched at that pace for 40 s.
    countdown->Start();
    std::vector<int> shown; // each number as it appears
    int firstShownMs = -1;
    int sentMs = -1;
    for (int ms = 10; ms <= 40000; ms += 10) {
        scene.AdvanceMs(10);
        // GetSeconds() is already one lower than the number on show, hence + 1: while 30 is shown
        // it returns 29. The comparison with the last entry keeps the many 10 ms steps within one
        // second from adding the number again.
        if (Shown() && (shown.empty() || shown.back() != countdown->GetSeconds() + 1)) {
            shown.push_back(countdown->GetSeconds() + 1);
            if (firstShownMs < 0) {
                firstShownMs = ms;
                EXPECT_DOUBLE_EQ(countdown->GetBox()->GetX(), 400);
                EXPECT_DOUBLE_EQ(countdown->GetBox()->GetY(), 360);
                // 30 mod 4 is 2, and frame 2 is the third colour in the skin.
                EXPECT_EQ(countdown->GetBox()->GetPixel(5, 5), 0x303030u) << "frame 30 mod 4";
            }
        }
        if (sent > 0 && sentMs < 0) {
            sentMs = ms;
            EXPECT_FALSE(Shown());
        }
    }
    std::vector<int> expected;
    for (int n = 30; n >= 1; --n) {
        expected.push_back(n);
    }
    EXPECT_EQ(shown, expected);
    EXPECT_GE(firstShownMs, 2000);
    EXPECT_LE(firstShownMs, 2100);
    EXPECT_GE(sentMs, 32000) << "about 32 s after the round's end";
    EXPECT_LE(sentMs, 33000);
    // The loop runs on to 40 s, well past the request, so a second one would be counted.
    EXPECT_EQ(sent, 1);
}

TEST_F(ReadyCountdownTest, ANewRoundHidesTheBoxAtTheNextTickAndSendsNothing)
{
    countdown->Start();
    scene.AdvanceMs(5010);
    ASSERT_TRUE(Shown());
    countdown->Stop();
    // Stop() does not touch the box itself; the next tick hides it, which is why a further second
    // passes before the next check.
    EXPECT_TRUE(Shown()) << "until the next tick";
    scene.AdvanceMs(1000);
    EXPECT_FALSE(Shown());
    scene.AdvanceMs(40000);
    EXPECT_EQ(sent, 0);
    EXPECT_FALSE(Shown());
}

TEST_F(ReadyCountdownTest, AStopDuringTheFirstTwoSecondsShowsNothing)
{
    countdown->Start();
    scene.AdvanceMs(1000);
    // Stopped at 1 s, before the box would first appear at 2 s.
    countdown->Stop();
    scene.AdvanceMs(40000);
    EXPECT_FALSE(Shown());
    EXPECT_EQ(sent, 0);
}

} // namespace
