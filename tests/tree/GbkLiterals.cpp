/*
 * Splits C++ source into strings, comments and code, then judges whether a string's bytes are text
 * and whether the comments near it repeat that text. A Lexer makes one pass and leaves string
 * pieces, groups of adjoining pieces and facts about each line; Run must be called before these
 * are read. FindGbkLiterals joins the bytes of each group, tries them as GBK and as UTF-8, and
 * collects the comments around them by line number. CommentFault works from that result alone.
 */
#include "tests/tree/GbkLiterals.h"

#include <cctype>
#include <cstdint>
#include <string_view>

#include "platform/Gbk.h"

namespace treecheck {

namespace {

// A string literal's bytes, each marked when an escape wrote it.
struct Piece {
    std::size_t firstLine = 0;
    std::size_t lastLine = 0;
    std::string bytes;
    // Holds one flag for each byte of bytes, at the same index, so the two must grow together.
    std::vector<bool> escaped;
};

// What the lexer keeps of each line.
struct LineFacts {
    std::string comment;      // the comment text on the line (after its code, or the whole line)
    bool commentOnly = false; // no code on the line, only a comment
    bool hasCode = false;
    bool endsStatement = false; // a ';' in the line's code
    char lastCode = '\0';       // the last character of the line's code
};

bool IsHex(char c)
{
    return std::isxdigit(static_cast<unsigned char>(c)) != 0;
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

int HexValue(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0'
                                                       : (std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
}

// A quote after a number's digits is a digit separator (1'000'000), not a character literal.
bool IsDigitSeparator(const std::string& text, std::size_t quote)
{
    // Walks back to the start of the token. From the second quote of 1'000'000 it reaches the 1,
    // so the quote is a separator; from the quote of L'a' it reaches the L, so a character literal
    // begins.
    std::size_t start = quote;
    while (start > 0 && (IsIdentifierChar(text[start - 1]) || text[start - 1] == '\'')) {
        --start;
    }
    return start < quote && std::isdigit(static_cast<unsigned char>(text[start])) != 0;
}

class Lexer {
public:
    // Lines count from 1, and line_ stands one past the last line once the final newline is read;
    // the two extra entries keep both ends in range.
    explicit Lexer(const std::vector<std::string>& lines) : facts_(lines.size() + 2)
    {
        for (const std::string& line : lines) {
            text_ += line;
            // Every line gets its newline, the last one too, so LineComment always finds an end.
            text_ += '\n';
        }
    }

    void Run()
    {
        while (at_ < text_.size()) {
            const char c = text_[at_];
            if (c == '\n') {
                NewLine();
            } else if (c == '/' && Next() == '/') {
                LineComment();
            } else if (c == '/' && Next() == '*') {
                BlockComment();
            } else if (c == '"') {
                StringLiteral();
            } else if (c == '\'' && !IsDigitSeparator(text_, at_)) {
                CharLiteral();
            } else {
                Code(c);
            }
        }
    }

    const std::vector<Piece>& Pieces() const { return pieces_; }
    const std::vector<LineFacts>& Facts() const { return facts_; }
    // The pieces that the compiler joins: nothing but blanks and comments between them.
    const std::vector<std::vector<std::size_t>>& Groups() const { return groups_; }

private:
    char Next() const { return at_ + 1 < text_.size() ? text_[at_ + 1] : '\0'; }

    LineFacts& Facts(std::size_t line) { return facts_[line]; }

    void NewLine()
    {
        LineFacts& facts = Facts(line_);
        // A blank line has neither code nor comment and stays false, which ends a block of comment
        // lines in CommentsBeside.
        facts.commentOnly = !facts.hasCode && !facts.comment.empty();
        ++line_;
        ++at_;
    }

    void Code(char c)
    {
        // Blanks leave joinable_ alone, so pieces on separate lines still join; any other
        // character, such as a comma, parts them.
        if (!std::isspace(static_cast<unsigned char>(c))) {
            Facts(line_).hasCode = true;
            Facts(line_).lastCode = c;
            joinable_ = false;
        }
        if (c == ';') {
            Facts(line_).endsStatement = true;
        }
        ++at_;
    }

    void LineComment()
    {
        const std::size_t end = text_.find('\n', at_);
        // The added blank keeps the texts of two comments on one line from running together. The
        // newline is left for Run, which closes the line through NewLine.
        Facts(line_).comment += text_.substr(at_ + 2, end - at_ - 2) + " ";
        at_ = end;
    }

    void BlockComment()
    {
        at_ += 2;
        while (at_ < text_.size() && !(text_[at_] == '*' && Next() == '/')) {
            if (text_[at_] == '\n') {
                // The comment's text is stored under the line it stands on, so a block over
                // several lines counts as several comment lines.
                NewLine();
                continue;
            }
            Facts(line_).comment += text_[at_];
            ++at_;
        }
        at_ += 2;
    }

    void CharLiteral()
    {
        Facts(line_).hasCode = true;
        Facts(line_).lastCode = '\'';
        joinable_ = false;
        ++at_;
        while (at_ < text_.size() && text_[at_] != '\'' && text_[at_] != '\n') {
            // A backslash takes the next character with it, so '\'' doesn't end at its middle
            // quote.
            at_ += text_[at_] == '\\' ? 2 : 1;
        }
        ++at_;
    }

    // R"delim( ... )delim": no escapes inside, and never GBK bytes written as escapes.
    bool RawStringLiteral()
    {
        // The R has already gone through Code as an ordinary character, so it is looked for just
        // behind the quote.
        if (at_ == 0 || text_[at_ - 1] != 'R') {
            return false;
        }
        const std::size_t open = text_.find('(', at_);
        // For R"x(a)x" the closing mark is )x", built from what stands between the quote and the
        // parenthesis.
        const std::string close = ")" + text_.substr(at_ + 1, open - at_ - 1) + "\"";
        const std::size_t end = text_.find(close, open);
        for (std::size_t i = at_; i < end && i < text_.size(); ++i) {
            if (text_[i] == '\n') {
                ++line_;
            }
        }
        at_ = end == std::string::npos ? text_.size() : end + close.size();
        // A raw string leaves no piece, and the next string must not join the group before it.
        joinable_ = false;
        return true;
    }

    void StringLiteral()
    {
        Facts(line_).hasCode = true;
        Facts(line_).lastCode = '"';
        if (RawStringLiteral()) {
            return;
        }
        Piece piece;
        piece.firstLine = line_;
        ++at_;
        while (at_ < text_.size() && text_[at_] != '"' && text_[at_] != '\n') {
            if (text_[at_] != '\\') {
                piece.bytes += text_[at_++];
                piece.escaped.push_back(false);
                continue;
            }
            Escape(piece);
        }
        ++at_;
        piece.lastLine = line_;
        // Groups hold indexes into pieces_, so the index is taken before the piece is pushed. Two
        // adjoining strings at the start of a file give one group {0, 1}; with a comma between
        // them they give {0} and {1}.
        if (joinable_ && !groups_.empty()) {
            groups_.back().push_back(pieces_.size());
        } else {
            groups_.push_back({pieces_.size()});
        }
        pieces_.push_back(std::move(piece));
        joinable_ = true;
    }

    void Escape(Piece& piece)
    {
        const char kind = Next();
        at_ += 2;
        if (kind == 'x') {
            unsigned value = 0;
            // A hex escape runs on for as long as hex digits follow, as in C++, and the low byte
            // is kept.
            while (at_ < text_.size() && IsHex(text_[at_])) {
                value = (value << 4) | static_cast<unsigned>(HexValue(text_[at_++]));
            }
            piece.bytes += static_cast<char>(value & 0xFF);
            piece.escaped.push_back(true);
            return;
        }
        if (kind >= '0' && kind <= '7') {
            unsigned value = static_cast<unsigned>(kind - '0');
            // An octal escape has three digits at most: \101 gives 1, then 8, then 65, the letter
            // A.
            for (int digits = 1; digits < 3 && at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '7'; ++digits) {
                value = value * 8 + static_cast<unsigned>(text_[at_++] - '0');
            }
            piece.bytes += static_cast<char>(value & 0xFF);
            piece.escaped.push_back(true);
            return;
        }
        static const std::string kFrom = "nrtabfv";
        static const std::string kTo = "\n\r\t\a\b\f\v";
        const std::size_t simple = kFrom.find(kind);
        // The two strings pair up by position; a kind not listed, such as a quote or a backslash,
        // stands for itself. The byte counts as unescaped, so AsGbk won't take it as half of a
        // pair.
        piece.bytes += simple == std::string::npos ? kind : kTo[simple];
        piece.escaped.push_back(false);
    }

    std::string text_;
    std::size_t at_ = 0;
    std::size_t line_ = 1;
    bool joinable_ = false;
    std::vector<LineFacts> facts_;
    std::vector<Piece> pieces_;
    std::vector<std::vector<std::size_t>> groups_;
};

// The bytes read as GBK when every byte of 0x80 and above is half of an escaped GBK pair.
std::string AsGbk(const std::string& bytes, const std::vector<bool>& escaped)
{
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            continue;
        }
        // Both halves must be escaped. CB A2 D0 C2 passes as two pairs, while a high byte typed
        // directly, or one followed by a plain letter, refuses the whole literal.
        if (i + 1 >= bytes.size() || !escaped[i] || !escaped[i + 1] || !platform::IsGbkLeadByte(b) ||
            !platform::IsGbkTrailByte(static_cast<unsigned char>(bytes[i + 1]))) {
            return {};
        }
        ++i;
    }
    const std::string text = platform::GbkToUtf8(bytes);
    // Bytes in the lead and trail ranges may still form no character, so a result with U+FFFD in
    // it is refused too.
    return text.find("\xEF\xBF\xBD") == std::string::npos ? text : std::string();
}

// The bytes when they are well-formed UTF-8 with some character beyond ASCII.
std::string AsUtf8(const std::string& bytes)
{
    bool beyondAscii = false;
    for (std::size_t i = 0; i < bytes.size();) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // The lead byte's high bits give the length; 0 marks a byte that can't begin a character.
        const std::size_t length = b < 0x80             ? 1
                                   : (b & 0xE0) == 0xC0 ? 2
                                   : (b & 0xF0) == 0xE0 ? 3
                                   : (b & 0xF8) == 0xF0 ? 4
                                                        : 0;
        if (length == 0 || i + length > bytes.size()) {
            return {};
        }
        // The lead byte's payload comes first, then six bits from each following byte: E4 BD A0
        // gives 0x4, 0x13D, then 0x4F60.
        std::uint32_t code = length == 1 ? b : length == 2 ? (b & 0x1F) : length == 3 ? (b & 0x0F) : (b & 0x07);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80) {
                return {};
            }
            code = (code << 6) | (next & 0x3F);
        }
        constexpr std::uint32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        // Refuses a character written longer than it needs (C0 80 gives 0, below the 0x80 that two
        // bytes require), surrogates, and values past the end of Unicode.
        if (code < kLeast[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return {};
        }
        beyondAscii = beyondAscii || length > 1;
        i += length;
    }
    return beyondAscii ? bytes : std::string();
}

