// CGameApp: the identity, the lobby's command line and the settings files and folders.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

#include "engine/scene/BaseObject.h"
#include "framework/core/BodyView.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameCommThread.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/CommWaitView.h"
#include "framework/core/FrameworkResourceNames.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/FrameworkTimes.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameLink.h"
#include "framework/core/LobbyCommandLine.h"
#include "framework/core/LobbyLeaveRecord.h"
#include "framework/core/LobbyMatchStartupRecord.h"
#include "framework/core/LobbyMessages.h"
#include "framework/core/LobbySignReply.h"
#include "framework/core/LobbyStartupRecord.h"
#include "framework/core/LobbyUrlRecord.h"
#include "framework/core/RecordFields.h"
#include "framework/core/TableSettlement.h"
#include "framework/core/WaitCursor.h"
#include "framework/core/WaitDialogState.h"
#include "net/ZekLog.h"
#include "net/ZekUtils.h"
#include "platform/Gbk.h"
#include "platform/HostWindow.h"
#include "platform/Ini.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Process.h"
#include "platform/WaitKeeper.h"

namespace {

constexpr const char* kTextStartFromLobby =
    "\xB8\xC3\xB3\xCC\xD0\xF2\xB1\xD8\xD0\xEB\xB4\xD3\xD3\xCE\xCF\xB7\xB4\xF3"
    "\xCC\xFC\xD6\xD0\xC6\xF4\xB6\xAF,\xCA\xC7"
    "\xB7\xF1\xC6\xF4\xB6\xAF\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xA3\xBF\r\n\r\n("
    "frame2.0)"; // 该程序必须从游戏大厅中启动,是否启动游戏大厅？\r\n\r\n(frame2.0)

// 找不到文件：%s
constexpr const char* kTextNoSuchFile = "\xD5\xD2\xB2\xBB\xB5\xBD\xCE\xC4\xBC\xFE\xA3\xBA%s";

// 无法打开文件：%s（它不是存盘文件 .lqrep）
constexpr const char* kTextNotAReplay = "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xA3\xBA%s\xA3\xA8"
                                        "\xCB\xFC\xB2\xBB\xCA\xC7\xB4\xE6\xC5\xCC\xCE\xC4\xBC\xFE .lqrep\xA3\xA9";

// 无法打开文件：%s（文件名中有本程序无法使用的字符：%s）
constexpr const char* kTextUnusableName =
    "\xCE\xDE\xB7\xA8\xB4\xF2\xBF\xAA\xCE\xC4\xBC\xFE\xA3\xBA%s\xA3\xA8\xCE\xC4\xBC\xFE\xC3\xFB\xD6\xD0\xD3\xD0"
    "\xB1\xBE\xB3\xCC\xD0\xF2\xCE\xDE\xB7\xA8\xCA\xB9\xD3\xC3\xB5\xC4\xD7\xD6\xB7\xFB\xA3\xBA%s\xA3\xA9";

// …… between the start and the end of a name too long to show whole
constexpr const char* kTextElided = "\xA1\xAD\xA1\xAD";

// A line break, a tab or another control byte of a name shows as '?': a name full of line breaks
// would push the rest of the box's text (the reason) out of it. No GBK character has such a byte.
std::string WithoutControlBytes(std::string name)
{
    for (char& c : name) {
        // The cast matters where char is signed: the bytes of a GBK character from 0x80 up would
        // be negative, count as below 0x20 and turn into question marks.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = '?';
        }
    }
    return name;
}

// The name as a box shows it, on one line: whole when it is short, else its first and last bytes
// around the dots, cut at characters. A name of any length keeps the box a box.
std::string ShownPath(const std::string& path, std::size_t limit)
{
    if (path.size() <= limit) {
        return WithoutControlBytes(path);
    }
    // The tail gets two thirds, because a path ends with the file's name. With a limit of 90, a
    // name of 200 bytes shows about its first 30 and last 60 bytes; the dots come on top of the
    // limit.
    const std::size_t headBytes = limit / 3;
    const std::size_t tailBytes = limit - headBytes;
    std::size_t head = 0;
    std::size_t tail = path.size();
    // The walk has to begin at the first byte: a GBK trail byte can have the same value as a lead
    // byte, so a character's start cannot be told from the middle of the text.
    for (std::size_t at = 0; at < path.size();) {
        const bool pair = at + 1 < path.size() && platform::IsGbkLeadByte(static_cast<unsigned char>(path[at])) &&
                          platform::IsGbkTrailByte(static_cast<unsigned char>(path[at + 1]));
        const std::size_t next = at + (pair ? 2 : 1);
        // The head ends at the last character that fits whole. With 30 head bytes, a pair starting
        // at 29 would end at 31, so the head stops at 29.
        if (next <= headBytes) {
            head = next;
        }
        // The tail begins at the first character start inside the last tailBytes bytes; a pair
        // that straddles that point is left out. The subtraction cannot go below zero, since the
        // path is longer than the limit here.
        if (at >= path.size() - tailBytes && tail == path.size()) {
            tail = at;
        }
        at = next;
    }
    return WithoutControlBytes(path.substr(0, head)) + kTextElided + WithoutControlBytes(path.substr(tail));
}

