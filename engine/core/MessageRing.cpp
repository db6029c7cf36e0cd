#include "engine/core/MessageRing.h"

#include <cassert>

MessageRing::MessageRing() : slots_(16) {}

void MessageRing::Push(const ModuleMessage& message)
{
    if (count_ >= Capacity() - 1) {
        Grow();
    }
    slots_[write_ % Capacity()] = message;
    ++write_;
    ++count_;
}

ModuleMessage MessageRing::Pop()
{
    assert(Waiting() > 0);
    ModuleMessage message = slots_[read_ % Capacity()];
    ++read_;
    --count_;
    return message;
}

void MessageRing::Clear()
{
    read_ = 0;
    write_ = 0;
    count_ = 0;
}

void MessageRing::Grow()
{
    // Re-seat the waiting messages at the start of the doubled array so that they keep their order.
    std::vector<ModuleMessage> grown(slots_.size() * 2);
    std::uint32_t n = 0;
    for (std::uint32_t i = read_; i != write_; ++i, ++n) {
        grown[n] = slots_[i % Capacity()];
    }
    slots_ = std::move(grown);
    read_ = 0;
    write_ = n;
}
