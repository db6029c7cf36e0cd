// CGameFrameWnd: the client's one top-level window, the engine's host window with everything the
// platform client adds around it: its place over the desktop's work area, the end point of the
// lobby's WM_COPYDATA records and of the server messages the communication thread relays as
// WM_USER+1001, four timers (lobby watch, notice download, delayed close, network statistics),
// the room notices fetched on worker threads, the reactions to a lost connection and to a player
// who left, and WM_CLOSE, which applies the quit rules. Its root object is "GameFrame".
//
// A relayed server message belongs to the connection whose serial its envelope carries: one of an
// earlier connection is dropped; the library's closed and error statuses end the stay at the
// table; every other message is dispatched under the engine lock, and the dispatcher's after-step
// runs outside it. The two heap records of a relayed message are freed here on every path, also
// when the window is destroyed with the message still queued.
//
// Notice downloads run on threads the window owns: the window destroyed, they are told to stop
// and joined before their requests are freed.
//
// User-interface thread; the notice downloads on their own threads.
#pragma once

#include <atomic>
#include <list>
#include <memory>
#include <thread>

#include "engine/scene/CVelorinWnd.h"
#include "framework/core/CGameApp.h"
#include "framework/shell/NoticeDownload.h"

class GameFrame;
struct LobbyPlayerLeft;
struct ZekEnvelope;
struct ZekMessage;

// Posted by the window itself after accepted lobby start-up data, and by the game's start-up when
// it runs without a lobby: the root object starts.
constexpr UINT WM_GAMEFRAME_START = WM_APP + 1457;
// Posted by a page opener thread (CGameApp::OpenWebPage); wParam is its WebPageRequest.
constexpr UINT WM_WEB_THREAD_DONE = kWebPageDone;

// What WM_GETMINMAXINFO fills: the size a maximised window takes.
struct MINMAXINFO {
    POINT ptReserved{};
    POINT ptMaxSize{};
    POINT ptMaxPosition{};
    POINT ptMinTrackSize{};
    POINT ptMaxTrackSize{};
};

class CGameFrameWnd : public CVelorinWnd {
public:
    static constexpr UINT kTimerLobbyWatch = 1;
    static constexpr UINT kTimerNotice = 2;
    static constexpr UINT kTimerDelayedClose = 3;
    static constexpr UINT kTimerNetStats = 5;
    // The advert page's first navigation, kAdvertDelayMs after the frame's start: the engine's
    // next tick has shown the started frame by then, so that the window's first picture does not
    // wait for the web backend that the page's address check opens.
    static constexpr UINT kTimerAdvert = 6;
    static constexpr UINT kAdvertDelayMs = 20;
    static constexpr UINT kLobbyWatchMs = 1000;
    static constexpr UINT kDelayedCloseMs = 3000;
    static constexpr int kPlayerLeftSeconds = 3;
    static constexpr int kNetStatsSeconds = 60;
    // WS_POPUP | WS_CLIPCHILDREN | WS_MAXIMIZE | WS_SYSMENU | WS_MINIMIZEBOX.
    static constexpr DWORD kFrameStyle = 0x830A0000;
    // The class the window is published under, so that the lobby can send to it.
    static constexpr const char* kClassName = "GameFrameWnd";

    // The window's creation values, as PreCreateWindow may change them.
    struct CreateParams {
        DWORD style = 0;
        DWORD exStyle = 0;
        RECT rect{};
    };

    CGameFrameWnd();
    ~CGameFrameWnd() override;

    // Creates the window over the work area (PreCreateWindow), with double clicks and the arrow
    // cursor, published under kClassName.
    BOOL Create(const char* title, DWORD style, DWORD exStyle, const RECT& rect, platform::Window* parent) override;
    // The message boxes of the engine are installed, then the engine starts with root; a GameFrame
    // root learns its window.
    UINT StartEngine(std::unique_ptr<RectObject> root, std::unique_ptr<ResourceModule> resources) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Frees what a relayed server message or a page opener's request carried.
    void OnDroppedMessage(const MSG& msg) override;

