// The own chat line during the own turn, on the real table view, reached through the game's
// dispatcher as the server hands the line back: its bubble stands clear of the own turn's clock at
// every size the window gives the table, so the player reads the seconds left.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ImageNumberObject.h"
#include "engine/scene/CanvasObject.h"
#include "game/CMrVtPlayerBoard.h"
#include "platform/ByteOrder.h"
#include "platform/Paths.h"
#include "tests/game/MrVtDeals.h"
#include "tests/game/MrVtViewFixture.h"
#include "tests/support/TempFolder.h"

namespace {

constexpr std::int32_t kChatNotify = 211200;
constexpr std::int32_t kPlayersLine = 8;

class CMrVtMainViewChatTest : public MrVtViewTest {
protected:
    CMrVtMainViewChatTest() { platform::SetProgramFolderForTesting(folder.Path()); }
    ~CMrVtMainViewChatTest() override { platform::SetProgramFolderForTesting({}); }

    // The chat record {+0 user, +8 kind, +36 text} as the server relays a player's line.
    static Bytes ChatLine(std::int32_t user, const std::string& text)
    {
        Bytes record(36 + text.size() + 1, 0);
        platform::StoreLe32(record.data(), static_cast<std::uint32_t>(user));
        platform::StoreLe32(record.data() + 8, kPlayersLine);
        std::copy(text.begin(), text.end(), record.begin() + 36);
        return record;
    }

    testsupport::TempFolder folder{"mrvt-chat-"};
    ScriptTable table;
};

bool Overlap(BaseObject& a, BaseObject& b)
{
    return a.GetLeft() < b.GetRight() && b.GetLeft() < a.GetRight() && a.GetTop() < b.GetBottom() &&
           b.GetTop() < a.GetBottom();
}

TEST_F(CMrVtMainViewChatTest, TheOwnBubbleNeverCoversTheOwnTurnsClock)
{
    // Chair 3 follows chair 0's throw (chair 4 passed): its clock stands at its following place.
    SetOwn(3);
    table.DealHands(0, GroupHands());
    table.StartPlay(kModeHiddenGuard);
    ASSERT_EQ(table.Throw(0, {KeptOfValue(4)[0]}), 0);
    ASSERT_TRUE(table.Pass(4));
    ASSERT_EQ(table.GetCurrentChair(), 3);
    Restore(table.BuildTableRecord(3, false));
    ImageNumberObject* clock = view->GetClock();
    ASSERT_NE(clock->IsShown(), 0);
    CMrVtPlayerBoard* own = view->GetGameBoard(0);
    // The table's sizes in a window that fills 1280 x 1024 and 1280 x 800, at the restored size
    // (1050 x 600) and at one between.
    const struct {
        int width;
        int height;
    } sizes[] = {{984, 995}, {984, 771}, {786, 571}, {836, 771}};
    for (const auto& size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        view->SetRect(RECT{4, 25, 4 + size.width, 25 + size.height});
        view->Layout();
        Dispatch(kChatNotify, ChatLine(1004, "<c=255>hello\r\n"));
        CanvasObject* bubble = own->GetBubble();
        ASSERT_NE(bubble, nullptr);
        ASSERT_NE(bubble->IsShown(), 0) << "the own line shows in the own bubble";
        EXPECT_FALSE(Overlap(*bubble, *clock))
            << "the bubble (" << bubble->GetLeft() << ", " << bubble->GetTop() << ") - (" << bubble->GetRight() << ", "
            << bubble->GetBottom() << ") covers the clock at (" << clock->GetX() << ", " << clock->GetY() << ")";
        EXPECT_GT(bubble->GetTop(), 25) << "the bubble stays on the table";
    }
}

} // namespace
