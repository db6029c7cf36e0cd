// The records and bit sets every engine object carries: flags, link flags, child links and event
// subscriptions. ObjectState itself lives below the scene, where the geometry and the painter use it.
#pragma once

#include "engine/core/EventRecord.h"
#include "engine/core/ObjectState.h"

class BaseObject;

// Bits of ObjectState::flags.
namespace ObjectFlags {
constexpr int kEnabled = 0x1;           // may be picked and receives input
constexpr int kClip = 0x2;              // the clip rectangle limits drawing and hit testing
constexpr int kPixelHitTest = 0x4;      // hit test through the image's opaque pixels
constexpr int kTopmost = 0x40;          // set together with kTopmostLayer
constexpr int kMouseTransparent = 0x80; // never picked
constexpr int kFocusable = 0x100;
constexpr int kHasFocus = 0x200;       // set and cleared by the input module
constexpr int kClipMoves = 0x400;      // the clip rectangle moves with the object
constexpr int kNotDrawn = 0x1000;      // keeps its place but is left out of the draw list
constexpr int kConfineCursor = 0x8000; // the left button held on it confines the cursor to the clip
} // namespace ObjectFlags

// Bits of a child link: each lets one kind of change reach the child.
namespace LinkFlags {
constexpr int kOwned = 0x1; // the child is deleted with the parent
constexpr int kRotation = 0x2;
constexpr int kAlpha = 0x8;
constexpr int kEnabling = 0x10;
constexpr int kInvalidate = 0x20;
constexpr int kScale = 0x40; // ScaleBy and SetSize
constexpr int kRawSize = 0x80;
constexpr int kRestoreShown = 0x1000;   // hidden with the parent, shown again only if it was shown
constexpr int kHiddenByParent = 0x2000; // state of kRestoreShown: hidden because the parent hid
constexpr int kClipRect = 0x4000;
constexpr int kZ = 0x8000;
constexpr int kMovement = 0x10000;
constexpr int kEvents = 0x20000;      // ForwardEvent
constexpr int kMainElement = 0x40000; // main element of a composite; input subscriptions reach it
constexpr int kShowWith = 0x80000;
constexpr int kHideWith = 0x100000;
// Owned, and following the parent in every respect but enabling.
constexpr int kDecoration = 0x1BC0EB;
} // namespace LinkFlags

// Largest depth an object can have; MoveZ caps at it.
constexpr double kMaxZ = 999989.0;
constexpr unsigned kMaxLayer = 1000000;
constexpr unsigned kTopmostLayer = 1000100;

struct ChildLink {
    BaseObject* child = nullptr;
    int flags = 0;
};

struct EventSubscription {
    int code = 0;
    EventRecord record; // delivered when the event happens; for input codes a param2 of 0 asks
                        // the input module for its input state
};
