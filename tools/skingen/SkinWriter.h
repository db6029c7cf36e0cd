// SkinWriter: collects the skin's images, sounds and texts by pack and writes the packs: every
// image as a ".pps" file coded by the engine's codec, each resource found under its name and the
// category of its file type, and beside each pack the manifest that lets qvrpack list it by name.
// It keeps the pictures for the contact sheet. One thread.
#pragma once

#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Picture.h"

// The packs the game's root object loads, in its order.
enum class SkinPack { Frame, Common, Chat, Faces, SmallFaces, Sound };

class SkinWriter {
public:
    struct Image {
        SkinPack pack;
        std::string name; // GBK, without extension
        Picture picture;
    };

    // The image found as `name` (GBK, no extension) in the pack. A name given twice stops the
    // generator: two drawings would claim one resource.
    void AddImage(SkinPack pack, std::string_view name, Picture picture);
    // A file of the pack under its own name (GBK, with its extension: "snd_msg.wav").
    void AddFile(SkinPack pack, std::string_view fileName, std::vector<std::uint8_t> bytes);
    // A file outside the packs, at the path relative to the program folder; a picture it holds is
    // shown on the contact sheet under the path.
    void AddLooseFile(std::filesystem::path relative, std::vector<std::uint8_t> bytes, Picture picture = {});
    // Writes every pack and its manifest into the program folder's skins folder, and the loose
    // files, making the folders when missing. False, with *error saying why, when an image does not
    // code or a file cannot be written.
    bool Write(const std::filesystem::path& programFolder, std::string* error) const;

    const std::vector<Image>& Images() const { return images_; }
    // The pictures of the loose files, each named by its path (GBK).
    const std::vector<Image>& LoosePictures() const { return loosePictures_; }
    std::size_t FileCount() const { return files_.size(); }
    std::size_t LooseFileCount() const { return looseFiles_.size(); }
    // The pack's file name on disk (UTF-8), as the root object loads it from the skins folder.
    static std::string PackFileName(SkinPack pack);

private:
    struct File {
        SkinPack pack;
        std::string name; // GBK, with its extension
        std::vector<std::uint8_t> bytes;
    };
    struct LooseFile {
        std::filesystem::path relative;
        std::vector<std::uint8_t> bytes;
    };
    void Claim(std::string_view keyName);
    bool WritePacks(const std::filesystem::path& folder, std::string* error) const;

    std::vector<Image> images_;
    std::vector<File> files_;
    std::vector<LooseFile> looseFiles_;
    std::vector<Image> loosePictures_;
    std::set<std::string> keys_; // key names claimed so far
};

// The ".pps" file of the picture: 32-bit with alpha, zlib-coded, and with its frame times when it is
// animated.
// Empty, with *error set, when the codec refuses it.
std::vector<std::uint8_t> EncodePicture(const Picture& picture, std::string* error);
