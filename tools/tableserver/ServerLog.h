// ServerLog: the table server's log: one line per message it receives or sends and per event of a
// connection or of the table, written to standard error unless a test or a benchmark gives its own
// sink or the server names a file. Lines name ids, lengths, chairs and reasons; they never carry a
// key or the bytes of a body. A log file holds the deal's seed: it is its user's only. It rolls
// over: past its size it becomes the file's ".1" (the one before goes) and a new file begins, so
// that a server that runs for months keeps its newest lines and no more.
//
// Any thread: lines from several threads come whole, one after another.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

#include "platform/PrivateFile.h"

class ServerLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Without a sink the lines go to standard error.
    explicit ServerLog(Sink sink = {});
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // The lines go to the file from now on (appended, made when missing), rolling over at maxBytes;
    // false with *error saying why when it cannot be opened.
    bool OpenFile(const std::filesystem::path& path, std::uint64_t maxBytes, std::string* error);
    // One line, printf-style, stamped with the platform clock's milliseconds.
    void Line(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    std::uint64_t Count() const;

private:
    // Under the lock: the file's ".1" takes its lines and a new file begins.
    void RollOver();

    mutable std::mutex mutex_;
    Sink sink_;
    platform::FileHandle file_;
    std::filesystem::path path_;
    std::uint64_t maxBytes_ = 0;
    std::uint64_t bytes_ = 0; // in the file now
    std::uint64_t count_ = 0;
};
