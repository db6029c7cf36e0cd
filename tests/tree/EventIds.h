// Event ids by name: a switch over events names each case (a kEvent or kCmd constant of the
// receiver, a bar's or a control's constant, GameFrameEvents), so that the sender and the receiver
// write one name and a reader finds every place that speaks an event. Test thread.
#pragma once

#include <string>
#include <vector>

namespace treecheck {

// One "path:line: why" for each case label of the file that is a raw event id: a number of the
// engine's events (19840000-19849999) or of the application's (80000000-80999999). Comments and
// strings are left out; other numbers (a request's result code, a record's size) are no event ids.
std::vector<std::string> RawEventIdFaults(const std::string& path, const std::vector<std::string>& lines);

} // namespace treecheck
