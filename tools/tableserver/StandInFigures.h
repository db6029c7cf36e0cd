// What the stand-ins of this machine share of each player's standing: the table server writes the
// figures of every player who sat at its table (silver at the table, score, level, games won, lost
// and drawn) into one file after each change, and the stand-in lobby answers a detail request with
// them, as a lobby knows what the platform's tables have told it. One line a user, in decimal:
//
//   user silver score level won lost drawn
//
// The file is replaced whole (written beside it, then renamed), so that a reader never sees half of
// it. A line that does not hold seven numbers is skipped by the reader. Free functions; any thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <system_error>

struct StandInFigures {
    std::int32_t userId = 0;
    std::int32_t silver = 0;
    std::int32_t score = 0;
    std::int32_t level = 0;
    std::int32_t won = 0;
    std::int32_t lost = 0;
    std::int32_t drawn = 0;
};

using StandInFigureTable = std::map<std::int32_t, StandInFigures>;

// Replaces the file with the table's figures; false with *error set when it cannot be written.
inline bool WriteStandInFigures(const std::string& path, const StandInFigureTable& table, std::string* error)
{
    const std::string next = path + ".new";
    {
        std::ofstream out(next, std::ios::trunc);
        for (const auto& [user, f] : table) {
            out << user << ' ' << f.silver << ' ' << f.score << ' ' << f.level << ' ' << f.won << ' ' << f.lost << ' '
                << f.drawn << '\n';
        }
        out.flush();
        if (!out) {
            *error = "cannot write " + next;
            return false;
        }
    }
    std::error_code failed;
    std::filesystem::rename(next, path, failed);
    if (failed) {
        *error = "cannot replace " + path + ": " + failed.message();
        return false;
    }
    return true;
}

// The figures the file holds; empty when it cannot be read (the table server has written none yet).
inline StandInFigureTable ReadStandInFigures(const std::string& path)
{
    StandInFigureTable table;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        StandInFigures f;
        std::string rest;
        if (fields >> f.userId >> f.silver >> f.score >> f.level >> f.won >> f.lost >> f.drawn && !(fields >> rest)) {
            table[f.userId] = f;
        }
    }
    return table;
}
