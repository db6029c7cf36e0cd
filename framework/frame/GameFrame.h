// GameFrame: the root engine object "GameFrame" of the client's window, the one object the frame
// window hands to the engine at its start. It fills the whole window: it draws the window's own
// frame (the window is a popup without a system caption) and the table background, owns the table
// view "MainGame" and the side panel "SubSystem" and lays them out, answers the buttons on its
// frame (close, fit, minimise, settings, help, shop), lets the player drag the window by its top
// bar, and is the client's one place for message boxes, pop-up placement, the player detail box,
// the fan-out of room events to "MainGame" and "SubSystem", and the boards of the quit rules. The
// framework core reaches it through GameFrameLink (CGameApp::GetGameFrame). The codes of the
// events it answers and sends are GameFrameEvents, which the views name too.
//
// Depths: frame pieces 100000-100100; information boxes 90000 + 2n and popped-up boxes
// 90000 + 10n, n the pop-up counter (engine setting 50012); the player detail box 70000; the
// autoplay indicator 52000. Geometry is in view (client) coordinates; object x and y are centres.
//
// User-interface thread.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "engine/core/EventRecord.h"
#include "engine/scene/RectObject.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/GameFrameLink.h"
#include "framework/frame/ShellBoxes.h"
#include "framework/panel/SidePanelHost.h"

class ButtonObject;
class CanvasObject;
class CGameApp;
class CGameConnection;
class CGameFrameWnd;
class SplitterBar;
class EventSequencerObject;
class ImageTextObject;
class SpriteObject;
struct GamePlayerRecord;
struct MatchDetailRecord;

class GameFrame : public RectObject, public GameFrameLink, public SidePanelHost, public GameFrameEvents {
public:
    // The match records it reads, and how long a board that ends the match stays.
    static constexpr std::size_t kMatchEndBytes = 40;
    static constexpr std::size_t kMatchResultBytes = 224;
    static constexpr std::size_t kMatchResultKept = 172;
    static constexpr std::size_t kTablesLeftBytes = 28; // and its text after them
    static constexpr unsigned kMatchCloseDelayMs = 15 * 1000;
    // Engine integer settings written by InitMetrics.
    static constexpr int kSettingUserListHeader = 50007;
    static constexpr int kSettingUserListFooter = 50008;
    static constexpr int kSettingUserListRow = 50009;
    static constexpr int kSettingUserListColumn = 50010;
    static constexpr int kSettingScrollBarThickness = 50011;
    static constexpr int kSettingPopUpCounter = 50012;
    // The engine string setting that names the horizontal scroll bar's track image.
    static constexpr int kSettingHorizontalTrack = 27;
    // Metrics without skin images, and the fixed margins of the layout.
    static constexpr int kDefaultTopHeight = 25;
    static constexpr int kDefaultBorder = 3;
    static constexpr int kLayoutTop = 25;
    static constexpr int kLayoutMargin = 4;
    static constexpr COLORREF kPlainFrameColour = 0x4CB122;

    GameFrame();
    ~GameFrame() override;

    // --- Engine hooks ---
    int GetType() override { return 1; }
    int OnCreate() override;
    int OnEvent(EventRecord* record) override;
    // Places "SubSystem" and "MainGame" in the view and draws the background and frame again; the
    // engine calls it at its start and whenever the window's size changes.
    void Layout() override;
    // "MainGame" starts, then "SubSystem", then the application enters the table.
    void Start() override;
    // The view: the root object covers the whole client area.
    RECT* GetRect(RECT* out) override;

