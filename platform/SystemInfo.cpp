/*
 * Asks the kernel for random bytes and for the adapters' link-layer addresses, keeping no state
 * between calls.
 */
#include "platform/SystemInfo.h"

#include <netpacket/packet.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/random.h>
#include <sys/socket.h>

namespace platform {

bool RandomBytes(std::span<std::uint8_t> out)
{
    while (!out.empty()) {
        const ssize_t n = getrandom(out.data(), out.size(), 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        // getrandom may give fewer bytes than asked: with 300 wanted and 256 given, the next turn
        // asks for the other 44.
        out = out.subspan(static_cast<std::size_t>(n));
    }
    return true;
}

std::vector<HardwareAddress> AdapterHardwareAddresses()
{
    std::vector<HardwareAddress> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) {
        // A failed listing looks to the caller like a machine without adapters.
        return addresses;
    }
    for (const ifaddrs* entry = list; entry != nullptr; entry = entry->ifa_next) {
        // An adapter can be listed once per address family; the AF_PACKET entry carries the
        // hardware address. ifa_addr may be null, so that is tested first.
        if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_PACKET ||
            (entry->ifa_flags & IFF_LOOPBACK) != 0) {
            continue;
        }
        sockaddr_ll link{};
        std::memcpy(&link, entry->ifa_addr, sizeof link);
        if (link.sll_halen != 6) {
            continue;
        }
        HardwareAddress address{};
        std::copy_n(link.sll_addr, address.size(), address.begin());
        const bool allZero = std::all_of(address.begin(), address.end(), [](std::uint8_t b) { return b == 0; });
        if (!allZero) {
            addresses.push_back(address);
        }
    }
    freeifaddrs(list);
    return addresses;
}

} // namespace platform
