/*
 * Follows quoted includes through the files it is given to find tests that reach the X server's
 * header without the name that labels them. WindowLabelFaults first collects the includes of each
 * file, then grows the set of reaching files from the server's header until nothing is added, and
 * last checks the names in that set.
 */
#include "tests/tree/WindowTests.h"

#include <map>
#include <regex>
#include <set>

namespace treecheck {

namespace {

constexpr char kXvfbServer[] = "tests/support/XvfbServer.h";

bool EndsWith(const std::string& text, const std::string& end)
{
    // The size is compared first because the unsigned subtraction would wrap for a text shorter
    // than its end.
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The tree's own headers the file includes, by their path from the root.
std::vector<std::string> QuotedIncludes(const SourceFile& file)
{
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    std::vector<std::string> includes;
    for (const std::string& line : file.lines) {
        std::smatch match;
        if (std::regex_search(line, match, kInclude)) {
            includes.push_back(match[1]);
        }
    }
    return includes;
}

// The header's own source: "a/Foo.cpp" for "a/Foo.h".
std::string OwnSource(const std::string& header)
{
    return EndsWith(header, ".h") ? header.substr(0, header.size() - 2) + ".cpp" : std::string();
}

} // namespace

std::vector<std::string> WindowLabelFaults(const std::vector<SourceFile>& files)
{
    std::map<std::string, std::vector<std::string>> includes;
    for (const SourceFile& file : files) {
        includes[file.path] = QuotedIncludes(file);
    }
    // Each file that reaches the server, with the include through which it does.
    std::map<std::string, std::string> reaching{{kXvfbServer, kXvfbServer}};
    // A file may be visited before the header it includes is known to reach the server:
    // tests/engine/A_test.cpp sorts before tests/support/Window.h and is added only in the second
    // pass. A path is added once at most, so include cycles end too.
    for (bool grew = true; grew;) {
        grew = false;
        for (const auto& [path, list] : includes) {
            if (reaching.count(path) != 0) {
                continue;
            }
            for (const std::string& include : list) {
                if (reaching.count(include) != 0) {
                    reaching[path] = include;
                    grew = true;
                    break;
                }
            }
            const std::string source = OwnSource(path);
            // Skipped when an include has already put the path in, so that the include stays as
            // the reason. A path that is no header has an empty source.
            if (reaching.count(path) == 0 && !source.empty() && reaching.count(source) != 0) {
                reaching[path] = source;
                grew = true;
            }
        }
    }
    std::vector<std::string> faults;
    for (const auto& [path, through] : reaching) {
        // rfind from position 0 matches only at the start, so it tests the prefix.
        if (path.rfind("tests/", 0) == 0 && EndsWith(path, "_test.cpp") && !EndsWith(path, "_xvfb_test.cpp")) {
            faults.push_back(path + ": opens a window on a private X server (through " + through +
                             ") but is not named *_xvfb_test.cpp, so its tests lack the label xvfb");
        }
    }
    return faults;
}

} // namespace treecheck