    // --- Virtual operations, in slot order ---
    // The engine settings 50007-50012 (user list metrics, scroll bar thickness, pop-up counter).
    virtual void InitMetrics();
    // The game loads its resource packs here; the base loads none.
    virtual void LoadResources() {}
    // The felt (the pattern, the halo and the corners, into the background layer), then the frame's
    // pieces. Called by every layout; the creation leaves the felt to the layout that follows it.
    virtual void DrawTableBackground();
    // The halo over the table view's rectangle (its part of DrawTableBackground): stretched to the
    // largest square in the middle.
    virtual void DrawTableHalo(const RECT& table);
    virtual void DrawFrameTop();
    virtual void DrawFrameLeft();
    virtual void DrawFrameRight();
    virtual void DrawFrameBottom();
    virtual void DrawSplitterBackground();
    // Creates the frame pieces that are missing (borders, title, buttons, splitter); may run again.
    virtual void CreateFramePieces();
    // The game creates "MainGame" and "SubSystem" here; the base creates none.
    virtual void CreateChildren() {}
    // Names the child "MainGame" / "SubSystem", adds it to this object and keeps it.
    virtual void SetMainGame(std::unique_ptr<RectObject> view);
    virtual void SetSubSystem(std::unique_ptr<RectObject> panel);
    // The side panel's width for the work area: 250 unless the window covers it, then 282 from 1280
    // pixels up, else 2/9 of its width but at least 250.
    int GetSidePanelWidth() override;
    // The leave steps after a confirmation: the leave request, then (unless refused) the lobby is
    // told, the communication thread stops and the main window closes.
    virtual void QuitConfirmed();
    virtual void OpenClothesShop(int characterId);
    virtual void ShowPlayerDetail(std::int32_t userId, int x, int y);
    virtual void OnDetailBoxLeft(std::int32_t userId);
    virtual void ToggleFit();
    virtual void Minimise();
    // The top bar dragged: x and y are the pointer in client coordinates.
    virtual void DragMove(int x, int y);
    virtual void BeginDrag(int x, int y);
    virtual void EndDrag();
    virtual void OpenSettings();
    // The game has no help page: the chat says so.
    virtual void OpenHelp();
    // The lobby opens the shop's site (its host a setting, else the room's web host); the chat says
    // when nothing could open it.
    virtual void OpenShop();
    virtual int GetDefaultWidth();
    virtual int GetDefaultHeight();
    virtual void ShowSmallBoardAt(std::int32_t userId, int x, int y);
    virtual void PlaceDetailBox(std::int32_t userId, bool pinned);
    void ShowAutoPlayIndicator(bool on) override;
    virtual void RequestMatchDetail();
    virtual void FillDetailFromServer(const MatchDetailRecord& record);
    virtual void FillDetailFromLobby(const GamePlayerRecord& record);
    void RequestPlayerDetail(std::int32_t userId, bool hideFirst) override;
    virtual void OnLookerOnEntered(const GamePlayerRecord& player);
    virtual void ResetMainGame();
    // A notify box made elsewhere: above the other boxes, sliding up into the view's bottom right
    // corner; the main window flashes when it is not in front.
    void PopUpBox(BaseObject* box) override;
    virtual void ShowMatchQuitBoard();

    // --- Match screens (match mode only; each does nothing without its widget) ---
    void OnMatchSignedUp() override;
    void OnMatchNotSignedUp() override;
    // The boards that end the match: the wait animation shows the board, and the client closes
    // 15 seconds later.
    void OnMatchWashout() override;
    void OnMatchEnded() override;
    void OnMatchLate() override;
    void OnMatchStarted() override;
    void OnMatchSystemCancel() override;
    void OnMatchWaitCheck() override;
    void OnMatchRejected() override;
    void OnMatchSelfCancel() override;
    void OnSignUpOk() override;
    void OnGiveUpOk() override;
    void ShowWashoutRound() override;
    void OnMatchBegin(const std::uint8_t* body, std::size_t length) override;
    // Body: +16 flag (the text names the wait animation's image), +20 tables still playing,
    // +24 players promoted, +28 the text.
    void ShowTablesLeft(const std::uint8_t* body, std::size_t length) override;
    // Queue the match end (40 bytes) and the match result (224 bytes) in the event sequencer, so
    // that they follow a round result the table view still shows; a shorter body is dropped.
    void ScheduleMatchEnd(const std::uint8_t* body, std::size_t length) override;
    void ScheduleMatchResult(const std::uint8_t* body, std::size_t length) override;
    // The sign-up and give-up buttons: the request, and the button disabled for 5 seconds.
    virtual void SignUp();
    virtual void GiveUp();
    // Kind 1 arranging a table, 3 calculating the ranks, 4 the final; others show nothing.
    virtual void ShowWaitAnimation(int kind);
    // Also called by the table view when a game starts.
    void HideWaitAnimation() override;
    virtual void HideMatchWaitScreen();
    virtual void ShowMatchAnimation(const char* name);
    virtual void HideMatchAnimation();
    virtual void StartMatchCountdown();
    virtual void StopMatchCountdown();
    // The result dialog from a 224-byte result record; a rank outside 1-9999 or a negative prize
    // shows nothing.
    virtual void ShowMatchResult(const std::uint8_t* record, std::size_t length);
    virtual void ShowMatchEnd(const std::uint8_t* body, std::size_t length);
    void HideMatchResult() override;
    virtual void ShowMatchWelcome();
    // The sequencer the table view holds while a round's result is on display; null outside a
    // match.
    EventSequencerObject* GetEventSequencer() override;
    // The widgets, or null: for the table view and the tests.
    SpriteObject* GetWaitAnimation();
    ImageTextObject* GetCountdownText();
    ImageTextObject* GetTablesLeftCaption();
    ImageTextObject* GetWashoutCaption();
    ImageTextObject* GetFeeText();
    SpriteObject* GetMatchAnimation();
    CanvasObject* GetMatchResultDialog();
    BaseObject* GetSignUpButton() { return GetObject(signUpId_); }
    BaseObject* GetGiveUpButton() { return GetObject(giveUpId_); }
    BaseObject* GetDimmingOverlay() { return GetObject(dimmingId_); }
    BaseObject* GetResultTextBox() { return GetObject(resultTextId_); }
    BaseObject* GetAwardButton() { return GetObject(awardButtonId_); }
    // The start countdown's text for the seconds left: days, hours and minutes from the first
    // that is not 0, and always the seconds.
    static std::string MatchCountdownText(std::int32_t seconds);
    // The award or exchange page's address; empty without a base address.
    std::string MatchPageUrl(bool award) const;
    virtual void ShowForceQuitBox();

