// The process's heap as the system sees it. Any thread.
#pragma once

namespace platform {

// Gives the system back the pages of the heap's free blocks, in every thread's arena: after a burst
// of large blocks that were freed, so that what no one holds any more does not stay resident.
// Nothing where the allocator cannot.
void ReturnFreeHeapPages();

} // namespace platform
