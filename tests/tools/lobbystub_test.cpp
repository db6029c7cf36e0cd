// lobbystub: what it refuses before it publishes anything, and the client it starts with the lobby
// command line as the last argument, ending when the client ends. What it says to the client is
// tested with the client (tests/framework/core).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ToolRunner.h"
#include "tests/support/PrivateRuntimeFolder.h"

namespace {

// WriteKeys puts these four lines into the key file as they stand. RefusesWhatItCannotUse leaves
// off the fourth and expects a refusal.
constexpr const char* kKeys = "00\n00\n00\n4c4f4242594b45592d746573742d3031\n";

// Every test starts with a key file of mode 0600, written before its body runs. The runtime folder
// is declared before the tool, so it is constructed first and destroyed last.
class LobbystubTest : public ::testing::Test {
protected:
    LobbystubTest() { WriteKeys(kKeys, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write); }

    void WriteKeys(const std::string& text, std::filesystem::perms mode)
    {
        tool.WriteFile("keys", std::vector<std::uint8_t>(text.begin(), text.end()));
        // The replace option sets exactly the given bits, so none from the file's earlier mode
        // stay on.
        std::filesystem::permissions(tool.PathOf("keys"), mode, std::filesystem::perm_options::replace);
    }

    testsupport::PrivateRuntimeFolder runtime;
    ToolRunner tool;
};

// Echo stands in for the client: it prints its arguments and ends at once with status 0, so the
// client's output shows what it was given and the journal shows how it ended.
TEST_F(LobbystubTest, StartsTheClientWithTheLobbyCommandLineAndEndsWithIt)
{
    ASSERT_EQ(tool.Run("lobbystub", {"--server",
                                     "10.1.2.3:4567",
                                     "--key-file",
                                     tool.PathOf("keys"),
                                     "--user",
                                     "42",
                                     "--table",
                                     "6",
                                     "--seat",
                                     "3",
                                     "--look-on",
                                     "--game",
                                     "9",
                                     "--room",
                                     "8",
                                     "--title",
                                     "桌",
                                     "--flags13",
                                     "66",
                                     "--exit-after",
                                     "20000",
                                     "--client-output",
                                     tool.PathOf("client"),
                                     "--",
                                     "/bin/echo",
                                     "first"}),
              0)
        << tool.Errors();
    const std::string journal = tool.Output();
    const std::size_t at = journal.find("command-line ");
    ASSERT_NE(at, std::string::npos) << journal;
    // 13 is the length of "command-line " with its space, so the line runs from there up to the
    // newline.
    const std::string line = journal.substr(at + 13, journal.find('\n', at) - at - 13);
    // The window differs from run to run, so it is cut out from between its known neighbours.
    // "|8|" stands at 10 and the window starts at 13; with five digits "|0|42|" stands at 18, and
    // 18 - 10 - 3 gives 5.
    const std::string window = line.substr(line.find("|8|") + 3, line.find("|0|42|") - line.find("|8|") - 3);
    EXPECT_NE(journal.find("window " + window + "\n"), std::string::npos) << "field 3 is the lobby's window";
    // |0|42|6|3|1|0|桌|4567|0|66|0
    EXPECT_EQ(line, "9|10.1.2.3|8|" + window + "|0|42|6|3|1|0|\xD7\xC0|4567|0|66|0");
    EXPECT_NE(journal.find("client-ended 0"), std::string::npos) << journal;
    const std::vector<std::uint8_t> said = tool.ReadFile("client");
    EXPECT_EQ(std::string(said.begin(), said.end()), "first " + line + "\n");
    EXPECT_TRUE(std::filesystem::is_empty(runtime.SocketFolder())) << "its window is gone with it";
}

TEST_F(LobbystubTest, RefusesWhatItCannotUse)
{
    // Each case must end with status 2 and say something on the error output. Ports are tried just
    // outside the range 1 to 65535, and "none" is a file this test never writes.
    const struct {
        const char* what;
        std::vector<std::string> args;
    } cases[] = {
        {"no server", {"--key-file", tool.PathOf("keys")}},
        {"port 0", {"--server", "h:0", "--key-file", tool.PathOf("keys")}},
        {"port 65536", {"--server", "h:65536", "--key-file", tool.PathOf("keys")}},
        {"a seat that is no number", {"--server", "h:1", "--seat", "x", "--key-file", tool.PathOf("keys")}},
        {"an unknown argument", {"--server", "h:1", "--bogus", "--key-file", tool.PathOf("keys")}},
        {"a missing key file", {"--server", "h:1", "--key-file", tool.PathOf("none")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tool.Run("lobbystub", c.args), 2) << c.what;
        EXPECT_FALSE(tool.Errors().empty()) << c.what;
    }
    // The same first three lines as in kKeys, without the fourth.
    WriteKeys("00\n00\n00\n", std::filesystem::perms::owner_read);
    EXPECT_EQ(tool.Run("lobbystub", {"--server", "h:1", "--key-file", tool.PathOf("keys")}), 2) << "no lobby key";
    WriteKeys(kKeys, std::filesystem::perms::owner_read | std::filesystem::perms::others_read);
    EXPECT_EQ(tool.Run("lobbystub", {"--server", "h:1", "--key-file", tool.PathOf("keys")}), 2)
        << "a key file others may read";
    WriteKeys(kKeys, std::filesystem::perms::owner_read);
    // Mode 0701 lets others enter the folder though they cannot list it, and that alone must be
    // enough for a refusal.
    std::filesystem::permissions(runtime.Path(),
                                 std::filesystem::perms::owner_all | std::filesystem::perms::others_exec,
                                 std::filesystem::perm_options::replace);
    EXPECT_EQ(tool.Run("lobbystub", {"--server", "h:1", "--key-file", tool.PathOf("keys")}), 2)
        << "a runtime folder others may enter";
    // Status 2 is also what a refused key file gives, so the message has to show that the folder
    // was the reason.
    EXPECT_NE(tool.Errors().find("XDG_RUNTIME_DIR"), std::string::npos) << tool.Errors();
}

} // namespace
