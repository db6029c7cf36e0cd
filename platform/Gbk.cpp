#include "platform/Gbk.h"

#include <cerrno>
#include <cstddef>

#include <iconv.h>

namespace platform {
namespace {

// One conversion descriptor per direction and thread: iconv descriptors keep shift state and must
// not be shared between threads, and opening one costs more than most conversions.
class Converter {
public:
    Converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (valid()) {
            iconv_close(cd_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool valid() const { return cd_ != reinterpret_cast<iconv_t>(-1); }

    // Converts as much of in as converts cleanly, appending to out. Returns the number of input bytes
    // consumed; fewer than in.size() means the byte at that position does not convert.
    std::size_t Convert(std::string_view in, std::string& out)
    {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        std::size_t srcLeft = in.size();
        char buffer[1024];
        while (srcLeft > 0) {
            char* dst = buffer;
            std::size_t dstLeft = sizeof buffer;
            const std::size_t rc = iconv(cd_, &src, &srcLeft, &dst, &dstLeft);
            out.append(buffer, static_cast<std::size_t>(dst - buffer));
            if (rc != static_cast<std::size_t>(-1)) {
                continue;
            }
            if (errno != E2BIG) {
                break;
            }
        }
        return in.size() - srcLeft;
    }

private:
    iconv_t cd_;
};

constexpr char kReplacementUtf8[] = "\xEF\xBF\xBD"; // U+FFFD

// Bytes of the UTF-8 character at the start of s (not empty), or of the longest start of one that
// breaks off: a broken sequence counts as one bad character, as Unicode advises. Overlong forms,
// surrogates and code points above U+10FFFF are not well-formed.
std::size_t Utf8CharacterLength(std::string_view s)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (b0 < 0x80) {
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        low = b0 == 0xE0 ? 0xA0 : 0x80;
        high = b0 == 0xED ? 0x9F : 0xBF;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        low = b0 == 0xF0 ? 0x90 : 0x80;
        high = b0 == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 1;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const bool fits = i < s.size() && byte(i) >= (i == 1 ? low : 0x80) && byte(i) <= (i == 1 ? high : 0xBF);
        if (!fits) {
            return i;
        }
    }
    return length;
}

} // namespace

std::string GbkToUtf8(std::string_view gbk)
{
    // glibc's GBK is code page 936 (0x80 is the euro sign); GB18030's four-byte forms are not GBK
    // and fail here like any other byte that is not GBK.
    thread_local Converter converter("UTF-8", "GBK");
    std::string out;
    out.reserve(gbk.size() * 3 / 2);
    while (!gbk.empty()) {
        const std::size_t done = converter.valid() ? converter.Convert(gbk, out) : 0;
        gbk.remove_prefix(done);
        if (gbk.empty()) {
            break;
        }
        if (static_cast<unsigned char>(gbk[0]) < 0x80) {
            // Only reached without a converter: ASCII still passes.
            out.push_back(gbk[0]);
            gbk.remove_prefix(1);
            continue;
        }
        // A lead byte with a trail byte is one (unassigned) character; anything else is one bad byte,
        // so an ASCII byte after a stray lead byte survives.
        const bool pair = gbk.size() >= 2 && IsGbkLeadByte(static_cast<unsigned char>(gbk[0])) &&
                          IsGbkTrailByte(static_cast<unsigned char>(gbk[1]));
        out += kReplacementUtf8;
        gbk.remove_prefix(pair ? 2 : 1);
    }
    return out;
}

std::string Utf8ToGbk(std::string_view utf8)
{
    thread_local Converter converter("GBK", "UTF-8");
    std::string out;
    out.reserve(utf8.size());
    while (!utf8.empty()) {
        const std::size_t done = converter.valid() ? converter.Convert(utf8, out) : 0;
        utf8.remove_prefix(done);
        if (utf8.empty()) {
            break;
        }
        if (static_cast<unsigned char>(utf8[0]) < 0x80) {
            out.push_back(utf8[0]);
            utf8.remove_prefix(1);
            continue;
        }
        // A character GBK cannot hold is one '?', and so is each broken piece of UTF-8.
        out.push_back('?');
        utf8.remove_prefix(Utf8CharacterLength(utf8));
    }
    return out;
}

} // namespace platform
