// LobbyCommandLine: the one argument the lobby starts the client with, '|'-separated fields:
//
//   0 game id, 1 server host (at most 31 characters), 2 room id, 3 lobby window, 4 (stored),
//   5 own user id, 6 table, 7 seat, 8 looker-on flag, then optional: 9 start-button flag,
//   10 title (at most 127 characters), 11 server port (missing or 0: the default), 12-14 flag words.
//
// A command line wrapped in double quotes loses them first. Integers are read as atoi reads them
// (saturating instead of overflowing). At most 30 fields are split off; those beyond 14 are ignored.
// A host that does not fit, or a port outside 1-65535, makes the command line invalid; a longer
// title is cut on a character boundary. Any thread; a value type.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/WinTypes.h"

class LobbyCommandLine {
public:
    enum class Result {
        kOk,
        kTooFewFields, // fewer than 9 fields: not started by the lobby
        kInvalid,      // a field the client cannot use; error() says which
    };
    static constexpr std::size_t kMaxHostChars = 31;
    static constexpr std::size_t kMaxTitleChars = 127;
    static constexpr int kMinFields = 9;
    static constexpr int kMaxFields = 30;

    // Parses the text; on kOk every field below holds its value.
    Result Parse(std::string_view commandLine, int defaultPort);
    const std::string& Error() const { return error_; }
    int FieldCount() const { return fieldCount_; }

    std::int32_t gameId = 0;
    std::string serverHost;
    std::int32_t roomId = 0;
    HWND lobbyWindow = 0;
    std::int32_t field4 = 0;
    std::int32_t userId = 0;
    std::int32_t table = 0;
    std::int32_t seat = 0;
    std::int32_t lookOn = 0;
    std::int32_t field9 = 0;
    std::string title;
    int port = 0;
    std::int32_t flags12 = 0;
    std::int32_t flags13 = 0;
    std::int32_t flags14 = 0;

private:
    std::string error_;
    int fieldCount_ = 0;
};
