// CommWaitDlg: the communication wait dialog's window and model on the communication thread. It
// receives the lobby's answers to signature requests (WM_COPYDATA type 14), which reach it while
// the user-interface thread waits for them, and keeps what the dialog shows: the status text,
// whether it is shown, its hide timer, the skin's background bitmap and the wait bar with its
// timer. After every change it publishes the picture to the WaitDialogState, from which the
// user-interface thread draws the dialog (SDL's windows belong to that thread).
//
// The window is published, so that the lobby (another process) can send to it; where no window can
// be published it is an ordinary one and the lobby's answers do not reach it.
//
// Communication thread.
#pragma once

#include <memory>
#include <string>

#include "framework/core/WaitBar.h"
#include "framework/core/WaitDialogState.h"
#include "platform/Window.h"

class CommWaitDlg : public platform::Window {
public:
    static constexpr const char* kClassName = "MrvtCommWait";
    // Sent to itself at creation with a heap copy (new[]) of the skin ini's path.
    static constexpr UINT kLoadSkin = WM_APP + 1460;
    static constexpr UINT kHideTimerId = 100;
    static constexpr UINT kBarPeriodMs = 200;

    // state: where the pictures go (may be null: nothing is drawn).
    explicit CommWaitDlg(std::shared_ptr<WaitDialogState> state = nullptr);
    ~CommWaitDlg() override;

    // Creates the window, published where that can be done, and loads the skin named by the ini
    // path (empty: none).
    bool CreateDialog(const std::string& skinIniPath = std::string());
    // Shows the text; with seconds above 0 the dialog hides itself after that time, otherwise it
    // stays until hidden (an earlier show's hide timer no longer applies).
    void ShowText(const std::string& text, int seconds);
    void Hide();

    bool IsShown() const { return shown_; }
    const std::string& GetText() const { return text_; }
    const WaitBar& GetWaitBar() const { return bar_; }
    bool HasBackground() const { return background_ != nullptr; }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnDroppedMessage(const MSG& msg) override;

private:
    // The skin ini's "CommDlgBK" bitmap (in the ini's folder) and the wait bar's colours.
    void LoadSkin(const std::string& skinIniPath);
    void Publish();
    void KillHideTimer();

    std::shared_ptr<WaitDialogState> state_;
    WaitBar bar_;
    std::string text_;
    bool shown_ = false;
    UINT hideTimer_ = 0; // kHideTimerId while running
    std::shared_ptr<const WaitDialogPicture::Bitmap> background_;
    std::string skinIniPath_;
};
