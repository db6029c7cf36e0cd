// The client's entry. The lobby starts it with one '|'-separated argument; a replay file path plays
// the replay; --help and --version print the usage and the version. A path comes from the shell or
// the desktop in the system's encoding (UTF-8) and becomes the program's GBK here; the lobby's line
// is GBK already. The application object is built
// before the entry, as the only one; the main thread runs its start, the message loop of its
// window, and its end.
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/CMainFrame.h"
#include "game/CMrVtApp.h"
#include "platform/EndSignals.h"
#include "platform/Gbk.h"
#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Undumpable.h"

namespace {

CMrVtApp theApp;

// A window on the user's display when there is one; otherwise the client runs without a display.
bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

constexpr const char* kUsage =
    "usage: mrvt [LOBBY-LINE | REPLAY.lqrep]\n"
    "The client of the card game. The game's lobby starts it with its '|'-separated line; a replay\n"
    "file (.lqrep) named alone opens in the replay player; without an argument it offers to start\n"
    "the lobby.\n"
    "  --help     print this text\n"
    "  --version  print the program's version\n";

// The arguments joined by spaces, as the shell handed them over.
std::string JoinedArguments(int argc, char** argv)
{
    std::string joined;
    for (int i = 1; i < argc; ++i) {
        joined += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    return joined;
}

// The bytes of the UTF-8 character that begins with lead (1 for a byte that begins none).
std::size_t Utf8Length(unsigned char lead)
{
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

// The characters of a UTF-8 text that do not survive the way into the program's GBK and back
// ("U+1F600", or "0xFF" for a byte that is no UTF-8), at most a few of them; empty when all do.
std::string UnusableCharacters(const std::string& utf8)
{
    constexpr int kMostNamed = 4;
    std::string named;
    int count = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[at]);
        const std::string piece = utf8.substr(at, Utf8Length(lead));
        at += piece.size();
        if (platform::GbkToUtf8(platform::Utf8ToGbk(piece)) == piece) {
            continue;
        }
        if (++count > kMostNamed) {
            named += " ...";
            break;
        }
        char text[16];
        if (piece.size() == 1) {
            std::snprintf(text, sizeof text, "0x%02X", lead);
        } else {
            unsigned code = lead & (0x7F >> piece.size());
            for (std::size_t i = 1; i < piece.size(); ++i) {
                code = code << 6 | (static_cast<unsigned char>(piece[i]) & 0x3F);
            }
            std::snprintf(text, sizeof text, "U+%04X", code);
        }
        named += (named.empty() ? "" : " ") + std::string(text);
    }
    return named;
}

// Hands the command line to the application as the program's text: the lobby's line is GBK
// already; a file's name comes in the system's UTF-8, and one that GBK cannot hold is refused.
void TakeCommandLine(const std::string& joined)
{
    if (joined.find('|') != std::string::npos) {
        theApp.SetProcessCommandLine(joined);
        return;
    }
    theApp.SetProcessCommandLine(platform::Utf8ToGbk(joined));
    theApp.SetCommandLineUnusableCharacters(UnusableCharacters(joined));
}

void EndOnSignal()
{
    CMainFrame* frame = theApp.GetMainFrame();
    if (frame != nullptr && frame->Exists()) {
        frame->EndNow();
    } else {
        PostQuitMessage(0);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("mrvt %d.%d\n", theApp.GetVersionMajor(), theApp.GetVersionMinor());
        return 0;
    }
    // Before any thread, and before anything from outside is read: no other program of the user's
    // reads the client's memory or takes its descriptors.
    std::string closed;
    if (!platform::MakeUndumpable(&closed)) {
        std::fprintf(stderr, "mrvt: %s\n", closed.c_str());
    }
    // Before any thread: it may write the environment, which threads read.
    if (!platform::PublishRuntimeFolder()) {
        std::fprintf(stderr, "mrvt: no private runtime folder can be made\n");
    }
    TakeCommandLine(JoinedArguments(argc, argv));
    theApp.SetProcessArguments(std::vector<std::string>(argv + 1, argv + argc));
    platform::SelectDisplayBackend(HasDisplay() ? platform::DisplayBackend::Sdl : platform::DisplayBackend::Null);
    // Without its display the client cannot end in order; the settings are what it keeps.
    platform::SetDisplayLostHook([] { theApp.SaveSettings(); });

    int code = 0;
    if (theApp.InitInstance()) {
        // Ctrl+C or a SIGTERM ends the client the way a close of its window does.
        std::string error;
        if (!platform::WatchEndSignals([] { EndOnSignal(); }, &error)) {
            std::fprintf(stderr, "mrvt: the end signals are not caught: %s\n", error.c_str());
        }
        MSG msg{};
        while (GetMessage(&msg)) {
            DispatchMessage(msg);
        }
        code = static_cast<int>(msg.wParam);
    }
    const int exitCode = theApp.ExitInstance();
    return code != 0 ? code : exitCode;
}
