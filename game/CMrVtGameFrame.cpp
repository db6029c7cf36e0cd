#include "game/CMrVtGameFrame.h"

#include <cstddef>
#include <memory>
#include <string>
#include <utility>

#include "engine/core/EngineFiles.h"
#include "engine/core/EngineMessageBox.h"
#include "engine/render/ImageView.h"
#include "engine/render/PaintModule.h"
#include "framework/core/CGameApp.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/CMrVtBars.h"
#include "game/CMrVtMainView.h"
#include "platform/Paths.h"

namespace {

// 游戏的皮肤文件缺失或无法读取，牌桌无法完整显示：
constexpr const char* kTextSkinMissing =
    "\xD3\xCE\xCF\xB7\xB5\xC4\xC6\xA4\xB7\xF4\xCE\xC4\xBC\xFE\xC8\xB1\xCA\xA7\xBB\xF2\xCE\xDE\xB7\xA8"
    "\xB6\xC1\xC8\xA1\xA3\xAC\xC5\xC6\xD7\xC0\xCE\xDE\xB7\xA8\xCD\xEA\xD5\xFB\xCF\xD4\xCA\xBE\xA3\xBA";

// 请重新安装游戏。
constexpr const char* kTextReinstall = "\xC7\xEB\xD6\xD8\xD0\xC2\xB0\xB2\xD7\xB0\xD3\xCE\xCF\xB7\xA1\xA3";

constexpr const char* kTextError = "\xB4\xED\xCE\xF3"; // 错误

// The packs whose pictures the table's first frame shows, by their place in kPacks, in the order it
// first asks for them: the frame, the chat box, then the common pictures.
constexpr std::size_t kFirstFramePacks[] = {0, 2, 1};

} // namespace

CMrVtGameFrame::~CMrVtGameFrame() = default;

void CMrVtGameFrame::LoadResources()
{
    RegisterResourceFile(MakeModulePath(kAdvertBitmap).c_str(), nullptr);
    // A table without its skin shows no buttons and no word why: the user is told which files.
    std::string missing;
    for (const char* pack : kPacks) {
        const std::string path = MakeModulePath(pack);
        if (!LoadResourcePack(path.c_str())) {
            missing += "\n" + platform::SystemPath(platform::NativePath(path));
        }
    }
    skinMissing_ = missing.empty() ? std::string() : kTextSkinMissing + missing + "\n" + kTextReinstall;
    // Decoded beside the objects that are made next, most of them are ready when asked for.
    if (PaintModule* paint = GetPaintModule()) {
        for (const std::size_t pack : kFirstFramePacks) {
            paint->PrefetchPackImages(MakeModulePath(kPacks[pack]));
        }
    }
}

void CMrVtGameFrame::Start()
{
    GameFrame::Start();
    if (!skinMissing_.empty()) {
        const std::string text = std::move(skinMissing_);
        skinMissing_.clear();
        ShowEngineMessageBox(text, kTextError);
    }
    // Without a font every text of the window is blank: the user is told why, in the same box.
    if (CGameApp* app = GetApp()) {
        if (const std::string fonts = app->TakeMissingFontsNotice(); !fonts.empty()) {
            ShowEngineMessageBox(fonts, kTextError);
        }
    }
}

void CMrVtGameFrame::DrawTableHalo(const RECT& table)
{
    ImageView halo{};
    if (GetImage(&halo, kTableHalo, 0)->width <= 0) {
        return;
    }
    const int centreX = table.left + (table.right - table.left) / 2;
    const int centreY = table.top + (table.bottom - table.top) * 3 / 7;
    DrawToBackground(&halo, centreX - halo.width / 2, centreY - halo.height / 2, halo.width, halo.height, 0);
}

void CMrVtGameFrame::CreateChildren()
{
    SetSubSystem(std::make_unique<CMrVtBars>());
    const int width = GetSidePanelWidth();
    SetSidePanelWidth(width);
    SetSidePanelShownWidth(width);
    SetMainGame(std::make_unique<CMrVtMainView>());
}
