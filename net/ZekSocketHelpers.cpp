/*
 * Builds peer keys, resolves endpoints and tests connections for the socket code, treating a null
 * host as an empty one throughout.
 */
#include "net/ZekSocketHelpers.h"

namespace {

constexpr std::size_t kMaxHostChars = 127;

std::string HostText(const char* host)
{
    return host != nullptr ? std::string(host) : std::string();
}

} // namespace

std::string MakePeerKey(const char* host, unsigned port)
{
    // A null host with port 80 gives ":80".
    return HostText(host) + ":" + std::to_string(port);
}

int RegisterSocketWindowClass()
{
    return 1;
}
void UnregisterSocketWindowClass() {}

int ResolveHostPort(const char* host, unsigned port, platform::Ipv4Endpoint* address)
{
    std::string text = HostText(host);
    // Checked before anything is written, so refused arguments leave *address untouched. Port
    // 65536 must stop here, since the 16-bit cast below would turn it into 0.
    if (text.size() > kMaxHostChars || port > 0xFFFF) {
        platform::SetSocketLastError(platform::WSAEINVAL);
        return 0;
    }
    address->port = static_cast<std::uint16_t>(port);
    if (text.empty()) {
        address->address = 0;
        return 1;
    }
    return platform::ResolveIpv4(text, &address->address) ? 1 : 0;
}

int GetSocketConnectTime(platform::SocketHandle socket)
{
    if (socket == platform::kInvalidSocket || !platform::IsSocketConnectedNow(socket)) {
        return -1;
    }
    return 1;
}

// Relies on -1 being the one result of GetSocketConnectTime that means not connected.
bool IsSocketConnected(platform::SocketHandle socket)
{
    return GetSocketConnectTime(socket) != -1;
}
