// LinkZoneObject: the invisible partner of one hyperlink in a rich text box. It holds the URL and
// an optional hover image that fades in while the pointer is over the link, and asks its box to
// open the URL when the link is clicked. It is never drawn and linked to nothing: the box finds it
// through the link's first element.
// User-interface thread.
#pragma once

#include <string>

#include "engine/scene/CompositeObject.h"

class LinkZoneObject : public CompositeObject {
public:
    LinkZoneObject() = default;
    // The hover image goes with the zone.
    ~LinkZoneObject() override;

    // The URL, the hover image (empty: none) and the box the link belongs to.
    virtual void InitZone(const char* url, const char* hoverImageName, int ownerBoxId);
    // The box opens the URL at its next update; nothing for an empty one.
    virtual void OnZoneClick(int x, int y);
    // Fades the hover image in over the box's text; nothing without one or once the box is gone.
    virtual void OnZoneEnter(int x, int y);
    virtual void OnZoneLeave(int x, int y);
    virtual void SetHandCursor();

    const std::string& GetUrl() const { return url_; }
    int GetOwnerBox() const { return ownerBox_; }
    int GetHighlightId() const { return highlightId_; }

private:
    std::string url_;
    int highlightId_ = 0;
    int ownerBox_ = 0;
};
