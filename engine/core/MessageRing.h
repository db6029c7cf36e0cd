// A module's queue of collected messages: filled between drains, emptied by each drain, so in use
// it never wraps. Grows by doubling; messages keep their order. User-interface thread.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/ModuleMessage.h"

class MessageRing {
public:
    MessageRing();

    void Push(const ModuleMessage& message);
    // Takes the oldest waiting message. Only when Waiting() > 0.
    ModuleMessage Pop();
    // Indices and count back to 0; the storage stays allocated.
    void Clear();

    std::uint32_t Waiting() const { return write_ - read_; }
    std::uint32_t Capacity() const { return static_cast<std::uint32_t>(slots_.size()); }

private:
    void Grow();

    std::vector<ModuleMessage> slots_;
    std::uint32_t read_ = 0;
    std::uint32_t write_ = 0;
    std::uint32_t count_ = 0;
};
