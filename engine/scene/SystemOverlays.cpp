/*
 * Builds the note, the board and the sprite shadow as canvases made through the scene. No pointer
 * is kept between calls: the note and the board are looked up by name each time, and their
 * refresh, fade and hide delay are tasks that carry the canvas's id. A show or hide therefore
 * first ends the tasks of that id and only then posts its own. The shadow takes a sprite's alpha,
 * blurs it and copies it into a canvas linked to that sprite.
 */
#include "engine/scene/SystemOverlays.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "engine/core/EventCodes.h"
#include "engine/core/GameCore.h"
#include "engine/core/ModuleIds.h"
#include "engine/render/ImageRef.h"
#include "engine/render/PaintModule.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/SpriteObject.h"
#include "engine/scene/TaskKinds.h"

namespace {

constexpr int kFontSize = 15;
constexpr int kFontWeight = 400;
constexpr COLORREF kNoteColour = 0x0000FF;
constexpr int kNoteSide = 100;
constexpr unsigned kNoteRefreshMs = 1000;
constexpr int kBoardSide = 10;
constexpr COLORREF kBoardBackground = 0x8000;
constexpr int kBoardMargin = 10;
constexpr double kBoardFadeStep = 0.1;
constexpr double kShadowDepth = 0.0000001;

// Null both when no object has the name and when the object found is not a canvas; ToggleNote and
// ShowBoard then make a new one.
CanvasObject* FindCanvas(SceneObject& scene, const char* name)
{
    return dynamic_cast<CanvasObject*>(scene.FindObject(name));
}

// The width of the text on one line: a double-byte character the font size, a single-byte one the
// renderer's half advance, (size + 1) / 2.
std::int64_t EstimateWidth(CanvasObject& board, const char* text)
{
    TextStyle style;
    const std::int64_t size = std::max(board.GetTextStyle(&style)->size, 0);
    std::int64_t width = 0;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    for (std::size_t i = 0; bytes[i] != 0;) {
        // A high byte just before the terminator counts as a single one, so the step of 2 cannot
        // jump over the end of the text. At size 15, one double-byte and two single-byte
        // characters give 15 + 8 + 8 = 31.
        const bool wide = bytes[i] >= 0x81 && bytes[i + 1] != 0;
        width += wide ? size : (size + 1) / 2;
        i += wide ? 2 : 1;
    }
    return width;
}

// Every pixel of one plane averaged over its 3 x 3 neighbourhood clipped to the plane, through a
// summed-area table of the plane as it was.
std::vector<std::uint32_t> Blur(const std::vector<std::uint32_t>& plane, int w, int h)
{
    const auto at = [w](int x, int y) { return static_cast<std::size_t>(y) * w + x; };
    // sums[(y + 1) * (w + 1) + x + 1]: the sum over the rectangle from (0, 0) to (x, y) inclusive.
    std::vector<std::uint64_t> sums(static_cast<std::size_t>(w + 1) * (h + 1), 0);
    const auto sum = [&](int x, int y) -> std::uint64_t& { return sums[static_cast<std::size_t>(y) * (w + 1) + x]; };
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Row 0 and column 0 of the table stay 0, so the first pixels need no special case.
            // The rectangle above and the one to the left overlap, hence the subtraction.
            sum(x + 1, y + 1) = plane[at(x, y)] + sum(x, y + 1) + sum(x + 1, y) - sum(x, y);
        }
    }
    std::vector<std::uint32_t> out(plane.size());
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int x0 = std::max(x - 1, 0);
            const int y0 = std::max(y - 1, 0);
            // x1 and y1 are exclusive, x0 and y0 inclusive, which makes the divisor below the
            // number of pixels really inside: 9 in the interior, 6 on an edge, 4 in a corner when
            // the plane is at least 3 x 3.
            const int x1 = std::min(x + 1, w - 1) + 1;
            const int y1 = std::min(y + 1, h - 1) + 1;
            const std::uint64_t total = sum(x1, y1) - sum(x0, y1) - sum(x1, y0) + sum(x0, y0);
            out[at(x, y)] = static_cast<std::uint32_t>(total / (std::uint64_t(x1 - x0) * (y1 - y0)));
        }
    }
    return out;
}

} // namespace

