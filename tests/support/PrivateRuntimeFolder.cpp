/*
 * Makes a folder private and then names it in XDG_RUNTIME_DIR; folder_ is declared before env_, so
 * it exists first and goes last.
 */
#include "tests/support/PrivateRuntimeFolder.h"

namespace testsupport {

namespace {

const char* MadePrivate(const std::filesystem::path& folder)
{
    // Replacing leaves exactly 0700; a failure throws before the variable is set.
    std::filesystem::permissions(folder, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
    return folder.c_str();
}

} // namespace

PrivateRuntimeFolder::PrivateRuntimeFolder() : env_("XDG_RUNTIME_DIR", MadePrivate(folder_.Path())) {}

PrivateRuntimeFolder::~PrivateRuntimeFolder() = default;

} // namespace testsupport