    // --- GameFrameLink ---
    BaseObject* GetMainGame() override;
    BaseObject* GetSubSystem() override;
    BaseObject* FindSubSystemObject(const char* name) override;
    void ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds, int style,
                     const std::string& icon) override;
    // An information box whose OK leaves the table (QuitConfirmed) and whose cancel closes the
    // window; a countdown without style 0x4 answers OK.
    void ShowNotice(const std::string& text, int seconds, int style, const std::string& icon) override;
    void ShowChoiceBoard(const std::string& text, const std::string& linkUrl, int linkKind, int seconds, int style,
                         const std::string& icon, const std::string& okImage, const std::string& cancelImage) override;
    void ShowSystemBoard(const std::string& text, COLORREF colour, int fontSize) override;
    void ShowMessageBox(const std::string& text) override;
    void PlaySound(const char* name, int loops) override;
    void ClearAutoClose() override;
    void StartNetStatsTimer() override;
    void RefreshDetailBox() override;
    void OnSilverNotice(const std::uint8_t* body, std::size_t length) override;
    void OnRecharge(const std::uint8_t* body, std::size_t length) override;
    void BroadcastEvent62(const std::uint8_t* body, std::size_t length) override;
    void OnLookerOnLeft(const GamePlayerRecord& player) override;
    void OnUserEntered(const GamePlayerRecord& player) override;
    void OnUserLeft(const GamePlayerRecord& player) override;
    void OnRandomTableAssigned() override;
    void OnTableChanged() override;
    void ShowQuitRequest(const std::uint8_t* body, std::size_t length) override;
    void OnEnterReply1() override;
    void OnEnterReply2() override;
    void OnEnterReply3() override;
    void ShowDetailBoxFor(const std::uint8_t* body, std::size_t length) override;
    // The link to the game server is gone: a mark on the table's middle says so until the window
    // closes, since the table stands still from now on (the text: the system's own word for it).
    virtual void ShowLinkLost(const std::string& text);
    // The question about a silent server: its OK leaves at once, without waiting on that server
    // for the leave's answer; its cancel waits on with the wait dialog's text.
    bool AskAboutLateServer() override;
    void OnServerAnswered() override;
    // Centred on the table's x, its bottom edge just above the auto-play indicator's row.
    bool GetWaitDialogCentre(POINT* centre) override;

    // The scene's own services of the same names stay in view beside the link's.
    using SceneObject::PlaySound;
    using SceneObject::ShowMessageBox;
    using SceneObject::ShowSystemBoard;

    // --- Non-virtual operations ---
    void SetSidePanelWidth(int width) { sidePanelWidth_ = width; }
    void SetSidePanelShownWidth(int width) override { sidePanelShownWidth_ = width; }
    int GetSidePanelNormalWidth() const { return sidePanelWidth_; }
    int GetSidePanelShownWidth() const { return sidePanelShownWidth_; }
    // Whether the main window covers the work area; the answer is kept.
    bool IsFullWorkArea();
    bool IsFit() const { return fit_; }
    // The resource name of a character picture: size type 1 = 32 x 32, 2 = 48 x 48, else 135 x 270.
    // Registered from the character's folder on first use; a character without a picture falls
    // back to character 0's, and that one without a picture to an empty name.
    std::string GetCharacterImage(int characterId, int sizeType) override;
    // Handed to the frame window, which downloads the room's notice.
    void StartNoticeDownload() override;
    // The frame window whose engine runs this object; it sets itself when it starts the engine.
    void AttachWindow(CGameFrameWnd* window) { window_ = window; }
    POINT GetWindowOrigin() const { return windowOrigin_; }
    // The player detail box and whom it shows (-1: none).
    CanvasObject* GetDetailBox();
    std::int32_t GetDetailUserId() const { return detailUserId_; }
    bool IsDetailPinned() const { return detailPinned_; }
    SplitterBar* GetSplitter();
    // The boards it keeps once made, or null: the bitmap board, the match quit board, the open
    // forced-quit box.
    BaseObject* GetSystemBoard() { return GetObject(systemBoardId_); }
    BaseObject* GetMatchQuitBoard() { return GetObject(matchQuitBoardId_); }
    BaseObject* GetForceQuitBox() { return GetObject(forceQuitBoxId_); }
    BaseObject* GetLinkLostMark() { return GetObject(linkLostMarkId_); }
    // The leave request (201125): true unless the server refused it; the refusal's text is shown
    // on frame (when given) in a box whose buttons do nothing.
    static bool RequestLeave(GameFrame* frame);