namespace system_overlays {

// Switching off also makes the note when there is none yet, and leaves it hidden for later use.
void ToggleNote(SceneObject& scene, bool on)
{
    CanvasObject* note = FindCanvas(scene, kNoteName);
    if (note == nullptr) {
        note = scene.CreateCanvas(kNoteSide, kNoteSide, CanvasObject::kColourKey);
        if (note == nullptr) {
            return;
        }
        note->SetTopmost();
        // The position is the centre, so a canvas of side 100 at (50, 50) touches the top and left
        // screen edges.
        note->SetPos(50.0, 50.0);
        note->SetName(kNoteName);
        note->SetTextColour(kNoteColour, 1.0);
        note->SetFont(kFontSize, kFontWeight, kSongTi);
        note->Invalidate();
    }
    // A refresh started by an earlier call ends first (the end is posted before the new task).
    scene.EndObjectTasks(note->GetId());
    if (!on) {
        note->Hide();
        note->Invalidate();
        return;
    }
    note->BringToFront();
    note->Show();
    note->Invalidate();
    ObjectModule* objects = scene.GetObjectModule();
    std::unique_ptr<TaskRecord> task = objects != nullptr ? objects->NewTaskRecord() : nullptr;
    if (task == nullptr) {
        return;
    }
    task->interval = kNoteRefreshMs;
    task->step = SystemNoteRefresh;
    // The target id is what lets the next call's EndObjectTasks find this refresh; without it,
    // repeated calls would pile up refresh tasks.
    task->target = note->GetId();
    objects->PostTask(std::move(task));
}

void ShowBoard(SceneObject& scene, const char* text, int seconds)
{
    CanvasObject* board = FindBoard(scene);
    if (board == nullptr) {
        board = scene.CreateCanvas(kBoardSide, kBoardSide, CanvasObject::kColourKey);
        if (board == nullptr) {
            return;
        }
        board->SetTopmost();
        board->SetName(kBoardName);
        board->SetTextColour(0, 1.0);
        board->SetFont(kFontSize, kFontWeight, kSongTi);
        board->SetDraggable(true);
    }
    if (text != nullptr) {
        const int half = scene.GetScreenWidth() / 2;
        const std::int64_t estimate = EstimateWidth(*board, text);
        // Text wider than half the screen is cut to that width and wraps: on a 1280 pixel screen
        // an estimate of 900 gives 640, and 660 once both margins are added. The comparison comes
        // before the cast, so a huge estimate cannot overflow int.
        int w = estimate >= half ? half : static_cast<int>(estimate);
        // Measured with the margins it is drawn with, on the canvas it is drawn on.
        board->SetMargins(kBoardMargin, kBoardMargin);
        int h = board->MeasureTextHeight(text, w + 2 * kBoardMargin);
        w += 2 * kBoardMargin;
        h += 2 * kBoardMargin;
        board->Resample(w, h);
        board->SetSize(w, h);
        board->SetBackground(kBoardBackground);
        board->Clear();
        board->DrawText(0, kBoardMargin, text);
        board->DrawBorder(0, 2);
        board->DrawBorder(0xFFFFFF, 1);
    }
    // The fade and the hide delay of an earlier call end here, so that its delay cannot hide
    // this board early (the end is posted before the new tasks).
    scene.EndObjectTasks(board->GetId());
    board->BringToFront();
    board->Show();
    board->SetPos(scene.GetScreenWidth() / 2, scene.GetScreenHeight() / 2);
    // The fade starts from 0 on every show, even when the board was already visible, and reaches
    // 1.0 in about ten steps.
    board->SetAlpha(0.0);
    board->Invalidate();
    scene.AddFadeTask(board, kBoardFadeStep, 1.0, 0, nullptr);
    if (seconds <= 0) {
        return;
    }
    ObjectModule* objects = scene.GetObjectModule();
    if (objects == nullptr) {
        return;
    }
    EventRecord hide;
    InitEventRecord(&hide, board->GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0);
    // Multiplied in 64 bits and then capped: 5,000,000 seconds would be 5,000,000,000 ms, more
    // than 32 bits hold, and becomes UINT32_MAX instead of wrapping to a short delay.
    const std::uint32_t ms =
        static_cast<std::uint32_t>(std::min<std::int64_t>(std::int64_t{seconds} * 1000, UINT32_MAX));
    std::unique_ptr<TaskRecord> delay = MakeDelayTask(*objects, ms, &hide);
    if (delay != nullptr) {
        // Kept with the board, so that a later show or hide ends it with the board's other tasks.
        delay->target = board->GetId();
        objects->PostTask(std::move(delay));
    }
}

// The canvas is hidden, not deleted, so a later ShowBoard with a null text can bring back its
// content.
void HideBoard(SceneObject& scene)
{
    CanvasObject* board = FindBoard(scene);
    if (board == nullptr) {
        return;
    }
    scene.EndObjectTasks(board->GetId());
    board->Hide();
    board->Invalidate();
}

CanvasObject* FindBoard(SceneObject& scene)
{
    return FindCanvas(scene, kBoardName);
}

CanvasObject* MakeShadow(SceneObject& scene, SpriteObject* sprite)
{
    ImageRef* ref = sprite != nullptr ? sprite->GetDrawImage() : nullptr;
    if (ref == nullptr || ref->IsHidden() != 0) {
        return nullptr;
    }
    const int w = std::max(ref->GetWidth(), 0);
    const int h = std::max(ref->GetHeight(), 0);
    CanvasObject* canvas = scene.CreateCanvas(w + 2, h + 2, CanvasObject::kColourKey);
    if (canvas == nullptr) {
        return nullptr;
    }
    // The position is the canvas's centre. For a sprite with left edge 100 and width 40, the
    // canvas is 42 wide and centred at 122, so it starts at 101; the picture begins one pixel
    // further in, at 102, two pixels right of the sprite.
    canvas->SetPos(static_cast<int>(sprite->GetLeft()) + w / 2 + 2, static_cast<int>(sprite->GetTop()) + h / 2 + 2);
    canvas->SetZ(sprite->GetZ() - kShadowDepth);
    if (sprite->IsShown() != 0) {
        canvas->Show();
    }
    sprite->AddChild(canvas, LinkFlags::kDecoration);
    // The copy writes (w + 2) x (h + 2) pixels, so these sizes must match the ones the canvas was
    // created with. Without a pixel buffer the canvas is still returned, with no shadow drawn.
    if (DWORD* pixels = canvas->GetPixels()) {
        const std::vector<std::uint32_t> shadow = ShadowPixels(*ref, w, h);
        std::copy(shadow.begin(), shadow.end(), pixels);
    }
    canvas->Invalidate();
    return canvas;
}

std::vector<std::uint32_t> ShadowPixels(ImageRef& image, int w, int h)
{
    const int W = w + 2;
    const int H = h + 2;
    // The spare pixel on each side gives the blur room to spread past the picture's outline.
    std::vector<std::uint32_t> alpha(static_cast<std::size_t>(W) * H, 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            alpha[static_cast<std::size_t>(y + 1) * W + x + 1] = static_cast<std::uint32_t>(image.AlphaAt(x, y));
        }
    }
    // Only the alpha byte is ever non-zero: blurring the colour bytes would leave them 0.
    std::vector<std::uint32_t> pixels = Blur(alpha, W, H);
    for (std::uint32_t& p : pixels) {
        // An average is never above the largest alpha that went in, so values of 0 to 255 still
        // fit the top byte. A 1 x 1 picture of alpha 255 gives 255 / 9 = 28 in the centre of its 3
        // x 3 shadow.
        p <<= 24;
    }
    return pixels;
}

} // namespace system_overlays

