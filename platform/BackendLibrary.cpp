/*
 * Loads backend shared objects by name and hands out the function table each one answers.
 * BackendTable looks in a map kept for the life of the process and calls Open only for a name it
 * has not seen. Open builds the path from ExecutableFolder, then takes the object, its entry and
 * its table in turn, and stops at the first step that fails with the reason in Opened::error.
 */
#include "platform/BackendLibrary.h"

#include <filesystem>
#include <map>
#include <mutex>
#include <system_error>

#include <dlfcn.h>

#include "platform/Gbk.h"

namespace platform {

namespace {

struct Opened {
    const void* table = nullptr;
    std::string error;
};

Opened Open(const char* file, const char* entry)
{
    Opened opened;
    const std::filesystem::path folder = ExecutableFolder();
    if (folder.empty()) {
        opened.error = std::string(file) + " cannot be loaded: the program's own folder is not known";
        return opened;
    }
    // The path is absolute, so dlopen opens that very file and searches no library directories for
    // it.
    const std::string path = (folder / file).string();
    // Never closed: the objects made by its code (outputs, documents) live as long as the program.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = dlerror();
        // The system's reason names the file by its path.
        opened.error =
            std::string(file) + " cannot be loaded: " + (why != nullptr ? Utf8ToGbk(why) : "no reason given");
        return opened;
    }
    using Entry = const void* (*)();
    auto* function = reinterpret_cast<Entry>(dlsym(handle, entry));
    if (function == nullptr) {
        opened.error = std::string(file) + " has no entry " + entry;
        return opened;
    }
    opened.table = function();
    if (opened.table == nullptr) {
        opened.error = std::string(file) + " gave no table";
    }
    return opened;
}

} // namespace

std::filesystem::path ExecutableFolder()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec || !exe.is_absolute() ? std::filesystem::path() : exe.parent_path();
}

const void* BackendTable(const char* file, const char* entry, std::string* error)
{
    static std::mutex lock;
    static std::map<std::string, Opened> opened;
    // Held through Open as well, so two threads asking for one object at once load it once. An
    // entry function must not call BackendTable itself, since the mutex is not recursive.
    const std::lock_guard guard(lock);
    auto found = opened.find(file);
    if (found == opened.end()) {
        found = opened.emplace(file, Open(file, entry)).first;
    }
    if (found->second.table == nullptr && error != nullptr) {
        *error = found->second.error;
    }
    return found->second.table;
}

} // namespace platform
