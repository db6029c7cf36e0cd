#include "framework/core/CGameView.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "platform/ByteOrder.h"
#include "tests/engine/controls/ControlScene.h"
#include "tests/framework/core/TableTestApp.h"

namespace {

// Writes down which hook ran with which body.
class HookView : public CGameView {
public:
    void OnNotify211920(EventParam body) override { hooks.push_back({80000063, body}); }
    void OnSeatStateChanged(EventParam body) override { hooks.push_back({80000064, body}); }
    void OnNotify214100(EventParam body) override { hooks.push_back({80000066, body}); }
    void OnNotify214101(EventParam body) override { hooks.push_back({80000067, body}); }
    void OnNotify214102(EventParam body) override { hooks.push_back({80000068, body}); }
    void OnNotify214103(EventParam body) override { hooks.push_back({80000069, body}); }
    void OnServerErrorText(EventParam body) override { hooks.push_back({80000070, body}); }
    void OnNotify214110(EventParam body) override { hooks.push_back({80000071, body}); }

    struct Hook {
        std::int32_t code;
        EventParam body;
    };
    std::vector<Hook> hooks;
};

class CGameViewTest : public ::testing::Test {
protected:
    CGameViewTest() { view = scene.Add<HookView>(); }

    int Send(std::int32_t code, EventParam p1)
    {
        EventRecord record{0, code, p1, 0};
        return view->OnEvent(&record);
    }
    void SetIdleKick(bool room, int seconds)
    {
        app.SetFlags13(room ? 0xC0 : 0x40);
        platform::StoreLe32(app.enterReply.data() + 56, static_cast<std::int32_t>(seconds));
        view->LoadIdleKickSeconds();
    }
    std::size_t Notices() const { return app.frame.Lines("ShowNotice").size(); }

    TableTestApp app;
    ControlScene scene;
    HookView* view = nullptr;
};

TEST_F(CGameViewTest, OnlyRoomsThatRemoveIdlePlayersKickAfterTheEnterReplysTime)
{
    const struct {
        bool room;
        int seconds;
        bool pending;
    } cases[] = {{true, 5, true}, {true, 0, false}, {true, -3, false}, {false, 5, false}};
    for (const auto& c : cases) {
        view->StopIdleKick();
        SetIdleKick(c.room, c.seconds);
        EXPECT_EQ(view->GetIdleKickSeconds(), c.seconds);
        view->StartIdleKick();
        EXPECT_EQ(view->IsIdleKickPending(), c.pending) << c.room << " " << c.seconds;
    }
    view->StopIdleKick();
    scene.AdvanceMs(6000);
    EXPECT_EQ(Notices(), 0u) << "a stopped kick never fires";
}

TEST_F(CGameViewTest, AKickStartedTwiceFiresOnceAtTheLaterStart)
{
    SetIdleKick(true, 5);
    view->StartIdleKick();
    scene.AdvanceMs(3000);
    view->StartIdleKick();
    scene.AdvanceMs(3000);
    EXPECT_EQ(Notices(), 0u) << "the first kick was ended";
    scene.AdvanceMs(2100);
    const auto lines = app.frame.Lines("ShowNotice");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("|10|48|qvf\xB1\xA7\xC7\xB8"), std::string::npos) << lines[0];
    EXPECT_FALSE(view->IsIdleKickPending());
}

TEST_F(CGameViewTest, NotificationEventsReachTheirHooks)
{
    std::array<std::uint8_t, 1025> empty{};
    std::array<std::uint8_t, 1025> text{};
    text[32] = 'x';
    const auto p = [](std::array<std::uint8_t, 1025>& body) { return reinterpret_cast<EventParam>(body.data()); };
    const struct {
        std::int32_t code;
        EventParam body;
        bool hooked;
    } cases[] = {
        {80000063, p(empty), false}, {80000063, p(text), true},   {80000064, p(empty), true},
        {80000065, p(empty), false}, {80000066, p(empty), true},  {80000067, p(empty), true},
        {80000068, p(empty), true},  {80000069, p(empty), true},  {80000070, p(text), true},
        {80000071, p(empty), true},  {80000072, p(empty), false},
    };
    for (const auto& c : cases) {
        view->hooks.clear();
        EXPECT_EQ(Send(c.code, c.body), 1) << c.code;
        ASSERT_EQ(view->hooks.size(), c.hooked ? 1u : 0u) << c.code;
        if (c.hooked) {
            EXPECT_EQ(view->hooks[0].code, c.code);
            EXPECT_EQ(view->hooks[0].body, c.body);
        }
    }
}

} // namespace
