/*
 * Keeps a short list of amounts in memory and mirrors it to one ini value. Load replaces the list
 * through Parse, and Remember appends to it and writes the whole list back through Text. Load
 * therefore has to run before Remember, or the amounts already in the file are overwritten.
 */
#include "framework/panel/AmountHistoryList.h"

#include <algorithm>
#include <utility>

#include "framework/panel/PanelHelpers.h"
#include "platform/Ini.h"
#include "platform/Paths.h"

namespace {

constexpr char kSection[] = "DEPOSIT";
constexpr std::size_t kMaxChars = 1023;
constexpr std::size_t kMaxPieces = 100;

} // namespace

AmountHistoryList::AmountHistoryList(std::string iniPath, std::string defaultsPath, std::string key)
    : iniPath_(std::move(iniPath)), defaultsPath_(std::move(defaultsPath)), key_(std::move(key))
{
}

void AmountHistoryList::Load()
{
    // The inner read supplies the default of the outer one, so the defaults file counts when the
    // user's file lacks the key.
    values_ = Parse(
        GetPrivateProfileString(kSection, key_, GetPrivateProfileString(kSection, key_, "", defaultsPath_), iniPath_));
}

bool AmountHistoryList::Remember(std::int32_t amount)
{
    if (std::find(values_.begin(), values_.end(), amount) != values_.end()) {
        return false;
    }
    // A list that was edited by hand to hold more is brought back to the limit here.
    while (values_.size() >= kLimit) {
        // Six stored amounts shrink to five here, so the append below makes six again.
        values_.erase(values_.begin());
    }
    values_.push_back(amount);
    // The list stays as it is in memory when the file cannot be written; the next store tries again.
    (void)platform::EnsureFolder(platform::NativePath(iniPath_).parent_path());
    (void)WritePrivateProfileString(kSection, key_.c_str(), Text().c_str(), iniPath_);
    return true;
}

std::string AmountHistoryList::Text() const
{
    std::string text;
    for (const std::int32_t value : values_) {
        text += std::to_string(value) + "|";
    }
    return text;
}

std::vector<std::int32_t> AmountHistoryList::Parse(const std::string& value)
{
    const std::string text = value.substr(0, std::min(value.size(), kMaxChars));
    std::vector<std::int32_t> amounts;
    std::size_t start = 0;
    // For "100|200|" start runs 0, 4, 8 and then 9, past the size of 8, which ends the loop before
    // substr could throw. The piece at 8 is empty and adds no amount.
    for (std::size_t piece = 0; piece < kMaxPieces && start <= text.size(); ++piece) {
        std::size_t end = text.find('|', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        const std::int32_t amount = ReadAmount(text.substr(start, end - start).c_str());
        if (amount != 0) {
            amounts.push_back(amount);
        }
        start = end + 1;
    }
    return amounts;
}
