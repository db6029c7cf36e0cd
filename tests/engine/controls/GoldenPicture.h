// Pictures compared with stored ones, 8-bit red, green, blue and alpha PNG files. The controls'
// pictures are tests/engine/controls/golden/<name>.png, compared exactly; run with
// MRVT_WRITE_CONTROL_GOLDENS=1 to write them again (then look at them before committing). Other
// families keep theirs in a folder and under a variable of their own, and may allow a tolerance.
// On a mismatch the picture got and a difference picture (mismatching pixels white, the rest
// dimmed) are written to the test's temporary directory and named in the failure.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/TestImageFiles.h"

// How far a picture may stray from its golden: each channel of a pixel by up to `channel`, and up
// to `strayPixels` pixels by more.
struct GoldenTolerance {
    int channel = 0;
    int strayPixels = 0;
};

::testing::AssertionResult MatchesGolden(const std::string& name, const testimages::Picture& got);
// The picture against <folder>/<name>.png; with the environment variable rewriteVariable set, the
// picture is written there first.
::testing::AssertionResult MatchesGoldenIn(const std::string& folder, const char* rewriteVariable,
                                           const std::string& name, const testimages::Picture& got,
                                           GoldenTolerance tolerance = {});
