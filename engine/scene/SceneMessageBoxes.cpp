/*
 * Holds one process-wide pair of box makers, both null until set, created on the first access.
 */
#include "engine/scene/SceneMessageBoxes.h"

namespace {

SceneMessageBoxMakers& Makers()
{
    static SceneMessageBoxMakers makers;
    return makers;
}

} // namespace

void SetSceneMessageBoxMakers(const SceneMessageBoxMakers& makers)
{
    Makers() = makers;
}

const SceneMessageBoxMakers& GetSceneMessageBoxMakers()
{
    return Makers();
}
