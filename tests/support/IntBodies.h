// Message bodies made of little-endian 32-bit ints, as the client's and the server's records hold
// them, and the int at an offset of a body the test received.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testsupport {

using Bytes = std::vector<std::uint8_t>;

// The values one after another, four bytes each.
Bytes Ints(std::initializer_list<std::int32_t> values);

// The int at offset, or -999999 when the body ends before it (so a short body fails the check
// instead of reading past it).
std::int32_t IntAt(const Bytes& body, std::size_t offset);

} // namespace testsupport
