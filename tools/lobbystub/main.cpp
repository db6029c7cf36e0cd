// lobbystub: a stand-in for the platform's lobby (see LobbyStub.h). It publishes the lobby's window,
// prints the lobby command line for it and, given a program after "--", starts that program with
// the command line as its last argument. It ends when that program ends, when its window is closed,
// or after --exit-after milliseconds; a client still running then gets a while to see the window gone
// and end. Exit status: the client's (128 + the signal that ended it), 0 without a client, or 2 for
// a usage, key-file or window problem.
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/EngineFiles.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/LobbyMessages.h"
#include "net/CZekCipher.h"
#include "net/ZekKeyTable.h"
#include "net/ZekStageHeader.h"
#include "platform/Gbk.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/posix/ChildProcess.h"
#include "tools/lobbystub/LobbyStub.h"

namespace {

// Printed after the error text when Parse refuses the arguments. There is no help option, so
// "--help" is an unknown argument that brings this text and status 2. A new option needs a line
// here as well as a branch in Parse.
const char kUsage[] =
    "usage: lobbystub --server HOST:PORT [--key-file FILE] [--journal FILE] [--exit-after MS]\n"
    "                 [--game ID] [--room ID] [--user ID] [--table N] [--seat N] [--look-on] [--start-button]\n"
    "                 [--title TEXT] [--flags12 N] [--flags13 N] [--flags14 N] [--match]\n"
    "                 [--player USER:SEAT]... [--looker USER:SEAT]... [--titles A|B|...]\n"
    "                 [--omit-own] [--truncate BYTES] [--robots] [--figures FILE]\n"
    "                 [--sign-text TEXT] [--sign-user ID] [--sign-token-offset N] [--sign-silent]\n"
    "                 [--advert-host HOST:PORT] [--notice-host HOST:PORT] [--allow-domain NAME]...\n"
    "                 [--client-output FILE] [-- PROGRAM [ARGS...]]\n"
    "  The key file (default $XDG_CONFIG_HOME/mrvt/keys) holds the lobby key as its entry 3. The\n"
    "  journal (default: standard output) gets one line per event. PROGRAM is started with ARGS and\n"
    "  the lobby command line as its last argument. Texts are UTF-8. The figures file is the one the\n"
    "  table server writes (--figures): a player's detail carries the figures it holds.\n";

// The period of main's timer. The client's end and the deadline are both looked at on a tick only,
// so --exit-after 10 still runs until the first tick, at about 50 ms.
constexpr UINT kPollMs = 50;
// How long a client may take to end once the lobby's window is gone (it looks every second).
constexpr int kClientEndMs = 30000;
// 24 hours, 86,400,000 ms, which also lies inside the 32-bit range ParseLong lets through.
constexpr long kDefaultExitAfterMs = 24L * 3600 * 1000;

// What Parse gathers. Empty texts have a meaning for main: no keyFile takes "keys" in the user's
// configuration folder, no journal is standard output, and an empty program means that no client
// is started. allowedDomains left empty leaves the domain list on disk as it is.
struct Arguments {
    LobbyStubOptions stub;
    std::string keyFile;
    std::string journal;
    std::string clientOutput;
    long exitAfterMs = kDefaultExitAfterMs;
    std::vector<std::string> allowedDomains;
    std::vector<std::string> program;
};

// Takes a whole decimal number and leaves *out alone on failure. The empty text is refused first,
// because strtol would give 0 for it with end on the closing zero, just as for a good number.
// "12x" fails as end stops at the x. The range is that of 32 bits even where long is wider, so
// that ParseInt's cast loses nothing.
bool ParseLong(const char* text, long* out)
{
    if (text == nullptr || *text == '\0') {
        return false;
    }
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || value < -2147483648L || value > 2147483647L) {
        return false;
    }
    *out = value;
    return true;
}

bool ParseInt(const char* text, std::int32_t* out)
{
    long value = 0;
    if (!ParseLong(text, &value)) {
        return false;
    }
    *out = static_cast<std::int32_t>(value);
    return true;
}

