/*
 * Reads the C++ sources below the source folders into memory and runs a rule over them.
 * ReadTreeSources walks the folders, drops fixtures and cuts each file with SplitLines;
 * FaultsInEveryFile joins what a rule returns for those files. The rules see only paths and lines,
 * so tests can hand them made-up files as well.
 */
#include "tests/tree/TreeSources.h"

#include <algorithm>
#include <filesystem>

#include "tests/support/TestFiles.h"

namespace treecheck {

namespace {

namespace fs = std::filesystem;

// The folders that hold the tree's C++ code; build/ and the rest of the root are not looked at.
constexpr const char* kSourceFolders[] = {"platform", "net",   "engine", "framework", "cardgame",
                                          "game",     "tools", "bench",  "tests"};

bool IsCppSource(const fs::path& file)
{
    return file.extension() == ".cpp" || file.extension() == ".h";
}

// Test data (hostile files, golden pictures) is bytes, not code.
bool IsFixture(const std::string& path)
{
    return path.find("/data/") != std::string::npos || path.find("/golden/") != std::string::npos;
}

} // namespace

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string::size_type start = 0;
    // A line end closes a line and opens none: "a\n\nb\n" gives "a", "" and "b", and an empty text
    // gives no lines. Without a last '\n', end becomes the size and start passes it, which ends
    // the loop.
    while (start < text.size()) {
        std::string::size_type end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}

std::string FaultsInEveryFile(const std::vector<SourceFile>& files, const FileRule& rule)
{
    std::string faults;
    for (const SourceFile& file : files) {
        for (const std::string& fault : rule(file.path, file.lines)) {
            faults += fault + "\n";
        }
    }
    return faults;
}

std::vector<SourceFile> ReadTreeSources()
{
    const fs::path root(MRVT_SOURCE_DIR);
    std::vector<SourceFile> files;
    for (const char* folder : kSourceFolders) {
        for (const auto& entry : fs::recursive_directory_iterator(root / folder)) {
            if (!entry.is_regular_file() || !IsCppSource(entry.path())) {
                continue;
            }
            // The rules compare prefixes written with '/', hence the generic form. Taking the path
            // from the root first also keeps a "/data/" above the root from marking the whole tree
            // as fixtures.
            const std::string path = entry.path().lexically_relative(root).generic_string();
            if (IsFixture(path)) {
                continue;
            }
            files.push_back({path, SplitLines(testsupport::ReadTestFile(entry.path()))});
        }
    }
    // Directory iteration has no fixed order; sorting keeps the reports the same from run to run.
    std::sort(files.begin(), files.end(), [](const SourceFile& a, const SourceFile& b) { return a.path < b.path; });
    return files;
}

} // namespace treecheck
