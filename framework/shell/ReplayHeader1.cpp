/*
 * Turns the layout 1 header into its 108 file bytes and back, both ways driven by the one table of
 * members and byte offsets, so that Read and Write cannot disagree on where a field lies.
 */
#include "framework/shell/ReplayHeader1.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields = std::make_tuple(
    At(&ReplayHeader1::magic, 0), At(&ReplayHeader1::appName, 6), At(&ReplayHeader1::gameId, 16),
    At(&ReplayHeader1::versionMajor, 20), At(&ReplayHeader1::versionMinor, 24), At(&ReplayHeader1::zero28, 28),
    At(&ReplayHeader1::stepCount, 52), At(&ReplayHeader1::durationMs, 56), At(&ReplayHeader1::snapshotOffset, 60),
    At(&ReplayHeader1::bodySize, 64), At(&ReplayHeader1::userId, 68), At(&ReplayHeader1::seat, 72),
    At(&ReplayHeader1::startDate, 76), At(&ReplayHeader1::startTime, 80), At(&ReplayHeader1::saveDate, 84),
    At(&ReplayHeader1::saveTime, 88), At(&ReplayHeader1::zero92, 92));
// The build stops unless the table accounts for all 108 bytes: the ten words from 52 end at 92,
// and the 16 bytes kept there end at 108. A new field needs its entry above.
static_assert(FieldBytes<ReplayHeader1>(kFields) == ReplayHeader1::kBytes);

} // namespace

ReplayHeader1 ReplayHeader1::Read(const std::uint8_t* p)
{
    ReplayHeader1 r;
    ReadFields(r, p, kFields);
    return r;
}

void ReplayHeader1::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

std::string ReplayHeader1::AppName() const
{
    return FieldText(appName);
}

void ReplayHeader1::SetAppName(const std::string& name)
{
    SetFieldText(appName, name);
}
