// SubSystem: the creation of the bars, the bars by name, the layout, the start, the system buttons,
// the chat, the room events, the server's notices and the routing of the panel's events.
#include "framework/panel/SubSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "engine/controls/ButtonObject.h"
#include "engine/controls/ControlHelpers.h"
#include "engine/controls/EditBoxObject.h"
#include "engine/controls/TooltipObject.h"
#include "engine/core/EventCodes.h"
#include "engine/render/ImageView.h"
#include "engine/scene/CanvasObject.h"
#include "framework/core/BodyView.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameConnection.h"
#include "framework/core/CGameData.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/ChatText.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameFrameEvents.h"
#include "framework/core/RecordFields.h"
#include "framework/panel/AdvertBar.h"
#include "framework/panel/ChatBox.h"
#include "framework/panel/ChatTextView.h"
#include "framework/panel/FacePanel.h"
#include "framework/panel/InputBar.h"
#include "framework/panel/MatchListBar.h"
#include "framework/panel/OperateBar.h"
#include "framework/panel/PanelHelpers.h"
#include "framework/panel/QuickChatPhrases.h"
#include "framework/panel/SidePanelHost.h"
#include "framework/panel/UserListBar.h"
#include "framework/shell/ScreenshotJpeg.h"
#include "framework/shell/ShellResourceNames.h"
#include "platform/Clock.h"

