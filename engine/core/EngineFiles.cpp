/*
 * Works on GBK paths as byte strings and turns them into native paths just before a file call.
 * Splitting a path rests on one walker that steps over double-byte characters, so separators and
 * dots are found only where a single-byte character stands. The functions that open, test or
 * create by path reject empty and overlong ones before touching the disk. File system queries take
 * an error_code, so a failed query counts as "not there".
 */
#include "engine/core/EngineFiles.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <system_error>
#include <vector>

#include "engine/core/EngineLog.h"
#include "engine/core/EngineMessageBox.h"
#include "engine/core/EngineText.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/ReplaceFile.h"

namespace fs = std::filesystem;

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

// Calls visit(i) for the offset of each single-byte character, walking double-byte characters
// whole: a GBK trail byte may be 0x5C, the code of '\'.
template <class Visit> void ForEachSingleByte(std::string_view text, const Visit& visit)
{
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A lead byte at the very end has no trail byte to skip, so it is visited as a single
        // byte. Otherwise this step and the loop's own increment move on two bytes together.
        if (platform::IsGbkLeadByte(byte) && i + 1 < text.size()) {
            ++i;
            continue;
        }
        visit(i);
    }
}

// Offset just past the last separator.
std::size_t NameStart(std::string_view path)
{
    // Stays 0 when there is no separator, so the whole text is the name. For "D:\res\Button.PNG"
    // the separators are at 2 and 6, which gives 7.
    std::size_t start = 0;
    ForEachSingleByte(path, [&](std::size_t i) {
        if (IsSeparator(path[i])) {
            start = i + 1;
        }
    });
    return start;
}

// Offset of the extension's dot inside the file name, or npos.
std::size_t ExtStart(std::string_view name)
{
    // The last dot wins: "a.tar.gz" splits before ".gz". Callers pass the name without its
    // folders, so a dot in a folder name cannot count.
    std::size_t dot = std::string_view::npos;
    ForEachSingleByte(name, [&](std::size_t i) {
        if (name[i] == '.') {
            dot = i;
        }
    });
    return dot;
}

// '*' any run of bytes, '?' one byte.
bool WildcardMatch(std::string_view pattern, std::string_view name)
{
    std::size_t p = 0;
    std::size_t n = 0;
    // star is the latest '*' in the pattern and resume the name offset where its run currently
    // ends. Going back to the latest star is enough, since an earlier one need not take more once
    // its following part has matched.
    std::size_t star = std::string_view::npos;
    std::size_t resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string_view::npos) {
            // Lets the star take one more byte and tries the rest again. With "*.png" and
            // "a.b.png" the first dot matches but 'p' fails against 'b'; the retries then move on
            // to the second dot, where ".png" fits.
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    // The name is used up, so what is left of the pattern may only be stars, which match an empty
    // run.
    while (p < pattern.size() && pattern[p] == '*') {
        ++p;
    }
    return p == pattern.size();
}

} // namespace

std::string GetModuleDir()
{
    std::string folder = platform::ProgramFolder();
    if (folder.empty() || !IsSeparator(folder.back())) {
        folder += '/';
    }
    return folder;
}

std::string MakeModulePath(std::string_view name)
{
    std::string path = GetModuleDir();
    // Tested before appending, so an overlong path is never built; exactly kMaxPathBytes still
    // passes. Callers must check for the empty result, as ModuleFileExists does.
    if (path.size() + name.size() > kMaxPathBytes) {
        return std::string();
    }
    path += name;
    return path;
}

std::optional<std::string> ReadWholeFile(std::string_view path)
{
    if (path.empty() || path.size() > kMaxPathBytes) {
        return std::nullopt;
    }
    const std::string copy(path); // the caller's text is never changed
    const fs::path native = platform::NativePath(copy);
    std::error_code error;
    std::ifstream file;
    // A missing file, a folder and a failed query all leave the stream closed, so they share the
    // log line and the empty result below.
    if (fs::is_regular_file(native, error)) {
        file.open(native, std::ios::binary);
    }
    if (!file.is_open()) {
        WriteDailyLog("\xCE\xC4\xBC\xFE%.100s \xB4\xF2\xBF\xAA\xCA\xA7\xB0\xDC!", copy.c_str()); // 文件%s 打开失败!
        return std::nullopt;
    }
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // tellg gives -1 on failure; without this test the cast below would ask for an enormous
    // string.
    if (size < 0) {
        return std::nullopt;
    }
    file.seekg(0, std::ios::beg);
    std::string data(static_cast<std::size_t>(size), '\0');
    file.read(data.data(), size);
    // Fewer bytes than measured, as when the file shrinks in between, gives nothing rather than
    // text padded with NULs.
    if (file.gcount() != size) {
        return std::nullopt;
    }
    return data;
}

