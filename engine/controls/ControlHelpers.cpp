/*
 * Sends a cursor request either as an event to a named scene object or, if none is found, straight
 * to the system cursor.
 */
#include "engine/controls/ControlHelpers.h"

#include "engine/core/EventCodes.h"
#include "platform/Cursor.h"

namespace {

constexpr const char* kCursorObjectName = "object_cursor";

void RequestCursor(SceneObject& from, int code, UINT systemCursor)
{
    // Looked up on each request, so the object may appear or go between requests.
    if (BaseObject* cursorObject = from.FindObject(kCursorObjectName)) {
        EventRecord record;
        from.SendEvent(InitEventRecord(&record, cursorObject->GetId(), code, 0, 0));
        return;
    }
    from.SetCursor(LoadCursor(systemCursor));
}

} // namespace

void RequestHandCursor(SceneObject& from)
{
    RequestCursor(from, VELORIN_EVENT_CURSOR_HAND, IDC_HAND);
}

void RequestArrowCursor(SceneObject& from)
{
    RequestCursor(from, VELORIN_EVENT_CURSOR_ARROW, IDC_ARROW);
}
