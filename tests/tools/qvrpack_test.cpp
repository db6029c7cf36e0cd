/*
 * Runs the qvrpack command-line tool through ToolRunner and checks its exit code, its output and
 * the files it leaves. One test builds a pack from a folder, lists it and extracts from it, with
 * each step using what the step before left on disk. The other gives it input it must turn down,
 * where exit code 1 stands for refused data and 2 for a wrong command line.
 */
#include <gtest/gtest.h>

#include <string>

#include "ToolRunner.h"

namespace {

std::vector<std::uint8_t> Bytes(const std::string& s)
{
    return std::vector<std::uint8_t>(s.begin(), s.end());
}

TEST(QvrpackTest, BuildListAndExtractRoundTrip)
{
    ToolRunner tool;
    tool.WriteFile("skin/button.png", Bytes("png bytes"));
    tool.WriteFile("skin/\xE4\xB8\xAD.wav", Bytes("wave")); // 中.wav
    tool.WriteFile("skin/README", Bytes(""));
    // A file in a subfolder stays out of the pack, so four files on disk give three entries.
    tool.WriteFile("skin/sub/inner.png", Bytes("skipped"));
    ASSERT_EQ(tool.Run("qvrpack", {"build", tool.PathOf("skin.qvr"), tool.PathOf("skin")}), 0) << tool.Errors();
    EXPECT_NE(tool.Output().find("3 entries"), std::string::npos) << tool.Output();

    ASSERT_EQ(tool.Run("qvrpack", {"list", tool.PathOf("skin.qvr")}), 0) << tool.Errors();
    const std::string list = tool.Output();
    // Key of "button.imge" in hex, then offset, length and the file's name from the manifest.
    EXPECT_NE(list.find("button.png"), std::string::npos) << list;
    // 中.wav
    EXPECT_NE(list.find("\xE4\xB8\xAD.wav"), std::string::npos) << list;
    EXPECT_EQ(list.find("inner"), std::string::npos) << list;
    // One line for each entry and no heading, so three newlines.
    EXPECT_EQ(std::count(list.begin(), list.end(), '\n'), 3);

    struct Case {
        const char* name;
        const char* expected;
    };
    // A file name finds the resource its category shares: button.gif is button.imge too.
    // 中.wav: a name beyond ASCII, in UTF-8 as on disk
    const Case cases[] = {
        {"button.png", "png bytes"}, {"button.gif", "png bytes"}, {"\xE4\xB8\xAD.wav", "wave"}, {"README", ""}};
    for (const Case& c : cases) {
        // Each case writes over the same out file. README comes last with no bytes, so its extract
        // must empty a file that still holds "wave".
        ASSERT_EQ(tool.Run("qvrpack", {"extract", tool.PathOf("skin.qvr"), c.name, tool.PathOf("out")}), 0)
            << c.name << ": " << tool.Errors();
        EXPECT_EQ(tool.ReadFile("out"), Bytes(c.expected)) << c.name;
    }
    EXPECT_EQ(tool.Run("qvrpack", {"extract", tool.PathOf("skin.qvr"), "missing.png", tool.PathOf("out")}), 1);

    // Without its manifest the pack still lists, only without names.
    std::filesystem::remove(tool.Folder() / "skin.qvr.manifest");
    ASSERT_EQ(tool.Run("qvrpack", {"list", tool.PathOf("skin.qvr")}), 0);
    EXPECT_EQ(tool.Output().find("button.png"), std::string::npos);
}

TEST(QvrpackTest, RefusesNamesThatGiveOneKeyAndBadPacks)
{
    ToolRunner tool;
    tool.WriteFile("skin/a.png", Bytes("1"));
    tool.WriteFile("skin/a.jpg", Bytes("2"));
    // a.png and a.jpg share a category, as button.png and button.gif do above, so build must stop
    // and leave no pack behind.
    EXPECT_EQ(tool.Run("qvrpack", {"build", tool.PathOf("skin.qvr"), tool.PathOf("skin")}), 1);
    EXPECT_NE(tool.Errors().find("same key"), std::string::npos) << tool.Errors();
    EXPECT_FALSE(std::filesystem::exists(tool.Folder() / "skin.qvr"));

    tool.WriteFile("short.qvr", Bytes("not a pack"));
    EXPECT_EQ(tool.Run("qvrpack", {"list", tool.PathOf("short.qvr")}), 1);
    EXPECT_FALSE(tool.Errors().empty());
    EXPECT_EQ(tool.Run("qvrpack", {"list"}), 2);
    EXPECT_EQ(tool.Run("qvrpack", {"pack", "a", "b"}), 2);
}

} // namespace
