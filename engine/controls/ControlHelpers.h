// What the controls share: their parts are reached by id, so a part that someone else deleted
// leaves nothing dangling; and their cursor requests go to the upper layer's cursor object (the
// object named "object_cursor") when there is one, else to the system cursors, which the input
// module hands to the host window.
// User-interface thread.
#pragma once

#include "engine/scene/SceneObject.h"

// The registered object of that id as a T; null for 0, an object gone, or one of another class.
template <class T> T* FindPart(SceneObject& owner, int id)
{
    return id != 0 ? dynamic_cast<T*>(owner.GetObject(id)) : nullptr;
}

// The id of a part, 0 for none.
inline int PartId(BaseObject* part)
{
    return part != nullptr ? part->GetId() : 0;
}

// Asks for the hand cursor (a link or button under the pointer) or for the arrow.
void RequestHandCursor(SceneObject& from);
void RequestArrowCursor(SceneObject& from);
