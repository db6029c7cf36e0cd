// The object module's record of one registered object: the object itself (owned), the state it
// had when the module last looked (what must be repainted when it moves away or disappears) and
// its place in the draw order.
// User-interface thread.
#pragma once

#include <memory>

#include "engine/core/ObjectState.h"
#include "engine/scene/BaseObject.h"
#include "engine/scene/DrawOrder.h"

struct ObjectEntry {
    std::unique_ptr<BaseObject> object;
    ObjectState lastState;
    bool inDrawList = false;
    DrawKey drawKey; // the key it was put into the draw order under, while inDrawList
};
