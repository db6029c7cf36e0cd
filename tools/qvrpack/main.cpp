// qvrpack: builds, lists and unpacks ".qvr" resource packs with the engine's own pack code.
//
//   qvrpack build OUT.qvr DIR          every plain file of DIR, found under its own name
//   qvrpack list PACK                  key, offset, length, and the name when the manifest knows it
//   qvrpack extract PACK NAME OUTFILE  the resource a file called NAME would be registered as
//
// Names inside the engine are GBK; names on disk and on the command line are UTF-8.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "QvrManifest.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/PackBuilder.h"
#include "engine/core/PackFile.h"
#include "engine/core/ResourceCategories.h"
#include "platform/Gbk.h"

namespace {

// The exit code separates the outcomes: 2 for a command line that matches no command, 1 from Fail,
// 0 for success.
int Usage()
{
    std::fprintf(stderr, "usage: qvrpack build OUT.qvr DIR\n"
                         "       qvrpack list PACK\n"
                         "       qvrpack extract PACK NAME OUTFILE\n");
    return 2;
}

int Fail(const std::string& text)
{
    std::fprintf(stderr, "qvrpack: %s\n", text.c_str());
    return 1;
}

// The key name a file of this (GBK) name is registered under: base name + category extension.
std::string KeyNameOf(const std::string& gbkFileName)
{
    return ResourceKeyName(GetFileBaseName(gbkFileName), GetFileExt(gbkFileName));
}

bool ReadBytes(const std::filesystem::path& path, std::vector<std::uint8_t>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    // Stream-buffer iterators take the bytes as they are, without skipping white space; an empty
    // file gives an empty vector and still succeeds.
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The flush pushes the buffered bytes out before the state is tested, so a late write error
    // also gives false, as does a file that did not open.
    return static_cast<bool>(out.flush());
}

// Every check on names, keys and size comes before the first write, so a refused folder leaves an
// existing pack and manifest as they were.
int Build(const std::string& outPath, const std::string& dirPath)
{
    const std::filesystem::path dir = std::filesystem::path(dirPath);
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // The error_code forms report through ec instead of throwing. An error ends the loop, and the
    // test after it keeps a partly read folder from becoming a pack.
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        // A separate code, so that one entry whose type cannot be read does not end the whole
        // listing through ec.
        std::error_code typeError;
        if (it->is_regular_file(typeError)) {
            files.push_back(it->path());
        } else if (it->is_directory(typeError)) {
            std::fprintf(stderr, "qvrpack: skipping folder %s (packs hold no folders)\n",
                         it->path().filename().string().c_str());
        }
    }
    if (ec) {
        return Fail("cannot read the folder " + dirPath + ": " + ec.message());
    }
    // Directory order is unspecified; sorting fixes the order in which files are added, and so
    // which of two clashing files is met first.
    std::sort(files.begin(), files.end());

    PackBuilder builder;
    QvrManifest manifest;
    for (const std::filesystem::path& file : files) {
        const std::string utf8Name = file.filename().string();
        const std::string gbkName = platform::Utf8ToGbk(utf8Name);
        // The round trip is the test for GBK: a name with a character that GBK lacks does not come
        // back the same.
        if (platform::GbkToUtf8(gbkName) != utf8Name) {
            return Fail("the name " + utf8Name + " cannot be written in GBK");
        }
        std::vector<std::uint8_t> bytes;
        if (!ReadBytes(file, bytes)) {
            return Fail("cannot read " + file.string());
        }
        const std::string keyName = KeyNameOf(gbkName);
        std::string clash;
        // The manifest doubles as the way back from a key to a file: clash holds the earlier
        // entry's key name, and its key finds the UTF-8 name for the message.
        if (!builder.Add(keyName, TypeHash(GetFileExt(gbkName)), std::move(bytes), &clash)) {
            return Fail(utf8Name + " and " + manifest[MakeNameKey(clash)] + " give the same key (" +
                        platform::GbkToUtf8(keyName) + "); rename one of them");
        }
        // Recorded only after Add has accepted the file; earlier, it would overwrite the name that
        // the clash message needs.
        manifest[MakeNameKey(keyName)] = utf8Name;
    }
    const auto pack = builder.Build();
    if (!pack) {
        return Fail("the pack would pass the 4 GiB that its offsets reach");
    }
    const std::filesystem::path out = std::filesystem::path(outPath);
    if (!WriteBytes(out, *pack)) {
        return Fail("cannot write " + outPath);
    }
    // The pack is already on disk here, so a failure leaves it without a matching manifest, though
    // the command returns 1.
    if (!WriteManifest(ManifestPathOf(out), manifest)) {
        return Fail("cannot write the manifest beside " + outPath);
    }
    std::printf("%zu entries, %zu bytes\n", builder.Count(), pack->size());
    return 0;
}

int List(const std::string& packPath)
{
    PackFile pack(platform::Utf8ToGbk(packPath));
    if (!pack.IsOpen()) {
        return Fail(packPath + ": " + pack.Error());
    }
    const QvrManifest manifest = ReadManifest(ManifestPathOf(std::filesystem::path(packPath)));
    for (std::uint32_t i = 0; i < pack.EntryCount(); ++i) {
        const PackEntry& e = pack.EntryAt(i);
        const auto named = manifest.find(e.key);
        // An entry that points outside the pack is still listed, with a mark, so a damaged pack
        // can be inspected.
        std::printf("%s %10u %10u%s%s%s\n", FormatKey(e.key).c_str(), e.offset, e.length,
                    named != manifest.end() ? " " : "", named != manifest.end() ? named->second.c_str() : "",
                    pack.EntryInBounds(e) ? "" : "  (outside the pack)");
    }
    return 0;
}

int Extract(const std::string& packPath, const std::string& name, const std::string& outPath)
{
    PackFile pack(platform::Utf8ToGbk(packPath));
    if (!pack.IsOpen()) {
        return Fail(packPath + ": " + pack.Error());
    }
    // The name goes through the same conversion and KeyNameOf as in Build, which is what makes the
    // keys agree. The manifest is not consulted, so extraction works without it.
    const NameKey key = MakeNameKey(KeyNameOf(platform::Utf8ToGbk(name)));
    for (std::uint32_t i = 0; i < pack.EntryCount(); ++i) {
        if (pack.EntryAt(i).key != key) {
            continue;
        }
        const auto bytes = pack.ReadAlloc(i);
        if (!bytes) {
            return Fail(name + ": the entry lies outside the pack or cannot be read");
        }
        // Opening OUTFILE truncates it, so this waits until the entry has been read; a failed read
        // leaves an existing file alone.
        if (!WriteBytes(std::filesystem::path(outPath), *bytes)) {
            return Fail("cannot write " + outPath);
        }
        return 0;
    }
    return Fail(name + ": not in " + packPath);
}

} // namespace

int main(int argc, char** argv)
{
    // The program name is dropped but the command word stays, so each size below is one more than
    // the command's own arguments: build with OUT.qvr and DIR makes 3.
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "build") {
        return Build(args[1], args[2]);
    }
    if (args.size() == 2 && args[0] == "list") {
        return List(args[1]);
    }
    if (args.size() == 4 && args[0] == "extract") {
        return Extract(args[1], args[2], args[3]);
    }
    return Usage();
}
