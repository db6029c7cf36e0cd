/*
 * Checks the helpers for integers, bounded text copies, paths, hex text, random ids, MAC addresses
 * and system facts through their return values and the buffers they fill. Where a helper takes a
 * capacity, the tests mostly fill the buffer with a known byte or text first, so that a write past
 * the end or a missing write shows up. Refused input is tested beside good input: null pointers,
 * zero or negative counts and buffers one byte too small. The tests share no state, and only the
 * file test needs a temporary folder.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "net/ZekUtils.h"
#include "platform/Paths.h"
#include "tests/support/TempFolder.h"

namespace {

TEST(ZekUtils, IntegerHelpers)
{
    // The logarithm rounds down, so 1023 gives 9 and 1024 gives 10. Zero and negative numbers give
    // 0 instead of failing, and 1 << 40 shows that the argument is not cut to 32 bits.
    const std::pair<std::int64_t, int> logs[] = {{-5, 0},   {0, 0},     {1, 0},         {2, 1},
                                                 {1023, 9}, {1024, 10}, {1LL << 40, 40}};
    for (auto [n, expected] : logs) {
        EXPECT_EQ(IntLog2(n), expected) << n;
    }
    // The exponent is clamped at both ends: below 0 it counts as 0 and gives 1, above 31 it counts
    // as 31 and gives the top bit.
    const std::pair<int, std::uint32_t> powers[] = {
        {-3, 1}, {0, 1}, {1, 2}, {10, 1024}, {31, 0x80000000u}, {32, 0x80000000u}, {1000, 0x80000000u}};
    for (auto [n, expected] : powers) {
        EXPECT_EQ(PowerOfTwo(n), expected) << n;
    }
}

TEST(ZekUtils, CopyTextNAlwaysTerminatesInsideTheCapacity)
{
    struct Case {
        const char* source;
        std::size_t capacity;
        int count;
        const char* expected;
    };
    // A negative count copies the whole source, and the capacity includes the terminator: "hello"
    // with capacity 4 keeps "hel", with capacity 1 nothing but the terminator. The smaller of
    // count and capacity - 1 wins.
    const Case cases[] = {
        {"hello", 16, -1, "hello"}, {"hello", 16, 3, "hel"},    {"hello", 16, 0, ""}, {"hello", 4, -1, "hel"},
        {"hello", 4, 10, "hel"},    {"hello", 6, 5, "hello"},   {"hello", 1, -1, ""}, {"", 8, -1, ""},
        {"hello", 16, 5, "hello"},  {"hello", 16, -7, "hello"},
    };
    for (const Case& c : cases) {
        // Must stay larger than the largest capacity in the table (16), because the byte at index
        // capacity is read below as a guard.
        char buffer[20];
        std::memset(buffer, 'X', sizeof buffer);
        CopyTextN(buffer, c.capacity, c.source, c.count);
        EXPECT_STREQ(buffer, c.expected) << c.source << " cap " << c.capacity << " count " << c.count;
        EXPECT_EQ(buffer[c.capacity], 'X') << "wrote past the capacity";
    }
    // A null source, a null target and a capacity of 0 must each return without touching the
    // target.
    char untouched[4] = "abc";
    CopyTextN(untouched, sizeof untouched, nullptr, -1);
    CopyTextN(nullptr, 4, "x", -1);
    CopyTextN(untouched, 0, "x", -1);
    EXPECT_STREQ(untouched, "abc");
}

TEST(ZekUtils, PathParts)
{
    struct Case {
        const char* path;
        int parts;
        const char* expected;
    };
    // Only a dot in the last part starts an extension, so "/opt/mrvt.d/bin/mrvt" has none, and the
    // last dot counts: "a.b.ini" has the name "a.b". The folder part keeps its closing separator.
    const Case cases[] = {
        {"C:\\Game\\bin\\mrvt.exe", kPathDrive | kPathFolder, "C:\\Game\\bin\\"},
        {"C:\\Game\\bin\\mrvt.exe", kPathName | kPathExtension, "mrvt.exe"},
        {"C:\\Game\\bin\\mrvt.exe", kPathName, "mrvt"},
        {"C:\\Game\\bin\\mrvt.exe", kPathExtension, ".exe"},
        {"C:\\Game\\bin\\mrvt.exe", kPathDrive, "C:"},
        {"/opt/mrvt/bin/mrvt", kPathDrive | kPathFolder, "/opt/mrvt/bin/"},
        {"/opt/mrvt.d/bin/mrvt", kPathExtension, ""},
        {"skins\\a.b.ini", kPathName, "a.b"},
        {"file", kPathFolder, ""},
        {"file", 15, "file"},
    };
    for (const Case& c : cases) {
        // Starts as "junk" so that an expected empty result proves the call wrote a terminator.
        char out[300] = "junk";
        EXPECT_EQ(GetPathParts(c.path, c.parts, out, sizeof out), 1) << c.path;
        EXPECT_STREQ(out, c.expected) << c.path << " parts " << c.parts;
    }
    // "C:\Game\" needs 9 bytes with its terminator. The call then fails and leaves an empty text,
    // not a cut path that could name another folder.
    char small[5] = "junk";
    EXPECT_EQ(GetPathParts("C:\\Game\\x", kPathDrive | kPathFolder, small, sizeof small), 0);
    EXPECT_STREQ(small, "");
    const std::string tooLong(kMaxPathChars + 1, 'a');
    char out[400];
    EXPECT_EQ(GetPathParts(tooLong.c_str(), 15, out, sizeof out), 0);
    EXPECT_EQ(GetPathParts(nullptr, 15, out, sizeof out), 0);
}

TEST(ZekUtils, PathExistsTellsFilesFromFolders)
{
    const testsupport::TempFolder temp("zekutils-");
    const std::filesystem::path folder = temp.Path();
    const std::filesystem::path file = folder / "a.ini";
    // The temporary stream closes at the end of this statement, so the file is complete before it
    // is looked up.
    std::ofstream(file) << "x";
    const std::string folderText = platform::SystemPath(folder);
    const std::string fileText = platform::SystemPath(file);
    // The second argument picks the kind: 0 asks for a file, 1 for a folder. An entry of the other
    // kind counts as missing.
    EXPECT_TRUE(PathExists(fileText.c_str(), 0));
    EXPECT_FALSE(PathExists(fileText.c_str(), 1));
    EXPECT_TRUE(PathExists(folderText.c_str(), 1));
    EXPECT_FALSE(PathExists(folderText.c_str(), 0));
    const std::string missing = fileText + ".missing";
    EXPECT_FALSE(PathExists(missing.c_str(), 0));
    EXPECT_FALSE(PathExists(missing.c_str(), 1));
    EXPECT_FALSE(PathExists("", 0));
}

TEST(ZekUtils, BytesToHexAppends)
{
    // 0x00 and 0x0F show that each byte gives two digits, leading zero included.
    const std::uint8_t bytes[] = {0x00, 0x0F, 0xA5, 0xFF};
    std::string text = "id:";
    BytesToHex(bytes, 4, text);
    EXPECT_EQ(text, "id:000fa5ff");
    BytesToHex(bytes, 0, text);
    BytesToHex(bytes, -2, text);
    EXPECT_EQ(text, "id:000fa5ff");
}

TEST(ZekUtils, FillRandomIdOnlyFillsAnEmptyText)
{
    char id[32] = {};
    ASSERT_EQ(FillRandomId(id, sizeof id), 1);
    ASSERT_EQ(std::strlen(id), 30u);
    for (char c : std::string(id)) {
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << id;
    }
    const std::string first = id;
    EXPECT_EQ(FillRandomId(id, sizeof id), 0);
    EXPECT_EQ(first, id);
    // 31 bytes is the smallest buffer that works: 30 digits and the terminator. With 30 bytes the
    // call returns 0 and leaves the text empty.
    char other[31] = {};
    ASSERT_EQ(FillRandomId(other, sizeof other), 1);
    EXPECT_NE(first, other) << "ids come from the random source";
    char tooSmall[30] = {};
    EXPECT_EQ(FillRandomId(tooSmall, sizeof tooSmall), 0);
    EXPECT_STREQ(tooSmall, "");
}

TEST(ZekUtils, MacAddressesStayInsideTheBuffer)
{
    // Two bytes longer than the size passed on, so that buffer[128] can serve as a guard.
    std::uint8_t buffer[130];
    std::memset(buffer, 0xEE, sizeof buffer);
    // The result counts addresses of 6 bytes each, so 128 bytes hold at most 21. Zero is accepted,
    // since a machine may have no adapter to report.
    const int all = GetMacAddresses(buffer, 128);
    ASSERT_GE(all, 0);
    EXPECT_LE(all * 6, 128);
    EXPECT_EQ(buffer[128], 0xEE);
    std::uint8_t one[7];
    std::memset(one, 0xEE, sizeof one);
    // Room for one address gives one if the machine has any. With 5 bytes no whole address fits,
    // and the result is 0.
    EXPECT_EQ(GetMacAddresses(one, 6), all > 0 ? 1 : 0);
    EXPECT_EQ(one[6], 0xEE);
    EXPECT_EQ(GetMacAddresses(one, 5), 0);
}

TEST(ZekUtils, SystemFacts)
{
    std::uint32_t flags = 0;
    ASSERT_EQ(GetOsVersionFlags(flags), 1);
    EXPECT_GE(flags, 0x10u) << "an NT-family system, so sockets can tell their connection state";
    EXPECT_GT(GetNowTime(), 1'600'000'000);
    char folder[512];
    ASSERT_EQ(GetModuleDir(folder, sizeof folder), 1);
    const std::string text = folder;
    ASSERT_FALSE(text.empty());
    // The folder ends in a separator, so a file name can be appended directly.
    EXPECT_TRUE(text.back() == '/' || text.back() == '\\');
    char tiny[2];
    EXPECT_EQ(GetModuleDir(tiny, sizeof tiny), 0);
}

} // namespace
