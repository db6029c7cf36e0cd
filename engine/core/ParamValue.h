// A text value with conversions, as the comma splitter makes them.
#pragma once

#include <cstdint>
#include <string>

class ParamValue {
public:
    static constexpr std::uint8_t kSplitKind = 5;

    ParamValue() = default;
    explicit ParamValue(std::string text, std::uint8_t kind = 0, std::uint8_t flag = 0)
        : text_(std::move(text)), kind_(kind), flag_(flag)
    {
    }

    const std::string& GetText() const { return text_; }
    int ToInt() const;
    // "TRUE" gives 1 and "FALSE" 0, exact case; anything else its ParseInt value.
    int ToBool() const;
    void Assign(const ParamValue& other) { *this = other; }
    void SetKind(std::uint8_t kind, std::uint8_t flag)
    {
        kind_ = kind;
        flag_ = flag;
    }
    std::uint8_t GetKind() const { return kind_; }
    std::uint8_t GetFlag() const { return flag_; }

private:
    std::string text_;
    std::uint8_t kind_ = 0;
    std::uint8_t flag_ = 0;
};
