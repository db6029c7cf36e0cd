// The engine's one event carrier, copied by value. The parameters are pointer-wide: input events
// carry a pointer to an InputState snapshot in param2, text and data events a heap block in param1.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

using EventParam = std::intptr_t;

struct EventRecord {
    std::int32_t target = 0; // object id of the receiver; 0 = none
    std::int32_t code = 0;   // VELORIN_EVENT_* or an application code
    EventParam param1 = 0;
    EventParam param2 = 0;

    friend bool operator==(const EventRecord&, const EventRecord&) = default;
};

// Stores the four values in that order and returns the record.
EventRecord* InitEventRecord(EventRecord* record, std::int32_t target, std::int32_t code, EventParam param1,
                             EventParam param2);

template <class T> EventParam ToEventParam(T* pointer)
{
    return reinterpret_cast<EventParam>(pointer);
}
template <class T> T* EventParamAs(EventParam param)
{
    return reinterpret_cast<T*>(param);
}

// Heap blocks handed over with VELORIN_EVENT_TEXT (a NUL-terminated GBK text) and
// VELORIN_EVENT_DATA (bytes). The receiver owns the block; whoever drops such an event undelivered
// (no target, a refused post) frees it with ReleaseEventPayload.
EventParam NewEventText(std::string_view text);
EventParam NewEventData(const void* bytes, std::size_t length);
void FreeEventBlock(EventParam block); // frees a block from NewEventText / NewEventData; 0 is ignored
// True when the record's code hands a heap block over in param1.
bool CarriesEventPayload(const EventRecord& record);
// Frees param1 of a text or data event and sets it to 0; other records are left alone.
void ReleaseEventPayload(EventRecord* record);
