#include "engine/controls/EventSequencerObject.h"

#include <string_view>

EventSequencerObject::~EventSequencerObject()
{
    for (const EventRecord& record : queue_) {
        FreeEventBlock(record.param1);
    }
}

int EventSequencerObject::Push(int target, int code, const void* data, unsigned length)
{
    // A length without bytes behind it is no data at all.
    if (data == nullptr) {
        length = 0;
    }
    EventRecord record;
    const EventParam copy =
        length > 0 ? NewEventText(std::string_view(static_cast<const char*>(data), length)) : EventParam{0};
    InitEventRecord(&record, target, code, copy, static_cast<EventParam>(length));
    if (busy_ == 0) {
        busy_ = 1;
        Deliver(record);
    } else {
        queue_.push_back(record);
    }
    return busy_;
}

int EventSequencerObject::Next()
{
    busy_ = 0;
    if (queue_.empty()) {
        return 0;
    }
    busy_ = 1;
    const EventRecord record = queue_.front();
    queue_.pop_front();
    Deliver(record);
    return 1;
}

void EventSequencerObject::SetBusy()
{
    busy_ = 1;
}

void EventSequencerObject::Deliver(EventRecord record)
{
    if (PostEvent(&record) != 0) {
        return;
    }
    // A refused text or data event has had its block freed by PostEvent; any other code's block
    // would otherwise be lost.
    if (!CarriesEventPayload(record)) {
        FreeEventBlock(record.param1);
    }
}
