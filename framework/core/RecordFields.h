// Field access for the framework's fixed-size wire records: 32-bit little-endian integers and
// fixed text fields, read and written one by one at their offsets. The caller has checked that the
// record's bytes are there. Text fields are GBK and end at their first zero or at the field's end,
// whichever comes first, so a field without a terminator never reads past itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "platform/ByteOrder.h"

namespace recordfields {

inline std::int32_t GetInt(const std::uint8_t* p, std::size_t offset)
{
    return platform::LoadLe32Signed(p + offset);
}

inline void PutInt(std::uint8_t* p, std::size_t offset, std::int32_t value)
{
    platform::StoreLe32(p + offset, value);
}

// One field of a record: the member and its offset in the record's bytes. A record's fields are
// listed once, in a tuple that both directions walk, so reading and writing cannot disagree.
template <class Record, class Member> struct Field {
    Member Record::*member;
    std::size_t offset;
};

template <class Record, class Member> constexpr Field<Record, Member> At(Member Record::*member, std::size_t offset)
{
    return {member, offset};
}

template <class T>
concept ByteArray = std::is_array_v<T> &&
    (std::is_same_v<std::remove_all_extents_t<T>, char> || std::is_same_v<std::remove_all_extents_t<T>, std::uint8_t>);

inline void Load(std::int32_t& value, const std::uint8_t* p)
{
    value = platform::LoadLe32Signed(p);
}

template <std::size_t N> void Load(std::int32_t (&values)[N], const std::uint8_t* p)
{
    for (std::size_t i = 0; i < N; ++i) {
        values[i] = platform::LoadLe32Signed(p + 4 * i);
    }
}

// Texts and unused spans: the bytes as they are.
template <ByteArray T> void Load(T& bytes, const std::uint8_t* p)
{
    std::memcpy(bytes, p, sizeof(T));
}

inline void Store(std::int32_t value, std::uint8_t* p)
{
    platform::StoreLe32(p, value);
}

template <std::size_t N> void Store(const std::int32_t (&values)[N], std::uint8_t* p)
{
    for (std::size_t i = 0; i < N; ++i) {
        platform::StoreLe32(p + 4 * i, values[i]);
    }
}

template <ByteArray T> void Store(const T& bytes, std::uint8_t* p)
{
    std::memcpy(p, bytes, sizeof(T));
}

template <class Record, class... Fields>
void ReadFields(Record& record, const std::uint8_t* p, const std::tuple<Fields...>& fields)
{
    std::apply([&](const auto&... f) { (Load(record.*(f.member), p + f.offset), ...); }, fields);
}

template <class Record, class... Fields>
void WriteFields(const Record& record, std::uint8_t* p, const std::tuple<Fields...>& fields)
{
    std::apply([&](const auto&... f) { (Store(record.*(f.member), p + f.offset), ...); }, fields);
}

// The fields' sizes add up to the record's, so no byte is left out of either direction.
template <class Record, class... Fields> constexpr std::size_t FieldBytes(const std::tuple<Fields...>& fields)
{
    return std::apply([](const auto&... f) { return (sizeof(std::declval<Record&>().*(f.member)) + ...); }, fields);
}

// The text of a field: up to its first zero, at most its size.
inline std::string FieldText(const char* field, std::size_t size)
{
    std::size_t n = 0;
    while (n < size && field[n] != '\0') {
        ++n;
    }
    return std::string(field, n);
}

template <std::size_t N> std::string FieldText(const char (&field)[N])
{
    return FieldText(field, N);
}

// The length of text cut to at most limit bytes without splitting a GBK double-byte character.
inline std::size_t GbkCutLength(std::string_view text, std::size_t limit)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t step = static_cast<unsigned char>(text[i]) >= 0x81 && i + 1 < text.size() ? 2 : 1;
        if (i + step > limit) {
            break;
        }
        i += step;
    }
    return i;
}

// Stores text in the field: at most N - 1 bytes (cut on a character boundary), the rest zero.
template <std::size_t N> void SetFieldText(char (&field)[N], std::string_view text)
{
    const std::size_t n = GbkCutLength(text, N - 1);
    std::memcpy(field, text.data(), n);
    std::memset(field + n, 0, N - n);
}

// Stores at most limit bytes of text (limit < N), the rest of the field zero.
template <std::size_t N> void SetFieldText(char (&field)[N], std::string_view text, std::size_t limit)
{
    SetFieldText(field, text.substr(0, GbkCutLength(text, limit < N ? limit : N - 1)));
}

// Copies a text field into another: cut to fit with a terminator, the rest of it zero.
template <std::size_t To, std::size_t From> void CopyFieldText(char (&to)[To], const char (&from)[From])
{
    SetFieldText(to, FieldText(from));
}

} // namespace recordfields
