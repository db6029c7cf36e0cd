// The tests that open a real window: a test file that reaches the private X server
// (tests/support/XvfbServer.h) through what it includes is named *_xvfb_test.cpp, the name that
// gives its tests the label "xvfb" (tests/CMakeLists.txt), so that the quick run leaves them out.
// Test thread.
#pragma once

#include <string>
#include <vector>

#include "tests/tree/TreeSources.h"

namespace treecheck {

// One "path: why" for each test file (*_test.cpp below tests/) that reaches the X server but is not
// named *_xvfb_test.cpp. A file reaches it when it includes the server's header, a header that
// reaches it, or a header whose own source (Foo.cpp beside Foo.h) reaches it.
std::vector<std::string> WindowLabelFaults(const std::vector<SourceFile>& files);

} // namespace treecheck
