// The engine as the host window starts it, headless, for the controls' tests: resources, objects
// (canvas text through a stub glyph source, so that drawn text is exact), the GDI paint module,
// the music module on a fake audio output, and the input module, loaded in the host window's
// order on the manual clock over a view of the window's size (world and window points agree).
// Skins are small GIF files registered with the resource module; sounds are registered as files
// whose bytes are their names, so that the audio log tells which sound played. The user is a
// ScriptedInput on the input module; probes record the records the controls send.
// User-interface (test) thread.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/InputModule.h"
#include "engine/core/MusicModule.h"
#include "engine/core/ResourceModule.h"
#include "engine/render/GdiPaintModule.h"
#include "engine/render/ImageView.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/RectObject.h"
#include "platform/GlyphSource.h"
#include "platform/Window.h"
#include "tests/support/FakeAudioOutput.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/ProbeObject.h"
#include "tests/support/ScriptedInput.h"
#include "tests/support/StubGlyphSource.h"
#include "tests/support/TempProgramFolder.h"
#include "tests/support/TestImageFiles.h"

class ControlScene {
public:
    // Canvas text goes through the stub glyph source unless the test gives another (the installed
    // fonts, for pictures of real text).
    explicit ControlScene(int width = 400, int height = 300, std::shared_ptr<platform::GlyphSource> glyphs = nullptr);
    ~ControlScene();
    ControlScene(const ControlScene&) = delete;
    ControlScene& operator=(const ControlScene&) = delete;

    HeadlessEngine& Engine() { return engine_; }
    GameCore& Core() { return engine_.Core(); }
    ObjectModule& Objects() { return *objects_; }
    InputModule& Input() { return *input_; }
    GdiPaintModule& Paint() { return *paint_; }
    MusicModule& Music() { return *music_; }
    ResourceModule& Resources() { return *resources_; }
    // The registered object the tests make their controls through (AddObject, the services).
    RectObject& Root() { return *root_; }
    ScriptedInput& User() { return *user_; }
    ProbeLog& Log() { return *log_; }
    testsupport::StubGlyphSource& Glyphs() { return *glyphs_; }
    int Width() const { return width_; }
    int Height() const { return height_; }

    // A new control of class T registered through the root (its OnCreate has run).
    template <class T> T* Add()
    {
        auto owned = std::make_unique<T>();
        T* raw = owned.get();
        root_->AddObject(std::move(owned));
        return raw;
    }
    // A registered probe that is not drawn, to receive records.
    ProbeObject* AddProbe();

    // The GIF file of a skin image of w x h per frame: frame i is filled with colours[i]
    // (0x00RRGGBB); with transparentRight, the right half of every frame is transparent.
    static testimages::Bytes SkinFile(int w, int h, const std::vector<std::uint32_t>& colours,
                                      bool transparentRight = false);
    // Registers such a skin image under the name.
    void AddSkin(const std::string& name, int w, int h, const std::vector<std::uint32_t>& colours,
                 bool transparentRight = false);
    // A skin image of exactly these pixels (0xAARRGGBB, rows top down), for skins whose cells or
    // alpha matter.
    void AddPicture(const std::string& name, const testimages::Picture& picture);
    // The view of a registered image.
    ImageView Image(const std::string& name, int frame = 0);
    // A sound resource of that name.
    void AddSound(const std::string& name);
    // The names of the sounds started so far, in order.
    std::vector<std::string> SoundsPlayed() const;
    // Every sound started so far has played to its end; the streams freed and the list of the
    // sounds started are forgotten.
    void EndSounds();

    // The input module's cursor once the pointer has moved onto (x, y), and once it has moved on
    // to (awayX, awayY), each after the next update.
    std::pair<CursorHandle, CursorHandle> CursorsOnAndOff(int x, int y, int awayX, int awayY);

    void AdvanceMs(std::uint32_t ms) { engine_.AdvanceMs(ms); }
    // Enough time for exactly one more object-module update (the posted input is delivered).
    void NextUpdate();
    // Renders the dirty areas now; the output buffer then shows the scene.
    void Redraw() { objects_->RedrawAll(); }
    // The output pixel (0x00RRGGBB) at a window point.
    std::uint32_t PixelAt(int x, int y) const;
    // The output's w x h pixels from (x, y), opaque (0xFFRRGGBB), as a picture to compare.
    testimages::Picture Capture(int x, int y, int w, int h) const;

private:
    int width_ = 0;
    int height_ = 0;
    TempProgramFolder folder_; // the engine's run log goes here
    platform::Window window_;
    HeadlessEngine engine_;
    std::shared_ptr<testsupport::StubGlyphSource> glyphs_ = std::make_shared<testsupport::StubGlyphSource>();
    std::shared_ptr<testsupport::FakeAudioOutput::Log> audio_ = std::make_shared<testsupport::FakeAudioOutput::Log>();
    std::shared_ptr<ProbeLog> log_ = std::make_shared<ProbeLog>();
    ResourceModule* resources_ = nullptr;
    ObjectModule* objects_ = nullptr;
    GdiPaintModule* paint_ = nullptr;
    MusicModule* music_ = nullptr;
    InputModule* input_ = nullptr;
    RectObject* root_ = nullptr;
    std::unique_ptr<ScriptedInput> user_;
};