namespace {

constexpr char kRootName[] = "GameFrame";
// The lookups go by these strings, so each must equal the name the bar registers under, letter for
// letter, including the unusual spelling here. A mismatch makes FindObject return null, and the
// bar is then treated as absent.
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

// The texts are GBK bytes written as escapes, so they do not depend on the source file's encoding.
// A hex escape swallows the hex digits that follow it, so a text that goes on with 0-9 or a-f
// directly after an escape must be split into two literals.
constexpr char kColumnName[] = "\xD3\xC3\xBB\xA7\xC3\xFB";            // 用户名
constexpr char kColumnSilver[] = "\xD2\xF8\xD7\xD3";                  // 银子
constexpr char kColumnScore[] = "\xBB\xFD\xB7\xD6";                   // 积分
constexpr char kColumnWealth[] = "\xB2\xC6\xB8\xBB\xB5\xC8\xBC\xB6";  // 财富等级
constexpr char kColumnLevel[] = "\xBC\xB6\xB1\xF0";                   // 级别
constexpr char kColumnWatched[] = "\xC5\xD4\xB9\xDB\xB6\xD4\xCF\xF3"; // 旁观对象

// " 欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s\r\n", and with " 第%d桌" after the room.
constexpr char kWelcomeRandom[] =
    " \xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD <s=180,c=%d,e=b>%s\r\n<> \xC4\xFA\xB5\xC4\xCE\xBB\xD6\xC3\xA3\xBA%s\r\n";
//  欢迎来到 <s=180,c=%d,e=b>%s\r\n<> 您的位置：%s 第%d桌\r\n
constexpr char kWelcomeTable[] = " \xBB\xB6\xD3\xAD\xC0\xB4\xB5\xBD <s=180,c=%d,e=b>%s\r\n<> "
                                 "\xC4\xFA\xB5\xC4\xCE\xBB\xD6\xC3\xA3\xBA%s \xB5\xDA%d\xD7\xC0\r\n";
// " <z=lq系统通知><c=255> 游戏截图已保存到<url_text=%s,临时目录><c=255>\r\n"
constexpr char kScreenshotSaved[] =
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA><c=255> \xD3\xCE\xCF\xB7\xBD\xD8\xCD\xBC\xD2\xD1\xB1\xA3\xB4\xE6\xB5\xBD"
    "<url_text=%s,\xC1\xD9\xCA\xB1\xC4\xBF\xC2\xBC><c=255>\r\n";
constexpr char kAdvicePath[] = "/advice.aspx?gameid=%d";

// 系统通知 从保险箱中取出 两银子 现有 两银子
constexpr char kSilverTaken[] = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> "
                                "<c=255>%s<>\xB4\xD3\xB1\xA3\xCF\xD5\xCF\xE4\xD6\xD0\xC8\xA1\xB3\xF6<c=255>%d<>"
                                "\xC1\xBD\xD2\xF8\xD7\xD3, \xCF\xD6\xD3\xD0<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3 \r\n";
constexpr char kSilverStored[] =
    // 系统通知 存入 两银子到保险箱 现有 两银子
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> "
    "<c=255>%s<>\xB4\xE6\xC8\xEB<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3\xB5\xBD\xB1\xA3\xCF\xD5\xCF\xE4, "
    "\xCF\xD6\xD3\xD0<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3 \r\n";
constexpr char kSilverAllowance[] =
    //  <z=lq系统通知> <c=255>%s<>领取了低保到%s, 共<c=255>%d<>两银子 \r\n
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> <c=255>%s<>\xC1\xEC\xC8\xA1\xC1\xCB\xB5\xCD\xB1\xA3\xB5\xBD%s, "
    "\xB9\xB2<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3 \r\n";
// 游戏
constexpr char kWordGame[] = "\xD3\xCE\xCF\xB7";
constexpr char kSilverRewardOwn[] =
    // 系统通知 您领取了 两银子奖励到游戏 现有 两银子
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> "
    "\xC4\xFA\xC1\xEC\xC8\xA1\xC1\xCB<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3\xBD\xB1\xC0\xF8\xB5\xBD\xD3\xCE\xCF\xB7, "
    "\xCF\xD6\xD3\xD0<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3 \r\n";
constexpr char kSilverReward[] =
    // 系统通知 领取了 两银子奖励到游戏 现有 两银子
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> "
    "<c=255>%s<>\xC1\xEC\xC8\xA1\xC1\xCB<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3\xBD\xB1\xC0\xF8\xB5\xBD\xD3\xCE\xCF\xB7, "
    "\xCF\xD6\xD3\xD0<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3 \r\n";
constexpr char kBaseSilver[] =
    //  <z=lq系统通知> 当前基础银为<c=255>%d<>两 \r\n
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> \xB5\xB1\xC7\xB0\xBB\xF9\xB4\xA1\xD2\xF8\xCE\xAA<c=255>%d<>\xC1\xBD \r\n";
// 充值成功
constexpr char kSourceRecharge[] = "\xB3\xE4\xD6\xB5\xB3\xC9\xB9\xA6 ";
// 充值活动奖励成功
constexpr char kSourceEvent[] = "\xB3\xE4\xD6\xB5\xBB\xEE\xB6\xAF\xBD\xB1\xC0\xF8\xB3\xC9\xB9\xA6 ";
// 银子<c=255>%d<>两
constexpr char kItemSilver[] = "\xD2\xF8\xD7\xD3<c=255>%d<>\xC1\xBD";
// %s得到了<c=255>%d<>两银子, 现有<c=255>%d<>两银子 \r\n
constexpr char kLineSilver[] = "%s\xB5\xC3\xB5\xBD\xC1\xCB<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3, "
                               "\xCF\xD6\xD3\xD0<c=255>%d<>\xC1\xBD\xD2\xF8\xD7\xD3 \r\n";
// 积分<c=255>%d<>
constexpr char kItemPoints[] = "\xBB\xFD\xB7\xD6<c=255>%d<>";
// The line forms end in a line break because the texts they are put into, such as kRechargeOwn,
// add none. The item forms have no line break, as they stand in the middle of a sentence.
constexpr char kLinePoints[] =
    // %s得到了<c=255>%d<>积分, 现有<c=255>%d<>积分 \r\n
    "%s\xB5\xC3\xB5\xBD\xC1\xCB<c=255>%d<>\xBB\xFD\xB7\xD6, \xCF\xD6\xD3\xD0<c=255>%d<>\xBB\xFD\xB7\xD6 \r\n";
// 通宝<c=255>%d<>
constexpr char kItemCurrency[] = "\xCD\xA8\xB1\xA6<c=255>%d<>";
constexpr char kLineCurrency[] =
    // %s得到了<c=255>%d<>通宝, 现有<c=255>%d<>通宝 \r\n
    "%s\xB5\xC3\xB5\xBD\xC1\xCB<c=255>%d<>\xCD\xA8\xB1\xA6, \xCF\xD6\xD3\xD0<c=255>%d<>\xCD\xA8\xB1\xA6 \r\n";
//  <z=lq系统通知> 您%s
constexpr char kRechargeOwn[] = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> \xC4\xFA%s";
//  <z=lq系统通知> 玩家【%s】%s
constexpr char kRechargeOther[] = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> \xCD\xE6\xBC\xD2\xA1\xBE%s\xA1\xBF%s";
constexpr char kRechargeElsewhere[] =
    //  <z=lq系统通知> 您在其他游戏%s
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> \xC4\xFA\xD4\xDA\xC6\xE4\xCB\xFB\xD3\xCE\xCF\xB7%s";
//  <z=lq系统通知> 您%s得到了%s, 请到保险箱领取 \r\n
constexpr char kRechargeSafeBox[] = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> \xC4\xFA%s\xB5\xC3\xB5\xBD\xC1\xCB%s, "
                                    "\xC7\xEB\xB5\xBD\xB1\xA3\xCF\xD5\xCF\xE4\xC1\xEC\xC8\xA1 \r\n";
//  <z=lq系统通知> 您%s得到了%s, 请到后备箱领取 \r\n
constexpr char kRechargeReserve[] = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> \xC4\xFA%s\xB5\xC3\xB5\xBD\xC1\xCB%s, "
                                    "\xC7\xEB\xB5\xBD\xBA\xF3\xB1\xB8\xCF\xE4\xC1\xEC\xC8\xA1 \r\n";
constexpr char kLotteryStatus[] =
    // myID=%d, ntfID=%d, \r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n
    "myID=%d, ntfID=%d, \r\n\xCA\xA3\xD3\xE0\xA3\xBA%d, \xD2\xD1\xCD\xE6\xA3\xBA%d, %d\xBE\xD6\xD2\xBB\xB3\xE9, "
    "\xD7\xEE\xB4\xF3\xA3\xBA%d, \xD2\xD1\xD3\xC3\xA3\xBA%d\r\n";
//  <z=lq系统通知> %s\r\n
constexpr char kLotteryPlain[] = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> %s\r\n";
// 抽中%s%d\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n
constexpr char kLotteryWon[] = "\xB3\xE9\xD6\xD0%s%d\r\n\xCA\xA3\xD3\xE0\xA3\xBA%d, \xD2\xD1\xCD\xE6\xA3\xBA%d, "
                               "%d\xBE\xD6\xD2\xBB\xB3\xE9, \xD7\xEE\xB4\xF3\xA3\xBA%d, \xD2\xD1\xD3\xC3\xA3\xBA%d\r\n";
constexpr char kLotteryCode[] =
    // 抽中%s, 代号%s\r\n剩余：%d, 已玩：%d, %d局一抽, 最大：%d, 已用：%d\r\n
    "\xB3\xE9\xD6\xD0%s, \xB4\xFA\xBA\xC5%s\r\n\xCA\xA3\xD3\xE0\xA3\xBA%d, \xD2\xD1\xCD\xE6\xA3\xBA%d, "
    "%d\xBE\xD6\xD2\xBB\xB3\xE9, \xD7\xEE\xB4\xF3\xA3\xBA%d, \xD2\xD1\xD3\xC3\xA3\xBA%d\r\n";
constexpr char kLotteryBroadcast[] =
    //  <z=lq系统通知> 收到广播[抽奖]\r\n来自:%s, 信息:%s\r\n
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> "
    "\xCA\xD5\xB5\xBD\xB9\xE3\xB2\xA5[\xB3\xE9\xBD\xB1]\r\n\xC0\xB4\xD7\xD4:%s, \xD0\xC5\xCF\xA2:%s\r\n";
//  <z=lq系统通知> %s\r\n
constexpr char kErrorText[] = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> %s\r\n";
constexpr char kTaskFailed[] =
    //  <z=lq系统通知> 任务领奖失败：<c=255>%s<>\r\n
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> \xC8\xCE\xCE\xF1\xC1\xEC\xBD\xB1\xCA\xA7\xB0\xDC\xA3\xBA<c=255>%s<>\r\n";

// Chat lines.
constexpr int kSettingOwnColour = 50013;
constexpr int kSettingNameColour = 50014;
constexpr int kSettingTextColour = 50015;
// Both limits count bytes, not characters: 60 bytes hold 30 Chinese characters of two bytes each,
// or 60 ASCII letters.
constexpr std::size_t kMemberLimit = 250;
constexpr std::size_t kChatLimit = 60;
// Milliseconds, compared with differences of GetTickCount.
constexpr DWORD kChatInterval = 2000;
constexpr int kKindPlain = 2;
constexpr int kKindPlayer = 8;
constexpr int kTipWidth = 120;
// <m=lq紫晶>
constexpr char kMemberPrefix[] = "<m=lq\xD7\xCF\xBE\xA7>";
//  <m=lq紫晶>
constexpr char kMemberPrefixSpaced[] = " <m=lq\xD7\xCF\xBE\xA7>";
constexpr char kPrivilegedColour[] = "<c=255,e=b,s=240>";
// %s<c=%d>我说: %s%s<><>\r\n
constexpr char kOwnEcho[] = "%s<c=%d>\xCE\xD2\xCB\xB5: %s%s<><>\r\n";
// What the chat input shows while a replay plays: 回放中，不能聊天
constexpr char kReplayInput[] = "\xBB\xD8\xB7\xC5\xD6\xD0\xA3\xAC\xB2\xBB\xC4\xDC\xC1\xC4\xCC\xEC";
constexpr COLORREF kReplayInputColour = 0x808080;
// %s<c=%d>我说: %s%s
constexpr char kOwnLine[] = "%s<c=%d>\xCE\xD2\xCB\xB5: %s%s";
// %s<c=%d>%s说: %s%s
constexpr char kOtherLine[] = "%s<c=%d>%s\xCB\xB5: %s%s";
constexpr char kLinePrefix[] = "%s<c=%d>";
// %s%s说: %s%s\n
constexpr char kSystemLine[] = "%s%s\xCB\xB5: %s%s\n";
constexpr char kAmulet[] =
    //  <m=lq紫晶><c=%d>%s<>发动<c=%d>会员积分护身符<>技能，补回<c=%d>%d<>分\r\n
    " <m=lq\xD7\xCF\xBE\xA7><c=%d>%s<>\xB7\xA2\xB6\xAF<c=%d>\xBB\xE1\xD4\xB1\xBB\xFD\xB7\xD6\xBB\xA4\xC9\xED\xB7\xFB<>"
    "\xBC\xBC\xC4\xDC\xA3\xAC\xB2\xB9\xBB\xD8<c=%d>%d<>\xB7\xD6\r\n";
//  表情
constexpr char kTipFace[] = " \xB1\xED\xC7\xE9 ";
// 清除聊天
constexpr char kTipClear[] = "\xC7\xE5\xB3\xFD\xC1\xC4\xCC\xEC";
//  截图
constexpr char kTipShot[] = " \xBD\xD8\xCD\xBC ";
//  投诉
constexpr char kTipComplain[] = " \xCD\xB6\xCB\xDF ";
//  保险箱
constexpr char kTipSafeBox[] = " \xB1\xA3\xCF\xD5\xCF\xE4 ";
// Room notices.
constexpr int kNoticeColour = 255;
constexpr int kLookerColour = 2906200;
// Bit 12 of a player record's flags (1 << 12 = 4096). Onlookers who carry it come and go without a
// chat line.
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
constexpr char kRandomTable[] =
    " <c=255>\xC4\xFA\xD2\xD1\xBE\xAD\xB1\xBB\xCB\xE6\xBB\xFA\xB7\xD6\xC5\xE4\xB5\xBD\xB5\xDA%"
    "d\xD7\xC0\r\n"; //  <c=255>您已经被随机分配到第%d桌\r\n
constexpr char kTableChanged[] =
    " <c=255>\xC4\xFA\xD2\xD1\xBE\xAD\xB1\xBB\xBB\xBB\xB5\xBD\xB5\xDA%d\xD7\xC0\r\n"; //  <c=255>您已经被换到第%d桌\r\n

// Every body the dispatcher hands on is a copy of at least this size ending in zeros.
constexpr std::size_t kRecordBytes = CGameNotify::kPaddedBytes;

BodyView Padded(const std::uint8_t* record)
{
    // The view takes the padded size, not the length the server sent, so a body must really have
    // kRecordBytes behind it. A null body gives a view of length 0, and the Has check at the head
    // of each handler then turns it away.
    return BodyView(record, record != nullptr ? kRecordBytes : 0);
}

int Whole(double v)
{
    return static_cast<int>(std::trunc(v));
}

} // namespace

