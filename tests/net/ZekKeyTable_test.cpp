/*
 * Writes small key files with chosen text and permissions, loads them through ZekKeyTable and
 * checks the entries, the count and the error text. The fixture gives each test its own folder,
 * Write puts keys.txt there, and the test hands the returned path to Load; the freed-memory test
 * also gives text straight to Parse. Both calls return false on refusal, and the error string is
 * then there to be examined.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "net/ZekKeyTable.h"
#include "tests/support/FreedMemoryWatch.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestNeeds.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

class ZekKeyTableTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A folder of its own, so that two runs of the suite at once never share one.
        temp_ = std::make_unique<testsupport::TempFolder>("zekkeys-");
        folder_ = temp_->Path();
    }

    // The file name is fixed, so a second call in one test replaces the first file instead of
    // adding another.
    std::filesystem::path Write(const std::string& text, std::filesystem::perms mode)
    {
        const std::filesystem::path file = folder_ / "keys.txt";
        // The stream is a temporary that closes at the end of this statement, before the mode
        // changes. Binary mode keeps a \r\n in the text as written.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        std::filesystem::permissions(file, mode);
        return file;
    }

    std::unique_ptr<testsupport::TempFolder> temp_;
    std::filesystem::path folder_;
};

constexpr auto kOwnerOnly = std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;

TEST_F(ZekKeyTableTest, ReadsEntriesSkippingBlankAndCommentLines)
{
    // 256 digits are 128 bytes, the longest entry taken; the refusal test below uses 258.
    const std::string full(256, 'f');
    const auto file = Write("# the server's keys\n"
                            "00112233\n"
                            "\n"
                            "   \t\n"
                            "  # indented comment\n"
                            "AaBbCcDdEeFf00112233445566778899\r\n" +
                                full + "\n",
                            kOwnerOnly);
    ZekKeyTable table;
    std::string error;
    ASSERT_TRUE(table.Load(file, error)) << error;
    ASSERT_EQ(table.Count(), 3u);
    Bytes first(table.Entry(0), table.Entry(0) + ZekKeyTable::kEntryBytes);
    Bytes expected(ZekKeyTable::kEntryBytes, 0);
    expected[0] = 0x00;
    expected[1] = 0x11;
    expected[2] = 0x22;
    expected[3] = 0x33;
    EXPECT_EQ(first, expected) << "a short entry is zero-filled";
    // 32 digits make 16 bytes: index 5 is Ff, index 15 the closing 99 and index 16 the first
    // filler byte. The \r before the line end must not count as a digit.
    const std::uint8_t* second = table.Entry(1);
    EXPECT_EQ(second[0], 0xAA);
    EXPECT_EQ(second[5], 0xFF);
    EXPECT_EQ(second[15], 0x99);
    EXPECT_EQ(second[16], 0x00);
    EXPECT_EQ(table.Entry(2)[127], 0xFF);
    EXPECT_EQ(table.Entry(3), nullptr);
}

// Every copy of a key that goes back to the heap is wiped first: the copies a growing table
// leaves behind, the file's text, the table loaded again, refused or gone.
TEST_F(ZekKeyTableTest, NoCopyOfAKeyIsLeftInFreedMemory)
{
    const std::string marker = "key-that-must-not-linger";
    std::string hex;
    for (const char c : marker) {
        static constexpr char kDigits[] = "0123456789abcdef";
        // The high half comes first: k is 0x6B and gives 6b. The cast keeps the index within 0 to
        // 15 even where char is signed.
        hex += kDigits[static_cast<unsigned char>(c) >> 4];
        hex += kDigits[static_cast<unsigned char>(c) & 15];
    }
    std::string text;
    for (int i = 0; i < 40; ++i) {
        text += hex + "\n";
    }
    const auto file = Write(text, kOwnerOnly);
    // Made before the table and read after the inner block has destroyed it, so the blocks freed
    // by loading, parsing and destruction all fall within the watch.
    testsupport::FreedMemoryWatch watch(marker);
    {
        ZekKeyTable table;
        std::string error;
        ASSERT_TRUE(table.Load(file, error)) << error;
        ASSERT_EQ(table.Count(), 40u);
        ASSERT_TRUE(table.Load(file, error)) << error;
        // The bad line comes last, with forty good entries ahead of it in the refused text.
        ASSERT_FALSE(table.Parse(text + "zz\n", error));
        ASSERT_TRUE(table.Parse(text, error)) << error;
    }
    EXPECT_EQ(watch.Found(), 0u) << "blocks given back with a key in them";
}

TEST_F(ZekKeyTableTest, RefusesMalformedLinesWithoutShowingTheKey)
{
    struct Case {
        const char* name;
        std::string text;
        const char* line;
    };
    const Case cases[] = {
        {"odd digits", "0011\n00112\n", "line 2"},
        {"not hexadecimal", "# x\n0011zz44\n", "line 2"},
        {"longer than 128 bytes", std::string(258, 'a') + "\n", "line 1"},
        {"inner blank", "0011 2233\n", "line 1"},
    };
    for (const Case& c : cases) {
        ZekKeyTable table;
        std::string error;
        EXPECT_FALSE(table.Load(Write(c.text, kOwnerOnly), error)) << c.name;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.name << ": " << error;
        EXPECT_EQ(error.find("0011"), std::string::npos) << c.name << ": the error shows key digits: " << error;
        EXPECT_EQ(table.Count(), 0u) << c.name;
    }
}

TEST_F(ZekKeyTableTest, RefusesAFileOthersMayReadOrWrite)
{
    using std::filesystem::perms;
    const perms modes[] = {kOwnerOnly | perms::group_read, kOwnerOnly | perms::others_read,
                           kOwnerOnly | perms::group_write, kOwnerOnly | perms::others_write};
    for (perms mode : modes) {
        ZekKeyTable table;
        std::string error;
        // A good load comes first, so that the refused one has an entry to drop.
        ASSERT_TRUE(table.Load(Write("0011\n", kOwnerOnly), error)) << error;
        EXPECT_FALSE(table.Load(Write("0011\n", mode), error));
        EXPECT_NE(error.find("refused"), std::string::npos) << error;
        EXPECT_EQ(table.Count(), 0u) << "a refused load leaves no old keys behind";
    }
}

TEST_F(ZekKeyTableTest, RefusesAnotherUsersFile)
{
    if (geteuid() != 0) {
        // A user namespace's root has no other user to give it to: it maps only the caller's own.
        MRVT_LACKING("root: giving a file to another user takes it");
    }
    const std::filesystem::path file = Write("0011\n", kOwnerOnly);
    // The mode stays owner-only and root can open the file anyway, so the refusal has to come from
    // the owner.
    ASSERT_EQ(chown(file.c_str(), 65534, 65534), 0);
    ZekKeyTable table;
    std::string error;
    EXPECT_FALSE(table.Load(file, error));
    EXPECT_NE(error.find("refused"), std::string::npos) << error;
}

TEST_F(ZekKeyTableTest, MissingFileOrFolderIsAnError)
{
    ZekKeyTable table;
    std::string error;
    EXPECT_FALSE(table.Load(folder_ / "none.txt", error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(table.Load(folder_, error));
}

// The error names the file as the program's text (GBK), which the log and the window take: a key
// file in a home such as /home/张三/ reads as it is there.
TEST_F(ZekKeyTableTest, TheErrorNamesAFileUnderAChineseFolderInTheProgramsText)
{
    const std::filesystem::path owner = folder_ / "\xE5\xBC\xA0\xE4\xB8\x89"; // 张三 in UTF-8
    // Only the folder is made; the missing keys file is what makes Load fail and name the path.
    std::filesystem::create_directories(owner);
    ZekKeyTable table;
    std::string error;
    EXPECT_FALSE(table.Load(owner / "keys", error));
    EXPECT_NE(error.find("\xD5\xC5\xC8\xFD/keys"), std::string::npos) << error; // 张三/keys
}

} // namespace
