/*
 * Tests the safe box dialog with its store and take dialogs, the remembered amounts and the
 * advert, against a connection that answers from a script. A store goes from the amount to a
 * confirmation box, then to request 200042 and a balance refresh by 200040. A take asks for a
 * challenge with 200043, passes it through the keypad, and sends 200041 with the resulting answer.
 * Request numbers, message boxes and ini entries are compared along the way, so the order of the
 * steps is tested too. Answers must be in the script before the click that uses them up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <deque>
#include <string>
#include <vector>

#include "engine/controls/ButtonObject.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/LobbyCipher.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/LobbyUrlRecord.h"
#include "framework/panel/AmountHistoryList.h"
#include "framework/panel/ComboInput.h"
#include "framework/panel/InputEdit.h"
#include "framework/panel/NumKeyPadDlg.h"
#include "framework/panel/SafeBoxDlg.h"
#include "framework/panel/SaveDepositDlg.h"
#include "framework/panel/TakeDepositDlg.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/ByteOrder.h"
#include "platform/Ini.h"
#include "platform/Paths.h"
#include "platform/Window.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/framework/panel/PanelScene.h"
#include "tests/support/TempFolder.h"

namespace {

// 请输入银子数额。
constexpr char kEnterAmount[] = "\xC7\xEB\xCA\xE4\xC8\xEB\xD2\xF8\xD7\xD3\xCA\xFD\xB6\xEE\xA1\xA3";
// 银子已经存入保险箱！
constexpr char kStored[] = "\xD2\xF8\xD7\xD3\xD2\xD1\xBE\xAD\xB4\xE6\xC8\xEB\xB1\xA3\xCF\xD5\xCF\xE4\xA3\xA1";
// 保险箱打开失败。
constexpr char kRefreshFailed[] = "\xB1\xA3\xCF\xD5\xCF\xE4\xB4\xF2\xBF\xAA\xCA\xA7\xB0\xDC\xA1\xA3";

// The four safe-box requests answered from a script, each call written down.
class SafeBoxConnection : public CGameConnection {
public:
    // The defaults describe a success, so a test can spell out just the answers it cares about.
    struct Answer {
        int done = 1;
        std::int32_t result = 0;
        std::string text;
        std::int32_t value = 0; // the balance, the challenge, or the amount the server allows
    };
    struct Call {
        int id = 0;
        std::int32_t amount = 0;
        std::int32_t answer = 0;
    };

    using CGameConnection::CGameConnection;

    int RequestSafeBox(std::string* text, std::array<std::uint8_t, 32>* out) override
    {
        const Answer a = Next(200040, 0, 0);
        *text = a.text;
        out->fill(0);
        // Bytes 4 to 7 of the reply carry the balance in little-endian order; the rest is zero.
        platform::StoreLe32(out->data() + 4, a.value);
        return a.done;
    }
    int RequestTakeSilver(std::string* text, std::int32_t* amount, std::int32_t* result) override
    {
        // The amount is both input and output, so the one asked for is logged before the reply can
        // replace it. Result 60092 writes back the part allowed: 1000 asked, 400 returned. The
        // dialog that stores in the safe box ends up in this call, and the one that takes out ends
        // up in RequestDepositSilver.
        const Answer a = Next(200042, *amount, 0);
        *text = a.text;
        *result = a.result;
        if (a.result == 60092) {
            *amount = a.value;
        }
        return a.done;
    }
    int RequestDepositSilver(std::string* text, std::int32_t amount, std::int32_t answer) override
    {
        const Answer a = Next(200041, amount, answer);
        *text = a.text;
        return a.done;
    }
    int Request200043(std::string* text, std::array<std::uint8_t, 24>* out, std::int32_t* result) override
    {
        const Answer a = Next(200043, 0, 0);
        *text = a.text;
        *result = a.result;
        out->fill(0);
        platform::StoreLe32(out->data() + 4, a.value);
        return a.done;
    }

    std::deque<Answer> script; // answers in the order the requests come; a missing one succeeds
    std::vector<Call> calls;

private:
    Answer Next(int id, std::int32_t amount, std::int32_t answer)
    {
        // Logged before the script is looked at, so a call without a scripted answer is counted
        // too.
        calls.push_back(Call{id, amount, answer});
        if (script.empty()) {
            return Answer{};
        }
        // Taken by value, because pop_front destroys the element that front refers to.
        Answer a = script.front();
        script.pop_front();
        return a;
    }
};

class SafeBoxApp : public PanelTestApp {
public:
    SafeBoxApp() : PanelTestApp("Table") {}
    CGameConnection* GetConnection() override { return &connection; }

    // The connection is built with the application it belongs to, and as a member it is destroyed
    // before the PanelTestApp base.
    SafeBoxConnection connection{*this};
};

class SafeBoxTest : public ::testing::Test {
protected:
    SafeBoxTest()
    {
        // These two skins are registered before a safe box is opened. Their heights of 40 and 30
        // enter the position of the button row, which a layout test below computes.
        scene.AddSkin(kSafeBoxAdvert, 200, 40, {0x30A0C0});
        scene.AddSkin(kSafeBoxFrameLine, 180, 30, {0x808080});
    }

    // As the input bar opens it after a balance request.
    SafeBoxDlg* OpenSafeBox(std::int32_t balance = 5000)
    {
        SafeBoxDlg* box = scene.Add<SafeBoxDlg>();
        // The balance is set up before the dialog is shown, and the update at the end draws it so
        // that its buttons can be clicked.
        box->Setup(balance, 77);
        box->SetDraggable(true);
        box->SetZ(SafeBoxDlg::kDepth);
        box->SetPos(scene.Width() / 2.0, scene.Height() / 2.0);
        box->Show();
        box->Invalidate();
        scene.NextUpdate();
        return box;
    }
    void Press(ButtonObject* button)
    {
        ASSERT_NE(button, nullptr);
        scene.ClickOn(button);
    }
    // The text typed into the dialog's amount input, replacing what was there.
    template <class Dialog> void Enter(Dialog* dialog, const std::string& text)
    {
        // The text is put in directly, not by keystrokes, so strings such as abc and -5 reach the
        // dialog's own check.
        dialog->GetInput()->Clear();
        dialog->GetInput()->AppendText(text.c_str());
    }
    // Answers the last box shown as its OK does.
    void AnswerOk()
    {
        ASSERT_FALSE(app.frame.boxes.empty());
        // Copied out of the list: handling the record may show another box, and the growing vector
        // could then move its elements away from under a reference.
        EventRecord ok = app.frame.boxes.back().ok;
        ASSERT_NE(ok.target, 0) << "the box has an OK record";
        scene.Objects().GetObject(ok.target)->OnEvent(&ok);
        scene.NextUpdate();
    }
    std::vector<int> Requests() const
    {
        std::vector<int> ids;
        for (const auto& call : app.connection.calls) {
            ids.push_back(call.id);
        }
        return ids;
    }
    // What the safe box keeps in the user's game ini.
    std::string Stored(const char* key)
    {
        // The fallback (none) tells a key that was not written from one written empty.
        return GetPrivateProfileString("DEPOSIT", key, "(none)", app.GetUserIniPath());
    }
    std::vector<std::string> DropList(ComboInput* input)
    {
        return std::vector<std::string>(input->GetHistory().begin(), input->GetHistory().end());
    }

    SafeBoxApp app;
    PanelScene scene;
};

TEST(AmountHistoryListTest, AStoredValueGivesEveryPieceThatIsNotZero)
{
    struct Case {
        std::string value;
        std::vector<std::int32_t> amounts;
    };
    // Holds the numbers 1 to 101, one more than is read, so 101 must be missing from the result.
    std::string hundredAndOne;
    for (int i = 1; i <= 101; ++i) {
        hundredAndOne += std::to_string(i) + "|";
    }
    std::vector<std::int32_t> hundred;
    for (int i = 1; i <= 100; ++i) {
        hundred.push_back(i);
    }
    // Pieces that do not read as a number count as zero and are dropped with the real zeros. In
    // the last case 1019 zeros and 1234 fill the 1023 characters, so the 5 is cut off and the
    // piece reads as 1234.
    const Case cases[] = {
        {"100|0|abc|200|", {100, 200}},
        {"", {}},
        {"|||", {}},
        {"300", {300}},   // no bar after the last
        {"5|5|", {5, 5}}, // reading does not drop doubles
        {" 7 |-8|", {7, -8}},
        {hundredAndOne, hundred},                    // at most 100 pieces
        {std::string(1019, '0') + "12345|", {1234}}, // at most 1023 characters
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AmountHistoryList::Parse(c.value), c.amounts) << c.value.substr(0, 40);
    }
}

TEST(AmountHistoryListTest, RememberingKeepsSixDistinctAmountsAndWritesOnlyNewOnes)
{
    testsupport::TempFolder folder("mrvt-panel-");
    const std::string ini = platform::SystemPath(folder.Path()) + "/game.ini";
    ASSERT_TRUE(WritePrivateProfileString("DEPOSIT", "Save", "1|2|3|4|5|6|7|8|", ini));
    AmountHistoryList list(ini, "", "Save");
    list.Load();
    EXPECT_EQ(list.Values().size(), 8u);
    // A known amount is not moved to the end, nor does it trim the eight loaded entries; cutting
    // down to six waits for a new one.
    EXPECT_FALSE(list.Remember(4));
    EXPECT_EQ(GetPrivateProfileString("DEPOSIT", "Save", "", ini), "1|2|3|4|5|6|7|8|")
        << "a known amount writes nothing";
    EXPECT_TRUE(list.Remember(9));
    // The eight loaded and the 9 make nine amounts, of which the last six stay: 1, 2 and 3 drop
    // out.
    EXPECT_EQ(GetPrivateProfileString("DEPOSIT", "Save", "", ini), "4|5|6|7|8|9|");
    EXPECT_TRUE(list.Remember(10));
    EXPECT_EQ(list.Values(), (std::vector<std::int32_t>{5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(GetPrivateProfileString("DEPOSIT", "Take", "(none)", ini), "(none)");
}

TEST_F(SafeBoxTest, AStoreIsConfirmedSentRememberedAndItsSuccessClosesTheSafeBox)
{
    SafeBoxDlg* box = OpenSafeBox(5000);
    Press(box->GetStoreButton());
    SaveDepositDlg* save = box->GetSaveDialog();
    ASSERT_NE(save, nullptr);
    EXPECT_NE(save->IsShown(), 0);
    EXPECT_EQ(scene.Input().State().focused, save->GetInput()->GetEdit()->GetId()) << "the focus is in the input";

    Enter(save, "1500");
    Press(save->GetOkButton());
    EXPECT_EQ(save->IsShown(), 0);
    ASSERT_EQ(app.frame.boxes.size(), 1u);
    // 确定要从【Table】划出【1500两】银子到保险箱?
    EXPECT_EQ(app.frame.boxes[0].text, "\xC8\xB7\xB6\xA8\xD2\xAA\xB4\xD3\xA1\xBE"
                                       "Table\xA1\xBF\xBB\xAE\xB3\xF6\xA1\xBE"
                                       "1500\xC1\xBD\xA1\xBF\xD2\xF8\xD7\xD3\xB5\xBD\xB1\xA3\xCF\xD5\xCF\xE4?");
    EXPECT_EQ(app.frame.boxes[0].style, 0x35);
    EXPECT_FALSE(app.frame.boxes[0].withCancel) << "cancelling sends nothing";
    EXPECT_TRUE(app.connection.calls.empty()) << "nothing is sent before the confirmation";

    app.connection.script = {{1, 0, "", 0}, {1, 0, "", 3500}}; // the store, then the new balance
    AnswerOk();
    ASSERT_EQ(Requests(), (std::vector<int>{200042, 200040}));
    EXPECT_EQ(app.connection.calls[0].amount, 1500);
    EXPECT_EQ(box->GetBalance(), 3500);
    EXPECT_EQ(Stored("Save"), "1500|");
    EXPECT_EQ(DropList(save->GetInput()), (std::vector<std::string>{"1500"}));
    ASSERT_EQ(app.frame.boxes.size(), 2u);
    EXPECT_EQ(app.frame.boxes[1].text, kStored);
    EXPECT_EQ(app.frame.boxes[1].style, 0x30);
    EXPECT_EQ(app.frame.boxes[1].seconds, 10);
    EXPECT_EQ(app.frame.boxes[1].icon, kIconPlayCards);

    EXPECT_NE(box->IsShown(), 0);
    AnswerOk();
    EXPECT_EQ(box->IsShown(), 0) << "the success message's OK hides the safe box";
}

TEST_F(SafeBoxTest, AnAmountThatIsNotAboveZeroIsRefusedBeforeAnythingIsAsked)
{
    SafeBoxDlg* box = OpenSafeBox();
    // Empty text and abc count as 0 and -5 is negative, so all four fail the same test for an
    // amount above zero, in both dialogs.
    for (const char* text : {"", "0", "abc", "-5"}) {
        for (const bool take : {false, true}) {
            app.frame.boxes.clear();
            // One dialog at a time: both stand in the middle of the screen.
            if (take) {
                if (box->GetSaveDialog() != nullptr) {
                    box->GetSaveDialog()->Hide();
                }
                box->OpenTakeDialog();
                scene.NextUpdate();
                Enter(box->GetTakeDialog(), text);
                Press(box->GetTakeDialog()->GetOkButton());
            } else {
                if (box->GetTakeDialog() != nullptr) {
                    box->GetTakeDialog()->Hide();
                }
                box->OpenSaveDialog();
                scene.NextUpdate();
                Enter(box->GetSaveDialog(), text);
                Press(box->GetSaveDialog()->GetOkButton());
            }
            ASSERT_EQ(app.frame.boxes.size(), 1u) << text;
            EXPECT_EQ(app.frame.boxes[0].text, kEnterAmount) << text;
            EXPECT_FALSE(app.frame.boxes[0].withOk) << text;
            EXPECT_NE((take ? static_cast<BaseObject*>(box->GetTakeDialog()) : box->GetSaveDialog())->IsShown(), 0)
                << text << ": the dialog stays open";
        }
    }
    EXPECT_TRUE(app.connection.calls.empty());
}

TEST_F(SafeBoxTest, AStoreRefusedForThePartAllowedLeavesThatPartInTheInput)
{
    struct Case {
        std::int32_t result;
        std::string input;
    };
    // Both rounds get the value 400 from the script. Under 60092 it replaces the 1000 in the
    // input; under 60005 it is ignored and the 1000 stays.
    for (const Case& c : {Case{60092, "400"}, Case{60005, "1000"}}) {
        SafeBoxDlg* box = OpenSafeBox();
        Press(box->GetStoreButton());
        SaveDepositDlg* save = box->GetSaveDialog();
        Enter(save, "1000");
        Press(save->GetOkButton());
        // Set after the store dialog's OK and before the box is answered, because the request goes
        // out with the confirmation. The earlier round's calls are cleared as well.
        app.connection.script = {{0, c.result, "refused", 400}};
        app.connection.calls.clear();
        AnswerOk();
        EXPECT_EQ(Requests(), (std::vector<int>{200042})) << c.result << ": no refresh after a refusal";
        EXPECT_EQ(app.frame.boxes.back().text, "refused") << c.result;
        EXPECT_FALSE(app.frame.boxes.back().withOk) << c.result;
        EXPECT_EQ(save->GetInput()->GetText(), c.input) << c.result;
        EXPECT_EQ(Stored("Save"), "(none)") << c.result;
        // The next round makes a new safe box, so this one is deleted first. Its store dialog has
        // to go too, or FindObject would still find the old one.
        scene.Root().DeleteObject(box, FALSE); // with the dialogs it owns
        EXPECT_EQ(scene.Root().FindObject("SaveDepositDlg"), nullptr);
    }
}

TEST_F(SafeBoxTest, StoringTheSameAmountTwiceLeavesTheListAsItWas)
{
    // Written to the program's ini, which serves as the default while the user's own ini has no
    // Save entry.
    ASSERT_TRUE(WritePrivateProfileString("DEPOSIT", "Save", "100|200|", app.GetIniPath()));
    SafeBoxDlg* box = OpenSafeBox();
    Press(box->GetStoreButton());
    SaveDepositDlg* save = box->GetSaveDialog();
    EXPECT_EQ(DropList(save->GetInput()), (std::vector<std::string>{"100", "200"}));
    // The script is empty, so each store succeeds. The two rounds of 100 leave the list alone, and
    // 300 is added, which puts the whole list and not just the new amount into the user's ini.
    for (const char* amount : {"100", "300", "100"}) {
        Press(box->GetStoreButton());
        Enter(save, amount);
        Press(save->GetOkButton());
        AnswerOk();
    }
    EXPECT_EQ(Stored("Save"), "100|200|300|");
    EXPECT_EQ(DropList(save->GetInput()), (std::vector<std::string>{"100", "200", "300"}));
    // The program folder's list (an earlier version's, kept there) was the default, and stays.
    EXPECT_EQ(GetPrivateProfileString("DEPOSIT", "Save", "", app.GetIniPath()), "100|200|");
}

TEST_F(SafeBoxTest, ATakeAsksForTheChallengeAndSendsOnlyTheKeypadsAnswer)
{
    ASSERT_TRUE(WritePrivateProfileString("DEPOSIT", "Take", "100|0|x|200|", app.GetIniPath()));
    SafeBoxDlg* box = OpenSafeBox();
    Press(box->GetTakeButton());
    TakeDepositDlg* take = box->GetTakeDialog();
    ASSERT_NE(take, nullptr);
    EXPECT_EQ(DropList(take->GetInput()), (std::vector<std::string>{"100", "200"}));

    Enter(take, "700");
    // The value 123456789 becomes the challenge. This request is sent by the dialog's OK itself,
    // whereas the take has to wait for the keypad.
    app.connection.script = {{1, 0, "", 123456789}};
    Press(take->GetOkButton());
    EXPECT_EQ(Requests(), (std::vector<int>{200043}));
    EXPECT_EQ(take->IsShown(), 0);
    auto* keypad = dynamic_cast<NumKeyPadDlg*>(scene.Root().FindObject("NumKeyPadDlg"));
    ASSERT_NE(keypad, nullptr) << "the keypad opens";
    EXPECT_NE(keypad->IsShown(), 0);
    EXPECT_EQ(keypad->GetChallenge(), 123456789);
    EXPECT_EQ(keypad->GetMode(), 0);

    for (const char digit : std::string("87654321")) {
        const auto& order = keypad->GetDigitOrder();
        const int key = static_cast<int>(std::find(order.begin(), order.end(), digit - '0') - order.begin());
        Press(keypad->GetKey(key));
    }
    // Scripted just before the keypad's OK, which sets off the take and then the refresh. The text
    // "done" is not what the last box shows: on success the message is the dialog's own.
    app.connection.script = {{1, 0, "done", 0}, {1, 0, "", 4300}};
    Press(keypad->GetKey(NumKeyPadDlg::kOkKey));
    ASSERT_EQ(Requests(), (std::vector<int>{200043, 200041, 200040}));
    EXPECT_EQ(app.connection.calls[1].amount, 700);
    // The password's groups add 13086 and the challenge's halves 19134, so 32220 is sent.
    EXPECT_EQ(app.connection.calls[1].answer, 8765 + 4321 + 12345 + 6789);
    EXPECT_EQ(box->GetBalance(), 4300);
    EXPECT_EQ(Stored("Take"), "100|200|700|");
    // 银子已经成功划入 Table
    EXPECT_EQ(app.frame.boxes.back().text, "\xD2\xF8\xD7\xD3\xD2\xD1\xBE\xAD\xB3\xC9\xB9\xA6\xBB\xAE\xC8\xEB Table");
    AnswerOk();
    EXPECT_EQ(box->IsShown(), 0) << "the success message's OK hides the safe box";
}

TEST_F(SafeBoxTest, WithoutAProtectionPasswordTheTakeGoesStraightToTheServer)
{
    SafeBoxDlg* box = OpenSafeBox();
    Press(box->GetTakeButton());
    TakeDepositDlg* take = box->GetTakeDialog();
    Enter(take, "250");
    // Result 60000 on a failed challenge request means there is no password to ask for, so the
    // take goes on with an answer of 0. The two requests that follow have no script entries and
    // succeed by default.
    app.connection.script = {{0, 60000, "no password", 0}};
    Press(take->GetOkButton());
    ASSERT_EQ(Requests(), (std::vector<int>{200043, 200041, 200040}));
    EXPECT_EQ(app.connection.calls[1].amount, 250);
    EXPECT_EQ(app.connection.calls[1].answer, 0) << "no keypad, no answer";
    EXPECT_EQ(scene.Root().FindObject("NumKeyPadDlg"), nullptr);
    EXPECT_EQ(take->IsShown(), 0);
}

TEST_F(SafeBoxTest, AFailedChallengeOrTakeShowsTheServersTextAndSendsNothingMore)
{
    SafeBoxDlg* box = OpenSafeBox();
    Press(box->GetTakeButton());
    TakeDepositDlg* take = box->GetTakeDialog();
    Enter(take, "250");
    // A result other than 60000, here 1011, ends the take at the challenge.
    app.connection.script = {{0, 1011, "no challenge", 0}};
    Press(take->GetOkButton());
    EXPECT_EQ(Requests(), (std::vector<int>{200043}));
    EXPECT_EQ(app.frame.boxes.back().text, "no challenge");
    EXPECT_NE(take->IsShown(), 0) << "the dialog stays open";
    EXPECT_EQ(scene.Root().FindObject("NumKeyPadDlg"), nullptr);

    // Now 60000 lets the take go on, and the take itself is refused. No 200040 follows the
    // refusal, and the amount is not remembered. The calls are not cleared in between, so the
    // first 200043 in the list is from the press before.
    app.connection.script = {{0, 60000, "", 0}, {0, 60005, "too much", 0}};
    Press(take->GetOkButton());
    EXPECT_EQ(Requests(), (std::vector<int>{200043, 200043, 200041}));
    EXPECT_EQ(app.frame.boxes.back().text, "too much");
    EXPECT_FALSE(app.frame.boxes.back().withOk);
    EXPECT_EQ(Stored("Take"), "(none)");
}

TEST_F(SafeBoxTest, ABalanceRefreshThatFailsKeepsTheBalanceShown)
{
    SafeBoxDlg* box = OpenSafeBox(5000);
    struct Case {
        int done;
        std::int32_t balance;
        std::int32_t shown;
        bool failureShown;
    };
    // The rounds share one dialog, so their order counts: 5000 has to survive a failed request and
    // then a negative balance before 6000 replaces it. The negative one comes with a successful
    // reply and is dropped without a message.
    const Case cases[] = {
        {0, 9999, 5000, true},
        {1, -20, 5000, false}, // a negative balance is not taken
        {1, 6000, 6000, false},
    };
    for (const Case& c : cases) {
        app.frame.boxes.clear();
        app.connection.script = {{c.done, 0, "", c.balance}};
        EventRecord refresh{0, SafeBoxDlg::kRefresh, 0, 0};
        box->OnEvent(&refresh);
        EXPECT_EQ(box->GetBalance(), c.shown) << c.balance;
        EXPECT_EQ(!app.frame.boxes.empty() && app.frame.boxes[0].text == kRefreshFailed, c.failureShown) << c.balance;
    }
}

TEST_F(SafeBoxTest, TransfersAreOffWhereTheRoomDoesNotAllowThem)
{
    for (const bool allowed : {true, false}) {
        // Bit 24 of the word decides, the value 16777216 in the command line. It is set before the
        // dialog is made, and Close has to work in either case.
        app.SetFlags13(allowed ? 0x1000000 : 0);
        SafeBoxDlg* box = OpenSafeBox();
        EXPECT_EQ(box->GetTakeButton()->IsEnabled(), allowed);
        EXPECT_EQ(box->GetStoreButton()->IsEnabled(), allowed);
        EXPECT_TRUE(box->GetCloseButton()->IsEnabled());
        Press(box->GetCloseButton());
        EXPECT_EQ(box->IsShown(), 0);
        scene.Root().DeleteObject(box, FALSE);
    }
}

TEST_F(SafeBoxTest, TheButtonsStandInOneRowCentredOnTheClient)
{
    SafeBoxDlg* box = OpenSafeBox();
    RECT client{};
    box->GetClientRect(&client);
    const double clientLeft = box->GetLeft() + client.left;
    const double clientWidth = client.right - client.left;
    const double clientHeight = client.bottom - client.top;
    ButtonObject* take = box->GetTakeButton();
    ButtonObject* store = box->GetStoreButton();
    ButtonObject* close = box->GetCloseButton();
    constexpr int kW = PanelScene::kButtonWidth;
    // Three buttons of 40 and two gaps of 24 make a row of 168, so the first one starts 84 left of
    // the client's middle. That middle is an integer half, so an odd width loses its half pixel.
    const double rowWidth = 3 * kW + 48;
    EXPECT_DOUBLE_EQ(take->GetLeft(), clientLeft + static_cast<int>(clientWidth) / 2 - rowWidth / 2);
    EXPECT_DOUBLE_EQ(store->GetLeft(), take->GetRight() + 24);
    EXPECT_DOUBLE_EQ(close->GetLeft(), store->GetRight() + 24);
    const int b = 40 + 30 + 60; // the advert's and the frame line's heights, and 60
    // The upper 130 pixels of the client are left to the advert, the line and 60 more, and the row
    // is centred in what remains. A client 230 high would put it at 130 + 50 = 180.
    EXPECT_DOUBLE_EQ(take->GetY(), box->GetTop() + client.top + b + (static_cast<int>(clientHeight) - b) / 2);
    EXPECT_DOUBLE_EQ(close->GetY(), take->GetY());
    CanvasObject* content = box->GetContent();
    EXPECT_EQ(content->GetCanvasWidth(), static_cast<int>(clientWidth) + 1);
    EXPECT_DOUBLE_EQ(box->GetAdvert()->GetTop(), content->GetTop() + 1);
    EXPECT_DOUBLE_EQ(box->GetAdvert()->GetX(), content->GetX());
}

TEST_F(SafeBoxTest, TheTransferDialogsOpenInTheMiddleOfTheScreenAndRecentre)
{
    SafeBoxDlg* box = OpenSafeBox();
    // Moved off centre first, so a dialog placed relative to the safe box would miss the middle of
    // the screen.
    box->SetPos(100, 100);
    Press(box->GetTakeButton());
    TakeDepositDlg* take = box->GetTakeDialog();
    EXPECT_DOUBLE_EQ(take->GetX(), scene.Width() / 2.0);
    EXPECT_DOUBLE_EQ(take->GetY(), scene.Height() / 2.0);
    EXPECT_DOUBLE_EQ(take->GetZ(), TakeDepositDlg::kDepth);
    take->SetPos(50, 60);
    box->RecentreChildren();
    EXPECT_DOUBLE_EQ(take->GetX(), scene.Width() / 2.0);
    Press(take->GetCloseButton());
    EXPECT_EQ(take->IsShown(), 0);
    Press(box->GetTakeButton());
    EXPECT_EQ(box->GetTakeDialog(), take) << "made once and reused";
}

// The lobby's window: the records it is sent.
class PayLobby : public platform::Window {
public:
    // Destroyed here, while calls to WindowProc still reach this class; in the base destructor
    // they no longer would.
    ~PayLobby() override { Destroy(); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_COPYDATA) {
            const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
            const auto* bytes = static_cast<const std::uint8_t*>(data->lpData);
            types.push_back(data->dwData);
            // The bytes are copied because a WM_COPYDATA block is valid only while the message is
            // handled. Returning 1 tells the sender it was processed.
            records.emplace_back(bytes, bytes + data->cbData);
            return 1;
        }
        return platform::Window::WindowProc(message, wParam, lParam);
    }
    std::vector<std::uintptr_t> types;
    std::vector<std::vector<std::uint8_t>> records;
};

TEST(SafeBoxAdvertTest, AClickOnTheAdvertHasTheLobbyOpenThePayPage)
{
    SettingsFolders folders;
    // The codec's three keys, then the lobby's: "Pay-test-key-001".
    folders.WriteKeyFile("000102030405060708090a0b0c0d0e0f\n101112131415161718191a1b1c1d1e1f\n"
                         "202122232425262728292a2b2c2d2e2f\n5061792d746573742d6b65792d303031\n");
    SafeBoxApp app;
    PanelScene scene;
    scene.AddSkin(kSafeBoxAdvert, 200, 40, {0x30A0C0});
    PayLobby lobby;
    // The window comes first, as its handle is the fourth field of the command line below, and the
    // application sends its records there.
    ASSERT_TRUE(lobby.Create());
    ASSERT_EQ(app.LoadKeys(), 1);
    app.SetProcessCommandLine("7|127.0.0.1|3|" + std::to_string(lobby.GetSafeHwnd()) +
                              "|0|1001|3|1|0|0|Table|0|4|16777216|0");
    ASSERT_EQ(app.ParseCommandLine(), 1);

    SafeBoxDlg* box = scene.Add<SafeBoxDlg>();
    box->Setup(100, 0);
    box->SetZ(SafeBoxDlg::kDepth);
    box->SetPos(scene.Width() / 2.0, scene.Height() / 2.0);
    box->Show();
    box->Invalidate();
    scene.NextUpdate();
    scene.ClickOn(box->GetAdvert());
    EXPECT_TRUE(lobby.types.empty()) << "no pay page set: nothing to open";

    // Set while the dialog is open, so the page's address must be looked up at the click, not when
    // the safe box is built.
    ASSERT_TRUE(WritePrivateProfileString("ADVERT", "Pay", "https://pay.example/top", app.GetIniPath()));
    scene.ClickOn(box->GetAdvert());
    ASSERT_EQ(lobby.types, (std::vector<std::uintptr_t>{kLobbyOpenUrl}));
    std::vector<std::uint8_t> plain(LobbyUrlRecord::kBytes);
    // The encrypted record is as long as the plain one, so the sizes are compared before
    // decrypting; a shorter record would be read past its end.
    ASSERT_EQ(lobby.records[0].size(), plain.size());
    const std::uint8_t key[] = {'P', 'a', 'y', '-', 't', 'e', 's', 't', '-', 'k', 'e', 'y', '-', '0', '0', '1'};
    ASSERT_TRUE(DecryptLobbyData(key, plain.size(), plain.data(), lobby.records[0].data()));
    const LobbyUrlRecord url = LobbyUrlRecord::Read(plain.data());
    EXPECT_EQ(url.Url(), "https://pay.example/top");
    EXPECT_EQ(url.value, 1);
}

} // namespace
