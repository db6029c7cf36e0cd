#include "engine/controls/TooltipObject.h"

#include <cmath>
#include <cstring>

#include "engine/core/EventCodes.h"
#include "engine/render/TextStyle.h"
#include "engine/scene/CanvasObject.h"

namespace {

constexpr COLORREF kBackground = 0xFFFFFF;
constexpr COLORREF kFrame = 0xE7BFC8;
constexpr int kFontSize = 12;

int Trunc(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

int TooltipObject::OnCreate()
{
    CanvasObject* face = CreateCanvas(10, 10, kBackground);
    if (face == nullptr) {
        return 0;
    }
    face->SetTopmost();
    face->SetFont(kFontSize, 400, kSongTi);
    face->SetTextColour(0, 1.0);
    face->Invalidate();
    SetMainElement(face, LinkFlags::kDecoration);
    return 0;
}

CanvasObject* TooltipObject::GetFace()
{
    return dynamic_cast<CanvasObject*>(GetMainElement());
}

int TooltipObject::FitText(const char* text, int maxWidth)
{
    CanvasObject* face = GetFace();
    if (face == nullptr || text == nullptr) {
        return kMargin;
    }
    TextStyle style;
    face->GetTextStyle(&style);
    // A double-byte character counts its two bytes, a full glyph; a single byte half a glyph.
    const long long wanted = (static_cast<long long>(std::strlen(text)) * style.size) >> 1;
    const int width = wanted < maxWidth ? static_cast<int>(wanted) : maxWidth;
    const int height = face->MeasureTextHeight(text, width) + 2 * kMargin;
    face->Resample(width + 2 * kMargin, height);
    face->SetSize(width + 2 * kMargin, height);
    face->SetMargins(kMargin, kMargin);
    return kMargin;
}

void TooltipObject::DrawBackground()
{
    if (CanvasObject* face = GetFace()) {
        face->Clear();
        face->DrawBorder(kFrame, 1);
    }
}

void TooltipObject::SetText(const char* text, int maxWidth)
{
    const int margin = FitText(text, maxWidth);
    DrawBackground();
    if (CanvasObject* face = GetFace(); face != nullptr && text != nullptr) {
        face->DrawText(margin, margin, text);
        face->Invalidate();
    }
}

void TooltipObject::AttachTo(BaseObject* object, const char* text, int maxWidth)
{
    if (object == nullptr) {
        return;
    }
    SetText(text, maxWidth);
    // The object goes by its id: the request is delivered later, when it may be gone.
    EventRecord show;
    object->Subscribe(VELORIN_EVENT_MOUSE_ENTER,
                      InitEventRecord(&show, GetId(), VELORIN_EVENT_SHOW_REQUEST, object->GetId(), 0));
    EventRecord hide;
    object->Subscribe(VELORIN_EVENT_MOUSE_LEAVE, InitEventRecord(&hide, GetId(), VELORIN_EVENT_HIDE_REQUEST, 0, 0));
    // A press acts on the object: the tip has been read, and what the press opens (a menu above a
    // button, where the tip stands) is not to lie under it. It comes back when the pointer enters again.
    object->Subscribe(VELORIN_EVENT_LBUTTON_DOWN, &hide);
}

void TooltipObject::ShowTip(double step, bool hideAfter)
{
    EndObjectTasks(GetId());
    if (IsShown() == 0) {
        SetAlpha(0.0);
        Show();
    }
    BeginTaskGroup();
    AddFadeTask(this, step, 1.0, 0, nullptr);
    if (hideAfter) {
        NextTaskStage();
        AddShowTask(this, FALSE, nullptr);
    }
    EndTaskGroup();
}

void TooltipObject::HideTip()
{
    EndObjectTasks(GetId());
    Hide();
    Invalidate();
}

void TooltipObject::PlaceNear(BaseObject* object)
{
    if (object == nullptr) {
        return;
    }
    const double w = GetWidth();
    const double h = GetHeight();
    int x = Trunc(object->GetX() + w / 2);
    int y = Trunc(object->GetTop() - h / 2);
    const int screenWidth = GetScreenWidth();
    if (x + w / 2 > screenWidth) {
        x = Trunc(screenWidth - w / 2);
    }
    if (x - w / 2 < 0) {
        x = Trunc(w / 2);
    }
    if (y - h / 2 < 0) {
        y = Trunc(h / 2);
    }
    BringToFront();
    SetPos(x, y);
    Invalidate();
}

int TooltipObject::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return CompositeObject::OnEvent(record);
    }
    switch (record->code) {
    case VELORIN_EVENT_SHOW_REQUEST: {
        // An object deleted since it was entered has nothing left to describe.
        BaseObject* object = GetObject(static_cast<int>(record->param1));
        if (object != nullptr) {
            PlaceNear(object);
            ShowTip(kFadeStep, false);
        }
        return 1;
    }
    case VELORIN_EVENT_HIDE_REQUEST:
        HideTip();
        return 1;
    default:
        return CompositeObject::OnEvent(record);
    }
}
