// A message between engine modules, copied by value. param and extra are pointer-wide.
#pragma once

#include <cstdint>

#include "engine/core/ModuleIds.h"

using ModuleParam = std::intptr_t;
// Frees what a message's param owns. GameCore calls it when it drops a message undelivered (queue
// overflow, a target that is never loaded, the core's end); a delivered message's param belongs
// to the receiver, which knows the message and frees it itself.
using ModuleParamRelease = void (*)(ModuleParam param, ModuleParam extra);

struct ModuleMessage {
    ModuleId target = 0; // 0 = GameCore
    std::int32_t message = 0;
    ModuleParam param = 0;
    ModuleParam extra = 0;
    ModuleParamRelease release = nullptr;
};

template <class T> ModuleParam ToModuleParam(T* pointer)
{
    return reinterpret_cast<ModuleParam>(pointer);
}
template <class T> T* ModuleParamAs(ModuleParam param)
{
    return reinterpret_cast<T*>(param);
}

// Hands a heap copy of a GBK text over as a param (a posted notice must outlive its post), and
// the release function that frees it.
ModuleParam NewModuleText(const char* text);
void FreeModuleText(ModuleParam param, ModuleParam extra);
