/*
 * Appends frames and their delays in step, so one index serves both lists.
 */
#include "Picture.h"

#include <cassert>
#include <utility>

void Picture::Add(Frame frame, std::uint32_t delayMs)
{
    assert(frames_.empty() || (frame.width == Width() && frame.height == Height()));
    frames_.push_back(std::move(frame));
    delays_.push_back(delayMs);
}
