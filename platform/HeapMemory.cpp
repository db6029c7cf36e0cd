/*
 * Asks glibc to trim its heap without extra padding; elsewhere nothing happens.
 */
#include "platform/HeapMemory.h"

#include <cstdlib>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace platform {

void ReturnFreeHeapPages()
{
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

} // namespace platform
