// WorkerFiles: on a system without a file wall (no Landlock), a worker opens nothing once it has
// walled itself in, so it opens before what it will read: the files named and those beneath the
// folders named are kept (mapped), and the libraries that open files by name as they go (FreeType's
// faces and the metrics attached to them, libwmf's font maps through the C library) are served
// them from what was kept; any other file is refused as the wall refuses it. Linked into the
// worker programs only, where it stands in for those libraries' opening by name. One thread.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace platform {

// Keeps, read-only, the regular files among and beneath `places` (at most `most` in all, the
// first found). The count kept.
std::size_t KeepFilesOpen(const std::vector<std::filesystem::path>& places, std::size_t most);

} // namespace platform
