// FontFaceTable: the rich text box's font faces, at most 20 names of at most 31 bytes (GBK, cut on
// a character boundary). Elements point at its entries, so an entry's name is shared by every
// element made in it. Entries past the counted ones are scratch: a face looked up but not counted
// is copied into the first of them, and every element pointing there shows the name copied last.
// User-interface thread.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

class FontFaceTable {
public:
    static constexpr int kCapacity = 20;
    static constexpr std::size_t kEntryBytes = 32; // 31 bytes and the NUL

    // Copies the name into the entry after the counted ones and counts it. The new count, or 0
    // when the table is full (the name is refused).
    int Add(std::string_view name);
    // The first counted entry that holds the (cut) name; otherwise the entry after the counted
    // ones, which takes the name without being counted; null when the table is full.
    const char* FindOrAdd(std::string_view name);
    // Forgets the entries from n on as counted ones (their names stay as scratch); n is held
    // within [0, capacity].
    void SetCount(int n);
    int Count() const { return count_; }
    // The name of entry i; "" outside the table.
    const char* Entry(int i) const;

private:
    void Copy(int index, std::string_view name);

    std::array<std::array<char, kEntryBytes>, kCapacity> entries_{};
    int count_ = 0;
};