// --- Creation of the bars ---

template <class T> T* SubSystem::AddBar()
{
    // The plain pointer is taken before the move, because owned is empty afterwards and the bar
    // belongs to the object registry. Only a registered bar is linked and placed; a panel at depth
    // 5 puts its bar at 5.01. Callers must expect null.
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

// A match table gets the match list where an ordinary table gets the frame, the advert bar and the
// user list; without an app the ordinary set is made. No operate bar is made here, so its height
// counts as 0 in the layout unless something else calls CreateOperateBar.
int SubSystem::OnCreate()
{
    CGameApp* app = GetApp();
    if (app != nullptr && app->IsMatch() != 0) {
        CreateMatchListBar();
    } else {
        // The size of 100 x 100 is only a start: Layout creates the canvas again at the size of
        // the two bars it lies behind. Without a canvas barsFrameId_ is not set, and the bars are
        // made all the same.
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

void SubSystem::CreateAdvertBar()
{
    AddBar<AdvertBar>();
}

void SubSystem::CreateOperateBar()
{
    AddBar<OperateBar>();
}

void SubSystem::CreateMatchListBar()
{
    AddBar<MatchListBar>();
}

void SubSystem::CreateChatBox()
{
    AddBar<ChatBox>();
}

void SubSystem::CreateUserListBar()
{
    if (UserListBar* bar = AddBar<UserListBar>()) {
        ArrangeUserListColumns(*bar);
    }
}

// The first argument of AddColumn names the column's content and the order of the calls gives its
// place. With the flag set the order is 0, 2, 1, 4, 3, 5 and the widths add up to 498; without it
// the order is 0, 1, 3, 2, 5, the wealth column (4) is left out and the sum is 418. The columns
// are cleared first because OnTableRestored runs this again on a filled bar.
void SubSystem::ArrangeUserListColumns(UserListBar& bar)
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    bar.ClearColumns();
    bar.AddColumn(0, 138, kColumnName);
    if (app->IsFlag12Bit2() != 0) {
        bar.AddColumn(2, 60, kColumnSilver);
        bar.AddColumn(1, 60, kColumnScore);
        bar.AddColumn(4, 80, kColumnWealth);
        bar.AddColumn(3, 80, kColumnLevel);
    } else {
        bar.AddColumn(1, 60, kColumnScore);
        bar.AddColumn(3, 80, kColumnLevel);
        bar.AddColumn(2, 60, kColumnSilver);
    }
    bar.AddColumn(5, 80, kColumnWatched);
    bar.Layout();
}

void SubSystem::CreateInputBar()
{
    InputBar* bar = AddBar<InputBar>();
    if (bar == nullptr) {
        return;
    }
    // One row for each button: its picture, the command it sends, its object name and its tip. The
    // name is null for a button that needs no lookup by name.
    const struct {
        const char* image;
        int command;
        const char* name;
        const char* tip;
    } buttons[] = {
        {kBtnFace, kToggleFaces, ChatBox::kFaceButtonName, kTipFace},
        {kBtnClearChat, kClearChat, nullptr, kTipClear},
        {kBtnScreenshot, kScreenshot, nullptr, kTipShot},
        {kBtnComplain, kAdvice, nullptr, kTipComplain},
        {kBtnSafeBox, kDepositMenu, InputBar::kSafeBoxButtonName, kTipSafeBox},
    };
    for (const auto& b : buttons) {
        // The record carries this panel's id and the row's command, so a press arrives in OnEvent
        // with the command as its code. A new row therefore needs its own case there. A button
        // that cannot be made is skipped and the others still follow.
        ButtonObject* button = MakeSkinButton(*this, b.image, EventRecord{GetId(), b.command, 0, 0});
        if (button == nullptr) {
            continue;
        }
        if (b.name != nullptr) {
            button->SetName(b.name);
        }
        PlaceAt(button, bar->GetZ() + 0.3);
        button->Show();
        // The registry owns the tooltip after the move, so it is reached through the pointer taken
        // before. A tooltip that was not registered is left out, and its button works without one.
        auto tip = std::make_unique<TooltipObject>();
        TooltipObject* attached = tip.get();
        AddObject(std::move(tip));
        if (attached->IsRegistered()) {
            attached->AttachTo(button, b.tip, kTipWidth);
        }
        bar->AddButton(button);
    }
    // The menu and the phrases find the input bar by its name, so they can be added only now that
    // AddBar has registered it.
    CreateDepositMenu();
    AddQuickChatPhrases();
    // A replay has no table to speak to: the input takes nothing and says why.
    if (CGameApp* app = GetApp(); app != nullptr && app->IsReplayMode() != 0) {
        if (EditBoxObject* input = bar->GetInput()) {
            input->DisableInput();
            input->SetPlaceholder(kReplayInput, kReplayInputColour);
        }
    }
}

void SubSystem::CreateDepositMenu()
{
    if (InputBar* bar = GetInputBar()) {
        bar->LoadFixDeposit();
        bar->CreateDepositMenu(100, 20);
    }
}

void SubSystem::AddQuickChatPhrases()
{
    InputBar* bar = GetInputBar();
    if (bar == nullptr) {
        return;
    }
    // The framework's ten; a game's own panel replaces them (this game's: game/CMrVtBars.cpp).
    for (const char* phrase :
         {kQuickChatHurryUp, kQuickChatGoEasy, kQuickChatATip, kQuickChatMisplay, kQuickChatStay, kQuickChatBullied555,
          kQuickChatGreatPlay, kQuickChatPlayWell, kQuickChatAway, kQuickChatBye}) {
        bar->AddQuickChatPhrase(phrase);
    }
}

// --- The bars by name ---

CanvasObject* SubSystem::GetBarsFrame()
{
    return FindPart<CanvasObject>(*this, barsFrameId_);
}

// The bars are looked up anew at each call and no pointer to one is kept. Null means that there is
// no such object or that it has another class, as with the user list at a match table, so the
// callers test the result before using it.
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
    return dynamic_cast<MatchListBar*>(FindObject(kMatchListBarName));
}

InputBar* SubSystem::GetInputBar()
{
    return dynamic_cast<InputBar*>(FindObject(kInputBarName));
}

ChatBox* SubSystem::GetChatBox()
{
    return dynamic_cast<ChatBox*>(FindObject(kChatBoxName));
}

// --- Layout ---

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

// An absent operate bar takes no room, so the bars below it move up by its whole height.
int SubSystem::GetOperateBarHeight()
{
    return FindObject(kOperateBarName) != nullptr ? ImageHeight(kSystemOperateBar) : 0;
}

int SubSystem::GetAdvertBarHeight()
{
    CGameApp* app = GetApp();
    // At least four rows are reserved, also without an app. With 10 below the table, rows of 20, a
    // header of 25 and a tab of 30, two seats give 10 + 80 + 25 + 30 + 1 = 146, while six seats
    // give 186.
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
        // A player seated in a random room gets two rows whatever the number of seats; everyone
        // else gets a row for each seat and one more. With a picture of 30, 10 below the table and
        // rows of 20, four seats give 30 + 10 + 5 * 20 = 140, and the random room gives 80.
        rows = app->IsFlag13Bit3() != 0 && app->IsLookOn() == 0 ? 2 : app->GetSeatCount() + 1;
    }
    return ImageHeight(kSystemUserListBar) + Setting(kSettingBelowTable) + rows * GetUserRowHeight();
}

