#include "tests/tree/IncludeRules.h"

#include <algorithm>
#include <regex>
#include <string_view>

namespace treecheck {

namespace {

// A layer: its folder and the folders it may include (itself among them).
struct Layer {
    std::string_view folder;
    std::vector<std::string_view> mayInclude;
    std::vector<std::string_view> outsideHeaders; // prefixes of the outside libraries it stands on
};

const std::vector<Layer>& Layers()
{
    static const std::vector<Layer> layers = {
        {"platform/", {"platform/"}, {}},
        {"net/", {"net/", "platform/"}, {"openssl/", "zlib.h"}},
        {"engine/core/", {"engine/core/", "platform/"}, {"zlib.h"}},
        {"engine/render/", {"engine/render/", "engine/core/", "platform/"}, {"zlib.h", "libdeflate.h", "immintrin.h"}},
        {"engine/scene/", {"engine/scene/", "engine/render/", "engine/core/", "platform/"}, {}},
        {"engine/controls/", {"engine/", "platform/"}, {}},
        {"framework/core/", {"framework/core/", "engine/", "net/", "platform/"}, {}},
        {"framework/shell/", {"framework/shell/", "framework/core/", "engine/", "net/", "platform/"}, {}},
        {"framework/panel/",
         {"framework/panel/", "framework/shell/", "framework/core/", "engine/", "net/", "platform/"},
         {}},
        {"framework/frame/", {"framework/", "engine/", "net/", "platform/"}, {}},
        {"cardgame/",
         {"cardgame/", "framework/panel/", "framework/shell/", "framework/core/", "engine/", "net/", "platform/"},
         {}},
        {"game/", {"game/", "cardgame/", "framework/", "engine/", "net/", "platform/"}, {}},
        // The tools stand beside the layers and may use any of them.
        {"tools/", {"tools/", "game/", "cardgame/", "framework/", "engine/", "net/", "platform/"}, {}},
    };
    return layers;
}

// The tools and benchmarks that start child processes or draw to the null presenter through the
// backend's own class; product code has none.
constexpr std::string_view kBackendUsers[] = {
    "bench/lobby_link_bench.cpp", // starts the stand-in lobby and the client as child processes
    "bench/paint_bench.cpp",      // draws to the null presenter
    "bench/skingen_bench.cpp",    // starts the skin generator
    "tools/lobbystub/main.cpp",   // starts the client
    "tools/skingen/VoiceArt.cpp", // runs espeak-ng
};

bool StartsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

const Layer* LayerOf(std::string_view path)
{
    for (const Layer& layer : Layers()) {
        if (StartsWith(path, layer.folder)) {
            return &layer;
        }
    }
    return nullptr;
}

// A standard library header: a name without an extension or a folder (<vector>, <cstdint>).
bool IsStandardHeader(std::string_view name)
{
    return name.find('.') == std::string_view::npos && name.find('/') == std::string_view::npos;
}

bool AnyPrefix(std::string_view text, const std::vector<std::string_view>& prefixes)
{
    return std::any_of(prefixes.begin(), prefixes.end(), [&](std::string_view p) { return StartsWith(text, p); });
}

// A tree header named by its path from the root ("engine/core/Foo.h"); a bare name is a header of
// the file's own folder.
bool IsTreePath(std::string_view name)
{
    constexpr std::string_view kTop[] = {"platform/", "net/",   "engine/", "framework/", "cardgame/",
                                         "game/",     "tools/", "bench/",  "tests/"};
    return std::any_of(std::begin(kTop), std::end(kTop), [&](std::string_view top) { return StartsWith(name, top); });
}

// platform/<backend>/...: a header below one of platform's subfolders.
bool IsBackendHeader(std::string_view name)
{
    return StartsWith(name, "platform/") && name.find('/', 9) != std::string_view::npos;
}

std::string Fault(const std::string& path, std::size_t line, const std::string& why)
{
    return path + ":" + std::to_string(line) + ": " + why;
}

} // namespace

std::vector<std::string> IncludeFaults(const std::string& path, const std::vector<std::string>& lines)
{
    static const std::regex kInclude(R"(^\s*#\s*include\s*([<"])([^>"]+)[>"])");
    const Layer* layer = LayerOf(path);
    const bool isTest = StartsWith(path, "tests/");
    const bool mayUseBackends =
        StartsWith(path, "platform/") || isTest ||
        std::find(std::begin(kBackendUsers), std::end(kBackendUsers), path) != std::end(kBackendUsers);
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::smatch match;
        if (!std::regex_search(lines[i], match, kInclude)) {
            continue;
        }
        const bool angled = match[1] == "<";
        const std::string name = match[2];
        if (angled) {
            if (layer && layer->folder != "platform/" && !IsStandardHeader(name) &&
                !AnyPrefix(name, layer->outsideHeaders)) {
                faults.push_back(Fault(path, i + 1, "<" + name + "> above platform/"));
            }
            continue;
        }
        if (!IsTreePath(name)) {
            continue;
        }
        if (layer && !AnyPrefix(name, layer->mayInclude)) {
            faults.push_back(Fault(
                path, i + 1, "\"" + name + "\" is not in " + std::string(layer->folder) + " or a layer below it"));
        }
        if (IsBackendHeader(name) && !mayUseBackends) {
            faults.push_back(Fault(path, i + 1, "\"" + name + "\" is a backend's own header"));
        }
    }
    return faults;
}

} // namespace treecheck
