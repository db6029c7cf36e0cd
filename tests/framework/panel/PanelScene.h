// The side panel's widgets in the controls' headless scene, with an application whose title and
// flag words the tests choose and a root object that writes down the boxes it is asked to show
// (the text and the OK record, so a test can answer them). The skins the widgets load are
// registered: a nine-grid skin of exact pixels (an 8-pixel border round a transparent hole, its
// second frame the client's picture), buttons of four frames and 40 x 20 pixels, a close button of
// 12 x 12, the amount fields' frame and drop button, small pictures and the two button sounds.
// Test thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/core/CGameApp.h"
#include "framework/core/GameFrameLink.h"
#include "tests/engine/controls/ControlScene.h"

class BoxJournal : public GameFrameLink {
public:
    struct Box {
        std::string text;
        EventRecord ok;
        bool withOk = false;
        bool withCancel = false;
        int seconds = 0;
        int style = 0;
        std::string icon;
    };

    void ShowInfoBox(const std::string& text, const EventRecord* ok, const EventRecord* cancel, int seconds, int style,
                     const std::string& icon) override;
    BaseObject* GetSubSystem() override { return subSystem; }

    std::vector<Box> boxes;
    // What the application takes for "SubSystem" (its chat lines go there); none unless set.
    BaseObject* subSystem = nullptr;
};

class PanelTestApp : public CGameApp {
public:
    // The title, and flag words that allow safe-box transfers.
    explicit PanelTestApp(const std::string& title = "Table");
    ~PanelTestApp() override;

    int GetSeatCount() override { return 5; }

    BoxJournal frame;
};

class PanelScene : public ControlScene {
public:
    static constexpr int kBorder = 8;
    static constexpr int kButtonWidth = 40;
    static constexpr int kButtonHeight = 20;
    static constexpr int kCloseSide = 12;
    // The amount fields' frame: its outer ring one colour, its four corner pixels another.
    static constexpr int kInputFrameWidth = 30;
    static constexpr int kInputFrameHeight = 18;
    static constexpr std::uint32_t kInputFrameRing = 0x405060;
    static constexpr std::uint32_t kInputFrameCorner = 0xC03020;
    static constexpr int kDropButtonSide = 16;

    explicit PanelScene(int width = 800, int height = 600, std::shared_ptr<platform::GlyphSource> glyphs = nullptr);

    // A nine-grid skin of two frames under the name.
    void AddFrameSkin(const std::string& name);
    // Moves the pointer onto the object's centre and clicks there; the next update delivers it.
    void ClickOn(BaseObject* object);
    // The scene redrawn, then the output's pixels over the object's rectangle.
    testimages::Picture CaptureObject(BaseObject& object);
};
