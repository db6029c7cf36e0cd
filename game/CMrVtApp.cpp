/*
 * Runs the game's application object from start-up to exit, both for play at a table and for a
 * replay. InitInstance settles the settings and the replay mode before it makes the window;
 * OpenMainWindow builds the frame and its engine and leaves them in mainFrame_, which ExitInstance
 * releases. The player's choices live in settings_ between LoadSettings and SaveSettings. Chat
 * commands drive the current view or produce sample results; the view is looked up when needed and
 * may be absent.
 */
#include "game/CMrVtApp.h"

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "cardgame/CardRelayCode.h"
#include "engine/core/EventRecord.h"
#include "engine/scene/BaseObject.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameChatRecord.h"
#include "framework/core/GameFrameEvents.h"
#include "game/CMainFrame.h"
#include "game/CMrVtGameFrame.h"
#include "game/MrVtViewHandlers.h"
#include "net/ZekLog.h"
#include "platform/MessageLoop.h"

namespace {

constexpr const char* kSection = "GAMESET";
constexpr UINT kFrameStart = WM_APP + 1457;
constexpr std::int32_t kReplayGameId = 30;
constexpr const char* kLoopback = "127.0.0.1";

// The sample result of "/chat".
constexpr int kTitleColour = 1513387;
constexpr int kRoundColour = 255;
constexpr int kTableColour = 16711680;
constexpr int kOtherColour = 4210752;
constexpr std::size_t kNameWidth = 36;
// <c=%d><size=16>===[本局结束]===\r\n
constexpr const char* kTextRoundOver = "<c=%d><size=16>===[\xB1\xBE\xBE\xD6\xBD\xE1\xCA\xF8]===\r\n";
// \r\n<c=%d><size=16>淘汰赛第%s轮\r\n
constexpr const char* kTextKnockoutRound = "\r\n<c=%d><size=16>\xCC\xD4\xCC\xAD\xC8\xFC\xB5\xDA%s\xC2\xD6\r\n";
// 三
constexpr const char* kTextThree = "\xC8\xFD";
// \r\n<c=%d><size=16><第%d桌,第%d局>\r\n
constexpr const char* kTextTableRound = "\r\n<c=%d><size=16><\xB5\xDA%d\xD7\xC0,\xB5\xDA%d\xBE\xD6>\r\n";
constexpr const char* kTextSeatName = "<c=%d>[%s]";
// <c=%d>+%d分\r\n
constexpr const char* kTextOwnGain = "<c=%d>+%d\xB7\xD6\r\n";
// <c=%d> %d分\r\n
constexpr const char* kTextOtherGain = "<c=%d> %d\xB7\xD6\r\n";
// <c=%d>%d分\r\n
constexpr const char* kTextLoss = "<c=%d>%d\xB7\xD6\r\n";
// 打好牌才是关键，什么都是浮云
constexpr const char* kTextSampleChat =
    "\xB4\xF2\xBA\xC3\xC5\xC6\xB2\xC5\xCA\xC7\xB9\xD8\xBC\xFC\xA3\xAC\xCA\xB2\xC3\xB4\xB6\xBC\xCA\xC7\xB8\xA1\xD4\xC6";

// "/kuv" and "/test".
constexpr int kShownCards = 27;
constexpr int kShownId = 45;
constexpr std::int32_t kAskingUser = 13;
constexpr std::int32_t kAskedChair = 3;

} // namespace

CMrVtApp::CMrVtApp() : CCardApp("mrvt", kDefaultPort, 2, 1) {}

CMrVtApp::~CMrVtApp()
{
    // The window goes before the records its handlers read.
    mainFrame_.reset();
}

HWND CMrVtApp::OpenMainWindow()
{
    // The local pointer owns the window until the engine runs, so each early return destroys it.
    // mainFrame_ is set only on success.
    auto frame = std::make_unique<CMainFrame>();
    if (!frame->Create(GetAppTitle().c_str(), 0, 0, RECT{0, 0, 1024, 768}, nullptr)) {
        ZekLog("the main window cannot be made");
        return 0;
    }
    // The side panel's advert page is a child of the main window: the handle is known before the
    // engine makes the panel.
    SetMainWindow(frame->GetSafeHwnd());
    if (frame->StartEngine(CreateGameFrame(), nullptr) == 0) {
        ZekLog("the main window's engine cannot start");
        // The handle was published before the engine start, so it is withdrawn here, before the
        // return destroys the window it names.
        SetMainWindow(0);
        return 0;
    }
    mainFrame_ = std::move(frame);
    return mainFrame_->GetSafeHwnd();
}

std::unique_ptr<GameFrame> CMrVtApp::CreateGameFrame()
{
    return std::make_unique<CMrVtGameFrame>();
}

