/*
 * Gives a combination its empty state and its byte form. A default-constructed record goes through
 * Clear, because a free id place is kNoCard and not 0; Read then overwrites the fields without
 * checking them, which is left to the caller.
 */
#include "cardgame/UniteRecord.h"

#include <algorithm>

#include "framework/core/RecordFields.h"

using namespace recordfields;

namespace {

constexpr auto kFields =
    std::make_tuple(At(&UniteRecord::nType, 0), At(&UniteRecord::nBeatMask, 4), At(&UniteRecord::nKey, 8),
                    At(&UniteRecord::nCardCount, 12), At(&UniteRecord::nCardIDs, UniteRecord::kHeadBytes));
static_assert(FieldBytes<UniteRecord>(kFields) == UniteRecord::kBytes);

} // namespace

UniteRecord::UniteRecord()
{
    Clear();
}

void UniteRecord::Clear()
{
    nType = 0;
    nBeatMask = 0;
    nKey = 0;
    nCardCount = 0;
    std::fill(std::begin(nCardIDs), std::end(nCardIDs), kNoCard);
}

UniteRecord UniteRecord::Read(const std::uint8_t* p)
{
    UniteRecord r;
    ReadFields(r, p, kFields);
    return r;
}

void UniteRecord::Write(std::uint8_t* p) const
{
    WriteFields(*this, p, kFields);
}

void UniteDetails::Clear()
{
    // Clears the records beyond count too, so nothing of an earlier analysis stays behind.
    for (UniteRecord& r : records) {
        r.Clear();
    }
    count = 0;
}
