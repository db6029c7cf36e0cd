// Pictures of whole controls compared with stored ones: tests/engine/controls/golden/<name>.png,
// 8-bit red, green, blue and alpha. Run with MRVT_WRITE_CONTROL_GOLDENS=1 to write them again
// (then look at them before committing). On a mismatch the picture got and a difference picture
// (mismatching pixels white, the rest dimmed) are written to the test's temporary directory and
// named in the failure.
#pragma once

#include <string>

#include <gtest/gtest.h>

#include "tests/support/TestImageFiles.h"

::testing::AssertionResult MatchesGolden(const std::string& name, const testimages::Picture& got);
