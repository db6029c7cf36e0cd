/*
 * Reads and writes the 176-byte table record through a single offset table used in both
 * directions.
 */
#include "framework/core/GameTableRecord.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// The last 160 bytes, from 16 to 175, are copied without being interpreted, so Write returns them
// as Read found them.
constexpr auto kFields = std::make_tuple(At(&GameTableRecord::tableNumber, 0), At(&GameTableRecord::unused4, 4),
                                         At(&GameTableRecord::seatedCount, 8), At(&GameTableRecord::lookOnCount, 12),
                                         At(&GameTableRecord::unused16, 16));
static_assert(FieldBytes<GameTableRecord>(kFields) == GameTableRecord::kBytes);

} // namespace

GameTableRecord GameTableRecord::Read(const std::uint8_t* p)
{
    GameTableRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void GameTableRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