int WriteWholeFile(std::string_view path, const void* data, std::size_t length)
{
    // A null pointer is accepted only together with length 0, which writes an empty file.
    if (path.empty() || path.size() > kMaxPathBytes || (data == nullptr && length != 0)) {
        return 0;
    }
    // The new bytes are on the disk before the name points at them: a crash in between leaves the
    // old file, not an empty one.
    const fs::path target = platform::NativePath(std::string(path));
    if (!platform::ReplaceFile(target, std::string_view(static_cast<const char*>(data), length))) {
        return 0;
    }
    return length != 0 ? 1 : 0;
}

std::string GetFileExt(std::string_view path)
{
    const std::string_view name = path.substr(NameStart(path));
    const std::size_t dot = ExtStart(name);
    if (dot == std::string_view::npos) {
        return std::string();
    }
    std::string ext(name.substr(dot));
    LowerCaseAscii(ext);
    return ext;
}

std::string GetFileBaseName(std::string_view path)
{
    const std::string_view name = path.substr(NameStart(path));
    // Without a dot ExtStart gives npos, and substr then keeps the whole name.
    return std::string(name.substr(0, ExtStart(name)));
}

std::string GetFileNameWithExt(std::string_view path)
{
    // Joined from the two parts, so only the extension is lower-cased and the base name keeps its
    // case.
    return GetFileBaseName(path) + GetFileExt(path);
}

bool FileExists(std::string_view path)
{
    if (path.empty() || path.size() > kMaxPathBytes) {
        return false;
    }
    const std::size_t start = NameStart(path);
    const std::string_view name = path.substr(start);
    std::error_code error;
    // Searching raw bytes is enough here: '*' (0x2A) and '?' (0x3F) lie below the range of GBK
    // trail bytes, which starts at 0x40.
    if (name.find_first_of("*?") == std::string_view::npos) {
        return fs::exists(platform::NativePath(path), error);
    }
    const std::string_view folder = path.substr(0, start);
    // A bare pattern such as "*.txt" has no folder part and is looked up in the current directory.
    const fs::path native = folder.empty() ? fs::path(".") : platform::NativePath(folder);
    for (fs::directory_iterator it(native, error), end; !error && it != end; it.increment(error)) {
        if (WildcardMatch(name, platform::SystemPath(it->path().filename()))) {
            return true;
        }
    }
    return false;
}

bool ModuleFileExists(std::string_view name)
{
    const std::string path = MakeModulePath(name);
    return !path.empty() && FileExists(path);
}

int CreateDirectoryPath(std::string_view path, bool create)
{
    if (path.empty() || path.size() > kMaxPathBytes) {
        return 0;
    }
    std::string text(path);
    for (std::size_t at; (at = text.find("\\\\")) != std::string::npos;) {
        text.erase(at, 1);
    }
    // Levels end at each separator and at the end; the first level (a drive, or the root) is
    // taken as existing. '/' separates as well as '\': the program folder is written with '/'.
    std::vector<std::size_t> ends;
    ForEachSingleByte(text, [&](std::size_t i) {
        if (IsSeparator(text[i])) {
            ends.push_back(i);
        }
    });
    // A path that ends in a separator already has its last level listed; otherwise the end of the
    // text closes it. "D:\a\b" gives 2, 4 and 6.
    if (ends.empty() || ends.back() != text.size() - 1) {
        ends.push_back(text.size());
    }
    // Goes from the outer level inwards, because create_directory makes one level and needs its
    // parent. Starting at 1 skips "D:", so "D:\a" and then "D:\a\b" are handled.
    for (std::size_t k = 1; k < ends.size(); ++k) {
        const std::string prefix = text.substr(0, ends[k]);
        // Doubled '/' are not collapsed above, so "a//b" yields the prefix "a/", which names no
        // new level.
        if (prefix.empty() || IsSeparator(prefix.back())) {
            continue;
        }
        const fs::path native = platform::NativePath(prefix);
        std::error_code error;
        if (fs::is_directory(native, error)) {
            continue;
        }
        if (!create) {
            return 0;
        }
        // The second test accepts a folder that someone else made after the check above.
        if (!fs::create_directory(native, error) && !fs::is_directory(native, error)) {
            ShowEngineMessageBox("Build   Directory" + prefix + "   Fail!");
            return 0;
        }
    }
    return 1;
}

void ShowLastErrorBox(const char* what)
{
    // errno is read first, before later calls can overwrite it, and the text is converted because
    // message boxes take GBK.
    const std::string reason = platform::Utf8ToGbk(std::strerror(errno));
    char text[400];
    std::snprintf(
        text, sizeof text,
        "%s \xD3\xC9\xD3\xDA\xD2\xD4\xCF\xC2\xB4\xED\xCE\xF3\xB6\xF8\xCA\xA7\xB0\xDC: %s", // 由于以下错误而失败
        what == nullptr ? "" : what, reason.c_str());
    ShowEngineMessageBox(text, "\xB4\xED\xCE\xF3"); // 错误
}
