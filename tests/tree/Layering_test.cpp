// The layers: no include runs upward, only platform/ sees the system and its libraries, and the
// backends are reached through the platform's services.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tree/IncludeRules.h"
#include "tests/tree/TreeSources.h"

namespace {

using treecheck::IncludeFaults;

// One include line as it would stand in a file at path, with the verdict the rules must reach. The
// path alone picks the layer, so the files named need not exist.
struct IncludeCase {
    const char* path;
    const char* line;
    // True asks for at least one fault; neither its wording nor the number of faults is compared.
    bool fault;
};

TEST(Layering, TheRulesCatchWhatRunsUpwardOrPastThePlatform)
{
    // A line can fail on either of two checks. "engine/render/B.h" from engine/core/ fails the
    // layer's list, which holds only engine/core/ and platform/. "platform/posix/ChildProcess.h"
    // from game/ passes that list and fails as a backend's header, for its second '/' at index 14.
    // A path in bench/ or tests/ has no layer, so <SDL.h> passes there.
    const IncludeCase cases[] = {
        {"engine/core/A.cpp", "#include \"platform/Clock.h\"", false},
        {"engine/core/A.cpp", "#include \"engine/core/B.h\"", false},
        {"engine/core/A.cpp", "#include \"engine/render/B.h\"", true},
        {"engine/core/A.cpp", "#include \"net/CZekSocket.h\"", true},
        {"net/A.cpp", "#include \"engine/core/B.h\"", true},
        {"cardgame/A.cpp", "#include \"framework/frame/GameFrame.h\"", true},
        {"cardgame/A.cpp", "#include \"framework/panel/SubSystem.h\"", false},
        {"game/A.cpp", "#include \"tests/support/TempFolder.h\"", true},
        {"game/A.cpp", "  #  include <vector>", false},
        {"game/A.cpp", "#include <SDL.h>", true},
        {"framework/core/A.cpp", "#include <unistd.h>", true},
        {"framework/core/A.cpp", "#include <sys/socket.h>", true},
        {"engine/render/A.cpp", "#include <ft2build.h>", true},
        {"net/A.cpp", "#include <openssl/evp.h>", false},
        {"net/A.cpp", "#include <zlib.h>", false},
        {"platform/sdl/A.cpp", "#include <SDL.h>", false},
        {"platform/A.cpp", "#include \"platform/posix/ChildProcess.h\"", false},
        {"game/A.cpp", "#include \"platform/posix/ChildProcess.h\"", true},
        {"game/A.cpp", "#include \"platform/null/NullPresenter.h\"", true},
        {"tools/other/main.cpp", "#include \"platform/posix/ChildProcess.h\"", true},
        {"tools/lobbystub/main.cpp", "#include \"platform/posix/ChildProcess.h\"", false},
        {"tools/ruleprobe/main.cpp", "#include \"game/CMrVtTable.h\"", false},
        {"tests/platform/A_test.cpp", "#include \"platform/sdl/SdlPresenter.h\"", false},
        {"bench/a_bench.cpp", "#include <SDL.h>", false},
        {"game/A.cpp", "// #include \"framework/frame/GameFrame.h\" in a comment is no include", false},
    };
    for (const IncludeCase& c : cases) {
        const std::vector<std::string> faults = IncludeFaults(c.path, {c.line});
        // The text after << is put together only when the check fails, which includes the case
        // where a fault was expected and none came; faults[0] needs the empty test for that.
        EXPECT_EQ(!faults.empty(), c.fault) << c.path << ": " << c.line << (faults.empty() ? "" : " -> " + faults[0]);
    }
}

TEST(Layering, EveryFileOfTheTreeKeepsTheIncludeRules)
{
    const std::vector<treecheck::SourceFile> files = treecheck::ReadTreeSources();
    // With no files the rule would find nothing and the test would pass, so a short list stops it
    // here.
    ASSERT_GT(files.size(), 100u) << "the tree's sources were not found below " << MRVT_SOURCE_DIR;
    // Comparing the joined text with "" makes a failure print every fault at once.
    EXPECT_EQ(treecheck::FaultsInEveryFile(files, IncludeFaults), "");
}

} // namespace
