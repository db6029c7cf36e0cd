// File types and their opener, in the shape of the registry's file-type class (an extension, a class
// name, a description, an icon and the open command "program %1"): on the desktop a file type is a
// freedesktop MIME type of its own, its opener a desktop entry that names the MIME type, and its icon
// the MIME type's icon in an icon theme. An installed program brings them in its install's data
// folder (<prefix>/share), where the desktop finds them; a program run from elsewhere writes them
// under the user's XDG data home at its start, and only what it wrote last changed there, so that a
// user's own edit of the files is kept.
//
// The opener is started by the desktop with an argument vector: the program, then the file. The
// desktop entry's Exec line quotes the program's path as the desktop entry rules say and passes the
// file as the field code %f, so no character of either path can change what runs.
// Any thread.
#pragma once

#include <filesystem>
#include <string>

namespace platform {

struct FileType {
    std::string extension;   // a dot and 1-16 ASCII letters or digits (".lqrep")
    std::string className;   // 1-64 ASCII letters, digits, '-' or '_' ("LqReplay")
    std::string description; // GBK, shown by the desktop
    std::string iconPath;    // the system's path (GBK) of the type's icon; empty for none
    // The opener's path as the file API takes it (not a system path: a '\\' in it is a character of
    // its name); absolute.
    std::filesystem::path program;
};

// "application/x-" and the class name in lower case.
std::string FileTypeMimeType(const FileType& type);
// Where RegisterFileType writes: <data home>/mime/packages/mrvt-<class>.xml and
// <data home>/applications/mrvt-<class>.desktop, the class name in lower case.
std::filesystem::path FileTypeMimePackage(const FileType& type);
std::filesystem::path FileTypeDesktopEntry(const FileType& type);
// Where the type's icon of that size goes in the user's icon theme, named as a desktop names the
// icon of a MIME type: <data home>/icons/hicolor/<size>x<size>/mimetypes/application-x-<class>.png.
std::filesystem::path FileTypeThemeIcon(const FileType& type, int size);
// Writes both files, each whole or not at all, and brings the desktop's databases of them up to
// date, as a desktop reads them: the MIME database (update-mime-database) and the openers' cache
// (update-desktop-database), each when it is older than the file and its updater is installed in the
// system's own folders (never one of the search path's, which may name the working folder), started
// with an argument vector and not waited for (they take some tens of milliseconds). A file is written
// only when its text differs from what the last registration wrote there (kept below the program's
// own data folder): a file the user edited or removed since is left as it is while the program's
// text stays the same; the user's choices of default openers are never touched. The desktop entry
// names the icon only when its file is there; an icon that is a square PNG of an icon theme size also
// goes into the user's icon theme (FileTypeThemeIcon), where the desktop finds the files' icon. False,
// with *error set, when a field breaks its rule (a relative program, a control character, an '=' in
// the program's path), a file cannot be written or an updater cannot be started; nothing is written
// for a field that breaks its rule.
[[nodiscard]] bool RegisterFileType(const FileType& type, std::string* error = nullptr);
// Has RegisterFileType wait for the updaters it starts (for tests, so that none runs on in a folder
// the test removes); false, the default, restores the start that does not wait.
void WaitForDesktopUpdatersForTesting(bool wait);
// The Exec value that starts the program (a UTF-8 path) with one file: the path quoted, then %f.
std::string DesktopExecValue(const std::string& programUtf8);

// Whether the type came with an install of the program whose program folder this is: the install
// puts the program folder at <prefix>/lib/mrvt and the type's desktop entry and MIME type at their
// names below <prefix>/share (FileTypeInstallFiles), where the desktop knows them.
bool FileTypeInstalledWith(const FileType& type, const std::filesystem::path& programFolder);
// For an install: the type's MIME type and desktop entry written below dataFolder (<prefix>/share, or
// where a package is staged), at the places FileTypeInstalledWith looks; the entry's icon is the
// icon theme's iconName. The desktop's databases are left to the install (a package's triggers).
// False, with *error set, as RegisterFileType is.
[[nodiscard]] bool FileTypeInstallFiles(const FileType& type, const std::string& iconName,
                                        const std::filesystem::path& dataFolder, std::string* error = nullptr);

} // namespace platform
