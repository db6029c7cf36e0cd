// ReplayChooser: the replay panel's file chooser. There is no system file dialog here, so the
// panel offers the replay files (".lqrep", in any case) found in its "replays/" folders and the
// folders below them as a menu above itself, newest first; choosing one sends the panel
// kEventFileChosen with the file's index in Files. User-interface thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class ReplayPanel;

class ReplayChooser {
public:
    // The panel's event for a chosen file (p1: its index in Files).
    static constexpr std::int32_t kEventFileChosen = 80000009;
    // The menu offers no more files than this.
    static constexpr std::size_t kMaxFiles = 20;
    static constexpr int kItemWidth = 260;
    static constexpr int kItemHeight = 20;

    // The replay files below the folders (system paths ending in '/'), newest first, at most
    // kMaxFiles; a folder that cannot be read adds none.
    static std::vector<std::string> ListFiles(const std::vector<std::string>& folders);
    // Lists the folders and shows the menu of their files (none: nothing is shown). The files
    // offered stay in Files until the next call.
    void Show(ReplayPanel& panel, const std::vector<std::string>& folders);
    // The file of a chosen index; empty for an index not offered.
    std::string FileAt(std::intptr_t index) const;
    // Hides the menu when it is shown.
    void Hide(ReplayPanel& panel);

private:
    std::vector<std::string> files_;
    int menuId_ = 0;
};
