// Starting programs and opening pages. A program starts with an argument vector, never through a
// shell, so no argument can change what runs.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Starts program with args (argv[1...]) and does not wait. False, with *error set, when it could
// not be started.
[[nodiscard]] bool StartProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                                std::string* error = nullptr);
// StartProgram that waits up to waitMs for the program's end: false, with *error set, also when it
// ended with a failure status within that time; true when it ended well or still runs then. The
// calling thread waits; a program still running then goes on by itself.
[[nodiscard]] bool RunProgramFor(const std::filesystem::path& program, const std::vector<std::string>& args, int waitMs,
                                 std::string* error = nullptr);
// Hands an http or https URL (IsWebUrl, WebAddress.h) to the user's browser (xdg-open). Other
// schemes, and text that is not a URL, are refused: a URL from another player never opens a local
// file or program.
// The URL is GBK and goes to the browser as UTF-8. With waitMs above 0 the calling thread waits up
// to waitMs for the opener's end: one that finds no program for the page ends with a failure status
// within it, and false comes back with *error set; one that still runs then goes on by itself.
[[nodiscard]] bool OpenUrl(std::string_view url, std::string* error = nullptr, int waitMs = 0);
// OpenUrl for an address that carries a secret (a signature): the address never goes on the
// opener's command line, where every local user can read it, but into a page of the user's own
// runtime folder (mode 0600) that forwards the browser to it; the opener gets that page's file.
[[nodiscard]] bool OpenSecretUrl(std::string_view url, std::string* error = nullptr, int waitMs = 0);
// Shows a folder in the desktop's file manager (the same opener), watched as OpenUrl is. Refused,
// with *error set, when the path is not an existing folder named from the root.
[[nodiscard]] bool OpenFolder(const std::filesystem::path& folder, std::string* error = nullptr, int waitMs = 0);
// This process's id, for names that two copies of the program running at once must not share.
int CurrentProcessId();
// Lets tests put a program of their own in the place of xdg-open; empty restores xdg-open.
void SetUrlOpenerForTesting(const std::filesystem::path& opener);

} // namespace platform
