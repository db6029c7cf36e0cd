#include "framework/core/CGameView.h"

#include <cstring>
#include <string>

#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "platform/ByteOrder.h"

namespace {

constexpr std::size_t kIdleKickOffset = 56;
constexpr std::size_t kNoticeTextOffset = 32;
// 由于您长时间没有开始游戏，系统请您离开游戏
constexpr char kIdleKickText[] = "\xD3\xC9\xD3\xDA\xC4\xFA\xB3\xA4\xCA\xB1\xBC\xE4\xC3\xBB\xD3\xD0\xBF\xAA\xCA\xBC"
                                 "\xD3\xCE\xCF\xB7\xA3\xAC\xCF\xB5\xCD\xB3\xC7\xEB\xC4\xFA\xC0\xEB\xBF\xAA\xD3\xCE"
                                 "\xCF\xB7";
constexpr char kIdleKickIcon[] = "qvf\xB1\xA7\xC7\xB8"; // qvf抱歉

} // namespace

CGameView::CGameView() = default;

CGameView::~CGameView() = default;

bool CGameView::KicksIdlePlayers() const
{
    CGameApp* app = GetApp();
    return app != nullptr && app->IsFlag13Bit6() != 0 && app->IsFlag13Bit7() != 0;
}

void CGameView::LoadIdleKickSeconds()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    const auto buffer = app->GetEnterReplyBuffer();
    if (buffer.size() >= kIdleKickOffset + 4) {
        idleKickSeconds_ = platform::LoadLe32Signed(buffer.data() + kIdleKickOffset);
    }
}

void CGameView::StartIdleKick()
{
    StopIdleKick();
    if (!KicksIdlePlayers() || idleKickTask_ != 0 || idleKickSeconds_ <= 0) {
        return;
    }
    const EventRecord fire{GetId(), kEventIdleKick, 0, 0};
    idleKickTask_ = AddDelayTask(static_cast<unsigned>(idleKickSeconds_) * 1000u, &fire);
}

void CGameView::StopIdleKick()
{
    if (idleKickTask_ != 0) {
        EndTask(idleKickTask_);
        idleKickTask_ = 0;
    }
}

void CGameView::RequestTableCheck()
{
    CGameApp* app = GetApp();
    if (app == nullptr || app->IsFlag13Bit1() == 0 || app->GetConnection() == nullptr) {
        return;
    }
    std::string text;
    (void)app->GetConnection()->RequestTableCheck(&text);
}

int CGameView::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 1;
    }
    const EventParam body = record->param1;
    switch (record->code) {
    case 80000063: {
        // The notice's text lies at +32 of the body; an empty one is no notice.
        const auto* bytes = reinterpret_cast<const char*>(body);
        if (bytes != nullptr && bytes[kNoticeTextOffset] != '\0') {
            OnNotify211920(body);
        }
        break;
    }
    case 80000064:
        OnSeatStateChanged(body);
        break;
    case 80000066:
        OnNotify214100(body);
        break;
    case 80000067:
        OnNotify214101(body);
        break;
    case 80000068:
        OnNotify214102(body);
        break;
    case 80000069:
        OnNotify214103(body);
        break;
    case 80000070:
        OnServerErrorText(body);
        break;
    case 80000071:
        OnNotify214110(body);
        break;
    case kEventIdleKick:
        idleKickTask_ = 0;
        if (CGameApp* app = GetApp()) {
            app->ShowNotice(kIdleKickText, 10, 48, kIdleKickIcon);
        }
        break;
    default:
        break;
    }
    return 1;
}
