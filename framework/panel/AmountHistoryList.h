// AmountHistoryList: the recent amounts of a safe-box dialog, oldest first, kept in the user's game
// ini file (the program folder's gives the list until the user has one of his own), section
// "DEPOSIT", under the dialog's key as each amount in decimal followed by '|'. Reading
// takes at most 1023 characters of the value, at most 100 pieces of it, and every piece whose
// decimal value is not 0, in order. Remembering an amount already there changes nothing; a new one
// is appended, the oldest dropped so that at most six remain, and the whole list written back.
// Plain value; user-interface thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class AmountHistoryList {
public:
    static constexpr std::size_t kLimit = 6;

    AmountHistoryList() = default;
    // The user's ini file, the ini file of the defaults and the key the list lives under.
    AmountHistoryList(std::string iniPath, std::string defaultsPath, std::string key);

    // Replaces the list with what the file holds (nothing for a missing file or key).
    void Load();
    // True when the amount was new, and so added and written back.
    bool Remember(std::int32_t amount);

    const std::vector<std::int32_t>& Values() const { return values_; }
    // The value as the file holds it: "100|200|".
    std::string Text() const;
    // The amounts of a stored value.
    static std::vector<std::int32_t> Parse(const std::string& value);

private:
    std::string iniPath_;
    std::string defaultsPath_;
    std::string key_;
    std::vector<std::int32_t> values_;
};
