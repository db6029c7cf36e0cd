/*
 * Keeps each window's client size, update region, minimised flag and screen origin in the
 * WindowDisplayState that MessageSystem holds, and reaches it through WithDisplay. Invalidating
 * and validating go through ChangeUpdateRegion, which also tells MessageSystem whether a paint is
 * still due; BeginPaint takes the region and withdraws that paint. The backend's setters at the
 * end supply the values that the queries read. The pointer clip is separate: it is one record for
 * the whole program under its own mutex, passed on to the display sink if there is one.
 */
#include "platform/WindowDisplay.h"

#include <mutex>

#include "platform/DisplaySink.h"
#include "platform/MessageLoop.h"
#include "platform/MessageSystem.h"
#include "platform/Rect.h"

using platform::MessageSystem;
using platform::WindowDisplayState;

namespace {

std::mutex g_clipMutex;
bool g_clipped = false;
RECT g_clip{};

// Changes the window's update region under the display lock; change answers whether a paint is
// still pending. FALSE for a window without a display.
template <class Change> BOOL ChangeUpdateRegion(HWND hwnd, const Change& change)
{
    bool pending = false;
    const bool found = MessageSystem::Instance().WithDisplay(hwnd, [&](WindowDisplayState& d) { pending = change(d); });
    if (!found) {
        return FALSE;
    }
    MessageSystem::Instance().SetPaintPending(hwnd, pending);
    return TRUE;
}

} // namespace

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    (void)erase;
    return ChangeUpdateRegion(hwnd, [rect](WindowDisplayState& d) {
        RECT add = rect != nullptr ? *rect : d.client;
        RECT clipped;
        // With a client area of 100 x 50, the rectangle (80, 40, 120, 60) is cut to (80, 40, 100,
        // 50). One that lies wholly outside adds nothing, and the answer then depends on what was
        // already waiting.
        if (!IntersectRect(&clipped, add, d.client)) {
            return !IsRectEmpty(d.update);
        }
        // The region is a single bounding rectangle: (0, 0, 10, 10) joined with (80, 40, 100, 50)
        // becomes (0, 0, 100, 50), including the area between them.
        UnionRect(&d.update, d.update, clipped);
        return true;
    });
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    return ChangeUpdateRegion(hwnd, [rect](WindowDisplayState& d) {
        // The region is kept as one rectangle: validating part of it keeps the bounding rectangle,
        // validating all of it (or a rectangle that covers it) empties it.
        RECT covered;
        // The rectangle covers the region exactly when their union is the rectangle itself. For a
        // region of (10, 10, 30, 30), validating (0, 0, 40, 40) empties it, while (0, 0, 20, 20)
        // gives the union (0, 0, 30, 30) and leaves the region whole.
        if (rect == nullptr || (UnionRect(&covered, *rect, d.update) && EqualRect(covered, *rect))) {
            SetRectEmpty(&d.update);
        }
        return !IsRectEmpty(d.update);
    });
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    (void)erase;
    // Stays empty for a window without a display, so the caller gets an empty rectangle and FALSE.
    // A null rect only asks whether anything is waiting, as UpdateWindow does.
    RECT update{};
    MessageSystem::Instance().WithDisplay(hwnd, [&](WindowDisplayState& d) { update = d.update; });
    if (rect != nullptr) {
        *rect = update;
    }
    return IsRectEmpty(update) ? FALSE : TRUE;
}

void BeginPaint(HWND hwnd, PAINTSTRUCT* paint)
{
    RECT update{};
    MessageSystem::Instance().WithDisplay(hwnd, [&](WindowDisplayState& d) {
        update = d.update;
        // Emptied here rather than in EndPaint, so an invalidation made while painting starts a
        // new region.
        SetRectEmpty(&d.update);
    });
    MessageSystem::Instance().SetPaintPending(hwnd, false);
    if (paint != nullptr) {
        *paint = PAINTSTRUCT{update, FALSE};
    }
}

