/*
 * Turns the layout 2 header into its 172 file bytes and back through one offset table shared by
 * Read and Write, and gives its two fixed-size name fields as strings.
 */
#include "framework/shell/ReplayHeader2.h"

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

// The offsets are those of the struct: the 5 magic bytes and 11 of appName put versionMajor at 16,
// and matchName, 64 bytes from 72, puts startDate at 136. A field resized in the struct moves the
// offsets after it here too.
constexpr auto kFields = std::make_tuple(
    At(&ReplayHeader2::magic, 0), At(&ReplayHeader2::appName, 5), At(&ReplayHeader2::versionMajor, 16),
    At(&ReplayHeader2::versionMinor, 20), At(&ReplayHeader2::zero24, 24), At(&ReplayHeader2::stepCount, 48),
    At(&ReplayHeader2::durationMs, 52), At(&ReplayHeader2::snapshotOffset, 56), At(&ReplayHeader2::bodySize, 60),
    At(&ReplayHeader2::userId, 64), At(&ReplayHeader2::seat, 68), At(&ReplayHeader2::matchName, 72),
    At(&ReplayHeader2::startDate, 136), At(&ReplayHeader2::startTime, 140), At(&ReplayHeader2::saveDate, 144),
    At(&ReplayHeader2::saveTime, 148), At(&ReplayHeader2::matchValue, 152), At(&ReplayHeader2::zero156, 156));
static_assert(FieldBytes<ReplayHeader2>(kFields) == ReplayHeader2::kBytes);

} // namespace

ReplayHeader2 ReplayHeader2::Read(const std::uint8_t* p)
{
    ReplayHeader2 r;
    ReadFields(r, p, kFields);
    return r;
}

void ReplayHeader2::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

std::string ReplayHeader2::AppName() const
{
    return FieldText(appName);
}

void ReplayHeader2::SetAppName(const std::string& name)
{
    SetFieldText(appName, name);
}

std::string ReplayHeader2::MatchName() const
{
    return FieldText(matchName);
}

void ReplayHeader2::SetMatchName(const std::string& name)
{
    SetFieldText(matchName, name);
}