// 无法启动游戏大厅：没有设置大厅程序（%s 中 [SYSTEM] 的 ExePath）。
constexpr const char* kTextNoLobbyProgram =
    "\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xA3\xBA\xC3\xBB\xD3\xD0\xC9\xE8\xD6\xC3"
    "\xB4\xF3\xCC\xFC\xB3\xCC\xD0\xF2\xA3\xA8%s \xD6\xD0 [SYSTEM] \xB5\xC4 ExePath\xA3\xA9\xA1\xA3";

// 无法启动游戏大厅 %s：%s
constexpr const char* kTextLobbyNotStarted =
    "\xCE\xDE\xB7\xA8\xC6\xF4\xB6\xAF\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC %s\xA3\xBA%s";

// The most that GameIniText returns of a setting, in bytes; longer values are cut, not refused.
constexpr std::size_t kSettingChars = 259;

constexpr std::size_t kColourChars = 257;

} // namespace

void CGameApp::SetRequiredVersion(int major, int minor)
{
    requiredMajor_ = major;
    requiredMinor_ = minor;
}

// The limit of 255 goes through GbkCutLength, because a plain cut at that byte could split a
// two-byte character.
void CGameApp::SetNoticeText(const std::string& text)
{
    noticeText_ = text.substr(0, recordfields::GbkCutLength(text, 255));
}

// Sets the same values that ParseCommandLine takes from the lobby. A later successful parse
// replaces them, unless standalone_ is set and the parse is skipped.
void CGameApp::SetIdentity(std::int32_t userId, int table, int seat, int lookOn)
{
    line_.userId = userId;
    ownTable_ = table;
    ownSeat_ = seat;
    line_.lookOn = lookOn;
}

// Returns 1 once the program has been started, which does not mean that the lobby is ready. Both
// failures are logged and shown to the user here, so the caller need not report them again.
int CGameApp::StartLobby()
{
    const std::string exe = GetPlatformExePath();
    if (exe.empty()) {
        ZekLog("the platform's program is not set in the shared settings (%s, [SYSTEM] ExePath); the lobby cannot "
               "start",
               GetSharedIniPath().c_str());
        TellUser(FormatText(kTextNoLobbyProgram, GetSharedIniPath().c_str()));
        return 0;
    }
    std::string error;
    if (!platform::StartProgram(platform::NativePath(exe), {}, &error)) {
        ZekLog("the lobby %s could not start: %s", exe.c_str(), error.c_str());
        TellUser(FormatText(kTextLobbyNotStarted, exe.c_str(), error.c_str()));
        return 0;
    }
    return 1;
}

// The folder ends with a slash, so a file name can be appended directly: character 7 gives
// Share/Image/Character/7/ below the platform or program folder.
std::string CGameApp::GetCharacterDir(int characterId)
{
    return GetPlatformDirOrProgram() + FormatText("Share/Image/Character/%d/", characterId);
}

int CGameApp::AskYesNo(const std::string& text)
{
    return platform::AskYesNo(text, appName_, true) ? 1 : 0;
}

void CGameApp::TellUser(const std::string& text)
{
    platform::ShowMessageBox(mainWindow_, text, appName_);
}

// Handles a start with a file name in place of the lobby's fields. Text with a '|' is taken for
// lobby fields and empty text for a plain start; both return false and leave the answer to the
// caller. True means that the user has been told the reason.
bool CGameApp::TellNamedFileProblem()
{
    std::string path = commandLine_;
    std::erase(path, '"');
    TrimSpaces(path);
    if (path.empty() || path.find('|') != std::string::npos) {
        return false;
    }
    const std::string shown = ShownPath(path, kShownPathBytes);
    // This comes before the look at the disk: with characters missing from the name, a message
    // that the file does not exist would mislead.
    if (!unusableCharacters_.empty()) {
        ZekLog("%s has characters the program cannot use (%s); the client ends", path.c_str(),
               unusableCharacters_.c_str());
        TellUser(FormatText(kTextUnusableName, shown.c_str(), unusableCharacters_.c_str()));
        return true;
    }
    const bool exists = PathExists(path.c_str(), 0);
    // The log gets the full path, the message box the shortened one. Both alternatives hold
    // exactly one %s, which the shared argument needs.
    ZekLog(exists ? "%s is no replay file (.lqrep); the client ends" : "%s does not exist; the client ends",
           path.c_str());
    TellUser(FormatText(exists ? kTextNotAReplay : kTextNoSuchFile, shown.c_str()));
    return true;
}