int SubSystem::GetInputBarHeight()
{
    return ImageHeight(kSystemInputBar);
}

// The chat box takes what the other bars leave. In a panel 600 high with advert 146, user list
// 140, input 60 and no operate bar it gets 600 - 346 - 1 = 253. The result can be zero or negative
// in a low window; Layout hides the box then.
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

// A position means an object's centre, so half the height is added to the wanted top edge. The
// half is cut to a whole pixel: top 100 and height 85 give 100 + 42 = 142.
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
    // The division is done in whole numbers before the result becomes a double: a width of 221
    // gives left + 110, never half a pixel.
    const double centreX = left + width / 2;
    const int operateHeight = GetOperateBarHeight();

    if (auto* bar = dynamic_cast<OperateBar*>(FindObject(kOperateBarName))) {
        PlaceTop(bar, centreX, top, width, operateHeight);
        bar->Invalidate();
        bar->ArrangeButtons();
    }
    if (AdvertBar* bar = GetAdvertBar()) {
        PlaceTop(bar, centreX, top, width - 2, GetAdvertBarHeight());
        bar->Invalidate();
        bar->Arrange();
    }
    if (MatchListBar* bar = GetMatchListBar()) {
        PlaceTop(bar, centreX, top + operateHeight, width, GetMatchListBarHeight());
        bar->Show();
        bar->Invalidate();
        bar->Arrange();
    }
    if (UserListBar* bar = GetUserListBar()) {
        const int advertHeight = GetAdvertBarHeight();
        const int listHeight = GetUserListBarHeight();
        PlaceTop(bar, centreX, top + operateHeight + advertHeight, width - 2, listHeight);
        bar->Show();
        bar->Invalidate();
        bar->Layout();
        if (CanvasObject* frame = GetBarsFrame()) {
            // The frame spans the advert bar and the user list with 2 pixels to spare: 140 + 146 +
            // 2 = 288. It has the panel's full width while the two bars are 2 narrower, so its
            // edge shows beside them.
            const int frameHeight = listHeight + advertHeight + 2;
            frame->Clear();
            // The canvas is created again because its size follows the panel, and the pieces must
            // be drawn after that, on the new surface. It keeps the renderer it already has.
            frame->Create(width, frameHeight, CanvasObject::kColourKey, frame->GetRenderer());
            ImageView pieces[3];
            for (int i = 0; i < 3; ++i) {
                GetImage(&pieces[i], kBitSystemBar, i);
            }
            // Without a first piece nothing is drawn, and the frame stays the cleared transparent
            // canvas.
            if (pieces[0].height > 0) {
                frame->DrawThreeImages(&pieces[0], &pieces[1], &pieces[2]);
            }
            // The frame takes the panel's own depth, 0.01 below the bars, so it stays behind them.
            PlaceAt(frame, GetZ());
            frame->SetPos(centreX, top + operateHeight + frameHeight / 2);
            frame->Show();
            frame->Invalidate();
        }
    }
    if (BaseObject* chat = FindObject(kChatBoxName)) {
        const int chatHeight = GetChatBoxHeight();
        // A box of no height is hidden instead of being sized to zero or less. Otherwise its lower
        // edge rests on the input bar: with bottom 600, input 60 and chat 253 the centre is at 600
        // - 60 - 126 = 414.
        if (chatHeight >= 1) {
            chat->SetPos(left + (width + 1) / 2, bottom - GetInputBarHeight() - chatHeight / 2);
            chat->SetSize(width, chatHeight);
            chat->Show();
            if (auto* box = dynamic_cast<ChatBox*>(chat)) {
                box->Arrange();
            }
        } else {
            chat->Hide();
        }
        chat->Invalidate();
    }
    LayoutInputBar(rect);
}

