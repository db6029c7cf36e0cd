// tableserver: hosts one table of 抛星 for the client to play at on this machine. Robots play every
// seat no human client takes. It prints "listening port=N" as its first line, logs one line per
// message to standard error (or to its --log file, which rolls over), writes each round as a replay
// file into the --replays folder when it is given one (keeping the newest --keep-replays), and ends
// on SIGINT or SIGTERM (a second one ends it at once), or after --rounds rounds. Exit status 0, 1
// when it cannot listen or wait, 2 for a usage, key-file or log-file problem.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>

#include "net/ZekKeyTable.h"
#include "net/ZekLog.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/StopSignalWaiter.h"
#include "tools/tableserver/ServerLog.h"
#include "tools/tableserver/TableServer.h"
#include "tools/tableserver/TableServerOptions.h"

int main(int argc, char** argv)
{
    TableServerOptions options;
    std::string error;
    if (!ParseTableServerOptions(argc, argv, &options, &error)) {
        std::fprintf(stderr, "tableserver: %s\n%s", error.c_str(), kTableServerUsage);
        return 2;
    }
    if (options.help) {
        std::fputs(kTableServerUsage, stdout);
        return 0;
    }
    const std::string keyFile =
        options.keyFile.empty() ? (platform::UserConfigFolder() / "keys").string() : options.keyFile;
    ZekKeyTable keys;
    if (!keys.Load(keyFile, error)) {
        std::fprintf(stderr, "tableserver: %s\n", platform::GbkToUtf8(error).c_str());
        return 2;
    }
    const std::uint8_t* key = keys.Entry(kServerKeyEntry);
    if (key == nullptr) {
        std::fprintf(stderr, "tableserver: the key file %s has no entry %zu\n", keyFile.c_str(), kServerKeyEntry);
        return 2;
    }
    if (!options.seedGiven) {
        options.server.table.seed = std::random_device{}();
    }
    // The rules' own diagnostics stay out of the program folder; the server logs its refusals itself.
    ZekLogInit("tableserver", kZekLogCrLf);
    ServerLog log;
    if (!options.logFile.empty() && !log.OpenFile(options.logFile, options.logBytes, &error)) {
        std::fprintf(stderr, "tableserver: the log cannot be opened: %s\n", platform::GbkToUtf8(error).c_str());
        return 2;
    }
    log.Line("seed %u", options.server.table.seed);
    // The stop signals are waited for before the server starts a thread of its own (the replays'
    // writer), which could otherwise take one and end at once, and before the port is told: whoever
    // reads it may stop the server at once. The server is made after the waiter but outlives it: a
    // signal that comes while the program ends stops a server that is still there.
    std::optional<TableServer> server;
    std::atomic<bool> stopAsked{false};
    std::atomic<TableServer*> running{nullptr};
    const platform::StopSignalWaiter stops([&] {
        stopAsked = true;
        if (TableServer* made = running.load()) {
            made->Stop();
        }
    });
    server.emplace(options.server, std::span<const std::uint8_t, 16>(key, 16), log);
    running = &*server;
    if (stopAsked) {
        server->Stop();
    }
    if (!server->Listen(&error)) {
        std::fprintf(stderr, "tableserver: %s\n", error.c_str());
        return 1;
    }
    std::printf("listening port=%u\n", server->Port());
    std::fflush(stdout);
    return server->Run();
}
