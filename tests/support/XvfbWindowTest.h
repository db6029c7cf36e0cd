// XvfbWindowTest: a fixture base for tests that open real windows. One private X server serves the
// whole test program (SDL's video, once started, stays on its display), with SDL's software renderer, which
// reads back exactly what it shows on any X server. Without Xvfb each test ends lacking it (TestNeeds.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "tests/support/XvfbServer.h"

namespace testsupport {

class XvfbWindowTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;

private:
    static std::unique_ptr<XvfbServer> server_;
    static std::string startError_;
};

} // namespace testsupport
