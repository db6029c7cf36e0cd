// CMainFrame: the game's main window, the framework's frame window with the dialog bar the game
// adds. The bar is the client's one dialog window: it holds a single push button and takes no room
// on the screen; the window is not made without it.
//
// User-interface thread.
#pragma once

#include "framework/frame/CGameFrameWnd.h"
#include "platform/Window.h"

class CMainFrame : public CGameFrameWnd {
public:
    // The bar's dialog template and control id, and its one button.
    static constexpr int kDialogBarId = 141;
    static constexpr int kTopButtonId = 1046;
    // Top bar with a bottom border, tool tips and fly-by help.
    static constexpr DWORD kDialogBarStyle = 0x2830;

    CMainFrame() = default;
    ~CMainFrame() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The dialog bar while the window exists.
    platform::Window* GetDialogBar() override;

protected:
    // The frame window's creation, then the dialog bar; -1 when either fails.
    int OnCreate();

private:
    class DialogBar : public platform::Window {
    public:
        ~DialogBar() override { Destroy(); }
    };

    DialogBar dialogBar_;
};