protected:
    // The depths named at the top, and what several of the frame's parts share.
    static constexpr int kInfoBoxBase = 90000;
    static constexpr int kDetailBoxZ = 70000;
    static constexpr int kAutoPlayZ = 52000;
    // A box's buttons sit this far above the box.
    static constexpr double kPartAbove = 0.1;
    static constexpr int kBoxMargin = 4;
    static constexpr int kWeightNormal = 400;
    static constexpr int kWeightBold = 700;
    // The detail box fades in and out in steps of a fifth every 30 ms.
    static constexpr unsigned kFadeIntervalMs = 30;
    static constexpr double kFadeStep = 0.2;
    // Up to this work-area width the side panel starts collapsed and the fit keeps its narrow width.
    static constexpr int kNarrowWorkArea = 800;

    // The boxes, registered through this object and set up from spec; null when one cannot be
    // made. The caller shows, places and raises it. The information box and the quit request are
    // the side panel's SystemInfoBox and QuitRequestBox; the reason of a forced quit is asked in an
    // information box with a cancel button until the side panel has its own box, and OK then sends
    // the ok record without a reason.
    virtual BaseObject* MakeInfoBox(const InfoBoxSpec& spec);
    virtual BaseObject* MakeForceQuitBox(const ForceQuitBoxSpec& spec);
    virtual BaseObject* MakeQuitRequestBox(const QuitRequestBoxSpec& spec);

    // Sends {target, code, p1, p2} to the object's handler at once; 0 without the object.
    static int SendTo(BaseObject* object, std::int32_t code, EventParam p1, EventParam p2 = 0);
    // The event to "MainGame" and then to "SubSystem", each when it exists.
    void SendToBoth(std::int32_t code, EventParam p1 = 0);
    // The next value of the pop-up counter.
    int NextPopUp();
    // The application's main window; 0 without an application.
    static HWND MainWindow();
    // WM_CLOSE posted to the main window.
    void PostCloseToMainWindow();
    // The table view's rectangle, or the view's.
    RECT TableRect();
    // The work area of the desktop.
    static RECT WorkArea();
    // The size of a skin image (0 x 0 when missing).
    SIZE ImageSize(const char* name);

