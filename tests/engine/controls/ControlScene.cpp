/*
 * Builds and tears down a headless engine for control tests and gives them ways to feed and
 * observe it. Skins, pictures and sounds are encoded in memory and registered by name, input goes
 * through the scripted user and takes effect in NextUpdate, and results are read back from the
 * paint module's buffer, the fake audio log and the input module's cursor.
 */
#include "tests/engine/controls/ControlScene.h"

#include <gtest/gtest.h>

#include <utility>

#include "platform/WindowDisplay.h"
#include "platform/null/NullMidiOutput.h"

ControlScene::ControlScene(int width, int height, std::shared_ptr<platform::GlyphSource> glyphs)
    : width_(width), height_(height)
{
    if (!window_.Create()) {
        // Records a failure without returning, since the fatal assertions cannot be used in a
        // constructor; the set-up goes on regardless.
        ADD_FAILURE() << "the host window could not be made";
    }
    platform::SetWindowClientSize(window_.GetSafeHwnd(), width, height);
    Core().Init(window_.GetSafeHwnd());
    resources_ = engine_.Load(std::make_unique<ResourceModule>(), true, true);
    objects_ = engine_.Load(std::make_unique<ObjectModule>(glyphs != nullptr ? std::move(glyphs) : glyphs_));
    paint_ = engine_.Load(std::make_unique<GdiPaintModule>(), true, true);
    music_ = engine_.Load(std::make_unique<MusicModule>(std::make_unique<testsupport::FakeAudioOutput>(audio_),
                                                        std::make_shared<platform::NullMidiOutput>()));
    input_ = engine_.Load(std::make_unique<InputModule>(), true, true);
    paint_->Resize(width, height);
    // Centring the view on half the size makes world and window points agree: at 400 x 300 the
    // centre is (200, 150), so world (0, 0) is the top-left pixel.
    objects_->SetViewCentre(width / 2, height / 2);
    objects_->SetViewSize(width, height);
    auto root = std::make_unique<RectObject>();
    root_ = root.get();
    objects_->AddObject(std::move(root), nullptr);
    user_ = std::make_unique<ScriptedInput>(*input_);
}

ControlScene::~ControlScene()
{
    // The modules were set up on this window's handle, so they go before the window does. The raw
    // module and root pointers must not be used after this.
    Core().UnloadAll();
    window_.Destroy();
}

ProbeObject* ControlScene::AddProbe()
{
    auto probe = std::make_unique<ProbeObject>(log_);
    ProbeObject* raw = probe.get();
    objects_->AddObject(std::move(probe), nullptr);
    return raw;
}

// Frame i is filled with index i + 1: for a first colour of 0x102030, palette entry 1 holds 0x10,
// 0x20, 0x30 and frame 0 is all ones. The index is one byte, so at most 255 colours fit, and at
// least one is needed because the palette is stored on the first frame.
testimages::Bytes ControlScene::SkinFile(int w, int h, const std::vector<std::uint32_t>& colours, bool transparentRight)
{
    // Palette entry 0 is transparent; entry i + 1 is the colour of frame i.
    testimages::Bytes palette = {0, 0, 0};
    std::vector<testimages::IndexedPicture> frames;
    for (std::size_t i = 0; i < colours.size(); ++i) {
        palette.insert(palette.end(),
                       {static_cast<std::uint8_t>(colours[i] >> 16), static_cast<std::uint8_t>(colours[i] >> 8),
                        static_cast<std::uint8_t>(colours[i])});
        testimages::IndexedPicture frame{w, h, {}, {}};
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                frame.indices.push_back(transparentRight && x >= w / 2 ? 0 : static_cast<std::uint8_t>(i + 1));
            }
        }
        frames.push_back(std::move(frame));
    }
    frames.front().palette = palette;
    return testimages::EncodeGif(frames, std::vector<int>(frames.size(), 10), 0);
}

void ControlScene::AddSkin(const std::string& name, int w, int h, const std::vector<std::uint32_t>& colours,
                           bool transparentRight)
{
    const testimages::Bytes file = SkinFile(w, h, colours, transparentRight);
    resources_->RegisterMemory(name + ".gif", file.data(), static_cast<std::uint32_t>(file.size()));
}

void ControlScene::AddPicture(const std::string& name, const testimages::Picture& picture)
{
    const testimages::Bytes file = testimages::EncodePngRgba(picture);
    resources_->RegisterMemory(name + ".png", file.data(), static_cast<std::uint32_t>(file.size()));
}

ImageView ControlScene::Image(const std::string& name, int frame)
{
    ImageView view;
    paint_->GetImage(&view, name.c_str(), frame);
    // A missing image fails the test but still returns the view, with a null record, so the caller
    // runs on.
    EXPECT_NE(view.record, nullptr) << "no image " << name;
    return view;
}

void ControlScene::AddSound(const std::string& name)
{
    resources_->RegisterMemory(name + ".wav", name.data(), static_cast<std::uint32_t>(name.size()));
}

std::vector<std::string> ControlScene::SoundsPlayed() const
{
    std::vector<std::string> names;
    for (const std::string& call : audio_->calls) {
        // True for calls that do not start with "play ". For "play 7" the text from position 5 is
        // the stream handle, 7, and that stream's bytes spell the sound's name.
        if (call.rfind("play ", 0) != 0) {
            continue;
        }
        const auto& bytes = audio_->streams.at(std::stoul(call.substr(5)));
        names.emplace_back(bytes.bytes.begin(), bytes.bytes.end());
    }
    return names;
}

void ControlScene::EndSounds()
{
    std::erase_if(audio_->streams, [](const auto& entry) { return entry.second.freed; });
    for (auto& [handle, stream] : audio_->streams) {
        stream.state = testsupport::FakeAudioOutput::kStopped;
    }
    // Must go together with the erased streams: a play entry left behind would make SoundsPlayed
    // look up a handle that is gone, and at() would throw.
    audio_->calls.clear();
}

std::pair<CursorHandle, CursorHandle> ControlScene::CursorsOnAndOff(int x, int y, int awayX, int awayY)
{
    user_->Move(x, y);
    NextUpdate();
    // Read before the second move, because the input module holds just the current cursor.
    const CursorHandle on = input_->GetCursor();
    user_->Move(awayX, awayY);
    NextUpdate();
    return {on, input_->GetCursor()};
}

void ControlScene::NextUpdate()
{
    engine_.AdvanceToNextUpdate(*objects_);
}

std::uint32_t ControlScene::PixelAt(int x, int y) const
{
    const std::uint32_t* output = paint_->OutputBuffer();
    if (output == nullptr || x < 0 || y < 0 || x >= width_ || y >= height_) {
        // Points outside the window and a missing buffer read as black, so a test expecting black
        // cannot tell these cases apart.
        return 0;
    }
    return output[y * width_ + x] & 0xFFFFFFu;
}

testimages::Picture ControlScene::Capture(int x, int y, int w, int h) const
{
    testimages::Picture picture{w, h, {}};
    for (int row = y; row < y + h; ++row) {
        for (int column = x; column < x + w; ++column) {
            // Sets full alpha, which PixelAt has masked off; parts of the area beyond the window
            // come out opaque black.
            picture.argb.push_back(0xFF000000u | PixelAt(column, row));
        }
    }
    return picture;
}
