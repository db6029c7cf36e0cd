/*
 * Ties the dialog bar's life to the frame window's: it is made after the framework's own creation
 * step has succeeded and destroyed before the framework handles the window's end.
 */
#include "game/CMainFrame.h"

#include "net/ZekLog.h"

CMainFrame::~CMainFrame()
{
    dialogBar_.Destroy();
    Destroy();
}

LRESULT CMainFrame::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE) {
        return OnCreate();
    }
    if (message == WM_DESTROY) {
        dialogBar_.Destroy();
    }
    return CGameFrameWnd::WindowProc(message, wParam, lParam);
}

int CMainFrame::OnCreate()
{
    if (CGameFrameWnd::WindowProc(WM_CREATE, 0, 0) == -1) {
        return -1;
    }
    // The Exists test keeps a bar already made from being created twice.
    if (!dialogBar_.Exists() && !dialogBar_.Create()) {
        ZekLog("the main window's dialog bar %d cannot be made", kDialogBarId);
        return -1;
    }
    return 0;
}

platform::Window* CMainFrame::GetDialogBar()
{
    return dialogBar_.Exists() ? &dialogBar_ : nullptr;
}
