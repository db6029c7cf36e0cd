// TempFolder: a fresh folder under the system's temporary folder, named by a prefix and random hex
// digits, removed with everything in it when the object goes; files in it are written and read by
// their names relative to it. Test thread.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempFolder {
public:
    explicit TempFolder(const std::string& prefix = "mrvt-test-");
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
    // Replaces the file's bytes (its folders must exist).
    void Write(const std::filesystem::path& name, const std::string& bytes) const;
    // The file's bytes, empty when missing.
    std::string Read(const std::filesystem::path& name) const;

private:
    std::filesystem::path path_;
};

} // namespace testsupport
