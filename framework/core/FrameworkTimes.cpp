/*
 * Holds the one table in force behind a mutex and copies it whole, so no reader sees a
 * half-replaced table.
 */
#include "framework/core/FrameworkTimes.h"

#include <mutex>

namespace {

std::mutex g_timesLock;
FrameworkTimes g_times;

} // namespace

FrameworkTimes FrameworkTimes::Current()
{
    std::lock_guard lock(g_timesLock);
    return g_times;
}

void FrameworkTimes::Set(const FrameworkTimes& times)
{
    std::lock_guard lock(g_timesLock);
    g_times = times;
}
