#include "platform/Paths.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Gbk.h"

namespace platform {
namespace {

constexpr const char* kProgramName = "mrvt";

std::mutex& ProgramFolderMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::filesystem::path& ProgramFolderOverride()
{
    static std::filesystem::path folder;
    return folder;
}

std::filesystem::path ExecutableFolder()
{
    const std::filesystem::path exe = ExecutablePath();
    if (exe.empty()) {
        std::error_code ec;
        return std::filesystem::current_path(ec);
    }
    return exe.parent_path();
}

std::string WithTrailingSlash(std::string folder)
{
    if (folder.empty() || folder.back() != '/') {
        folder.push_back('/');
    }
    return folder;
}

// $HOME, or the password database's home folder when HOME is unset or not absolute.
std::filesystem::path HomeFolder()
{
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return home;
    }
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* result = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result != nullptr &&
        result->pw_dir != nullptr) {
        return result->pw_dir;
    }
    return "/";
}

// The folder named by an XDG variable when it holds an absolute path (relative ones are ignored, as
// the XDG rules say), else the default below the home folder.
std::filesystem::path XdgBase(const char* variable, const char* homeDefault)
{
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return std::filesystem::path(value);
    }
    return HomeFolder() / homeDefault;
}

std::filesystem::path XdgFolder(const char* variable, const char* homeDefault)
{
    return XdgBase(variable, homeDefault) / kProgramName;
}

// True when path is a folder of this user that nobody else may enter. With followLink false a link
// does not count, even to such a folder.
bool IsPrivateFolder(const std::filesystem::path& path, bool followLink)
{
    struct stat st {};
    if ((followLink ? stat(path.c_str(), &st) : lstat(path.c_str(), &st)) != 0) {
        return false;
    }
    return S_ISDIR(st.st_mode) && st.st_uid == geteuid() && (st.st_mode & 077) == 0;
}

// The fallback runtime folders this process made, removed when it ends (by exit, not by a forked
// child that exits: that one did not make them).
struct MadeFolders {
    std::mutex mutex;
    pid_t owner = 0;
    std::vector<std::filesystem::path> folders;
    std::filesystem::path fallback; // the one in use, whether XDG_RUNTIME_DIR names it or not
};

MadeFolders& Made()
{
    static MadeFolders* made = new MadeFolders; // lives on through the exit handlers
    return *made;
}

void RemoveMadeFolders()
{
    MadeFolders& made = Made();
    std::lock_guard lock(made.mutex);
    if (made.owner != getpid()) {
        return;
    }
    for (const std::filesystem::path& folder : made.folders) {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }
    made.folders.clear();
}

// Without XDG_RUNTIME_DIR (a login over ssh, a container) the base-directory rules ask for a
// replacement with the same guarantees and a warning: a folder of the user's own in the temporary
// folder that only the user may enter. Its name is drawn afresh (mkdtemp), so that no other user
// can make it first; the process removes it when it ends. Published, the process names it in its
// own XDG_RUNTIME_DIR, so that the programs it starts (the lobby's client) meet there; a process
// that did not publish it at its start keeps it to itself, as the environment is not to be written
// once other threads may read it.
std::optional<std::filesystem::path> FallbackRuntimeBase(bool publish)
{
    MadeFolders& made = Made();
    std::lock_guard lock(made.mutex);
    // Another thread may have made one while this one waited.
    if (const char* value = std::getenv("XDG_RUNTIME_DIR"); value != nullptr && value[0] == '/') {
        return std::filesystem::path(value);
    }
    if (!made.fallback.empty() && IsPrivateFolder(made.fallback, false)) {
        if (publish && setenv("XDG_RUNTIME_DIR", made.fallback.c_str(), 1) != 0) {
            return std::nullopt;
        }
        return made.fallback;
    }
    const char* temp = std::getenv("TMPDIR");
    const std::filesystem::path top = temp != nullptr && temp[0] == '/' ? temp : "/tmp";
    std::string name = (top / "mrvt-runtime-XXXXXX").string();
    if (mkdtemp(name.data()) == nullptr) {
        return std::nullopt;
    }
    const std::filesystem::path base(name);
    if (!IsPrivateFolder(base, false) || (publish && setenv("XDG_RUNTIME_DIR", base.c_str(), 1) != 0)) {
        rmdir(base.c_str());
        return std::nullopt;
    }
    if (made.owner != getpid()) {
        made.owner = getpid();
        made.folders.clear();
        std::atexit(RemoveMadeFolders);
    }
    made.folders.push_back(base);
    made.fallback = base;
    std::fprintf(stderr, "%s: XDG_RUNTIME_DIR is not set; using the private folder %s instead\n", kProgramName,
                 base.c_str());
    return base;
}

