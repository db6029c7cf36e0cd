// CProxyConnectSocket: a blocking connect through a proxy. It runs the proxy socket's handshake on
// the calling thread, pumping that thread's messages while it waits, and answers once the tunnel
// stands, the handshake fails, a WM_QUIT arrives, or the one deadline of the whole connect (its name
// lookups included) passes.
// The caller then takes the handle over (CZekSocket::Attach). Lives on the calling thread.
#pragma once

#include <string>

#include "net/CProxySocket.h"
#include "platform/Event.h"

class CProxyConnectSocket : public CProxySocket {
public:
    CProxyConnectSocket() = default;

    // Connects to host:port through the proxy of `kind` (0 none, 1 SOCKS4, 2 SOCKS4A, 3 SOCKS5, 4
    // HTTP CONNECT) at proxyHost:proxyPort, with the user name (none or empty: no credentials) and
    // password, within timeoutSeconds. The last argument is not used. 1 when connected, else 0.
    [[nodiscard]] virtual int ConnectThroughProxy(const std::string& host, unsigned port, int kind,
                                                  const std::string& proxyHost, unsigned proxyPort, const char* user,
                                                  const char* password, int timeoutSeconds, int unused);

protected:
    // The second one (the first comes with the TCP connect) means the tunnel stands; without a
    // proxy the first one does.
    void OnSend(int error) override;
    void OnConnect(int error) override;
    void OnProxyFailed(int mode) override;
    void OnProxyListening(std::uint32_t address, std::uint16_t port) override;

private:
    platform::Event connected_{false};
    int writeCount_ = 0;
    bool failed_ = false;
};
