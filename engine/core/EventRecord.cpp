/*
 * Fills event records and manages the heap blocks that text and data events carry in param1.
 * NewBlock makes both kinds as char arrays, so FreeEventBlock can delete either without knowing
 * which it has.
 */
#include "engine/core/EventRecord.h"

#include <cstring>
#include <memory>

#include "engine/core/EventCodes.h"

EventRecord* InitEventRecord(EventRecord* record, std::int32_t target, std::int32_t code, EventParam param1,
                             EventParam param2)
{
    record->target = target;
    record->code = code;
    record->param1 = param1;
    record->param2 = param2;
    return record;
}

// Text and data blocks share one allocator so that either kind is freed the same way.
static EventParam NewBlock(const void* bytes, std::size_t length, std::size_t extra)
{
    auto block = std::make_unique<char[]>(length + extra); // zeroed: a text ends in NUL
    // An empty view may have a null data pointer, which memcpy must not get even for zero bytes.
    if (length != 0) {
        std::memcpy(block.get(), bytes, length);
    }
    return ToEventParam(block.release());
}

EventParam NewEventText(std::string_view text)
{
    return NewBlock(text.data(), text.size(), 1);
}

EventParam NewEventData(const void* bytes, std::size_t length)
{
    return NewBlock(bytes, length, 0);
}

void FreeEventBlock(EventParam block)
{
    std::unique_ptr<char[]> owned(EventParamAs<char>(block));
}

bool CarriesEventPayload(const EventRecord& record)
{
    return record.code == VELORIN_EVENT_TEXT || record.code == VELORIN_EVENT_DATA;
}

void ReleaseEventPayload(EventRecord* record)
{
    if (!CarriesEventPayload(*record)) {
        return;
    }
    FreeEventBlock(record->param1);
    // With param1 at 0, a second release of the same record deletes nothing.
    record->param1 = 0;
}
