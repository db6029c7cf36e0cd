/*
 * Builds and reads test message bodies through the platform's little-endian helpers.
 */
#include "tests/support/IntBodies.h"

#include "platform/ByteOrder.h"

namespace testsupport {

Bytes Ints(std::initializer_list<std::int32_t> values)
{
    Bytes body;
    for (std::int32_t v : values) {
        platform::AppendLe32(body, static_cast<std::uint32_t>(v));
    }
    return body;
}

std::int32_t IntAt(const Bytes& body, std::size_t offset)
{
    // In an 8-byte body offset 4 is the last readable one; 5 + 4 passes the end.
    return offset + 4 <= body.size() ? platform::LoadLe32Signed(body.data() + offset) : -999999;
}

} // namespace testsupport
