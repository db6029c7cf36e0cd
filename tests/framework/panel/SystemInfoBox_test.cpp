/*
 * Tests the message box and the boxes built on it, from setup to the single answer each one sends.
 * The fixture gives a box two records aimed at a probe object, one for OK and one for cancel,
 * places it as the root would, and then clicks, types or moves the scene's clock. The probe's log
 * shows which record was sent and in what order. An answered box is deleted with a delay, so its
 * id has to be taken while it still exists. A second fixture puts a script in the browser's place
 * and collects chat lines to test links.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/stat.h>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/EditBoxObject.h"
#include "engine/core/GameCore.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/SpriteObject.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/panel/ForceQuitBox.h"
#include "framework/panel/LookOnRequestBox.h"
#include "framework/panel/QuitRequestBox.h"
#include "framework/panel/SystemInfoBox.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/Process.h"
#include "tests/framework/panel/PanelScene.h"
#include "tests/support/PrivateRuntimeFolder.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitUntil.h"

namespace {

constexpr int kOkCode = 80000801;
constexpr int kCancelCode = 80000802;
constexpr int kFont = 14; // the engine's default text size

class SystemInfoBoxTest : public ::testing::Test {
protected:
    SystemInfoBoxTest()
    {
        // The probe comes first because both records carry its id. The 7 and the 8 are mere
        // payloads; a force-quit box sends its text in place of the 7.
        receiver = scene.AddProbe();
        ok = EventRecord{receiver->GetId(), kOkCode, 7, 0};
        cancel = EventRecord{receiver->GetId(), kCancelCode, 8, 0};
        scene.AddSkin("icon", 30, 24, {0x00FF00, 0x0000FF});
    }

    // As the root object places a box: set up, shown, draggable, depth 90000, at (400, 300).
    template <class Box = SystemInfoBox> Box* Make(int seconds, int flags, const char* icon = nullptr)
    {
        Box* box = scene.Add<Box>();
        box->Setup("Hello", &ok, &cancel, seconds, flags, icon, nullptr, nullptr);
        Place(box);
        return box;
    }
    void Place(SystemInfoBox* box)
    {
        box->Show();
        box->SetDraggable(true);
        box->SetZ(90000);
        box->SetPos(400, 300);
        box->Invalidate();
        scene.NextUpdate();
    }
    // The codes the receiver got, in order.
    std::vector<int> Answers()
    {
        // Counts only events addressed to the receiver; clearing the scene's log starts the count
        // again.
        std::vector<int> codes;
        for (const auto& entry : scene.Log().Of(ProbeLog::Kind::Event, receiver->GetId())) {
            codes.push_back(entry.record.code);
        }
        return codes;
    }
    // The delayed deletion has had its time.
    bool Gone(int id)
    {
        // Looks the box up by id, because a pointer to it would dangle once the deletion has run.
        scene.AdvanceMs(100);
        return scene.Objects().GetObject(id) == nullptr;
    }

    // Declared before the scene, so it is built first and destroyed last. The title is the one a
    // box is expected to show.
    PanelTestApp app{"Table"};
    PanelScene scene;
    ProbeObject* receiver = nullptr;
    EventRecord ok;
    EventRecord cancel;
};

TEST_F(SystemInfoBoxTest, EachWayOfAnsweringSendsItsOneRecordAndTheBoxGoes)
{
    enum class Way { Ok, Cancel, Close, Countdown };
    struct Case {
        const char* what;
        int flags;
        int seconds;
        Way way;
        std::vector<int> answers;
    };
    // Closing counts as cancel when the box has a cancel button and as OK otherwise. A countdown
    // that runs out sends OK unless kTimeoutCancels is set.
    const Case cases[] = {
        {"OK", 0, 0, Way::Ok, {kOkCode}},
        {"close without cancel", 0, 0, Way::Close, {kOkCode}},
        {"close with cancel", SystemInfoBox::kWithCancel, 0, Way::Close, {kCancelCode}},
        {"cancel", SystemInfoBox::kWithCancel, 0, Way::Cancel, {kCancelCode}},
        {"OK beside cancel", SystemInfoBox::kWithCancel, 0, Way::Ok, {kOkCode}},
        {"countdown", SystemInfoBox::kWithCancel, 3, Way::Countdown, {kOkCode}},
        {"countdown that cancels",
         SystemInfoBox::kWithCancel | SystemInfoBox::kTimeoutCancels,
         3,
         Way::Countdown,
         {kCancelCode}},
    };
    for (const Case& c : cases) {
        // The cases share one receiver, so the answers of the case before have to go.
        scene.Log().entries.clear();
        SystemInfoBox* box = Make(c.seconds, c.flags);
        const int id = box->GetId();
        ASSERT_EQ(box->GetCancelButton() != nullptr, (c.flags & SystemInfoBox::kWithCancel) != 0) << c.what;
        switch (c.way) {
        case Way::Ok:
            scene.ClickOn(box->GetOkButton());
            break;
        case Way::Cancel:
            scene.ClickOn(box->GetCancelButton());
            break;
        case Way::Close:
            scene.ClickOn(box->GetCloseButton());
            break;
        case Way::Countdown:
            // A countdown of 3 takes four ticks: three to go from 3 to 0, and one more at 0 that
            // answers. The 50 ms carry the clock past the fourth.
            scene.AdvanceMs(4 * 1000 + 50);
            break;
        }
        EXPECT_EQ(Answers(), c.answers) << c.what;
        EXPECT_TRUE(Gone(id)) << c.what;
        // Longer than the whole countdown, so a timer that outlived the answer would show up as a
        // second record.
        scene.AdvanceMs(5000);
        EXPECT_EQ(Answers(), c.answers) << c.what << ": once only";
    }
}

TEST_F(SystemInfoBoxTest, ACountdownOfThreeShowsThreeToZeroAndAnswersOnTheFourthTick)
{
    SystemInfoBox* box = Make(3, SystemInfoBox::kWithCancel | SystemInfoBox::kTimeoutCancels);
    scene.AdvanceMs(50); // the ticks fall between the steps below
    std::vector<int> shown = {box->GetCountdown()};
    for (int second = 1; second <= 3; ++second) {
        scene.AdvanceMs(1000);
        shown.push_back(box->GetCountdown());
        EXPECT_TRUE(Answers().empty()) << "after " << second << " s";
    }
    EXPECT_EQ(shown, (std::vector<int>{3, 2, 1, 0}));
    CanvasObject* number = box->GetCountdownCanvas();
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetWidth(), kFont / 2) << "one digit";
    EXPECT_EQ(number->GetY(), box->GetOkButton()->GetY()) << "in the buttons' row";
    scene.AdvanceMs(1000);
    EXPECT_EQ(Answers(), (std::vector<int>{kCancelCode}));
}

TEST_F(SystemInfoBoxTest, AnAnswerStandsAgainstATickOrAPressThatComesAfterIt)
{
    // With a countdown of 1 and no kTimeoutCancels, the two ticks would send OK, and so would the
    // later press. The clock does not move in between, so the box still exists and has to ignore
    // them itself.
    SystemInfoBox* box = Make(1, SystemInfoBox::kWithCancel);
    EventRecord press{0, SystemInfoBox::kCancelPressed, 0, 0};
    box->OnEvent(&press);
    EventRecord tick{0, SystemInfoBox::kTick, 0, 0};
    box->OnEvent(&tick);
    box->OnEvent(&tick);
    EventRecord okPress{0, SystemInfoBox::kOkPressed, 0, 0};
    box->OnEvent(&okPress);
    EXPECT_EQ(Answers(), (std::vector<int>{kCancelCode}));
    EXPECT_TRUE(box->HasAnswered());
}

TEST_F(SystemInfoBoxTest, ABoxWithoutRecordsJustCloses)
{
    SystemInfoBox* box = scene.Add<SystemInfoBox>();
    // Null records are allowed: a press still closes the box, there is just nothing to send.
    box->Setup("Hello", nullptr, nullptr, 0, SystemInfoBox::kWithCancel, nullptr, nullptr, nullptr);
    Place(box);
    const int id = box->GetId();
    scene.ClickOn(box->GetOkButton());
    EXPECT_TRUE(Answers().empty());
    EXPECT_TRUE(Gone(id));
}

TEST_F(SystemInfoBoxTest, TheTextAreaAndTheButtonsStandWhereTheMetricsPutThem)
{
    SystemInfoBox* plain = Make(0, SystemInfoBox::kWithCancel);
    RECT client{};
    plain->GetClientRect(&client);
    CanvasObject* text = plain->GetTextCanvas();
    // 1.5 x 14 = 21. The text area is 17 x 14 = 238 wide and 4 x 14 = 56 high, so the client is
    // 238 + 2 x 21 = 280 wide, and its height is the button's plus 28 + 56 + 14 = 98.
    const int sideGap = static_cast<int>(1.5 * kFont);
    EXPECT_EQ(text->GetWidth(), 17 * kFont);
    EXPECT_EQ(text->GetHeight(), 4 * kFont) << "a short text gets four lines";
    EXPECT_EQ(client.right - client.left, 17 * kFont + 2 * sideGap);
    EXPECT_EQ(client.bottom - client.top, PanelScene::kButtonHeight + 2 * kFont + 4 * kFont + kFont);
    EXPECT_EQ(text->GetLeft(), plain->GetLeft() + client.left + sideGap);
    EXPECT_EQ(text->GetTop(), plain->GetTop() + client.top + kFont);
    ButtonObject* okButton = plain->GetOkButton();
    ButtonObject* cancelButton = plain->GetCancelButton();
    // GetX is the centre of the box, so the two buttons stand 20 apart around it.
    EXPECT_EQ(okButton->GetRight(), plain->GetX() - 10);
    EXPECT_EQ(cancelButton->GetLeft(), plain->GetX() + 10);
    EXPECT_EQ(okButton->GetTop(), text->GetBottom() + kFont);
    ButtonObject* close = plain->GetCloseButton();
    EXPECT_EQ(close->GetRight(), plain->GetRight() - 7);
    EXPECT_EQ(close->GetTop(), plain->GetTop() + 1);
    // These small steps in depth put the text over the box and the buttons over the text. The
    // comparison is approximate because 0.01 and 0.02 have no exact binary form.
    EXPECT_NEAR(okButton->GetZ(), plain->GetZ() + 0.02, 1e-6);
    EXPECT_NEAR(text->GetZ(), plain->GetZ() + 0.01, 1e-6);

    scene.Redraw();
    const int left = static_cast<int>(plain->GetLeft());
    const int top = static_cast<int>(plain->GetTop());
    EXPECT_EQ(scene.PixelAt(left + 1, top + 20), 0x306090u) << "the skin's border";
    EXPECT_EQ(scene.PixelAt(left + client.left + 2, top + client.bottom - 2), 0xE0F0E8u) << "the client's picture";
    // A single line is centred in the area of four: it starts (56 - 14) / 2 = 21 below the area's
    // top.
    const int textTop = static_cast<int>(text->GetTop()) + (4 * kFont - kFont) / 2;
    EXPECT_EQ(scene.PixelAt(static_cast<int>(text->GetLeft()) + 1, textTop + 1), 0u) << "the text over the frame";
    EXPECT_EQ(scene.PixelAt(static_cast<int>(okButton->GetX()), static_cast<int>(okButton->GetY())), 0x202020u)
        << "the OK button over the frame";

    SystemInfoBox* alone = Make(0, 0);
    EXPECT_EQ(alone->GetOkButton()->GetX(), alone->GetX()) << "OK alone stands in the middle";

    SystemInfoBox* withIcon = Make(0, SystemInfoBox::kWithIcon | SystemInfoBox::kAnimatedIcon, "icon");
    withIcon->GetClientRect(&client);
    BaseObject* icon = withIcon->GetIcon();
    ASSERT_NE(icon, nullptr);
    // With an icon the text starts 30 + 21 = 51 from the client's left edge, and only half a gap
    // stays on the right: 51 + 238 + 10 = 299, with 21 / 2 cut to 10.
    EXPECT_EQ(client.right - client.left, 17 * kFont + 30 + sideGap + sideGap / 2);
    EXPECT_EQ(withIcon->GetTextCanvas()->GetLeft(), withIcon->GetLeft() + client.left + 30 + sideGap);
    EXPECT_EQ(icon->GetTop(), withIcon->GetTop() + client.top + kFont);
    auto* sprite = dynamic_cast<SpriteObject*>(icon);
    ASSERT_NE(sprite, nullptr);
    // The icon has just two frames, so the wait below has to cover an odd number of steps; an even
    // number would bring this frame back.
    const int frame = sprite->GetFrame();
    scene.AdvanceMs(150);
    EXPECT_NE(sprite->GetFrame(), frame) << "the animated icon plays its frames";

    // A picture that cannot be found costs the box its icon, but the box is still made.
    SystemInfoBox* missing = Make(0, SystemInfoBox::kWithIcon, "no such icon");
    EXPECT_EQ(missing->GetIcon(), nullptr);
}

TEST_F(SystemInfoBoxTest, ALongTextMakesTheTextAreaTallerAndIsDrawnFromTheTop)
{
    // A line of 17 columns holds 34 single-byte characters of 7 pixels each, so these 204 fill six
    // lines, more than the minimum of four.
    const std::string longText(17 * 2 * 6, 'x'); // six lines of single-byte characters
    SystemInfoBox* box = scene.Add<SystemInfoBox>();
    box->Setup(longText.c_str(), &ok, nullptr, 0, 0, nullptr, nullptr, nullptr);
    Place(box);
    CanvasObject* text = box->GetTextCanvas();
    EXPECT_GT(text->GetHeight(), 4 * kFont);
    EXPECT_EQ(text->GetPixelAlpha(0, 0), 255) << "the first character at the top-left";
}

TEST_F(SystemInfoBoxTest, TheTitleIsTheApplicationsTitle)
{
    SystemInfoBox* box = Make(0, 0);
    EXPECT_EQ(box->GetTitle(), "Table");
    EXPECT_EQ(box->GetTitleText(), app.GetAppTitle());
}

// The stand-in browser writes each address it is given as a line beside itself; for a private page
// that forwards the browser, "page " and the address it forwards to. The chat lines the application
// posts are kept.
class InfoBoxLinkTest : public SystemInfoBoxTest {
protected:
    InfoBoxLinkTest()
    {
        folder.Write("opener", "#!/bin/sh\n"
                               "case \"$1\" in\n"
                               "file://*) printf 'page %s\\n' \"$(sed -n 's/.*url=\\([^\"]*\\)\".*/\\1/p' "
                               "\"${1#file://}\")\" >> \"$0.log\" ;;\n"
                               "*) printf '%s\\n' \"$1\" >> \"$0.log\" ;;\n"
                               "esac\n");
        chmod((folder / "opener").c_str(), 0700);
        platform::SetUrlOpenerForTesting(folder / "opener");
        ProbeObject* chat = scene.AddProbe();
        // The text is copied at once, so chatLines does not depend on how long the event's block
        // lives.
        chat->SetHook([this](ProbeObject&, EventRecord& record) {
            if (record.code == GameFrameEvents::kEventChatText) {
                chatLines.emplace_back(reinterpret_cast<const char*>(record.param1));
            }
            return 1;
        });
        app.frame.subSystem = chat;
    }
    ~InfoBoxLinkTest() override
    {
        // The openers post their answers with the engine's clock, which goes with the scene.
        app.JoinPageOpeners();
        // The scene is destroyed before the app and takes the probe with it, so the app must not
        // keep this pointer. The opener is reset as well, because that setting is not tied to the
        // fixture's lifetime.
        app.frame.subSystem = nullptr;
        platform::SetUrlOpenerForTesting({});
    }
    // OK clicked on a board with the link.
    void AnswerOk(const std::string& link, int kind)
    {
        // The link has to be set before the click, since the OK press is what opens it. Kind 0
        // opens the address as given; kind 1 has it signed first.
        SystemInfoBox* box = Make(0, SystemInfoBox::kWithCancel);
        box->SetLink(link.c_str(), kind);
        scene.ClickOn(box->GetOkButton());
    }
    std::string Opened() const { return folder.Read("opener.log"); }

    testsupport::PrivateRuntimeFolder runtime;
    testsupport::TempFolder folder;
    std::vector<std::string> chatLines;
};