// Reads USER:SEAT, split at the first colon: "1002:1" gives user 1002 in seat 1, while "1:2:3"
// fails because "2:3" is no number. The comma expression stores the seat only once both numbers
// are good; the user may already be stored when the seat fails.
bool ParsePlayer(const char* text, LobbyStubPlayer* out)
{
    const char* colon = text == nullptr ? nullptr : std::strchr(text, ':');
    std::int32_t seat = 0;
    return colon != nullptr && ParseInt(std::string(text, colon).c_str(), &out->userId) && ParseInt(colon + 1, &seat) &&
           (out->seat = seat, true);
}

// Splits at the last colon, so a host may hold colons itself: "::1:9000" gives host "::1" and port
// 9000. An empty host and a port outside 1 to 65535 are refused before anything is stored.
bool ParseServer(const std::string& text, LobbyStubOptions* out)
{
    const std::size_t colon = text.rfind(':');
    std::int32_t port = 0;
    if (colon == std::string::npos || colon == 0 || !ParseInt(text.substr(colon + 1).c_str(), &port) || port < 1 ||
        port > 65535) {
        return false;
    }
    out->serverHost = text.substr(0, colon);
    out->serverPort = port;
    return true;
}

// The platform installs the advert views' allowed-domain list; the stand-in lobby writes it for
// the client: one 64-byte record a domain, enciphered with the key file's entry 4.
bool WriteDomainList(const ZekKeyTable& keys, const std::vector<std::string>& domains, std::string* error)
{
    const std::uint8_t* key = keys.Entry(kAdvertDomainKeyEntry);
    if (key == nullptr) {
        *error = "the key file has no entry 4";
        return false;
    }
    // The list is built in memory and written in one go, so a bad name or a failed encipherment
    // leaves the file on disk untouched.
    std::string file;
    for (const std::string& domain : domains) {
        // The record starts as zeros and the name may fill 63 bytes at the most, so at least one
        // zero byte ends it. A 9-byte name is followed by 55 zeros.
        std::array<std::uint8_t, 64> plain{};
        if (domain.empty() || domain.size() >= plain.size()) {
            *error = "a domain name of 1 to 63 bytes is needed";
            return false;
        }
        std::copy(domain.begin(), domain.end(), plain.begin());
        std::array<std::uint8_t, 64> sealed{};
        std::size_t written = 0;
        if (CZekCipher().Transform(key, 128, plain.data(), plain.size(), sealed.data(), sealed.size(), &written,
                                   kZekMethodAes | 0x1) == 0) {
            *error = "the list could not be enciphered";
            return false;
        }
        // Records follow one another with no header or separator, so two domains make a file of
        // 128 bytes.
        file.append(reinterpret_cast<const char*>(sealed.data()), sealed.size());
    }
    const std::string path = GetAdvertDomainFile();
    const std::filesystem::path native = platform::NativePath(path);
    // A failure to make the folder is not reported here: the write that follows then fails and
    // gives the error with the path.
    std::error_code ec;
    if (native.has_parent_path()) {
        std::filesystem::create_directories(native.parent_path(), ec);
    }
    if (WriteWholeFile(path, file.data(), file.size()) == 0) {
        *error = "it cannot be written to " + path;
        return false;
    }
    return true;
}

