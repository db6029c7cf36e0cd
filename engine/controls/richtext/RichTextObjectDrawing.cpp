// RichTextObject: the deferred redraw of the elements in view, the pixel cache, the embedded
// objects shown over the text, the scroll bars and the background.

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ScrollBarObject.h"
#include "engine/controls/richtext/InlineElementObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"

namespace {

namespace EF = ElementFlags;
namespace RF = RichTextFlags;

constexpr COLORREF kTransparent = CanvasObject::kColourKey;
// Link flags of the scroll bars and of the embedded objects while they are shown.
constexpr int kBarLink = 0x190A3;
constexpr int kShownObjectLink = 0x1980A3;

} // namespace

// --- Drawing and scroll bars --------------------------------------------------------------------

void RichTextObject::RequestRedraw()
{
    // One delayed redraw serves the requests that come in until it is due.
    if (redrawPending_ != 0) {
        return;
    }
    if ((flags_ & RF::kRedrawAtOnce) != 0) {
        Redraw(true);
        return;
    }
    // Set before the task is added and taken back if that fails. A flag left standing without a
    // task would make later requests return early with nothing to redraw the box.
    redrawPending_ = 1;
    EventRecord due;
    if (AddDelayTask(kRedrawDelayMs, InitEventRecord(&due, GetId(), kRedrawDue, 0, 0)) == 0) {
        redrawPending_ = 0;
    }
}

int RichTextObject::OnTaskEnded(EventRecord* record)
{
    if (record != nullptr && record->code == kRedrawDue) {
        // Redraw clears the flag as well. Clearing it here covers a task that ends without a
        // redraw.
        redrawPending_ = 0;
    }
    return CompositeObject::OnTaskEnded(record);
}

void RichTextObject::Redraw(bool useCache)
{
    // Cleared at the start, so a request made during the redraw can queue a new one.
    redrawPending_ = 0;
    ++redrawCount_;
    if (InEditMode() || scrollX_ != 0) {
        // Characters change in place in edit mode; a sideways scroll moves every glyph.
        useCache = false;
    }
    lastRedrawTime_ = GetTime();
    if (CaretShown()) {
        // The scroll may have changed since the caret was placed, so it is put at its element
        // again.
        ShowCaretAt(caretElement_);
    }
    CanvasObject* text = GetTextCanvas();
    if (text == nullptr) {
        return;
    }
    const int vw = static_cast<int>(viewWidth_);
    const int vh = static_cast<int>(viewHeight_);
    DWORD* pixels = text->GetPixels();
    const std::size_t area = static_cast<std::size_t>(text->GetCanvasWidth()) * text->GetCanvasHeight();
    bool cached = false;
    // The old picture helps only if it overlaps the new view. With a view 100 high, drawn at 40
    // and now at 70, the two share 70 rows. The area must match because the whole canvas is copied
    // into pixelCache_.
    if (useCache && pixels != nullptr && cacheY_ != kNoCache && std::abs(scrollY_ - cacheY_) < vh &&
        area == pixelCache_.size()) {
        // This has to come before RemoveShownObjects, which clears the canvas the pixels are
        // copied from.
        std::memcpy(pixelCache_.data(), pixels, area * sizeof(DWORD));
        cached = true;
    }
    RemoveShownObjects();
    // The first element in view, searched from the line the last redraw began with when that line
    // lies above the view: lines only go down the list.
    TextElement* from = viewLineFirst_ != nullptr && viewLineFirst_->lineTop <= scrollY_ ? viewLineFirst_ : head_;
    TextElement* e = nullptr;
    TextElement* lineFirst = nullptr;
    for (TextElement* t = from; t != nullptr; t = t->next) {
        // Remembers the first element of the line being walked, hidden ones included, so that the
        // next search starts at a line's beginning and not in its middle.
        if (lineFirst == nullptr || t->lineTop != lineFirst->lineTop) {
            lineFirst = t;
        }
        if (!t->IsHidden() && t->y + t->height > scrollY_) {
            e = t;
            break;
        }
    }
    viewLineFirst_ = lineFirst;
    if (e == nullptr) {
        // Nothing is in view and the canvas is already cleared, so there is no picture for the
        // next redraw to copy.
        cacheY_ = kNoCache;
        text->Invalidate();
        UpdateScrollBars();
        return;
    }
    int lastX = 0;
    int lastLineTop = 0;
    {
        // One lock of the renderer for the whole view, not one per glyph.
        CanvasObject::DrawingSession session(*text);
        for (; e != nullptr && e->y < scrollY_ + vh; e = e->next) {
            // Elements left or right of the view are skipped, but their place is still recorded
            // below, since the limit of what was reached follows reading order.
            if (e->x + e->width >= scrollX_ && e->x < scrollX_ + vw) {
                DrawElement(e, cached, *text);
            }
            lastX = e->x;
            lastLineTop = e->lineTop;
        }
    }
    // Where the drawn elements ended, in reading order: the line's top, then x on that line.
    cacheValidX_ = lastX;
    cacheValidY_ = lastLineTop;
    text->Invalidate();
    Invalidate();
    // Records which scroll position the canvas now shows. The pixels themselves stay on the canvas
    // until the next redraw that can use them copies them out.
    cacheY_ = scrollY_;
    if (HasSelection()) {
        UpdateSelection();
    }
    // This comes last because a bar that appears or goes makes UpdateBar call Resize, which runs a
    // whole redraw inside this one.
    UpdateScrollBars();
}

