// PrivateRuntimeFolder: a fresh runtime folder (mode 0700) named by XDG_RUNTIME_DIR while the object
// lives, so that the windows a test publishes, and the programs it starts, meet there and nowhere
// else. Test thread.
#pragma once

#include <filesystem>

#include "tests/platform/ScopedEnv.h"
#include "tests/support/TempFolder.h"

namespace testsupport {

class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder();
    ~PrivateRuntimeFolder();
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

    // The folder XDG_RUNTIME_DIR names; the published windows' sockets lie in its "mrvt" folder.
    const std::filesystem::path& Path() const { return folder_.Path(); }
    std::filesystem::path SocketFolder() const { return folder_.Path() / "mrvt"; }

private:
    TempFolder folder_{"mrvt-runtime-"};
    platform::testing::ScopedEnv env_;
};

} // namespace testsupport