// Goes through the arguments once, left to right. Each branch that takes a value moves i on to it,
// and the shared check of ok at the loop's end turns a bad or missing value into the error. On
// false, *a may be partly filled and is not to be used. A single option given twice keeps its last
// value, while --player, --looker and --allow-domain add up.
bool Parse(int argc, char** argv, Arguments* a, std::string* error)
{
    bool haveServer = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Null when the option is the last word; ParseInt, ParseLong and ParsePlayer take null as
        // a bad value, so their branches need no check of their own.
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        // Steps over the value and reads it. The step comes even when the value is bad, which does
        // no harm, as Parse then returns.
        auto number = [&](std::int32_t* out) {
            ++i;
            return ParseInt(value, out);
        };
        bool ok = true;
        // All words after "--" belong to the client, even those spelled like options of this
        // program. With nothing after it the program stays empty and no client is started.
        if (arg == "--") {
            a->program.assign(argv + i + 1, argv + argc);
            break;
        } else if (arg == "--server") {
            ++i;
            ok = value != nullptr && ParseServer(value, &a->stub);
            haveServer = ok;
        } else if (arg == "--advert-host" || arg == "--notice-host" || arg == "--allow-domain") {
            ok = value != nullptr;
            if (ok) {
                if (arg == "--allow-domain") {
                    a->allowedDomains.emplace_back(value);
                } else {
                    (arg == "--advert-host" ? a->stub.advertHost : a->stub.noticeHost) = value;
                }
                ++i;
            }
        } else if (arg == "--key-file" || arg == "--journal" || arg == "--client-output" || arg == "--title" ||
                   arg == "--titles" || arg == "--sign-text" || arg == "--figures") {
            ++i;
            ok = value != nullptr;
            if (ok) {
                const std::string text = value;
                if (arg == "--key-file") {
                    a->keyFile = text;
                } else if (arg == "--journal") {
                    a->journal = text;
                } else if (arg == "--client-output") {
                    a->clientOutput = text;
                } else if (arg == "--title") {
                    // The command line's texts are UTF-8 but the stub's options hold GBK, so
                    // title, item titles and signature text are converted here. Paths stay as they
                    // were given.
                    a->stub.title = platform::Utf8ToGbk(text);
                } else if (arg == "--titles") {
                    // Kept apart from the text, so that --titles "" (a list that is empty) differs
                    // from no --titles at all.
                    a->stub.hasTitles = true;
                    a->stub.titles = platform::Utf8ToGbk(text);
                } else if (arg == "--figures") {
                    a->stub.figuresFile = text;
                } else {
                    a->stub.signText = platform::Utf8ToGbk(text);
                }
            }
        } else if (arg == "--game") {
            ok = number(&a->stub.gameId);
        } else if (arg == "--room") {
            ok = number(&a->stub.roomId);
        } else if (arg == "--user") {
            ok = number(&a->stub.userId);
        } else if (arg == "--table") {
            std::int32_t v = 0;
            // The comma expression stores the number only after it has been read well and then
            // yields true for ok.
            ok = number(&v) && (a->stub.table = v, true);
        } else if (arg == "--seat") {
            std::int32_t v = 0;
            ok = number(&v) && (a->stub.seat = v, true);
        } else if (arg == "--flags12") {
            ok = number(&a->stub.flags12);
        } else if (arg == "--flags13") {
            ok = number(&a->stub.flags13);
        } else if (arg == "--flags14") {
            ok = number(&a->stub.flags14);
        } else if (arg == "--sign-user") {
            ok = number(&a->stub.signUser);
        } else if (arg == "--sign-token-offset") {
            ok = number(&a->stub.signTokenOffset);
        } else if (arg == "--truncate" || arg == "--exit-after") {
            ++i;
            long v = 0;
            // Negative values are refused, so the "whole record" value of truncateTo, -1, comes
            // only from leaving --truncate out. --truncate 0 is allowed and asks for a record of
            // no bytes.
            ok = ParseLong(value, &v) && v >= 0;
            (arg == "--truncate" ? a->stub.truncateTo : a->exitAfterMs) = v;
        } else if (arg == "--player" || arg == "--looker") {
            ++i;
            LobbyStubPlayer p;
            ok = ParsePlayer(value, &p);
            (arg == "--player" ? a->stub.others : a->stub.lookers).push_back(p);
        } else if (arg == "--look-on") {
            a->stub.lookOn = 1;
        } else if (arg == "--start-button") {
            a->stub.startButton = 1;
        } else if (arg == "--match") {
            a->stub.match = true;
        } else if (arg == "--omit-own") {
            a->stub.omitOwn = true;
        } else if (arg == "--robots") {
            a->stub.robots = true;
        } else if (arg == "--sign-silent") {
            a->stub.signSilent = true;
        } else {
            *error = "unknown argument " + arg;
            return false;
        }
        if (!ok) {
            *error = "a bad or missing value for " + arg;
            return false;
        }
    }
    // Needed because the default port, 0, is none that ParseServer would accept.
    if (!haveServer) {
        *error = "--server HOST:PORT is needed";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread, as it may write the environment: the client it starts meets it there.
    if (!platform::PublishRuntimeFolder()) {
        std::fprintf(stderr, "lobbystub: no private runtime folder can be made\n");
    }
    Arguments args;
    std::string error;
    if (!Parse(argc, argv, &args, &error)) {
        std::fprintf(stderr, "lobbystub: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // The keys are loaded before the journal is opened or a window published, so a bad key file
    // leaves no trace of the run.
    const std::filesystem::path keyFile =
        args.keyFile.empty() ? platform::UserConfigFolder() / "keys" : std::filesystem::path(args.keyFile);
    ZekKeyTable keys;
    if (!keys.Load(keyFile, error) || keys.Entry(kLobbyKeyEntry) == nullptr) {
        // Two causes share this message: the load failed and left a text, or the table loaded
        // without the lobby's entry and the text is empty.
        std::fprintf(stderr, "lobbystub: the key file %s: %s\n", keyFile.c_str(),
                     error.empty() ? "no lobby key (entry 3)" : platform::GbkToUtf8(error).c_str());
        return 2;
    }
    std::FILE* journal = stdout;
    if (!args.journal.empty()) {
        // Opened for appending, so several runs can share one journal.
        journal = std::fopen(args.journal.c_str(), "a");
        if (journal == nullptr) {
            std::fprintf(stderr, "lobbystub: the journal %s cannot be written\n", args.journal.c_str());
            return 2;
        }
    }
    // Must come before the client is started, as the list is written for the client to find.
    if (!args.allowedDomains.empty() && !WriteDomainList(keys, args.allowedDomains, &error)) {
        std::fprintf(stderr, "lobbystub: the allowed-domain list: %s\n", platform::GbkToUtf8(error).c_str());
        return 2;
    }
    // Held by pointer so that main can destroy it at a moment of its choosing, before the journal
    // it writes to is closed.
    auto stub = std::make_unique<LobbyStub>(args.stub, keys.Entry(kLobbyKeyEntry), journal);
    if (!stub->Open(&error)) {
        std::fprintf(stderr, "lobbystub: the lobby's window cannot be published: %s\n",
                     platform::GbkToUtf8(error).c_str());
        return 2;
    }
    stub->Note("window " + std::to_string(stub->GetSafeHwnd()));
    stub->Note("command-line " + stub->CommandLine());

    platform::ChildProcess client;
    if (!args.program.empty()) {
        // The first word is the program itself and the rest are its arguments. "-- client -v"
        // starts "client" with "-v" and then the lobby command line. The window has to be open by
        // now, since that command line is made for it.
        std::vector<std::string> clientArgs(args.program.begin() + 1, args.program.end());
        clientArgs.push_back(stub->CommandLine());
        if (!client.Start(args.program.front(), clientArgs, args.clientOutput, &error)) {
            stub->Note("client-not-started " + error);
            return 2;
        }
        stub->Note("client-started pid=" + std::to_string(client.Pid()));
    }
    // A timer of no window: its ticks arrive with hwnd 0 and are told apart by this id.
    const UINT poll = SetTimer(0, 0, kPollMs);
    const platform::Millis deadline = platform::NowMs() + args.exitAfterMs;
    bool clientEnded = false;
    MSG msg;
    // Three ways out: the client ended, the deadline passed, or GetMessage returned 0 for a quit
    // message. clientEnded is set on the first only, so after the other two a started client still
    // has to be brought to its end.
    while (GetMessage(&msg)) {
        if (msg.hwnd == 0 && msg.message == WM_TIMER && msg.wParam == poll) {
            if (!args.program.empty() && !client.Running()) {
                clientEnded = true;
                break;
            }
            if (platform::NowMs() >= deadline) {
                stub->Note("timed-out");
                break;
            }
            // A tick is used up here; the other messages go on to their windows, which is how the
            // stub gets to answer the client.
            continue;
        }
        DispatchMessage(msg);
    }
    int status = 0;
    if (!args.program.empty()) {
        if (!clientEnded) {
            // The client watches the lobby's window and ends once it is gone.
            stub->Destroy();
            // A result of -1 is taken as "still running" after the 30 seconds, and only then is
            // the client stopped by force.
            if (client.Wait(kClientEndMs) == -1) {
                stub->Note("client-stopped");
                client.Stop();
            }
        }
        // The client has ended or been stopped on each path to here, so a wait of 0 ms is enough
        // to fetch its status, which becomes this program's own. Without a client the status stays
        // 0, after a time-out too.
        status = client.Wait(0);
        stub->Note("client-ended " + std::to_string(status));
    }
    // The stub goes first because it holds the journal's pointer without owning it; closing the
    // file earlier would leave it a dead one.
    stub.reset();
    if (journal != stdout) {
        std::fclose(journal);
    }
    return status;
}
