// desktopfiles: the replay files' MIME type and their opener's desktop entry, as an install puts them
// in its data folder for the desktop (the install runs it; a package stages them the same way).
//
//   desktopfiles --opener PROGRAM --icon NAME --data FOLDER
//
// PROGRAM is the installed client's absolute path (its launcher), NAME the icon theme's name of its
// icon, FOLDER the install's data folder (<prefix>/share, or its staged copy). Paths are UTF-8.
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "cardgame/CardResourceNames.h"
#include "platform/FileTypes.h"
#include "platform/Gbk.h"

int main(int argc, char** argv)
{
    std::string opener;
    std::string icon;
    std::string data;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string option = argv[i];
        std::string* value = option == "--opener" ? &opener
                             : option == "--icon" ? &icon
                             : option == "--data" ? &data
                                                  : nullptr;
        if (value == nullptr) {
            break;
        }
        *value = argv[i + 1];
    }
    if (argc != 7 || opener.empty() || icon.empty() || data.empty()) {
        std::fprintf(stderr, "usage: desktopfiles --opener PROGRAM --icon NAME --data FOLDER\n");
        return 2;
    }
    const platform::FileType type{kReplayExtension, kReplayClass, kReplayDescription, "", opener};
    std::string error;
    if (!platform::FileTypeInstallFiles(type, icon, data, &error)) {
        std::fprintf(stderr, "desktopfiles: %s\n", platform::GbkToUtf8(error).c_str());
        return 1;
    }
    return 0;
}