TEST_F(InfoBoxLinkTest, OkOpensTheLinkBeforeItAnswersAndCancelDoesNot)
{
    // The refused link comes first; had it been opened, the exact comparison of the log would show
    // one line too many.
    SystemInfoBox* refused = Make(0, SystemInfoBox::kWithCancel);
    refused->SetLink("http://example.com/no", 0);
    scene.ClickOn(refused->GetCancelButton());
    AnswerOk("http://example.com/pay", 0);
    EXPECT_EQ(Answers(), (std::vector<int>{kCancelCode, kOkCode}));
    // The browser is a process of its own and writes its line some time after the click, so the
    // log has to be polled.
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !Opened().empty(); })) << "the browser was not started";
    EXPECT_EQ(Opened(), "http://example.com/pay\n");
}

// A server's board names its link, and a link of the board follows the rules of every page the
// client opens: an http or https page only, signed for the lobby as the board's kind asks, the
// signed address handed over in a private page, and the chat told of a link that opened nothing.
// A file, an FTP server or a text that reads as a command reached the desktop's opener before.
TEST_F(InfoBoxLinkTest, OnlyAWebPageOpensAndTheChatSaysWhatDidNot)
{
    const char* hostile[] = {"file:///etc/passwd", "ftp://files.example.com/setup.exe",
                             "$(touch /tmp/mrvt-pwned); rm -rf ~", "javascript:alert(1)", "/usr/bin/xterm"};
    for (const char* link : hostile) {
        chatLines.clear();
        AnswerOk(link, 1);
        ASSERT_EQ(chatLines.size(), 1u) << link;
        EXPECT_NE(chatLines[0].find(link), std::string::npos) << "the chat names the link: " << chatLines[0];
    }
    chatLines.clear();
    // Both pages open in the background, so the order of their lines is not fixed; the test waits
    // for two lines and then searches for each.
    AnswerOk("https://example.com/free", 0);
    AnswerOk("http://example.com/prize", 1);
    ASSERT_TRUE(testsupport::WaitUntil([&] {
        const std::string opened = Opened();
        return std::count(opened.begin(), opened.end(), '\n') >= 2;
    })) << Opened();
    // Without the join, a line written late could escape the count below. The fixture's destructor
    // joins once more, so doing it twice has to be harmless.
    app.ExitInstance(); // the page openers are joined
    const std::string opened = Opened();
    EXPECT_NE(opened.find("https://example.com/free\n"), std::string::npos) << opened;
    // The page writes the address as HTML.
    EXPECT_NE(opened.find("page http://example.com/prize?uid=1001&amp;sign=\n"), std::string::npos)
        << "the signed address only in a private page:\n"
        << opened;
    EXPECT_EQ(std::count(opened.begin(), opened.end(), '\n'), 2) << opened;
    EXPECT_TRUE(chatLines.empty()) << chatLines.front();
}

