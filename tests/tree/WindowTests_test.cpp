// The real-window tests carry the label "xvfb": the rule that finds a test file which opens a window
// without the name that gives the label, on small trees and on the tree itself.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tree/TreeSources.h"
#include "tests/tree/WindowTests.h"

namespace {

using treecheck::SourceFile;
using treecheck::WindowLabelFaults;

SourceFile File(const std::string& path, std::vector<std::string> lines)
{
    return {path, std::move(lines)};
}

// Runs the rule on small trees of four support files and one file under test. None of the four
// ends in _test.cpp, so a fault can come only from the fifth.
TEST(WindowTests, ATestFileThatReachesTheXServerWithoutTheNameIsFound)
{
    const SourceFile server = File("tests/support/XvfbServer.h", {"#pragma once"});
    // A fixture whose header reaches the server, and one whose source alone does.
    const SourceFile fixture = File("tests/support/Window.h", {"#include \"tests/support/XvfbServer.h\""});
    // Includes nothing itself, so it reaches the server only through the step from a header to its
    // own source: Hidden.cpp, then Hidden.h, then the test that includes it.
    const SourceFile hidden = File("tests/tools/Hidden.h", {"#pragma once"});
    // The spaces around '#' are legal in an include and must not hide it from the pattern.
    const SourceFile hiddenSource = File("tests/tools/Hidden.cpp", {"  #  include \"tests/support/XvfbServer.h\""});
    struct Case {
        const char* what;
        SourceFile test;
        bool fault;
    };
    // The name must end in _xvfb_test.cpp, so a_threads_test.cpp is still a fault. The commented
    // include does not count because the pattern allows only white space before '#', and
    // Driver.cpp reaches the server but is not reported, as it is no _test.cpp.
    const Case cases[] = {
        {"the server itself", File("tests/platform/A_test.cpp", {"#include \"tests/support/XvfbServer.h\""}), true},
        {"a fixture over it", File("tests/engine/A_test.cpp", {"#include \"tests/support/Window.h\""}), true},
        {"a fixture whose source starts it", File("tests/tools/a_test.cpp", {"#include \"tests/tools/Hidden.h\""}),
         true},
        {"named for the label", File("tests/tools/a_xvfb_test.cpp", {"#include \"tests/support/Window.h\""}), false},
        {"named for threads only", File("tests/tools/a_threads_test.cpp", {"#include \"tests/support/Window.h\""}),
         true},
        {"no window", File("tests/platform/B_test.cpp", {"#include \"tests/support/TempFolder.h\""}), false},
        {"named in a comment only", File("tests/platform/C_test.cpp", {"// #include \"tests/support/XvfbServer.h\""}),
         false},
        {"a helper, not a test", File("tests/tools/Driver.cpp", {"#include \"tests/support/Window.h\""}), false},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> faults = WindowLabelFaults({server, fixture, hidden, hiddenSource, c.test});
        // The case's own words lead the message, since several cases share the same include.
        EXPECT_EQ(!faults.empty(), c.fault) << c.what << (faults.empty() ? "" : ": " + faults[0]);
    }
}

TEST(WindowTests, EveryTestThatOpensAWindowCarriesTheLabel)
{
    const std::vector<SourceFile> files = treecheck::ReadTreeSources();
    // An empty list has no faults either, so the test must stop here when the sources were not
    // read.
    ASSERT_GT(files.size(), 100u) << "the tree's sources were not found below " << MRVT_SOURCE_DIR;
    std::string faults;
    for (const std::string& fault : WindowLabelFaults(files)) {
        faults += fault + "\n";
    }
    EXPECT_EQ(faults, "");
}

} // namespace