void RichTextObject::DrawElement(TextElement* e, bool useCache, CanvasObject& text)
{
    if (e->Has(EF::kNeverDrawn | EF::kHidden)) {
        return;
    }
    if (e->IsObject()) {
        PlaceObject(e, text);
        return;
    }
    if (e->IsLineBreak()) {
        return;
    }
    const int vh = static_cast<int>(viewHeight_);
    // Drawn by the last redraw: every element up to the last one it reached, in reading order (an
    // element of an earlier line was drawn whatever its x).
    const bool drawnBefore = e->lineTop < cacheValidY_ || (e->lineTop == cacheValidY_ && e->x <= cacheValidX_);
    // An element is copied only if it lay fully inside the old view and lies fully inside the new
    // one; one cut off at an edge has incomplete pixels. With a view 100 high that moves from 0 to
    // 30, an element at y 40, 16 high, is copied, while one at y 90 ends at 106 and is drawn
    // afresh.
    if (useCache && drawnBefore && cacheY_ <= e->y && e->y + e->height < cacheY_ + vh && scrollY_ <= e->y &&
        e->y + e->height < scrollY_ + vh) {
        CopyFromCache(*e, text);
        return;
    }
    text.SetItalic(e->Has(EF::kItalic) ? 1 : 0);
    // An element without a face of its own takes the first entry of faces_.
    text.SetFont(e->height, e->Has(EF::kBold) ? 700 : 400, e->face != nullptr ? e->face : faces_.Entry(0));
    text.SetUnderline(e->Has(EF::kUnderline) ? 1 : 0);
    text.SetTextColour(e->colour, 1.0);
    char glyph[3];
    if ((flags_ & RF::kMasked) != 0) {
        // A masked character shows one star per byte, so a two-byte character becomes two stars
        // and takes up a width closer to its own.
        glyph[0] = '*';
        glyph[1] = e->Bytes() == 2 ? '*' : '\0';
        glyph[2] = '\0';
    } else {
        e->Text(glyph);
    }
    text.DrawText(e->x - scrollX_, e->y - scrollY_, glyph);
}

void RichTextObject::CopyFromCache(const TextElement& e, CanvasObject& text)
{
    DWORD* pixels = text.GetPixels();
    const int width = text.GetCanvasWidth();
    const int height = text.GetCanvasHeight();
    // x is used without scrollX_, as Redraw turns the cache off while the box is scrolled
    // sideways.
    if (pixels == nullptr || e.x < 0 || e.x >= width) {
        return;
    }
    const int columns = std::min<int>(e.width, width - e.x);
    for (int row = 0; row < e.height; ++row) {
        // The same row of the element in the old picture and in the new one. For an element at y
        // 40, drawn at scroll 0 and now at 30, row 40 of the cache goes to row 10 of the canvas.
        const int from = e.y - cacheY_ + row;
        const int to = e.y - scrollY_ + row;
        if (from < 0 || from >= height || to < 0 || to >= height) {
            continue;
        }
        std::memcpy(pixels + static_cast<std::size_t>(to) * width + e.x,
                    pixelCache_.data() + static_cast<std::size_t>(from) * width + e.x,
                    static_cast<std::size_t>(columns) * sizeof(DWORD));
    }
}

