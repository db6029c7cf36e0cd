// RichTextObject: the link zones under the pointer and the opening of URLs.

#include <utility>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/richtext/LinkUrl.h"
#include "engine/controls/richtext/LinkZoneObject.h"
#include "engine/controls/richtext/RichTextObject.h"
#include "engine/core/EngineLog.h"
#include "platform/Process.h"

namespace {

namespace EF = ElementFlags;

} // namespace

// --- Links --------------------------------------------------------------------------------------

void RichTextObject::OnMouseMove(int x, int y)
{
    // The hit test works in content coordinates, so the window point is converted first; the zone
    // calls below get the converted point too.
    POINT p{x, y};
    WindowToContent(&p);
    TextElement* e = ElementAt(p.x, p.y);
    if (e == nullptr) {
        SetArrowCursor();
    } else if (e->Has(EF::kUrlText)) {
        SetHandCursor();
    } else if (e->Has(EF::kLink)) {
        LinkZoneObject* zone = FindLinkZone(e);
        if (zone == nullptr) {
            return;
        }
        LinkZoneObject* old = HoveredZone();
        // Enter and leave fire only when the zone changes, the old zone first. The hand cursor is
        // requested again on each move over a zone.
        if (zone != old) {
            if (old != nullptr) {
                old->OnZoneLeave(p.x, p.y);
            }
            zone->OnZoneEnter(p.x, p.y);
        }
        zone->SetHandCursor();
        hoveredZone_ = zone->GetId();
        return;
    } else {
        SetArrowCursor();
    }
    // Empty space, URL text and plain elements all end here, so moving from a link onto one of
    // them ends its hover.
    LeaveHoveredZone(p.x, p.y);
}

// Only the id is stored, so the zone is looked up afresh on each call, and the callers here allow
// for null.
LinkZoneObject* RichTextObject::HoveredZone()
{
    return FindPart<LinkZoneObject>(*this, hoveredZone_);
}

void RichTextObject::LeaveHoveredZone(int x, int y)
{
    if (LinkZoneObject* old = HoveredZone()) {
        old->OnZoneLeave(x, y);
    }
    hoveredZone_ = 0;
}

LinkZoneObject* RichTextObject::FindLinkZone(TextElement* e)
{
    // The first element of e's own link: a link whose first element was deleted has no zone, and
    // never borrows the zone of a link before it.
    TextElement* first = nullptr;
    for (TextElement* t = head_; t != nullptr; t = t->next) {
        if (!t->Has(EF::kLink)) {
            first = nullptr;
        } else if (t->Has(EF::kLinkFirst)) {
            first = t;
        }
        if (t == e) {
            return first != nullptr ? dynamic_cast<LinkZoneObject*>(ObjectForElement(first)) : nullptr;
        }
        if (t->Has(EF::kLinkLast)) {
            first = nullptr;
        }
    }
    return nullptr;
}

void RichTextObject::OpenUrl(const char* url)
{
    if (url == nullptr || !IsOpenableUrl(url)) {
        return;
    }
    // The address may come from another player: it stays out of the log.
    if (!platform::OpenUrl(url)) {
        WriteDailyLog("a link of the rich text box could not be opened");
    }
}

// Collects the text of each run of URL elements from head_ on and opens the run that contains e.
// If e is in no such run, nothing is opened.
void RichTextObject::OpenUrlRunAt(const TextElement* e)
{
    std::string run;
    bool passed = false;
    // The loop has no end test because a null t must still close the last run: with URL elements
    // "a" and "b" at the tail, "ab" is opened on the pass after "b".
    for (TextElement* t = head_;; t = t->next) {
        if (t != nullptr && t->Has(EF::kUrlText)) {
            char bytes[3];
            t->Text(bytes);
            run += bytes;
            passed = passed || t == e;
            continue;
        }
        if (passed) {
            OpenUrl(run.c_str());
            return;
        }
        if (t == nullptr) {
            return;
        }
        run.clear();
    }
}

void RichTextObject::QueueUrl(std::string url)
{
    // The address is queued before its event is posted. If PostEvent returns 0 it is taken out
    // again, so no address waits without an event.
    queuedUrls_.push_back(std::move(url));
    EventRecord open;
    if (PostEvent(InitEventRecord(&open, GetId(), kOpenUrlEvent, 0, 0)) == 0) {
        queuedUrls_.pop_back();
    }
}

void RichTextObject::OnPointEvent(int, int) {}

void RichTextObject::SetHandCursor()
{
    RequestHandCursor(*this);
}

void RichTextObject::SetArrowCursor()
{
    RequestArrowCursor(*this);
}
