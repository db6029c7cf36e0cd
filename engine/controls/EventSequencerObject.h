// Hands events to their receivers one at a time. A producer pushes events (each with an optional
// block of data) as fast as they come; the first goes out at once, the others wait in arrival order
// until the receiver calls Next to say it has finished with the current one. Delivery is always
// posted, so even the first event of an idle sequencer arrives at the object module's next update,
// after the producer's handler has returned.
//
// A pushed block is copied (with one NUL byte after it, so that a text always ends); the copy is
// the sequencer's while queued and the receiver's once delivered, to be freed with FreeEventBlock
// (BaseObject's OnEvent does so for text and data events). Nothing to draw.
// User-interface thread.
#pragma once

#include <deque>

#include "engine/core/EventRecord.h"
#include "engine/scene/CompositeObject.h"

class EventSequencerObject : public CompositeObject {
public:
    EventSequencerObject() = default;
    // Frees the blocks of the events still queued.
    ~EventSequencerObject() override;

    // Posts {target, code, copy of the data or 0, length} when idle, else queues it; answers 1 (busy).
    // A record without a target or code is dropped, but the sequencer waits for Next all the same.
    virtual int Push(int target, int code, const void* data, unsigned length);
    // The current event is done: posts the next one. 1 when one went out, 0 when the queue was empty
    // (the sequencer is idle, and the next Push goes out at once).
    virtual int Next();
    // Busy without an event out: later pushes queue until Next.
    virtual void SetBusy();

    bool IsBusy() const { return busy_ != 0; }
    std::size_t GetQueuedCount() const { return queue_.size(); }

private:
    // Posts the record; a refused one has its block freed here.
    void Deliver(EventRecord record);

    std::deque<EventRecord> queue_;
    int busy_ = 0;
};
