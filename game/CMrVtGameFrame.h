// CMrVtGameFrame: the game's root object "GameFrame". It loads the game's skin (one bitmap and six
// resource packs from the program folder's "skins" folder, in a fixed order, before anything looks
// an image up), creates the game's side panel and table view, and places the table's halo at its
// own size in the upper middle of the table. Everything else is the framework's root object.
//
// User-interface thread.
#pragma once

#include <string>

#include "framework/frame/GameFrame.h"

class CMrVtGameFrame : public GameFrame {
public:
    // The skin, in the order it is loaded; the first is a single file, the others packs.
    static constexpr const char* kAdvertBitmap = "skins\\advertback.bmp";
    static constexpr const char* kPacks[] = {
        "skins\\frame.qvr",
        "skins\\common.qvr",
        "skins\\\xC1\xC4\xCC\xEC\xBF\xF2\xD7\xCA\xD4\xB4\xB0\xFC.qvr", // 聊天框资源包
        "skins\\qvface_suisui.qvr",
        "skins\\qvfaces_suisui.qvr",
        "skins\\sound.qvr",
    };

    CMrVtGameFrame() = default;
    ~CMrVtGameFrame() override;

    // Each pack that does not load is logged by the engine and named in one box for the user, shown
    // once the table is entered (Start); the frame goes on with its fallbacks.
    void LoadResources() override;
    // The framework's start (the table entered), then the box of the packs that did not load: a box
    // that waits for the user before the table is entered outlasts the server's wait for the enter.
    void Start() override;
    // The halo at its own size, centred across the table and with its centre 3/7 of the way down.
    void DrawTableHalo(const RECT& table) override;
    // The side panel (at the root object's side panel width) and the table view.
    void CreateChildren() override;

private:
    std::string skinMissing_; // the box's text; empty when every pack loaded
};
