#include "tools/tableserver/ServerLog.h"

#include <cstdarg>
#include <cstdio>

#include "platform/Clock.h"

ServerLog::ServerLog(Sink sink) : sink_(std::move(sink)) {}

void ServerLog::Line(const char* format, ...)
{
    char text[512];
    const int stamp = std::snprintf(text, sizeof text, "%lld ", static_cast<long long>(platform::NowMs()));
    va_list args;
    va_start(args, format);
    std::vsnprintf(text + stamp, sizeof text - static_cast<std::size_t>(stamp), format, args);
    va_end(args);
    ++count_;
    if (sink_) {
        sink_(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text);
}