void SubSystem::LayoutInputBar(const RECT& rect)
{
    if (InputBar* input = GetInputBar()) {
        const int width = rect.right - rect.left;
        const int inputHeight = GetInputBarHeight();
        input->SetSize(width + 1, inputHeight);
        // The bar hangs on the panel's lower edge: with bottom 600 and height 60 its centre is at
        // 570.
        input->SetPos(rect.left + width / 2, rect.bottom - inputHeight / 2);
        input->Invalidate();
        input->Arrange();
    }
}

// --- Start ---

void SubSystem::Start()
{
    // The bars must exist by now, since the content is drawn into those that are found. At a match
    // table this is the match list; at an ordinary one it is the user list and the advert bar.
    if (MatchListBar* bar = GetMatchListBar()) {
        bar->DrawAvatar();
        bar->DrawMatchName();
    }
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
    // Without a lobby (a replay opened by itself) there is no room to welcome to: the line would
    // name none.
    if (app->IsStandalone() != 0) {
        return;
    }
    char line[512];
    // A player in a random room is welcomed without a table number; an onlooker there is told it,
    // as in an ordinary room. Table ids count from 0, so id 4 is shown as table 5. snprintf cuts a
    // long zone or room name so that the line fits its 512 bytes.
    if (app->IsFlag13Bit3() != 0 && app->IsLookOn() == 0) {
        std::snprintf(line, sizeof line, kWelcomeRandom, kWelcomeColour, app->GetZoneName().c_str(),
                      app->GetRoomName().c_str());
    } else {
        std::snprintf(line, sizeof line, kWelcomeTable, kWelcomeColour, app->GetZoneName().c_str(),
                      app->GetRoomName().c_str(), app->GetTableId() + 1);
    }
    app->PostChatText(line);
    // A standalone start has returned above, so it skips this download together with the welcome.
    if (auto* host = dynamic_cast<SidePanelHost*>(FindObject(kRootName))) {
        host->StartNoticeDownload();
    }
}

void SubSystem::OnTableRestored()
{
    // The columns depend on a flag of the app, which is read again here, so the list follows the
    // flag as it stands after the table was restored.
    if (UserListBar* bar = GetUserListBar()) {
        ArrangeUserListColumns(*bar);
    }
    if (AdvertBar* bar = GetAdvertBar()) {
        bar->ShowRoomKind();
    }
}

void SubSystem::StartMatchClock()
{
    if (MatchListBar* bar = GetMatchListBar()) {
        bar->StartClockFromMatch();
    }
}

// --- System buttons ---

void SubSystem::ClearChat()
{
    if (ChatBox* box = GetChatBox()) {
        box->ClearText();
    }
}

void SubSystem::ToggleFacePanel()
{
    if (ChatBox* box = GetChatBox()) {
        box->ToggleFacePanel();
    }
}

std::tm SubSystem::LocalTimeNow()
{
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // localtime returns a pointer to shared storage, so the value is copied out at once. If it
    // fails, the zeroed result still gives a usable stem, with 1900 as the year and 100 for month
    // and day.
    return local != nullptr ? *local : std::tm{};
}

std::string SubSystem::ScreenshotStem(const std::tm& when)
{
    CGameApp* app = GetApp();
    char stem[256];
    // Year, month with day, and time are plain numbers without padding. tm_year 100, tm_mon 2 and
    // tm_mday 7 give 2000 and 307, written together as 2000307; 9:05:03 gives 90503. The finest
    // step is a second, so two pictures within one second get the same name.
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
    // The folder and the stem are joined without a separator, so the temporary folder's path must
    // already end in one.
    SaveScreenJpeg(folder + ScreenshotStem(LocalTimeNow()) + ".jpg", kScreenshotQuality);
    // The notice goes out whether or not the file could be written.
    char line[1024];
    // The link in the line carries the folder, not the picture's own path.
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
    std::string host = app->GameIniText("ADVERT", "AdviceHost");
    if (host.empty()) {
        host = recordfields::FieldText(app->RoomRecord().advertHost);
    }
    if (host.empty()) {
        return {};
    }
    char path[64];
    // The fixed part has 20 characters and an int needs at most 11, so the path fits into 64 bytes
    // with room left.
    std::snprintf(path, sizeof path, kAdvicePath, static_cast<int>(app->GetGameId()));
    // The scheme is put in front and the path starts with a slash, so the configured host must be
    // a bare name without either.
    return "http://" + host + path;
}

void SubSystem::OpenAdvicePage()
{
    CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    const std::string url = AdvicePageUrl();
    // An empty address means that neither the setting nor the room record named a host. The player
    // is told so, as the button would otherwise seem dead.
    if (url.empty()) {
        app->TellPageNotOpened({});
        return;
    }
    // A page that could not be opened is told in the chat there.
    (void)app->OpenUrlInLobby(url, 1);
}

void SubSystem::ToggleDepositMenu()
{
    if (InputBar* bar = GetInputBar()) {
        bar->ShowDepositMenu(1);
        bar->LoadFixDeposit();
        bar->FillDepositMenu();
    }
}

// --- Chat ---

void SubSystem::PutInputText(const char* text, EventParam ignored, int toInput)
{
    (void)ignored;
    InputBar* bar = GetInputBar();
    CGameApp* app = GetApp();
    if (bar == nullptr || text == nullptr || (app != nullptr && app->IsReplayMode() != 0)) {
        return;
    }
    // With toInput 0, the face panel's left choice, the text goes out at once if the input is
    // empty and joins what is already there if it is not. With 1, the right choice, it is put into
    // the input in both cases.
    if (toInput != 0 || bar->GetInputElementCount() > 0) {
        bar->PutText(text);
    } else if (GetChatBox() != nullptr) {
        SendChat(text);
    }
}