void RichTextObject::PlaceObject(TextElement* e, CanvasObject& text)
{
    // A code of 0 names no object, as after RemoveObjectElement has let one go.
    BaseObject* object = e->code != 0 ? GetObject(e->code) : nullptr;
    if (object == nullptr) {
        return;
    }
    const RECT clip = GetTextRect();
    auto* inline_ = dynamic_cast<InlineElementObject*>(object);
    if (inline_ != nullptr) {
        inline_->SetClip(clip);
    } else {
        object->SetClipRect(clip.left, clip.top, clip.right, clip.bottom);
    }
    // While the box itself is hidden, the object is placed and linked but not shown.
    if (IsShown() != 0) {
        if (inline_ != nullptr) {
            inline_->ShowElement(static_cast<int>(lastRedrawTime_));
        } else {
            object->Show();
        }
    }
    object->SetZ(text.GetZ() + 0.001);
    // An object is placed by its centre, with the half size rounded up. At x 10 and 15 wide, the
    // centre is 18 from the text's left edge.
    object->SetPos(TextLeft() + e->x - scrollX_ + (e->width + 1) / 2,
                   TextTop() + e->y - scrollY_ + (e->height + 1) / 2);
    object->Invalidate();
    text.AddChild(object, kShownObjectLink);
    // The list is what RemoveShownObjects goes by at the next redraw to hide and unlink the
    // object.
    shownObjects_.push_back(e->code);
}

void RichTextObject::RemoveShownObjects()
{
    CanvasObject* text = GetTextCanvas();
    if (text != nullptr) {
        text->Clear();
    }
    for (int id : shownObjects_) {
        BaseObject* object = GetObject(id);
        // An object may have been deleted since it was shown; its id then finds nothing.
        if (object == nullptr) {
            continue;
        }
        if (auto* inline_ = dynamic_cast<InlineElementObject*>(object)) {
            inline_->HideElement();
        } else {
            object->Hide();
        }
        if (text != nullptr) {
            text->RemoveChild(id);
        }
    }
    shownObjects_.clear();
    if (text != nullptr) {
        text->Invalidate();
    }
}

int RichTextObject::GetLineStep()
{
    CanvasObject* text = GetTextCanvas();
    if (text == nullptr) {
        return 0;
    }
    // Uses the size of the style the text canvas holds at the moment, and 0 without a canvas.
    TextStyle style;
    text->GetTextStyle(&style);
    return style.size;
}

ScrollBarObject* RichTextObject::MakeBar(bool vertical)
{
    // The skin is five settings in a row from this number: track, thumb, grip, then the two
    // arrows. A setting that is not there gives an empty view.
    const int first = vertical ? kVerticalSkinSettings : kHorizontalSkinSettings;
    const auto skin = [&](int offset) {
        ImageView view;
        if (const char* name = GetStringSetting(first + offset)) {
            GetImage(&view, name, 0);
        }
        return view;
    };
    auto owned = std::make_unique<ScrollBarObject>();
    ScrollBarObject* bar = owned.get();
    AddObject(std::move(owned));
    if (!bar->IsRegistered()) {
        return nullptr;
    }
    const ImageView track = skin(0);
    if (vertical) {
        // The thickness comes from the track image; the length of 100 is provisional until Resize
        // fits the bar to the view.
        bar->Create(GetId(), track.width, 100, ScrollBarObject::kVertical, 0);
    } else {
        bar->Create(GetId(), 100, track.height, ScrollBarObject::kHorizontal, 0);
    }
    if (CanvasObject* background = GetBackgroundCanvas()) {
        background->AddChild(bar, kBarLink);
    }
    bar->SetTrackSkin(track);
    bar->SetThumbSkin(skin(1));
    bar->SetGripImage(skin(2));
    if (vertical) {
        bar->AddUpArrow(skin(3));
        bar->AddDownArrow(skin(4));
    } else {
        bar->AddLeftArrow(skin(3));
        bar->AddRightArrow(skin(4));
    }
    // The bar stays hidden until UpdateBar finds more content than fits the view.
    bar->Hide();
    return bar;
}

void RichTextObject::CreateScrollBars()
{
    // A single-line box scrolls sideways only and other boxes up and down only, so one kind of bar
    // is made. A bar already there is kept.
    if (IsSingleLine()) {
        if (GetHorizontalBar() == nullptr) {
            ScrollBarObject* bar = MakeBar(false);
            horizontalBarId_ = PartId(bar);
            horizontalBarShown_ = 0;
        }
        return;
    }
    if (GetVerticalBar() == nullptr) {
        ScrollBarObject* bar = MakeBar(true);
        verticalBarId_ = PartId(bar);
        verticalBarShown_ = 0;
    }
}

void RichTextObject::DeleteBars()
{
    for (int* id : {&verticalBarId_, &horizontalBarId_}) {
        if (BaseObject* bar = GetObject(*id)) {
            DeleteObject(bar, TRUE);
        }
        *id = 0;
    }
    // With the flags at 0, the next Resize gives the bar's room back to the text. This method does
    // not resize by itself.
    verticalBarShown_ = horizontalBarShown_ = 0;
}