private:
    // Sent to itself by the creation: the felt is drawn then unless a layout drew it before.
    static constexpr std::int32_t kEventFeltDue = 80001001;
    // The answers of the question about a silent server.
    static constexpr std::int32_t kEventLeaveLateServer = 80001002;
    static constexpr std::int32_t kEventWaitLateServer = 80001003;
    // Sent to itself while the top bar is held: the window follows the pointer.
    static constexpr std::int32_t kEventFollowPointer = 80001004;

    void MarkFeltDue();
    // The window's drag by the top bar to the pointer's place on the screen.
    void DragTo(POINT cursor);
    // The top bar, the borders and the splitter, as DrawTableBackground ends.
    void DrawFramePieces();
    // An information box in the middle of the view, above the earlier ones; null when it could
    // not be made.
    BaseObject* OpenInfoBox(const InfoBoxSpec& spec);
    // The player's answer to the question about a silent server.
    void OnLateServerAnswer(bool leave);
    // The top of the table's middle row, where the auto-play indicator, the wait animations and
    // the match captions stand (a box above it leaves them in view).
    int TableMiddleTop();
    CanvasObject* Part(int id);
    // A button that sends code to this object, with the hover and press sounds.
    ButtonObject* MakeFrameButton(const char* image, std::int32_t code);
    void PlaceFrameButtons();
    void DrawTitle();
    // A left or right border: the image stretched over the view's height.
    void DrawSideBorder(int id, const char* image, int width, bool right);
    void MakeDetailBox(bool fromServer);
    void DrawDetailBackground();
    void FadeDetailBox(double step, bool hideAtEnd);
    bool PanelShown();
    void CreateMatchWidgets();
    // The match screens' events; false for another code.
    bool OnMatchEvent(EventRecord* record);
    ImageTextObject* MakeImageText(const char* glyphs, const char* image);
    void PlaceMatchWidgets();
    // The wait animation shows the image, looped.
    void LoopWaitImage(const char* image);
    void ShowEndingBoard(const char* image);
    void PressMatchButton(int buttonId, int (CGameConnection::*send)());
    void AfterSignUpChange(const char* text);
    void ShowSignUpButton(const char* image, int feeGap);
    void OnMatchTick();
    void DisableForAWhile(int buttonId);
    void OpenMatchPage(bool award);
    CanvasObject* MakeResultDialog();
    void DrawResultText(const std::uint8_t* record);
    void PlaceResultButtons(CanvasObject* dialog, bool award);
    void ShowDimmingOverlay();
    void ShowLeaveRefused(const std::string& text);

    int mainGameId_ = 0;
    int subSystemId_ = 0;
    int topBarId_ = 0;
    int leftId_ = 0;
    int rightId_ = 0;
    int bottomId_ = 0;
    int titleId_ = 0;
    int closeId_ = 0;
    int fitId_ = 0;
    int minimiseId_ = 0;
    int settingsId_ = 0;
    int helpId_ = 0;
    int shopId_ = 0;
    int splitterId_ = 0;
    int detailBoxId_ = 0;
    int systemBoardId_ = 0;
    int autoPlayId_ = 0;
    int forceQuitBoxId_ = 0;
    // The open quit request box of each asking user, by user id.
    std::map<std::int32_t, int> quitRequestBoxIds_;
    int lateServerBoxId_ = 0; // the open question about a silent server
    int linkLostMarkId_ = 0;
    int matchQuitBoardId_ = 0;
    // The match widgets.
    int sequencerId_ = 0;
    int waitAnimationId_ = 0;
    int countdownId_ = 0;
    int signUpId_ = 0;
    int giveUpId_ = 0;
    int feeTextId_ = 0;
    int washoutCaptionId_ = 0;
    int tablesLeftId_ = 0;
    int matchAnimationId_ = 0;
    int resultDialogId_ = 0;
    int rankDigitsId_ = 0;
    int resultTextId_ = 0;
    int resultCloseId_ = 0;
    int awardButtonId_ = 0;
    int dimmingId_ = 0;
    std::uint64_t matchGroup_ = 0;
    std::uint64_t countdownTask_ = 0;
    std::array<std::uint8_t, kMatchResultKept> matchResult_{};

    int topHeight_ = kDefaultTopHeight;
    int leftWidth_ = kDefaultBorder;
    int rightWidth_ = kDefaultBorder;
    int bottomHeight_ = kDefaultBorder;
    bool fit_ = true;
    bool fullWorkArea_ = true;
    POINT windowOrigin_{100, 100};
    POINT dragOrigin_{-1, -1};
    std::uint64_t followTask_ = 0;
    int sidePanelWidth_ = 0;
    int sidePanelShownWidth_ = 0;

    std::int32_t detailUserId_ = -1;
    std::int32_t detailCharacterId_ = -1;
    bool detailPinned_ = false;

    CGameFrameWnd* window_ = nullptr;
    // The felt has not been drawn since the creation.
    bool feltDue_ = false;
};

// The rectangles of "MainGame" and "SubSystem" of the main window's root object; the root
// object's own rectangle when the child does not exist, an empty one without a root object.
RECT GetMainGameRect();
RECT GetSubSystemRect();
// GameFrame::GetCharacterImage of the main window's root object; empty without one.
std::string GetCharacterImagePath(int characterId, int sizeType);
