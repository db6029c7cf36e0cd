/*
 * Turns the pointer's entering, leaving and clicking into a fading highlight sprite and a URL
 * queued at the box. Both partners are held as ids and looked up at each use, so either may be
 * gone by then.
 */
#include "engine/controls/richtext/LinkZoneObject.h"

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "engine/scene/ObjectModule.h"
#include "engine/scene/SpriteObject.h"

LinkZoneObject::~LinkZoneObject()
{
    // InitZone does not link the highlight to the zone, so it has to be deleted here by its id.
    if (highlightId_ != 0 && IsRegistered()) {
        GetModule()->DeleteObject(highlightId_);
    }
}

void LinkZoneObject::InitZone(const char* url, const char* hoverImageName, int ownerBoxId)
{
    url_ = url != nullptr ? url : "";
    ownerBox_ = ownerBoxId;
    if (hoverImageName == nullptr || hoverImageName[0] == '\0') {
        return;
    }
    ImageView image;
    GetImage(&image, hoverImageName, 0);
    // The highlight id stays 0 here, and entering the zone then shows nothing.
    if (image.record == nullptr) {
        return;
    }
    if (SpriteObject* highlight = CreateSprite(&image)) {
        highlight->Hide();
        highlightId_ = highlight->GetId();
    }
}

void LinkZoneObject::OnZoneClick(int, int)
{
    if (url_.empty()) {
        return;
    }
    if (auto* box = FindPart<RichTextObject>(*this, ownerBox_)) {
        box->QueueUrl(url_);
    }
}

void LinkZoneObject::OnZoneEnter(int, int)
{
    auto* highlight = FindPart<SpriteObject>(*this, highlightId_);
    auto* box = FindPart<RichTextObject>(*this, ownerBox_);
    if (highlight == nullptr || box == nullptr) {
        return;
    }
    highlight->SetZ(GetZAbove() + 1.0);
    // The alpha goes to 0 before Show, or the image would flash up before fading in.
    highlight->SetAlpha(0.0);
    highlight->Show();
    if (CanvasObject* text = box->GetTextCanvas()) {
        highlight->SetPos(text->GetX(), text->GetY());
    }
    highlight->Invalidate();
    // A fade still running from an earlier entering would work on the same alpha, so it ends
    // first.
    EndObjectTasks(highlightId_);
    AddFadeTask(highlight, 0.1, 1.0, 0, nullptr);
}

void LinkZoneObject::OnZoneLeave(int, int)
{
    if (auto* highlight = FindPart<SpriteObject>(*this, highlightId_)) {
        highlight->Hide();
        highlight->Invalidate();
    }
}

void LinkZoneObject::SetHandCursor()
{
    RequestHandCursor(*this);
}
