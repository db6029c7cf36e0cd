#include "framework/panel/SubSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/RecordFields.h"
#include "framework/panel/AdvertBar.h"
#include "framework/panel/ChatText.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/SidePanelHost.h"
#include "framework/panel/UserListBar.h"
#include "framework/shell/ScreenshotJpeg.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/Ini.h"

namespace {

constexpr char kRootName[] = "GameFrame";
constexpr char kOperateBarName[] = "OpereateBar";
constexpr char kAdvertBarName[] = "AdvertBar";
constexpr char kMatchListBarName[] = "MatchListBar";
constexpr char kUserListBarName[] = "UserListBar";
constexpr char kChatBoxName[] = "ChatBox";
constexpr char kInputBarName[] = "InputBar";

// Engine integer settings the root object writes: the user list's and score table's metrics.
constexpr int kSettingTabHeight = 50007;
constexpr int kSettingHeaderHeight = 50008;
constexpr int kSettingRowHeight = 50009;
constexpr int kSettingBelowTable = 50011;

// The bars move, show and hide with the panel and are deleted with it; each is placed on its own.
constexpr int kBarLink = LinkFlags::kOwned | LinkFlags::kZ | LinkFlags::kShowWith | LinkFlags::kHideWith;
// The bars lie just above the frame drawn behind them, which takes the panel's depth.
constexpr double kBarDepth = 0.01;

constexpr char kColumnName[] = "\xD3\xC3\xBB\xA7\xC3\xFB";            // 用户名
constexpr char kColumnSilver[] = "\xD2\xF8\xD7\xD3";                  // 银子
constexpr char kColumnScore[] = "\xBB\xFD\xB7\xD6";                   // 积分
constexpr char kColumnWealth[] = "\xB2\xC6\xB8\xBB\xB5\xC8\xBC\xB6";  // 财富等级
constexpr char kColumnLevel[] = "\xBC\xB6\xB1\xF0";                   // 级别
constexpr char kColumnWatched[] = "\xC5\xD4\xB9\xDB\xB6\xD4\xCF\xF3"; // 旁观对象

// " 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s\r\n", and with " 第%d桌" after the room.
constexpr char kWelcomeRandom[] =
    " \xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD <s=180,c=%d,e=b>%s\r\n<> \xC4\xFA\xB5\xC4\xCE\xBB\xD6\xC3\xA3\xBA%s\r\n";
constexpr char kWelcomeTable[] = " \xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD <s=180,c=%d,e=b>%s\r\n<> "
                                 "\xC4\xFA\xB5\xC4\xCE\xBB\xD6\xC3\xA3\xBA%s \xB5\xDA%d\xD7\xC0\r\n";
// " <z=lq系统通知><c=255> 游戏截图已保存到<url_text=%s,临时目录><c=255>\r\n"
constexpr char kScreenshotSaved[] =
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA><c=255> \xD3\xCE\xCF\xB7\xBD\xD8\xCD\xBC\xD2\xD1\xB1\xA3\xB4\xE6\xB5\xBD"
    "<url_text=%s,\xC1\xD9\xCA\xB1\xC4\xBF\xC2\xBC><c=255>\r\n";
constexpr char kAdvicePath[] = "/advice.aspx?gameid=%d";

// Room notices.
constexpr int kNoticeColour = 255;
constexpr int kLookerColour = 2906200;
constexpr std::int32_t kPrivileged = 0x1000;
constexpr char kUserEnteredRandom[] = " <c=%d>%s\xBD\xF8\xC8\xEB \r\n";             //  <c=%d>%s进入 \r\n
constexpr char kUserEntered[] = " <c=%d>%s\xBD\xF8\xC8\xEB\xB5\xDA%d\xD7\xC0 \r\n"; //  <c=%d>%s进入第%d桌 \r\n
constexpr char kUserLeftRandom[] = " <c=%d>%s\xC0\xEB\xBF\xAA \r\n";                //  <c=%d>%s离开 \r\n
constexpr char kUserLeft[] = " <c=%d>%s\xC0\xEB\xBF\xAA\xB5\xDA%d\xD7\xC0 \r\n";    //  <c=%d>%s离开第%d桌 \r\n
constexpr char kLookerEntered[] = " <c=%d>%s\xBD\xF8\xC8\xEB\xC5\xD4\xB9\xDB \r\n"; //  <c=%d>%s进入旁观 \r\n
constexpr char kLookerLeft[] = " <c=%d>%s\xCD\xCB\xB3\xF6\xC5\xD4\xB9\xDB \r\n";    //  <c=%d>%s退出旁观 \r\n
constexpr char kRandomTableStarted[] = " <c=255>"
                                       "\xCB\xE6\xBB\xFA\xB7\xD6\xD7\xC0\xB3\xC9\xB9\xA6\xA3\xAC\xD3\xCE\xCF\xB7\xBF"
                                       "\xAA\xCA\xBC\r\n"; //  <c=255>随机分桌成功，游戏开始\r\n
constexpr char
    kRandomTable[] = " <c=255>\xC4\xFA\xD2\xD1\xBE\xAD\xB1\xBB\xCB\xE6\xBB\xFA\xB7\xD6\xC5\xE4\xB5\xBD\xB5\xDA%"
                     "d\xD7\xC0\r\n"; //  <c=255>您已经被随机分配到第%d桌\r\n
constexpr char kTableChanged[] =
    " <c=255>\xC4\xFA\xD2\xD1\xBE\xAD\xB1\xBB\xBB\xBB\xB5\xBD\xB5\xDA%d\xD7\xC0\r\n"; //  <c=255>您已经被换到第%d桌\r\n

int Whole(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

template <class T> T* SubSystem::AddBar()
{
    auto owned = std::make_unique<T>();
    T* bar = owned.get();
    AddObject(std::move(owned));
    if (!bar->IsRegistered()) {
        return nullptr;
    }
    AddChild(bar, kBarLink);
    PlaceAt(bar, GetZ() + kBarDepth);
    return bar;
}

int SubSystem::OnCreate()
{
    CGameApp* app = GetApp();
    if (app != nullptr && app->IsMatch() != 0) {
        CreateMatchListBar();
    } else {
        if (CanvasObject* frame = CreateCanvas(100, 100, CanvasObject::kColourKey)) {
            barsFrameId_ = frame->GetId();
            AddChild(frame, kBarLink);
        }
        CreateAdvertBar();
        CreateUserListBar();
    }
    CreateChatBox();
    CreateInputBar();
    return 0;
}

CanvasObject* SubSystem::GetBarsFrame()
{
    return FindPart<CanvasObject>(*this, barsFrameId_);
}

UserListBar* SubSystem::GetUserListBar()
{
    return dynamic_cast<UserListBar*>(FindObject(kUserListBarName));
}

AdvertBar* SubSystem::GetAdvertBar()
{
    return dynamic_cast<AdvertBar*>(FindObject(kAdvertBarName));
}

MatchListBar* SubSystem::GetMatchListBar()
{
    return nullptr;
}

void SubSystem::CreateAdvertBar()
{
    AddBar<AdvertBar>();
}

void SubSystem::CreateOperateBar() {}

void SubSystem::CreateMatchListBar() {}

void SubSystem::CreateChatBox() {}

void SubSystem::CreateUserListBar()
{
    UserListBar* bar = AddBar<UserListBar>();
    CGameApp* app = GetApp();
    if (bar == nullptr || app == nullptr) {
        return;
    }
    bar->AddColumn(0, 138, kColumnName);
    if (app->IsFlag12Bit2() != 0) {
        bar->AddColumn(2, 60, kColumnSilver);
        bar->AddColumn(1, 60, kColumnScore);
        bar->AddColumn(4, 80, kColumnWealth);
        bar->AddColumn(3, 80, kColumnLevel);
    } else {
        bar->AddColumn(1, 60, kColumnScore);
        bar->AddColumn(3, 80, kColumnLevel);
        bar->AddColumn(2, 60, kColumnSilver);
    }
    bar->AddColumn(5, 80, kColumnWatched);
    bar->Layout();
}

void SubSystem::CreateInputBar() {}

void SubSystem::CreateDepositMenu() {}

void SubSystem::AddQuickChatPhrases() {}

void SubSystem::ToggleDepositMenu() {}

int SubSystem::ImageHeight(const char* name)
{
    ImageView view;
    GetImage(&view, name, 0);
    return view.height;
}

int SubSystem::Setting(int key)
{
    return GetIntSetting(key);
}

int SubSystem::GetOperateBarHeight()
{
    return FindObject(kOperateBarName) != nullptr ? ImageHeight(kSystemOperateBar) : 0;
}

int SubSystem::GetAdvertBarHeight()
{
    CGameApp* app = GetApp();
    const int seats = std::max(app != nullptr ? app->GetSeatCount() : 0, 4);
    return Setting(kSettingBelowTable) + Setting(kSettingRowHeight) * seats + Setting(kSettingHeaderHeight) +
           Setting(kSettingTabHeight) + 1;
}

int SubSystem::GetMatchListBarHeight()
{
    return ImageHeight(kSystemMatchListBar);
}

int SubSystem::GetUserRowHeight()
{
    return ImageHeight(kUserListBlock);
}

int SubSystem::GetUserListBarHeight()
{
    CGameApp* app = GetApp();
    int rows = 0;
    if (app != nullptr) {
        rows = app->IsFlag13Bit3() != 0 && app->IsLookOn() == 0 ? 2 : app->GetSeatCount() + 1;
    }
    return ImageHeight(kSystemUserListBar) + Setting(kSettingBelowTable) + rows * GetUserRowHeight();
}

int SubSystem::GetInputBarHeight()
{
    return ImageHeight(kSystemInputBar);
}

int SubSystem::GetChatBoxHeight()
{
    RECT rect{};
    GetRect(&rect);
    const int height = rect.bottom - rect.top;
    CGameApp* app = GetApp();
    if (app != nullptr && app->IsMatch() != 0) {
        return height - (GetOperateBarHeight() + GetMatchListBarHeight() + GetInputBarHeight());
    }
    return height - (GetAdvertBarHeight() + GetOperateBarHeight() + GetUserListBarHeight() + GetInputBarHeight()) - 1;
}

void SubSystem::PlaceTop(BaseObject* bar, double x, double top, double w, double h)
{
    bar->SetSize(w, h);
    bar->SetPos(x, top + Whole(h / 2));
}

void SubSystem::Layout()
{
    RECT rect{};
    GetRect(&rect);
    const int left = rect.left;
    const int top = rect.top;
    const int bottom = rect.bottom;
    const int width = rect.right - rect.left;
    const double centreX = left + width / 2;
    const int operateHeight = GetOperateBarHeight();

    if (BaseObject* bar = FindObject(kOperateBarName)) {
        PlaceTop(bar, centreX, top, width, operateHeight);
        bar->Invalidate();
    }
    if (AdvertBar* bar = GetAdvertBar()) {
        PlaceTop(bar, centreX, top, width - 2, GetAdvertBarHeight());
        bar->Invalidate();
        bar->Arrange();
    }
    if (BaseObject* bar = FindObject(kMatchListBarName)) {
        PlaceTop(bar, centreX, top + operateHeight, width, GetMatchListBarHeight());
        bar->Show();
        bar->Invalidate();
    }
    if (UserListBar* bar = GetUserListBar()) {
        const int advertHeight = GetAdvertBarHeight();
        const int listHeight = GetUserListBarHeight();
        PlaceTop(bar, centreX, top + operateHeight + advertHeight, width - 2, listHeight);
        bar->Show();
        bar->Invalidate();
        bar->Layout();
        if (CanvasObject* frame = GetBarsFrame()) {
            const int frameHeight = listHeight + advertHeight + 2;
            frame->Clear();
            frame->Create(width, frameHeight, CanvasObject::kColourKey, frame->GetRenderer());
            ImageView pieces[3];
            for (int i = 0; i < 3; ++i) {
                GetImage(&pieces[i], kBitSystemBar, i);
            }
            if (pieces[0].height > 0) {
                frame->DrawThreeImages(&pieces[0], &pieces[1], &pieces[2]);
            }
            PlaceAt(frame, GetZ());
            frame->SetPos(centreX, top + operateHeight + frameHeight / 2);
            frame->Show();
            frame->Invalidate();
        }
    }
    if (BaseObject* chat = FindObject(kChatBoxName)) {
        const int chatHeight = GetChatBoxHeight();
        if (chatHeight >= 1) {
            chat->SetPos(left + (width + 1) / 2, bottom - GetInputBarHeight() - chatHeight / 2);
            chat->SetSize(width, chatHeight);
            chat->Show();
        } else {
            chat->Hide();
        }
        chat->Invalidate();
    }
    if (BaseObject* input = FindObject(kInputBarName)) {
        const int inputHeight = GetInputBarHeight();
        input->SetSize(width + 1, inputHeight);
        input->SetPos(centreX, bottom - inputHeight / 2);
        input->Invalidate();
    }
}

void SubSystem::Start()
{
    if (UserListBar* bar = GetUserListBar()) {
        bar->Refresh();
    }
    if (AdvertBar* bar = GetAdvertBar()) {
        bar->DrawHistory();
    }
    CGameApp* app = GetApp();
    if (app == nullptr || FindObject(kChatBoxName) == nullptr) {
        return;
    }
    char line[512];
    if (app->IsFlag13Bit3() != 0 && app->IsLookOn() == 0) {
        std::snprintf(line, sizeof line, kWelcomeRandom, kWelcomeColour, app->GetZoneName().c_str(),
                      app->GetRoomName().c_str());
    } else {
        std::snprintf(line, sizeof line, kWelcomeTable, kWelcomeColour, app->GetZoneName().c_str(),
                      app->GetRoomName().c_str(), app->GetTableId() + 1);
    }
    app->PostChatText(line);
    if (auto* host = dynamic_cast<SidePanelHost*>(FindObject(kRootName))) {
        host->StartNoticeDownload();
    }
}

void SubSystem::StartMatchClock() {}

void SubSystem::ClearChat() {}

void SubSystem::ToggleFacePanel() {}

std::tm SubSystem::LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    return local != nullptr ? *local : std::tm{};
}

std::string SubSystem::ScreenshotStem(const std::tm& when)
{
    CGameApp* app = GetApp();
    char stem[256];
    std::snprintf(stem, sizeof stem, "%s_%d_%d%d_%d", app != nullptr ? app->GetAppName().c_str() : "",
                  app != nullptr ? static_cast<int>(app->GetUserId()) : 0, when.tm_year + 1900,
                  (when.tm_mon + 1) * 100 + when.tm_mday, when.tm_hour * 10000 + when.tm_min * 100 + when.tm_sec);
    return stem;
}

void SubSystem::SaveScreenshot()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    const std::string folder = app->GetTempDir();
    SaveScreenJpeg(folder + ScreenshotStem(LocalTimeNow()) + ".jpg", kScreenshotQuality);
    // The notice goes out whether or not the file could be written.
    char line[1024];
    std::snprintf(line, sizeof line, kScreenshotSaved, folder.c_str());
    app->PostChatText(line);
}

