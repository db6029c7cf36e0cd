/*
 * Keeps a map from name keys to resources and loads their bytes on demand. Registration builds an
 * entry and passes it to Insert: loose files and single blocks replace an entry with the same key,
 * pack entries give way to it. GetEntry and GetData go through LoadData, which tries cached bytes,
 * then the shared pack stream, then the loose file. Whether an entry has a pack, a path or neither
 * decides how it is read and whether ReleaseData may drop its bytes. Entries point at handles in
 * packs_ without owning them, so the handles must outlive them.
 */
#include "engine/core/ResourceModule.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/EngineFiles.h"
#include "engine/core/EngineLog.h"
#include "engine/core/MemoryPackFile.h"
#include "engine/core/PackFile.h"
#include "engine/core/ResourceCategories.h"
#include "platform/Paths.h"

namespace {

// "资源包%s加载失败!"
constexpr const char* kPackFailedFormat = "\xD7\xCA\xD4\xB4\xB0\xFC%s\xBC\xD3\xD4\xD8\xCA\xA7\xB0\xDC!";
// "资源包%x加载失败!"
constexpr const char* kBlockFailedFormat = "\xD7\xCA\xD4\xB4\xB0\xFC%x\xBC\xD3\xD4\xD8\xCA\xA7\xB0\xDC!";

// The largest resource the registry reads: its cached block is length + 1 bytes with a u32 length.
constexpr std::uint64_t kMaxResourceBytes = 0xFFFFFFFEull;

// The extra 0 lets text resources be read as C strings. With length 0 the block is just that byte,
// and bytes may be null because memcpy is skipped.
std::unique_ptr<std::uint8_t[]> TerminatedCopy(const std::uint8_t* bytes, std::uint32_t length)
{
    auto block = std::make_unique<std::uint8_t[]>(std::size_t{length} + 1);
    if (length > 0) {
        std::memcpy(block.get(), bytes, length);
    }
    block[length] = 0;
    return block;
}

// The registry entry of a pack's table entry; the caller adds where its bytes are.
ResourceEntry PackedEntry(const PackEntry& e)
{
    ResourceEntry entry;
    entry.key = e.key;
    entry.typeHash = e.typeHash;
    entry.categoryHash = CategoryOfType(e.typeHash);
    entry.kind = kResourceRegistered | kResourcePacked;
    entry.offset = e.offset;
    entry.length = e.length;
    return entry;
}

// Opening is the only real test of access; the probe closes again on return.
bool IsReadableFile(const std::filesystem::path& native)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) {
        return false;
    }
    std::ifstream probe(native, std::ios::binary);
    return static_cast<bool>(probe);
}

// The key uses the category, typeHash the file's own type: for "logo.png" the key name is
// "logo.imge" while typeHash is that of ".png". So "logo.png" and "logo.jpg" share one key.
NameKey KeyOfPath(std::string_view path, const char* name, std::uint32_t& typeHash)
{
    const std::string extension = GetFileExt(path);
    const std::string base = name != nullptr ? std::string(name) : GetFileBaseName(path);
    typeHash = TypeHash(extension);
    return MakeNameKey(ResourceKeyName(base, extension));
}

bool ReadRange(std::ifstream& in, std::uint64_t offset, std::uint8_t* out, std::uint32_t length)
{
    // A pack's stream is shared by its entries; a short read leaves its fail bit set, and without
    // this clear every later seek on it would fail too.
    in.clear();
    if (!in.seekg(static_cast<std::streamoff>(offset))) {
        return false;
    }
    in.read(reinterpret_cast<char*>(out), length);
    return static_cast<std::uint64_t>(in.gcount()) == length;
}

} // namespace

ResourceModule::~ResourceModule() = default;

bool ResourceModule::Init()
{
    return true;
}

void ResourceModule::Release()
{
    // Pack entries point at the pack handles: they go first.
    registry_.clear();
    packs_.clear();
}

