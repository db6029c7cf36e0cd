/*
 * Collects drawn images and ready-made files in memory and writes them out as skin packs,
 * manifests and loose files. Adding to a pack also claims a key name, so a clash stops the program
 * at the call that causes it. Write then goes through the packs one at a time, encodes the images
 * that belong to each, adds the plain files, saves the pack and its manifest, and ends with the
 * loose files. Names are held in GBK and become UTF-8 for messages and manifests.
 */
#include "SkinWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <system_error>

#include "../qvrpack/QvrManifest.h"
#include "engine/core/EngineFiles.h"
#include "engine/core/NameKey.h"
#include "engine/core/PackBuilder.h"
#include "engine/core/ResourceCategories.h"
#include "engine/render/pps/ImageRecord.h"
#include "engine/render/pps/PpsCodec.h"
#include "game/GameResourceNames.h"
#include "platform/Gbk.h"

namespace {

constexpr char kImageExtension[] = ".pps";

std::string KeyNameOf(std::string_view gbkFileName)
{
    return ResourceKeyName(GetFileBaseName(gbkFileName), GetFileExt(gbkFileName));
}

const char* PackPath(SkinPack pack)
{
    switch (pack) {
    case SkinPack::Frame:
        return kPackFrame;
    case SkinPack::Common:
        return kPackCommon;
    case SkinPack::Chat:
        return kPackChat;
    case SkinPack::Faces:
        return kPackFaces;
    case SkinPack::SmallFaces:
        return kPackSmallFaces;
    case SkinPack::Sound:
        return kPackSound;
    }
    // Catches a value that no case handles.
    return kPackCommon;
}

// WritePacks walks this list, so a pack left out here is not written, and what was added to it is
// dropped without a message.
constexpr SkinPack kAllPacks[] = {SkinPack::Frame, SkinPack::Common,     SkinPack::Chat,
                                  SkinPack::Faces, SkinPack::SmallFaces, SkinPack::Sound};

bool WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing before the test brings out errors that the buffer would hide until the destructor;
    // a failed open also ends up as false here.
    return static_cast<bool>(out.flush());
}

} // namespace

std::vector<std::uint8_t> EncodePicture(const Picture& picture, std::string* error)
{
    const int frames = picture.FrameCount();
    // Width, height and frame count go into 16-bit fields, where a larger value would be cut off:
    // 65536 would become 0.
    if (frames == 0 || frames > 65535 || picture.Width() > 65535 || picture.Height() > 65535) {
        *error = "a picture without frames or too large";
        return {};
    }
    ImageRecord record;
    record.width = static_cast<std::uint16_t>(picture.Width());
    record.height = static_cast<std::uint16_t>(picture.Height());
    record.frameCount = static_cast<std::uint16_t>(frames);
    record.flags = kImageAlpha;
    const std::size_t frameWords = std::size_t(picture.Width()) * std::size_t(picture.Height());
    record.dataSize = static_cast<std::uint32_t>(frameWords * 4 * std::size_t(frames));
    record.pixels = std::make_unique<std::uint8_t[]>(record.dataSize);
    for (int i = 0; i < frames; ++i) {
        // Words 0xAARRGGBB in memory are the record's blue, green, red, alpha bytes.
        const Frame& frame = picture.FrameAt(i);
        for (std::size_t p = 0; p < frameWords; ++p) {
            // Frames follow each other without gaps: the second pixel of the second 10 x 10 frame
            // is at byte (100 + 1) * 4 = 404.
            std::uint8_t* out = record.pixels.get() + (std::size_t(i) * frameWords + p) * 4;
            const Argb argb = frame.pixels[p];
            out[0] = static_cast<std::uint8_t>(argb);
            out[1] = static_cast<std::uint8_t>(argb >> 8);
            out[2] = static_cast<std::uint8_t>(argb >> 16);
            out[3] = static_cast<std::uint8_t>(argb >> 24);
        }
    }
    if (picture.HasHotspot()) {
        record.flags |= kImageHotspot;
        record.hotspotX = static_cast<std::int16_t>(picture.HotspotX());
        record.hotspotY = static_cast<std::int16_t>(picture.HotspotY());
    }
    if (picture.IsAnimated()) {
        record.flags |= kImageAnimated;
        record.delays = std::make_unique<std::uint32_t[]>(std::size_t(frames));
        for (int i = 0; i < frames; ++i) {
            record.delays[std::size_t(i)] = picture.DelayAt(i);
        }
    }
    return PpsEncode(record, nullptr, kPpsCodecZlib, error);
}