    // --- Virtual operations, in slot order ---
    // The window's dialog bar; none here.
    virtual platform::Window* GetDialogBar() { return nullptr; }
    // Timer 5 with this period, replacing a running one.
    virtual void SetNetStatsTimer(int seconds);
    // The 60-second report of the round trips (request 201020), once the table is entered.
    virtual void StartNetStatsTimer();
    virtual void OnConnectionLost();
    virtual void OnPlayerLeft(const LobbyPlayerLeft& record);

    // The server has ended the table's game: the player-left message no longer closes the window.
    void ClearAutoClose() { autoClose_ = false; }
    bool IsAutoClose() const { return autoClose_; }
    // The leave steps have run after a confirmation: the next close destroys the window at once,
    // without asking the server and the lobby a second time.
    void NoteLeaveDone() { leaveDone_ = true; }
    // Ends the client now, as a confirmed close does but without waiting for the server or showing
    // a box (an end signal: nobody is there to answer one): the server and the lobby are told of
    // the leave, the communication thread stopped and the window destroyed.
    void EndNow();
    // The root object, when it is a GameFrame.
    GameFrame* GetGameFrame();
    // The timer ids set now (0: not running).
    UINT GetTimer(UINT id) const;
    // Notice requests the window holds: every one made stays until the window ends.
    std::size_t NoticeRequestCount() const { return notices_.size(); }
    // Notice downloads whose answer has not been handled yet.
    std::size_t NoticeDownloadsRunning() const;
    // Starts one more download of the room's notice (downloads may run side by side); its text
    // comes back to "SubSystem" as 80000072.
    void StartNoticeDownload();

protected:
    // After the defaults: the frame style, over the work area.
    virtual BOOL PreCreateWindow(CreateParams& params);
    int OnCreate();
    void OnGetMinMaxInfo(MINMAXINFO* info);
    void OnCopyData(const COPYDATASTRUCT* data);
    void OnTimer(UINT id);
    void OnDestroy();
    // The quit rules, then the leave steps.
    void OnClose();
    LRESULT OnGameFrameStart();
    void OnNoticeDownloaded(NoticeRequest* request);
    void OnWebThreadDone(WebPageRequest* request);
    // Takes over both records.
    void OnSocketEvent(ZekEnvelope* envelope, ZekMessage* message);

private:
    struct NoticeDownload {
        std::unique_ptr<NoticeRequest> request;
        std::thread thread;
        bool handled = false; // its WM_NOTICE_DOWNLOADED has come
    };

    void SetFrameTimer(UINT id, UINT elapseMs);
    void KillFrameTimer(UINT id);
    void OnStartupRecord(const std::uint8_t* record, std::size_t length);
    void OnLookerOnRecord(const std::uint8_t* record, std::size_t length);
    void OnPlayerLeftRecord(const std::uint8_t* record, std::size_t length);
    void OnDetailRecord(const std::uint8_t* record, std::size_t length);
    // The leave steps: the leave request, the lobby told, the communication thread stopped and the
    // window destroyed; false when the server refused (its text is shown).
    bool Leave();
    // The steps after the server's leave: the lobby told, the communication thread stopped and the
    // window destroyed.
    void EndAfterLeave();
    void StopNoticeDownloads();
    // The side panel's advert bar opens the room's advert page.
    void NavigateAdvert();

    UINT lobbyWatchTimer_ = 0;
    UINT noticeTimer_ = 0;
    UINT delayedCloseTimer_ = 0;
    UINT netStatsTimer_ = 0;
    UINT advertTimer_ = 0;
    bool autoClose_ = true;
    bool leaveDone_ = false;
    std::list<NoticeDownload> notices_;
    std::atomic<bool> stopDownloads_{false};
};
