// What a test needs of the machine (a tool on PATH, a server it starts, a device, a font). Where
// it is missing the test ends at once and names it: under CI=true as a failure, since a machine set
// up by tools/setup.sh has everything and a skip there would hide a lost test; elsewhere as a skip.
// Test thread.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

namespace testsupport {

// True when CI=true is set: a test that lacks what it needs fails instead of skipping.
bool MustHaveEverything();

// The programs of the list that are not on PATH, as "xwd, xdotool"; empty when all are there.
std::string MissingPrograms(std::initializer_list<const char*> programs);

// Records the lack of `what` at file:line: a fatal failure under CI=true, else a skip.
void RecordLack(const char* file, int line, const std::string& what);

} // namespace testsupport

// Ends the test (or its SetUp) for the lack of `what`, which names what is missing.
#define MRVT_LACKING(what) return ::testsupport::RecordLack(__FILE__, __LINE__, (what))

// Ends the test (or its SetUp) unless every program named is on PATH.
#define MRVT_NEEDS_PROGRAMS(...)                                                                                       \
    do {                                                                                                               \
        const std::string mrvtMissingPrograms = ::testsupport::MissingPrograms({__VA_ARGS__});                         \
        if (!mrvtMissingPrograms.empty()) {                                                                            \
            MRVT_LACKING("not installed: " + mrvtMissingPrograms);                                                     \
        }                                                                                                              \
    } while (false)