TEST_F(SystemInfoBoxTest, ALookOnRequestIsSizedByTheAskersNameAndHasNoCloseButton)
{
    struct Case {
        std::string name;
        int columns;
    };
    // Thirty single-byte characters are 15 columns of text, and the area comes out at 20 columns,
    // 280 pixels. A short name and an empty one both get 12 columns, 168 pixels.
    const Case cases[] = {{std::string(30, 'n'), 20}, {"four", 12}, {"", 12}};
    for (const Case& c : cases) {
        auto* box = scene.Add<LookOnRequestBox>();
        box->Setup(c.name.c_str(), "icon", &ok, &cancel);
        Place(box);
        EXPECT_EQ(box->GetTextWidth(), kFont * c.columns) << c.name;
        EXPECT_EQ(box->GetTextHeight(), 2 * kFont) << c.name;
        EXPECT_EQ(box->GetCloseButton(), nullptr);
        EXPECT_EQ(box->GetCountdownCanvas(), nullptr);
        EXPECT_EQ(box->GetTitle(), "");
        EXPECT_EQ(box->GetSkinName(), std::string(kNoticeBoxSkin));
    }
    auto* box = scene.Add<LookOnRequestBox>();
    box->Setup("four", "icon", &ok, &cancel);
    Place(box);
    BaseObject* icon = box->GetIcon();
    ASSERT_NE(icon, nullptr);
    CanvasObject* text = box->GetTextCanvas();
    // The name takes the first 14 pixel rows; the two-coloured line follows in rows 19 and 20.
    EXPECT_EQ(text->GetPixel(3, kFont + 5), 0xBDD0B4u) << "the dark line under the name";
    EXPECT_EQ(text->GetPixel(3, kFont + 6), 0xDEEED7u) << "the light line under it";
    scene.ClickOn(box->GetCancelButton());
    EXPECT_EQ(Answers(), (std::vector<int>{kCancelCode}));
}

