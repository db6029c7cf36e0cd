/*
 * Turns received bodies into the three card view records. Each reader measures the body first,
 * fills a local record, and copies it to the caller's object as the last step, so a refused body
 * leaves that object as it was. The two fixed-size readers test the chair alone; the shown cards
 * have a count and ids to test as well.
 */
#include "cardgame/CardViewRecords.h"

#include <algorithm>

#include "platform/ByteOrder.h"

namespace {

// Returns false in every case, so a reader can set the reason and leave in one statement.
bool Refuse(std::string* why, const char* reason)
{
    if (why != nullptr) {
        *why = reason;
    }
    return false;
}

std::int32_t IntAt(const std::uint8_t* body, std::size_t offset)
{
    return platform::LoadLe32Signed(body + offset);
}

bool IsChair(std::int32_t chair, int seatCount)
{
    return chair >= 0 && chair < seatCount;
}

} // namespace

bool CardViewAsk::FromBody(const std::uint8_t* body, std::size_t length, int seatCount, CardViewAsk& out,
                           std::string* why)
{
    if (body == nullptr || length < kReadBytes) {
        return Refuse(why, "card view request shorter than its fields");
    }
    CardViewAsk r;
    r.nUserID = IntAt(body, 0);
    r.nRoomID = IntAt(body, 4);
    r.nTableNO = IntAt(body, 8);
    r.nChairNO = IntAt(body, 12);
    if (!IsChair(r.nChairNO, seatCount)) {
        return Refuse(why, "card view request chair out of range");
    }
    out = r;
    return true;
}

bool CardViewReply::FromBody(const std::uint8_t* body, std::size_t length, int seatCount, CardViewReply& out,
                             std::string* why)
{
    if (body == nullptr || length < kBytes) {
        return Refuse(why, "card view answer shorter than its record");
    }
    CardViewReply r;
    r.nUserID = IntAt(body, 0);
    r.nRoomID = IntAt(body, 4);
    r.nTableNO = IntAt(body, 8);
    r.nChairNO = IntAt(body, 12);
    r.nAskerID = IntAt(body, 16);
    r.nAllow = IntAt(body, 20);
    if (!IsChair(r.nChairNO, seatCount)) {
        return Refuse(why, "card view answer chair out of range");
    }
    out = r;
    return true;
}

CardsShown::CardsShown()
{
    std::fill(std::begin(nCardIDs), std::end(nCardIDs), kNoCard);
}

bool CardsShown::FromBody(const std::uint8_t* body, std::size_t length, const CardBodyLimits& limits, CardsShown& out,
                          std::string* why)
{
    if (body == nullptr || length < kFixedBytes) {
        return Refuse(why, "shown cards shorter than their fixed part");
    }
    const std::int64_t count = IntAt(body, 8);
    // The loop below writes by this count, so it is held to the array: a maxIds above kIdListSize
    // is cut to that size, and a negative one admits only a count of 0.
    if (count < 0 || count > std::clamp(limits.maxIds, 0, kIdListSize)) {
        return Refuse(why, "shown cards count out of range");
    }
    // A count of 5 needs 12 + 4 * 5 = 32 bytes; a longer body passes and its rest is not read.
    if (length < kFixedBytes + 4 * static_cast<std::uint64_t>(count)) {
        return Refuse(why, "shown cards shorter than their ids");
    }
    CardsShown r;
    r.nChairNO = IntAt(body, 4);
    r.nCount = static_cast<std::int32_t>(count);
    if (!IsChair(r.nChairNO, limits.seatCount)) {
        return Refuse(why, "shown cards chair out of range");
    }
    for (std::int64_t i = 0; i < count; ++i) {
        const std::int32_t id = IntAt(body, kFixedBytes + 4 * static_cast<std::size_t>(i));
        // kNoCard passes as a place without a card; with an idLimit of 0 it is the only id
        // accepted.
        if (id != kNoCard && (id < 0 || id >= limits.idLimit)) {
            return Refuse(why, "shown card id out of range");
        }
        r.nCardIDs[i] = id;
    }
    out = r;
    return true;
}