// The order matters: the command line is read before IsReplayMode is asked, and the replay
// identity is in place before the base class starts up and the window is made. A 0 from any step
// ends the start-up.
int CMrVtApp::InitInstance()
{
    RegisterReplayFileType();
    LoadSettings();
    TakeReplayFromCommandLine();
    if (IsReplayMode()) {
        SetReplayIdentity();
    }
    if (!CGameApp::InitInstance()) {
        return 0;
    }
    if (!CreateMainWindow()) {
        return 0;
    }
    if (IsReplayMode()) {
        // No lobby sends a start-up record: the frame starts at once.
        TableRecord().seatedCount = kSeats;
        // Posting only queues the message, so the frame start is handled by the message loop and
        // not inside this call. The seat count is set first and is ready by then.
        PostMessage(GetMainWindow(), kFrameStart, 0, 0);
    }
    return 1;
}

int CMrVtApp::ExitInstance()
{
    SaveSettings();
    const int code = CCardApp::ExitInstance();
    // Here, not in the destructor: the application object lives until the program's static objects
    // are destroyed, and the window's end needs the display and message systems, which go before.
    mainFrame_.reset();
    return code;
}

// Fills in by hand the start-up data a replay has no lobby to supply: user, room, table and seat
// are all 0 and there is no lobby window. The room and the own seat are kept in more than one
// place, and the copies are set together so that they agree.
void CMrVtApp::SetReplayIdentity()
{
    line_.gameId = kReplayGameId;
    line_.userId = 0;
    line_.roomId = 0;
    RoomRecord().roomId = 0;
    line_.table = 0;
    line_.seat = 0;
    ownTable_ = 0;
    ownSeat_ = 0;
    line_.lookOn = 0;
    line_.lobbyWindow = 0;
    line_.field4 = 1;
    line_.field9 = 0;
    line_.serverHost = kLoopback;
    line_.title = kReplayTitle;
}

void CMrVtApp::LoadSettings()
{
    // The user's choices; the program folder's ini gives every user's defaults (and keeps what an
    // earlier version wrote there).
    const GameSettings defaults;
    // Each member's own initial value is passed as the fallback, so a new setting needs its
    // default only in GameSettings.
    settings_.soundEffect = GameIniInt(kSection, "SoundEffect", defaults.soundEffect);
    settings_.music = GameIniInt(kSection, "Music", defaults.music);
    settings_.rejectKanPaiAsk = GameIniInt(kSection, "RejectKanPaiAsk", defaults.rejectKanPaiAsk);
    settings_.rejectPassSound = GameIniInt(kSection, "RejectPassSound", defaults.rejectPassSound);
    settings_.sortType = GameIniInt(kSection, "SortType", defaults.sortType);
    settings_.cardSelect = GameIniInt(kSection, "CardSelect", defaults.cardSelect);
}

void CMrVtApp::SaveSettings()
{
    // The key names must stay the same as those in LoadSettings, or a saved choice is not found at
    // the next start.
    const std::pair<const char*, int> values[] = {
        {"SoundEffect", settings_.soundEffect},
        {"Music", settings_.music},
        {"RejectKanPaiAsk", settings_.rejectKanPaiAsk},
        {"RejectPassSound", settings_.rejectPassSound},
        {"SortType", settings_.sortType},
        {"CardSelect", settings_.cardSelect},
    };
    for (const auto& [key, value] : values) {
        // A settings file that cannot be written leaves the choices in force for this run only.
        (void)WriteGameIni(kSection, key, std::to_string(value));
    }
}

MrVtViewHandlers* CMrVtApp::GetGameView()
{
    // Gives null both when there is no main game and when the main game does not implement
    // MrVtViewHandlers, so callers test the result before use.
    return dynamic_cast<MrVtViewHandlers*>(GetMainGame());
}

void CMrVtApp::ArrangeMainView()
{
    if (MrVtViewHandlers* view = GetGameView()) {
        view->ArrangeTable();
    }
}

int CMrVtApp::Random(int n)
{
    // The result runs from 0 to n - 1, so Random(4) gives 0 to 3. n must be above zero, since the
    // remainder by zero is undefined.
    return static_cast<int>(random_() % static_cast<std::uint32_t>(n));
}

