/*
 * Turns milliseconds into clock text, dropping part seconds: 59,999 gives 00:59, 3,600,001 gives
 * 01:00:00 and 3,661,000 gives 01:01:01.
 */
#include "engine/core/FormatDuration.h"

#include <cstdio>

std::string FormatDuration(std::uint32_t milliseconds)
{
    const std::uint32_t seconds = milliseconds / 1000;
    char text[32];
    if (milliseconds <= 3'600'000u) {
        std::snprintf(text, sizeof text, "%02u:%02u", seconds / 60, seconds % 60);
    } else {
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60, seconds % 60);
    }
    return text;
}
