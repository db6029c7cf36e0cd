// The include rules of the layers, as one function over a file's lines, so that the tree check
// and the table of cases that shows what it catches run the same code. Test thread.
#pragma once

#include <string>
#include <vector>

namespace treecheck {

// What is wrong with the includes of the file at path (from the root) whose lines are given, one
// "path:line: why" a fault; empty when the file keeps the rules:
// - a layer includes only itself, the layers below it and platform/; product code never includes
//   tools/, bench/ or tests/;
// - above platform/ a file includes only the standard library and the few outside libraries its
//   layer is built on (zlib, OpenSSL, the compiler's vector intrinsics): SDL, FreeType, fontconfig,
//   libcurl, POSIX and the other system headers stay inside platform/;
// - outside platform/ a backend's own header (platform/sdl/, platform/posix/, ...) is reached only
//   by the tests and the few tools and benchmarks that are named for it.
std::vector<std::string> IncludeFaults(const std::string& path, const std::vector<std::string>& lines);

} // namespace treecheck
