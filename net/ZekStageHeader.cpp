/*
 * Converts the stage header to and from four consecutive 32-bit words; neither direction checks a
 * length, so p must cover 16 bytes.
 */
#include "net/ZekStageHeader.h"

#include "net/ZekBytes.h"

ZekStageHeader ZekStageHeader::Read(const std::uint8_t* p)
{
    ZekStageHeader h;
    h.method = LoadLe32(p + 0);
    h.preStageLength = LoadLe32(p + 4);
    h.reserved8 = LoadLe32(p + 8);
    h.reserved12 = LoadLe32(p + 12);
    return h;
}

void ZekStageHeader::Write(std::uint8_t* p) const
{
    StoreLe32(p + 0, method);
    StoreLe32(p + 4, preStageLength);
    StoreLe32(p + 8, reserved8);
    StoreLe32(p + 12, reserved12);
}
