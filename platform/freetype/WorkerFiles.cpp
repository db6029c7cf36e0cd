#include "platform/WorkerFiles.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct KeptFile {
    std::string path;                     // lexically normal
    const unsigned char* bytes = nullptr; // mapped, for the process's life (null for an empty file)
    std::size_t size = 0;
};

std::vector<KeptFile>& Kept()
{
    static std::vector<KeptFile> kept;
    return kept;
}

// The kept file of that name; null when none was kept.
const KeptFile* Find(const char* path)
{
    if (path == nullptr) {
        return nullptr;
    }
    const std::string name = std::filesystem::path(path).lexically_normal().string();
    for (const KeptFile& file : Kept()) {
        if (file.path == name) {
            return &file;
        }
    }
    return nullptr;
}

// Mapped rather than held open: the worker closes every descriptor beyond its three as it enters.
bool Keep(const std::filesystem::path& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    const bool regular = descriptor >= 0 && fstat(descriptor, &st) == 0 && S_ISREG(st.st_mode);
    void* mapped = regular && st.st_size > 0
                       ? mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_PRIVATE, descriptor, 0)
                       : nullptr;
    if (descriptor >= 0) {
        close(descriptor);
    }
    if (!regular || mapped == MAP_FAILED) {
        return false;
    }
    Kept().push_back({path.lexically_normal().string(), static_cast<const unsigned char*>(mapped),
                      static_cast<std::size_t>(st.st_size)});
    return true;
}

} // namespace

namespace platform {

std::size_t KeepFilesOpen(const std::vector<std::filesystem::path>& places, std::size_t most)
{
    for (const std::filesystem::path& place : places) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(place, ec)) {
            if (Kept().size() < most) {
                Keep(place);
            }
            continue;
        }
        for (auto it = std::filesystem::recursive_directory_iterator(
                 place, std::filesystem::directory_options::skip_permission_denied, ec);
             !ec && it != std::filesystem::recursive_directory_iterator() && Kept().size() < most; it.increment(ec)) {
            if (it->is_regular_file(ec)) {
                Keep(it->path());
            }
        }
    }
    return Kept().size();
}

} // namespace platform

// FreeType's faces by name, served from the kept files; any other name opened as FreeType opens it.
extern "C" FT_Error FT_New_Face(FT_Library library, const char* path, FT_Long index, FT_Face* face)
{
    if (const KeptFile* kept = Find(path)) {
        return FT_New_Memory_Face(library, kept->bytes, static_cast<FT_Long>(kept->size), index, face);
    }
    FT_Open_Args args{};
    args.flags = FT_OPEN_PATHNAME;
    args.pathname = const_cast<char*>(path);
    return FT_Open_Face(library, &args, index, face);
}

// The metrics FreeType attaches to a face (a Type 1 font's), by name, as its faces.
extern "C" FT_Error FT_Attach_File(FT_Face face, const char* path)
{
    FT_Open_Args args{};
    if (const KeptFile* kept = Find(path)) {
        args.flags = FT_OPEN_MEMORY;
        args.memory_base = kept->bytes;
        args.memory_size = static_cast<FT_Long>(kept->size);
    } else {
        args.flags = FT_OPEN_PATHNAME;
        args.pathname = const_cast<char*>(path);
    }
    return FT_Attach_Stream(face, &args);
}

// A file by name for reading, served from the kept files (libwmf's font maps); any other opened as
// the C library opens it.
extern "C" FILE* fopen(const char* path, const char* mode)
{
    if (const KeptFile* kept = Find(path);
        kept != nullptr && mode != nullptr && mode[0] == 'r' && std::strchr(mode, '+') == nullptr) {
        // An empty file still gives a stream, of nothing.
        static const char kNothing = 0;
        return fmemopen(const_cast<unsigned char*>(
                            kept->bytes != nullptr ? kept->bytes : reinterpret_cast<const unsigned char*>(&kNothing)),
                        kept->size, "r");
    }
    using Open = FILE* (*)(const char*, const char*);
    static const auto system = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
    return system != nullptr ? system(path, mode) : nullptr;
}