// Whether XDG_RUNTIME_DIR names an absolute path.
bool RuntimeVariableSet()
{
    const char* value = std::getenv("XDG_RUNTIME_DIR");
    return value != nullptr && value[0] == '/';
}

// $XDG_RUNTIME_DIR when it names a private folder of this user (through a link or not), else the
// fallback when it is unset or not absolute; nothing when it names a folder that is not private.
std::optional<std::filesystem::path> RuntimeBase()
{
    if (!RuntimeVariableSet()) {
        return FallbackRuntimeBase(false);
    }
    const std::filesystem::path base(std::getenv("XDG_RUNTIME_DIR"));
    // The session may name its runtime folder through a link; what counts is the folder it reaches.
    if (!IsPrivateFolder(base, true)) {
        return std::nullopt;
    }
    return base;
}

} // namespace

std::filesystem::path NativePath(std::string_view systemPath)
{
    // Converting first keeps GBK trail bytes that equal '\\' inside their character; UTF-8 never
    // has a '\\' byte inside a multi-byte sequence.
    std::string path = GbkToUtf8(systemPath);
    for (char& c : path) {
        if (c == '\\') {
            c = '/';
        }
    }
    return std::filesystem::path(path);
}

std::string SystemPath(const std::filesystem::path& native)
{
    return Utf8ToGbk(native.string());
}

std::string ProgramFolder()
{
    std::lock_guard lock(ProgramFolderMutex());
    if (!ProgramFolderOverride().empty()) {
        return WithTrailingSlash(SystemPath(ProgramFolderOverride()));
    }
    static const std::string folder = WithTrailingSlash(SystemPath(ExecutableFolder()));
    return folder;
}

std::string ProgramFileName()
{
    const std::filesystem::path exe = ExecutablePath();
    return exe.empty() ? kProgramName : SystemPath(exe.filename());
}

std::filesystem::path ExecutablePath()
{
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe;
}

void SetProgramFolderForTesting(const std::filesystem::path& folder)
{
    std::lock_guard lock(ProgramFolderMutex());
    ProgramFolderOverride() = folder;
}

std::filesystem::path UserConfigFolder()
{
    return XdgFolder("XDG_CONFIG_HOME", ".config");
}

std::filesystem::path UserDataFolder()
{
    return XdgFolder("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path UserDataHome()
{
    return XdgBase("XDG_DATA_HOME", ".local/share");
}

std::filesystem::path UserCacheFolder()
{
    return XdgFolder("XDG_CACHE_HOME", ".cache");
}

std::filesystem::path UserStateFolder()
{
    return XdgFolder("XDG_STATE_HOME", ".local/state");
}

std::optional<std::filesystem::path> UserRuntimeFolder()
{
    const std::optional<std::filesystem::path> base = RuntimeBase();
    if (!base) {
        return std::nullopt;
    }
    const std::filesystem::path folder = *base / kProgramName;
    if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) {
        return std::nullopt;
    }
    // Checked after making it too: a folder or link someone else put there, or one left open, is not ours.
    if (!IsPrivateFolder(folder, false)) {
        return std::nullopt;
    }
    return folder;
}

bool PublishRuntimeFolder()
{
    return RuntimeVariableSet() || FallbackRuntimeBase(true).has_value();
}

bool EnsureFolder(const std::filesystem::path& folder)
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    return std::filesystem::is_directory(folder, ec);
}

} // namespace platform
