/*
 * Converts the step header to and from three little-endian 32-bit words at offsets 0, 4 and 8; p
 * must have kBytes readable or writable bytes.
 */
#include "framework/shell/ReplayStepHeader.h"

#include "platform/ByteOrder.h"

ReplayStepHeader ReplayStepHeader::Read(const std::uint8_t* p)
{
    ReplayStepHeader h;
    h.timeMs = platform::LoadLe32(p);
    h.id = platform::LoadLe32Signed(p + 4);
    h.length = platform::LoadLe32Signed(p + 8);
    return h;
}

void ReplayStepHeader::Write(std::uint8_t* p) const
{
    platform::StoreLe32(p, timeMs);
    platform::StoreLe32(p + 4, id);
    platform::StoreLe32(p + 8, length);
}
