/*
 * Reads and writes the layout-1 table block through a single list of members and byte offsets, so
 * both directions share one layout. A changed field has to be changed in that list too.
 */
#include "framework/shell/ReplayTableBlock1.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(
    At(&ReplayTableBlock1::roomId, 0), At(&ReplayTableBlock1::tableId, 4), At(&ReplayTableBlock1::playerCount, 8),
    At(&ReplayTableBlock1::zero12, 12), At(&ReplayTableBlock1::flags12, 16), At(&ReplayTableBlock1::silverRoom, 20),
    At(&ReplayTableBlock1::zero24, 24), At(&ReplayTableBlock1::bout, 28), At(&ReplayTableBlock1::banker, 32),
    At(&ReplayTableBlock1::zero36, 36), At(&ReplayTableBlock1::baseScore, 56), At(&ReplayTableBlock1::baseSilver, 60),
    At(&ReplayTableBlock1::flags13, 64), At(&ReplayTableBlock1::zero68, 68));
// The listed widths must cover the whole block: the last run starts at 68 and 68 + 148 = 216. The
// zero runs are listed so that their bytes survive a read followed by a write.
static_assert(FieldBytes<ReplayTableBlock1>(kFields) == ReplayTableBlock1::kBytes);

} // namespace

ReplayTableBlock1 ReplayTableBlock1::Read(const std::uint8_t* p)
{
    ReplayTableBlock1 r;
    ReadFields(r, p, kFields);
    return r;
}

void ReplayTableBlock1::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}
