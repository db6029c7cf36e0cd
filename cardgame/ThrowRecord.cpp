/*
 * Converts a throw between its full-size record and the shorter body that travels. Read and Write
 * work on all kBytes and leave the combination to UniteRecord; ToBody cuts the written record
 * after the last counted id, and FromBody pads a body back to full size before Read. The output is
 * set only once the lengths, the count, the chairs and the ids have passed.
 */
#include "cardgame/ThrowRecord.h"

#include <algorithm>
#include <cstring>

#include "framework/core/RecordFields.h"
#include "platform/ByteOrder.h"

using namespace recordfields;

namespace {

// The fields before the combination, which is read and written by its own record.
constexpr auto kFields =
    std::make_tuple(At(&ThrowRecord::nUserID, 0), At(&ThrowRecord::nRoomID, 4), At(&ThrowRecord::nTableNO, 8),
                    At(&ThrowRecord::nChairNO, 12), At(&ThrowRecord::nReserved16, 16), At(&ThrowRecord::nNextChair, 20),
                    At(&ThrowRecord::nPlace, 24), At(&ThrowRecord::nSeconds, 28), At(&ThrowRecord::reserved32, 32));
// The combination is not in the table, so its bytes are added: 48 + 272 = 320.
static_assert(FieldBytes<ThrowRecord>(kFields) + UniteRecord::kBytes == ThrowRecord::kBytes);

bool Refuse(std::string* why, const char* reason)
{
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

} // namespace

ThrowRecord ThrowRecord::Read(const std::uint8_t* p)
{
    ThrowRecord r;
    ReadFields(r, p, kFields);
    r.unite = UniteRecord::Read(p + kUniteOffset);
    return r;
}

void ThrowRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
    unite.Write(p + kUniteOffset);
}

std::vector<std::uint8_t> ThrowRecord::ToBody() const
{
    std::uint8_t bytes[kBytes];
    Write(bytes);
    // Two cards give 64 + 4 * 2 = 72 bytes. The clamp keeps the end of the copy inside the buffer
    // when nCardCount is outside the array.
    const std::size_t ids = static_cast<std::size_t>(std::clamp(unite.nCardCount, 0, kIdListSize));
    return std::vector<std::uint8_t>(bytes, bytes + kFixedBodyBytes + 4 * ids);
}

bool ThrowRecord::FromBody(const std::uint8_t* body, std::size_t length, const CardBodyLimits& limits, ThrowRecord& out,
                           std::string* why)
{
    if (body == nullptr || length < kFixedBodyBytes) {
        return Refuse(why, "throw body shorter than its fixed part");
    }
    // Read straight from byte 60 of the body, because the length the ids need must be known before
    // the record is built.
    const std::int64_t count = platform::LoadLe32Signed(body + kUniteOffset + 12);
    const std::int64_t maxIds = std::clamp(limits.maxIds, 0, kIdListSize);
    if (count < 0 || count > maxIds) {
        return Refuse(why, "throw card count out of range");
    }
    const std::uint64_t needed = kFixedBodyBytes + 4 * static_cast<std::uint64_t>(count);
    if (length < needed) {
        return Refuse(why, "throw body shorter than its ids");
    }
    std::uint8_t bytes[kBytes];
    // Read takes kBytes bytes, so a 72-byte body is laid over zeros, and one longer than the
    // record is cut to it.
    std::memset(bytes, 0, sizeof(bytes));
    std::memcpy(bytes, body, static_cast<std::size_t>(std::min<std::uint64_t>(length, kBytes)));
    ThrowRecord r = Read(bytes);
    // A left-over 0 would look like a card id, so the places after count become kNoCard whatever
    // the body held there.
    std::fill(r.unite.nCardIDs + count, std::end(r.unite.nCardIDs), kNoCard);
    if (r.nChairNO < 0 || r.nChairNO >= limits.seatCount) {
        return Refuse(why, "throw chair out of range");
    }
    if (r.nNextChair < -1 || r.nNextChair >= limits.seatCount) {
        return Refuse(why, "throw next chair out of range");
    }
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t id = r.unite.nCardIDs[i];
        if (id != kNoCard && (id < 0 || id >= limits.idLimit)) {
            return Refuse(why, "throw card id out of range");
        }
    }
    out = r;
    return true;
}
