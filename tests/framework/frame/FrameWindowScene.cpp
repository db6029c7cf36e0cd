/*
 * Sets up a whole frame window for a test and collects what passes through it. The scene's
 * constructor loads the keys, seats the players and parses a command line; Open then hands the
 * skin list and the shared logs to a TestGameFrame, which turns them into pictures and recording
 * views. Events with codes from 80000001 up land in those logs, and messages to the lobby land in
 * RecordingLobby. The fake boxes hang on state shared by the whole program, so they work only
 * while a FakeShellBoxes lives.
 */
#include "tests/framework/frame/FrameWindowScene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/core/ResourceModule.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/LobbyCipher.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "platform/WindowInput.h"
#include "tests/engine/controls/ControlScene.h"

namespace {

// The lobby key of the test key file (its entry 3).
const std::uint8_t kLobbyKey[16] = {0x4c, 0x4f, 0x42, 0x42, 0x59, 0x4b, 0x45, 0x59,
                                    0x2d, 0x74, 0x65, 0x73, 0x74, 0x2d, 0x30, 0x31};

} // namespace

std::vector<std::int32_t> ViewLog::Codes() const
{
    std::vector<std::int32_t> codes;
    for (const Event& e : events) {
        codes.push_back(e.code);
    }
    return codes;
}

// Codes from 80000001 up are written down and answered with 1, so the base class does not see
// them; lower codes and a null record go on to RectObject.
int RecordingView::OnEvent(EventRecord* record)
{
    if (record != nullptr && record->code >= 80000001) {
        ViewLog::Event event{record->code, record->param1, record->param2, {}, GetIdleKickSeconds()};
        // Only these two codes have their param1 read as a pointer to text. The zero check matters
        // because a std::string can't be built from a null pointer; the text is copied, so the log
        // doesn't depend on the sender's buffer.
        if ((record->code == 80000057 || record->code == 80000072) && record->param1 != 0) {
            event.text = EventParamAs<const char>(record->param1);
        }
        log_->events.push_back(std::move(event));
        return 1;
    }
    return RectObject::OnEvent(record);
}

// Each layout pass adds one rectangle, so the newest is at the back, where MainGameRect and
// SubSystemRect read it.
void RecordingView::Layout()
{
    RECT rect{};
    GetRect(&rect);
    log_->rects.push_back(rect);
}

// Each entry is name, width, height and frame count, one frame when left out. The width is that of
// a single frame: a button of 24 x 20 with 4 frames is 24 wide on screen.
std::vector<SkinImageSpec> TestShellSkin()
{
    return {
        {kFrameTop, 10, 30},
        {kFrameBottom, 10, 5},
        {kFrameLeft, 6, 10},
        {kFrameRight, 7, 10},
        {kFramePatternLeft, 20, 30},
        {kFramePatternRight, 20, 30},
        {kFramePatternMiddle, 40, 30},
        {kBtnFrameClose, 24, 20, 4},
        {kBtnFrameFit, 22, 20, 4},
        {kBtnFrameMax, 26, 20, 4},
        {kBtnFrameMin, 21, 20, 4},
        {kBtnSet2, 30, 20, 4},
        {kBtnHelp2, 31, 20, 4},
        {kBtnShop2, 32, 20, 4},
        {kGameIcon, 16, 16},
        {kSplitterBackground, 8, 40},
        {kSplitterArrowRight, 8, 60, 2},
        {kSplitterArrowLeft, 8, 60, 2},
        {kTablePattern, 64, 64},
        {kTableHalo, 100, 100},
        {kTableCornerLT, 20, 20},
        {kTableCornerRT, 20, 20},
        {kTableCornerLB, 20, 20},
        {kTableCornerRB, 20, 20},
        {kPlayerBoardSmall, 100, 50},
        {kBitSystemBoard, 300, 200},
        {kBitSureQuit, 200, 50},
        {kBtnGameSetOk, 50, 25, 4},
        {kBtnGameSetCancel, 50, 25, 4},
        {kBitPlayerDetail, 360, 310},
        {kBtnRedCrossEx, 16, 16, 4},
        {kBtnBuyCharacter, 80, 24, 4},
        {kBitDuan, 40, 20, 10},
        {kAnimationAutoplaying, 60, 20, 2},
        {"hscroll_track", 10, 13},
    };
}

// Names must match exactly and without the ".gif" that LoadResources adds; a name the skin doesn't
// have changes nothing.
std::vector<SkinImageSpec> TestShellSkinWithout(const std::vector<std::string>& names)
{
    std::vector<SkinImageSpec> skin = TestShellSkin();
    std::erase_if(skin, [&names](const SkinImageSpec& s) {
        return std::find(names.begin(), names.end(), s.name) != names.end();
    });
    return skin;
}

