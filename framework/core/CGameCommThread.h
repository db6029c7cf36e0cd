// CGameCommThread: the thread beside the user-interface thread that relays the network library's
// pushed messages to the frame window, in the order they arrive. Until the frame window's handle is
// known (WM_APP+1357), and when that window is gone, a message is freed and lost. WM_APP+1358 ends
// the thread. WM_APP+1360 carries a status text for the wait dialog, whose window and model this
// thread owns (the user-interface thread draws the pictures it publishes).
//
// Own thread: the handlers below run on it; Start and Stop run on the user-interface thread.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "platform/MessageThread.h"
#include "platform/WinMessages.h"

class CommWaitDlg;
class WaitDialogState;

constexpr UINT kCommFrameWindow = WM_APP + 1357; // wParam: the frame window's handle
constexpr UINT kCommStop = WM_APP + 1358;
constexpr UINT kCommStatusText = WM_APP + 1360; // wParam: a heap text (new[]) or 0; lParam: seconds

class CGameCommThread : public platform::MessageThread {
public:
    // state: where the wait dialog publishes its pictures (null: nowhere); skinIniPath: the skin ini
    // the dialog reads its bitmap and colours from (empty: the plain look).
    explicit CGameCommThread(std::shared_ptr<WaitDialogState> state = nullptr, std::string skinIniPath = {});
    ~CGameCommThread() override;

    // Posts a heap copy of the text (show) or the hide request. False when the thread is not running.
    bool PostStatusText(const std::string& text, bool show, int seconds);
    // Asks the thread to end and waits up to timeoutMs; true when it ended. It is never killed: a
    // later Stop or the destructor waits again.
    bool StopWithin(DWORD timeoutMs);
    // The wait dialog's window (the lobby sends its signature answers there), or 0.
    HWND GetWaitDialogWindow() const { return waitDialogWindow_.load(); }

protected:
    bool InitInstance() override;
    int ExitInstance() override;
    void OnThreadMessage(const MSG& msg) override;
    void OnDroppedThreadMessage(const MSG& msg) override;

private:
    static void FreeRelayed(const MSG& msg);
    // A status text to show for seconds (0: until hidden), or show false to hide.
    void OnStatusText(const std::string& text, bool show, int seconds);

    std::shared_ptr<WaitDialogState> state_;
    std::string skinIniPath_; // read once, before the thread starts
    HWND frameWindow_ = 0;
    std::unique_ptr<CommWaitDlg> waitDialog_;
    std::atomic<HWND> waitDialogWindow_{0};
};