// The order of the steps matters. The line is cut and checked for being empty first, so an empty
// line costs no waiting time; the interval comes before the input is cleared, so a line refused as
// too early stays in the box; a command is tried last, before anything goes to the server.
void SubSystem::SendChat(const char* text)
{
    CGameApp* app = GetApp();
    // Nothing is said during a replay, neither a phrase nor an emoticon: the line would stand among
    // the recorded ones as if it had been said at the table.
    if (app == nullptr || text == nullptr || app->IsReplayMode() != 0) {
        return;
    }
    const std::int32_t own = app->GetUserId();
    const std::size_t limit = app->IsPlayerBit0(own) != 0 ? kMemberLimit : kChatLimit;
    const std::string_view whole(text);
    // Cut on a character boundary, so that no half character goes out.
    const std::string line(whole.substr(0, recordfields::GbkCutLength(whole, limit)));
    if (line.empty()) {
        return;
    }
    const bool privileged = app->IsPlayerBit12(own) != 0;
    if (!privileged && app->IsStandalone() == 0) {
        const DWORD now = GetTickCount();
        // The unsigned difference stays right when the tick counter wraps: a last tick of
        // 0xFFFFFF00 and a present one of 0x100 are 512 ms apart, so the line is refused. A
        // refusal does not move lastSendTick_, so trying again does not lengthen the wait.
        // Privileged players and standalone games skip the check.
        if (now - lastSendTick_ < kChatInterval) {
            return;
        }
        lastSendTick_ = now;
    }
    if (InputBar* bar = GetInputBar()) {
        bar->ClearInput();
    }
    // A nonzero result means that the game took the line as a command, so it is neither sent nor
    // echoed. The input is already cleared and the interval already counts from it.
    if (app->OnChatCommand(line.c_str()) != 0) {
        return;
    }
    if (CGameConnection* connection = app->GetConnection()) {
        (void)connection->Send201211(line);
    }
    // With a lobby the line is not written here; ShowPlayerChat has its own form for a record
    // whose sender is this player. Only a standalone game echoes the line itself, even when there
    // is no connection to send it on.
    if (app->IsStandalone() == 0) {
        return;
    }
    if (ChatBox* box = GetChatBox()) {
        const std::string echo =
            FormatText(kOwnEcho, app->IsPlayerBit0(own) != 0 ? kMemberPrefix : " ", Setting(kSettingOwnColour),
                       privileged ? kPrivilegedColour : "", ChatPlayerText(line).c_str());
        box->AppendChat(echo.c_str());
    }
}

void SubSystem::ShowPlayerChat(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    ChatBox* box = GetChatBox();
    const BodyView view = Padded(record);
    // The fields read here are the sender at 0, the kind at 8 and the text from 36 to the end of
    // the record.
    if (app == nullptr || box == nullptr || box->GetView() == nullptr || !view.Has(0, 36)) {
        return;
    }
    const std::int32_t sender = view.Int(0);
    const std::string said = ChatPlayerText(view.Text(36, kRecordBytes - 36));
    const int kind = view.Int(8);
    // A plain record is shown as its bare text, without a name or colour, and needs no known
    // sender. It must be handled before the name check below, which drops a line whose sender has
    // no name.
    if (kind == kKindPlain) {
        box->GetView()->AppendText(said.c_str());
        return;
    }
    const std::string name = app->GetPlayerName(sender);
    if (kind != kKindPlayer || name.empty()) {
        return;
    }
    const char* prefix = app->IsPlayerBit0(sender) != 0 ? kMemberPrefixSpaced : " ";
    const char* colour = app->IsPlayerBit12(sender) != 0 ? kPrivilegedColour : "";
    // Own lines and those of others differ in colour setting and wording, and the own form takes
    // no name. The privileged colour follows the speaker's part, so it changes only the words that
    // were said.
    const std::string line = sender == app->GetUserId()
                                 ? FormatText(kOwnLine, prefix, Setting(kSettingOwnColour), colour, said.c_str())
                                 : FormatText(kOtherLine, prefix, Setting(kSettingNameColour),
                                              ChatLiteral(name).c_str(), colour, said.c_str());
    box->GetView()->AppendText(line.c_str());
}

// This record has the sender at 0 and its text at 48, not at 36 as in ShowPlayerChat, and no kind
// is read from it. The line is shown even if the sender's name is empty. Words of a player without
// privilege get the text colour setting here instead of keeping the colour of the name.
void SubSystem::ShowChatLine(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    ChatBox* box = GetChatBox();
    const BodyView view = Padded(record);
    if (app == nullptr || box == nullptr || box->GetView() == nullptr || !view.Has(0, 48)) {
        return;
    }
    const std::int32_t sender = view.Int(0);
    const std::string prefix = FormatText(kLinePrefix, app->IsPlayerBit0(sender) != 0 ? kMemberPrefixSpaced : " ",
                                          Setting(kSettingNameColour));
    const std::string colour = app->IsPlayerBit12(sender) != 0 ? std::string(kPrivilegedColour)
                                                               : FormatText("<c=%d>", Setting(kSettingTextColour));
    const std::string line = FormatText(kSystemLine, prefix.c_str(), ChatLiteral(app->GetPlayerName(sender)).c_str(),
                                        colour.c_str(), ChatPlayerText(view.Text(48, kRecordBytes - 48)).c_str());
    box->GetView()->AppendText(line.c_str());
}

void SubSystem::AppendNotice(const char* text)
{
    if (ChatBox* box = GetChatBox()) {
        box->AppendNotice(text);
    }
}

void SubSystem::OnMemberAmulet(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    ChatBox* box = GetChatBox();
    const BodyView view = Padded(record);
    // Bit 0 of the first integer says whether there is anything to show; without it the seats are
    // not looked at.
    if (app == nullptr || box == nullptr || !view.Has(0, 4) || (view.Int(0) & 0x1) == 0) {
        return;
    }
    const int seats = std::clamp(app->GetSeatCount(), 0, CGameApp::kMaxSeats);
    for (int i = 0; i < seats; ++i) {
        // The users start at 4 and the points at 36, which leaves room for eight ids of four
        // bytes. Seat 2 has its user at 12 and its points at 44.
        const std::size_t pointsAt = 36 + 4 * static_cast<std::size_t>(i);
        if (!view.Has(pointsAt, 4)) {
            break;
        }
        const std::int32_t user = view.Int(4 + 4 * static_cast<std::size_t>(i));
        const std::int32_t points = view.Int(pointsAt);
        // A seat is passed over if its player lacks the member bit or got no points back, so a
        // record can yield no line at all.
        if (app->IsPlayerBit0(user) == 0 || points <= 0) {
            continue;
        }
        const std::string line =
            FormatText(kAmulet, Setting(kSettingNameColour), ChatLiteral(app->GetPlayerName(user)).c_str(),
                       Setting(kSettingNameColour), 255, points);
        box->AppendChat(line.c_str());
    }
}

// --- Room events ---

bool SubSystem::SeatedInRandomRoom()
{
    CGameApp* app = GetApp();
    // An onlooker does not count as seated, so he reads the table numbers that are kept from the
    // players of a random room. The room notices below choose their wording by this test.
    return app != nullptr && app->IsFlag13Bit3() != 0 && app->IsLookOn() == 0;
}

