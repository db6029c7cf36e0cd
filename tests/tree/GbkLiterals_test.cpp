// The GBK texts of the tree are written hex-escaped with their readable text in a comment beside
// them: every such literal is decoded and its text looked for in its comment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tree/GbkLiterals.h"
#include "tests/tree/TreeSources.h"

namespace {

using treecheck::CommentFault;
using treecheck::FindGbkLiterals;
using treecheck::GbkLiteral;
using treecheck::SplitLines;

// Faults of the literals of a snippet, one a line.
std::string Faults(const std::string& code)
{
    std::string faults;
    for (const GbkLiteral& literal : FindGbkLiterals(SplitLines(code))) {
        const std::string fault = CommentFault(literal);
        // The line is that of the literal's first piece. An empty result means either that each
        // literal found has its text or that none was found.
        faults += fault.empty() ? "" : std::to_string(literal.firstLine) + ": " + fault + "\n";
    }
    return faults;
}

// Runs each snippet through FindGbkLiterals and CommentFault and checks only whether a fault comes
// out, not its wording. A row that expects none passes both when the comment fits and when the
// snippet holds no GBK or UTF-8 text at all, as with the file signature.
TEST(GbkLiterals, TheCheckFindsLiteralsWithoutTheirTextBesideThem)
{
    // The backslashes are doubled so that the lexer gets the escape as source text: \\xCB here
    // reaches it as the four characters \xCB.
    const struct {
        const char* what;
        const char* code;
        bool fault;
    } cases[] = {
        {"text at the line's end", "const char* a = \"\\xCB\\xA2\\xD0\\xC2\"; // 刷新\n", false},
        {"text on the line above", "// 刷新\nconst char* a = \"\\xCB\\xA2\\xD0\\xC2\";\n", false},
        {"no comment", "const char* a = \"\\xCB\\xA2\\xD0\\xC2\";\n", true},
        {"a comment of something else", "const char* a = \"\\xCB\\xA2\\xD0\\xC2\"; // the refresh button\n", true},
        {"a comment that disagrees", "const char* a = \"\\xCB\\xA2\\xD0\\xC2\"; // 刷心\n", true},
        {"a format with its text", "f(\"%d\\xB7\\xD6\", n); // %d分\n", false},
        {"pieces over lines, comment at the end", "const char* a = \"\\xB1\\xC8\"\n    \"\\xC8\\xFC\"; // 比赛\n",
         false},
        {"pieces over lines, one piece uncommented", "const char* a = \"\\xB1\\xC8\"\n    \"\\xC8\\xFC\"; // 比\n",
         true},
        {"the statement's end carries it", "Call(\"\\xB7\\xD6\",\n     x); // 分\n", false},
        {"the comment goes on below", "const char* a = \"\\xB1\\xC8\\xC8\\xFC\"; // <z=x>\n// 比赛\n", false},
        {"a list under its declaration's comment",
         "// 分 秒\nconst char* a[] = {\n    \"x\", \"\\xB7\\xD6\",\n    \"\\xC3\\xEB\"};\n", false},
        {"two literals of a row", "{\"\\xC1\\xE3\", \"\\xD2\\xBB\"}, // 零 一\n", false},
        {"two literals of a row, one uncommented", "{\"\\xC1\\xE3\", \"\\xD2\\xBB\"}, // 零\n", true},
        {"a file signature is no text", "starts(\"\\x89PNG\\r\\n\\x1a\\n\");\nstarts(\"\\xFF\\xD8\\xFF\");\n", false},
        {"UTF-8 with its text", "const std::string a = \"\\xE4\\xBD\\xA0\"; // 你 in UTF-8\n", false},
        {"a literal in a comment is no literal", "// \"\\xCB\\xA2\" in a comment\n", false},
        {"digit separators are no character literals", "int n = 1'000'000; const char* a = \"\\xB7\\xD6\"; // 分\n",
         false},
        {"plain ASCII escapes", "const char* a = \"\\x41\\x42\\n\";\n", false},
    };
    for (const auto& c : cases) {
        // In the row with one piece uncommented, the two pieces join to 比赛 and the comment has
        // only 比, so the whole run is missing. Two literals parted by a comma are checked apart:
        // with 零 alone in the comment, the second one, 一, gives the fault.
        const std::string faults = Faults(c.code);
        EXPECT_EQ(!faults.empty(), c.fault) << c.what << "\n" << c.code << faults;
    }
}

TEST(GbkLiterals, EveryGbkTextOfTheTreeHasItsReadableTextBesideIt)
{
    const std::vector<treecheck::SourceFile> files = treecheck::ReadTreeSources();
    // Stops the test here, since without sources there would be no faults to find.
    ASSERT_GT(files.size(), 100u) << "the tree's sources were not found below " << MRVT_SOURCE_DIR;
    std::size_t literals = 0;
    std::string faults;
    for (const treecheck::SourceFile& file : files) {
        for (const GbkLiteral& literal : FindGbkLiterals(file.lines)) {
            ++literals;
            const std::string fault = CommentFault(literal);
            if (!fault.empty()) {
                // Faults are gathered over all files, so one run shows the full list with path and
                // line.
                faults += file.path + ":" + std::to_string(literal.firstLine) + ": " + fault + "\n";
            }
        }
    }
    // Guards the check below: if the lexer stopped finding literals, faults would stay empty and
    // the test would pass without checking anything.
    EXPECT_GT(literals, 500u) << "the tree's GBK texts were not found";
    EXPECT_EQ(faults, "");
}

} // namespace
