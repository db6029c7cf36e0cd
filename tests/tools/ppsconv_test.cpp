/*
 * Runs ppsconv on small pictures made in memory and judges it by its exit status, its printed text
 * and the files it leaves. Pictures go from PNG or GIF to .pps, info reports what the .pps holds,
 * and to-png takes a frame back out. Each test has its own ToolRunner, and within a test the steps
 * build on each other's files, so their order matters. Bad values and files are expected to give
 * status 1, and a malformed call 2 with the usage.
 */
#include <gtest/gtest.h>

#include <string>

#include "ToolRunner.h"
#include "tests/support/TestImageFiles.h"

namespace {

// A 13 x 7 picture, row by row, whose colour tells the place of each pixel, so swapped or shifted
// pixels show. Column 0 is fully transparent, column 1 half transparent and the rest opaque.
testimages::Picture Sample()
{
    testimages::Picture p;
    p.width = 13;
    p.height = 7;
    for (int y = 0; y < p.height; ++y) {
        for (int x = 0; x < p.width; ++x) {
            const std::uint32_t alpha = x == 0 ? 0 : (x == 1 ? 0x80 : 0xFF);
            // The factors keep each channel within its byte: red reaches 12 * 19 = 228 and green 6
            // * 31 = 186. The pixel at x 2, y 1 is 0xFF261F40.
            p.argb.push_back(alpha << 24 | static_cast<std::uint32_t>(x * 19) << 16 |
                             static_cast<std::uint32_t>(y * 31) << 8 | 0x40);
        }
    }
    return p;
}

TEST(PpsconvTest, PngToPpsAndBackKeepsEveryPixel)
{
    ToolRunner tool;
    const testimages::Picture picture = Sample();
    tool.WriteFile("in.png", testimages::EncodePngRgba(picture));
    // Codec 2 is left out because BadArgumentsAndFilesGiveClearErrors expects it to be refused.
    // The file names are the same for each codec, so a failed step ends the test before a later
    // one can read the previous codec's file.
    for (const char* codec : {"1", "3", "4", "5", "6"}) {
        ASSERT_EQ(tool.Run("ppsconv", {"to-pps", tool.PathOf("in.png"), tool.PathOf("a.pps"), "--codec", codec,
                                       "--hotspot", "-1,2"}),
                  0)
            << codec << ": " << tool.Errors();
        ASSERT_EQ(tool.Run("ppsconv", {"info", tool.PathOf("a.pps")}), 0) << tool.Errors();
        const std::string info = tool.Output();
        // The newline closes the number: "frames 1" alone would also match "frames 13".
        EXPECT_NE(info.find("width 13\n"), std::string::npos) << info;
        EXPECT_NE(info.find("height 7\n"), std::string::npos) << info;
        EXPECT_NE(info.find("frames 1\n"), std::string::npos) << info;
        EXPECT_NE(info.find("depth 32\n"), std::string::npos) << info;
        EXPECT_NE(info.find("alpha"), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("codec ") + codec + "\n"), std::string::npos) << info;
        EXPECT_NE(info.find("hotspot -1,2"), std::string::npos) << info;

        ASSERT_EQ(tool.Run("ppsconv", {"to-png", tool.PathOf("a.pps"), tool.PathOf("back.png")}), 0) << tool.Errors();
        // Our PNG writer and the test writer agree byte for byte only by chance; compare pixels by
        // converting the result once more.
        ASSERT_EQ(tool.Run("ppsconv", {"to-pps", tool.PathOf("back.png"), tool.PathOf("b.pps"), "--codec", codec,
                                       "--hotspot", "-1,2"}),
                  0)
            << tool.Errors();
        // Whole files are compared, so both conversions need the same codec and hotspot; a pixel
        // changed on the way through back.png would make them differ.
        EXPECT_EQ(tool.ReadFile("a.pps"), tool.ReadFile("b.pps")) << "codec " << codec;
    }
}

