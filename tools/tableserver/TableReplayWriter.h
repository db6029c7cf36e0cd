// TableReplayWriter: writes each round the table server hosts as a table replay file (layout 1, the
// file the client's replay panel plays, built by the replay file of the client's recorder) into a
// folder: the table and its five players as the round begins, then every notification that one
// human seat gets, stamped with the milliseconds since the round began, up to the round's result (a
// round that ends without one, by a forced quit, is not written).
// The seat is the first human that gets the round's start record; a round without a human is not
// written. The file is named after the game, the round of this run and the local time it began
// ("mrvt-round3-20261224-185012.lqrep"), in ASCII: the client reads its command line as the
// lobby's GBK text, so a name in another script given to it there would not be found. A file that
// cannot be written is logged and the table goes on.
//
// Server thread. The files are written, brought to the disk and the folder trimmed on a thread of
// the writer's own, so that a slow disk never holds the table; its end waits for that thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "framework/shell/ReplayFile.h"
#include "platform/Clock.h"
#include "tools/tableserver/ServerLog.h"
#include "tools/tableserver/TableGame.h"

class TableReplayWriter {
public:
    // The client's application name and version: a replay of another name or version is not the
    // client's to play as it stands.
    static constexpr const char* kAppName = "mrvt";

    // folder: where the files go (made when missing); game: the table whose rounds are written;
    // keep: how many of its files the folder keeps (at least one).
    TableReplayWriter(std::filesystem::path folder, int versionMajor, int versionMinor, const TableGame& game,
                      ServerLog& log, std::size_t keep);
    // Writes what is queued, then ends the writing thread.
    ~TableReplayWriter();
    TableReplayWriter(const TableReplayWriter&) = delete;
    TableReplayWriter& operator=(const TableReplayWriter&) = delete;

    // One notification as the table sends it to the humans at the chairs of the mask.
    void Observe(unsigned chairs, std::int32_t id, std::span<const std::uint8_t> body);

    // The file written last; empty before the first. Any thread.
    std::filesystem::path LastFile() const;

private:
    struct Job {
        std::string stem; // the name without its extension
        std::vector<std::uint8_t> bytes;
    };

    void Begin(int chair);
    void Save();
    // The round being recorded ended without its result (a forced quit): it is not written.
    void Abandon();
    // The writing thread: each job written, then the folder trimmed.
    void WriteQueued();
    void Write(const Job& job);
    void Trim();

    std::filesystem::path folder_;
    int versionMajor_ = 0;
    int versionMinor_ = 0;
    const TableGame& game_;
    ServerLog& log_;
    ReplayFile replay_{ReplayLayout::Table};
    int chair_ = -1; // the seat recorded; -1 between rounds
    platform::Millis startedAt_ = 0;
    std::string stem_; // the name of the round being recorded, without its extension
    std::size_t keep_ = 1;

    mutable std::mutex mutex_;
    std::condition_variable queued_;
    std::deque<Job> jobs_;
    bool ending_ = false;
    std::filesystem::path lastFile_;
    std::thread writer_; // last: it starts once the rest is made
};
