/*
 * Makes an asynchronous proxy connect look like one blocking call. The call sets up the proxy,
 * starts the connect and then alternates between the thread's messages and short waits on the
 * socket; the notification overrides only record what happened, and the loop reads those records
 * and decides. Other handlers of this thread can therefore run before the call returns.
 */
#include "net/CProxyConnectSocket.h"

#include <algorithm>

#include "platform/Clock.h"
#include "platform/MessageLoop.h"

namespace {

// How long one wait on the socket lasts before the thread's messages are looked at again.
constexpr platform::Millis kPumpSliceMs = 10;

} // namespace

int CProxyConnectSocket::ConnectThroughProxy(const std::string& host, unsigned port, int kind,
                                             const std::string& proxyHost, unsigned proxyPort, const char* user,
                                             const char* password, int timeoutSeconds, int unused)
{
    (void)unused;
    // One deadline for the whole connect, the name lookups included: messages arriving meanwhile do
    // not extend it.
    const platform::Millis deadline =
        platform::NowMs() + static_cast<platform::Millis>(std::max(timeoutSeconds, 0)) * 1000;
    bool configured = false;
    switch (kind) {
    case kProxyNone:
        SetProxyType(kProxyNone);
        configured = true;
        break;
    // The SOCKS4 request goes out with an empty user id, so user and password are ignored for
    // these two kinds.
    case kProxySocks4:
    case kProxySocks4a:
        configured = ConfigureProxy(kind, proxyHost, proxyPort);
        break;
    case kProxySocks5:
    case kProxyHttp:
        if (user != nullptr && user[0] != '\0') {
            configured = ConfigureProxyLogin(kind, proxyHost, proxyPort, user, password != nullptr ? password : "");
        } else {
            configured = ConfigureProxy(kind, proxyHost, proxyPort);
        }
        break;
    default:
        break;
    }
    if (!configured) {
        return 0;
    }
    Close();
    if (!Create()) {
        return 0;
    }
    // Cleared before the connect starts: a result left from an earlier call on this object would
    // otherwise end the wait at once.
    connected_.Reset();
    writeCount_ = 0;
    failed_ = false;
    if (!ConnectByName(host, port)) {
        Close();
        return 0;
    }
    while (true) {
        MSG msg{};
        while (PeekMessage(&msg, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                Close();
                return 0;
            }
            DispatchMessage(msg);
        }
        // Success is tested before failure and the deadline, so a tunnel that came up during the
        // last wait still counts when the time has just run out.
        if (connected_.IsSet()) {
            return 1;
        }
        if (failed_) {
            Close();
            return 0;
        }
        platform::Millis left = deadline - platform::NowMs();
        if (left <= 0) {
            Close();
            return 0;
        }
        PumpNotifications(static_cast<int>(std::min(left, kPumpSliceMs)));
    }
}

void CProxyConnectSocket::OnSend(int error)
{
    (void)error;
    ++writeCount_;
    // Through a proxy, the second call comes from CProxySocket::Complete when the handshake is
    // done.
    if (writeCount_ >= (ProxyKind() == kProxyNone ? 1 : 2)) {
        connected_.Set();
    }
}

void CProxyConnectSocket::OnConnect(int error)
{
    // The base sends the first handshake request here. On an error it only clears its state and
    // does not call OnProxyFailed, so the failure has to be recorded below.
    CProxySocket::OnConnect(error);
    // A proxy (or target) that cannot be reached ends the wait at once.
    if (error != 0) {
        failed_ = true;
    }
}

void CProxyConnectSocket::OnProxyFailed(int mode)
{
    (void)mode;
    failed_ = true;
}

void CProxyConnectSocket::OnProxyListening(std::uint32_t address, std::uint16_t port)
{
    (void)address;
    (void)port;
}
