/*
 * Reads, writes and checks a pass through one field table, shared by both directions. Read and
 * Write take no length, so their caller must supply kBytes bytes; FromBody makes sure of that
 * before it calls Read, and sets its output only after the chairs pass.
 */
#include "cardgame/PassRecord.h"

#include <cstring>

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields =
    std::make_tuple(At(&PassRecord::nUserID, 0), At(&PassRecord::nRoomID, 4), At(&PassRecord::nChairNO, 8),
                    At(&PassRecord::nTableNO, 12), At(&PassRecord::nNextChair, 16), At(&PassRecord::nTrickOver, 20),
                    At(&PassRecord::nWinner, 24), At(&PassRecord::nReserved28, 28), At(&PassRecord::nSeconds, 32),
                    At(&PassRecord::reserved36, 36));
// Stops the build when the table's fields no longer add up to the record's 56 bytes.
static_assert(FieldBytes<PassRecord>(kFields) == PassRecord::kBytes);

} // namespace

PassRecord PassRecord::Read(const std::uint8_t* p)
{
    PassRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void PassRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

bool PassRecord::FromBody(const std::uint8_t* body, std::size_t length, const CardBodyLimits& limits, PassRecord& out,
                          std::string* why)
{
    const auto refuse = [why](const char* reason) {
        if (why != nullptr) {
            *why = reason;
        }
        return false;
    };
    if (body == nullptr || length < kBytes) {
        return refuse("pass body shorter than its record");
    }
    const PassRecord r = Read(body);
    // These two chairs may be -1, but the passing chair must be a real seat: with seatCount 4, -1
    // to 3 pass here and 0 to 3 for nChairNO.
    const auto chairOrNone = [&](std::int32_t chair) { return chair >= -1 && chair < limits.seatCount; };
    if (r.nChairNO < 0 || r.nChairNO >= limits.seatCount) {
        return refuse("pass chair out of range");
    }
    if (!chairOrNone(r.nNextChair) || !chairOrNone(r.nWinner)) {
        return refuse("pass next chair or winner out of range");
    }
    out = r;
    return true;
}
