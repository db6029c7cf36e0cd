// The daily log of the network library, process-wide; the framework writes its diagnostics to it too.
// Any thread: one lock, alive for the whole process, serialises the entries.
//
// Each entry is one line "yyyy/mm/dd  hh:mm:ss  text" (local time), ended by CR LF under kZekLogCrLf,
// appended to the file <folder>/<prefix>yyyymmdd.log (mode 0600), which is opened and closed for
// every entry. The value of an address's "sign=" field is written as '*', and the text (the
// program's GBK) as UTF-8.
// The folder is a setting; until it is set the user's state folder is used ($XDG_STATE_HOME/mrvt/,
// never the program folder, which may not be written). Passwords and keys are never handed to this
// log.
#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>

constexpr std::uint32_t kZekLogToFile = 0x80000; // without it nothing is written
constexpr std::uint32_t kZekLogCrLf = 0x8;
constexpr std::size_t kZekLogTextChars = 4095; // the longest entry text; longer texts are cut

// Keeps the prefix (GBK; at most 259 characters) when one is given, and the flag word when it is
// non-zero. The defaults are "ZEKLog" and 0x80008.
void ZekLogInit(const char* prefix, std::uint32_t flags);
// Kept for the callers' shutdown order; the lock lives on, so later entries are still written.
void ZekLogTerm();
// Formats one entry printf-style and writes it; nothing is reported back.
void ZekLog(const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 1, 2)))
#endif
    ;
// Composes and appends one line for the text, cut to kZekLogTextChars.
void ZekLogWrite(const char* text);

// The folder of the daily files; empty restores the default choice.
void ZekLogSetFolder(const std::filesystem::path& folder);
// The local time the entries are stamped with; null restores the system's.
using ZekLogClock = std::tm (*)();
void ZekLogSetClockForTesting(ZekLogClock now);
