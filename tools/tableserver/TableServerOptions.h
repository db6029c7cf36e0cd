// The table server's command line. Free functions; the main thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/tableserver/TableServer.h"

// The key file entry of the game server's codec key (the client selects the same entry).
constexpr std::size_t kServerKeyEntry = 2;

extern const char kTableServerUsage[];

// The size at which the log file rolls over: some two thousand rounds' lines.
constexpr std::uint64_t kDefaultLogBytes = 16ull * 1024 * 1024;

struct TableServerOptions {
    TableServerSettings server;
    std::string keyFile; // empty: the user's config folder's "keys"
    std::string logFile; // empty: standard error
    std::uint64_t logBytes = kDefaultLogBytes;
    bool seedGiven = false;
    bool help = false;
};

// False with *error set for an unknown option, a missing value or a value out of its range.
bool ParseTableServerOptions(int argc, const char* const* argv, TableServerOptions* out, std::string* error);
