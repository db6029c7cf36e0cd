#include "framework/core/CommWaitDlg.h"

#include "framework/core/CGameApp.h"
#include "framework/core/LobbyMessages.h"
#include "net/ZekLog.h"

CommWaitDlg::~CommWaitDlg()
{
    Destroy();
}

bool CommWaitDlg::CreateDialog()
{
    std::string error;
    if (CreatePublished(kClassName, &error)) {
        return true;
    }
    ZekLog("the wait dialog is not published (%s); the lobby's signatures cannot reach it", error.c_str());
    return Create();
}

LRESULT CommWaitDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data != nullptr && data->dwData == kLobbySignReply) {
            if (CGameApp* app = GetApp()) {
                app->OnLobbySignReply(*data);
            }
        }
        return 1;
    }
    return Window::WindowProc(message, wParam, lParam);
}
