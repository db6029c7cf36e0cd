// CProxySocket: an asynchronous socket that reaches its target through a SOCKS4, SOCKS4A, SOCKS5
// (optionally with user name and password) or HTTP/1.1 CONNECT (optionally with Basic
// authorization) proxy. The handshake runs in the socket's own notifications:
//
//   mode 0 idle; ConnectByName / ConnectToAddress start mode 1 (connect), ListenThroughProxy mode 2
//   (bind). OnConnect sends the first request (step 1). Each complete reply moves the step on:
//   SOCKS5 1 -> 2 (credentials) -> 3 (connect reply), or 1 -> 3; bind goes on to 4. A completed
//   connect handshake returns to mode 0 and calls OnSend(0); a failed one closes the socket and
//   calls OnProxyFailed. Until the handshake is done, Send and Receive refuse with WSAEWOULDBLOCK.
//
// Replies of fixed layout are read exactly to their length and the HTTP answer one byte at a time,
// so nothing after the handshake is taken from the stream. Lives on the thread that created it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/AsyncSocket.h"

constexpr int kProxyNone = 0;
constexpr int kProxySocks4 = 1;
constexpr int kProxySocks4a = 2;
constexpr int kProxySocks5 = 3;
constexpr int kProxyHttp = 4;

class CProxySocket : public platform::AsyncSocket {
public:
    CProxySocket() = default;
    ~CProxySocket() override;

    // Forgets the handshake state, then closes.
    void Close() override;
    // Both refuse with WSAEWOULDBLOCK and touch no data while a proxy operation is under way.
    int Receive(void* buffer, int length) override;
    int Send(const void* buffer, int length) override;

    // Connects to an IPv4 address (host byte order), through the proxy when one is set.
    [[nodiscard]] virtual bool ConnectToAddress(platform::Ipv4Endpoint to);
    // Connects to a host name or dotted address. With SOCKS4A, SOCKS5 and HTTP a name that does not
    // resolve here is handed to the proxy; with SOCKS4 it fails with WSAEINVAL.
    [[nodiscard]] virtual bool ConnectByName(const std::string& host, unsigned port);
    // With a proxy set, gives this socket's connection (the one the proxy accepted) to `socket`;
    // without, a plain accept.
    [[nodiscard]] virtual bool AcceptProxied(CProxySocket& socket);
    // Asks a SOCKS proxy to accept one connection from `expectedPeer`.
    [[nodiscard]] virtual bool ListenThroughProxy(platform::Ipv4Endpoint expectedPeer);
    // Listens on the socket itself, backlog 5.
    [[nodiscard]] virtual bool ListenLocal();
    // After a failed handshake, once the socket is closed; `mode` is the one that was under way.
    virtual void OnProxyFailed(int mode) = 0;
    // A SOCKS proxy listens for the caller at this address and port (host byte order).
    virtual void OnProxyListening(std::uint32_t address, std::uint16_t port) = 0;

    // Sets the kind only.
    void SetProxyType(int kind);
    // Kind, proxy host and port, no credentials. False for a host over 255 bytes.
    [[nodiscard]] bool ConfigureProxy(int kind, const std::string& proxyHost, unsigned proxyPort);
    // Kind, proxy host and port with credentials; an empty user name means none. False for a
    // host, user name or password over 255 bytes.
    [[nodiscard]] bool ConfigureProxyLogin(int kind, const std::string& proxyHost, unsigned proxyPort,
                                           const std::string& user, const std::string& password);

    int ProxyKind() const { return kind_; }
    int Mode() const { return mode_; }
    int Step() const { return step_; }

protected:
    void OnReceive(int error) override;
    void OnConnect(int error) override;

private:
    [[nodiscard]] bool StartProxyConnect();
    [[nodiscard]] bool SendAllNow(const std::vector<std::uint8_t>& bytes);
    // Moves to the next handshake step, waiting for expect bytes after sending bytes; fails the handshake when the send
    // fails.
    [[nodiscard]] bool SendStep(int step, std::size_t expect, const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> Socks4Request() const;
    std::vector<std::uint8_t> Socks5Greeting() const;
    std::vector<std::uint8_t> Socks5Credentials() const;
    std::vector<std::uint8_t> Socks5Request() const;
    std::vector<std::uint8_t> HttpRequest() const;
    std::string TargetHostText() const;
    // Reads towards expected_ bytes; true once they are all in. False with *failed for a dead stream.
    bool Collect(bool* failed);
    void Expect(std::size_t length);
    void OnSocks4Reply();
    void OnSocks5Reply();
    void OnHttpData();
    void Complete();
    void Fail();
    void ResetHandshake();

    std::string targetHost_;
    std::vector<std::uint8_t> receive_;
    std::size_t expected_ = 0;
    std::size_t received_ = 0;
    std::string httpResponse_;
    int step_ = 0;
    int mode_ = 0;
    std::uint16_t targetPort_ = 0;
    std::uint32_t targetAddress_ = 0;
    int kind_ = kProxyNone;
    std::string proxyHost_;
    std::uint16_t proxyPort_ = 0;
    std::string user_;
    std::string password_;
    bool useCredentials_ = false;
};
