/*
 * Collects the replay files below the given folders, sorts them by write time and offers them in a
 * popup menu that belongs to the panel. Each menu item carries an event with the file's index,
 * which FileAt turns back into a path, so the list must not change while its menu is up. The menu
 * is remembered by its id, and Hide looks it up again before deleting it.
 */
#include "framework/shell/ReplayChooser.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/controls/ControlHelpers.h"
#include "engine/controls/PopupMenuObject.h"
#include "engine/core/EngineFiles.h"
#include "framework/shell/ReplayPanel.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {

constexpr COLORREF kMenuBackground = 0xFFFFFF;
constexpr COLORREF kItemText = 0x000000;
// Folders below "replays/" that are looked into, at most: the saves lie two levels down.
constexpr int kMaxDepth = 3;

} // namespace

std::vector<std::string> ReplayChooser::ListFiles(const std::vector<std::string>& folders)
{
    std::vector<std::pair<fs::file_time_type, std::string>> found;
    for (const std::string& folder : folders) {
        std::error_code error;
        fs::recursive_directory_iterator it(platform::NativePath(folder), fs::directory_options::skip_permission_denied,
                                            error);
        // Only a failed open or step ends the walk of a folder: an error from the tests on a
        // single file is overwritten by the next increment.
        for (const fs::recursive_directory_iterator end; !error && it != end; it.increment(error)) {
            // Entries directly in the folder have depth 0, so a/b/c/x.lqrep is still found at
            // depth 3, while a folder at that depth is not entered.
            if (it.depth() >= kMaxDepth) {
                it.disable_recursion_pending();
            }
            const std::string path = platform::SystemPath(it->path());
            if (!it->is_regular_file(error) || GetFileExt(path) != ".lqrep") {
                continue;
            }
            // A file whose time cannot be read gets the smallest time there is and so sorts last.
            found.emplace_back(it->last_write_time(error), path);
        }
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // Equal times fall back to the path, which keeps the order the same from one listing to
        // the next.
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
    std::vector<std::string> files;
    for (std::size_t i = 0; i < found.size() && i < kMaxFiles; ++i) {
        files.push_back(std::move(found[i].second));
    }
    return files;
}

void ReplayChooser::Show(ReplayPanel& panel, const std::vector<std::string>& folders)
{
    // The old menu goes before the list is replaced, since its items hold indexes into the old
    // one.
    Hide(panel);
    files_ = ListFiles(folders);
    if (files_.empty()) {
        return;
    }
    auto owned = std::make_unique<PopupMenuObject>();
    // Taken before the move, which empties owned.
    PopupMenuObject* menu = owned.get();
    panel.AddObject(std::move(owned));
    if (!menu->IsRegistered()) {
        return;
    }
    menuId_ = menu->GetId();
    menu->Create(kItemWidth, kItemHeight, PopupMenuObject::kDefaultFontSize, kMenuBackground);
    panel.AddChild(menu, LinkFlags::kOwned | LinkFlags::kHideWith); // it goes with the panel
    for (std::size_t i = 0; i < files_.size(); ++i) {
        const EventRecord chosen{panel.GetId(), kEventFileChosen, static_cast<EventParam>(i), 0};
        menu->AddItem(GetFileNameWithExt(files_[i]).c_str(), &chosen, kItemText);
    }
    menu->SetPos(panel.GetX(), panel.GetTop() - menu->GetHeight() / 2);
    menu->Show();
    panel.SetFocus(menu->GetId());
    menu->Invalidate();
}

std::string ReplayChooser::FileAt(std::intptr_t index) const
{
    if (index < 0 || static_cast<std::size_t>(index) >= files_.size()) {
        return {};
    }
    return files_[static_cast<std::size_t>(index)];
}

void ReplayChooser::Hide(ReplayPanel& panel)
{
    if (auto* menu = FindPart<PopupMenuObject>(panel, menuId_)) {
        menu->Hide();
        panel.DeleteObject(menu, TRUE);
    }
    menuId_ = 0;
}
