/*
 * Exercises three panel widgets in a headless scene: a scroll bar's thumb, a pop-up menu with its
 * rows, and a splitter that folds a side panel. Sizes and colours are read back from the widgets
 * and their canvases, and clicks go through the scene, so picking, event records and sounds take
 * part. A probe receives the menu's records, while a fake root notes the widths and layouts the
 * splitter asks of it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/controls/ControlResourceNames.h"
#include "engine/core/EventCodes.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "framework/panel/ListScrollBar.h"
#include "framework/panel/PopMenu.h"
#include "framework/panel/PopMenuItem.h"
#include "framework/panel/SidePanelHost.h"
#include "framework/panel/SplitterBar.h"
#include "framework/shell/ShellResourceNames.h"
#include "tests/framework/panel/PanelScene.h"

namespace {

// --- ListScrollBar ---

class ListScrollBarTest : public ::testing::Test {
protected:
    ListScrollBar* Bar(int vertical, int w, int h)
    {
        ListScrollBar* bar = scene.Add<ListScrollBar>();
        bar->Create(owner->GetId(), w, h, vertical, 0);
        bar->SetPos(200, 200);
        bar->Show();
        return bar;
    }

    PanelScene scene;
    ProbeObject* owner = scene.AddProbe();
};

TEST_F(ListScrollBarTest, TheThumbIsThePagesShareOfTheTrackButNeverShorterThanFifteen)
{
    struct Case {
        double page;
        double total;
        int track;
        int thumb;
    };
    // The thumb is track * page / total: 200 * 4 / 10 = 80, while 200 * 4 / 100 = 8 is raised to
    // 15.
    const Case cases[] = {
        {4, 10, 200, 80},   // a 10-row list in a 4-row view: 40 %
        {4, 100, 200, 15},  // 8 pixels would be too short to take
        {10, 10, 200, 200}, // the page shows everything: the whole track
        {12, 10, 200, 200}, // and no longer than the track when the page is longer
    };
    for (const Case& c : cases) {
        ListScrollBar* bar = Bar(1, 12, c.track);
        bar->SetRange(0, c.page, c.total, -1);
        EXPECT_EQ(bar->GetThumbLength(), c.thumb) << c.page << " of " << c.total;
        EXPECT_EQ(bar->GetLength(), c.track);
        // A page of 12 over a total of 10 gives a largest position of -2, not 0; the position
        // itself stays at 0.
        EXPECT_EQ(bar->GetMaxPosition(), static_cast<int>(c.total - c.page));
        EXPECT_EQ(bar->GetPosition(), 0);
    }
}

TEST_F(ListScrollBarTest, AHorizontalThumbTakesItsSkinsHeightAcrossTheBar)
{
    scene.AddSkin("hthumb", 30, 9, {0x101010, 0x202020, 0x303030});
    ListScrollBar* bar = Bar(0, 200, 14);
    // Half of the range is in view, so the thumb covers 100 of the bar's 200 pixels, whatever the
    // skin's length of 30.
    bar->SetRange(0, 50, 100, -1);
    bar->SetThumbSkin(scene.Image("hthumb"));
    EXPECT_EQ(bar->GetThumb()->GetHeight(), 9);
    EXPECT_EQ(bar->GetThumb()->GetWidth(), 100) << "along the bar it keeps the page's share";
    scene.AddSkin("vthumb", 11, 30, {0x101010});
    ListScrollBar* vertical = Bar(1, 14, 200);
    vertical->SetRange(0, 50, 100, -1);
    vertical->SetThumbSkin(scene.Image("vthumb"));
    EXPECT_EQ(vertical->GetThumb()->GetWidth(), 11);
    EXPECT_EQ(vertical->GetThumb()->GetHeight(), 100);
}

// --- PopMenu ---

constexpr int kFirst = 80000901;

class PopMenuTest : public ::testing::Test {
protected:
    PopMenuTest()
    {
        menu = scene.Add<PopMenu>();
        menu->Create(100, 20, 12, RGB(240, 240, 240));
        menu->SetPos(200, 150);
    }
    PopMenuItem* Add(const char* text, bool bold = false)
    {
        // The row count before the addition numbers the record: the first row sends kFirst, the
        // second kFirst + 1. Tests tell the rows apart by this code.
        const EventRecord notify{receiver->GetId(), kFirst + static_cast<int>(menu->Rows().size()), 0, 0};
        return menu->AddItem(text, &notify, RGB(0, 0, 0), 0, bold);
    }
    void Open()
    {
        menu->Show();
        menu->Invalidate();
        scene.Root().SetFocus(menu->GetId());
        scene.NextUpdate();
    }

    PanelScene scene;
    ProbeObject* receiver = scene.AddProbe();
    PopMenu* menu = nullptr;
};

TEST_F(PopMenuTest, AMenuLaidOutBeforeItHasRowsHides)
{
    Open();
    menu->Layout();
    EXPECT_EQ(menu->IsShown(), 0);
}

TEST_F(PopMenuTest, RowsStandOneBelowTheOtherAndAClickSendsTheRowsRecord)
{
    Add("one");
    PopMenuItem* two = Add("two");
    Add("three");
    menu->SetBorderColour(RGB(0, 0, 255));
    CanvasObject* bg = menu->GetBackground();
    // A margin of 2 on each side surrounds the rows: 100 + 4 wide and 3 * 20 + 4 high. The second
    // row's centre is then 2 + 20 + 10 = 32 below the top.
    EXPECT_EQ(bg->GetWidth(), 104);
    EXPECT_EQ(bg->GetHeight(), 64);
    EXPECT_EQ(bg->GetPixel(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(two->GetY() - bg->GetTop(), 32);
    EXPECT_EQ(menu->GetItem(0)->GetNext(), two);
    EXPECT_EQ(menu->FindItem("three"), menu->GetItem(2));
    Open();
    scene.ClickOn(two);
    const auto got = scene.Log().Of(ProbeLog::Kind::Event, receiver->GetId());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].record.code, kFirst + 1);
}

TEST_F(PopMenuTest, APressedRowWithoutAPressedColourShowsItsPictureInvertedUnderAnUprightSeparatorAndIcon)
{
    PopMenuItem* row = Add("one");
    scene.AddSkin("icon", 16, 16, {0x00C000});
    row->SetIcon(scene.Image("icon"));
    menu->AddSeparator();
    CanvasObject* face = row->GetCanvas();
    // Drawn first to learn the hover colour, which the pressed picture is made from. The sample
    // point (90, 3) lies clear of the icon and the separator.
    row->DrawState(TextButtonObject::kStateHover);
    const COLORREF hoverAt = face->GetPixel(90, 3);
    ASSERT_EQ(hoverAt, PopMenuItem::kHoverBack);
    row->DrawState(TextButtonObject::kStatePressed);
    // The mask drops the top byte that ~ sets, as a COLORREF holds its colour in the low three
    // bytes.
    EXPECT_EQ(face->GetPixel(90, 3), (~hoverAt) & 0xFFFFFFu) << "the hover picture, inverted";
    EXPECT_EQ(face->GetPixel(50, 18), PopMenuItem::kSeparatorDark) << "the separator is drawn again";
    EXPECT_EQ(face->GetPixel(50, 19), PopMenuItem::kSeparatorLight);
    EXPECT_EQ(face->GetPixel(20, 10), RGB(0, 0xC0, 0)) << "the icon is drawn again";
    EXPECT_EQ(face->GetPixel(2, 18), (~hoverAt) & 0xFFFFFFu) << "the separator keeps its margin";

    menu->SetItemBackColours(PopMenuItem::kNormalBack, PopMenuItem::kHoverBack, RGB(0, 0, 128));
    row->DrawState(TextButtonObject::kStatePressed);
    EXPECT_EQ(face->GetPixel(90, 3), RGB(0, 0, 128));
}

TEST_F(PopMenuTest, TheIconColumnAndTheCaptionFollowTheIndent)
{
    struct Case {
        int iconHeight;
        int size;
    };
    // Heights of 16 and 23 are kept, while a height of 30 is brought down to 24.
    for (const Case& c : {Case{16, 16}, Case{23, 23}, Case{30, 24}}) {
        PopMenuItem* row = Add("x");
        scene.AddSkin("icon" + std::to_string(c.iconHeight), 30, c.iconHeight, {0x00C000});
        row->SetIcon(scene.Image("icon" + std::to_string(c.iconHeight)));
        EXPECT_EQ(row->GetIconSize(), c.size);
    }
    PopMenuItem* row = Add("ab");
    EXPECT_EQ(row->SetTextIndent(0), 40) << "an indent of 0 is refused";
    EXPECT_EQ(row->GetCanvas()->GetPixelAlpha(40, 5), 255) << "the caption starts at the indent";
    menu->CentreCaptions();
    // Two characters, each half of the text height of 12 wide, take 12 pixels; the 88 left over
    // are shared between the sides, so the indent is 44.
    EXPECT_EQ(row->GetTextIndent(), (100 - 12 * 2 / 2) / 2);
}

TEST_F(PopMenuTest, RowsAreEnabledByTheirNotifyRecordsAndABoldRowIsDrawnWider)
{
    PopMenuItem* one = Add("one", true);
    PopMenuItem* two = Add("two");
    EXPECT_TRUE(one->IsBold());
    menu->EnableItemsFor(receiver->GetId(), kFirst + 1, false);
    EXPECT_TRUE(one->IsEnabled());
    EXPECT_FALSE(two->IsEnabled());
    EXPECT_DOUBLE_EQ(two->GetCanvas()->GetAlpha(), 0.3);
    Open();
    // A click on the disabled row must leave the receiver's log empty. The check counts the whole
    // log, so it works only while no enabled row has been clicked.
    scene.ClickOn(two);
    EXPECT_EQ(scene.Log().Count(ProbeLog::Kind::Event, receiver->GetId()), 0u);
    menu->EnableItemsFor(receiver->GetId(), kFirst + 1, true);
    EXPECT_TRUE(two->IsEnabled());
}

// --- SplitterBar ---

class FakeRoot : public RectObject, public SidePanelHost {
public:
    int GetSidePanelWidth() override { return width; }
    void SetSidePanelShownWidth(int w) override { shown.push_back(w); }
    void Layout() override { ++layouts; }

    // The test changes this between two clicks to see whether the bar asks for the width afresh.
    int width = 250;
    std::vector<int> shown;
    int layouts = 0;
};

TEST(SplitterBarTest, ClickingTwiceHidesThePanelThenShowsItAtTheWidthTheRootGivesThen)
{
    PanelScene scene;
    // The first frames of the two arrows differ in colour, blue for right and red for left, so one
    // pixel tells which arrow is shown.
    scene.AddSkin(kSplitterArrowRight, 8, 60, {0x0000FF, 0x00FFFF});
    scene.AddSkin(kSplitterArrowLeft, 8, 60, {0xFF0000, 0xFFFF00});
    scene.AddSkin(kSplitterBackground, 8, 8, {0x404040});
    FakeRoot* root = scene.Add<FakeRoot>();
    root->SetName("GameFrame");
    SplitterBar* bar = scene.Add<SplitterBar>();
    EXPECT_EQ(scene.Root().FindObject("SplitterBar"), bar);
    bar->SetSize(8, 400);
    bar->SetPos(300, 250);
    bar->Show();
    bar->Layout();
    CanvasObject* arrow = bar->GetArrow();
    EXPECT_EQ(arrow->GetWidth(), 8);
    EXPECT_EQ(arrow->GetHeight(), 60);
    EXPECT_EQ(arrow->GetY(), 250);
    EXPECT_EQ(arrow->GetPixel(4, 30), RGB(0, 0, 255)) << "pointing right: the panel is shown";

    scene.ClickOn(arrow);
    EXPECT_TRUE(bar->IsCollapsed());
    EXPECT_EQ(arrow->GetPixel(4, 30), RGB(255, 0, 0)) << "pointing left: the panel is collapsed";
    EXPECT_EQ(scene.SoundsPlayed(), (std::vector<std::string>{kSndTouchButton, kSndHitButton}));
    root->width = 282;
    scene.ClickOn(arrow);
    EXPECT_TRUE(bar->IsExpanded());
    // Collapsing reports a width of 0, expanding the 282 set since, not the 250 the root began
    // with. Each of the two clicks also lays the root out once.
    EXPECT_EQ(root->shown, (std::vector<int>{0, 282}));
    EXPECT_EQ(root->layouts, 2);
}

} // namespace
