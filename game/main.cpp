// The client's entry. The lobby starts it with one '|'-separated argument; a replay file path plays
// the replay. A path comes from the shell or the desktop in the system's encoding (UTF-8) and
// becomes the program's GBK here; the lobby's line is GBK already. The application object is built
// before the entry, as the only one; the main thread runs its start, the message loop of its
// window, and its end.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/CMainFrame.h"
#include "game/CMrVtApp.h"
#include "platform/EndSignals.h"
#include "platform/Gbk.h"
#include "platform/HostWindow.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"

namespace {

CMrVtApp theApp;

// A window on the user's display when there is one; otherwise the client runs without a display.
bool HasDisplay()
{
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// The arguments as the program's text.
std::string CommandLineOf(int argc, char** argv)
{
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        commandLine += (i > 1 ? " " : "") + std::string(argv[i]);
    }
    const bool lobbyLine = commandLine.find('|') != std::string::npos;
    return lobbyLine ? commandLine : platform::Utf8ToGbk(commandLine);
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
    // Before any thread: it may write the environment, which threads read.
    if (!platform::PublishRuntimeFolder()) {
        std::fprintf(stderr, "mrvt: no private runtime folder can be made\n");
    }
    theApp.SetProcessCommandLine(CommandLineOf(argc, argv));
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
