/*
 * Lists the process's open descriptors through /proc/self/fd and sets FD_CLOEXEC on those above 2.
 */
#include "tests/support/ChildDescriptors.h"

#include <cstdlib>
#include <vector>

#include <dirent.h>
#include <fcntl.h>

namespace testsupport {

void CloseInheritedDescriptorsOnExec()
{
    std::vector<int> open;
    if (DIR* folder = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(folder)) {
            const int fd = std::atoi(entry->d_name);
            // The listing's own descriptor is left out because closedir ends it; "." and ".." read
            // as 0 and drop out too.
            if (fd > 2 && fd != dirfd(folder)) {
                open.push_back(fd);
            }
        }
        closedir(folder);
    }
    for (const int fd : open) {
        const int flags = fcntl(fd, F_GETFD);
        if (flags >= 0) {
            fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
        }
    }
}

} // namespace testsupport
