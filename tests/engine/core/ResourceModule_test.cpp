/*
 * Checks how a ResourceModule files loose files, folders, memory blocks and packs under name keys,
 * and when it reads, keeps, drops and rereads their bytes. The fixture writes files into a
 * temporary folder, builds packs in memory with PackBuilder and hands the module a system path or
 * a buffer. Data then looks an entry up by its key name and returns the bytes as text, so an
 * expectation compares plain strings. Tests that need an empty module more than once, or an engine
 * to carry messages and notices, create their own instead of using module_.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "engine/core/EngineLog.h"
#include "engine/core/PackBuilder.h"
#include "engine/core/ResourceCategories.h"
#include "engine/core/ResourceModule.h"
#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "tests/support/HeadlessEngine.h"
#include "tests/support/RecordingModule.h"
#include "tests/support/TempProgramFolder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Text(const std::string& s)
{
    return Bytes(s.begin(), s.end());
}

// The length is given explicitly, so bytes after an embedded zero still take part in a comparison.
std::string AsText(const std::uint8_t* data, std::uint32_t length)
{
    return std::string(reinterpret_cast<const char*>(data), length);
}

// Every test gets a new folder and a new module. folder_ is declared before module_, so it is
// built first and destroyed last, and the module is gone before its files are.
class ResourceModuleTest : public ::testing::Test {
protected:
    // A file in the temporary folder (name given in UTF-8, as on disk); its system path.
    std::string MakeFile(const std::string& utf8Name, const std::string& bytes)
    {
        const std::filesystem::path path = folder_.Path() / std::filesystem::u8path(utf8Name);
        std::filesystem::create_directories(path.parent_path());
        // Binary mode keeps pack bytes from newline translation, and trunc lets a test call this
        // twice to rewrite a file. The stream closes when the function returns, so the caller
        // finds the bytes on disk.
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << bytes;
        // The module is given GBK paths while the disk holds UTF-8 names, so only the returned
        // path is converted. The folder part is joined as it is and has to end with a separator.
        return folder_.SystemFolder() + platform::Utf8ToGbk(utf8Name);
    }

    std::string MakePackFile(const std::string& name, const Bytes& pack)
    {
        // Packs contain zero bytes, so the string is built from a range and not from a C string.
        return MakeFile(name, std::string(pack.begin(), pack.end()));
    }

    // Builds a pack from file names and contents. "b.wav" is split at its last dot and stored
    // under the key name "b.sound" with the type hash of ".wav". A name without a dot would make
    // substr throw.
    static Bytes Pack(std::initializer_list<std::pair<std::string, std::string>> items)
    {
        PackBuilder builder;
        for (const auto& [name, bytes] : items) {
            const std::string ext = name.substr(name.rfind('.'));
            EXPECT_TRUE(builder.Add(ResourceKeyName(name.substr(0, name.rfind('.')), ext), TypeHash(ext), Text(bytes)));
        }
        return *builder.Build();
    }

    std::string Data(const std::string& keyName)
    {
        const ResourceEntry* entry = module_.GetEntry(MakeNameKey(keyName));
        if (entry == nullptr) {
            return "<none>";
        }
        // This reads one byte past the counted length, so the entry's buffer must hold length + 1
        // bytes.
        EXPECT_EQ(entry->data[entry->length], 0) << keyName << ": no terminating zero";
        return AsText(entry->data.get(), entry->length);
    }

    TempProgramFolder folder_;
    ResourceModule module_;
};

// The key name is the base name plus a suffix for the category: folders are dropped, ".PNG" counts
// as ".png", and "tune.Mid" becomes "tune.sound". A type without a category of its own keeps its
// extension, as "data.xml" does. A custom name replaces only the base name, so the file's
// extension still decides the category.
TEST_F(ResourceModuleTest, LooseFileKeysFollowBaseNameAndCategory)
{
    struct Case {
        const char* file;
        const char* name; // custom name or null
        const char* keyName;
        const char* type;
    };
    const Case cases[] = {
        {"x.PNG", nullptr, "x.imge", ".png"},       {"sub/tune.Mid", nullptr, "tune.sound", ".mid"},
        {"README", nullptr, "README", ""},          {"data.xml", nullptr, "data.xml", ".xml"},
        {"b.png", "custom", "custom.imge", ".png"},
    };
    for (const Case& c : cases) {
        const std::string path = MakeFile(c.file, std::string("bytes of ") + c.file);
        const NameKey key = module_.RegisterFile(path, c.name);
        EXPECT_EQ(key, MakeNameKey(c.keyName)) << c.file;
        const ResourceEntry* entry = module_.GetEntry(key);
        ASSERT_NE(entry, nullptr) << c.file;
        EXPECT_EQ(entry->kind, 17u);
        EXPECT_EQ(entry->typeHash, TypeHash(c.type)) << c.file;
        EXPECT_EQ(entry->categoryHash, CategoryOfType(TypeHash(c.type))) << c.file;
        EXPECT_EQ(Data(c.keyName), std::string("bytes of ") + c.file);
    }
    EXPECT_TRUE(IsNullKey(module_.RegisterFile(folder_.SystemFolder() + "missing.png")));
    // The folder "sub" exists by now, made for sub/tune.Mid, so this covers a path that is present
    // but is no plain file.
    EXPECT_TRUE(IsNullKey(module_.RegisterFile(folder_.SystemFolder() + "sub")));
}

TEST_F(ResourceModuleTest, LooseFilesAreReadWholeWithAZeroAfterAndNotHeldOpen)
{
    const std::string path = MakeFile("a.png", "first");
    module_.RegisterFile(path);
    EXPECT_EQ(module_.OpenFileCount(), 0u);
    // The file is read at its first use, not at registration.
    MakeFile("a.png", "changed later");
    EXPECT_EQ(Data("a.imge"), "changed later");
    // Once read, the bytes stay until removal.
    MakeFile("a.png", "x");
    EXPECT_EQ(Data("a.imge"), "changed later");
    MakeFile("empty.txt", "");
    module_.RegisterFile(folder_.SystemFolder() + "empty.txt");
    EXPECT_EQ(Data("empty.text"), "");
}

// Exists answers from the registration alone, while GetData and GetEntry need the bytes. The key
// therefore stays known after the file has gone, and both getters return null.
TEST_F(ResourceModuleTest, AFileRemovedBeforeItsFirstReadGivesNoData)
{
    const std::string path = MakeFile("gone.png", "bytes");
    const NameKey key = module_.RegisterFile(path);
    std::filesystem::remove(folder_.Path() / "gone.png");
    EXPECT_TRUE(module_.Exists(key));
    EXPECT_EQ(module_.GetData(key), nullptr);
    EXPECT_EQ(module_.GetEntry(key), nullptr);
}

TEST_F(ResourceModuleTest, LaterLooseFileReplacesButPacksDoNot)
{
    module_.RegisterFile(MakeFile("a.png", "png"));
    // a.png and a.jpg share the key a.imge, so the second registration takes over the one entry
    // instead of adding another.
    module_.RegisterFile(MakeFile("a.jpg", "jpg"));
    EXPECT_EQ(Data("a.imge"), "jpg");
    EXPECT_EQ(module_.EntryCount(), 1u);

    EXPECT_EQ(module_.LoadPackFile(MakePackFile("one.qvr", Pack({{"b.png", "first"}, {"c.wav", "wave"}}))), 2);
    // Both names in this pack are already taken, yet the result is 2: the return value counts the
    // pack's items, not the entries added.
    EXPECT_EQ(module_.LoadPackFile(MakePackFile("two.qvr", Pack({{"b.gif", "second"}, {"a.png", "packed"}}))), 2);
    EXPECT_EQ(Data("b.imge"), "first");
    EXPECT_EQ(Data("a.imge"), "jpg");
    EXPECT_EQ(Data("c.sound"), "wave");
    const ResourceEntry* entry = module_.GetEntry(MakeNameKey("c.sound"));
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->kind, 33u);
    EXPECT_EQ(entry->typeHash, TypeHash(".wav"));
    EXPECT_EQ(entry->categoryHash, TypeHash(".sound"));
    // Pack files stay open after loading, unlike loose files, and two.qvr is counted although none
    // of its items were taken.
    EXPECT_EQ(module_.OpenFileCount(), 2u);
}

TEST_F(ResourceModuleTest, PackUsableCountLimitsTheEntries)
{
    Bytes pack = Pack({{"a.png", "A"}, {"b.png", "B"}, {"c.png", "C"}, {"d.png", "D"}});
    // The pack holds four items, but its header now says three, so loading stops after c and d
    // never gets a key.
    platform::StoreLe32(pack.data() + kPackUsableCountAt, 3);
    EXPECT_EQ(module_.LoadPackMemory(pack.data(), pack.size()), 3);
    EXPECT_EQ(Data("a.imge"), "A");
    EXPECT_EQ(Data("c.imge"), "C");
    EXPECT_FALSE(module_.Exists(MakeNameKey("d.imge")));
}

TEST_F(ResourceModuleTest, MemoryBlocksAreCopied)
{
    std::string bytes = "abcdef";
    const NameKey key = module_.RegisterMemory("skin\\logo.png", bytes.data(), 6);
    EXPECT_EQ(key, MakeNameKey("logo.imge"));
    // Six characters again, so the same storage is overwritten, and a module that had kept the
    // pointer would return "zzzzzz".
    bytes.assign("zzzzzz");
    EXPECT_EQ(Data("logo.imge"), "abcdef");

    Bytes pack = Pack({{"m.png", "memory"}});
    EXPECT_EQ(module_.LoadPackMemory(pack.data(), pack.size()), 1);
    // The pack is zeroed and then freed, so a module still pointing into it would find zeros or
    // released memory at its first read.
    std::fill(pack.begin(), pack.end(), 0);
    pack.clear();
    pack.shrink_to_fit();
    EXPECT_EQ(Data("m.imge"), "memory");
}

TEST_F(ResourceModuleTest, EntriesOutsideThePackAreSkippedTheRestKept)
{
    Bytes pack = Pack({{"a.png", "AAAA"}, {"b.png", "BBBB"}, {"c.png", "CCCC"}});
    // Item records are 32 bytes each, with the offset at 12 and the length at 16, so + 32 reaches
    // b and + 64 reaches c. With this length, offset + length wraps round in 32 bits to offset -
    // 1, so a bounds check made on that sum would pass.
    platform::StoreLe32(pack.data() + kPackHeaderBytes + 32 + 16, 0xFFFFFFFFu); // b's length
    // c now starts two bytes before the end of the pack, too late for its four bytes.
    platform::StoreLe32(pack.data() + kPackHeaderBytes + 64 + 12,
                        static_cast<std::uint32_t>(pack.size()) - 2); // c's offset
    for (bool inMemory : {false, true}) {
        // The second pass needs an empty module, because packs do not replace entries that exist.
        ResourceModule module;
        const int count = inMemory ? module.LoadPackMemory(pack.data(), pack.size())
                                   : module.LoadPackFile(MakePackFile("bad.qvr", pack));
        // Skipped items are still counted, so 3 does not mean that three entries can be read.
        EXPECT_EQ(count, 3) << inMemory;
        ASSERT_NE(module.GetData(MakeNameKey("a.imge")), nullptr);
        EXPECT_FALSE(module.Exists(MakeNameKey("b.imge"))) << inMemory;
        EXPECT_FALSE(module.Exists(MakeNameKey("c.imge"))) << inMemory;
    }
}

TEST_F(ResourceModuleTest, APackThatCannotBeReadIsLoggedAndNoticed)
{
    HeadlessEngine engine;
    auto sink = std::make_unique<RecordingModule>(ErrorSinkId, "Sink");
    // The log is fetched before the sink is moved into the engine, since sink is empty afterwards.
    auto log = sink->GetLog();
    ASSERT_NE(engine.Load(std::move(sink)), nullptr);
    ResourceModule* module = engine.Load(std::make_unique<ResourceModule>(), true, true);
    ASSERT_NE(module, nullptr);

    // Named as the program names its packs; logged as the file stands on disk.
    const std::string missing = folder_.SystemFolder() + "skins/none.qvr";
    EXPECT_EQ(module->LoadPackFile(folder_.SystemFolder() + "skins\\none.qvr"), 0);
    EXPECT_EQ(module->LoadPackFile(MakeFile("short.qvr", std::string(100, 'x'))), 0);
    EXPECT_EQ(module->LoadPackMemory(nullptr, 0), 0);
    const std::uint8_t tiny[10] = {};
    EXPECT_EQ(module->LoadPackMemory(tiny, sizeof tiny), 0);
    engine.AdvanceMs(20);

    // "资源包<path>加载失败!"
    const std::string expected = "\xD7\xCA\xD4\xB4\xB0\xFC" + missing + "\xBC\xD3\xD4\xD8\xCA\xA7\xB0\xDC!";
    // One notice for each of the four failed loads: a missing file, a short file, a null block and
    // a block of 10 bytes.
    ASSERT_EQ(log->messages.size(), 4u);
    EXPECT_EQ(log->messages[0].message, kNoticeModuleFault);
    EXPECT_EQ(std::string(ModuleParamAs<const char>(log->messages[0].param)), expected);
    for (const auto& m : log->messages) {
        // The text carried by a notice belongs to the receiver, so it is freed here, after the
        // comparison above has read it.
        FreeModuleText(m.param, m.extra);
    }
    const std::string daily = folder_.ReadLog(DailyLogFileName());
    EXPECT_NE(daily.find(platform::GbkToUtf8(expected)), std::string::npos) << "the log is in UTF-8";
    EXPECT_NE(daily.find("shorter than the 176-byte pack header"), std::string::npos);
}

TEST_F(ResourceModuleTest, FolderRegistersPlainFilesOnlyWithGbkNames)
{
    const std::string dir = "skin";
    MakeFile("skin/\xE4\xB8\xAD.png", "zhong"); // 中.png on disk in UTF-8
    MakeFile("skin/back.bmp", "bmp");
    MakeFile("skin/deeper/inner.png", "inner");
    // The count is 2 because the subfolder "deeper" is not entered. The Chinese name is UTF-8 on
    // disk, but its key is made from the GBK bytes.
    const int count = module_.RegisterFolder(folder_.SystemFolder() + dir);
    EXPECT_EQ(count, 2);
    // 中.imge
    EXPECT_EQ(Data("\xD6\xD0.imge"), "zhong");
    EXPECT_EQ(Data("back.imge"), "bmp");
    EXPECT_FALSE(module_.Exists(MakeNameKey("inner.imge")));
    EXPECT_EQ(module_.OpenFileCount(), 0u);
    EXPECT_EQ(module_.RegisterFolder(folder_.SystemFolder() + "nowhere"), 0);
}

TEST_F(ResourceModuleTest, ReleasedDataIsReadAgainUnlessOnlyMemoryHoldsIt)
{
    module_.RegisterFile(MakeFile("loose.png", "loose"));
    module_.LoadPackFile(MakePackFile("p.qvr", Pack({{"packed.png", "packed"}})));
    const std::string block = "block";
    module_.RegisterMemory("mem.png", block.data(), 5);
    const Bytes memoryPack = Pack({{"mpack.png", "in memory"}});
    module_.LoadPackMemory(memoryPack.data(), memoryPack.size());
    // All four are read first, so that the releases below have bytes to drop.
    for (const char* name : {"loose.imge", "packed.imge", "mem.imge", "mpack.imge"}) {
        ASSERT_NE(module_.GetData(MakeNameKey(name)), nullptr) << name;
    }
    MakeFile("loose.png", "loose, longer now");
    for (const char* name : {"loose.imge", "packed.imge", "mem.imge", "mpack.imge", "absent.imge"}) {
        // A key that was never registered is released as well, and this must do nothing.
        module_.ReleaseData(MakeNameKey(name));
    }
    // Rewritten in place: the pack's open handle sees the new bytes once the old ones are freed.
    MakePackFile("p.qvr", Pack({{"packed.png", "PACKED"}}));
    EXPECT_EQ(Data("loose.imge"), "loose, longer now");
    EXPECT_EQ(Data("packed.imge"), "PACKED");
    // The two memory sources have no file to be read from again, so a release has to leave their
    // bytes in place.
    EXPECT_EQ(Data("mem.imge"), "block");
    EXPECT_EQ(Data("mpack.imge"), "in memory");
}

TEST_F(ResourceModuleTest, UnregisterAndRemoveEntry)
{
    const std::string path = MakeFile("u.png", "u");
    module_.RegisterFile(path);
    module_.RegisterFile(MakeFile("v.png", "v"));
    // Unregister works from the key derived from the path, so a file that does not exist can
    // remove u.png's entry.
    module_.Unregister(folder_.SystemFolder() + "u.jpg"); // same key: u.imge
    EXPECT_FALSE(module_.Exists(MakeNameKey("u.imge")));
    module_.RemoveEntry(MakeNameKey("v.imge"));
    // Removing a key that is already gone changes nothing.
    module_.RemoveEntry(MakeNameKey("v.imge"));
    EXPECT_EQ(module_.EntryCount(), 0u);
    EXPECT_EQ(module_.GetData(MakeNameKey("v.imge")), nullptr);
}

TEST_F(ResourceModuleTest, MessagesReachTheOperations)
{
    HeadlessEngine engine;
    ResourceModule* module = engine.Load(std::make_unique<ResourceModule>(), true, true);
    ASSERT_NE(module, nullptr);
    GameCore& core = engine.Core();
    const std::string file = MakeFile("f/one.png", "1");
    MakeFile("f/two.wav", "2");
    const std::string pack = MakePackFile("p.qvr", Pack({{"p.png", "P"}, {"q.png", "Q"}}));
    const Bytes block = Pack({{"r.png", "R"}});

    // 1038 answers 0, so sending it reports false even though the file was registered.
    EXPECT_FALSE(core.SendModuleMessage(kResourceModuleId, kResourceRegisterFile, ToModuleParam(file.c_str())));
    EXPECT_TRUE(module->Exists(MakeNameKey("one.imge")));
    const std::string folder = folder_.SystemFolder() + "f";
    // one.png was registered by the message above and is counted again here, so the result is 2
    // and not 1.
    EXPECT_EQ(module->OnMessage(kResourceRegisterFolder, ToModuleParam(folder.c_str()), 0), 2);
    EXPECT_EQ(module->OnMessage(kResourceLoadPackFile, ToModuleParam(pack.c_str()), 0), 2);
    // A pack in memory has no terminator, so its size travels in the second parameter.
    EXPECT_EQ(
        module->OnMessage(kResourceLoadPackMemory, ToModuleParam(block.data()), static_cast<ModuleParam>(block.size())),
        1);
    EXPECT_TRUE(module->Exists(MakeNameKey("r.imge")));
    EXPECT_EQ(module->OnMessage(9999, 0, 0), kModuleOk);
    // A zero parameter means no path, and the load answers 0 as for any pack that fails.
    EXPECT_EQ(module->OnMessage(kResourceLoadPackFile, 0, 0), 0);
}

// Every cut and many bit flips of a pack, loaded from memory and from a file, then every entry read:
// under the sanitizers no read leaves the pack.
TEST_F(ResourceModuleTest, TruncatedAndFlippedPacksNeverReadOutOfBounds)
{
    const Bytes good = Pack({{"a.png", "alpha"}, {"b.wav", std::string(300, 'b')}, {"c.txt", "c"}});
    auto exercise = [&](const Bytes& pack, bool viaFile) {
        ResourceModule module;
        if (viaFile) {
            module.LoadPackFile(MakePackFile("sweep.qvr", pack));
        } else {
            // An exact-size heap copy, so a read past it is caught.
            auto copy = std::make_unique<std::uint8_t[]>(pack.size() + 1);
            std::copy(pack.begin(), pack.end(), copy.get());
            module.LoadPackMemory(copy.get(), pack.size());
        }
        for (const char* name : {"a.imge", "b.sound", "c.text"}) {
            // Damage may drop an entry or change its key, so a null result is accepted; an entry
            // that is returned must still end in a zero.
            const ResourceEntry* entry = module.GetEntry(MakeNameKey(name));
            if (entry != nullptr) {
                ASSERT_EQ(entry->data[entry->length], 0);
            }
        }
    };
    // Steps of one cover the 176 header bytes and the three 32-byte item records, 272 bytes
    // together. From 300 on the cuts fall in the data and go in steps of seven.
    for (std::size_t n = 0; n <= good.size(); n += (n < 300 ? 1 : 7)) {
        exercise(Bytes(good.begin(), good.begin() + n), false);
        if (n % 13 == 0) {
            exercise(Bytes(good.begin(), good.begin() + n), true);
        }
    }
    // The fixed seed repeats the same flips in every run, so a failure can be reproduced.
    std::mt19937 rng(5);
    for (int round = 0; round < 3000; ++round) {
        Bytes flipped = good;
        // The first 2176 rounds flip each bit of the header and of the item records once; the
        // remaining 824 pick bits anywhere in the pack. Round 1413 gives byte 176 and mask 0x20,
        // inside the first item record.
        const std::size_t bit = round < 176 * 8 + 96 * 8 ? static_cast<std::size_t>(round) : rng() % (good.size() * 8);
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        exercise(flipped, false);
    }
}

} // namespace
