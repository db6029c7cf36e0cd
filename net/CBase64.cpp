/*
 * Turns bytes into Base64 text and back. The public codec methods only adapt containers around two
 * shared routines: encoding walks the input three bytes at a time, decoding gathers four 6-bit
 * values at a time. The decode table belongs to the object and is filled on the first decode,
 * while encoding needs neither the table nor an earlier call. A failed decode leaves the output
 * empty.
 */
#include "net/CBase64.h"

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::uint8_t kInvalid = 255;
constexpr std::uint8_t kSkip = 254;
constexpr std::size_t kLineLength = 72;

} // namespace

// The order matters: every entry is marked invalid first, then the 64 alphabet characters get
// their values ('A' 0, '/' 63) and the four blanks their skip mark. Byte 0 ends up as 255, which
// Decode relies on to see that the table is built.
void CBase64::BuildTable()
{
    for (auto& entry : table_) {
        entry = kInvalid;
    }
    for (std::uint8_t i = 0; i < 64; ++i) {
        table_[static_cast<std::uint8_t>(kAlphabet[i])] = i;
    }
    for (char c : {'\t', '\n', '\r', ' '}) {
        table_[static_cast<std::uint8_t>(c)] = kSkip;
    }
}

int CBase64::DecodeText(const std::string& text, std::vector<std::uint8_t>& out)
{
    return Decode(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), out);
}

int CBase64::DecodeBytes(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out)
{
    return Decode(bytes.data(), bytes.size(), out);
}

int CBase64::EncodeText(const std::vector<std::uint8_t>& bytes, std::string& out)
{
    out = Encode(bytes.data(), bytes.size(), true);
    return 1;
}

int CBase64::EncodeBytes(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out)
{
    std::string text = Encode(bytes.data(), bytes.size(), false);
    out.assign(text.begin(), text.end());
    return 1;
}

int CBase64::Decode(const std::uint8_t* in, std::size_t n, std::vector<std::uint8_t>& out)
{
    // Byte 0 is marked invalid once the table is built, so a 0 there means it is not built yet.
    if (table_[0] == 0) {
        BuildTable();
    }
    out.clear();
    out.reserve(n / 4 * 3 + 3);
    std::uint8_t group[4] = {};
    std::size_t inGroup = 0;
    for (std::size_t i = 0; i < n; ++i) {
        std::uint8_t c = in[i];
        if (c == '=') {
            // Padding ends the decode; where it stands says how many bytes the group still gives.
            if (inGroup == 0) {
                out.clear();
                return 0;
            }
            if (inGroup == 1) {
                return 1;
            }
            // Two characters carry one byte and three carry two: "TQ==" gives 77, "TWE=" gives 77
            // and 97. Nothing after the first '=' is looked at.
            out.push_back(static_cast<std::uint8_t>((group[0] << 2) | (group[1] >> 4)));
            if (inGroup == 3) {
                out.push_back(static_cast<std::uint8_t>((group[1] << 4) | (group[2] >> 2)));
            }
            return 1;
        }
        std::uint8_t v = table_[c];
        if (v == kSkip) {
            continue;
        }
        if (v == kInvalid) {
            out.clear();
            return 0;
        }
        group[inGroup++] = v;
        if (inGroup == 4) {
            // Four 6-bit values make three bytes; the casts drop the bits shifted past the eighth.
            // "TWFu" is 19, 22, 5, 46 and gives 77, 97, 110.
            out.push_back(static_cast<std::uint8_t>((group[0] << 2) | (group[1] >> 4)));
            out.push_back(static_cast<std::uint8_t>((group[1] << 4) | (group[2] >> 2)));
            out.push_back(static_cast<std::uint8_t>((group[2] << 6) | group[3]));
            inGroup = 0;
        }
    }
    if (inGroup != 0) {
        out.clear();
        return 0;
    }
    return 1;
}

std::string CBase64::Encode(const std::uint8_t* in, std::size_t n, bool lineBreaks)
{
    std::string out;
    out.reserve((n + 2) / 3 * 4 + (n / 54 + 1) * 2);
    std::size_t lineUsed = 0;
    auto put = [&](char c) {
        // The break goes in front of the 73rd character, so the text never ends with one: 54 bytes
        // give 72 characters and no break, 55 bytes give a break and four more characters.
        if (lineBreaks && lineUsed == kLineLength) {
            out += "\r\n";
            lineUsed = 0;
        }
        out += c;
        ++lineUsed;
    };
    std::size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        std::uint32_t v = (static_cast<std::uint32_t>(in[i]) << 16) | (in[i + 1] << 8) | in[i + 2];
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    std::size_t rest = n - i;
    if (rest == 1) {
        // The absent bytes count as zero: a single 77 becomes 0x4D0000, whose top two values are
        // 19 and 16, so "TQ==".
        std::uint32_t v = static_cast<std::uint32_t>(in[i]) << 16;
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put('=');
        put('=');
    } else if (rest == 2) {
        std::uint32_t v = (static_cast<std::uint32_t>(in[i]) << 16) | (in[i + 1] << 8);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put('=');
    }
    return out;
}
