/*
 * Keeps face names in fixed slots that never move, so a pointer handed out stays usable while a
 * later call may rewrite the name behind it.
 */
#include "engine/controls/richtext/FontFaceTable.h"

#include <algorithm>
#include <cstring>

#include "engine/controls/richtext/RichTextMarkup.h"

int FontFaceTable::Add(std::string_view name)
{
    if (count_ >= kCapacity) {
        return 0;
    }
    Copy(count_, name);
    return ++count_;
}

const char* FontFaceTable::FindOrAdd(std::string_view name)
{
    const std::string_view cut = GbkPrefix(name, kEntryBytes - 1);
    for (int i = 0; i < count_; ++i) {
        if (cut == std::string_view(entries_[i].data())) {
            return entries_[i].data();
        }
    }
    if (count_ >= kCapacity) {
        return nullptr;
    }
    // The count stays as it is, so the next name that isn't found overwrites this same slot.
    Copy(count_, cut);
    return entries_[count_].data();
}

void FontFaceTable::SetCount(int n)
{
    count_ = std::clamp(n, 0, kCapacity);
}

const char* FontFaceTable::Entry(int i) const
{
    return i >= 0 && i < kCapacity ? entries_[i].data() : "";
}

void FontFaceTable::Copy(int index, std::string_view name)
{
    const std::string_view cut = GbkPrefix(name, kEntryBytes - 1);
    std::array<char, kEntryBytes>& entry = entries_[index];
    // The cut name has at most 31 bytes, so clearing all 32 first leaves a NUL behind it.
    entry.fill('\0');
    std::memcpy(entry.data(), cut.data(), cut.size());
}