// Characters typed directly are readable as they stand, so only escaped high bytes make a literal
// worth checking.
bool HasHighEscape(const Piece& piece)
{
    for (std::size_t i = 0; i < piece.bytes.size(); ++i) {
        if (piece.escaped[i] && static_cast<unsigned char>(piece.bytes[i]) >= 0x80) {
            return true;
        }
    }
    return false;
}

std::string CommentsBeside(const std::vector<LineFacts>& facts, std::size_t first, std::size_t last)
{
    // The statement's first lines before the literal ("constexpr char kText[] =", "return Call(",
    // "const Case cases[] = {").
    std::size_t start = first;
    // Goes back three lines at most and stops below a line that ends a statement or block, or has
    // no code. For a list, this leads from its entries to the line that declares it, whose comment
    // may cover them all.
    while (start > 1 && first - start < 3 && facts[start - 1].hasCode &&
           std::string_view(";}").find(facts[start - 1].lastCode) == std::string_view::npos) {
        --start;
    }
    std::string comments;
    for (std::size_t line = start, above = 0; line > 1 && facts[line - 1].commentOnly && above < 4; --line, ++above) {
        // The walk goes upwards, so each line is put in front to keep the comments in reading
        // order.
        comments = facts[line - 1].comment + " " + comments;
    }
    for (std::size_t line = start; line <= last; ++line) {
        comments += facts[line].comment + " ";
    }
    // The rest of the statement, until its ';' (a few lines at most).
    std::size_t end = last;
    // Also stops at a line without code, so the comment lines below are left to the next loop.
    while (!facts[end].endsStatement && end + 1 < facts.size() && end < last + 3 && facts[end + 1].hasCode) {
        ++end;
        comments += facts[end].comment + " ";
    }
    for (std::size_t line = end + 1, below = 0; line < facts.size() && facts[line].commentOnly && below < 2;
         ++line, ++below) {
        comments += facts[line].comment + " ";
    }
    return comments;
}

