// A program folder without one of the skin's packs, in the real window: tools/run.sh starts a copy
// of the built client whose folder lacks skins/common.qvr, on a private X server. The client tells
// the user which file is missing, but only once it has entered the table: a box that waited for the
// user before the enter outlasted the server's wait for it, and the window stayed an empty table
// whose close button did nothing. After 确定 the table is there as far as the skin allows, and the
// window's close button ends the client.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "platform/sdl/SdlTextBox.h"
#include "tests/tools/RunScriptXvfb.h"

namespace {

using Frame = RunScriptXvfb::Frame;
using Point = RunScriptXvfb::Point;

// 游戏的皮肤文件缺失或无法读取，牌桌无法完整显示：
constexpr const char* kTextSkinMissing =
    "\xD3\xCE\xCF\xB7\xB5\xC4\xC6\xA4\xB7\xF4\xCE\xC4\xBC\xFE\xC8\xB1\xCA\xA7\xBB\xF2\xCE\xDE\xB7\xA8"
    "\xB6\xC1\xC8\xA1\xA3\xAC\xC5\xC6\xD7\xC0\xCE\xDE\xB7\xA8\xCD\xEA\xD5\xFB\xCF\xD4\xCA\xBE\xA3\xBA";
constexpr const char* kTextReinstall =
    "\xC7\xEB\xD6\xD8\xD0\xC2\xB0\xB2\xD7\xB0\xD3\xCE\xCF\xB7\xA1\xA3"; // 请重新安装游戏。
constexpr const char* kCaption = "\xB4\xED\xCE\xF3";                    // 错误
constexpr const char* kOk = "\xC8\xB7\xB6\xA8";                         // 确定

constexpr Point kScreen{1280, 800};
// The close button on the full window's top bar: 24 pixels wide, 4 in from the edge.
constexpr Point kCloseButton{1280 - 12 - 4, 13};

class SkinMissingXvfb : public RunScriptXvfb {
protected:
    SkinMissingXvfb() : RunScriptXvfb(kScreen, "", {"skins/common.qvr"}) {}
};

TEST_F(SkinMissingXvfb, TheClientEntersTheTableTellsWhatIsMissingAndItsCloseButtonEndsIt)
{
    StartGame();
    const std::string missing = (ProgramFolder() / "skins/common.qvr").string();
    const platform::SdlTextBox::Layout layout =
        platform::SdlTextBox::LayOut({kTextSkinMissing + ("\n" + missing + "\n") + kTextReinstall, kCaption, {kOk}});
    // The box is the client's window of the size that text gives it.
    const auto findBox = [&](Frame* box) {
        for (const Frame& window : ClientWindows()) {
            if (window.width == layout.width && window.height == layout.height) {
                *box = window;
                return true;
            }
        }
        return false;
    };
    Frame box;
    ASSERT_TRUE(WaitFor([&] { return findBox(&box); }, 120)) << "no box names " << missing << "\n" << RunOutput();
    EXPECT_TRUE(Logged("entered link=1")) << "the table is not entered before the box waits for the user\n"
                                          << ServerLog();
    Picture("box");
    // The pointer reads the box a while, as a person does, longer than the server waits for an enter.
    std::this_thread::sleep_for(std::chrono::seconds(6));
    const RECT& ok = layout.buttons.at(0);
    Click({box.x + (ok.left + ok.right) / 2, box.y + (ok.top + ok.bottom) / 2});
    ASSERT_TRUE(WaitFor([&] { return !findBox(&box); }, 10)) << "确定 does not close the box";
    EXPECT_FALSE(Logged("did not enter the table in time")) << ServerLog();
    Picture("table");

    Click(kCloseButton);
    Frame window;
    EXPECT_TRUE(WaitFor([&] { return !ClientWindow(&window); }, 20)) << "the close button does not end the client";
    EXPECT_TRUE(WaitFor([&] { return Logged("left link=1"); }, 10)) << "the client did not leave its seat\n"
                                                                    << ServerLog();
}

} // namespace