// The waiting animations and the boards differ in width (200, 210, 220 and so on), so a test can
// tell from an object's width which image it shows. Keep the widths distinct when adding one.
std::vector<SkinImageSpec> TestMatchSkin()
{
    std::vector<SkinImageSpec> skin = TestShellSkin();
    const std::vector<SkinImageSpec> match = {
        {kAnimationWaitArrangeTable, 200, 40, 2},
        {kAnimationWaitCaclRank, 210, 40, 2},
        {kAnimationWaitFinal, 220, 40, 2},
        {kAnimationNoSignUp, 230, 40, 2},
        {kAnimationMatchBegin, 300, 100, 2},
        {kAnimationMatchEnd, 310, 100, 2},
        {kWordWaitMatchStart, 40, 42, 18},
        {kDigitWaitMatchStart, 40, 42, 10},
        {kWordWashTurn, 40, 42, 6},
        {kWordRestTable, 40, 42, 11},
        {kBtnSignUp, 80, 30, 4},
        {kBtnGiveUp, 70, 30, 4},
        {kBitWashout, 240, 60},
        {kBitMatchEnd, 250, 60},
        {kBitSelfCancel, 260, 60},
        {kMatchResultDlg, 280, 260},
        {kDigitMatchRank, 20, 30, 10},
        {kCharDi, 30, 30},
        {kCharMing, 30, 30},
        {kBtnAward, 90, 30, 4},
        {kBtnExChange, 91, 30, 4},
        {kBtnRedCrossEx, 20, 20, 4},
    };
    skin.insert(skin.end(), match.begin(), match.end());
    return skin;
}

// Any of the three pointers may be null: without a log that view is not made, and without codes no
// events are written down.
TestGameFrame::TestGameFrame(std::vector<SkinImageSpec> skin, std::shared_ptr<ViewLog> mainGame,
                             std::shared_ptr<ViewLog> subSystem, std::shared_ptr<std::vector<std::int32_t>> codes)
    : skin_(std::move(skin)), mainGame_(std::move(mainGame)), subSystem_(std::move(subSystem)), codes_(std::move(codes))
{
}

// Unlike RecordingView, this one only listens: the event goes on to GameFrame either way, and its
// answer is returned.
int TestGameFrame::OnEvent(EventRecord* record)
{
    if (record != nullptr && record->code >= 80000001 && codes_ != nullptr) {
        codes_->push_back(record->code);
    }
    return GameFrame::OnEvent(record);
}

namespace {

bool fakeBoxesActive = false;

} // namespace

BaseObject* TestGameFrame::MakeInfoBox(const InfoBoxSpec& spec)
{
    if (!FakeShellBoxes::Active()) {
        return GameFrame::MakeInfoBox(spec);
    }
    FakeShellBoxes::Made made;
    made.kind = "info";
    made.info = spec;
    return FakeShellBoxes::Make(*this, std::move(made));
}

BaseObject* TestGameFrame::MakeForceQuitBox(const ForceQuitBoxSpec& spec)
{
    if (!FakeShellBoxes::Active()) {
        return GameFrame::MakeForceQuitBox(spec);
    }
    FakeShellBoxes::Made made;
    made.kind = "forceQuit";
    made.forceQuit = spec;
    return FakeShellBoxes::Make(*this, std::move(made));
}

BaseObject* TestGameFrame::MakeQuitRequestBox(const QuitRequestBoxSpec& spec)
{
    if (!FakeShellBoxes::Active()) {
        return GameFrame::MakeQuitRequestBox(spec);
    }
    FakeShellBoxes::Made made;
    made.kind = "quitRequest";
    made.quitRequest = spec;
    return FakeShellBoxes::Make(*this, std::move(made));
}

// Starts with an empty list, so records of an earlier test don't show up. The flag is a plain bool
// and not a count, so only one of these should live at a time: the end of either would bring the
// real boxes back.
FakeShellBoxes::FakeShellBoxes()
{
    Boxes().clear();
    fakeBoxesActive = true;
}

FakeShellBoxes::~FakeShellBoxes()
{
    fakeBoxesActive = false;
    Boxes().clear();
}

bool FakeShellBoxes::Active()
{
    return fakeBoxesActive;
}

// A canvas that can't be created is not written down, so each entry in Boxes has the id of a real
// object.
BaseObject* FakeShellBoxes::Make(SceneObject& owner, Made made)
{
    CanvasObject* box = owner.CreateCanvas(kWidth, kHeight, 0x808080);
    if (box == nullptr) {
        return nullptr;
    }
    made.id = box->GetId();
    Boxes().push_back(std::move(made));
    return box;
}

std::vector<FakeShellBoxes::Made>& FakeShellBoxes::Boxes()
{
    static std::vector<Made> boxes;
    return boxes;
}

RecordingLobby::RecordingLobby()
{
    EXPECT_TRUE(Create());
}

// Destroyed here and not left to the base class, because a virtual call made from the base
// destructor would no longer reach this WindowProc.
RecordingLobby::~RecordingLobby()
{
    Destroy();
}

LRESULT RecordingLobby::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE || message == WM_DESTROY) {
        return 0;
    }
    Received r{message, wParam, lParam, 0};
    // The copy-data structure is valid only during the call, so its type is read now; the lParam
    // kept in the record must not be followed later.
    if (message == WM_COPYDATA) {
        r.copyType = reinterpret_cast<const COPYDATASTRUCT*>(lParam)->dwData;
    }
    received.push_back(r);
    return message == WM_COPYDATA ? copyAnswer : 1;
}