void EndPaint(HWND hwnd, const PAINTSTRUCT* paint)
{
    (void)hwnd;
    (void)paint;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    RECT client{};
    const bool found = MessageSystem::Instance().WithDisplay(hwnd, [&](WindowDisplayState& d) { client = d.client; });
    // Without a display the caller's rectangle is left untouched, unlike in GetUpdateRect.
    if (found && rect != nullptr) {
        *rect = client;
    }
    return found ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    bool minimised = false;
    MessageSystem::Instance().WithDisplay(hwnd, [&](WindowDisplayState& d) { minimised = d.minimised; });
    return minimised ? TRUE : FALSE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    return MessageSystem::Instance().WithDisplay(hwnd,
                                                 [&](WindowDisplayState& d) {
                                                     point->x += d.origin.x;
                                                     point->y += d.origin.y;
                                                 })
               ? TRUE
               : FALSE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    RECT window{};
    const bool found = MessageSystem::Instance().WithDisplay(hwnd, [&](WindowDisplayState& d) {
        // The client area starts at (0, 0), so its right and bottom are its width and height:
        // origin (100, 50) with 640 x 480 gives (100, 50, 740, 530).
        window = RECT{d.origin.x, d.origin.y, d.origin.x + d.client.right, d.origin.y + d.client.bottom};
    });
    if (found && rect != nullptr) {
        *rect = window;
    }
    return found ? TRUE : FALSE;
}

BOOL UpdateWindow(HWND hwnd)
{
    if (IsWindow(hwnd) == FALSE) {
        return FALSE;
    }
    if (GetUpdateRect(hwnd, nullptr, FALSE) != FALSE) {
        // Sending does not empty the region; that is left to the window procedure, through
        // BeginPaint or ValidateRect.
        SendMessage(hwnd, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    return MessageSystem::Instance().WithDisplay(hwnd,
                                                 [&](WindowDisplayState& d) {
                                                     point->x -= d.origin.x;
                                                     point->y -= d.origin.y;
                                                 })
               ? TRUE
               : FALSE;
}

BOOL ClipCursor(const RECT* rect)
{
    {
        std::lock_guard lock(g_clipMutex);
        g_clipped = rect != nullptr;
        g_clip = rect != nullptr ? *rect : RECT{};
    }
    // A clip of the whole virtual screen is no confinement, as GetClipCursor reports a free pointer.
    const bool free = rect == nullptr || EqualRect(*rect, platform::kVirtualScreen);
    // Called after the clip mutex is released. Without a sink the clip is still recorded for
    // GetClipCursor.
    if (platform::DisplaySink* sink = platform::GetDisplaySink()) {
        sink->ConfinePointer(free ? nullptr : rect);
    }
    return TRUE;
}

BOOL GetClipCursor(RECT* rect)
{
    std::lock_guard lock(g_clipMutex);
    *rect = g_clipped ? g_clip : platform::kVirtualScreen;
    return TRUE;
}

BOOL GetCursorPos(POINT* point)
{
    platform::DisplaySink* sink = platform::GetDisplaySink();
    return point != nullptr && sink != nullptr && sink->PointerOnScreen(point) ? TRUE : FALSE;
}

namespace platform {

void SetWindowClientSize(HWND hwnd, LONG width, LONG height)
{
    MessageSystem::Instance().WithDisplay(hwnd, [&](WindowDisplayState& d) {
        d.client = RECT{0, 0, width, height};
        RECT clipped;
        // Cuts the waiting region to the new size: (0, 0, 200, 100) becomes (0, 0, 120, 80) in a
        // client area of 120 x 80. Growing the window adds nothing to the region; the new area has
        // to be invalidated separately.
        IntersectRect(&clipped, d.update, d.client);
        d.update = clipped;
    });
}

void SetWindowMinimised(HWND hwnd, bool minimised)
{
    MessageSystem::Instance().WithDisplay(hwnd, [&](WindowDisplayState& d) { d.minimised = minimised; });
}

void SetWindowScreenOrigin(HWND hwnd, POINT origin)
{
    MessageSystem::Instance().WithDisplay(hwnd, [&](WindowDisplayState& d) { d.origin = origin; });
}

} // namespace platform
