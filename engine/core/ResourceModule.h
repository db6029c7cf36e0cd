// ResourceModule (id 1001, "ResourceModule"): the registry from NameKey to resource entries, which
// come from loose files, whole folders, memory blocks and ".qvr" packs (files or memory). The paint
// and music modules look resources up by key and get their bytes, read on first use and kept until
// the entry is removed. It takes only sent messages; its Update does nothing.
// User-interface thread only; no locking.
//
// A loose file is checked when it is registered and opened only for its first read, so registering
// a folder holds no files open. A pack's file is opened once and shared by all its entries until
// Release. Cached data always holds length + 1 bytes, the last one 0.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/EngineModule.h"
#include "engine/core/NameKey.h"

// Module messages, sent to kResourceModuleId.
constexpr std::int32_t kResourceRegisterFile = 1038;   // param: const char* path; answers 0
constexpr std::int32_t kResourceRegisterFolder = 1039; // param: const char* folder; answers the count
constexpr std::int32_t kResourceLoadPackFile = 1040;   // param: const char* path; answers the count
// param: the block, extra: its length in bytes; answers the count. The block stays the sender's.
constexpr std::int32_t kResourceLoadPackMemory = 1041;

// ResourceEntry::kind bits.
constexpr std::uint32_t kResourceRegistered = 0x1;
constexpr std::uint32_t kResourceLoose = 0x10; // loose file or memory block
constexpr std::uint32_t kResourcePacked = 0x20;

// A pack file the module opened; its entries share it.
struct ResourcePackHandle {
    std::string path; // system path
    std::ifstream stream;
    std::uint64_t size = 0;
};

// Where a pack entry's bytes lie in its pack file.
struct ResourcePlace {
    std::uint32_t offset = 0;
    std::uint32_t length = 0;
};

struct ResourceEntry {
    NameKey key;
    std::uint32_t typeHash = 0;         // TypeHash of the lower-case file extension (the pack's for pack entries)
    std::uint32_t categoryHash = 0;     // CategoryOfType of typeHash
    std::string path;                   // loose files: the file, opened at the first read
    ResourcePackHandle* pack = nullptr; // pack entries of a file pack: the shared file (not owned)
    std::uint32_t kind = 0;             // 17 loose file or memory block, 33 pack entry
    std::uint32_t offset = 0;
    std::uint32_t length = 0;             // 0 for a loose file until its first read
    std::unique_ptr<std::uint8_t[]> data; // length + 1 bytes, the last 0; null until loaded
};

class ResourceModule : public EngineModule {
public:
    ResourceModule() = default;
    ~ResourceModule() override;

    [[nodiscard]] bool Init() override;
    void Release() override;
    void Update() override {}
    std::uint32_t WorkDueIn(std::uint32_t) const override { return kNoWork; }
    ModuleId GetId() const override { return kResourceModuleId; }
    const char* GetName() const override { return "ResourceModule"; }
    int OnMessage(std::int32_t message, ModuleParam param, ModuleParam extra) override;

    // Registers a readable regular file under name (or its base name) + the category extension of
    // its lower-cased extension; a later file with the same key replaces the earlier entry. The key,
    // or the all-zero key when the file cannot be read.
    virtual NameKey RegisterFile(std::string_view path, const char* name = nullptr);
    // Registers a copy of the bytes under the key of path (as RegisterFile); the caller keeps its block.
    virtual NameKey RegisterMemory(std::string_view path, const void* data, std::uint32_t length);
    // Registers every plain file directly inside the folder; the number of files tried.
    virtual int RegisterFolder(std::string_view folder);
    // Registers the pack's entries (a key already registered keeps its entry); the number of entries
    // visited, 0 when the pack cannot be read. Entries outside the pack are skipped with a log line.
    virtual int LoadPackFile(std::string_view path);
    // The same for a pack held in memory, length bytes long; every entry gets its own copy of its
    // bytes, so the block may be freed after the call.
    virtual int LoadPackMemory(const std::uint8_t* block, std::size_t length);
    virtual bool Exists(const NameKey& key) const;
    // The entry's data (length + 1 bytes, the last 0), read when needed; null when absent or unreadable.
    virtual const std::uint8_t* GetData(const NameKey& key);
    // The entry with its data loaded, or null; valid until the entry is removed.
    virtual const ResourceEntry* GetEntry(const NameKey& key);
    // Removes the entry of that path's key (its base name, no custom name).
    virtual void Unregister(std::string_view path);
    virtual void RemoveEntry(const NameKey& key);
    // Frees an entry's cached bytes and keeps the entry: the next GetEntry reads them again. Entries
    // whose bytes live only in memory (registered blocks, memory packs) keep them, as nothing could
    // read them again.
    virtual void ReleaseData(const NameKey& key);

    // The places of the entries of that type hash that the pack file at path (as LoadPackFile was
    // given it, last loaded) registered and still holds, in key order; its system path in *packPath.
    // Empty when no such pack is loaded.
    std::vector<ResourcePlace> PackPlaces(std::string_view path, std::uint32_t typeHash, std::string* packPath) const;

    std::size_t EntryCount() const { return registry_.size(); }
    std::size_t OpenFileCount() const { return packs_.size(); }

private:
    [[nodiscard]] bool LoadData(ResourceEntry& entry);
    void ReportPackFailure(const std::string& what, const std::string& why);
    void Insert(ResourceEntry entry, bool replace);

    std::map<NameKey, ResourceEntry, NameKeyLess> registry_;
    std::vector<std::unique_ptr<ResourcePackHandle>> packs_;
};
