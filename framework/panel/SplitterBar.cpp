/*
 * Shows the splitter's bar with its arrow and turns pointer events on the arrow into collapsing or
 * expanding the side panel. OnCreate subscribes the arrow's engine events under the bar's own
 * codes, and OnEvent answers these with another arrow picture or with Toggle. The flag collapsed_
 * picks the picture, so it is changed before DrawArrow runs. Toggle hands the new width to the
 * host before the root object lays itself out.
 */
#include "framework/panel/SplitterBar.h"

#include <cmath>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/RectObject.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/SidePanelHost.h"
#include "framework/shell/ShellResourceNames.h"

namespace {

constexpr char kName[] = "SplitterBar";
constexpr char kRootName[] = "GameFrame";
constexpr int kStartHeight = 10;
constexpr double kArrowDepth = 0.001;
// The arrow follows the bar in everything but its size: the bar is stretched along the window's
// height, the arrow keeps its picture's.
constexpr int kArrowLink = 0x1BC0AB;

int Whole(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

int SplitterBar::OnCreate()
{
    SetName(kName);
    ImageView arrowImage;
    GetImage(&arrowImage, kSplitterArrowRight, 0);
    // Width and height fall back separately, so a picture without a positive size gives a canvas
    // of 6 x 85. The bar's canvas shares the arrow's width; its height of 10 is only a start until
    // the bar is sized.
    const int width = arrowImage.width > 0 ? arrowImage.width : kDefaultWidth;
    const int height = arrowImage.height > 0 ? arrowImage.height : kDefaultHeight;
    CanvasObject* main = CreateCanvas(width, kStartHeight, CanvasObject::kColourKey);
    CanvasObject* arrow = CreateCanvas(width, height, CanvasObject::kColourKey);
    if (main == nullptr || arrow == nullptr) {
        return 0;
    }
    SetMainElement(main, LinkFlags::kDecoration);
    arrowId_ = arrow->GetId();
    arrow->SubscribeTo(VELORIN_EVENT_LBUTTON_DOWN, GetId(), kArrowPressed, 0, 0);
    arrow->SubscribeTo(VELORIN_EVENT_MOUSE_ENTER, GetId(), kArrowEntered, 0, 0);
    arrow->SubscribeTo(VELORIN_EVENT_MOUSE_LEAVE, GetId(), kArrowLeft, 0, 0);
    main->AddChild(arrow, kArrowLink);
    return 0;
}

CanvasObject* SplitterBar::GetArrow()
{
    return FindPart<CanvasObject>(*this, arrowId_);
}

void SplitterBar::Layout()
{
    auto* main = dynamic_cast<CanvasObject*>(GetMainElement());
    CanvasObject* arrow = GetArrow();
    if (main == nullptr || arrow == nullptr) {
        return;
    }
    // The canvas is resampled to its element's size in whole pixels before Redraw fills it; a
    // height of 600.7 gives 600.
    main->Resample(Whole(main->GetWidth()), Whole(main->GetHeight()));
    arrow->SetPos(main->GetX(), main->GetY());
    // The arrow lies a small step above the bar's depth, so the background does not cover it.
    PlaceAt(arrow, GetZ() + kArrowDepth);
    Redraw();
}

void SplitterBar::Redraw()
{
    if (auto* main = dynamic_cast<CanvasObject*>(GetMainElement())) {
        ImageView background;
        GetImage(&background, kSplitterBackground, 0);
        main->Clear();
        main->DrawImage(&background, 0, 0, 0, 0, 0, 0, 1.0);
        main->Invalidate();
    }
    DrawArrow(0);
}

void SplitterBar::DrawArrow(int frame)
{
    CanvasObject* arrow = GetArrow();
    if (arrow == nullptr) {
        return;
    }
    ImageView view;
    GetImage(&view, collapsed_ ? kSplitterArrowLeft : kSplitterArrowRight, frame);
    arrow->Clear();
    arrow->DrawImage(&view, 0, 0, 0, 0, 0, 0, 1.0);
    arrow->Invalidate();
}

void SplitterBar::SetCollapsed(bool collapsed)
{
    collapsed_ = collapsed;
    DrawArrow(0);
}

void SplitterBar::Toggle()
{
    BaseObject* root = FindObject(kRootName);
    auto* host = dynamic_cast<SidePanelHost*>(root);
    collapsed_ = !collapsed_;
    if (host != nullptr) {
        // The width is set before the root's Layout below, which would otherwise arrange the panel
        // by the old one. Without a host the arrow still turns, but no width changes.
        host->SetSidePanelShownWidth(collapsed_ ? 0 : host->GetSidePanelWidth());
    }
    if (auto* rect = dynamic_cast<RectObject*>(root)) {
        rect->Layout();
    }
    DrawArrow(0);
}

int SplitterBar::OnEvent(EventRecord* record)
{
    if (record != nullptr) {
        switch (record->code) {
        case kArrowEntered:
            DrawArrow(1);
            PlaySound(kSndTouchButton, 1, nullptr);
            break;
        case kArrowLeft:
            DrawArrow(0);
            break;
        case kArrowPressed:
            PlaySound(kSndHitButton, 1, nullptr);
            Toggle();
            break;
        default:
            break;
        }
    }
    return CompositeObject::OnEvent(record);
}
