// The tree's own C++ sources as the checks of the tree read them: every .cpp and .h below the
// source folders, with its path from the root and its lines. Build folders and fixtures are left
// out. Test thread.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace treecheck {

struct SourceFile {
    std::string path;               // from the root, with '/' ("engine/core/Foo.cpp")
    std::vector<std::string> lines; // without their line ends
};

// Every C++ source of the tree below MRVT_SOURCE_DIR, sorted by path.
std::vector<SourceFile> ReadTreeSources();

// The lines of text, split at '\n' (a '\r' before it is dropped).
std::vector<std::string> SplitLines(const std::string& text);

// A rule over one file: its faults, one "path:line: why" each.
using FileRule =
    std::function<std::vector<std::string>(const std::string& path, const std::vector<std::string>& lines)>;
// What the rule finds in the files, one fault a line; empty when it finds nothing.
std::string FaultsInEveryFile(const std::vector<SourceFile>& files, const FileRule& rule);

} // namespace treecheck
