// The built client as a user asks it what it is, the way every program here answers: --help and
// -h print its usage, --version its version, on standard output, and it ends at once with status 0,
// with no display, no box and no file of that name looked for.
#include <gtest/gtest.h>

#include <string>

#include "tests/tools/ToolRunner.h"

namespace {

TEST(ClientOptions, HelpAndVersionArePrintedNotTakenForAReplayFile)
{
    struct Case {
        const char* option;
        const char* begins;
    };
    const Case cases[] = {{"--help", "usage: mrvt "}, {"-h", "usage: mrvt "}, {"--version", "mrvt 2.1\n"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        ToolRunner client;
        EXPECT_EQ(client.Run("mrvt", {c.option}), 0) << client.Errors();
        EXPECT_EQ(client.Output().rfind(c.begins, 0), 0u) << client.Output();
        EXPECT_EQ(client.Errors(), "");
    }
}

} // namespace
