/*
 * Turns the command line into a TableServerOptions, walking the arguments once from left to right.
 * Flags are handled first; each remaining option takes the next argument as its value, and numbers
 * pass through ParseNumber with the range of their option. The first mistake stops the walk with
 * *error set, and the fields stored before it stay changed. An option given twice keeps its last
 * value. File names, folders and the address are only stored here, not opened or checked.
 */
#include "tools/tableserver/TableServerOptions.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/Gbk.h"

const char kTableServerUsage[] =
    "usage: tableserver [--port N] [--key-file F] [--robot-delay MS] [--seed S] [--rounds K]\n"
    "                   [--humans N] [--bind ADDRESS] [--room ID] [--table N] [--silver]\n"
    "                   [--match TABLES] [--match-start S] [--match-rounds R] [--match-fee F]\n"
    "                   [--replays FOLDER] [--keep-replays N] [--log FILE] [--log-bytes N]\n"
    "                   [--level-titles A|B|...] [--figures FILE]\n"
    "  --port N         the port to listen on; 0 (the default) picks a free one\n"
    "  --key-file F     the codec key file (default $XDG_CONFIG_HOME/mrvt/keys); entry 2 is the key\n"
    "  --robot-delay MS how long a robot takes for a move (default 1000)\n"
    "  --seed S         the seed of the deals and the robots' choices (default: a random one)\n"
    "  --rounds K       end with status 0 after K rounds (default 0: run until stopped)\n"
    "  --humans N       begin a round only while N human clients are seated (default 1)\n"
    "  --bind ADDRESS   the IPv4 address to listen on (default 127.0.0.1, this machine only)\n"
    "  --room ID        the room id the clients enter with (default 1)\n"
    "  --table N        the table number the clients enter with (default 0)\n"
    "  --silver         a silver table: the rounds move silver, the base silver following the\n"
    "                   lowest silver at the table (the client's room must be a silver room)\n"
    "  --match TABLES   match mode: one client signs up for a match of TABLES tables of robots,\n"
    "                   plays its rounds at this table and goes out with the lower half by score\n"
    "  --match-start S  the match starts S seconds after the sign-up (default 20)\n"
    "  --match-rounds R the rounds of the match; the last round's players are ranked (default 2)\n"
    "  --match-fee F    the sign-up fee in silver (default 100)\n"
    "  --replays FOLDER write each round as a replay file (.lqrep) of its first human seat there\n"
    "  --keep-replays N keep the newest N of the server's replay files there (default 1000)\n"
    "  --log FILE       write the log to FILE (made private) instead of standard error\n"
    "  --log-bytes N    past N bytes the log becomes FILE.1 and a new one begins (default 16 MiB)\n"
    "  --level-titles A|B|...  the room's title of each level from 0 (UTF-8), given with the results\n"
    "  --figures FILE   after each change, write every player's silver, score, level and games won,\n"
    "                   lost and drawn there (one line a user), which the stand-in lobby reads\n";

namespace {

// Accepts a whole decimal number from low to high, both included. On failure *out keeps its old
// value, so a caller must look at the result before it uses the number.
bool ParseNumber(const char* text, long long low, long long high, long long* out)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    // strtoll sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    const long long value = std::strtoll(text, &end, 10);
    // Text after the digits fails too: "4096k" stops at the 'k'. Without digits, end stays at the
    // start of the text, which is not its terminator, so "abc" is refused as well.
    if (errno != 0 || *end != '\0' || value < low || value > high) {
        return false;
    }
    *out = value;
    return true;
}

// "A|B|..." (UTF-8): the title of level 0, 1, ...; false for an empty title or one too long.
bool ParseLevelTitles(const char* text, std::vector<LevelTitleEntry>* out)
{
    out->clear();
    const std::string gbk = platform::Utf8ToGbk(text);
    std::size_t from = 0;
    // The loop ends only through its returns. For "A|B", level 0 takes "A" and from moves to 2; no
    // bar follows, so "B" becomes level 1 and the result is true. "A|" fails at level 1 with an
    // empty title, and the entry of level 0 stays in *out.
    for (std::int32_t level = 0;; ++level) {
        const std::size_t bar = gbk.find('|', from);
        const std::string title = gbk.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
        LevelTitleEntry entry;
        // The size is that of the converted GBK text, not of the UTF-8 argument. A title must be
        // shorter than its field, which also keeps the memcpy below within bounds.
        if (title.empty() || title.size() >= sizeof entry.title) {
            return false;
        }
        entry.key = level;
        std::memcpy(entry.title, title.data(), title.size());
        out->push_back(entry);
        if (bar == std::string::npos) {
            return true;
        }
        from = bar + 1;
    }
}

} // namespace

