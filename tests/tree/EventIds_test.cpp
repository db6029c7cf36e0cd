// The switches over events name their cases: the rule that finds a raw event id in a case label,
// on lines of its own and on the whole tree.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tree/EventIds.h"
#include "tests/tree/TreeSources.h"

namespace {

using treecheck::RawEventIdFaults;

TEST(EventIds, ARawEventIdInACaseLabelIsFound)
{
    struct Case {
        const char* line;
        bool fault;
    };
    const Case cases[] = {
        {"    case 80000101:", true},
        {"    case 80000144: case 80000145:", true},
        {"    case (80000147):", true},
        {"    case 19840331: // the engine's drag", true},
        {"case 80999999:", true},
        {"    case kEventChangeTable:", false},
        {"    case GameFrameEvents::kEventTableChanged:", false},
        {"    case 10100: // a request's result code", false},
        {"    case 229604:", false},
        {"    case 81000000:", false},
        {"    // case 80000101: in a comment", false},
        {"    text = \"case 80000101:\"; // in a string", false},
        {"    const int showcase = 80000101;", false},
    };
    for (const Case& c : cases) {
        const std::vector<std::string> faults = RawEventIdFaults("cardgame/A.cpp", {c.line});
        EXPECT_EQ(!faults.empty(), c.fault) << c.line << (faults.empty() ? "" : " -> " + faults[0]);
    }
}

TEST(EventIds, NoSwitchOfTheTreeCasesOnARawEventId)
{
    const std::vector<treecheck::SourceFile> files = treecheck::ReadTreeSources();
    ASSERT_GT(files.size(), 100u) << "the tree's sources were not found below " << MRVT_SOURCE_DIR;
    EXPECT_EQ(treecheck::FaultsInEveryFile(files, RawEventIdFaults), "");
}

} // namespace
