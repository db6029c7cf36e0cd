/*
 * Checks the random bytes and the network hardware addresses that the platform layer takes from
 * the system. Random output has no expected value, so the tests look for an unfilled tail and for
 * a repeated result. The addresses are compared with a second list, read here from sysfs.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/SystemInfo.h"
#include "tests/support/TestNeeds.h"

namespace {

TEST(SystemInfoTest, RandomBytesFillTheWholeBuffer)
{
    // A buffer well above what one read of the source hands out, checked at its far end too.
    std::vector<std::uint8_t> big(1 << 20, 0);
    ASSERT_TRUE(platform::RandomBytes(big));
    // Bytes left unwritten would still be zero from the vector's start value; 4096 random bytes
    // that are all zero will not occur in practice.
    const auto tail = std::span(big).last(4096);
    EXPECT_FALSE(std::all_of(tail.begin(), tail.end(), [](std::uint8_t b) { return b == 0; }));

    std::array<std::uint8_t, 16> a{};
    std::array<std::uint8_t, 16> b{};
    ASSERT_TRUE(platform::RandomBytes(a));
    ASSERT_TRUE(platform::RandomBytes(b));
    EXPECT_NE(a, b);
    EXPECT_TRUE(platform::RandomBytes(std::span<std::uint8_t>()));
}

// The system's own list of interfaces, read another way: every 6-byte address of an interface that
// is not loopback and not all zeros.
std::vector<platform::HardwareAddress> AddressesFromSys()
{
    std::vector<platform::HardwareAddress> addresses;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/net", ec)) {
        std::ifstream flagsFile(entry.path() / "flags");
        unsigned flags = 0;
        flagsFile >> std::hex >> flags;
        // Bit 0x8 is the loopback flag in Linux interface flags.
        if ((flags & 0x8) != 0) {
            continue;
        }
        std::ifstream addressFile(entry.path() / "address");
        std::string text;
        addressFile >> text;
        platform::HardwareAddress address{};
        unsigned v[6] = {};
        // Six two-digit groups and five colons make 17 characters. The length test drops longer
        // addresses, whose first six bytes sscanf would accept.
        if (std::sscanf(text.c_str(), "%x:%x:%x:%x:%x:%x", &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 6 ||
            text.size() != 17) {
            continue;
        }
        std::copy(std::begin(v), std::end(v), address.begin());
        if (address != platform::HardwareAddress{}) {
            addresses.push_back(address);
        }
    }
    return addresses;
}

TEST(SystemInfoTest, AdapterAddressesAreTheMachinesOwn)
{
    std::vector<platform::HardwareAddress> found = platform::AdapterHardwareAddresses();
    for (const auto& address : found) {
        EXPECT_NE(address, platform::HardwareAddress{});
    }
    std::vector<platform::HardwareAddress> expected = AddressesFromSys();
    if (!std::filesystem::exists("/sys/class/net")) {
        MRVT_LACKING("/sys/class/net, the network devices to compare with");
    }
    // Neither source promises an order, so both are sorted; an address held by two interfaces must
    // still appear twice in each.
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

} // namespace
