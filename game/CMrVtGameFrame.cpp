#include "game/CMrVtGameFrame.h"

#include <memory>

#include "engine/core/EngineFiles.h"
#include "engine/render/ImageView.h"
#include "framework/shell/ShellResourceNames.h"
#include "game/CMrVtBars.h"
#include "game/CMrVtMainView.h"

CMrVtGameFrame::~CMrVtGameFrame() = default;

void CMrVtGameFrame::LoadResources()
{
    RegisterResourceFile(MakeModulePath(kAdvertBitmap).c_str(), nullptr);
    for (const char* pack : kPacks) {
        LoadResourcePack(MakeModulePath(pack).c_str());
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
