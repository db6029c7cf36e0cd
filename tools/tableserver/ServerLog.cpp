/*
 * A line is formatted in a local buffer before the lock is taken, then counted and written under
 * it to one place: the sink if there is one, else the open file, else standard error. The byte
 * count starts from the file's size at opening and grows with each line, and passing the limit
 * triggers RollOver within the same locked call.
 */
#include "tools/tableserver/ServerLog.h"

#include <cstdarg>
#include <cstdio>
#include <system_error>

#include "platform/Clock.h"
#include "platform/Gbk.h"

ServerLog::ServerLog(Sink sink) : sink_(std::move(sink)) {}

bool ServerLog::OpenFile(const std::filesystem::path& path, std::uint64_t maxBytes, std::string* error)
{
    platform::FileHandle file = platform::OpenPrivateAppend(path, error);
    if (file == nullptr) {
        return false;
    }
    std::error_code ec;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    std::lock_guard guard(mutex_);
    file_ = std::move(file);
    path_ = path;
    maxBytes_ = maxBytes;
    // An unreadable size counts as 0, which only delays the first roll-over.
    bytes_ = ec ? 0 : size;
    return true;
}

void ServerLog::Line(const char* format, ...)
{
    char text[512];
    const int stamp = std::snprintf(text, sizeof text, "%lld ", static_cast<long long>(platform::NowMs()));
    va_list args;
    va_start(args, format);
    // A longer message is cut to fit the 512 bytes, stamp and terminator included.
    std::vsnprintf(text + stamp, sizeof text - static_cast<std::size_t>(stamp), format, args);
    va_end(args);
    std::lock_guard guard(mutex_);
    ++count_;
    // The sink runs with the mutex held, so it must not call Line or Count on this log.
    if (sink_) {
        sink_(text);
        return;
    }
    if (file_ == nullptr) {
        std::fprintf(stderr, "%s\n", text);
        return;
    }
    const int written = std::fprintf(file_.get(), "%s\n", text);
    std::fflush(file_.get());
    bytes_ += written > 0 ? static_cast<std::uint64_t>(written) : 0;
    // The check follows the write, so a line is not split between two files.
    if (bytes_ >= maxBytes_) {
        RollOver();
    }
}

std::uint64_t ServerLog::Count() const
{
    std::lock_guard guard(mutex_);
    return count_;
}

void ServerLog::RollOver()
{
    std::filesystem::path older = path_;
    older += ".1";
    std::error_code ec;
    // file_ stays open across the rename, so a failed step leaves a stream to write on.
    std::filesystem::rename(path_, older, ec);
    std::string error;
    platform::FileHandle next = ec ? nullptr : platform::OpenPrivateAppend(path_, &error);
    if (next == nullptr) {
        // The lines go on into the file there is; the next roll-over is tried a file's length later.
        std::fprintf(stderr, "tableserver: the log %s cannot roll over: %s\n", path_.c_str(),
                     ec ? ec.message().c_str() : platform::GbkToUtf8(error).c_str());
        bytes_ = 0;
        return;
    }
    file_ = std::move(next);
    bytes_ = 0;
}