// Run by the task that ToggleNote posts. The modules are looked up on every run, and one that is
// not found shows as 0; the note is raised again each time, so objects brought forward since the
// last run do not keep covering it.
int SystemNoteRefresh(BaseObject* target, void*, GameCore* core, std::uint32_t)
{
    auto* note = dynamic_cast<CanvasObject*>(target);
    if (note == nullptr || core == nullptr) {
        return 0;
    }
    auto* objects = dynamic_cast<ObjectModule*>(core->FindModule(kObjectModuleId));
    auto* paint = dynamic_cast<PaintModule*>(core->FindModule(kPaintModuleId));
    note->Clear();
    note->BringToFront();
    // Both counts are cast to long to match %ld, and snprintf cuts a line that would not fit.
    char line[64];
    // 实体:%ld
    std::snprintf(line, sizeof line, "\xCA\xB5\xCC\xE5:%ld", objects != nullptr ? long(objects->GetEntryCount()) : 0L);
    note->DrawText(0, 0, line); // 实体
    // 事件:%ld
    std::snprintf(line, sizeof line, "\xCA\xC2\xBC\xFE:%ld", objects != nullptr ? long(objects->GetTaskCount()) : 0L);
    note->DrawText(0, 20, line); // 事件
    std::snprintf(line, sizeof line, "FPS :%0.1f", paint != nullptr ? paint->GetFps() : 0.0);
    note->DrawText(0, 40, line);
    note->Invalidate();
    return 0;
}
