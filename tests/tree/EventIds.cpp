/*
 * Looks through a file's lines for case labels whose number is an event id and returns one message
 * for each. A line is first reduced to its code, so the pattern can't match inside a string or
 * after a "//", and then each label on it is tested, so one line can give several messages.
 * Nothing is carried from one line to the next.
 */
#include "tests/tree/EventIds.h"

#include <regex>

namespace treecheck {

namespace {

// The line's code: without its comment, and with the insides of its strings and characters
// blanked.
std::string CodeOnly(const std::string& line)
{
    std::string code;
    char quote = 0;
    for (std::size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (quote != 0) {
            // An escape is blanked as a pair, so an escaped quote doesn't end the string early.
            if (c == '\\') {
                code += "  ";
                ++i;
                continue;
            }
            if (c == quote) {
                quote = 0;
                code += c;
                continue;
            }
            code += ' ';
            continue;
        }
        if (c == '"' || c == '\'') {
            quote = c;
        } else if (line.compare(i, 2, "//") == 0) {
            break;
        }
        code += c;
    }
    return code;
}

bool IsEventId(long long value)
{
    return (value >= 19840000 && value <= 19849999) || (value >= 80000000 && value <= 80999999);
}

} // namespace

std::vector<std::string> RawEventIdFaults(const std::string& path, const std::vector<std::string>& lines)
{
    static const std::regex kCase(R"(\bcase\s*\(?\s*([0-9]+)\b)");
    std::vector<std::string> faults;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string code = CodeOnly(lines[i]);
        for (auto it = std::sregex_iterator(code.begin(), code.end(), kCase); it != std::sregex_iterator(); ++it) {
            const std::string number = (*it)[1];
            // The length is tested first because std::stoll throws on a number too large for it;
            // the ids have eight digits.
            if (number.size() <= 9 && IsEventId(std::stoll(number))) {
                faults.push_back(path + ":" + std::to_string(i + 1) + ": case " + number +
                                 " is a raw event id; give it a name its sender and its receiver both use");
            }
        }
    }
    return faults;
}

} // namespace treecheck
