#include "platform/FileTypes.h"

#include <cctype>
#include <fstream>
#include <system_error>

#include <unistd.h>

#include "platform/Gbk.h"
#include "platform/MarkupText.h"
#include "platform/Paths.h"

namespace platform {
namespace {

constexpr const char* kVendor = "mrvt-";
constexpr std::size_t kMaxExtension = 16;
constexpr std::size_t kMaxClassName = 64;

std::string Lower(std::string text)
{
    for (char& c : text) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

bool IsAsciiAlnum(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool IsValidExtension(const std::string& extension)
{
    if (extension.size() < 2 || extension.size() > kMaxExtension + 1 || extension[0] != '.') {
        return false;
    }
    for (std::size_t i = 1; i < extension.size(); ++i) {
        if (!IsAsciiAlnum(extension[i])) {
            return false;
        }
    }
    return true;
}

bool IsValidClassName(const std::string& name)
{
    if (name.empty() || name.size() > kMaxClassName) {
        return false;
    }
    for (const char c : name) {
        if (!IsAsciiAlnum(c) && c != '-' && c != '_') {
            return false;
        }
    }
    return true;
}

bool HasControlCharacter(const std::string& text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

// A value of type string or localestring: the backslash is the one character that needs its escape
// once control characters are kept out.
std::string EscapeDesktopString(const std::string& text)
{
    std::string out;
    for (const char c : text) {
        if (c == '\\') {
            out += "\\\\";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// One argument of an Exec line, quoted in whole; a literal '%' is doubled so that it is never read
// as a field code.
std::string QuoteExecArgument(const std::string& argument)
{
    std::string out = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            out.push_back('\\');
        } else if (c == '%') {
            out.push_back('%');
        }
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

bool Fail(std::string* error, const std::string& text)
{
    if (error != nullptr) {
        *error = text;
    }
    return false;
}

// The whole text in a file beside the target, then renamed over it, so a reader never sees half.
bool WriteWhole(const std::filesystem::path& target, const std::string& text, std::string* error)
{
    if (!EnsureFolder(target.parent_path())) {
        return Fail(error, "cannot make the folder " + target.parent_path().string());
    }
    std::filesystem::path temporary = target;
    temporary += ".tmp-" + std::to_string(getpid());
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out << text;
        out.close();
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            return Fail(error, "cannot write " + temporary.string());
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Fail(error, "cannot replace " + target.string() + ": " + ec.message());
    }
    return true;
}

std::string MimePackageText(const FileType& type)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           FileTypeMimeType(type) + "\">\n    <comment>" + EscapeXml(GbkToUtf8(type.description)) +
           "</comment>\n    <glob pattern=\"*" + Lower(type.extension) + "\"/>\n  </mime-type>\n</mime-info>\n";
}

std::string DesktopEntryText(const FileType& type)
{
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + EscapeDesktopString(GbkToUtf8(type.description)) + "\n";
    text += "Exec=" + DesktopExecValue(NativePath(type.program).string()) + "\n";
    if (!type.iconPath.empty()) {
        text += "Icon=" + EscapeDesktopString(NativePath(type.iconPath).string()) + "\n";
    }
    text += "MimeType=" + FileTypeMimeType(type) + ";\nNoDisplay=true\nTerminal=false\n";
    return text;
}

std::string CheckFields(const FileType& type)
{
    if (!IsValidExtension(type.extension)) {
        return "the extension \"" + type.extension + "\" is not a dot and 1-16 letters or digits";
    }
    if (!IsValidClassName(type.className)) {
        return "the class name \"" + type.className + "\" is not 1-64 letters, digits, '-' or '_'";
    }
    if (HasControlCharacter(type.description) || HasControlCharacter(type.iconPath)) {
        return "the description or the icon path holds a control character";
    }
    const std::string program = NativePath(type.program).string();
    if (program.empty() || program[0] != '/') {
        return "the opener \"" + program + "\" is not an absolute path";
    }
    // The desktop entry rules allow neither in the program's name or path.
    if (HasControlCharacter(program) || program.find('=') != std::string::npos) {
        return "the opener's path holds a control character or '='";
    }
    return {};
}

} // namespace

std::string FileTypeMimeType(const FileType& type)
{
    return "application/x-" + Lower(type.className);
}

std::filesystem::path FileTypeMimePackage(const FileType& type)
{
    return UserDataHome() / "mime" / "packages" / (kVendor + Lower(type.className) + ".xml");
}

std::filesystem::path FileTypeDesktopEntry(const FileType& type)
{
    return UserDataHome() / "applications" / (kVendor + Lower(type.className) + ".desktop");
}

std::string DesktopExecValue(const std::string& programUtf8)
{
    return EscapeDesktopString(QuoteExecArgument(programUtf8) + " %f");
}

bool RegisterFileType(const FileType& type, std::string* error)
{
    const std::string refused = CheckFields(type);
    if (!refused.empty()) {
        return Fail(error, refused);
    }
    return WriteWhole(FileTypeMimePackage(type), MimePackageText(type), error) &&
           WriteWhole(FileTypeDesktopEntry(type), DesktopEntryText(type), error);
}

} // namespace platform
