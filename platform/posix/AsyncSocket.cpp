/*
 * Turns socket readiness into callbacks. Connect, Listen and Send leave flags behind, and
 * PumpNotifications reads them to choose what to poll for and which callback to run, so the owner
 * has to keep calling it. The flags describe the current handle only, which is why Forget clears
 * them whenever the handle is replaced or given up.
 */
#include "platform/AsyncSocket.h"

#include <cerrno>

#include <sys/socket.h>

namespace platform {

AsyncSocket::~AsyncSocket()
{
    AsyncSocket::Close();
}

bool AsyncSocket::Create()
{
    if (socket_ != kInvalidSocket) {
        SetSocketLastError(WSAEINVAL);
        return false;
    }
    socket_ = CreateTcpSocket();
    Forget();
    return socket_ != kInvalidSocket;
}

bool AsyncSocket::Connect(Ipv4Endpoint to)
{
    if (socket_ == kInvalidSocket) {
        SetSocketLastError(WSAENOTSOCK);
        return false;
    }
    int result = StartConnect(socket_, to);
    if (result != 0 && result != WSAEWOULDBLOCK) {
        return false;
    }
    // Even a connect that completed at once is reported through OnConnect, as the original did.
    connecting_ = true;
    // The last error says "pending" although the call returns true; the outcome comes later
    // through OnConnect.
    SetSocketLastError(WSAEWOULDBLOCK);
    return true;
}

int AsyncSocket::Receive(void* buffer, int length)
{
    if (socket_ == kInvalidSocket || length < 0) {
        SetSocketLastError(WSAENOTSOCK);
        return -1;
    }
    return static_cast<int>(platform::Receive(socket_, buffer, static_cast<std::size_t>(length)));
}

int AsyncSocket::Send(const void* buffer, int length)
{
    if (socket_ == kInvalidSocket || length < 0) {
        SetSocketLastError(WSAENOTSOCK);
        return -1;
    }
    long n = platform::Send(socket_, buffer, static_cast<std::size_t>(length));
    // Only a refused send asks for an OnSend. A short send does not, so the caller must go on
    // sending the rest itself.
    if (n < 0 && SocketLastError() == WSAEWOULDBLOCK) {
        wantWrite_ = true;
    }
    return static_cast<int>(n);
}

void AsyncSocket::Close()
{
    CloseSocket(socket_);
    socket_ = kInvalidSocket;
    Forget();
}

bool AsyncSocket::Bind(Ipv4Endpoint at)
{
    return socket_ != kInvalidSocket && BindSocket(socket_, at);
}

bool AsyncSocket::Listen(int backlog)
{
    if (socket_ == kInvalidSocket || !ListenSocket(socket_, backlog)) {
        return false;
    }
    listening_ = true;
    return true;
}

bool AsyncSocket::Accept(AsyncSocket& into)
{
    // The target must be empty, or its open handle would be overwritten and lost.
    if (socket_ == kInvalidSocket || into.socket_ != kInvalidSocket) {
        SetSocketLastError(WSAEINVAL);
        return false;
    }
    SocketHandle accepted = AcceptSocket(socket_, nullptr);
    if (accepted == kInvalidSocket) {
        return false;
    }
    into.socket_ = accepted;
    into.Forget();
    return true;
}

bool AsyncSocket::GetPeerName(Ipv4Endpoint* at) const
{
    return PeerEndpoint(socket_, at);
}
bool AsyncSocket::GetSockName(Ipv4Endpoint* at) const
{
    return LocalEndpoint(socket_, at);
}

// Ownership passes to the caller: with the handle forgotten here, the destructor no longer closes
// it.
SocketHandle AsyncSocket::Detach()
{
    SocketHandle socket = socket_;
    socket_ = kInvalidSocket;
    Forget();
    return socket;
}

void AsyncSocket::Attach(SocketHandle socket)
{
    // Closes the old handle and clears the flags, so the new one is treated as neither connecting
    // nor listening.
    Close();
    socket_ = socket;
}

void AsyncSocket::Forget()
{
    connecting_ = false;
    listening_ = false;
    wantWrite_ = false;
    closeReported_ = false;
}

bool AsyncSocket::PeekEndOfStream() const
{
    char byte = 0;
    // Peeking leaves the byte for the real Receive. Zero means the peer has finished sending; an
    // error gives -1, so OnReceive runs and its Receive can meet that error.
    ssize_t n = ::recv(socket_, &byte, 1, MSG_PEEK | MSG_DONTWAIT);
    return n == 0;
}

bool AsyncSocket::PumpNotifications(int timeoutMs)
{
    // After OnClose has been reported, no further callback comes for this handle.
    if (socket_ == kInvalidSocket || closeReported_) {
        poller_.Wait(kInvalidSocket, false, false, timeoutMs);
        return false;
    }
    // A pending connect shows its end by becoming writable, so reading is not watched until then.
    bool wantRead = !connecting_;
    bool wantWrite = connecting_ || wantWrite_;
    PollResult r = poller_.Wait(socket_, wantRead, wantWrite, timeoutMs);
    if (r.failed) {
        return false;
    }
    bool delivered = false;
    if (connecting_ && (r.writable || r.error || r.hangup)) {
        // Cleared before the callback, so that a new Connect begun inside OnConnect keeps its own
        // flag.
        connecting_ = false;
        int error = ConnectResult(socket_);
        OnConnect(error);
        // OnConnect may have closed the socket, so it is tested again before OnSend announces that
        // writing can start.
        if (error == 0 && socket_ != kInvalidSocket) {
            OnSend(0);
        }
        return true;
    }
    // An error with data still readable goes on to the read branch, so the data can be fetched
    // first.
    if (r.error && !r.readable) {
        closeReported_ = true;
        OnClose(PendingError(socket_));
        return true;
    }
    if (r.readable) {
        delivered = true;
        if (listening_) {
            OnAccept(0);
        } else if (PeekEndOfStream()) {
            closeReported_ = true;
            OnClose(0);
            return true;
        } else {
            OnReceive(0);
        }
    }
    // The read callback may have closed the socket. The flag is cleared before OnSend so that a
    // Send refused inside it can set it again.
    if (socket_ != kInvalidSocket && r.writable && wantWrite_) {
        wantWrite_ = false;
        delivered = true;
        OnSend(0);
    }
    return delivered;
}

} // namespace platform