// Returns 1 if the start may go on and 0 if the client has to end. Standalone runs, replays among
// them, have no lobby fields and pass at once.
int CGameApp::ParseCommandLine()
{
    if (standalone_) {
        return 1;
    }
    LobbyCommandLine line;
    switch (line.Parse(commandLine_, defaultPort_)) {
    case LobbyCommandLine::Result::kTooFewFields:
        // A file named alone was meant to be opened: the lobby question would not answer that.
        if (TellNamedFileProblem()) {
            return 0;
        }
        // The result is 0 after a yes as well: the lobby runs as a program of its own, and this
        // process has no table to join.
        if (AskYesNo(kTextStartFromLobby) == 1) {
            StartLobby();
        }
        return 0;
    case LobbyCommandLine::Result::kInvalid:
        ZekLog("%s", line.Error().c_str());
        std::fprintf(stderr, "%s\n", line.Error().c_str());
        return 0;
    case LobbyCommandLine::Result::kOk:
        break;
    }
    // The fields are parsed into a local object and taken over after success, so a faulty command
    // line leaves the earlier identity untouched.
    line_ = line;
    ownTable_ = line.table;
    ownSeat_ = line.seat;
    return 1;
}

// The inner call reads the program's ini file, and its result is the default for the user's ini
// file. A key set in both files therefore gives the user's value, and one missing from both gives
// an empty string.
std::string CGameApp::GameIniText(const char* section, const char* key) const
{
    std::string value = GetPrivateProfileString(section, key, GetPrivateProfileString(section, key, "", GetIniPath()),
                                                GetUserIniPath());
    value.resize(recordfields::GbkCutLength(value, kSettingChars));
    return value;
}

// Looks up in the same order as GameIniText; the caller's fallback counts when neither file has
// the key.
int CGameApp::GameIniInt(const char* section, const char* key, int fallback) const
{
    return GetPrivateProfileInt(section, key, GetPrivateProfileInt(section, key, fallback, GetIniPath()),
                                GetUserIniPath());
}

// Writes to the user's file alone. Since that file is read first, the new value takes effect at
// the next GameIniText or GameIniInt, while the program's own ini file keeps its defaults.
bool CGameApp::WriteGameIni(const char* section, const char* key, const std::string& value) const
{
    // A folder that cannot be made fails the write, which the caller hears of.
    (void)platform::EnsureFolder(platform::UserConfigFolder());
    return WritePrivateProfileString(section, key, value.c_str(), GetUserIniPath());
}

COLORREF CGameApp::SkinColour(const std::string& skinIni, const char* key, COLORREF fallback) const
{
    std::string value = GetPrivateProfileString("CommColors", key, "", skinIni);
    value.resize(recordfields::GbkCutLength(value, kColourChars));
    return ParseRgb(value, fallback);
}

std::string CGameApp::GetModuleDir() const
{
    return platform::ProgramFolder();
}

// Makes the folder on each call, so it exists again even if it was removed in between. The path
// ends with a slash for appending a file name.
std::string CGameApp::GetTempDir() const
{
    const std::string folder = GetUserCacheDir() + "temp/";
    // A folder that cannot be made fails the writes into it, which say so.
    (void)platform::EnsureFolder(platform::NativePath(folder));
    return folder;
}

std::string CGameApp::GetIniPath() const
{
    return platform::ProgramFolder() + appName_ + ".ini";
}

std::string CGameApp::GetUserIniPath() const
{
    return platform::SystemPath(platform::UserConfigFolder() / (appName_ + ".ini"));
}

std::string CGameApp::GetLobbyIniPath() const
{
    return GetPlatformDirOrProgram() + "DireZadu.ini";
}

// The file belongs to one user, so the user id has to be set before, by ParseCommandLine or
// SetIdentity. User 1234 gets users/1234.dat.
std::string CGameApp::GetUserDataFile() const
{
    return GetPlatformDirOrUserData() + FormatText("users/%d.dat", line_.userId);
}

// A configured skin counts if its file exists; otherwise the skin beside the program is tried. An
// empty result means that neither was found, so a path returned here existed when it was checked.
std::string CGameApp::GetSkinIniPath() const
{
    const std::string configured = GameIniText("SKIN", "Path");
    if (!configured.empty() && PathExists(configured.c_str(), 0)) {
        return configured;
    }
    const std::string fallback = platform::ProgramFolder() + "skins/skin.ini";
    return PathExists(fallback.c_str(), 0) ? fallback : std::string();
}

// A setting that holds more than spaces wins and is returned trimmed, as TrimSpaces works on the
// string itself. Otherwise the address is built from the room's advert host and the game id, so
// both have to be known by then.
std::string CGameApp::GetAdvertUrl() const
{
    std::string url = GameIniText("ADVERT", "WWW3");
    if (!TrimSpaces(url).empty()) {
        return url;
    }
    return FormatText("http://%s/advert/window/%d/qv.htm", recordfields::FieldText(room_.advertHost).c_str(),
                      line_.gameId);
}

// Has no built-in default, unlike GetAdvertUrl: an empty result means that no address is
// configured.
std::string CGameApp::GetPayUrl() const
{
    std::string url = GameIniText("ADVERT", "Pay");
    return TrimSpaces(url);
}

// A configured path is used as it stands, without a test that it exists; without one, the file is
// named keys in the user's configuration folder.
std::string CGameApp::GetKeyFilePath() const
{
    const std::string configured = GameIniText("Files", "KeyFile");
    return configured.empty() ? platform::SystemPath(platform::UserConfigFolder() / "keys") : configured;
}

std::string CGameApp::GetLogFolder() const
{
    return GameIniText("Files", "LogFolder");
}
