/*
 * Keeps count and last tick of forced-quit requests, resetting both together.
 */
#include "framework/core/CGameData.h"

CGameData::~CGameData() = default;

void CGameData::ClearStartedMarks()
{
    forcedQuitCount_ = 0;
    forcedQuitTick_ = 0;
}

void CGameData::NoteForcedQuit(DWORD tick)
{
    ++forcedQuitCount_;
    forcedQuitTick_ = tick;
}
