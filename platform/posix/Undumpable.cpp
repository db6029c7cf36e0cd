/*
 * Marks the process as not dumpable through prctl, which stops core dumps and keeps ordinary
 * processes of the same user from tracing it; address-sanitizer builds skip this and report
 * success.
 */
#include "platform/Undumpable.h"

#include <cerrno>
#include <cstring>

#include <sys/prctl.h>

namespace platform {

bool MakeUndumpable(std::string* error)
{
#if defined(__SANITIZE_ADDRESS__)
    (void)error;
    return true;
#else
    if (prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) {
        if (error != nullptr) {
            *error = std::string("the process cannot be closed to others: ") + std::strerror(errno);
        }
        return false;
    }
    return true;
#endif
}

} // namespace platform