void SubSystem::ClearHistory()
{
    CGameApp* app = GetApp();
    // Without an advert bar, as at a match table, the app's data is left as it is too. Where the
    // bar exists the data is cleared first, since redrawing before would show the old history.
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
    // The table number comes from the player's record and counts from 0, so 1 is added for the
    // reader.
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
    // The name and table are used before the record is emptied below. The record belongs to the
    // sender of the event, and the reset is written through the pointer, so afterwards it holds no
    // player; nothing may read it for this user later.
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
    // The permission is withdrawn for privileged onlookers as well, although their leaving is not
    // announced; otherwise the entry would outlive the visit.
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
    // The number is taken from the app and not from the event, so the app must already hold the
    // new table when this runs. Table id 6 is shown as 7.
    app->PostChatText(FormatText(kTableChanged, app->GetTableId() + 1));
    ClearHistory();
}

// --- The server's notices ---

void SubSystem::OnSilverNotice(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    const BodyView view = Padded(record);
    if (app == nullptr || !view.Has(0, 24)) {
        return;
    }
    // The fields read are the user at 0, the kind at 8, the amount at 12, the silver held
    // afterwards at 16 and the base silver at 20.
    const std::int32_t user = view.Int(0);
    const std::int32_t amount = view.Int(12);
    const std::int32_t now = view.Int(16);
    const std::string name = ChatLiteral(app->GetPlayerName(user));
    std::string line;
    switch (view.Int(8)) {
    case 1:
        line = FormatText(kSilverTaken, name.c_str(), amount, now);
        break;
    case 2:
        line = FormatText(kSilverStored, name.c_str(), amount, now);
        break;
    // The allowance line has no place for the silver held, so only the amount is passed. Its third
    // argument is the word for where the silver went.
    case 3:
        line = FormatText(kSilverAllowance, name.c_str(), kWordGame, amount);
        break;
    case 4:
        line = user == app->GetUserId() ? FormatText(kSilverRewardOwn, amount, now)
                                        : FormatText(kSilverReward, name.c_str(), amount, now);
        break;
    default:
        break;
    }
    app->PostChatText(line);
    const std::int32_t base = view.Int(20);
    CGameData* data = app->GetGameData();
    // The base silver is told only if it is above 0 and differs from what the game data holds, so
    // an unchanged value does not repeat the line. Without game data there is nothing to compare
    // with, and a positive value is told.
    if (base > 0 && (data == nullptr || base != data->GetBaseSilver())) {
        app->PostChatText(FormatText(kBaseSilver, base));
    }
}

void SubSystem::OnRechargeNotice(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    const BodyView view = Padded(record);
    if (app == nullptr || !view.Has(0, 44)) {
        return;
    }
    const std::int32_t user = view.Int(0);
    const std::int32_t target = view.Int(4);
    const std::int32_t flags = view.Int(40);
    const std::int32_t held = view.Int(24);
    const std::int32_t amount = view.Int(32);
    // The first bit wins when both are set: flags 3 give the recharge wording, flags 2 the event
    // wording, and 0 leaves the source out of the sentence.
    const char* source = (flags & 0x1) != 0 ? kSourceRecharge : ((flags & 0x2) != 0 ? kSourceEvent : "");
    std::string item;
    std::string line;
    // Both wordings are made here, and the target below decides which one is used: the line with
    // amount and holding, or the bare item. An unknown kind ends the notice without a word.
    switch (view.Int(8)) {
    case 0:
        item = FormatText(kItemSilver, amount);
        line = FormatText(kLineSilver, source, amount, held);
        break;
    case 1:
        item = FormatText(kItemPoints, amount);
        line = FormatText(kLinePoints, source, amount, held);
        break;
    case 2:
        item = FormatText(kItemCurrency, amount);
        line = FormatText(kLineCurrency, source, amount, held);
        break;
    default:
        return;
    }
    std::string text;
    // Target 2 is a game and the id at 12 says which. With kind 0, amount 100 and 600 held, this
    // game tells the own player that he got 100 silver and now has 600, and puts another player's
    // name in front. For a different game id the line speaks of another game. Targets 0 and 1 name
    // the safe box and the reserve box and tell no holding.
    if (target == 2 && view.Int(12) == app->GetGameId()) {
        text = user == app->GetUserId()
                   ? FormatText(kRechargeOwn, line.c_str())
                   : FormatText(kRechargeOther, ChatLiteral(app->GetPlayerName(user)).c_str(), line.c_str());
    } else if (target == 2) {
        text = FormatText(kRechargeElsewhere, line.c_str());
    } else if (target == 0) {
        text = FormatText(kRechargeSafeBox, source, item.c_str());
    } else if (target == 1) {
        text = FormatText(kRechargeReserve, source, item.c_str());
    }
    app->PostChatText(text);
}

void SubSystem::OnLotteryStatus(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    const BodyView view = Padded(record);
    if (app == nullptr || !view.Has(0, 24)) {
        return;
    }
    // The server's own text, from 40 on, wins; the line of numbers is only for a record without
    // one. Here the six fields are passed in the order in which they lie in the record.
    const std::string text = view.Text(40, kRecordBytes);
    app->PostChatText(!text.empty() ? text
                                    : FormatText(kLotteryStatus, static_cast<int>(app->GetUserId()), view.Int(0),
                                                 view.Int(4), view.Int(8), view.Int(12), view.Int(16), view.Int(20)));
}

void SubSystem::OnLotteryStatus2(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    const BodyView view = Padded(record);
    if (app == nullptr || !view.Has(0, 24)) {
        return;
    }
    // The same line as in OnLotteryStatus from another layout: the text starts at 24, and the
    // fields are taken in the order 0, 12, 16, 8, 4, 20 to meet the same places in the sentence.
    // The two argument lists must not be exchanged.
    const std::string text = view.Text(24, kRecordBytes);
    app->PostChatText(!text.empty() ? text
                                    : FormatText(kLotteryStatus, static_cast<int>(app->GetUserId()), view.Int(0),
                                                 view.Int(12), view.Int(16), view.Int(8), view.Int(4), view.Int(20)));
}

void SubSystem::OnLotteryDrawn(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    const BodyView view = Padded(record);
    if (app == nullptr || !view.Has(0, 32)) {
        return;
    }
    // The prize has the 16 bytes from 32 to 47, and the code starts right behind it at 48.
    const std::string prize = view.Text(32, 16);
    const std::string code = view.Text(48, kRecordBytes);
    const std::int32_t result = view.Int(4);
    std::string line;
    // A negative result, or 0 with no amount, shows only the text in the prize field. So result 0
    // with amount 50 and no code still counts as a win and shows the prize followed by 50.
    if (result < 0 || (result == 0 && view.Int(8) == 0)) {
        line = FormatText(kLotteryPlain, prize.c_str());
    } else if (code.empty()) {
        line = FormatText(kLotteryWon, prize.c_str(), view.Int(8), view.Int(12), view.Int(20), view.Int(24),
                          view.Int(28), view.Int(16));
    } else {
        // With a code the amount at 8 is not shown, as the code takes its place. The counts come
        // in the order 12, 20, 24, 28, 16, the same as in the form above.
        line = FormatText(kLotteryCode, prize.c_str(), code.c_str(), view.Int(12), view.Int(20), view.Int(24),
                          view.Int(28), view.Int(16));
    }
    app->PostChatText(line);
}