// The runs of characters beyond ASCII, split at blanks (the ideographic space among them) and at
// U+FFFD.
std::vector<std::string> RunsBeyondAscii(const std::string& utf8)
{
    std::vector<std::string> runs;
    std::string run;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        // The length is read from the lead byte alone, so the input must already be well-formed
        // UTF-8.
        const std::size_t length = b < 0x80 ? 1 : (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : 4;
        const std::string character = utf8.substr(i, length);
        i += length;
        // The replacement character stands for bytes that are no text; a comment need not carry it.
        if (length == 1 || character == "\xE3\x80\x80" || character == "\xEF\xBF\xBD") {
            if (!run.empty()) {
                runs.push_back(run);
            }
            run.clear();
            continue;
        }
        run += character;
    }
    if (!run.empty()) {
        runs.push_back(run);
    }
    return runs;
}

// The first run of text that the comments do not hold; empty when they hold them all.
std::string MissingRun(const std::string& text, const std::string& comments)
{
    for (const std::string& run : RunsBeyondAscii(text)) {
        // A run must appear unbroken: 比赛 isn't found in a comment that says 比 赛.
        if (comments.find(run) == std::string::npos) {
            return run;
        }
    }
    return {};
}

} // namespace

std::vector<GbkLiteral> FindGbkLiterals(const std::vector<std::string>& lines)
{
    Lexer lexer(lines);
    lexer.Run();
    std::vector<GbkLiteral> literals;
    for (const std::vector<std::size_t>& group : lexer.Groups()) {
        GbkLiteral literal;
        std::vector<bool> escaped;
        bool high = false;
        for (std::size_t index : group) {
            const Piece& piece = lexer.Pieces()[index];
            high = high || HasHighEscape(piece);
            literal.bytes += piece.bytes;
            escaped.insert(escaped.end(), piece.escaped.begin(), piece.escaped.end());
        }
        if (!high) {
            continue;
        }
        literal.firstLine = lexer.Pieces()[group.front()].firstLine;
        literal.lastLine = lexer.Pieces()[group.back()].lastLine;
        // Some bytes read as both GBK and UTF-8; both readings are kept, and CommentFault accepts
        // a comment that gives either.
        literal.gbkText = AsGbk(literal.bytes, escaped);
        literal.utf8Text = AsUtf8(literal.bytes);
        if (literal.gbkText.empty() && literal.utf8Text.empty()) {
            continue;
        }
        literal.comments = CommentsBeside(lexer.Facts(), literal.firstLine, literal.lastLine);
        literals.push_back(std::move(literal));
    }
    return literals;
}

std::string CommentFault(const GbkLiteral& literal)
{
    // The "-" marks a reading that doesn't exist. An empty string would mean that nothing is
    // missing, and the literal would pass.
    const std::string missingGbk = literal.gbkText.empty() ? "-" : MissingRun(literal.gbkText, literal.comments);
    const std::string missingUtf8 = literal.utf8Text.empty() ? "-" : MissingRun(literal.utf8Text, literal.comments);
    if (missingGbk.empty() || missingUtf8.empty()) {
        return {};
    }
    const std::string& text = literal.gbkText.empty() ? literal.utf8Text : literal.gbkText;
    const std::string& missing = literal.gbkText.empty() ? missingUtf8 : missingGbk;
    return "\"" + text + "\": \"" + missing + "\" is not in the comment beside it" +
           (literal.comments.find_first_not_of(' ') == std::string::npos ? " (none)" : ": //" + literal.comments);
}

} // namespace treecheck