std::string SubSystem::AdvicePageUrl()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return {};
    }
    // The advice host is a setting of the platform's web endpoints; without one, the room's web host.
    std::string host = GetPrivateProfileString("ADVERT", "AdviceHost", "", app->GetIniPath());
    if (host.empty()) {
        host = recordfields::FieldText(app->RoomRecord().advertHost);
    }
    if (host.empty()) {
        return {};
    }
    char path[64];
    std::snprintf(path, sizeof path, kAdvicePath, static_cast<int>(app->GetGameId()));
    return "http://" + host + path;
}

void SubSystem::OpenAdvicePage()
{
    CGameApp* app = GetApp();
    const std::string url = AdvicePageUrl();
    if (app != nullptr && !url.empty()) {
        (void)app->OpenUrlInLobby(url, 1);
    }
}

void SubSystem::PutInputText(const char* text, EventParam ignored, int toInput)
{
    (void)text, (void)ignored, (void)toInput;
}

void SubSystem::SendChat(const char* text)
{
    (void)text;
}

void SubSystem::ShowChatLine(const std::uint8_t* record)
{
    (void)record;
}

void SubSystem::ShowPlayerChat(const std::uint8_t* record)
{
    (void)record;
}

void SubSystem::AppendNotice(const char* text)
{
    (void)text;
}