bool ParseTableServerOptions(int argc, const char* const* argv, TableServerOptions* out, std::string* error)
{
    TableServerSettings& s = out->server;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            // Parsing goes on after the help flag, so a mistake later on the line still makes the
            // call fail.
            out->help = true;
            continue;
        }
        if (arg == "--silver") {
            s.table.silverTable = true;
            continue;
        }
        // An option without a value must be handled above this point. The next argument is taken
        // whatever it looks like: "--log --silver" logs to a file named "--silver" and leaves the
        // table plain.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (value == nullptr) {
            *error = arg + " needs a value";
            return false;
        }
        ++i;
        long long n = 0;
        // Leaves the checked value in n and words the error with the option's own name and range.
        // The ranges passed below also keep the narrowing casts lossless: a port of at most 65535
        // fits its 16 bits.
        const auto number = [&](long long low, long long high) {
            if (!ParseNumber(value, low, high, &n)) {
                *error = arg + " wants a number from " + std::to_string(low) + " to " + std::to_string(high);
                return false;
            }
            return true;
        };
        if (arg == "--port") {
            if (!number(0, 65535)) {
                return false;
            }
            s.port = static_cast<std::uint16_t>(n);
        } else if (arg == "--key-file") {
            out->keyFile = value;
        } else if (arg == "--figures") {
            s.table.figuresFile = value;
        } else if (arg == "--replays") {
            s.replayFolder = value;
        } else if (arg == "--keep-replays") {
            if (!number(1, 100000000)) {
                return false;
            }
            s.keepReplays = static_cast<std::size_t>(n);
        } else if (arg == "--log") {
            out->logFile = value;
        } else if (arg == "--log-bytes") {
            if (!number(4096, 1LL << 40)) {
                return false;
            }
            out->logBytes = static_cast<std::uint64_t>(n);
        } else if (arg == "--robot-delay") {
            if (!number(0, 600000)) {
                return false;
            }
            s.table.robotDelayMs = static_cast<int>(n);
        } else if (arg == "--seed") {
            if (!number(0, 4294967295LL)) {
                return false;
            }
            s.table.seed = static_cast<std::uint32_t>(n);
            // Zero is a valid seed, so the value alone cannot tell whether one was given. Without
            // this flag main draws a random seed over it.
            out->seedGiven = true;
        } else if (arg == "--rounds") {
            if (!number(0, 1000000000)) {
                return false;
            }
            s.table.rounds = static_cast<int>(n);
        } else if (arg == "--humans") {
            if (!number(0, 5)) {
                return false;
            }
            s.table.humansToStart = static_cast<int>(n);
        } else if (arg == "--bind") {
            s.bindAddress = value;
        } else if (arg == "--room") {
            if (!number(-2147483648LL, 2147483647LL)) {
                return false;
            }
            s.table.roomId = static_cast<std::int32_t>(n);
        } else if (arg == "--table") {
            if (!number(0, 2147483647LL)) {
                return false;
            }
            s.table.tableNumber = static_cast<std::int32_t>(n);
        } else if (arg == "--match") {
            // Zero tables means a plain table, so the least value here is 1 and giving the option
            // turns match mode on. The other match options only set their fields and do not turn
            // it on.
            if (!number(1, 64)) {
                return false;
            }
            s.match.tables = static_cast<int>(n);
        } else if (arg == "--match-start") {
            // At most 604800 seconds, which is one week.
            if (!number(0, 86400 * 7)) {
                return false;
            }
            s.match.startSeconds = static_cast<int>(n);
        } else if (arg == "--match-rounds") {
            if (!number(1, 16)) {
                return false;
            }
            s.match.rounds = static_cast<int>(n);
        } else if (arg == "--match-fee") {
            if (!number(0, 2147483647LL)) {
                return false;
            }
            s.match.fee = static_cast<std::int32_t>(n);
        } else if (arg == "--level-titles") {
            // The parser clears the list first, so a second --level-titles replaces the titles of
            // the first instead of adding to them.
            if (!ParseLevelTitles(value, &s.table.levelTitles)) {
                *error = "--level-titles wants titles of 1 to 31 bytes between '|'";
                return false;
            }
        } else {
            *error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}
