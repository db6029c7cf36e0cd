/*
 * Follows the sign-in box from its record to the screen: how the bytes are read, which states the
 * five days get, and what the box then shows. Record builds a campaign, Bytes lays it out as the
 * box receives it, and the fixture's Send passes it on. The tests compare the claim buttons, the
 * claimed pictures, the shine sprite and the sounds with the claimed count and the two day marks.
 * A day opens for claiming while the marks differ and the campaign check agrees. That check reads
 * the fixture's matches flag, so a test that needs it false sets it before sending.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "engine/scene/SpriteObject.h"
#include "game/CMrVtSignInBox.h"
#include "game/GameResourceNames.h"
#include "platform/ByteOrder.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

using States = std::array<int, 5>;

// Builds a running campaign in which only the claimed count and the marks vary. The amounts are
// 10, 20, 30, 40 and 50, which add up to the total of 150.
SignInRecord Record(int claimed, int a, int b)
{
    SignInRecord r;
    r.nCampaignOn = 1;
    r.nStartDate = 20261201;
    r.nEndDate = 20261205;
    r.nDayMarkA = a;
    r.nDayMarkB = b;
    r.nClaimed = claimed;
    r.nTotal = 150;
    for (int day = 0; day < 5; ++day) {
        r.nAmounts[day] = 10 * (day + 1);
    }
    return r;
}

std::array<std::uint8_t, SignInRecord::kBytes> Bytes(const SignInRecord& r)
{
    std::array<std::uint8_t, SignInRecord::kBytes> bytes{};
    // The order of this list is the layout of the record: field i goes to byte 4 * i, so
    // reserved48, at index 12, lands at offset 48. The 13 fields take 52 bytes, and kBytes must
    // not be smaller. A field moved here would be read back as another one.
    const std::int32_t fields[] = {r.nCampaignOn, r.nStartDate,  r.nEndDate,    r.nDayMarkA,   r.nDayMarkB,
                                   r.nClaimed,    r.nTotal,      r.nAmounts[0], r.nAmounts[1], r.nAmounts[2],
                                   r.nAmounts[3], r.nAmounts[4], r.reserved48};
    for (std::size_t i = 0; i < std::size(fields); ++i) {
        platform::StoreLe32(bytes.data() + 4 * i, fields[i]);
    }
    return bytes;
}

TEST(SignInDayStates, ClaimedDaysThenTodayWhileTheMarksDifferInThisRoomsCampaign)
{
    struct Case {
        const char* name;
        int claimed, a, b;
        bool matches;
        States expected;
    };
    // In the expected lists 2 is a claimed day, 1 the day that can be claimed now and 0 a day not
    // open. With two claimed and marks 7 and 8, days 0 and 1 are 2, day 2 is 1 and the rest are 0.
    // The count is held to 0 to 5, and at five the open day falls back on the last one, replacing
    // its claimed state.
    const Case cases[] = {
        {"nothing claimed, open", 0, 1, 2, true, {1, 0, 0, 0, 0}},
        {"two claimed, open", 2, 7, 8, true, {2, 2, 1, 0, 0}},
        {"two claimed, marks equal", 2, 8, 8, true, {2, 2, 0, 0, 0}},
        {"another room's campaign", 2, 7, 8, false, {2, 2, 0, 0, 0}},
        {"all five claimed, marks differ: the fifth shows claimable", 5, 1, 2, true, {2, 2, 2, 2, 1}},
        {"all five claimed, marks equal", 5, 3, 3, true, {2, 2, 2, 2, 2}},
        {"a count beyond five counts as five", 9, 1, 2, true, {2, 2, 2, 2, 1}},
        {"a negative count as none", -3, 1, 2, true, {1, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CMrVtSignInBox::DayStates(Record(c.claimed, c.a, c.b), c.matches), c.expected) << c.name;
    }
}

TEST(SignInRecordRead, EveryFieldFromItsOffset)
{
    // -1 shows that the sign survives, and the four different bytes of 0x12345678 would expose a
    // wrong byte order.
    SignInRecord r = Record(3, -1, 0x12345678);
    r.reserved48 = 99;
    const auto bytes = Bytes(r);
    const SignInRecord back = SignInRecord::Read(bytes.data());
    EXPECT_EQ(back.nCampaignOn, 1);
    EXPECT_EQ(back.nStartDate, 20261201);
    EXPECT_EQ(back.nEndDate, 20261205);
    EXPECT_EQ(back.nDayMarkA, -1);
    EXPECT_EQ(back.nDayMarkB, 0x12345678);
    EXPECT_EQ(back.nClaimed, 3);
    EXPECT_EQ(back.nTotal, 150);
    EXPECT_EQ(back.nAmounts[4], 50);
    EXPECT_EQ(back.reserved48, 99);
}

// The size of the scroll skin, from which the tests work out the edges of the box around its
// centre.
constexpr int kScrollW = 560;
constexpr int kScrollH = 320;
constexpr std::uint32_t kClaimedColour = 0x00C000;

// A table view of 800 x 600 with its sign-in button and shine sprite, a sign-in box over it whose
// campaign check the test sets, and the box's skins.
class SignInBoxTest : public ::testing::Test {
protected:
    SignInBoxTest()
    {
        scene.AddSkin(kSignInScroll, kScrollW, kScrollH, {0x604020});
        scene.AddSkin(kBtnSignInClaim, 70, 26, {0x0000FF, 0x0000FF, 0x0000FF, 0x0000FF});
        scene.AddSkin(kBtnSignInClose, 28, 28, {0xFF0000, 0xFF0000, 0xFF0000, 0xFF0000});
        scene.AddSkin(kBtnSignIn, 64, 40, {0x00FFFF, 0x00FFFF, 0x00FFFF, 0x00FFFF});
        scene.AddSkin(kSignInShine, 64, 40, {0xFFFF00, 0xFFFFFF});
        scene.AddSkin(kSignInDayFrame, 90, 100, {0x303030, 0xA0A0A0});
        scene.AddSkin(kSignInScore, 10, 10, {0x101010, 0x202020});
        scene.AddSkin(kSignInDay, 20, 10, {0x111111, 0x222222, 0x333333, 0x444444, 0x555555});
        scene.AddSkin(kSignInDigits2, 8, 12, std::vector<std::uint32_t>(10, 0xEEEEEE));
        scene.AddSkin(kSignInDigits3, 8, 12, std::vector<std::uint32_t>(10, 0xDDDDDD));
        scene.AddSkin(kSignInClaimed, 40, 20, {kClaimedColour});
        scene.AddSound("snd_score");
        RectObject* view = &scene.Root();
        view->SetRect(RECT{0, 0, 800, 600});
        ImageView image = scene.Image(kBtnSignIn);
        signIn = view->CreateSprite(&image);
        // Hidden at first, so that a test finding it shown knows the box did it.
        signIn->Hide();
        image = scene.Image(kSignInShine);
        shine = view->CreateSprite(&image);
        shine->Hide();
        box.SetSignInButton(signIn->GetId());
        box.SetShineSprite(shine->GetId());
    }
    void Send(const SignInRecord& r)
    {
        // These bytes last until this method returns; a ToggleBox that follows in a test runs
        // after they are gone.
        const auto bytes = Bytes(r);
        box.SetSignInRecord(bytes.data());
    }
    // Which claim buttons are shown and which enabled.
    std::vector<std::pair<bool, bool>> ClaimButtons()
    {
        std::vector<std::pair<bool, bool>> buttons;
        for (int day = 0; day < 5; ++day) {
            ButtonObject* claim = box.GetClaimButton(day);
            // A button that does not exist counts as neither shown nor enabled, so a pair of false
            // values does not tell a missing button from a hidden one. Enabled is reported for
            // hidden buttons as well.
            buttons.emplace_back(claim != nullptr && claim->IsShown() != 0, claim != nullptr && claim->IsEnabled());
        }
        return buttons;
    }
    // The "已领取" picture of the day on the box's canvas.
    bool ShowsClaimed(int day)
    {
        CanvasObject* canvas = box.GetBox();
        // The days stand 105 apart, and the picture starts 31 left of its day's x. The 5 moves the
        // sample inside the 40 x 20 picture: day 0 is read at (60, 197), day 2 at (270, 197).
        return canvas != nullptr && canvas->GetPixel(86 + 105 * day - 31 + 5, 192 + 5) == kClaimedColour;
    }

    ControlScene scene{800, 600};
    SpriteObject* signIn = nullptr;
    SpriteObject* shine = nullptr;
    bool matches = true;
    // Declared last because it is built from scene and its check reads matches through this. It is
    // also destroyed first, while both still exist. The flag is read when the check is called, not
    // when the box is made.
    CMrVtSignInBox box{scene.Root(), [this] { return matches; }};
};

TEST_F(SignInBoxTest, ACampaignArrivingWhileTheBoxIsHiddenDrawsItHiddenAndShowsTheSignInButton)
{
    Send(Record(1, 1, 2));
    ASSERT_NE(box.GetBox(), nullptr);
    EXPECT_FALSE(box.IsBoxShown());
    EXPECT_TRUE(signIn->IsShown());
    EXPECT_TRUE(shine->IsShown()) << "today's claim is open";
    for (const auto& [shown, enabled] : ClaimButtons()) {
        EXPECT_FALSE(shown) << "no claim button stands on the table without its box";
    }
    EXPECT_TRUE(ShowsClaimed(0));
    EXPECT_FALSE(ShowsClaimed(1));
}

TEST_F(SignInBoxTest, TheOpenBoxShowsTheButtonsOfTheDaysNotClaimedAndEnablesTodaysOnly)
{
    Send(Record(2, 1, 2));
    box.ToggleBox();
    EXPECT_TRUE(box.IsBoxShown());
    // Days 0 and 1 are claimed and lose their buttons. Day 2 is open, and the two later days show
    // buttons that cannot be pressed yet.
    const std::vector<std::pair<bool, bool>> expected = {
        {false, false}, {false, false}, {true, true}, {true, false}, {true, false}};
    EXPECT_EQ(ClaimButtons(), expected);
    ASSERT_NE(box.GetCloseButton(), nullptr);
    EXPECT_TRUE(box.GetCloseButton()->IsShown());
    // Centred on the view, the buttons placed on the box.
    EXPECT_DOUBLE_EQ(box.GetBox()->GetX(), 400);
    EXPECT_DOUBLE_EQ(box.GetBox()->GetY(), 300);
    // 210 is two day steps of 105, so the button's centre is at x 400 - 280 + 96 + 210 = 426, and
    // y is 300 - 160 + 229 = 369.
    EXPECT_DOUBLE_EQ(box.GetClaimButton(2)->GetX(), 400 - kScrollW / 2 + 96 + 210);
    EXPECT_DOUBLE_EQ(box.GetClaimButton(2)->GetY(), 300 - kScrollH / 2 + 229);
    EXPECT_DOUBLE_EQ(box.GetCloseButton()->GetX(), 400 + kScrollW / 2 - 53);

    box.HideBox();
    EXPECT_FALSE(box.IsBoxShown());
    EXPECT_FALSE(box.GetCloseButton()->IsShown());
    for (const auto& [shown, enabled] : ClaimButtons()) {
        EXPECT_FALSE(shown);
    }
    // The box is hidden here, so the first call opens it and the second closes it.
    box.ToggleBox();
    box.ToggleBox();
    EXPECT_FALSE(box.IsBoxShown());
}

TEST_F(SignInBoxTest, AClaimsReplyMarksTheDayClaimedHidesItsButtonAndPlaysTheRewardSound)
{
    Send(Record(2, 1, 2));
    box.ToggleBox();
    // The reply counts one claim more and has equal marks, so day 2 turns from open to claimed and
    // no later day opens: day 3 keeps a disabled button.
    const auto reply = Bytes(Record(3, 2, 2));
    box.OnSignInReward(reply.data());
    EXPECT_TRUE(box.IsBoxShown()) << "the box keeps its visibility";
    EXPECT_TRUE(ShowsClaimed(2));
    EXPECT_FALSE(ClaimButtons()[2].first);
    EXPECT_EQ(ClaimButtons()[3], std::make_pair(true, false));
    EXPECT_FALSE(shine->IsShown()) << "no claim open any more";
    // The list holds a single sound, so neither the first record nor the opening of the box played
    // one.
    EXPECT_EQ(scene.SoundsPlayed(), std::vector<std::string>{"snd_score"});
}

TEST_F(SignInBoxTest, AnotherRoomsCampaignOpensNoDayAndNoShineWhateverTheMarks)
{
    matches = false;
    // The marks differ, so the check alone keeps the days closed. With nothing claimed all five
    // buttons are shown, and none is enabled.
    Send(Record(0, 1, 2));
    box.ToggleBox();
    for (const auto& [shown, enabled] : ClaimButtons()) {
        EXPECT_TRUE(shown);
        EXPECT_FALSE(enabled);
    }
    EXPECT_FALSE(shine->IsShown());
}

TEST_F(SignInBoxTest, FiveClaimsWithTheMarksApartShowTheFifthDayClaimable)
{
    Send(Record(5, 1, 2));
    box.ToggleBox();
    // The open state wins over the claimed one on the fifth day: its button is enabled and its
    // claimed picture left out, although the count is 5.
    EXPECT_EQ(ClaimButtons()[4], std::make_pair(true, true));
    EXPECT_FALSE(ShowsClaimed(4));
    EXPECT_TRUE(ShowsClaimed(3));
}

TEST_F(SignInBoxTest, TheCampaignEndingHidesTheBoxEvenWhileItIsOpen)
{
    Send(Record(1, 1, 2));
    box.ToggleBox();
    // Differs from the record before it in nCampaignOn alone, so the hiding can only come from
    // that field.
    SignInRecord off = Record(1, 1, 2);
    off.nCampaignOn = 0;
    Send(off);
    EXPECT_FALSE(box.IsBoxShown());
    // The end of the campaign closes the box but leaves the table's sign-in button shown.
    EXPECT_TRUE(signIn->IsShown());
    for (const auto& [shown, enabled] : ClaimButtons()) {
        EXPECT_FALSE(shown);
    }
}

TEST_F(SignInBoxTest, ANullRecordChangesNothing)
{
    box.SetSignInRecord(nullptr);
    box.OnSignInReward(nullptr);
    // No canvas was made, so a null record is turned away before the drawing, and the sign-in
    // button stays hidden as the fixture left it.
    EXPECT_EQ(box.GetBox(), nullptr);
    EXPECT_FALSE(signIn->IsShown());
}

} // namespace
