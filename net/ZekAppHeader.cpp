/*
 * Converts the payload header to and from its little-endian bytes. Read and Write must keep
 * matching offsets, and neither checks that p has all 24 bytes.
 */
#include "net/ZekAppHeader.h"

#include "net/ZekBytes.h"

ZekAppHeader ZekAppHeader::Read(const std::uint8_t* p)
{
    ZekAppHeader h;
    h.word0 = LoadLe32Signed(p);
    h.id = LoadLe32Signed(p + 4);
    h.word8 = LoadLe32Signed(p + 8);
    h.word12 = LoadLe32Signed(p + 12);
    h.word16 = LoadLe32Signed(p + 16);
    h.word20 = LoadLe32Signed(p + 20);
    return h;
}

void ZekAppHeader::Write(std::uint8_t* p) const
{
    StoreLe32(p, word0);
    StoreLe32(p + 4, id);
    StoreLe32(p + 8, word8);
    StoreLe32(p + 12, word12);
    StoreLe32(p + 16, word16);
    StoreLe32(p + 20, word20);
}
