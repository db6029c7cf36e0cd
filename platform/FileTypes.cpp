#include "platform/FileTypes.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cctype>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

#include <unistd.h>

#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "platform/MarkupText.h"
#include "platform/Paths.h"
#include "platform/Process.h"

namespace platform {
namespace {

constexpr const char* kVendor = "mrvt-";
constexpr std::size_t kMaxExtension = 16;
constexpr std::size_t kMaxClassName = 64;
// How long a test waits for an updater; tests only, as the program's start never waits for one.
constexpr int kTestUpdaterWaitMs = 10000;
std::atomic<bool> gWaitForUpdaters{false};
// An icon file larger than this is not copied into the icon theme.
constexpr std::uintmax_t kMaxIconFileBytes = 1 << 20;
// The sizes of the icon theme's folders that an icon is looked up in without scaling.
constexpr std::array<std::uint32_t, 8> kThemeIconSizes = {16, 22, 24, 32, 48, 64, 128, 256};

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

// The file's bytes; none when it cannot be read or is larger than limit.
std::optional<std::string> ReadSmall(const std::filesystem::path& file, std::uintmax_t limit)
{
    std::error_code failed;
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (failed || size > limit) {
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() != size) {
        return std::nullopt;
    }
    return bytes;
}

// The whole text in a file beside the target, then renamed over it, so a reader never sees half. A
// target that holds the text already is left as it is: its time then still tells the desktop's
// databases that they know it.
bool WriteWhole(const std::filesystem::path& target, const std::string& text, std::string* error)
{
    if (ReadSmall(target, text.size()) == text) {
        return true;
    }
    if (!EnsureFolder(target.parent_path())) {
        return Fail(error, "cannot make the folder " + SystemPath(target.parent_path()));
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
            return Fail(error, "cannot write " + SystemPath(temporary));
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, target, ec);
    if (ec) {
        std::error_code ignored;
        std::filesystem::remove(temporary, ignored);
        return Fail(error, "cannot replace " + SystemPath(target) + ": " + ec.message());
    }
    return true;
}

// Where the text last written to a file of the user's data home is kept: the same path below the
// program's own data folder.
std::filesystem::path WrittenRecord(const std::filesystem::path& target)
{
    return UserDataFolder() / "registered" / target.lexically_relative(UserDataHome());
}

// The text into a file of the user's data home, unless the last registration wrote that same text
// there: the file is then the user's, who may have edited or removed it.
bool WriteRegistered(const std::filesystem::path& target, const std::string& text, std::string* error)
{
    const std::filesystem::path record = WrittenRecord(target);
    if (ReadSmall(record, text.size()) == text) {
        return true;
    }
    return WriteWhole(target, text, error) && WriteWhole(record, text, error);
}

std::string MimePackageText(const FileType& type)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
           "  <mime-type type=\"" +
           FileTypeMimeType(type) + "\">\n    <comment>" + EscapeXml(GbkToUtf8(type.description)) +
           "</comment>\n    <glob pattern=\"*" + Lower(type.extension) + "\"/>\n  </mime-type>\n</mime-info>\n";
}

bool IsFile(const std::filesystem::path& path)
{
    std::error_code failed;
    return !path.empty() && std::filesystem::is_regular_file(path, failed);
}

// The entry, with its Icon value (none when empty).
std::string DesktopEntryText(const FileType& type, const std::string& icon)
{
    std::string text = "[Desktop Entry]\nType=Application\n";
    text += "Name=" + EscapeDesktopString(GbkToUtf8(type.description)) + "\n";
    text += "Exec=" + DesktopExecValue(type.program.string()) + "\n";
    if (!icon.empty()) {
        text += "Icon=" + EscapeDesktopString(icon) + "\n";
    }
    text += "MimeType=" + FileTypeMimeType(type) + ";\nNoDisplay=true\nTerminal=false\n";
    return text;
}

// The icon file's path, when it is there: an icon that is not there would show as a broken picture.
std::string IconFileValue(const FileType& type)
{
    const std::filesystem::path icon = NativePath(type.iconPath);
    return !type.iconPath.empty() && IsFile(icon) ? icon.string() : std::string();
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
    const std::string program = type.program.string();
    if (program.empty() || program[0] != '/') {
        return "the opener \"" + program + "\" is not an absolute path";
    }
    // The desktop entry rules allow neither in the program's name or path.
    if (HasControlCharacter(program) || program.find('=') != std::string::npos) {
        return "the opener's path holds a control character or '='";
    }
    return {};
}

// The side of a square PNG picture of a theme size; none for any other file.
std::optional<std::uint32_t> ThemeIconSide(const std::string& png)
{
    // The signature, then the header chunk: its length, "IHDR", the width and the height.
    constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
    if (png.size() < 24 || png.compare(0, 8, kSignature, 8) != 0 || png.compare(12, 4, "IHDR") != 0) {
        return std::nullopt;
    }
    const auto* header = reinterpret_cast<const std::uint8_t*>(png.data());
    const std::uint32_t width = LoadBe32(header + 16);
    const std::uint32_t height = LoadBe32(header + 20);
    for (const std::uint32_t side : kThemeIconSizes) {
        if (width == side && height == side) {
            return side;
        }
    }
    return std::nullopt;
}

// The type's icon, when it is a square PNG of a theme size, in the user's icon theme under the name
// a desktop looks up for the MIME type's files.
bool PlaceThemeIcon(const FileType& type, std::string* error)
{
    if (type.iconPath.empty()) {
        return true;
    }
    const std::optional<std::string> png = ReadSmall(NativePath(type.iconPath), kMaxIconFileBytes);
    const std::optional<std::uint32_t> side = png ? ThemeIconSide(*png) : std::nullopt;
    if (!side) {
        return true;
    }
    return WriteRegistered(FileTypeThemeIcon(type, static_cast<int>(*side)), *png, error);
}

// The updater's path in the system's own folders (the standard search path the system gives, which
// holds no relative or empty element); none when it is not installed there.
std::optional<std::filesystem::path> SystemProgram(const char* name)
{
    std::string folders(confstr(_CS_PATH, nullptr, 0), '\0');
    if (folders.empty() || confstr(_CS_PATH, folders.data(), folders.size()) == 0) {
        folders = "/bin:/usr/bin";
    }
    folders.resize(folders.find('\0') == std::string::npos ? folders.size() : folders.find('\0'));
    std::size_t start = 0;
    while (start <= folders.size()) {
        const std::size_t end = std::min(folders.find(':', start), folders.size());
        const std::filesystem::path folder = folders.substr(start, end - start);
        const std::filesystem::path program = folder / name;
        if (folder.is_absolute() && IsFile(program) && access(program.c_str(), X_OK) == 0) {
            return program;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Starts one of the desktop's database updaters on a folder when the database is missing or older
// than the file written there, and goes on without waiting: the program's start is not held up by
// the desktop's chores. An updater that is not installed leaves the desktop as it was (the desktop
// then has no database there, or one that its next update brings up to date), and so does a file
// the user removed.
bool UpdateDatabase(const char* updater, const std::filesystem::path& folder, const char* database,
                    const std::filesystem::path& written, std::string* error)
{
    std::error_code failed;
    if (!std::filesystem::exists(written, failed)) {
        return true;
    }
    const auto writtenTime = std::filesystem::last_write_time(written, failed);
    if (failed) {
        return Fail(error, "cannot read the time of " + SystemPath(written));
    }
    const auto databaseTime = std::filesystem::last_write_time(folder / database, failed);
    if (!failed && databaseTime >= writtenTime) {
        return true;
    }
    const std::optional<std::filesystem::path> program = SystemProgram(updater);
    if (!program) {
        return true;
    }
    std::string why;
    const bool started = gWaitForUpdaters ? RunProgramFor(*program, {folder.string()}, kTestUpdaterWaitMs, &why)
                                          : StartProgram(*program, {folder.string()}, &why);
    return started || Fail(error, std::string(updater) + ": " + why);
}

// Where an install puts the type's files below its data folder.
std::filesystem::path InstalledMimePackage(const FileType& type, const std::filesystem::path& dataFolder)
{
    return dataFolder / "mime" / "packages" / FileTypeMimePackage(type).filename();
}

std::filesystem::path InstalledDesktopEntry(const FileType& type, const std::filesystem::path& dataFolder)
{
    return dataFolder / "applications" / FileTypeDesktopEntry(type).filename();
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

void WaitForDesktopUpdatersForTesting(bool wait)
{
    gWaitForUpdaters = wait;
}

std::filesystem::path FileTypeThemeIcon(const FileType& type, int size)
{
    std::string name = FileTypeMimeType(type);
    name[name.find('/')] = '-';
    const std::string folder = std::to_string(size) + "x" + std::to_string(size);
    return UserDataHome() / "icons" / "hicolor" / folder / "mimetypes" / (name + ".png");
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
    const std::filesystem::path package = FileTypeMimePackage(type);
    const std::filesystem::path entry = FileTypeDesktopEntry(type);
    if (!WriteRegistered(package, MimePackageText(type), error) ||
        !WriteRegistered(entry, DesktopEntryText(type, IconFileValue(type)), error) || !PlaceThemeIcon(type, error)) {
        return false;
    }
    return UpdateDatabase("update-mime-database", package.parent_path().parent_path(), "mime.cache", package, error) &&
           UpdateDatabase("update-desktop-database", entry.parent_path(), "mimeinfo.cache", entry, error);
}

bool FileTypeInstalledWith(const FileType& type, const std::filesystem::path& programFolder)
{
    std::filesystem::path folder = programFolder.lexically_normal();
    if (folder.filename().empty()) {
        folder = folder.parent_path();
    }
    if (folder.filename() != "mrvt" || folder.parent_path().filename() != "lib") {
        return false;
    }
    const std::filesystem::path data = folder.parent_path().parent_path() / "share";
    return IsFile(InstalledMimePackage(type, data)) && IsFile(InstalledDesktopEntry(type, data));
}

bool FileTypeInstallFiles(const FileType& type, const std::string& iconName, const std::filesystem::path& dataFolder,
                          std::string* error)
{
    std::string refused = CheckFields(type);
    if (refused.empty() && HasControlCharacter(iconName)) {
        refused = "the icon's name holds a control character";
    }
    if (!refused.empty()) {
        return Fail(error, refused);
    }
    return WriteWhole(InstalledMimePackage(type, dataFolder), MimePackageText(type), error) &&
           WriteWhole(InstalledDesktopEntry(type, dataFolder), DesktopEntryText(type, iconName), error);
}

} // namespace platform
