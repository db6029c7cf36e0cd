// The engine's two logs, both in the user's state folder ($XDG_STATE_HOME/mrvt/, never the program
// folder, which may not be written) and both text with CR LF lines, the
// program's GBK written as UTF-8 (platform/LogFile.h):
// the run log "GameRun.log", recreated at each engine start, and the daily log
// "Game%d%02d%02d.log" (year, month, day), which the network library's daily log shares.
// Every line is appended whole with one write on a file opened for appending, so writers that
// share the file never interleave inside a line. The files are the user's own (mode 0600) and an
// address's "sign=" value is written as '*'. A line that cannot be written is lost, and the user
// is told (platform/LogFile.h).
// Any thread.
#pragma once

#include <string>

// Formats into at most 1023 bytes (a longer text is cut) and appends one daily-log line.
void WriteDailyLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
// (Re)creates the run log with its first line "GameCore Start".
void WriteRunLogStart();
// Formats into at most 1023 bytes and appends one run-log line.
void WriteRunLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The daily log's file name for today ("Game20141223.log"), without the folder.
std::string DailyLogFileName();
// The run log's name.
constexpr const char* kRunLogFileName = "GameRun.log";