TEST(PpsconvTest, GifFramesAndDelaysBecomeAnAnimation)
{
    ToolRunner tool;
    std::vector<testimages::IndexedPicture> frames(3);
    for (int f = 0; f < 3; ++f) {
        frames[f].width = 6;
        frames[f].height = 4;
        // Four colours of three bytes each: black, red, green and blue.
        frames[f].palette = {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255};
        for (int i = 0; i < 24; ++i) {
            // Each frame starts one colour later, so no pixel is the same in two frames: frame 0
            // begins 0, 1, 2, 3 and frame 1 begins 1, 2, 3, 0.
            frames[f].indices.push_back(static_cast<std::uint8_t>((i + f) % 4));
        }
    }
    // GIF counts delays in hundredths of a second, and info gives them in milliseconds: 10, 20 and
    // 30 become 100, 200 and 300.
    tool.WriteFile("anim.gif", testimages::EncodeGif(frames, {10, 20, 30}, 0));
    ASSERT_EQ(tool.Run("ppsconv", {"to-pps", tool.PathOf("anim.gif"), tool.PathOf("anim.pps")}), 0) << tool.Errors();
    ASSERT_EQ(tool.Run("ppsconv", {"info", tool.PathOf("anim.pps")}), 0);
    const std::string info = tool.Output();
    EXPECT_NE(info.find("frames 3\n"), std::string::npos) << info;
    EXPECT_NE(info.find("animated"), std::string::npos) << info;
    EXPECT_NE(info.find("delays 100 200 300"), std::string::npos) << info;
    // No codec was asked for, so this is the one the tool chose itself.
    EXPECT_NE(info.find("codec 6\n"), std::string::npos) << info;
    for (const char* frame : {"0", "2"}) {
        EXPECT_EQ(tool.Run("ppsconv", {"to-png", tool.PathOf("anim.pps"), tool.PathOf("f.png"), "--frame", frame}), 0)
            << tool.Errors();
    }
    // Frames count from 0, so 3 is the first number past the end of three frames.
    EXPECT_EQ(tool.Run("ppsconv", {"to-png", tool.PathOf("anim.pps"), tool.PathOf("f.png"), "--frame", "3"}), 1);
    EXPECT_NE(tool.Errors().find("3 frames"), std::string::npos) << tool.Errors();
}

TEST(PpsconvTest, BadArgumentsAndFilesGiveClearErrors)
{
    ToolRunner tool;
    tool.WriteFile("in.png", testimages::EncodePngRgba(Sample()));
    tool.WriteFile("bad.pps", {'p', 'p', 's', 6, 0, 0});
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    // The message is only a part of the expected error text. An option with a bad value gives 1,
    // but one with its value left out gives 2. No in.bmp is ever written, so its case also shows
    // that the name's ending is reported rather than the missing file.
    const Case cases[] = {
        {{"to-pps", tool.PathOf("in.png"), tool.PathOf("o.pps"), "--codec", "2"}, 1, "2 has no coding"},
        {{"to-pps", tool.PathOf("in.png"), tool.PathOf("o.pps"), "--codec", "x"}, 1, "--codec"},
        {{"to-pps", tool.PathOf("in.png"), tool.PathOf("o.pps"), "--hotspot", "40000,1"}, 1, "--hotspot"},
        {{"to-pps", tool.PathOf("in.png"), tool.PathOf("o.pps"), "--hotspot"}, 2, "usage"},
        {{"to-pps", tool.PathOf("in.bmp"), tool.PathOf("o.pps")}, 1, ".png or .gif"},
        {{"to-pps", tool.PathOf("missing.png"), tool.PathOf("o.pps")}, 1, "cannot read"},
        {{"info", tool.PathOf("bad.pps")}, 1, "bad.pps"},
        {{"info", tool.PathOf("in.png")}, 1, "not a .pps"},
        {{"to-png", tool.PathOf("bad.pps"), tool.PathOf("o.png")}, 1, "bad.pps"},
        {{"convert"}, 2, "usage"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tool.Run("ppsconv", c.args), c.status) << c.args[0] << " " << c.message;
        EXPECT_NE(tool.Errors().find(c.message), std::string::npos) << tool.Errors();
    }
}

} // namespace
