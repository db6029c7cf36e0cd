// A TCP socket with notifications, in the shape of MFC's CAsyncSocket: non-blocking calls that
// answer WSAEWOULDBLOCK, and virtual OnConnect / OnSend / OnReceive / OnAccept / OnClose handlers.
// Where the original delivered the notifications through the thread's window messages, here the
// owner thread calls PumpNotifications, which waits on the socket and calls the handlers on that
// thread: OnConnect then OnSend when a connect completes, OnSend again only after a send would
// have blocked, OnReceive while data is there, OnClose once at the end of the stream or on an error.
// Lives on the thread that created it.
//
// Backend: platform/posix/AsyncSocket.cpp, over the calls of platform/TcpSocket.h.
#pragma once

#include "platform/TcpSocket.h"

namespace platform {

class AsyncSocket {
public:
    AsyncSocket() = default;
    virtual ~AsyncSocket(); // closes the socket
    AsyncSocket(const AsyncSocket&) = delete;
    AsyncSocket& operator=(const AsyncSocket&) = delete;

    // A new socket for all notifications. False when one is open already or the system refuses.
    [[nodiscard]] bool Create();
    // Starts a connect: true when connected or under way (the last error is then WSAEWOULDBLOCK);
    // OnConnect reports the outcome.
    [[nodiscard]] virtual bool Connect(Ipv4Endpoint to);
    // Bytes read, 0 at the end of the stream, -1 on error (SocketLastError).
    virtual int Receive(void* buffer, int length);
    // Bytes sent, -1 on error (SocketLastError); WSAEWOULDBLOCK asks for a later OnSend.
    virtual int Send(const void* buffer, int length);
    virtual void Close();
    [[nodiscard]] virtual bool Bind(Ipv4Endpoint at);
    [[nodiscard]] virtual bool Listen(int backlog = 5);
    // Takes a waiting connection into `into` (which must not be open). False with WSAEWOULDBLOCK
    // when none waits.
    [[nodiscard]] virtual bool Accept(AsyncSocket& into);

    [[nodiscard]] bool GetPeerName(Ipv4Endpoint* at) const;
    [[nodiscard]] bool GetSockName(Ipv4Endpoint* at) const;
    SocketHandle Handle() const { return socket_; }
    // Gives the descriptor away: this object no longer closes it.
    SocketHandle Detach();
    // Takes over a connected descriptor (closing any it held).
    void Attach(SocketHandle socket);

    // Waits up to timeoutMs for the socket and delivers what happened to the handlers. True when
    // a handler was called.
    bool PumpNotifications(int timeoutMs);

protected:
    virtual void OnReceive(int error) { (void)error; }
    virtual void OnSend(int error) { (void)error; }
    virtual void OnOutOfBandData(int error) { (void)error; }
    virtual void OnAccept(int error) { (void)error; }
    virtual void OnConnect(int error) { (void)error; }
    virtual void OnClose(int error) { (void)error; }

private:
    void Forget();
    bool PeekEndOfStream() const;

    SocketHandle socket_ = kInvalidSocket;
    bool connecting_ = false;
    bool listening_ = false;
    bool wantWrite_ = false;
    bool closeReported_ = false;
    SocketPoller poller_;
};

} // namespace platform
