// Facts of the machine the system asks for: random bytes for ids and the network adapters'
// hardware addresses.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

// Fills out from the system's random source. False only when the source failed.
[[nodiscard]] bool RandomBytes(std::span<std::uint8_t> out);

using HardwareAddress = std::array<std::uint8_t, 6>;
// The hardware addresses of the machine's network adapters, loopback and all-zero ones left out,
// in the order the system lists them.
std::vector<HardwareAddress> AdapterHardwareAddresses();

} // namespace platform
