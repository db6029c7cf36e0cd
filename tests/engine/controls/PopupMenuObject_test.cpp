/*
 * Checks how a popup menu lays out, shows, searches, enables and deletes its items, by driving it
 * inside a ControlScene with scripted mouse input. The fixture builds a menu and a probe; Add
 * gives an item a record addressed to that probe, Open shows the menu and hands it the focus, and
 * ClickAt presses at a point. What the probe receives lands in the scene's log, which Received
 * reduces to event codes. Clicks and changes of focus take effect for the checks after NextUpdate.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/LinkButtonObject.h"
#include "engine/controls/PopupMenuObject.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

constexpr int kFirst = 80000401;

// A menu of 100 x 20 items at (200, 150), shown and holding the focus, whose items send
// kFirst + their index to a probe.
class PopupMenuTest : public ::testing::Test {
protected:
    PopupMenuTest()
    {
        receiver = scene.AddProbe();
        menu = scene.Add<PopupMenuObject>();
        menu->Create(100, 20, 12, RGB(240, 240, 240));
        menu->SetPos(200, 150);
    }
    LinkButtonObject* Add(const char* text)
    {
        // The code is taken before the item is added, so it follows the item's index: the third
        // item gets kFirst + 2 = 80000403.
        const EventRecord notify{receiver->GetId(), kFirst + static_cast<int>(menu->Items().size()), 0, 0};
        return menu->AddItem(text, &notify, RGB(0, 0, 0));
    }
    void Open()
    {
        menu->Show();
        menu->Invalidate();
        // The focus keeps the menu up: it hides once the focus goes elsewhere, so showing it alone
        // would not be enough for the click tests.
        scene.Root().SetFocus(menu->GetId());
    }
    // The log is not cleared between clicks, so the result holds the codes of the whole test so
    // far.
    std::vector<int> Received()
    {
        std::vector<int> codes;
        for (const auto& entry : scene.Log().Of(ProbeLog::Kind::Event, receiver->GetId())) {
            codes.push_back(entry.record.code);
        }
        return codes;
    }
    void ClickAt(int x, int y)
    {
        scene.User().Move(x, y);
        scene.User().Click(x, y);
        scene.NextUpdate();
    }

    ControlScene scene;
    ProbeObject* receiver = nullptr;
    PopupMenuObject* menu = nullptr;
};

TEST_F(PopupMenuTest, ItemsStandOneBelowTheOtherOnAFramedBackgroundThatFitsThem)
{
    for (const char* text : {"one", "two", "three"}) {
        Add(text);
    }
    // Two pixels surround the items: 100 + 4 wide, 3 x 20 + 4 high. Item positions are centres, so
    // the first lies 2 + 10 = 12 below the top, the next ones 20 further each, and all lie 2 + 50
    // = 52 from the left.
    CanvasObject* bg = menu->GetBackground();
    EXPECT_EQ(bg->GetWidth(), 104);
    EXPECT_EQ(bg->GetHeight(), 64);
    EXPECT_EQ(bg->GetCanvasWidth(), 104);
    EXPECT_EQ(bg->GetPixel(0, 0), 0u);
    EXPECT_EQ(bg->GetPixel(1, 1), RGB(240, 240, 240));
    const double top = bg->GetTop();
    const double left = bg->GetLeft();
    std::vector<double> below;
    for (LinkButtonObject* item : menu->Items()) {
        EXPECT_EQ(item->GetX() - left, 52);
        below.push_back(item->GetY() - top);
        EXPECT_EQ(item->GetLayer(), kTopmostLayer);
    }
    EXPECT_EQ(below, (std::vector<double>{12, 32, 52}));
    // The chain follows the order of adding and ends in null. An index outside the list gives null
    // too, below zero as well as past the end.
    EXPECT_EQ(menu->GetItem(0)->GetNext(), menu->GetItem(1));
    EXPECT_EQ(menu->GetItem(2)->GetNext(), nullptr);
    EXPECT_EQ(menu->GetItem(3), nullptr);
    EXPECT_EQ(menu->GetItem(-1), nullptr);
}

TEST_F(PopupMenuTest, AnItemAddedToAShownMenuShowsAndTheBackgroundGrowsAboutItsCentre)
{
    Add("one");
    Open();
    const double topBefore = menu->GetBackground()->GetTop();
    LinkButtonObject* second = Add("two");
    // The background grows from 24 to 44 pixels; its centre stays, so half of the added 20 goes
    // above.
    EXPECT_EQ(menu->GetBackground()->GetTop(), topBefore - 10);
    EXPECT_EQ(second->IsShown(), 1);
    EXPECT_EQ(menu->GetItem(0)->GetY() - menu->GetBackground()->GetTop(), 12);
    scene.Redraw();
    // One pixel inside the item's left edge, where white tells the item from the menu's RGB(240,
    // 240, 240) behind it.
    EXPECT_EQ(scene.PixelAt(static_cast<int>(second->GetLeft()) + 1, static_cast<int>(second->GetY())), 0xFFFFFFu)
        << "its white face is drawn";
}

TEST_F(PopupMenuTest, AClickOnAnItemSendsItsRecordAndTheMenuKeepsTheFocus)
{
    LinkButtonObject* one = Add("one");
    LinkButtonObject* two = Add("two");
    Open();
    // The second item goes first, so the expected codes cannot merely mirror the order of adding.
    // The other click needs the menu to be still open after this one.
    ClickAt(static_cast<int>(two->GetX()), static_cast<int>(two->GetY()));
    ClickAt(static_cast<int>(one->GetX()), static_cast<int>(one->GetY()));
    EXPECT_EQ(Received(), (std::vector<int>{kFirst + 1, kFirst}));
    EXPECT_EQ(menu->IsShown(), 1) << "a press on an item leaves the focus with the menu";
}

TEST_F(PopupMenuTest, LosingTheFocusHidesTheMenuWithItsItems)
{
    Add("one");
    Add("two");
    Open();
    ProbeObject* other = scene.AddProbe();
    other->SetFocusable(true);
    scene.Root().SetFocus(other->GetId());
    scene.NextUpdate();
    EXPECT_EQ(menu->IsShown(), 0);
    for (LinkButtonObject* item : menu->Items()) {
        EXPECT_EQ(item->IsShown(), 0);
    }
    Open();
    scene.User().Move(10, 10);
    scene.User().Click(10, 10); // a press on nothing takes the focus away too
    scene.NextUpdate();
    EXPECT_EQ(menu->IsShown(), 0);
}

TEST_F(PopupMenuTest, FindItemTakesTheFirstOfEqualTexts)
{
    LinkButtonObject* first = Add("same");
    Add("same");
    Add("\xC9\xE8\xD6\xC3"); // 设置
    EXPECT_EQ(menu->FindItem("same"), first);
    // 设置
    EXPECT_EQ(menu->FindItem("\xC9\xE8\xD6\xC3"), menu->GetItem(2));
    // A match takes the whole text, so the beginning of an item's text finds nothing.
    EXPECT_EQ(menu->FindItem("sam"), nullptr);
    EXPECT_EQ(menu->FindItem(nullptr), nullptr);
}

TEST_F(PopupMenuTest, ItemsAreEnabledByTheTargetAndCodeOfTheirOwnClickSubscription)
{
    LinkButtonObject* one = Add("one");
    LinkButtonObject* two = Add("two");
    LinkButtonObject* three = Add("three");
    // One and three share a subscription under 80000499 besides their notify records, while two
    // has its record alone. This separates the two kinds of code and shows that one call reaches
    // both matching items, not just the first.
    one->SubscribeTo(VELORIN_EVENT_CLICK, receiver->GetId(), 80000499, 0, 0);
    three->SubscribeTo(VELORIN_EVENT_CLICK, receiver->GetId(), 80000499, 0, 0);
    menu->EnableItemsFor(receiver->GetId(), kFirst + 1, false); // two's notify record: not matched
    EXPECT_TRUE(two->IsEnabled());
    menu->EnableItemsFor(receiver->GetId(), 80000499, false);
    EXPECT_FALSE(one->IsEnabled());
    EXPECT_TRUE(two->IsEnabled());
    EXPECT_FALSE(three->IsEnabled());
    EXPECT_DOUBLE_EQ(one->GetCanvas()->GetAlpha(), 0.3) << "drawn disabled";
    Open();
    ClickAt(static_cast<int>(one->GetX()), static_cast<int>(one->GetY()));
    EXPECT_TRUE(Received().empty());
    menu->EnableItemsFor(receiver->GetId(), 80000499, true);
    EXPECT_TRUE(one->IsEnabled());
}

TEST_F(PopupMenuTest, TheItemsGoWithTheMenu)
{
    // Ids are kept instead of pointers, because the objects are gone by the time they are checked.
    std::vector<int> ids;
    for (const char* text : {"one", "two"}) {
        LinkButtonObject* item = Add(text);
        ids.push_back(item->GetId());
        ids.push_back(item->GetCanvas()->GetId());
    }
    Open();
    scene.Objects().DeleteObject(menu->GetId());
    for (const int id : ids) {
        EXPECT_EQ(scene.Objects().GetObject(id), nullptr) << "object " << id << " outlived its menu";
    }
}

TEST_F(PopupMenuTest, ItemsTakenAwayCloseTheChainAndAMenuWithoutItemsHides)
{
    Add("one");
    LinkButtonObject* two = Add("two");
    Add("three");
    Open();
    scene.Objects().DeleteObject(two->GetId());
    // With the middle item deleted, Layout links the first item to the former third, which moves
    // up one row, from 52 to 32 below the top.
    menu->Layout();
    ASSERT_EQ(menu->Items().size(), 2u);
    EXPECT_EQ(menu->GetItem(0)->GetNext(), menu->GetItem(1));
    EXPECT_EQ(menu->GetBackground()->GetHeight(), 2 * 20 + 4);
    EXPECT_EQ(menu->GetItem(1)->GetY() - menu->GetBackground()->GetTop(), 32);
    for (LinkButtonObject* item : menu->Items()) {
        scene.Objects().DeleteObject(item->GetId());
    }
    menu->Layout();
    EXPECT_EQ(menu->IsShown(), 0);
}

} // namespace
