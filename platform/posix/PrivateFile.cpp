/*
 * Reads small private files whole into memory, opens private files for appending, and wipes memory
 * that held their contents. Both openers open first and then check the descriptor, not the path,
 * so the file checked is the file used even if the name is replaced meanwhile. A reader gets
 * refused when group or others have access, while the appender takes that access away.
 */
#include "platform/PrivateFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Paths.h"

namespace platform {

namespace {

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            close(fd_);
        }
    }
    // A copy would close the same descriptor a second time, perhaps after its number had been
    // reused.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int Get() const { return fd_; }
    // The descriptor is someone else's to close from now on.
    void Release() { fd_ = -1; }

private:
    int fd_;
};

PrivateFileResult Fail(std::string* bytes, PrivateFileResult result)
{
    // Wiped before the clear, which only sets the length to zero and leaves the partly read bytes
    // in memory.
    WipeBytes(bytes->data(), bytes->size());
    bytes->clear();
    return result;
}

} // namespace

PrivateFileResult ReadPrivateFile(const std::filesystem::path& path, std::size_t maxBytes, std::string* bytes)
{
    bytes->clear();
    // O_NONBLOCK: a FIFO put in the file's place must not block the open.
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.Get() < 0) {
        return errno == ENOENT || errno == ENOTDIR ? PrivateFileResult::kMissing : PrivateFileResult::kUnreadable;
    }
    struct stat st {};
    if (fstat(file.Get(), &st) != 0) {
        return PrivateFileResult::kUnreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        return PrivateFileResult::kMissing;
    }
    // Mode 0640 & 077 gives 040, so a file its group can read is refused; 0600 gives 0.
    if (st.st_uid != geteuid() || (st.st_mode & 077) != 0) {
        return PrivateFileResult::kNotPrivate;
    }
    if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        return PrivateFileResult::kTooLong;
    }
    // The size is fixed here: bytes appended later are not read, and an empty file skips the loop
    // and counts as read.
    bytes->resize(static_cast<std::size_t>(st.st_size));
    std::size_t at = 0;
    while (at < bytes->size()) {
        const ssize_t n = read(file.Get(), bytes->data() + at, bytes->size() - at);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            return Fail(bytes, PrivateFileResult::kUnreadable); // it shrank, or a read failed
        }
        at += static_cast<std::size_t>(n);
    }
    return PrivateFileResult::kRead;
}

FileHandle OpenPrivateAppend(const std::filesystem::path& path, std::string* error)
{
    const auto fail = [&](const std::string& why) {
        *error = SystemPath(path) + ": " + why;
        return FileHandle();
    };
    // O_NOFOLLOW: a link planted at the name would have the lines written wherever it points.
    const int fd =
        open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        return fail(errno == ELOOP ? "a link, not a file" : std::strerror(errno));
    }
    Descriptor file(fd);
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        return fail(std::strerror(errno));
    }
    if (!S_ISREG(st.st_mode)) {
        return fail("not a regular file");
    }
    if (st.st_uid != geteuid()) {
        return fail("another user's file");
    }
    // The 0600 given to open applies only to a file it creates; an existing 0644 becomes 0600
    // here.
    if ((st.st_mode & 077) != 0 && fchmod(fd, st.st_mode & 0700) != 0) {
        return fail(std::strerror(errno));
    }
    FileHandle handle(fdopen(fd, "a"));
    if (handle == nullptr) {
        return fail(std::strerror(errno));
    }
    // The stream now owns the descriptor, so closing it here too would break the returned handle.
    file.Release();
    return handle;
}

void WipeBytes(void* data, std::size_t length)
{
    if (data != nullptr && length != 0) {
        // Unlike a plain memset, this is not optimized away when the memory is never read again.
        explicit_bzero(data, length);
    }
}

} // namespace platform