int ResourceModule::OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra)
{
    const char* text = ModuleParamAs<const char>(param);
    switch (message) {
    case kResourceRegisterFile:
        if (text != nullptr) {
            RegisterFile(text);
        }
        return 0;
    case kResourceRegisterFolder:
        return text != nullptr ? RegisterFolder(text) : 0;
    case kResourceLoadPackFile:
        return text != nullptr ? LoadPackFile(text) : 0;
    // A negative extra would turn into a huge size_t, so it is passed on as length 0.
    case kResourceLoadPackMemory:
        return LoadPackMemory(ModuleParamAs<const std::uint8_t>(param),
                              extra < 0 ? 0 : static_cast<std::size_t>(extra));
    default:
        return kModuleOk;
    }
}

// Without replace the first entry for a key wins, so files registered before a pack override the
// pack's. With it, the old entry and its cached bytes go, and pointers handed out for them become
// invalid.
void ResourceModule::Insert(ResourceEntry entry, bool replace)
{
    auto it = registry_.find(entry.key);
    if (it != registry_.end()) {
        if (!replace) {
            return;
        }
        RemoveEntry(entry.key);
    }
    const NameKey key = entry.key;
    registry_.emplace(key, std::move(entry));
}

NameKey ResourceModule::RegisterFile(std::string_view path, const char* name)
{
    if (!IsReadableFile(platform::NativePath(path))) {
        return NameKey{};
    }
    ResourceEntry entry;
    entry.key = KeyOfPath(path, name, entry.typeHash);
    entry.categoryHash = CategoryOfType(entry.typeHash);
    // The path is all that LoadData needs later; length and data stay empty until then.
    entry.path = std::string(path);
    entry.kind = kResourceRegistered | kResourceLoose;
    const NameKey key = entry.key;
    Insert(std::move(entry), true);
    return key;
}

// Here path supplies only the key and type. The entry's own path stays empty, which tells LoadData
// and ReleaseData that there is no file to read again. Null data is accepted only with length 0.
NameKey ResourceModule::RegisterMemory(std::string_view path, const void* data, std::uint32_t length)
{
    if (data == nullptr && length > 0) {
        return NameKey{};
    }
    ResourceEntry entry;
    entry.key = KeyOfPath(path, nullptr, entry.typeHash);
    entry.categoryHash = CategoryOfType(entry.typeHash);
    entry.kind = kResourceRegistered | kResourceLoose;
    entry.length = length;
    entry.data = TerminatedCopy(static_cast<const std::uint8_t*>(data), length);
    const NameKey key = entry.key;
    Insert(std::move(entry), true);
    return key;
}

int ResourceModule::RegisterFolder(std::string_view folder)
{
    std::string prefix(folder);
    // File names are appended directly to prefix, so "skin" must become "skin\" to give
    // "skin\logo.png".
    if (prefix.empty() || (prefix.back() != '\\' && prefix.back() != '/')) {
        prefix += '\\';
    }
    std::error_code ec;
    std::filesystem::directory_iterator it(platform::NativePath(prefix), ec);
    if (ec) {
        return 0;
    }
    int count = 0;
    // With ec, increment reports a failure instead of throwing; the walk then ends and the files
    // registered so far stay.
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) {
            break;
        }
        std::error_code typeError;
        if (!it->is_regular_file(typeError)) {
            continue;
        }
        RegisterFile(prefix + platform::SystemPath(it->path().filename()));
        ++count;
    }
    return count;
}

void ResourceModule::ReportPackFailure(const std::string& what, const std::string& why)
{
    // Passed as an argument, not as the format, because a path in the text may contain a percent
    // sign.
    WriteDailyLog("%s", what.c_str());
    WriteDailyLog("resource pack refused: %s", why.c_str());
    // The posted message gets its own copy of the text, with FreeModuleText passed along to
    // release it. Without a core the log lines are the only report.
    if (GetCore() != nullptr) {
        PostModuleMessage(ErrorSinkId, kNoticeModuleFault, NewModuleText(what.c_str()), 0, FreeModuleText);
    }
}