// Returns 1 when the line was a command and 0 when it should go out as chat. The match is exact,
// in case and length: "/chat" is taken, "/Chat" or "/chat " is not. A command that needs the view
// still returns 1 when there is none, so it does not show up as chat.
int CMrVtApp::OnChatCommand(const char* text)
{
    if (text == nullptr) {
        return 0;
    }
    const std::string command = text;
    MrVtViewHandlers* view = GetGameView();
    if (command == "/QuitGame") {
        PostMessage(GetMainWindow(), WM_QUIT, 0, 0);
    } else if (command == "/cardmaster") {
        if (view != nullptr) {
            view->ShowExtraControls(1);
        }
        // The line still goes out as chat.
        return 0;
    } else if (command == "/chat") {
        PostSampleResult();
    } else if (command == "/kuv") {
        if (view != nullptr) {
            CardsShown cards;
            cards.nChairNO = 0;
            cards.nCount = kShownCards;
            // The count and the filled range both come from kShownCards, so every id the view is
            // told to read has been written. nCardIDs must hold at least that many.
            std::fill(cards.nCardIDs, cards.nCardIDs + kShownCards, kShownId);
            view->OnCardsShown(cards);
        }
    } else if (command == "/showgamewin") {
        ShowSampleWin();
    } else if (command == "/test") {
        if (view != nullptr) {
            CardViewAsk ask;
            ask.nUserID = kAskingUser;
            ask.nChairNO = kAskedChair;
            view->OnCardViewAsked(ask);
        }
    } else if (command == "/DealCard") {
        if (view != nullptr) {
            // The table is cleared first so that the deal does not start over what an earlier
            // round left on it.
            view->ResetTable();
            view->OnDealStart();
        }
    } else if (command == "/MoveClock") {
        if (view != nullptr) {
            view->MoveClock(Random(4), 30);
        }
    } else if (command == "/ShowSystem") {
        if (BaseObject* mainGame = GetMainGame()) {
            mainGame->Show();
        }
    } else if (command == "/ReMindPass") {
        if (view != nullptr) {
            view->ShowPassHint();
        }
    } else if (command == "/AutoPlay") {
        if (view != nullptr) {
            view->ToggleAutoPlayFlag();
        }
    } else if (command == "/FreshCard") {
        if (view != nullptr) {
            view->RefreshCardSprites();
        }
    } else if (command == "/GameWin") {
        connection_.SendGameData(CR_GAME_WIN, {}, 0);
    } else if (command == "/FreshRankList") {
        SortRankList();
    } else {
        return 0;
    }
    return 1;
}

void CMrVtApp::PostSampleResult()
{
    const std::string title = FormatText(kTextRoundOver, kTitleColour);
    PostChatText(title);
    PostChatText(FormatText(kTextKnockoutRound, kRoundColour, kTextThree));
    PostChatText(FormatText(kTextTableRound, kTableColour, 2, 3));
    PostChatText(title);
    for (int seat = 0; seat < 4; ++seat) {
        const bool own = seat == GetSeatNo();
        const int colour = own ? kTitleColour : kOtherColour;
        std::string line = FormatText(kTextSeatName, colour, GetSeatName(seat).c_str());
        // The width counts bytes of the whole string, colour tag and brackets included. Both
        // colours have seven digits, so their tags are 11 bytes each and the columns agree: a
        // 6-byte name gives 19 bytes and gets 17 spaces. A string of 36 bytes or more is neither
        // padded nor cut.
        if (line.size() < kNameWidth) {
            line.append(kNameWidth - line.size(), ' ');
        }
        const int r = Random(20000);
        // r runs from 0 to 19999, so v runs from 10000 down to -9999, and r < 10001 is the same
        // test as v >= 0. With r = 2500 the own line shows +7500; with r = 12500 the loss format
        // prints -2500, its minus coming from the number itself. An r of 10000 counts as a gain of
        // 0.
        const int v = 10000 - r;
        const char* format = r < 10001 ? (own ? kTextOwnGain : kTextOtherGain) : kTextLoss;
        PostChatText(line + FormatText(format, colour, v));
    }
    PostChatText("\r\n");

    GameChatRecord chat;
    // Picks a seat from 1 to 3; seat 0 is never the sample speaker.
    chat.userId = GetSeatUserId(1 + Random(3));
    chat.SetText(kTextSampleChat);
    std::array<std::uint8_t, GameChatRecord::kBytes> record{};
    chat.Write(record.data());
    if (BaseObject* panel = GetSubSystem()) {
        EventRecord event;
        // The event carries the address of a local buffer. That works because OnEvent is called
        // directly, while the buffer still exists; queuing this event for later would leave it
        // pointing at dead storage.
        InitEventRecord(&event, 0, GameFrameEvents::kEventChatLine, ToEventParam(record.data()), 0);
        panel->OnEvent(&event);
    }
}

void CMrVtApp::ShowSampleWin()
{
    // This is a reference to the application's own result record, not a copy, so the sample values
    // replace whatever result was held there.
    ResultRecord& result = data_.GetResultRecord();
    for (int chair = 0; chair < kSeats; ++chair) {
        // Each change falls between -500 and 499 and is drawn separately, so the sample scores
        // need not add up to zero as they go round the chairs.
        result.result.scoreChange[chair] = Random(1000) - 500;
        result.result.silverChange[chair] = Random(1000) - 500;
    }
    const std::int32_t places[] = {3, 1, 4, 2};
    std::copy(std::begin(places), std::end(places), result.nPlaces);
    result.result.endKind = 1;
    if (MrVtViewHandlers* view = GetGameView()) {
        view->ShowRoundResult();
    }
}

// The view is reset and the table record stored before the base class handles the reply, so that
// its handling finds a cleared table and the record already in data_.
void CMrVtApp::OnEnterPlayingReply(const std::uint8_t* body, std::size_t length)
{
    if (MrVtViewHandlers* view = GetGameView()) {
        view->ResetTable();
    }
    data_.StoreTableRecord(tableRecord_.data(), tableRecord_.size());
    CCardApp::OnEnterPlayingReply(body, length);
}

// Takes printf-style arguments, which must match the format. Nothing is added to the text, so a
// caller that wants a line break puts it in the format.
void DebugOut(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
}
