#include "engine/core/EngineLog.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <mutex>

#include "platform/LogFile.h"
#include "platform/Paths.h"

namespace {

constexpr std::size_t kLogTextBytes = 1024;

std::tm LocalNow()
{
    static std::mutex mutex; // std::localtime shares one buffer
    const std::time_t now = std::time(nullptr);
    std::lock_guard<std::mutex> guard(mutex);
    return *std::localtime(&now);
}

std::string FormatText(const char* format, std::va_list args)
{
    char text[kLogTextBytes];
    std::vsnprintf(text, sizeof text, format, args); // cuts a longer text to 1023 bytes
    return text;
}

std::string FormatLine(const std::tm& t, const char* gap, const std::string& text)
{
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%02d/%02d/%02d     %02d:%02d:%02d%s", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, gap);
    return stamp + text + "\r\n";
}

// One write of the whole line on a file opened for appending: the line lands at the end in one
// piece even when another writer shares the file.
void WriteLine(const std::string& fileName, bool append, std::string line)
{
    const std::filesystem::path folder = platform::UserStateFolder();
    // A folder that cannot be made fails the write, which says so.
    (void)platform::EnsureFolder(folder);
    line.resize(platform::HideSignatures(line.data(), line.size()));
    // A log line that cannot be written has nowhere else to go.
    (void)platform::WriteLogFile(folder / fileName, line.data(), line.size(), append);
}

std::string DailyLogNameFor(const std::tm& t)
{
    char name[64];
    std::snprintf(name, sizeof name, "Game%d%02d%02d.log", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday);
    return name;
}

} // namespace

std::string DailyLogFileName()
{
    return DailyLogNameFor(LocalNow());
}

void WriteDailyLog(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    const std::tm now = LocalNow(); // one reading: the line's date names its file
    WriteLine(DailyLogNameFor(now), true, FormatLine(now, "      ", text));
}

void WriteRunLogStart()
{
    WriteLine(kRunLogFileName, false, FormatLine(LocalNow(), "     ", "GameCore Start"));
}

void WriteRunLog(const char* format, ...)
{
    std::va_list args;
    va_start(args, format);
    const std::string text = FormatText(format, args);
    va_end(args);
    WriteLine(kRunLogFileName, true, FormatLine(LocalNow(), "     ", text));
}