int ResourceModule::LoadPackFile(std::string_view path)
{
    // This reader closes its file once it has the table. The table drives the loop below; the
    // resource bytes are read later through the handle's own stream.
    PackFile pack(path);
    auto fail = [&](const std::string& why) {
        // The path as the user finds it on disk, not in the backslashes the program writes.
        const std::string shown = platform::SystemPath(platform::NativePath(path));
        char text[64 + kMaxPathBytes];
        std::snprintf(text, sizeof text, kPackFailedFormat, shown.c_str());
        ReportPackFailure(text, why);
        return 0;
    };
    // Both failure exits come before packs_ and registry_ change, so a refused pack registers
    // nothing.
    if (!pack.IsOpen()) {
        return fail(pack.Error());
    }
    auto handle = std::make_unique<ResourcePackHandle>();
    handle->path = pack.Path();
    handle->size = pack.PackSize();
    handle->stream.open(platform::NativePath(handle->path), std::ios::binary);
    if (!handle->stream) {
        return fail("cannot be opened a second time");
    }
    // The handle lives on the heap, so this pointer stays valid when packs_ grows and moves its
    // unique_ptrs.
    ResourcePackHandle* shared = handle.get();
    packs_.push_back(std::move(handle));

    int count = 0;
    for (std::uint32_t i = 0; i < pack.EntryCount(); ++i) {
        const PackEntry& e = pack.EntryAt(i);
        // Counted before the checks, so skipped entries and those whose key is already taken are
        // included in the answer.
        ++count;
        if (!pack.EntryInBounds(e)) {
            WriteDailyLog("resource pack %s: entry %u (offset %u, length %u) lies outside its %llu bytes",
                          shared->path.c_str(), i, e.offset, e.length, static_cast<unsigned long long>(shared->size));
            continue;
        }
        ResourceEntry entry = PackedEntry(e);
        entry.pack = shared;
        Insert(std::move(entry), false);
    }
    return count;
}

int ResourceModule::LoadPackMemory(const std::uint8_t* block, std::size_t length)
{
    MemoryPackFile pack(block, length);
    if (!pack.IsOpen()) {
        char text[96];
        // The %x conversion takes an unsigned int, so a 64-bit address is cut to its low 32 bits.
        std::snprintf(text, sizeof text, kBlockFailedFormat,
                      static_cast<unsigned>(reinterpret_cast<std::uintptr_t>(block)));
        ReportPackFailure(text, pack.Error());
        return 0;
    }
    int count = 0;
    for (std::uint32_t i = 0; i < pack.EntryCount(); ++i) {
        const PackEntry& e = pack.EntryAt(i);
        ++count;
        if (!pack.EntryInBounds(e)) {
            WriteDailyLog("resource pack in memory: entry %u (offset %u, length %u) lies outside its %zu bytes", i,
                          e.offset, e.length, length);
            continue;
        }
        // Insert would drop such an entry anyway; testing here saves copying its bytes first.
        if (registry_.count(e.key) != 0) {
            continue;
        }
        ResourceEntry entry = PackedEntry(e);
        // With data set and both pack and path empty, this copy is the entry's only source, so it
        // stays until the entry is removed.
        entry.data = TerminatedCopy(block + e.offset, e.length);
        Insert(std::move(entry), false);
    }
    return count;
}

std::vector<ResourcePlace> ResourceModule::PackPlaces(std::string_view path, std::uint32_t typeHash,
                                                      std::string* packPath) const
{
    std::string wanted(path);
    // Handles keep their path with backslashes, as PackFile converts it, so the wanted path needs
    // the same form to compare equal. Searching from the back finds the latest load.
    std::replace(wanted.begin(), wanted.end(), '/', '\\');
    const auto pack = std::find_if(packs_.rbegin(), packs_.rend(), [&](const auto& p) { return p->path == wanted; });
    if (pack == packs_.rend()) {
        return {};
    }
    std::vector<ResourcePlace> places;
    for (const auto& [key, entry] : registry_) {
        // Compares the handle, not the path, so entries from another load of the same file are not
        // mixed in.
        if (entry.pack == pack->get() && entry.typeHash == typeHash) {
            places.push_back(ResourcePlace{entry.offset, entry.length});
        }
    }
    if (packPath != nullptr) {
        *packPath = wanted;
    }
    return places;
}