std::string SkinWriter::PackFileName(SkinPack pack)
{
    return platform::GbkToUtf8(GetFileNameWithExt(PackPath(pack)));
}

void SkinWriter::Claim(std::string_view keyName)
{
    // One set serves the images and files of all packs, so the same name in two packs is a clash
    // too.
    if (!keys_.insert(std::string(keyName)).second) {
        std::fprintf(stderr, "skingen: %s is drawn twice\n", platform::GbkToUtf8(keyName).c_str());
        std::abort();
    }
}

void SkinWriter::AddImage(SkinPack pack, std::string_view name, Picture picture)
{
    // The extension goes into the key but not into the stored name; WritePacks adds it again, and
    // the two have to match. An image "x" therefore clashes with a file "x.pps".
    Claim(KeyNameOf(std::string(name) + kImageExtension));
    images_.push_back({pack, std::string(name), std::move(picture)});
}

void SkinWriter::AddFile(SkinPack pack, std::string_view fileName, std::vector<std::uint8_t> bytes)
{
    Claim(KeyNameOf(fileName));
    files_.push_back({pack, std::string(fileName), std::move(bytes)});
}

void SkinWriter::AddLooseFile(std::filesystem::path relative, std::vector<std::uint8_t> bytes, Picture picture)
{
    // The path is read for the picture's name before it is moved into looseFiles_ below; in the
    // other order it would already be moved from.
    if (picture.FrameCount() > 0) {
        loosePictures_.push_back(
            {SkinPack::Common, platform::Utf8ToGbk(relative.generic_string()), std::move(picture)});
    }
    looseFiles_.push_back({std::move(relative), std::move(bytes)});
}

// Stops at the first failure and leaves what was already written in place.
bool SkinWriter::Write(const std::filesystem::path& programFolder, std::string* error) const
{
    if (!WritePacks(programFolder / "skins", error)) {
        return false;
    }
    for (const LooseFile& file : looseFiles_) {
        const std::filesystem::path path = programFolder / file.relative;
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        if (!WriteBytes(path, file.bytes)) {
            *error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}

bool SkinWriter::WritePacks(const std::filesystem::path& folder, std::string* error) const
{
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    for (SkinPack pack : kAllPacks) {
        PackBuilder builder;
        QvrManifest manifest;
        // The key is derived as in the Add calls, and the manifest maps it back to the readable
        // name.
        auto add = [&](const std::string& fileName, std::vector<std::uint8_t> bytes) {
            const std::string keyName = KeyNameOf(fileName);
            if (!builder.Add(keyName, TypeHash(GetFileExt(fileName)), std::move(bytes))) {
                *error = platform::GbkToUtf8(fileName) + ": its key is taken";
                return false;
            }
            manifest[MakeNameKey(keyName)] = platform::GbkToUtf8(fileName);
            return true;
        };
        for (const Image& image : images_) {
            if (image.pack != pack) {
                continue;
            }
            std::vector<std::uint8_t> pps = EncodePicture(image.picture, error);
            if (pps.empty()) {
                *error = platform::GbkToUtf8(image.name) + ": " + *error;
                return false;
            }
            if (!add(image.name + kImageExtension, std::move(pps))) {
                return false;
            }
        }
        for (const File& file : files_) {
            // The bytes are passed as a copy, because Write is const and the stored files must
            // survive it.
            if (file.pack == pack && !add(file.name, file.bytes)) {
                return false;
            }
        }
        const auto bytes = builder.Build();
        const std::filesystem::path path = folder / PackFileName(pack);
        // The order matters: Build may yield nothing, and the manifest is written only after the
        // pack itself has been written.
        if (!bytes || !WriteBytes(path, *bytes) || !WriteManifest(ManifestPathOf(path), manifest)) {
            *error = "cannot write " + path.string();
            return false;
        }
    }
    return true;
}