void SubSystem::OnMemberAmulet(const std::uint8_t* record)
{
    (void)record;
}

bool SubSystem::SeatedInRandomRoom()
{
    CGameApp* app = GetApp();
    return app != nullptr && app->IsFlag13Bit3() != 0 && app->IsLookOn() == 0;
}

void SubSystem::ClearHistory()
{
    CGameApp* app = GetApp();
    if (AdvertBar* bar = GetAdvertBar(); bar != nullptr && app != nullptr) {
        app->ClearExtra();
        bar->RedrawHistory();
    }
}

void SubSystem::OnUserEntered(GamePlayerRecord* player)
{
    CGameApp* app = GetApp();
    if (app == nullptr || player == nullptr) {
        return;
    }
    const std::string name = ChatLiteral(player->DisplayName());
    app->PostChatText(SeatedInRandomRoom() ? FormatText(kUserEnteredRandom, kNoticeColour, name.c_str())
                                           : FormatText(kUserEntered, kNoticeColour, name.c_str(), player->table + 1));
    if (AdvertBar* bar = GetAdvertBar()) {
        bar->RedrawHistory();
    }
}

void SubSystem::OnUserLeft(GamePlayerRecord* player)
{
    CGameApp* app = GetApp();
    if (app == nullptr || player == nullptr) {
        return;
    }
    const std::string name = ChatLiteral(player->DisplayName());
    app->PostChatText(SeatedInRandomRoom() ? FormatText(kUserLeftRandom, kNoticeColour, name.c_str())
                                           : FormatText(kUserLeft, kNoticeColour, name.c_str(), player->table + 1));
    *player = GamePlayerRecord{};
    ClearHistory();
}