bool ResourceModule::Exists(const NameKey& key) const
{
    return registry_.count(key) != 0;
}

// Leaves the entry unchanged on failure, so a later call tries again. Data that is already there
// is returned as it is, even if the file on disk has changed since.
bool ResourceModule::LoadData(ResourceEntry& entry)
{
    if (entry.data) {
        return true;
    }
    if (entry.pack != nullptr) {
        // Added in 64 bits, as offset and length can together pass the 32-bit range.
        if (std::uint64_t{entry.offset} + entry.length > entry.pack->size) {
            return false;
        }
        auto block = std::make_unique<std::uint8_t[]>(std::size_t{entry.length} + 1);
        // The block moves into the entry only after a complete read, so partly filled bytes never
        // end up in the cache.
        if (!ReadRange(entry.pack->stream, entry.offset, block.get(), entry.length)) {
            WriteDailyLog("resource pack %s: a read of %u bytes at %u came up short", entry.pack->path.c_str(),
                          entry.length, entry.offset);
            return false;
        }
        block[entry.length] = 0;
        entry.data = std::move(block);
        return true;
    }
    if (entry.path.empty()) {
        return false;
    }
    const std::filesystem::path native = platform::NativePath(entry.path);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(native, ec)) {
        return false;
    }
    // The size is taken now rather than at registration, so a file changed in between is read at
    // its present length. The limit keeps length + 1 within 32 bits: 0xFFFFFFFE + 1 is 0xFFFFFFFF.
    const std::uintmax_t size = std::filesystem::file_size(native, ec);
    if (ec || size > kMaxResourceBytes) {
        return false;
    }
    std::ifstream in(native, std::ios::binary);
    auto block = std::make_unique<std::uint8_t[]>(static_cast<std::size_t>(size) + 1);
    const auto length = static_cast<std::uint32_t>(size);
    if (!in || !ReadRange(in, 0, block.get(), length)) {
        WriteDailyLog("resource %s: the read of %u bytes came up short", entry.path.c_str(), length);
        return false;
    }
    block[length] = 0;
    entry.length = length;
    entry.data = std::move(block);
    return true;
}

// The pointer leads into a map node, which inserting or removing other keys does not move. Its
// data, however, goes when ReleaseData is called for the key.
const ResourceEntry* ResourceModule::GetEntry(const NameKey& key)
{
    auto it = registry_.find(key);
    if (it == registry_.end() || !LoadData(it->second)) {
        return nullptr;
    }
    return &it->second;
}

// An empty resource still gives a non-null pointer, to its single 0 byte, so null means absent or
// unreadable. Use GetEntry when the length is needed.
const std::uint8_t* ResourceModule::GetData(const NameKey& key)
{
    const ResourceEntry* entry = GetEntry(key);
    return entry != nullptr ? entry->data.get() : nullptr;
}

// Works by key, not by file: Unregister("logo.jpg") also removes an entry that came from
// "logo.png", as both give "logo.imge".
void ResourceModule::Unregister(std::string_view path)
{
    std::uint32_t typeHash = 0;
    RemoveEntry(KeyOfPath(path, nullptr, typeHash));
}

// An absent key is ignored. Removing a pack's last entry does not close its file, as the handle
// stays in packs_ until Release.
void ResourceModule::RemoveEntry(const NameKey& key)
{
    registry_.erase(key);
}

void ResourceModule::ReleaseData(const NameKey& key)
{
    auto it = registry_.find(key);
    if (it == registry_.end()) {
        return;
    }
    ResourceEntry& entry = it->second;
    // A pack entry keeps its length, which came from the table and is needed for the next read. A
    // loose file goes back to length 0, its state before the first read, as LoadData measures it
    // again.
    if (entry.pack != nullptr) {
        entry.data.reset();
    } else if (!entry.path.empty()) {
        entry.data.reset();
        entry.length = 0;
    }
}
