// The sanitizers' option variables for a program a test starts with a clean environment (env -i): a
// client built with a sanitizer reads its leak suppressions from them as the test program does, and
// without them reports the libraries' own blocks (tests/lsan.supp) and ends with a failure.
// Any thread.
#pragma once

#include <string>

namespace testsupport {

// "NAME='value' " for each of ASAN_OPTIONS, LSAN_OPTIONS, UBSAN_OPTIONS and TSAN_OPTIONS that this
// process has, quoted for the shell; empty when it has none.
std::string SanitizerOptionWords();

} // namespace testsupport
