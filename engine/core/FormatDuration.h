// "mm:ss" up to and including one hour (whole minutes, so one hour is "60:00"), then "hh:mm:ss".
#pragma once

#include <cstdint>
#include <string>

std::string FormatDuration(std::uint32_t milliseconds);
