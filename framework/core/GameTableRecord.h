// GameTableRecord: the table from the lobby's start-up record, 176 bytes; only its number and the
// two counts are read.
#pragma once

#include <cstddef>
#include <cstdint>

struct GameTableRecord {
    static constexpr std::size_t kBytes = 176;

    std::int32_t tableNumber = 0;
    std::uint8_t unused4[4] = {};
    std::int32_t seatedCount = 0; // seated player records
    std::int32_t lookOnCount = 0; // looker-on records
    std::uint8_t unused16[160] = {};

    static GameTableRecord Read(const std::uint8_t* p);
    void Write(std::uint8_t* p) const;
};
static_assert(sizeof(GameTableRecord) == GameTableRecord::kBytes);
static_assert(offsetof(GameTableRecord, seatedCount) == 8);
static_assert(offsetof(GameTableRecord, lookOnCount) == 12);
