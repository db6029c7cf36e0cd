/*
 * Relays server messages to the frame window and runs the wait dialog on a message-loop thread of
 * its own. Work arrives as posted thread messages, some carrying heap pointers: the poster owns
 * such data until the post succeeds, then OnThreadMessage, or OnDroppedThreadMessage if the
 * message is not handled. InitInstance creates the dialog that status texts need and ExitInstance
 * destroys it. The frame window's handle must arrive before the first message that is to be
 * relayed.
 */
#include "framework/core/CGameCommThread.h"

#include <cstring>
#include <memory>
#include <utility>

#include "framework/core/CommWaitDlg.h"
#include "net/ZekEnvelope.h"
#include "net/ZekLog.h"
#include "net/ZekMessage.h"
#include "platform/MessageLoop.h"

CGameCommThread::CGameCommThread(std::shared_ptr<WaitDialogState> state, std::string skinIniPath)
    : platform::MessageThread("CGameCommThread"), state_(std::move(state)), skinIniPath_(std::move(skinIniPath))
{
}

CGameCommThread::~CGameCommThread()
{
    // The thread must end while this class still exists: in the base destructor its overrides and
    // members would already be gone.
    Stop();
}

bool CGameCommThread::InitInstance()
{
    waitDialog_ = std::make_unique<CommWaitDlg>(state_);
    if (!waitDialog_->CreateDialog(skinIniPath_)) {
        waitDialog_.reset();
        return false;
    }
    waitDialogWindow_ = waitDialog_->GetSafeHwnd();
    return true;
}

int CGameCommThread::ExitInstance()
{
    waitDialogWindow_ = 0;
    waitDialog_.reset();
    return 0;
}

bool CGameCommThread::PostStatusText(const std::string& text, bool show, int seconds)
{
    if (!Running()) {
        return false;
    }
    char* copy = nullptr;
    if (show) {
        copy = new char[text.size() + 1];
        std::memcpy(copy, text.c_str(), text.size() + 1);
    }
    // A null pointer means hide, so an empty text still gets a one-byte copy and is shown. After a
    // failed post the copy is still owned here.
    if (!PostThreadMessage(ThreadId(), kCommStatusText, reinterpret_cast<WPARAM>(copy), seconds)) {
        delete[] copy;
        return false;
    }
    return true;
}

bool CGameCommThread::StopWithin(DWORD timeoutMs)
{
    if (Running()) {
        // Posted rather than forced, so messages queued earlier are handled first.
        PostThreadMessage(ThreadId(), kCommStop, 0, 0);
    }
    return Stop(timeoutMs);
}

void CGameCommThread::OnThreadMessage(const MSG& msg)
{
    switch (msg.message) {
    case kCommFrameWindow:
        frameWindow_ = static_cast<HWND>(msg.wParam);
        break;
    case kCommStop:
        PostQuitMessage(0);
        break;
    case kZekNotifyMessage:
        // The frame window owns both records once the post succeeds. The post looks the window up
        // itself; whether it is still there is asked only when the post fails.
        if (frameWindow_ == 0 || !PostMessage(frameWindow_, kZekNotifyMessage, msg.wParam, msg.lParam)) {
            if (frameWindow_ != 0 && IsWindow(frameWindow_)) {
                ZekLog("the frame window's queue is full: a server message is dropped");
            }
            FreeRelayed(msg);
        }
        break;
    case kCommStatusText: {
        std::unique_ptr<char[]> text(reinterpret_cast<char*>(msg.wParam));
        OnStatusText(text ? std::string(text.get()) : std::string(), text != nullptr, static_cast<int>(msg.lParam));
        break;
    }
    default:
        break;
    }
}

void CGameCommThread::OnDroppedThreadMessage(const MSG& msg)
{
    if (msg.message == kZekNotifyMessage) {
        FreeRelayed(msg);
    } else if (msg.message == kCommStatusText) {
        delete[] reinterpret_cast<char*>(msg.wParam);
    }
}

void CGameCommThread::OnStatusText(const std::string& text, bool show, int seconds)
{
    if (!waitDialog_) {
        return;
    }
    if (show) {
        waitDialog_->ShowText(text, seconds);
    } else {
        waitDialog_->Hide();
    }
}

void CGameCommThread::FreeRelayed(const MSG& msg)
{
    std::unique_ptr<ZekEnvelope> envelope(reinterpret_cast<ZekEnvelope*>(msg.wParam));
    std::unique_ptr<ZekMessage> message(reinterpret_cast<ZekMessage*>(msg.lParam));
    // The body goes first, while the message that points to it still exists; both records are
    // deleted on return.
    ZekMessage::FreeBody(message.get());
}
