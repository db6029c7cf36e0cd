// The GBK texts of a source file: its string literals with hex-escaped bytes of 0x80 and above,
// each with the readable text beside it. Test thread.
#pragma once

#include <string>
#include <vector>

namespace treecheck {

// One literal as the compiler joins it (adjacent pieces, over several lines too).
struct GbkLiteral {
    std::size_t firstLine = 0; // 1-based
    std::size_t lastLine = 0;
    std::string bytes;    // the literal's bytes, escapes resolved
    std::string gbkText;  // the bytes read as GBK, in UTF-8; empty when they are not GBK
    std::string utf8Text; // the bytes themselves when they are UTF-8 beyond ASCII; else empty
    std::string comments; // the comments beside it: at the ends of its lines and of its statement's,
                          // and the comment lines just above and just below
};

// The literals of the lines whose hex-escaped bytes of 0x80 and above form GBK characters (or
// UTF-8 ones). Bytes that are neither (a file signature such as "\x89PNG", "\xFF\xD8\xFF") are
// data, not text, and left out.
std::vector<GbkLiteral> FindGbkLiterals(const std::vector<std::string>& lines);

// Why the literal's comment does not give its text: every run of its characters beyond ASCII must
// stand in the comments, as it is. Empty when it does.
std::string CommentFault(const GbkLiteral& literal);

} // namespace treecheck
