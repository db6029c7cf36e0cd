/*
 * Clicks through a digit keypad in a headless scene and checks what it makes of the password: a
 * number computed from the digits and a challenge, announced by an event to one of two receivers
 * chosen by the mode. Probes stand in for those receivers, and the application's journal catches
 * refusals as message boxes. Since the digits are shuffled over the keys, a test types by first
 * asking the keypad which key shows a digit. The arithmetic is also checked on its own, without a
 * scene.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "framework/panel/InputBox.h"
#include "framework/panel/NumKeyPadDlg.h"
#include "framework/shell/ShellResourceNames.h"
#include "tests/framework/panel/PanelScene.h"

namespace {

class NumKeyPadTest : public ::testing::Test {
protected:
    // The probes take these names before a keypad is opened, so an answer meant for the dialog or
    // the bar lands in the probe's log.
    NumKeyPadTest()
    {
        takeDialog->SetName("TakeDepositDlg");
        inputBar->SetName("InputBar");
    }

    // Runs one update after opening, because the keys can be picked by a click once they have been
    // drawn. The same call serves to open, to reopen and to call up a keypad that is already
    // shown.
    NumKeyPadDlg* Open(std::int32_t challenge, int mode)
    {
        NumKeyPadDlg* keypad = OpenNumKeyPad(scene.Root(), challenge, mode);
        scene.NextUpdate();
        return keypad;
    }
    // Clicks the key that shows the digit.
    void Type(NumKeyPadDlg* keypad, char digit)
    {
        // Entry i of the order is the digit on key i, so the position of the digit is the key's
        // index. With 3 at position 7, typing '3' clicks key 7.
        const auto& order = keypad->GetDigitOrder();
        const auto at = std::find(order.begin(), order.end(), digit - '0');
        ASSERT_NE(at, order.end());
        scene.ClickOn(keypad->GetKey(static_cast<int>(at - order.begin())));
    }
    void TypeAll(NumKeyPadDlg* keypad, const std::string& digits)
    {
        for (const char digit : digits) {
            Type(keypad, digit);
        }
    }
    std::vector<int> Codes(ProbeObject* probe)
    {
        std::vector<int> codes;
        for (const auto& entry : scene.Log().Of(ProbeLog::Kind::Event, probe->GetId())) {
            codes.push_back(entry.record.code);
        }
        return codes;
    }

    // Members are built in this order and destroyed in reverse: the application outlives the
    // scene, and the scene exists before the probes are added to it.
    PanelTestApp app{"Table"};
    PanelScene scene;
    ProbeObject* takeDialog = scene.AddProbe();
    ProbeObject* inputBar = scene.AddProbe();
};

TEST(NumKeyPadAnswerTest, ThePasswordCountsInGroupsOfFourFromTheLeftPlusTheChallengesHalves)
{
    struct Case {
        const char* password;
        std::int32_t challenge;
        std::int32_t answer;
    };
    // The challenge adds its quotient and its remainder by 10000. For 123456789 these are 12345
    // and 6789, so that case gives 6912 + 19134 = 26046, and its negative gives 6912 - 19134 =
    // -12222. A challenge below 10000, as in the last case, has an upper half of 0.
    const Case cases[] = {
        {"12345678", 0, 1234 + 5678},
        {"1234567890123456", 0, 1234 + 5678 + 9012 + 3456}, // four groups of four
        {"123456789", 0, 1234 + 5678 + 9},                  // 4, 4 and 1
        {"1234567890123", 0, 1234 + 5678 + 9012 + 3},       // 4, 4, 4 and 1
        {"123456789012", 0, 1234 + 5678 + 9012},            // the last four make the third group
        {"00000009", 0, 9},
        {"12345678", 123456789, 1234 + 5678 + 12345 + 6789},  // the challenge's upper and lower halves
        {"12345678", -123456789, 1234 + 5678 - 12345 - 6789}, // both halves truncated toward zero
        {"99999999", 9999, 9999 + 9999 + 0 + 9999},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NumKeyPadDlg::MakeAnswer(c.password, c.challenge), c.answer) << c.password << " " << c.challenge;
    }
}

TEST_F(NumKeyPadTest, ClickedDigitsGiveTheAnswerToTheTakeDialogAndThePasswordIsShownOnlyAsStars)
{
    NumKeyPadDlg* keypad = Open(123456789, 0);
    ASSERT_NE(keypad, nullptr);
    EXPECT_NE(keypad->IsShown(), 0);
    EXPECT_EQ(keypad->GetAnswer(), 0) << "no answer before OK";
    TypeAll(keypad, "2468");
    EXPECT_EQ(keypad->GetDisplay()->GetText(), "****");
    TypeAll(keypad, "1357");
    EXPECT_EQ(keypad->GetDisplay()->GetText(), "********");
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kOkKey));
    EXPECT_EQ(keypad->GetAnswer(), 2468 + 1357 + 12345 + 6789);
    EXPECT_EQ(Codes(takeDialog), (std::vector<int>{NumKeyPadDlg::kTakeNow}));
    EXPECT_TRUE(Codes(inputBar).empty());
    EXPECT_EQ(keypad->IsShown(), 0);
    EXPECT_EQ(keypad->GetDigitCount(), 0) << "the password is wiped once its answer is made";
    EXPECT_EQ(keypad->GetDisplay()->GetText(), "");
    EXPECT_EQ(GetNumKeyPadAnswer(scene.Root()), keypad->GetAnswer());
    EXPECT_TRUE(app.frame.boxes.empty());
}

TEST_F(NumKeyPadTest, AnswersOfModeOneGoToTheInputBar)
{
    // 20000 splits into 2 and 0, so the challenge adds just 2 and the answer is 3335.
    NumKeyPadDlg* keypad = Open(20000, 1);
    TypeAll(keypad, "11112222");
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kOkKey));
    EXPECT_EQ(keypad->GetAnswer(), 1111 + 2222 + 2);
    EXPECT_EQ(Codes(inputBar), (std::vector<int>{NumKeyPadDlg::kInputBarAnswer}));
    EXPECT_TRUE(Codes(takeDialog).empty());
}

TEST_F(NumKeyPadTest, APasswordOfTheWrongLengthIsRefusedAndTheKeypadStaysOpen)
{
    NumKeyPadDlg* keypad = Open(5, 0);
    TypeAll(keypad, "1234567");
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kOkKey));
    // Stops the test here if no box came up, since boxes[0] would then read past the end. The
    // expected text is GBK, and its literal is broken before the digits 8 and 16 because a hex
    // escape would otherwise take them in as further hex digits.
    ASSERT_EQ(app.frame.boxes.size(), 1u);
    const auto& box = app.frame.boxes[0];
    // 保护密码至少要有8位,不能超过16位。
    EXPECT_EQ(box.text, "\xB1\xA3\xBB\xA4\xC3\xDC\xC2\xEB\xD6\xC1\xC9\xD9\xD2\xAA\xD3\xD0"
                        "8\xCE\xBB,\xB2\xBB\xC4\xDC\xB3\xAC\xB9\xFD"
                        "16\xCE\xBB\xA1\xA3");
    EXPECT_EQ(box.seconds, 10);
    EXPECT_EQ(box.style, 0x30);
    EXPECT_EQ(box.icon, kIconPlayCards);
    EXPECT_FALSE(box.withOk);
    EXPECT_NE(keypad->IsShown(), 0);
    EXPECT_EQ(keypad->GetAnswer(), 0);
    EXPECT_TRUE(Codes(takeDialog).empty()) << "nothing is sent";
    // An eighth digit is enough to make the same password valid; the challenge of 5 has the halves
    // 0 and 5, giving 6917.
    Type(keypad, '8');
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kOkKey));
    EXPECT_EQ(keypad->GetAnswer(), 1234 + 5678 + 5) << "the digits typed before the refusal stay";
}

TEST_F(NumKeyPadTest, DigitsBeyondSixteenAreIgnoredAndBackspaceTakesTheLast)
{
    NumKeyPadDlg* keypad = Open(0, 0);
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kBackspaceKey));
    EXPECT_EQ(keypad->GetDigitCount(), 0) << "backspace on nothing does nothing";
    // Seventeen digits are sent and the last 7 is dropped. Two backspaces then take the 6 and the
    // 5, and the two nines make the fourth group 3499, for an answer of 19423.
    TypeAll(keypad, "12345678901234567");
    EXPECT_EQ(keypad->GetDigitCount(), 16);
    EXPECT_EQ(keypad->GetDisplay()->GetText(), std::string(16, '*'));
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kBackspaceKey));
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kBackspaceKey));
    EXPECT_EQ(keypad->GetDisplay()->GetText(), std::string(14, '*'));
    TypeAll(keypad, "99");
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kOkKey));
    EXPECT_EQ(keypad->GetAnswer(), 1234 + 5678 + 9012 + 3499);
    // These records go straight to OnEvent instead of through a click. The count is 0 after the OK
    // above, so a digit let through would show.
    EventRecord far{0, NumKeyPadDlg::kDigitPressed, 10, 0};
    keypad->OnEvent(&far);
    EventRecord negative{0, NumKeyPadDlg::kDigitPressed, -1, 0};
    keypad->OnEvent(&negative);
    EXPECT_EQ(keypad->GetDigitCount(), 0) << "a key index outside 0-9 types nothing";
}

TEST_F(NumKeyPadTest, EachShowingPutsANewOrderOfTheDigitsOnTheKeys)
{
    NumKeyPadDlg* keypad = Open(0, 0);
    // With a fixed seed the orders do not depend on chance, and neighbouring ones can be required
    // to differ.
    keypad->SeedShuffle(7);
    std::vector<std::array<int, 10>> orders;
    for (int i = 0; i < 4; ++i) {
        keypad->Hide();
        keypad->Show();
        orders.push_back(keypad->GetDigitOrder());
        std::array<int, 10> sorted = orders.back();
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, (std::array<int, 10>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9})) << "each digit on one key";
    }
    for (std::size_t i = 1; i < orders.size(); ++i) {
        EXPECT_NE(orders[i], orders[i - 1]);
    }
    // The same key types the digit it shows now, not the one it showed before.
    const int key = 0;
    const int before = keypad->GetDigitOrder()[key];
    keypad->Hide();
    // Ends once a shuffle has put another digit on the key; otherwise the old and the new digit
    // could not be told apart.
    while (keypad->GetDigitOrder()[key] == before) {
        keypad->Show();
    }
    keypad->Invalidate(); // as its opener does: a shown object is picked once it has been drawn
    scene.NextUpdate();
    // Seven zeros and the key under test make eight digits, the shortest password accepted. Their
    // groups are 0 and the digit itself, and the challenge is 0, so the answer equals that digit.
    TypeAll(keypad, "0000000");
    scene.ClickOn(keypad->GetKey(key));
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kOkKey));
    EXPECT_EQ(keypad->GetAnswer(), keypad->GetDigitOrder()[key]);
}

TEST_F(NumKeyPadTest, OpeningAShownKeypadKeepsItsChallengeAndDigitsAndReopeningStartsAfresh)
{
    NumKeyPadDlg* keypad = Open(30000, 0);
    TypeAll(keypad, "123");
    EXPECT_EQ(Open(40000, 1), keypad);
    EXPECT_EQ(keypad->GetChallenge(), 30000);
    EXPECT_EQ(keypad->GetMode(), 0);
    EXPECT_EQ(keypad->GetDigitCount(), 3);

    scene.ClickOn(keypad->GetCloseButton());
    EXPECT_EQ(keypad->IsShown(), 0) << "the corner closes it";
    EXPECT_EQ(scene.Objects().GetObject(keypad->GetId()), keypad) << "hidden, not deleted";
    EXPECT_EQ(Open(40000, 1), keypad) << "found again by its name";
    EXPECT_EQ(keypad->GetChallenge(), 40000);
    EXPECT_EQ(keypad->GetMode(), 1);
    EXPECT_EQ(keypad->GetDigitCount(), 0);
    EXPECT_EQ(keypad->GetDisplay()->GetText(), "");
    EXPECT_DOUBLE_EQ(keypad->GetX(), scene.Width() / 2.0);
    EXPECT_DOUBLE_EQ(keypad->GetY(), scene.Height() / 2.0);
    EXPECT_DOUBLE_EQ(keypad->GetZ(), NumKeyPadDlg::kDepth);
}

TEST_F(NumKeyPadTest, WithoutTheDialogToTellTheKeypadOnlyHides)
{
    // Renamed before the keypad is opened, so the fixture has no object called TakeDepositDlg left
    // when OK is clicked.
    takeDialog->SetName("Other");
    NumKeyPadDlg* keypad = Open(0, 0);
    TypeAll(keypad, "12345678");
    scene.ClickOn(keypad->GetKey(NumKeyPadDlg::kOkKey));
    EXPECT_EQ(keypad->IsShown(), 0);
    EXPECT_EQ(keypad->GetAnswer(), 1234 + 5678);
}

TEST_F(NumKeyPadTest, TheDisplayAndTheKeysStandInTheClientArea)
{
    NumKeyPadDlg* keypad = Open(0, 0);
    RECT client{};
    keypad->GetClientRect(&client);
    const double left = keypad->GetLeft() + client.left;
    const double top = keypad->GetTop() + client.top;
    InputBox* display = keypad->GetDisplay();
    EXPECT_DOUBLE_EQ(display->GetLeft(), left + 12);
    EXPECT_DOUBLE_EQ(display->GetTop(), top + 12);
    EXPECT_EQ(display->GetWidth(), 166);
    EXPECT_EQ(display->GetHeight(), 32);
    EXPECT_EQ(display->GetEditFlags(), 0) << "the user cannot type into the display";
    for (int i = 0; i < NumKeyPadDlg::kKeyCount; ++i) {
        ButtonObject* key = keypad->GetKey(i);
        ASSERT_NE(key, nullptr) << i;
        EXPECT_EQ(key->GetWidth(), 34) << i;
        EXPECT_EQ(key->GetHeight(), 30) << i;
        // GetX and GetY are centres. Key 5 is in column 1 and row 1, so its centre lies at left +
        // 73 and top + 112. The first column's centre at 29 less half of 34 puts its edge at 12,
        // in line with the display.
        EXPECT_DOUBLE_EQ(key->GetX(), left + 29 + 44 * (i % 4)) << i;
        EXPECT_DOUBLE_EQ(key->GetY(), top + 71 + 41 * (i / 4)) << i;
        EXPECT_GT(key->GetZ(), keypad->GetZ()) << i;
    }
    // Dragging the keypad by its frame takes everything along.
    keypad->SetPos(keypad->GetX() + 30, keypad->GetY() - 20);
    // left and top were read before the move, so the shift of 30 right and 20 up is worked into
    // the expected values.
    EXPECT_DOUBLE_EQ(keypad->GetKey(5)->GetX(), left + 30 + 29 + 44);
    EXPECT_DOUBLE_EQ(display->GetTop(), top - 20 + 12);
}

} // namespace
