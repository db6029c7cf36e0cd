// TableReplayWriter: writes each round the table server hosts as a table replay file (layout 1, the
// file the client's replay panel plays, built by the replay file of the client's recorder) into a
// folder: the table and its five players as the round begins, then every notification that one
// human seat gets, stamped with the milliseconds since the round began, up to the round's result.
// The seat is the first human that gets the round's start record; a round without a human is not
// written. The file is named after the game, the round of this run and the local time it began
// ("mrvt-round3-20261224-185012.lqrep"), in ASCII: the client reads its command line as the
// lobby's GBK text, so a name in another script given to it there would not be found. A file that
// cannot be written is logged and the table goes on.
//
// Server thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

#include "framework/shell/ReplayFile.h"
#include "platform/Clock.h"
#include "tools/tableserver/ServerLog.h"
#include "tools/tableserver/TableGame.h"

class TableReplayWriter {
public:
    // The client's application name and version: a replay of another name or version is not the
    // client's to play as it stands.
    static constexpr const char* kAppName = "mrvt";

    // folder: where the files go (made when missing); game: the table whose rounds are written.
    TableReplayWriter(std::filesystem::path folder, int versionMajor, int versionMinor, const TableGame& game,
                      ServerLog& log);
    TableReplayWriter(const TableReplayWriter&) = delete;
    TableReplayWriter& operator=(const TableReplayWriter&) = delete;

    // One notification as the table sends it to the humans at the chairs of the mask.
    void Observe(unsigned chairs, std::int32_t id, std::span<const std::uint8_t> body);

    // The file written last; empty before the first.
    const std::filesystem::path& LastFile() const { return lastFile_; }

private:
    void Begin(int chair);
    void Save();

    std::filesystem::path folder_;
    int versionMajor_ = 0;
    int versionMinor_ = 0;
    const TableGame& game_;
    ServerLog& log_;
    ReplayFile replay_{ReplayLayout::Table};
    int chair_ = -1; // the seat recorded; -1 between rounds
    platform::Millis startedAt_ = 0;
    std::filesystem::path file_; // where the round being recorded goes
    std::filesystem::path lastFile_;
};
