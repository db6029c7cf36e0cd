// PackBuilder: lays out the bytes of a ".qvr" resource pack, for the tool that makes the default
// skin's packs and for tests. The header's usable and table counts both give the number of
// entries; unread header bytes and each entry's last 8 bytes are zero. Any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/NameKey.h"
#include "engine/core/PackFile.h"

class PackBuilder {
public:
    // Adds a resource found under keyName (base name + category extension) whose own file type has
    // typeHash. False, adding nothing, when an earlier name gave the same key; *clash then holds it.
    [[nodiscard]] bool Add(std::string_view keyName, std::uint32_t typeHash, std::vector<std::uint8_t> bytes,
                           std::string* clash = nullptr);
    // The whole pack; nothing when it would pass the 4 GiB that 32-bit offsets reach.
    std::optional<std::vector<std::uint8_t>> Build() const;
    std::size_t Count() const { return items_.size(); }

private:
    struct Item {
        std::string name;
        NameKey key;
        std::uint32_t typeHash = 0;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Item> items_;
};
