// CommWaitDlg: the communication wait dialog, a window of the communication thread. It receives the
// lobby's answers to signature requests (WM_COPYDATA type 14), which reach it while the
// user-interface thread waits for them, and keeps the model of the wait dialog the user sees: the
// status text, whether it is shown, and its hide timer.
//
// The window is published, so that the lobby (another process) can send to it; where no window can
// be published it is an ordinary one and the lobby's answers do not reach it.
//
// Communication thread.
#pragma once

#include <string>

#include "platform/Window.h"

class CommWaitDlg : public platform::Window {
public:
    static constexpr const char* kClassName = "MrvtCommWait";

    CommWaitDlg() = default;
    ~CommWaitDlg() override;

    // Creates the window, published where that can be done.
    bool CreateDialog();

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
};