void SubSystem::OnLotteryBroadcast(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    const BodyView view = Padded(record);
    // Only a record with 1 at offset 16 is shown. The sender's name fills the 32 bytes from 20, so
    // the words begin at 52.
    if (app == nullptr || !view.Has(0, 20) || view.Int(16) != 1) {
        return;
    }
    // Who sent it and what he wrote are a player's words.
    app->PostChatText(FormatText(kLotteryBroadcast, ChatLiteral(view.Text(20, 32)).c_str(),
                                 ChatLiteral(view.Text(52, kRecordBytes)).c_str()));
}

void SubSystem::OnErrorText(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    const BodyView view = Padded(record);
    if (app == nullptr || !view.Has(0, 16)) {
        return;
    }
    app->PostChatText(FormatText(kErrorText, view.Text(16, kRecordBytes).c_str()));
}

void SubSystem::OnTaskRewardFailed(const std::uint8_t* record)
{
    CGameApp* app = GetApp();
    const BodyView view = Padded(record);
    // Only a result of 0 at offset 32 is reported. The reason lies in the 24 bytes before it, from
    // 8 to 31.
    if (app == nullptr || !view.Has(0, 36) || view.Int(32) != 0) {
        return;
    }
    app->PostChatText(FormatText(kTaskFailed, view.Text(8, 24).c_str()));
}

// --- Event routing ---

int SubSystem::OnEvent(EventRecord* record)
{
    if (record == nullptr) {
        return 1;
    }
    const EventParam p1 = record->param1;
    const EventParam p2 = record->param2;
    // The first parameter is prepared in three readings, but what it really is depends on the
    // event code. Each case must use only the reading that fits its code; where p1 is a number, as
    // in kMatchDetail or kEventSignedUpCount, the pointers must not be followed.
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
    case GameFrameEvents::kEventUserEntered:
        OnUserEntered(player);
        break;
    case GameFrameEvents::kEventLookerOnEntered:
        OnLookerOnEntered(player);
        break;
    case GameFrameEvents::kEventUserLeft:
        OnUserLeft(player);
        break;
    case GameFrameEvents::kEventLookerOnLeft:
        OnLookerOnLeft(player);
        break;
    case GameFrameEvents::kEventRandomTable:
        OnRandomTableAssigned();
        break;
    case GameFrameEvents::kEventRefreshUserLists:
        if (UserListBar* bar = GetUserListBar()) {
            bar->Refresh();
        }
        break;
    case GameFrameEvents::kEventTableChanged:
        OnTableChanged();
        break;
    // The reset of the game goes to OnTableRestored, which builds the columns again and shows the
    // room's kind.
    case GameFrameEvents::kEventResetMainGame:
        OnTableRestored();
        break;
    case GameFrameEvents::kEventSilverNotice:
        OnSilverNotice(body);
        break;
    case GameFrameEvents::kEventRankListSorted:
        if (MatchListBar* bar = GetMatchListBar()) {
            bar->RefreshList();
        }
        break;
    case GameFrameEvents::kEventMatchStarts:
        if (MatchListBar* bar = GetMatchListBar()) {
            bar->StartClock();
        }
        break;
    case GameFrameEvents::kEventMatchEnded:
        if (MatchListBar* bar = GetMatchListBar()) {
            bar->StopClock();
        }
        break;
    case GameFrameEvents::kEventSignedUpCount:
        if (MatchListBar* bar = GetMatchListBar()) {
            bar->ShowEnrolledCount(static_cast<int>(p1));
        }
        break;
    case GameFrameEvents::kEventMatchSignedUp:
        OnMatchSignedUp();
        break;
    case GameFrameEvents::kEventChatText:
        if (ChatBox* box = GetChatBox()) {
            box->AppendChat(text);
        }
        break;
    case GameFrameEvents::kEventChatLine:
        ShowChatLine(body);
        break;
    case GameFrameEvents::kEventPlayerChat:
        ShowPlayerChat(body);
        break;
    case GameFrameEvents::kEventNoticeText:
        // The address is a heap text handed over with the event; it is ours to free.
        if (AdvertBar* bar = GetAdvertBar(); bar != nullptr && text != nullptr) {
            bar->NavigateTo(std::string(text).c_str());
        }
        // This stands outside the condition above, so the block is released even when there is no
        // advert bar to show the page.
        FreeEventBlock(p1);
        break;
    case GameFrameEvents::kEventMemberAmulet:
        OnMemberAmulet(body);
        break;
    case GameFrameEvents::kEventSeatNames:
        OnSeatNamesChanged(p1);
        break;
    case GameFrameEvents::kEventLotteryStatus:
        OnLotteryStatus(body);
        break;
    case GameFrameEvents::kEventLotteryStatus2:
        OnLotteryStatus2(body);
        break;
    case GameFrameEvents::kEventLotteryDrawn:
        OnLotteryDrawn(body);
        break;
    case GameFrameEvents::kEventLotteryBroadcast:
        OnLotteryBroadcast(body);
        break;
    case GameFrameEvents::kEventErrorText:
        OnErrorText(body);
        break;
    case GameFrameEvents::kEventTaskRewardFailed:
        OnTaskRewardFailed(body);
        break;
    case GameFrameEvents::kEventRoomNotice:
        AppendNotice(text);
        break;
    case FacePanel::kLeftChoice:
        PutInputText(text, p2, 0);
        break;
    case FacePanel::kRightChoice:
        PutInputText(text, p2, 1);
        break;
    case InputBar::kSubmit:
        // The input box's submit hands its text over on the heap.
        SendChat(text);
        // The block can go now, because SendChat works on its own copy of the line and keeps no
        // pointer to the text. It is freed also when the line was refused.
        FreeEventBlock(p1);
        break;
    case InputBar::kSendPressed:
        if (InputBar* bar = GetInputBar()) {
            bar->SubmitInput();
        }
        break;
    case InputBar::kQuickChatPressed:
        if (InputBar* bar = GetInputBar()) {
            bar->ToggleQuickChat();
        }
        break;
    case InputBar::kPhraseChosen:
        // Unlike the submitted text, a phrase is not freed here. The second parameter is the menu
        // it was chosen from; it is hidden even if the line was refused, for instance within the
        // interval.
        SendChat(text);
        if (auto* menu = EventParamAs<BaseObject>(p2)) {
            menu->Hide();
            menu->Invalidate();
        }
        break;
    case GameFrameEvents::kEventClearChat:
        if (ChatBox* box = GetChatBox()) {
            box->ClearText();
        }
        break;
    case GameFrameEvents::kEventRecharge:
        OnRechargeNotice(body);
        break;
    default:
        break;
    }
    // The result is 1 for handled, unknown and null events alike, and nothing is passed on to a
    // base class here. An event that the base should see would have to be forwarded explicitly.
    return 1;
}
