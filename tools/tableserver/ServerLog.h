// ServerLog: the table server's log: one line per message it receives or sends and per event of a
// connection or of the table, written to standard error unless a test or a benchmark gives its own
// sink. Lines name ids, lengths, chairs and reasons; they never carry a key or the bytes of a body.
//
// Server thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class ServerLog {
public:
    using Sink = std::function<void(const std::string& line)>;

    // Without a sink the lines go to standard error.
    explicit ServerLog(Sink sink = {});
    ServerLog(const ServerLog&) = delete;
    ServerLog& operator=(const ServerLog&) = delete;

    // One line, printf-style, stamped with the platform clock's milliseconds.
    void Line(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    std::uint64_t Count() const
    {
        return count_;
    }

private:
    Sink sink_;
    std::uint64_t count_ = 0;
};