void TestGameFrame::LoadResources()
{
    ResourceModule* resources = GetResourceModule();
    ASSERT_NE(resources, nullptr);
    for (const SkinImageSpec& image : skin_) {
        const std::vector<std::uint32_t> colours(static_cast<std::size_t>(image.frames), 0x336699);
        const testimages::Bytes file = ControlScene::SkinFile(image.width, image.height, colours);
        resources->RegisterMemory(image.name + ".gif", file.data(), static_cast<std::uint32_t>(file.size()));
    }
    SetStringSetting(kSettingHorizontalTrack, "hscroll_track");
}

// The maker wins over the subSystem log when both are set.
void TestGameFrame::CreateChildren()
{
    if (mainGame_ != nullptr) {
        SetMainGame(std::make_unique<RecordingView>(mainGame_));
    }
    if (makeSubSystem_) {
        SetSubSystem(makeSubSystem_());
    } else if (subSystem_ != nullptr) {
        SetSubSystem(std::make_unique<RecordingView>(subSystem_));
    }
}

// The key file has to be written before LoadKeys, and CommandLine needs the lobby's window, which
// exists already because members are built before this body runs.
FrameWindowScene::FrameWindowScene()
{
    platform::ResetWindowInput();
    folders.WriteKeyFile(TestKeyFile());
    EXPECT_EQ(app.LoadKeys(), 1);
    SeatTestPlayers(app);
    CommandLine();
}

// The fields are split by bars and counted from 0: the leading 7 is field 0, lookOn is field 8,
// and flags12 and flags13 are fields 12 and 13. A test may call this again to replace the
// constructor's line.
void FrameWindowScene::CommandLine(std::int32_t flags12, std::int32_t flags13, int lookOn)
{
    app.SetProcessCommandLine("7|127.0.0.1|31|" + std::to_string(lobby.GetSafeHwnd()) + "|0|1001|3|1|" +
                              std::to_string(lookOn) + "|0|title|0|" + std::to_string(flags12) + "|" +
                              std::to_string(flags13) + "|0");
    EXPECT_EQ(app.ParseCommandLine(), 1);
}

FrameWindowScene::~FrameWindowScene()
{
    window.reset();
    // The main window's end asked the loop to end; the next scene's loop goes on.
    MSG msg;
    // Messages are taken off and dropped without being dispatched, since the window they were for
    // is gone.
    while (PeekMessage(&msg, PM_REMOVE)) {
    }
    platform::SetNullWorkArea(kWideArea);
    platform::ResetWindowInput();
}

void FrameWindowScene::CreateOnly(RECT workArea)
{
    platform::SetNullWorkArea(workArea);
    window = std::make_unique<CGameFrameWnd>();
    // 标题
    ASSERT_TRUE(window->Create("\xB1\xEA\xCC\xE2", 0, 0, RECT{0, 0, 10, 10}, nullptr));
    app.SetMainWindow(window->GetSafeHwnd());
}

// The sub system maker must be set before StartEngine, which takes over the root object; for the
// same reason a test sets makeSubSystem before calling Open.
void FrameWindowScene::Open(RECT workArea, std::vector<SkinImageSpec> skin, bool withChildren)
{
    CreateOnly(workArea);
    auto root = std::make_unique<TestGameFrame>(std::move(skin), withChildren ? mainGame : nullptr,
                                                withChildren ? subSystem : nullptr, frameCodes);
    if (withChildren && makeSubSystem) {
        root->SetSubSystemMaker(makeSubSystem);
    }
    ASSERT_NE(window->StartEngine(std::move(root), nullptr), 0u);
    ASSERT_NE(window->GetGameFrame(), nullptr);
}

void FrameWindowScene::Run(platform::Millis ms)
{
    platform::AdvanceAndPump(clock, ms);
}

// Gives an empty rectangle when the view has not been laid out yet.
RECT FrameWindowScene::MainGameRect() const
{
    return mainGame->rects.empty() ? RECT{} : mainGame->rects.back();
}

RECT FrameWindowScene::SubSystemRect() const
{
    return subSystem->rects.empty() ? RECT{} : subSystem->rects.back();
}

// The record's length is that of the plain bytes, while the buffer has the size LobbyCipherLength
// gives for them. SendMessage returns only after the window has handled the record, so the local
// buffer lives long enough; a posted message would outlive it.
void FrameWindowScene::SendLobbyRecord(std::uintptr_t type, const std::vector<std::uint8_t>& plain)
{
    std::vector<std::uint8_t> sealed(LobbyCipherLength(plain.size()));
    ASSERT_TRUE(EncryptLobbyData(kLobbyKey, plain.size(), plain.data(), sealed.data()));
    COPYDATASTRUCT data;
    data.dwData = type;
    data.cbData = static_cast<DWORD>(plain.size());
    data.lpData = sealed.data();
    SendMessage(Hwnd(), WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data));
}

ImageView FrameWindowScene::Image(const char* name)
{
    ImageView view{};
    Frame().GetImage(&view, name, 0);
    return view;
}