void SubSystem::OnLookerOnEntered(GamePlayerRecord* player)
{
    CGameApp* app = GetApp();
    if (app == nullptr || player == nullptr || (player->flags & kPrivileged) != 0) {
        return;
    }
    app->PostChatText(FormatText(kLookerEntered, kLookerColour, ChatLiteral(player->DisplayName()).c_str()));
}

void SubSystem::OnLookerOnLeft(GamePlayerRecord* player)
{
    CGameApp* app = GetApp();
    if (app == nullptr || player == nullptr) {
        return;
    }
    if ((player->flags & kPrivileged) == 0) {
        app->PostChatText(FormatText(kLookerLeft, kLookerColour, ChatLiteral(player->DisplayName()).c_str()));
    }
    if (UserListBar* bar = GetUserListBar()) {
        if (UserListBlock* block = bar->GetBlock()) {
            block->RemoveLookOnAllowed(player->userId);
        }
    }
}

void SubSystem::OnRandomTableAssigned()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    app->PostChatText(SeatedInRandomRoom() ? std::string(kRandomTableStarted)
                                           : FormatText(kRandomTable, app->GetTableId() + 1));
    ClearHistory();
}

void SubSystem::OnTableChanged()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    app->PostChatText(FormatText(kTableChanged, app->GetTableId() + 1));
    ClearHistory();
}

