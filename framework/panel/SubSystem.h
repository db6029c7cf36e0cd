// SubSystem: the right-hand side panel of the client window, named "SubSystem" by the root object.
// It creates the bars that fill it (outside a match the advert bar and the user list under a
// drawn frame, in a match the match list bar; always the chat box and the input bar with the five
// system buttons), stacks them from top to bottom whenever its rectangle changes, and is the one
// receiver of the framework's panel events (room events, chat lines, notices, the chat input's
// submit, the quick-chat and emoticon choices, the system buttons). It also saves screenshots.
//
// The bars are found by name each time ("OpereateBar", "AdvertBar", "MatchListBar",
// "UserListBar", "ChatBox", "InputBar"); an operation on a bar that does not exist does nothing.
// The root object is reached as the object "GameFrame" through SidePanelHost.
// User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>

#include "engine/scene/RectObject.h"

class AdvertBar;
class CanvasObject;
class ChatBox;
class InputBar;
class MatchListBar;
class UserListBar;
struct GamePlayerRecord;

class SubSystem : public RectObject {
public:
    // System buttons.
    static constexpr int kClearChat = 19840395;
    static constexpr int kToggleFaces = 19840396;
    static constexpr int kScreenshot = 19840397;
    static constexpr int kAdvice = 19840398;
    static constexpr int kDepositMenu = 19840399;
    // The match list bar's own picture: param1 the user id.
    static constexpr int kMatchDetail = 19840401;
    // Colour of the welcome line's zone name.
    static constexpr int kWelcomeColour = 10715996;
    static constexpr int kScreenshotQuality = 75;

    SubSystem() = default;
    ~SubSystem() override = default;

    // --- Engine hooks ---
    // Creates the bars.
    int OnCreate() override;
    // Dispatches the panel's events; always 1.
    int OnEvent(EventRecord* record) override;
    // Stacks the bars in the rectangle.
    void Layout() override;
    // The bars' first drawing, the welcome line and the notice download.
    void Start() override;

    // --- Virtual operations, in slot order ---
    virtual void Reserved() {}
    // The match list's clock.
    virtual void StartMatchClock();
    // The system buttons.
    virtual void ClearChat();
    virtual void SaveScreenshot();
    virtual void OpenAdvicePage();
    virtual void ToggleFacePanel();
    // The chat.
    virtual void PutInputText(const char* text, EventParam ignored, int toInput);
    virtual void SendChat(const char* text);
    // The records come with their length (the event's param2); a short one shows nothing.
    virtual void ShowChatLine(const std::uint8_t* record);
    virtual void ShowPlayerChat(const std::uint8_t* record);
    virtual void AppendNotice(const char* text);
    // A match's sign-up.
    virtual void OnMatchSignedUp() {}
    // The creation of the bars and their heights.
    virtual void CreateAdvertBar();
    virtual void CreateOperateBar();
    virtual void CreateUserListBar();
    virtual void CreateMatchListBar();
    virtual void CreateChatBox();
    virtual void CreateInputBar();
    virtual int GetAdvertBarHeight();
    virtual int GetOperateBarHeight();
    virtual int GetMatchListBarHeight();
    virtual int GetUserListBarHeight();
    virtual int GetUserRowHeight();
    virtual int GetChatBoxHeight();
    virtual int GetInputBarHeight();
    virtual void AddQuickChatPhrases();
    // The safe-box button's menu.
    virtual void ToggleDepositMenu();
    virtual void CreateDepositMenu();
    // The server's notices and the room events.
    virtual void OnMemberAmulet(const std::uint8_t* record);
    virtual void OnSeatNamesChanged(EventParam value) { (void)value; }
    virtual void OnUserEntered(GamePlayerRecord* player);
    virtual void OnUserLeft(GamePlayerRecord* player);
    virtual void OnLookerOnEntered(GamePlayerRecord* player);
    virtual void OnLookerOnLeft(GamePlayerRecord* player);
    virtual void OnRandomTableAssigned();
    virtual void OnTableChanged();
    // The room and the seats came back from a replay (GameFrameEvents::kEventResetMainGame): the
    // user list's columns and the record tab follow the kind of room the replay was played in, and
    // the lists show its players.
    virtual void OnTableRestored();
    // The records are the dispatcher's copies of the server's bodies (CGameNotify::kPaddedBytes,
    // zeros after the body): fields past the body read as 0 and texts as empty.
    virtual void OnSilverNotice(const std::uint8_t* record);
    virtual void OnRechargeNotice(const std::uint8_t* record);
    virtual void OnLotteryStatus(const std::uint8_t* record);
    virtual void OnLotteryStatus2(const std::uint8_t* record);
    virtual void OnLotteryDrawn(const std::uint8_t* record);
    virtual void OnLotteryBroadcast(const std::uint8_t* record);
    virtual void OnErrorText(const std::uint8_t* record);
    virtual void OnTaskRewardFailed(const std::uint8_t* record);

    // --- The bars by name ---
    // The frame drawn behind the advert bar and the user list; null in a match.
    CanvasObject* GetBarsFrame();
    UserListBar* GetUserListBar();
    ChatBox* GetChatBox();
    InputBar* GetInputBar();
    AdvertBar* GetAdvertBar();
    MatchListBar* GetMatchListBar();

    // --- The system buttons' helpers ---
    // The file stem of a screenshot taken at that local time.
    std::string ScreenshotStem(const std::tm& when);
    // The address of the platform's advice page for this game.
    std::string AdvicePageUrl();

protected:
    // The local time now; tests give their own.
    virtual std::tm LocalTimeNow();
    // The input bar under the rest, a pixel wider than the panel; the game's panel lays it out its own way.
    virtual void LayoutInputBar(const RECT& rect);

private:
    // The height of frame 0 of the skin image; 0 without it.
    int ImageHeight(const char* name);
    int Setting(int key);
    // A seated player in a room that seats players at random: no table numbers for him.
    bool SeatedInRandomRoom();
    // The score history cleared and drawn again, when there is an advert bar.
    void ClearHistory();
    // The user list's columns for the kind of room: a silver room shows the silver first.
    void ArrangeUserListColumns(UserListBar& bar);
    // Places the bar with its top edge at top and its centre x at x.
    static void PlaceTop(BaseObject* bar, double x, double top, double w, double h);
    // A new bar of class T registered under the panel and linked to it; null when refused.
    template <class T> T* AddBar();

    int barsFrameId_ = 0;
    DWORD lastSendTick_ = 0;
};
