// The safe box in the real window: tools/run.sh starts the built client on a private X server in a
// silver room against the table server, and the player opens the chat toolbar's lock by a click: its
// amounts can be chosen, and 1000 两 stores the silver above it in the safe box; 查看详细 on the own
// row of the user list then brings the player's detail from the lobby with the silver the table
// holds now; 保 险 箱 opens the box, whose balance the server gives. Its store dialog keeps the
// last amount in its field, selected: a click into the field and the amount typed replace it.
// With MRVT_SCREENSHOT_DIR set the screen is written there at each step.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "tests/tools/RunScriptXvfb.h"

namespace {

// Where the parts stand in a 1280 x 1024 screen that the window fills: the lock of the chat
// toolbar, and the rows of the menu it opens above itself.
constexpr RunScriptXvfb::Point kLock{1157, 974};
constexpr RunScriptXvfb::Point kThousand{1162, 862};
constexpr RunScriptXvfb::Point kSafeBox{1135, 942};
// The OK of the message that tells what was moved.
constexpr RunScriptXvfb::Point kMessageOk{640, 562};
// The safe box's 存入保险箱; in the store dialog over it, the left end of the amount field and 确定;
// the OK of the confirmation.
constexpr RunScriptXvfb::Point kStoreButton{648, 605};
constexpr RunScriptXvfb::Point kAmountFieldLeft{561, 515};
constexpr RunScriptXvfb::Point kStoreOk{592, 592};
constexpr RunScriptXvfb::Point kConfirmOk{594, 557};
// The user list's first row (the own player), and 查看详细 in its menu, which opens with its corner
// just below the pointer: a 30-pixel title, then the item.
constexpr RunScriptXvfb::Point kOwnRow{1040, 266};
constexpr RunScriptXvfb::Point kDetailItem{kOwnRow.x + 83, kOwnRow.y + 48};

class SafeBoxXvfb : public RunScriptXvfb {
protected:
    SafeBoxXvfb() : RunScriptXvfb({1280, 1024}, "") {}

    // The lock, its 保险箱, then 存入保险箱: the store dialog stands open.
    void OpenStoreDialog()
    {
        Click(kLock);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Click(kSafeBox);
        std::this_thread::sleep_for(std::chrono::seconds(2));
        Click(kStoreButton);
        std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    // The amount is offered and confirmed; the server's log tells what it stored.
    void Store()
    {
        Click(kStoreOk);
        std::this_thread::sleep_for(std::chrono::seconds(1));
        Click(kConfirmOk);
    }
};

TEST_F(SafeBoxXvfb, TheLocksAmountsMoveSilverAndItsSafeBoxOpens)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("entered link=1 user=1001 chair=0"); }, 120)) << RunOutput();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    Click(kLock);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture("safebox-menu");
    Click(kThousand);
    ASSERT_TRUE(WaitFor([&] { return Logged("silver chair=0 stored 9000: 1000 at the table"); }, 30))
        << "1000 两 stores the rest of the silver in the safe box\n"
        << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture("safebox-stored");
    Click(kMessageOk);

    RightClick(kOwnRow);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(kDetailItem);
    EXPECT_TRUE(
        WaitFor([&] { return RunOutput().find("detail-answered 1001 1 silver=1000 ") != std::string::npos; }, 20))
        << "the detail did not give the silver left at the table\n"
        << RunOutput();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture("safebox-detail");

    Click(kLock);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(kSafeBox);
    ASSERT_TRUE(WaitFor([&] { return Logged("recv link=1 chair=0 id=200040"); }, 30)) << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Picture("safebox-open");
    EXPECT_TRUE(Logged(" result=10 len=32")) << "the balance record came back\n" << ServerLog();
}

// The player types 100 into the empty field and stores it; opened again, the dialog shows 100,
// and a click at the field's left end and 1000 typed store 1000, not 1000100 (which the 9900 left at
// the table would refuse).
TEST_F(SafeBoxXvfb, TheStoreDialogsLastAmountIsReplacedByWhatIsTyped)
{
    StartGame();
    ASSERT_TRUE(WaitFor([&] { return Logged("entered link=1 user=1001 chair=0"); }, 120)) << RunOutput();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    OpenStoreDialog();
    Type("100");
    Store();
    ASSERT_TRUE(WaitFor([&] { return Logged("silver chair=0 stored 100: 9900 at the table"); }, 30)) << ServerLog();
    std::this_thread::sleep_for(std::chrono::seconds(1));
    Click(kMessageOk);
    std::this_thread::sleep_for(std::chrono::seconds(1));

    OpenStoreDialog();
    Picture("safebox-last-amount");
    Click(kAmountFieldLeft);
    Type("1000");
    Picture("safebox-typed-amount");
    Store();
    EXPECT_TRUE(WaitFor([&] { return Logged("silver chair=0 stored 1000: 8900 at the table"); }, 30))
        << "the amount typed did not replace the last one\n"
        << ServerLog();
}

} // namespace
