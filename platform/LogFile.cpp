#include "platform/LogFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AsciiText.h"

namespace platform {

namespace {

// Where a query field's value ends.
bool EndsValue(char c)
{
    return c == '&' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' || c == ' ' || c == '\t' ||
           c == '\r' || c == '\n' || c == '\0';
}

} // namespace

bool WriteLogFile(const std::filesystem::path& path, const char* bytes, std::size_t length, bool append)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : O_TRUNC), 0600);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    // A file made before the logs were private keeps no wider mode than its user's.
    if (ok && st.st_uid == geteuid() && (st.st_mode & 077) != 0) {
        ok = fchmod(fd, st.st_mode & 0700) == 0;
    }
    while (ok && length > 0) {
        const ssize_t n = write(fd, bytes, length);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        ok = n > 0;
        if (ok) {
            bytes += n;
            length -= static_cast<std::size_t>(n);
        }
    }
    return close(fd) == 0 && ok;
}

std::size_t HideSignatures(char* text, std::size_t length)
{
    constexpr std::string_view kField = "sign=";
    std::size_t at = 1;
    while (at + kField.size() <= length) {
        const char before = text[at - 1];
        if ((before != '?' && before != '&') ||
            !StartsWithIgnoringAsciiCase(std::string_view(text + at, length - at), kField)) {
            ++at;
            continue;
        }
        const std::size_t value = at + kField.size();
        std::size_t end = value;
        while (end < length && !EndsValue(text[end])) {
            ++end;
        }
        if (end > value) {
            text[value] = '*';
            std::memmove(text + value + 1, text + end, length - end);
            length -= end - value - 1;
        }
        at = value;
    }
    return length;
}

} // namespace platform
