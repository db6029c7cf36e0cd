#include "platform/ReplaceFile.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AsciiText.h"
#include "platform/SystemInfo.h"

namespace platform {

namespace {

// Stores what failed with the system's reason (errno as it stands) and answers false.
bool Fail(std::string* error, const std::string& what)
{
    if (error != nullptr) {
        *error = what + ": " + std::strerror(errno);
    }
    return false;
}

bool WriteAll(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A new file beside target under a name nobody else uses, made as open makes files (under the umask).
int CreateTemporaryBeside(const std::filesystem::path& target, std::string& name)
{
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::uint8_t random[8] = {};
        if (!RandomBytes(random)) {
            errno = EIO;
            return -1;
        }
        std::string suffix;
        AppendHex(random, sizeof random, suffix);
        name = (folder / ("." + target.filename().string() + "." + suffix + ".tmp")).string();
        const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0 || errno != EEXIST) {
            return fd;
        }
    }
    return -1;
}

// The permissions the new file takes over: those of the file it replaces when that is a regular file
// of the same owner, without setuid, setgid or sticky bits; otherwise it keeps what open gave it.
// The name itself is looked at, not what a link there points to: the rename replaces the link.
bool KeepPermissions(int fd, const std::filesystem::path& target)
{
    struct stat st {};
    if (lstat(target.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
        return true;
    }
    return fchmod(fd, st.st_mode & 0777) == 0;
}

// What failed first, with its errno.
struct Failure {
    std::string what;
    int reason = 0;

    void Note(bool ok, const char* failed)
    {
        if (!ok && what.empty()) {
            what = failed;
            reason = errno;
        }
    }
};

// The bytes into a fresh temporary file beside target and onto the disk; before they go, prepare
// runs on its descriptor. The temporary's name, or empty with *failure set (no file left).
std::string WriteTemporary(const std::filesystem::path& target, std::string_view data, Failure* failure,
                           bool (*prepare)(int fd, const std::filesystem::path& target))
{
    std::string temporary;
    const int fd = CreateTemporaryBeside(target, temporary);
    if (fd < 0) {
        failure->Note(false, "cannot create a file beside it");
        return {};
    }
    failure->Note(prepare(fd, target), "cannot set its permissions");
    failure->Note(failure->what.empty() && WriteAll(fd, data), "cannot write it");
    failure->Note(failure->what.empty() && fsync(fd) == 0, "cannot bring it to the disk");
    failure->Note(close(fd) == 0, "cannot write it");
    if (!failure->what.empty()) {
        unlink(temporary.c_str());
        return {};
    }
    return temporary;
}

bool KeepNothing(int, const std::filesystem::path&)
{
    return true;
}

bool Failed(const Failure& failure, std::string* error)
{
    errno = failure.reason;
    return Fail(error, failure.what);
}

// Gives the temporary file the name when nobody holds it; false with errno EEXIST when somebody does.
bool TakeName(const std::string& temporary, const std::filesystem::path& name)
{
    if (renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    // A file system without that rename: a second link is refused where the name is taken too.
    if (link(temporary.c_str(), name.c_str()) != 0) {
        return false;
    }
    unlink(temporary.c_str());
    return true;
}

} // namespace

bool ReplaceFile(const std::filesystem::path& target, std::string_view data, std::string* error)
{
    if (target.filename().empty()) {
        if (error != nullptr) {
            *error = "not a file name";
        }
        return false;
    }
    Failure failure;
    const std::string temporary = WriteTemporary(target, data, &failure, KeepPermissions);
    if (temporary.empty()) {
        return Failed(failure, error);
    }
    failure.Note(rename(temporary.c_str(), target.c_str()) == 0, "cannot put it in place");
    if (failure.what.empty()) {
        return true;
    }
    unlink(temporary.c_str());
    return Failed(failure, error);
}

std::filesystem::path WriteNewFile(const std::filesystem::path& folder, const std::string& stem,
                                   const std::string& extension, std::string_view data, std::string* error)
{
    constexpr int kMostNames = 1000;
    Failure failure;
    const std::string temporary = WriteTemporary(folder / (stem + extension), data, &failure, KeepNothing);
    if (temporary.empty()) {
        Failed(failure, error);
        return {};
    }
    for (int n = 1; n <= kMostNames; ++n) {
        const std::filesystem::path name =
            folder / (n == 1 ? stem + extension : stem + "-" + std::to_string(n) + extension);
        if (TakeName(temporary, name)) {
            return name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    failure.Note(false, "cannot give it a name of its own");
    unlink(temporary.c_str());
    Failed(failure, error);
    return {};
}

} // namespace platform
