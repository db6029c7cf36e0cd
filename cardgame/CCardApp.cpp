#include "cardgame/CCardApp.h"

#include <utility>

#include "cardgame/CCardMainView.h"
#include "cardgame/CardResourceNames.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/shell/ReplayRecorder1.h"
#include "framework/shell/ReplayRecorder2.h"
#include "net/ZekLog.h"
#include "net/ZekUtils.h"
#include "platform/FileTypes.h"
#include "platform/Paths.h"

namespace {

constexpr const char* kReplayIcon = "share\\Image\\common\\replayico.ico";
constexpr const char* kReplayPlayer = "Veravudu.exe";
constexpr const char* kReplaySuffix = "lqrep";
// 您的网络出现了异常，请重新登录大厅。
constexpr const char* kTextNetworkError =
    "\xc4\xfa\xb5\xc4\xcd\xf8\xc2\xe7\xb3\xf6\xcf\xd6\xc1\xcb\xd2\xec\xb3\xa3\xa3\xac"
    "\xc7\xeb\xd6\xd8\xd0\xc2\xb5\xc7\xc2\xbc\xb4\xf3\xcc\xfc\xa1\xa3";

std::string TrimBlanks(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

CCardApp::CCardApp(std::string appName, int defaultPort, int versionMajor, int versionMinor)
    : CGameApp(std::move(appName), defaultPort, versionMajor, versionMinor)
{
}

CCardApp::~CCardApp() = default;

int CCardApp::InitInstance()
{
    RegisterReplayFileType();
    TakeReplayFromCommandLine();
    return CGameApp::InitInstance();
}

void CCardApp::TakeReplayFromCommandLine()
{
    // A name that lost characters on its way into the program names another file, or none.
    if (CommandLineHasUnusableCharacters()) {
        return;
    }
    std::string text = commandLine_;
    for (char& c : text) {
        if (c == '"') {
            c = ' ';
        }
    }
    text = TrimBlanks(text);
    std::string rest = text;
    const std::string program = platform::ProgramFolder() + platform::ProgramFileName();
    if (text.compare(0, program.size(), program) == 0) {
        rest = TrimBlanks(text.substr(program.size()));
    }
    if (rest.empty() || !PathExists(rest.c_str(), 0)) {
        return;
    }
    if (EndsWith(text, kReplaySuffix)) {
        SetReplayMode(1);
    }
    replayPath_ = rest;
}

std::unique_ptr<BaseObject> CCardApp::MakeReplayPanel(bool match, unsigned maxStepDelayMs)
{
    std::unique_ptr<ReplayPanel> panel;
    if (match) {
        panel = std::make_unique<ReplayRecorder2>();
    } else {
        panel = std::make_unique<ReplayRecorder1>();
    }
    panel->SetMaxStepDelay(maxStepDelayMs);
    return panel;
}

void CCardApp::OnNetworkError()
{
    if (IsStandalone() != 0) {
        return;
    }
    if (auto* view = dynamic_cast<CCardMainView*>(GetMainGame())) {
        view->StopClockTimer();
        view->StopIdleKick();
    }
    Relaunch();
    ShowNotice(kTextNetworkError, 10, 0, std::string());
}

int CCardApp::PlaySound(int resourceId, unsigned flags)
{
    if (IsSoundMuted() == 0) {
        return 0;
    }
    return PlaySoundResource(resourceId, flags);
}

void CCardApp::RegisterReplayFileType()
{
    // Without the platform's folder the client opens its replays itself, under its own icon.
    const std::string platformDir = GetPlatformDir();
    RegisterFileType(kReplayExtension, kReplayClass, kReplayDescription,
                     platformDir.empty() ? platform::ProgramFolder() + kReplayIconFile : platformDir + kReplayIcon);
}

void CCardApp::RegisterFileType(const std::string& extension, const std::string& className,
                                const std::string& description, const std::string& iconPath)
{
    // The opener is named by its full path only: a bare name would be looked up in the desktop's
    // search path. Without the platform folder there is no player of it: the client opens the file,
    // named by its own path as the system gives it.
    const std::string platformDir = GetPlatformDir();
    const platform::FileType type{extension, className, description, iconPath,
                                  !platformDir.empty() ? platform::NativePath(platformDir + kReplayPlayer)
                                                       : platform::ExecutablePath()};
    // An installed client brought the type with it, where the desktop knows it from the install.
    if (platform::FileTypeInstalledWith(type, platform::NativePath(platform::ProgramFolder()))) {
        return;
    }
    std::string error;
    if (!platform::RegisterFileType(type, &error)) {
        ZekLog("the file type %s is not registered: %s", extension.c_str(), error.c_str());
    }
}
