// Without Chinese fonts every text of the client's window is blank. The built client, started as
// a user starts it on a machine whose fontconfig knows no font, takes the faces from the system's
// font folders; only where there is none does it say so on standard error and in its log, naming
// the faces and the packages that bring them. With the fonts installed it says nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/Paths.h"
#include "tests/support/ProcessGroup.h"
#include "tests/support/SanitizerOptions.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"

namespace {

namespace fs = std::filesystem;

std::string Quote(const std::string& text)
{
    if (text.find('\'') != std::string::npos) {
        throw std::invalid_argument("quote in a test path");
    }
    return "'" + text + "'";
}

class ClientFonts : public ::testing::Test {
protected:
    // The client without a display and without arguments (it asks for the lobby on standard error
    // and ends); its standard error.
    std::string RunClient(const std::string& environment)
    {
        const fs::path built = platform::NativePath(platform::ProgramFolder());
        const fs::path errors = top.Path() / "mrvt.err";
        const std::string command = "env -i PATH=\"$PATH\" " + testsupport::SanitizerOptionWords() +
                                    "HOME=" + Quote(top.Path().string()) + " " + environment + " " +
                                    Quote((built / "mrvt").string()) + " >/dev/null 2>" + Quote(errors.string()) +
                                    " </dev/null";
        EXPECT_NE(std::system(command.c_str()), -1);
        return testsupport::ReadTestFile(errors);
    }

    testsupport::TempFolder top{"mrvt-fonts-"};
};

TEST_F(ClientFonts, WithoutChineseFontsTheClientNamesTheFacesAndTheirPackages)
{
    const fs::path config = top.Path() / "fonts.conf";
    std::ofstream(config) << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig>\n"
                          << "<dir>" << (top.Path() / "no-fonts").string() << "</dir>\n"
                          << "<cachedir>" << (top.Path() / "cache").string() << "</cachedir>\n</fontconfig>\n";
    fs::create_directories(top.Path() / "bare/fonts");
    const std::string noFonts = "FONTCONFIG_FILE=" + Quote(config.string());
    const std::string fallen = RunClient(noFonts);
    EXPECT_EQ(fallen.find("no installed font"), std::string::npos)
        << "the faces were not taken from the system's font folders: " << fallen;
    const std::string told = RunClient(noFonts + " XDG_DATA_DIRS=" + Quote((top.Path() / "bare").string()));
    EXPECT_NE(told.find("宋体 (fonts-arphic-uming)"), std::string::npos) << told;
    EXPECT_NE(told.find("黑体 (fonts-wqy-microhei)"), std::string::npos) << told;
    const std::string own = RunClient("");
    EXPECT_EQ(own.find("no installed font"), std::string::npos) << "with the fonts installed: " << own;
}

} // namespace
