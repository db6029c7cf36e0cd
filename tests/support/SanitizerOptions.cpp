#include "tests/support/SanitizerOptions.h"

#include <cstdlib>

namespace testsupport {

namespace {

// In single quotes, a quote in the value ending them for an escaped one.
std::string ShellQuoted(const std::string& text)
{
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

} // namespace

std::string SanitizerOptionWords()
{
    std::string words;
    for (const char* name : {"ASAN_OPTIONS", "LSAN_OPTIONS", "UBSAN_OPTIONS", "TSAN_OPTIONS"}) {
        if (const char* value = std::getenv(name)) {
            words += std::string(name) + "=" + ShellQuoted(value) + " ";
        }
    }
    return words;
}

} // namespace testsupport
