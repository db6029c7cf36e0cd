/*
 * Checks the profile functions and the platform::IniFile parser by what they return and by the
 * exact text they leave behind. The fixture's tests start from raw text in game.ini or from no
 * such file, call the functions by path, and many then compare the whole file, so a change of
 * spacing, order or line ends fails them. GoogleTest builds a new fixture object for each test, so
 * no test depends on the file of another. The last two tests work on IniFile in memory, where
 * Parse takes the text, Get and Set work on it and Text gives it back.
 */
#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>

#include <sys/stat.h>

#include "platform/Ini.h"
#include "tests/support/TempFolder.h"

namespace {

using testsupport::TempFolder;

// The fixture makes the folder but not game.ini: the file is there once a test calls Write or a
// profile write succeeds. Tests of a first write rely on that.
class IniTest : public ::testing::Test {
protected:
    // The file as the system names it.
    std::string Path() const { return (folder_ / "game.ini").string(); }
    // Puts the text there without the functions under test, so a mistake in their writing cannot
    // hide one in their reading. The line end tests need the bytes to arrive as given.
    void Write(const std::string& text) const { folder_.Write("game.ini", text); }
    std::string Read() const { return folder_.Read("game.ini"); }

    TempFolder folder_;
};

// Blanks and tabs stand around names and values, User is there with nothing after its equals sign,
// and Host stands in two sections, so a lookup that ran past the end of [PROXY] or into the wrong
// section would show.
const char kProxyFile[] = "; proxy settings of the lobby\n"
                          "[PROXY]\n"
                          "Need=1\n"
                          "  Host  =   proxy.example.com  \n"
                          "\tPort\t=\t1080\t\n"
                          "User=\n"
                          "\n"
                          "[Other]\n"
                          "Host=second\n";

TEST_F(IniTest, LooksUpNamesWithoutRegardToCase)
{
    Write(kProxyFile);
    struct Case {
        const char* section;
        const char* key;
        const char* expected;
    };
    // The names asked for are trimmed too, as " PROXY " and " Host " show. User gives "" and not
    // "dflt": the default is for a key that is absent, not for one that is empty.
    const Case cases[] = {
        {"PROXY", "Host", "proxy.example.com"},
        {"proxy", "HOST", "proxy.example.com"},
        {"Proxy", "hOsT", "proxy.example.com"},
        {" PROXY ", " Host ", "proxy.example.com"},
        {"PROXY", "Port", "1080"},
        {"PROXY", "User", ""},
        {"other", "host", "second"},
        {"PROXY", "Missing", "dflt"},
        {"Missing", "Host", "dflt"},
        {"PROXY", "proxy settings of the lobby", "dflt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileString(c.section, c.key, "dflt", Path()), c.expected)
            << "[" << c.section << "] " << c.key;
    }
}

TEST_F(IniTest, MissingFileGivesDefaults)
{
    const std::string missing = (folder_ / "none.ini").string();
    EXPECT_EQ(GetPrivateProfileString("PROXY", "Host", "here", missing), "here");
    EXPECT_EQ(GetPrivateProfileString("PROXY", "Host", "", missing), "");
    // Blanks at the end of the default are cut, so "trailing  \t" comes back without its last
    // three characters.
    EXPECT_EQ(GetPrivateProfileString("PROXY", "Host", "trailing  \t", missing), "trailing");
    // An empty path counts as a missing file and gives the default.
    EXPECT_EQ(GetPrivateProfileString("PROXY", "Host", "x", ""), "x");
    EXPECT_EQ(GetPrivateProfileInt("PROXY", "Port", 1080, missing), 1080);
    // Reading must not create the file it looked for.
    EXPECT_FALSE(std::filesystem::exists(folder_ / "none.ini"));
}

TEST_F(IniTest, IntegersReadAsAtoiReadsThem)
{
    Write("[N]\n"
          "plain=42\nsigned=-7\nplus=+5\nsuffix=12abc\nletters=abc\nempty=\nspaces=  33 \n"
          "huge=99999999999\nhugeneg=-99999999999\nquoted=\"15\"\nhex=0x10\nlimit=2147483647\nneglimit=-2147483648\n");
    struct Case {
        const char* key;
        int expected;
    };
    // Digits are read up to the first other character: "12abc" gives 12 and "0x10" stops at the x
    // and gives 0. Quotes come off first, so "15" in quotes is 15. Plain atoi leaves overflow
    // undefined; here 99999999999 must be held to INT_MAX and its negative to INT_MIN.
    const Case cases[] = {
        {"plain", 42}, {"signed", -7},     {"plus", 5},           {"suffix", 12},       {"letters", 0},
        {"empty", 0},  {"spaces", 33},     {"huge", INT_MAX},     {"hugeneg", INT_MIN}, {"quoted", 15},
        {"hex", 0},    {"limit", INT_MAX}, {"neglimit", INT_MIN}, {"missing", -99},
    };
    for (const Case& c : cases) {
        // The default -99 is the result of no key that is present, so a default wrongly given for
        // "empty" or "letters", which must read as 0, is noticed.
        EXPECT_EQ(GetPrivateProfileInt("n", c.key, -99, Path()), c.expected) << c.key;
    }
}

TEST_F(IniTest, MatchingQuotesComeOff)
{
    Write("[Q]\n"
          "double=\"a b \"\nsingle='x'\nopen=\"abc\nmixed='abc\"\nlone=\"\ninner=a\"b\"c\nempty=\"\"\n");
    struct Case {
        const char* key;
        const char* expected;
    };
    // One pair comes off, and only when the first and the last character are the same quote and
    // are two characters: a lone quote stays. Blanks inside the pair survive, so "a b " keeps its
    // last one, which trimming would otherwise take.
    const Case cases[] = {
        {"double", "a b "}, {"single", "x"},      {"open", "\"abc"}, {"mixed", "'abc\""},
        {"lone", "\""},     {"inner", "a\"b\"c"}, {"empty", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetPrivateProfileString("Q", c.key, "?", Path()), c.expected) << c.key;
    }
}

TEST_F(IniTest, FirstWriteMakesTheFileAndTheSection)
{
    ASSERT_TRUE(WritePrivateProfileString("DEPOSIT", "Save", "100|200|", Path()));
    EXPECT_EQ(Read(), "[DEPOSIT]\nSave=100|200|\n");
    ASSERT_TRUE(WritePrivateProfileString("deposit", "Take", "5|", Path()));
    ASSERT_TRUE(WritePrivateProfileString("GAMESET", "Sound", "1", Path()));
    // Names match in any case, but the spelling first written stays: SAVE changes the value behind
    // Save in its old place, and no second section or key appears.
    ASSERT_TRUE(WritePrivateProfileString("Deposit", "SAVE", "300|", Path()));
    EXPECT_EQ(Read(), "[DEPOSIT]\nSave=300|\nTake=5|\n[GAMESET]\nSound=1\n");
    EXPECT_EQ(GetPrivateProfileString("DEPOSIT", "save", "", Path()), "300|");
    EXPECT_EQ(GetPrivateProfileInt("GameSet", "sound", 0, Path()), 1);
}

// Only the line that changes may differ: comments, unknown lines and blank lines stay as they were.
TEST_F(IniTest, RewriteKeepsEveryOtherLine)
{
    const std::string before = "; written by hand\n"
                               "# another comment\n"
                               "\n"
                               "[SKIN]\n"
                               "   Path = old.ini   ; not a comment for the profile functions\n"
                               "unknown line without equals\n"
                               "Other=keep  me\n"
                               "\n"
                               "\n"
                               "[ADVERT]\n"
                               "WWW3=http://example.com/\n";
    Write(before);
    // The whole line is written anew: the key keeps its spelling in the file, while the indent,
    // the blanks around the equals sign and the text after the semicolon, which was part of the
    // value, go.
    ASSERT_TRUE(WritePrivateProfileString("skin", "path", "new.ini", Path()));
    // A new key goes after the last line of its section that is not blank, so the two blank lines
    // still separate [SKIN] from [ADVERT].
    ASSERT_TRUE(WritePrivateProfileString("SKIN", "Added", "1", Path()));
    EXPECT_EQ(Read(), "; written by hand\n"
                      "# another comment\n"
                      "\n"
                      "[SKIN]\n"
                      "Path=new.ini\n"
                      "unknown line without equals\n"
                      "Other=keep  me\n"
                      "Added=1\n"
                      "\n"
                      "\n"
                      "[ADVERT]\n"
                      "WWW3=http://example.com/\n");
}

TEST_F(IniTest, CrLfFilesKeepTheirLineEnds)
{
    // The last line has no line end on purpose, so the addition to [B] must supply one.
    Write("[A]\r\nx=1\r\n\r\n[B]\r\ny=2");
    EXPECT_EQ(GetPrivateProfileString("A", "x", "", Path()), "1");
    EXPECT_EQ(GetPrivateProfileString("B", "y", "", Path()), "2");
    // Added lines take the file's own line end, \r\n here; a bare \n would leave the file mixed.
    ASSERT_TRUE(WritePrivateProfileString("A", "z", "3", Path()));
    ASSERT_TRUE(WritePrivateProfileString("B", "w", "4", Path()));
    // A new section follows at the end of the file with no blank line put before it.
    ASSERT_TRUE(WritePrivateProfileString("C", "v", "5", Path()));
    EXPECT_EQ(Read(), "[A]\r\nx=1\r\nz=3\r\n\r\n[B]\r\ny=2\r\nw=4\r\n[C]\r\nv=5\r\n");
}

TEST_F(IniTest, LastLineWithoutLineEndGetsOneBeforeAnAddition)
{
    // Without a line end put in first, the addition would run on as "x=1y=2" and change the value
    // of x.
    Write("[A]\nx=1");
    ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", Path()));
    EXPECT_EQ(Read(), "[A]\nx=1\ny=2\n");
}

// GBK text is bytes: values round-trip exactly, and a trail byte that looks like an ASCII letter or
// a bracket is part of its character, never folded or taken as syntax.
TEST_F(IniTest, GbkBytesStayUntouched)
{
    // The second byte of \x81\x5C is an ASCII backslash and that of \xB0\x41 is an ASCII 'A', so
    // code that treats single bytes as characters would alter or misread them.
    const std::string value = "\xD6\xD0\xCE\xC4 \x81\x5C \xB0\x41\x80\xFE\xFE"; // 中文 乗 癆€ and two high bytes
    const std::string section = "\xC9\xE8\xD6\xC3";                             // 设置
    ASSERT_TRUE(WritePrivateProfileString(section, "\xC3\xFB", value.c_str(), Path())); // 名
    // 名
    EXPECT_EQ(GetPrivateProfileString(section, "\xC3\xFB", "", Path()), value);
    // ]\n名=
    EXPECT_EQ(Read(), "[" + section + "]\n\xC3\xFB=" + value + "\n");

    // [癆]\nk=upper\n[癮]\nk=lower\n[乚]\nk=bracket\n
    Write("[\xB0\x41]\nk=upper\n[\xB0\x61]\nk=lower\n[\x81\x5D]\nk=bracket\n"); // 癆 癮 and a ']' trail
    // 癆
    EXPECT_EQ(GetPrivateProfileString("\xB0\x41", "K", "", Path()), "upper");
    // 癮
    EXPECT_EQ(GetPrivateProfileString("\xB0\x61", "K", "", Path()), "lower");
    // 乚
    EXPECT_EQ(GetPrivateProfileString("\x81\x5D", "k", "", Path()), "bracket");

    // Two lead bytes make one character: such names are whole and read back.
    // 哪 k哪
    ASSERT_TRUE(WritePrivateProfileString("\xC4\xC4", "k\xC4\xC4", "v", Path()));
    // 哪 k哪
    ASSERT_TRUE(WritePrivateProfileString("\xC4\xC4", "k\xC4\xC4", "w", Path()));
    // 哪 k哪
    EXPECT_EQ(GetPrivateProfileString("\xC4\xC4", "k\xC4\xC4", "", Path()), "w");
    // [哪]
    EXPECT_EQ(Read().find("[\xC4\xC4]"), Read().rfind("[\xC4\xC4]")) << "one header only";
}

TEST_F(IniTest, NullValueErasesKeyAndNullKeyErasesSection)
{
    Write("[A]\nx=1\ny=2\nx=dup\n[B]\nz=3\n[a]\nw=4\n");
    // Erasing takes out both x lines of the section. Were only the first removed, x=dup would come
    // to light and the next read would give "dup" instead of the default.
    ASSERT_TRUE(WritePrivateProfileString("A", "X", nullptr, Path()));
    EXPECT_EQ(GetPrivateProfileString("A", "x", "gone", Path()), "gone");
    EXPECT_EQ(Read(), "[A]\ny=2\n[B]\nz=3\n[a]\nw=4\n");
    // A null key removes each section of that name, here both [A] and [a], with their lines.
    ASSERT_TRUE(WritePrivateProfileString("a", nullptr, nullptr, Path()));
    EXPECT_EQ(Read(), "[B]\nz=3\n");
    // Erasing what is not there succeeds and leaves the text alone.
    EXPECT_TRUE(WritePrivateProfileString("Missing", "k", nullptr, Path()));
    EXPECT_TRUE(WritePrivateProfileString("Missing", nullptr, nullptr, Path()));
    EXPECT_EQ(Read(), "[B]\nz=3\n");
}

TEST_F(IniTest, FirstSectionAndFirstKeyWin)
{
    Write("[A]\nx=first\nx=second\n[B]\n[a]\nx=third\ny=only here\n");
    EXPECT_EQ(GetPrivateProfileString("A", "x", "", Path()), "first");
    // A later section of the same name is not merged into the first, so y, which stands only in
    // [a], is not found.
    EXPECT_EQ(GetPrivateProfileString("A", "y", "none", Path()), "none");
    // A write changes the same line that a read finds, the first x of the first section; the
    // duplicates stay, unlike when a key is erased.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "new", Path()));
    EXPECT_EQ(Read(), "[A]\nx=new\nx=second\n[B]\n[a]\nx=third\ny=only here\n");
}

TEST_F(IniTest, RefusedWritesLeaveTheFileAsItWas)
{
    const std::string before = "[A]\nx=1\n";
    Write(before);
    struct Case {
        const char* what;
        const char* section;
        const char* key;
        const char* value;
    };
    // Each of these would not read back as the name or value that was given. A value with a line
    // break would add lines of its own, here a whole section, and a lone lead byte at the end of a
    // section name would take the closing bracket as its second byte. Blanks are trimmed first, so
    // a name of blanks is empty and a lead byte before blanks still comes last.
    const Case cases[] = {
        {"line break in value", "A", "x", "2\n[Injected]\ny=1"},
        {"carriage return in value", "A", "x", "2\rz=3"},
        {"line break in key", "A", "x\ny", "2"},
        {"equals in key", "A", "a=b", "2"},
        {"key read back as comment", "A", ";x", "2"},
        {"key read back as section", "A", "[x", "2"},
        {"empty key", "A", "  ", "2"},
        {"bracket in section", "A]x", "k", "2"},
        {"line break in section", "A\nB", "k", "2"},
        {"empty section", "", "k", "2"},
        {"section ending in a lone GBK lead byte", "A\xC4", "k", "2"},
        {"section ending in a lone lead byte before blanks", "\xD6\xD0\xC4  ", "k", "2"},
        {"key ending in a lone GBK lead byte", "A", "x\xC4", "2"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(WritePrivateProfileString(c.section, c.key, c.value, Path())) << c.what;
        // The file is compared after each case, so a refusal that had already written something is
        // laid to the right one.
        EXPECT_EQ(Read(), before) << c.what;
    }
}

TEST_F(IniTest, UnreadableFileIsNeitherReadNorReplaced)
{
    // A directory under the file's name cannot be read as a file even by root, whereas taking away
    // read permission would not stop root.
    std::filesystem::create_directory(folder_ / "game.ini");
    EXPECT_EQ(GetPrivateProfileString("A", "x", "dflt", Path()), "dflt");
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", Path()));
    EXPECT_TRUE(std::filesystem::is_directory(folder_ / "game.ini"));

    const std::string missingFolder = (folder_ / "no" / "such" / "x.ini").string();
    // Missing folders on the way make the write fail.
    EXPECT_FALSE(WritePrivateProfileString("A", "x", "1", missingFolder));
}

// The write goes to a temporary file that replaces the old one: nothing is left beside it, the
// permissions stay, and a link keeps pointing at the file it named.
TEST_F(IniTest, WriteReplacesTheFileInPlace)
{
    Write("[A]\nx=1\n");
    // Owner read and write alone is narrower than what a new file gets under a common umask, so a
    // replacement made with default permissions would show.
    std::filesystem::permissions(folder_ / "game.ini",
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    std::filesystem::create_symlink(folder_ / "game.ini", folder_ / "link.ini");
    // The write goes through the link: replacing the path as given would put a plain file where
    // the link was and leave game.ini with x=1.
    ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", (folder_ / "link.ini").string()));

    EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "link.ini"));
    EXPECT_EQ(Read(), "[A]\nx=2\n");
    const auto perms = std::filesystem::status(folder_ / "game.ini").permissions();
    EXPECT_EQ(perms, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    int entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        ++entries;
    }
    // The two entries are game.ini and link.ini.
    EXPECT_EQ(entries, 2) << "a temporary file was left behind";
}

TEST_F(IniTest, NewFileTakesTheUmask)
{
    // The umask belongs to the whole process, so it is put back before the assertion, which would
    // leave the test on failure and keep 027 for later tests.
    const mode_t old = umask(027);
    const bool written = WritePrivateProfileString("A", "x", "1", Path());
    umask(old);
    ASSERT_TRUE(written);
    struct stat st {};
    ASSERT_EQ(stat((folder_ / "game.ini").c_str(), &st), 0);
    // 0666 without the bits of 027 is 0640.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(IniTest, PathsMayUseBackslashes)
{
    std::filesystem::create_directory(folder_ / "skins");
    const std::string path = folder_.Path().string() + "\\skins\\skin.ini";
    ASSERT_TRUE(WritePrivateProfileString("CommColors", "AdvBk", "10 20", path));
    // Read with a forward slash, which proves that the file lies in the folder skins and is not
    // one whose name contains backslashes.
    EXPECT_EQ(folder_.Read("skins/skin.ini"), "[CommColors]\nAdvBk=10 20\n");
    EXPECT_EQ(GetPrivateProfileString("commcolors", "advbk", "", path), "10 20");
}

TEST(IniFileTest, ListsSectionsAndKeys)
{
    platform::IniFile file;
    // The line before the first header belongs to no section, and the commented line is no key
    // although it has an equals sign. The second [one] differs from [One] only in case, so the
    // name is listed once, as first spelled.
    file.Parse("top=level\n[One]\na=1\n; c=comment\nb = 2\n[Two]\n[one]\nc=3\n");
    EXPECT_EQ(file.Sections(), (std::vector<std::string>{"One", "Two"}));
    EXPECT_EQ(file.Keys("ONE"), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(file.Keys("Two").empty());
    // A section without keys and one that does not exist give the same empty list; Sections tells
    // them apart.
    EXPECT_TRUE(file.Keys("Three").empty());
    EXPECT_EQ(file.Get("one", "b"), "2");
    // Key c stands only in the repeated section, so Get has no value for it, just as Keys does not
    // list it.
    EXPECT_FALSE(file.Get("one", "c").has_value());
}

// Every cut and every flipped bit of a file still parses, comes back byte for byte when nothing
// changed, and takes a write that reads back.
TEST(IniFileTest, DamagedFilesStayWholeUnderTruncationAndBitFlips)
{
    const std::string sample =
        // ; c\r\n[PROXY]\r\n  Host = 中文 \r\nPort="1080"\r\n\r\n[癆]\nk=v\nx
        "; c\r\n[PROXY]\r\n  Host = \xD6\xD0\xCE\xC4 \r\nPort=\"1080\"\r\n\r\n[\xB0\x41]\nk=v\nx";
    std::vector<std::string> inputs;
    // The range includes both ends, so the empty text and the whole sample are tried too. The
    // sample has 55 bytes, which makes 56 cuts and, with eight flips a byte, 440 damaged copies.
    for (std::size_t length = 0; length <= sample.size(); ++length) {
        inputs.push_back(sample.substr(0, length));
    }
    for (std::size_t i = 0; i < sample.size(); ++i) {
        for (int bit = 0; bit < 8; ++bit) {
            std::string flipped = sample;
            // A flip can break the syntax itself: the top bit turns '[' (0x5B) into 0xDB, a GBK
            // lead byte that joins with what follows.
            flipped[i] = static_cast<char>(flipped[i] ^ (1 << bit));
            inputs.push_back(flipped);
        }
    }
    for (const std::string& input : inputs) {
        platform::IniFile file;
        file.Parse(input);
        // Compared before Set is called, since that changes the text.
        ASSERT_EQ(file.Text(), input);
        for (const std::string& section : file.Sections()) {
            for (const std::string& key : file.Keys(section)) {
                // Whatever the lists name must be found by Get, so listing and lookup have to
                // split damaged lines alike.
                EXPECT_TRUE(file.Get(section, key).has_value()) << "[" << section << "] " << key;
            }
        }
        // The section may be cut off or damaged, as in the empty text; Set must then make it.
        ASSERT_TRUE(file.Set("PROXY", "Host", "h"));
        platform::IniFile reread;
        reread.Parse(file.Text());
        EXPECT_EQ(reread.Get("proxy", "host"), "h");
        // The written text must parse to the same sections as the file in memory, so an added line
        // may not merge with a damaged one before it.
        EXPECT_EQ(reread.Sections(), file.Sections());
    }
}

} // namespace
