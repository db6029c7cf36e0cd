/*
 * Turns a message into one stamped line and appends it to the file of the day. ZekLog formats into
 * a shared buffer, WriteLocked adds the time, hides signatures and ends the line, and AppendLine
 * chooses the folder and file name. The text and line buffers and the settings live in g_state, so
 * each public function that uses them holds g_lock throughout.
 */
#include "net/ZekLog.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <string>

#include "platform/LogFile.h"
#include "platform/Paths.h"

namespace {

constexpr std::size_t kPrefixChars = 259;
constexpr std::size_t kStampChars = 22; // "yyyy/mm/dd  hh:mm:ss  "
constexpr std::size_t kFolderBytes = 4096;

// The state is trivially destructible so that the log keeps working while the process ends.
struct LogState {
    char prefix[kPrefixChars + 1] = "ZEKLog";
    std::uint32_t flags = 0x80008;
    char folder[kFolderBytes] = {}; // native path; empty = the default choice
    ZekLogClock clock = nullptr;
    char text[kZekLogTextChars + 1] = {};
    // The 3 extra characters are for CR, LF and the terminating zero.
    char line[kStampChars + kZekLogTextChars + 3] = {};
};

// Constant initialisation makes the lock and the state ready before any constructor of a global
// object runs, so such constructors can log.
constinit std::mutex g_lock;
constinit LogState g_state;

std::tm LocalNow()
{
    // Called with the lock held, so the clock must not write to the log itself: the mutex is not
    // recursive.
    if (g_state.clock != nullptr) {
        return g_state.clock();
    }
    const std::time_t now = std::time(nullptr);
    // std::localtime's result is shared; it is read at once, under the log's lock.
    const std::tm* local = std::localtime(&now);
    return local != nullptr ? *local : std::tm{};
}

void CopyCut(char* destination, std::size_t capacity, const char* source)
{
    // snprintf cuts a source that is too long and still terminates it.
    std::snprintf(destination, capacity, "%s", source);
}

bool AppendTo(const std::filesystem::path& file, const char* line, std::size_t length)
{
    return platform::WriteLogFile(file, line, length, true);
}

void AppendLine(const std::tm& when, const char* line, std::size_t length)
{
    char date[48];
    std::snprintf(date, sizeof date, "%04d%02d%02d", when.tm_year + 1900, when.tm_mon + 1, when.tm_mday);
    const std::string name = std::string(g_state.prefix) + date + ".log";
    // Only the last path component is kept, so a prefix containing folders cannot move the file
    // out of the chosen folder.
    const std::filesystem::path fileName = platform::NativePath(name).filename();
    if (g_state.folder[0] != '\0') {
        const std::filesystem::path folder(g_state.folder);
        // A folder that cannot be made fails the append, and the line has nowhere else to go.
        (void)platform::EnsureFolder(folder);
        AppendTo(folder / fileName, line, length);
        return;
    }
    const std::filesystem::path state = platform::UserStateFolder();
    // A folder that cannot be made fails the append, which counts the line as lost.
    (void)platform::EnsureFolder(state);
    AppendTo(state / fileName, line, length);
}

// The caller must hold g_lock, as the line is composed in the shared buffer.
void WriteLocked(const char* text)
{
    const std::tm when = LocalNow();
    const int used = std::snprintf(g_state.line, sizeof g_state.line, "%04d/%02d/%02d  %02d:%02d:%02d  %.*s",
                                   when.tm_year + 1900, when.tm_mon + 1, when.tm_mday, when.tm_hour, when.tm_min,
                                   when.tm_sec, static_cast<int>(kZekLogTextChars), text != nullptr ? text : "");
    if (used < 0) {
        return;
    }
    // snprintf returns the length the full line would have had, so it is capped at 4120 - 3 = 4117
    // characters, exactly the 22 of the stamp and 4095 of text.
    std::size_t length = std::min(static_cast<std::size_t>(used), sizeof g_state.line - 3);
    // Runs before the line reaches the file, and may change the length, so the terminator and line
    // end are placed afterwards.
    length = platform::HideSignatures(g_state.line, length);
    g_state.line[length] = '\0';
    if (g_state.flags & kZekLogCrLf) {
        g_state.line[length++] = '\r';
        g_state.line[length++] = '\n';
        g_state.line[length] = '\0';
    }
    if (!(g_state.flags & kZekLogToFile)) {
        return;
    }
    AppendLine(when, g_state.line, length);
}

} // namespace

void ZekLogInit(const char* prefix, std::uint32_t flags)
{
    std::lock_guard guard(g_lock);
    if (prefix != nullptr) {
        CopyCut(g_state.prefix, sizeof g_state.prefix, prefix);
    }
    // Zero keeps the current flags, so this call cannot switch all of them off.
    if (flags != 0) {
        g_state.flags = flags;
    }
}

void ZekLogTerm() {}

void ZekLogWrite(const char* text)
{
    std::lock_guard guard(g_lock);
    WriteLocked(text);
}

void ZekLog(const char* format, ...)
{
    if (format == nullptr) {
        return;
    }
    // Taken before formatting, because g_state.text is shared by all threads.
    std::lock_guard guard(g_lock);
    va_list args;
    va_start(args, format);
    std::vsnprintf(g_state.text, sizeof g_state.text, format, args);
    va_end(args);
    // Calls WriteLocked directly, since ZekLogWrite would lock the same mutex again.
    WriteLocked(g_state.text);
}

void ZekLogSetFolder(const std::filesystem::path& folder)
{
    std::lock_guard guard(g_lock);
    // Kept as a fixed array rather than a path object, so nothing is destroyed at exit. An empty
    // path stores an empty string, which AppendLine reads as the default choice.
    CopyCut(g_state.folder, sizeof g_state.folder, folder.c_str());
}

void ZekLogSetClockForTesting(ZekLogClock now)
{
    std::lock_guard guard(g_lock);
    g_state.clock = now;
}