void RichTextObject::UpdateScrollBars()
{
    if ((flags_ & RF::kScrollBar) == 0) {
        return;
    }
    if (ScrollBarObject* bar = GetVerticalBar()) {
        UpdateBar(bar, true);
    }
    if (ScrollBarObject* bar = GetHorizontalBar()) {
        UpdateBar(bar, false);
    }
}

void RichTextObject::UpdateBar(ScrollBarObject* bar, bool vertical)
{
    const int content = vertical ? contentHeight_ : contentWidth_;
    const int view = static_cast<int>(vertical ? viewHeight_ : viewWidth_);
    int& shown = vertical ? verticalBarShown_ : horizontalBarShown_;
    const int thickness = static_cast<int>(vertical ? bar->GetWidth() : bar->GetHeight());
    // Kept so that the bar can be looked up again after Resize, whose nested redraw may have
    // changed the bars.
    const int barId = bar->GetId();
    if (content > view && shown == 0) {
        if (CanvasObject* background = GetBackgroundCanvas()) {
            bar->SetZ(background->GetZ() + 0.2);
        }
        // Must be set before Resize, which reads it to take the bar's thickness off the view. It
        // also keeps the nested call of this method from entering the same branch again.
        shown = 1;
        bar->Show();
        bar->Invalidate();
        Resize(static_cast<int>(viewWidth_), static_cast<int>(viewHeight_));
    } else if (content <= view && shown != 0) {
        shown = 0;
        bar->Hide();
        bar->Invalidate();
        if (vertical) {
            // Resize expects the size with the bar's room included. A view narrowed from 200 to
            // 184 by a bar 16 thick is handed back as 200.
            Resize(static_cast<int>(viewWidth_) + thickness, static_cast<int>(viewHeight_));
        } else {
            Resize(static_cast<int>(viewWidth_), static_cast<int>(viewHeight_) + thickness);
        }
    } else if (shown == 0 && bar->IsShown() != 0) {
        // Shown along with the box, though there is nothing to scroll.
        bar->Hide();
        bar->Invalidate();
    }
    // The resize may have redrawn and replaced the bar's numbers already; these are the latest.
    if (GetObject(barId) != bar) {
        return;
    }
    const int step = GetLineStep();
    if (vertical) {
        // The position counts from contentTop_, which moves down as old lines are dropped. With
        // contentTop_ at 40 and scrollY_ at 60, the bar stands at 20. The page is capped at the
        // content, so it does not exceed the range.
        bar->SetScroll(scrollY_ - contentTop_, std::min(static_cast<int>(viewHeight_), contentHeight_), contentHeight_,
                       step);
    } else {
        bar->SetScroll(scrollX_, std::min(static_cast<int>(viewWidth_), contentWidth_), contentWidth_, step);
    }
}

void RichTextObject::RedrawBackground()
{
    CanvasObject* background = GetBackgroundCanvas();
    if (background == nullptr) {
        return;
    }
    background->Clear();
    if ((flags_ & RF::kBackgroundImage) != 0) {
        ImageView image;
        GetImage(&image, backgroundImageName_.c_str(), 0);
        // If the name gives no image, the background stays cleared.
        if (image.record != nullptr) {
            background->DrawImage(&image, 0, 0, 0, 0, 0, 0, 1.0);
        }
    }
    background->Invalidate();
}

void RichTextObject::SetBackgroundColour(COLORREF colour)
{
    // The image and the colour exclude each other, so setting one takes the other's flag away.
    flags_ = (flags_ & ~RF::kBackgroundImage) | RF::kBackgroundColour;
    if (CanvasObject* background = GetBackgroundCanvas()) {
        background->SetBackground(colour);
    }
    RedrawBackground();
}

void RichTextObject::SetBackgroundImage(const char* name)
{
    if (CanvasObject* background = GetBackgroundCanvas()) {
        background->SetBackground(kTransparent);
    }
    flags_ = (flags_ | RF::kBackgroundImage) & ~RF::kBackgroundColour;
    // A std::string must not be assigned from a null pointer, hence the empty text.
    backgroundImageName_ = name != nullptr ? name : "";
    RedrawBackground();
}

void RichTextObject::ResizeBackground(int width, int height)
{
    if (CanvasObject* background = GetBackgroundCanvas()) {
        // Redrawn below: its old pixels are not kept.
        background->ResizeCleared(width, height);
        background->SetSize(width, height);
    }
    RedrawBackground();
}

void RichTextObject::DrawBackgroundImage(ImageView image, int x, int y, int w, int h)
{
    if (CanvasObject* background = GetBackgroundCanvas()) {
        // Drawn straight onto the canvas and not remembered: the next RedrawBackground clears it
        // away.
        background->DrawImage(&image, x, y, w, h, 0, 0, 1.0);
        background->Invalidate();
    }
}
