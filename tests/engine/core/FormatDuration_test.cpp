/*
 * Checks FormatDuration against a table of millisecond counts: part seconds are cut off, and an
 * hour field appears once the count passes 3'600'000, so exactly one hour still reads 60:00.
 */
#include <gtest/gtest.h>

#include "engine/core/FormatDuration.h"

namespace {

TEST(FormatDurationTest, MinutesUpToOneHourThenHours)
{
    struct Case {
        std::uint32_t ms;
        const char* text;
    };
    const Case cases[] = {
        {0, "00:00"},
        {999, "00:00"},
        {59'999, "00:59"},
        {60'000, "01:00"},
        {3'599'999, "59:59"},
        {3'600'000, "60:00"},
        {3'600'001, "01:00:00"},
        {3'661'000, "01:01:01"},
        {86'400'000, "24:00:00"},
        {4'294'967'295u, "1193:02:47"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text, FormatDuration(c.ms)) << c.ms << " ms";
    }
}

} // namespace
