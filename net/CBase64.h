// CBase64: the Base64 codec of RFC 4648 with the standard alphabet and "=" padding, which the HTTP
// proxy's Basic authorization needs. Decoding skips tab, line feed, carriage return and space.
// Any thread; one object is not shared between threads while its table is being built.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CBase64 {
public:
    CBase64() = default;
    virtual ~CBase64() = default;
    CBase64(const CBase64&) = delete;
    CBase64& operator=(const CBase64&) = delete;

    // Fills the decode table: 255 marks an invalid character, 254 one to skip.
    virtual void BuildTable();
    // 1 on success; 0 on an invalid character or a group cut short, with the output emptied.
    [[nodiscard]] virtual int DecodeText(const std::string& text, std::vector<std::uint8_t>& out);
    [[nodiscard]] virtual int DecodeBytes(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out);
    // With a CR LF after every 72 encoded characters.
    virtual int EncodeText(const std::vector<std::uint8_t>& bytes, std::string& out);
    // Without line breaks.
    virtual int EncodeBytes(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out);

private:
    int Decode(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out);
    static std::string Encode(const std::uint8_t* in, std::size_t n, bool lineBreaks);

    std::uint8_t table_[256] = {};
};
