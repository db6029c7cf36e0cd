/*
 * Turns the lobby's '|'-separated argument into typed fields. Parse strips the quotes, splits a
 * private copy, checks the field count, host and port, and only then assigns the members. After a
 * failure the public fields therefore hold their defaults, and Error() says why.
 */
#include "framework/core/LobbyCommandLine.h"

#include <vector>

#include "engine/core/EngineText.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/RecordFields.h"

// Starts from a fresh object so that a second Parse keeps nothing from the first.
LobbyCommandLine::Result LobbyCommandLine::Parse(std::string_view commandLine, int defaultPort)
{
    *this = LobbyCommandLine{};
    std::string text(commandLine);
    if (!text.empty() && text.front() == '"') {
        // The lobby quotes the whole argument; a lone or unmatched quote leaves nothing to drop at the end.
        text.erase(0, 1);
        if (!text.empty() && text.back() == '"') {
            text.pop_back();
        }
    }
    // The entries point into text, which must stay alive and unchanged while they are used.
    std::vector<char*> fields(kMaxFields);
    fieldCount_ = SplitBar(text.data(), fields.data(), kMaxFields, nullptr);
    if (fieldCount_ < kMinFields) {
        error_ = "the command line has " + std::to_string(fieldCount_) + " fields, at least 9 are needed";
        return Result::kTooFewFields;
    }
    // A field past the end reads as 0, which is how the optional ones get their default.
    auto number = [&](int i) { return i < fieldCount_ ? ParseInt(fields[static_cast<std::size_t>(i)]) : 0; };
    const std::string host = fields[1];
    if (host.size() > kMaxHostChars) {
        error_ = "the server host of the command line has more than 31 characters";
        return Result::kInvalid;
    }
    // 0 passes the range check because it stands for the default port.
    const int portField = number(11);
    if (portField < 0 || portField > 65535) {
        error_ = "the server port " + std::to_string(portField) + " of the command line is outside 1-65535";
        return Result::kInvalid;
    }
    gameId = number(0);
    serverHost = host;
    roomId = number(2);
    // Going through uint32_t keeps a negative number from being sign-extended if HWND is wider
    // than 32 bits.
    lobbyWindow = static_cast<HWND>(static_cast<std::uint32_t>(number(3)));
    field4 = number(4);
    userId = number(5);
    table = number(6);
    seat = number(7);
    lookOn = number(8);
    field9 = number(9);
    if (fieldCount_ > 10) {
        const std::string_view full(fields[10]);
        title = std::string(full.substr(0, recordfields::GbkCutLength(full, kMaxTitleChars)));
    }
    port = portField == 0 ? defaultPort : portField;
    flags12 = number(12);
    flags13 = number(13);
    flags14 = number(14);
    return Result::kOk;
}
