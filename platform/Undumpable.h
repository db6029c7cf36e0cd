// The client's own process closed to the user's other programs: no process of the same user that is
// not root may read its memory (/proc/PID/mem), trace it, or take its descriptors (pidfd_getfd), so
// that a program of the user's that something took over (a page's worker among them) reaches
// nothing of the client through the system. It costs the client its core files.
#pragma once

#include <string>

namespace platform {

// Closes this process as above, before its first thread; false with *error when the system refuses.
// A build with the address sanitizer's leak checker stays open: the checker traces the process
// from a task of its own as it ends.
[[nodiscard]] bool MakeUndumpable(std::string* error);

} // namespace platform