void SubSystem::OnSilverNotice(const std::uint8_t* record)
{
    (void)record;
}

void SubSystem::OnRechargeNotice(const std::uint8_t* record)
{
    (void)record;
}

void SubSystem::OnLotteryStatus(const std::uint8_t* record)
{
    (void)record;
}

void SubSystem::OnLotteryStatus2(const std::uint8_t* record)
{
    (void)record;
}

void SubSystem::OnLotteryDrawn(const std::uint8_t* record)
{
    (void)record;
}

void SubSystem::OnLotteryBroadcast(const std::uint8_t* record)
{
    (void)record;
}

void SubSystem::OnErrorText(const std::uint8_t* record)
{
    (void)record;
}

void SubSystem::OnTaskRewardFailed(const std::uint8_t* record)
{
    (void)record;
}

int SubSystem::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 1;
    }
    const EventParam p1 = record->param1;
    const EventParam p2 = record->param2;
    auto* player = EventParamAs<GamePlayerRecord>(p1);
    const auto* body = EventParamAs<const std::uint8_t>(p1);
    const auto* text = EventParamAs<const char>(p1);
    switch (record->code) {
    case kClearChat:
        ClearChat();
        break;
    case kToggleFaces:
        ToggleFacePanel();
        break;
    case kScreenshot:
        SaveScreenshot();
        break;
    case kAdvice:
        OpenAdvicePage();
        break;
    case kDepositMenu:
        ToggleDepositMenu();
        break;
    case kMatchDetail:
        if (CGameApp* app = GetApp(); app != nullptr && app->GetConnection() != nullptr) {
            (void)app->GetConnection()->Send201230(static_cast<std::int32_t>(p1));
        }
        break;
    case 80000014:
        OnUserEntered(player);
        break;
    case 80000015:
        OnLookerOnEntered(player);
        break;
    case 80000016:
        OnUserLeft(player);
        break;
    case 80000017:
        OnLookerOnLeft(player);
        break;
    case 80000018:
        OnRandomTableAssigned();
        break;
    case 80000019:
        if (UserListBar* bar = GetUserListBar()) {
            bar->Refresh();
        }
        break;
    case 80000020:
        OnTableChanged();
        break;
    case 80000021:
        OnSilverNotice(body);
        break;
    case 80000030:
        OnMatchSignedUp();
        break;
    case 80000058:
        ShowChatLine(body);
        break;
    case 80000059:
        ShowPlayerChat(body);
        break;
    case 80000060:
        // The address is a heap text handed over with the event; it is ours to free.
        if (AdvertBar* bar = GetAdvertBar(); bar != nullptr && text != nullptr) {
            bar->NavigateTo(std::string(text).c_str());
        }
        FreeEventBlock(p1);
        break;
    case 80000061:
        OnMemberAmulet(body);
        break;
    case 80000062:
        OnSeatNamesChanged(p1);
        break;
    case 80000066:
        OnLotteryStatus(body);
        break;
    case 80000067:
        OnLotteryStatus2(body);
        break;
    case 80000068:
        OnLotteryDrawn(body);
        break;
    case 80000069:
        OnLotteryBroadcast(body);
        break;
    case 80000070:
        OnErrorText(body);
        break;
    case 80000071:
        OnTaskRewardFailed(body);
        break;
    case 80000072:
        AppendNotice(text);
        break;
    case 80000073:
        PutInputText(text, p2, 0);
        break;
    case 80000074:
        PutInputText(text, p2, 1);
        break;
    case 80000076:
        // The input box's submit hands its text over on the heap.
        SendChat(text);
        FreeEventBlock(p1);
        break;
    case 80000078:
        SendChat(text);
        if (auto* menu = EventParamAs<BaseObject>(p2)) {
            menu->Hide();
            menu->Invalidate();
        }
        break;
    case 80000104:
        OnRechargeNotice(body);
        break;
    default:
        break;
    }
    return 1;
}
