// The median of a benchmark's own timings (the start-ups it timed, the pages it showed), for the
// figures a machine's other work moves now and then. Free function; any thread.
#pragma once

#include <algorithm>
#include <vector>

namespace bench {

// The middle value (the upper one of an even count); -1 for no values.
inline double Median(std::vector<double> values)
{
    if (values.empty()) {
        return -1;
    }
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace bench
