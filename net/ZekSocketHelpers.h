// The socket library's free helpers: the peer key, host and port resolution, the connected check,
// and the window-class calls the application makes at start-up and exit. No shared state; any thread.
#pragma once

#include <string>

#include "platform/TcpSocket.h"

// The peer key: "%s:%d" of the host text (empty for none) and the port.
std::string MakePeerKey(const char* host, unsigned port);
// Kept for the application's start-up and exit: the network threads need no window class here.
int RegisterSocketWindowClass();
void UnregisterSocketWindowClass();
// An empty host (any case) gives the any-address, a dotted address converts, any other host is
// looked up. 0 (last error WSAEINVAL) when the lookup fails or the host is over 127 characters.
[[nodiscard]] int ResolveHostPort(const char* host, unsigned port, platform::Ipv4Endpoint* address);
// -1 for an invalid or unconnected socket; otherwise 1: the system does not tell how long a
// socket has been connected.
int GetSocketConnectTime(platform::SocketHandle socket);
bool IsSocketConnected(platform::SocketHandle socket);
