#include "platform/LogFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/AsciiText.h"
#include "platform/Gbk.h"

namespace platform {

namespace {

// The lines a log file lost since the last one written to it, and the system's reason for the first.
// The file is known by the hash of its path.
struct LostLines {
    std::size_t file = 0;
    unsigned long count = 0;
    int reason = 0;
};

// The files with lost lines, the latest last; the oldest is forgotten for a new one when all are
// taken (its lines stay lost, untold in the file).
constexpr std::size_t kLosingFiles = 8;
struct LosingFiles {
    LostLines files[kLosingFiles] = {};
    std::size_t used = 0;

    LostLines* Find(std::size_t file)
    {
        for (std::size_t i = 0; i < used; ++i) {
            if (files[i].file == file) {
                return &files[i];
            }
        }
        return nullptr;
    }
    LostLines& Add(std::size_t file)
    {
        if (used == kLosingFiles) {
            std::memmove(&files[0], &files[1], sizeof files[0] * (kLosingFiles - 1));
            --used;
        }
        files[used] = LostLines{file, 0, 0};
        return files[used++];
    }
    void Remove(LostLines* entry)
    {
        const std::size_t at = static_cast<std::size_t>(entry - files);
        std::memmove(&files[at], &files[at + 1], sizeof files[0] * (used - at - 1));
        --used;
    }
};

constinit std::mutex g_lostLock;
constinit LosingFiles g_losing;

// One write of the whole text on a file opened for appending (or afresh); errno says why not.
bool WriteWhole(const std::filesystem::path& path, const std::string& text, bool append)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | (append ? O_APPEND : O_TRUNC), 0600);
    if (fd < 0) {
        return false;
    }
    struct stat st {};
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (!ok) {
        errno = EINVAL;
    }
    // A file made before the logs were private keeps no wider mode than its user's.
    if (ok && st.st_uid == geteuid() && (st.st_mode & 077) != 0) {
        ok = fchmod(fd, st.st_mode & 0700) == 0;
    }
    const char* bytes = text.data();
    std::size_t length = text.size();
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
    const int why = errno;
    ok = close(fd) == 0 && ok;
    errno = ok ? 0 : (why != 0 ? why : errno);
    return ok;
}

// The line that tells of the lost lines, ahead of the first one written again.
std::string LostNotice(const LostLines& lost)
{
    return "(" + std::to_string(lost.count) + (lost.count == 1 ? " log line was" : " log lines were") +
           " lost: " + std::strerror(lost.reason) + ")\r\n";
}

// Where a query field's value ends.
bool EndsValue(char c)
{
    return c == '&' || c == '#' || c == '"' || c == '\'' || c == '<' || c == '>' || c == ' ' || c == '\t' ||
           c == '\r' || c == '\n' || c == '\0';
}

} // namespace

bool WriteLogFile(const std::filesystem::path& path, const char* bytes, std::size_t length, bool append,
                  LogFailure failure)
{
    const std::size_t file = std::hash<std::string>{}(path.native());
    const std::lock_guard lock(g_lostLock);
    std::string text = GbkToUtf8(std::string_view(bytes, length));
    LostLines* lost = g_losing.Find(file);
    if (lost != nullptr) {
        text.insert(0, LostNotice(*lost));
    }
    if (WriteWhole(path, text, append)) {
        if (lost != nullptr) {
            g_losing.Remove(lost);
        }
        return true;
    }
    if (failure == LogFailure::kTriedElsewhere) {
        return false;
    }
    if (lost == nullptr) {
        lost = &g_losing.Add(file);
        lost->reason = errno;
        std::fprintf(stderr, "mrvt: the log %s cannot be written (%s): its lines are lost until it can be\n",
                     path.c_str(), std::strerror(lost->reason));
    }
    ++lost->count;
    return false;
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