TEST_F(SystemInfoBoxTest, AQuitRequestThatNobodyAnswersIsRefusedAfterThirtySeconds)
{
    auto* box = scene.Add<QuitRequestBox>();
    box->Setup("other", "I must go now", "icon", &ok, &cancel, 30);
    Place(box);
    EXPECT_EQ(box->GetCountdownCanvas(), nullptr) << "the countdown is not shown";
    EXPECT_EQ(box->GetTextHeight(), kFont + 2 * kFont) << "one line of reason below the name";
    EXPECT_EQ(box->GetTextCanvas()->GetPixelAlpha(0, 2 * kFont), 255) << "the reason is drawn below the line";
    // The engine's repeat task drifts by a few milliseconds a tick.
    scene.AdvanceMs(30 * 1000 + 500);
    EXPECT_TRUE(Answers().empty()) << "0 is still shown";
    // Thirty ticks bring the count from 30 to 0 and the thirty-first answers, so 30.5 s ends just
    // before the answer and this second brings it.
    scene.AdvanceMs(1000);
    EXPECT_EQ(Answers(), (std::vector<int>{kCancelCode}));
}

TEST_F(SystemInfoBoxTest, AForceQuitBoxHandsTheTypedReasonToItsReceiverAsANewText)
{
    std::vector<std::string> reasons;
    std::vector<bool> withText;
    receiver->SetHook([&](ProbeObject&, EventRecord& record) {
        withText.push_back(record.param1 != 0);
        if (record.code == kOkCode && record.param1 != 0) {
            // The text is copied out before its block is freed. The box gives the block away with
            // the event, so a receiver that did not free it would leak it.
            reasons.emplace_back(EventParamAs<const char>(record.param1));
            FreeEventBlock(record.param1); // the receiver's to free
        }
        return 1;
    });
    // With param1 at 0, a text in the cancel answer could only have been put there by the box.
    const EventRecord bare{receiver->GetId(), kCancelCode, 0, 0};
    for (const bool confirm : {true, false}) {
        auto* box = scene.Add<ForceQuitBox>();
        box->Setup("Why?", &ok, &bare, 3);
        // Six characters include the space, so of "tired of it" the word "tired" and one space
        // remain.
        box->SetMaxLength(6);
        Place(box);
        EXPECT_EQ(box->GetTextWidth(), 17 * kFont);
        // Three lines of reason, as given to Setup, four lines for the question and 6 pixels more:
        // 42 + 56 + 6 = 104.
        EXPECT_EQ(box->GetTextHeight(), 3 * kFont + 4 * kFont + 6) << "the reason's lines below at least four";
        EXPECT_NE(box->GetCancelButton(), nullptr);
        EXPECT_EQ(box->GetCountdownCanvas(), nullptr);
        EditBoxObject* reason = box->GetReasonBox();
        ASSERT_NE(reason, nullptr);
        EXPECT_EQ(reason->GetViewWidth(), 17 * kFont);
        EXPECT_DOUBLE_EQ(reason->GetBottom(), box->GetTextCanvas()->GetBottom()) << "across the bottom of the text";
        // The click gives the edit box the keyboard, which the typing below relies on.
        scene.ClickOn(reason);
        scene.User().Type("tired of it");
        scene.NextUpdate();
        scene.ClickOn(confirm ? box->GetOkButton() : box->GetCloseButton());
    }
    EXPECT_EQ(Answers(), (std::vector<int>{kOkCode, kCancelCode}));
    EXPECT_EQ(reasons, (std::vector<std::string>{"tired "})) << "cut to its maximum length";
    EXPECT_EQ(withText, (std::vector<bool>{true, false}));
}

TEST_F(SystemInfoBoxTest, AForceQuitBoxWhoseReceiverIsGoneMakesNoText)
{
    ProbeObject* gone = scene.AddProbe();
    const EventRecord toGone{gone->GetId(), kOkCode, 0, 0};
    // The record now names an id that no longer exists. A text made for it would have nobody to
    // free it, so the box has to find the receiver before it makes one, and it still counts as
    // answered.
    scene.Root().DeleteObject(gone, FALSE);
    auto* box = scene.Add<ForceQuitBox>();
    box->Setup("Why?", &toGone, &cancel, 3);
    Place(box);
    box->GetReasonBox()->AppendText("reason");
    scene.ClickOn(box->GetOkButton());
    EXPECT_TRUE(box->HasAnswered()); // and the sanitizer finds no text left over
}

} // namespace
