// The game connection's definitions, in the sections of its header: the system's texts and the
// result tables; construction; the connection (codec, proxy settings, connect); the request function
// and the fields most bodies share; the requests in slot order; the enter records and replies;
// changing and checking the table; the safe box; the subsidies.
#include "framework/core/CGameConnection.h"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <functional>
#include <optional>

#include "framework/core/BodyView.h"
#include "framework/core/CGameApp.h"
#include "framework/core/CGameNotify.h"
#include "framework/core/CGameView.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/FrameworkTimes.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/GameChatRecord.h"
#include "framework/core/GameLeaveRecord.h"
#include "framework/core/RecordFields.h"
#include "framework/core/WaitCursor.h"
#include "net/ZekLog.h"
#include "platform/Clock.h"
#include "platform/Ini.h"
#include "platform/TcpSocket.h"
#include "platform/WaitKeeper.h"

namespace {

// How often a request's wait looks whether its answer is late, where no wait keeper draws.
constexpr platform::Millis kLateNoticeSliceMs = 50;

// --- The system's texts -------------------------------------------------------------------------

// 服务器繁忙，请稍候再试。
constexpr const char* kTextServerBusy =
    "\xB7\xFE\xCE\xF1\xC6\xF7\xB7\xB1\xC3\xA6\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF2\xD4\xD9\xCA\xD4\xA1\xA3";
// 您的游戏程序太旧了,必须下载新的程序才能玩游戏。
constexpr const char* kTextProgramTooOld =
    "\xC4\xFA\xB5\xC4\xD3\xCE\xCF\xB7\xB3\xCC\xD0\xF2\xCC\xAB\xBE\xC9\xC1\xCB,"
    "\xB1\xD8\xD0\xEB\xCF\xC2\xD4\xD8\xD0\xC2\xB5\xC4\xB3\xCC\xD0\xF2\xB2\xC5\xC4\xDC\xCD\xE6\xD3\xCE\xCF\xB7\xA1\xA3";
// 服务正在更新中，请稍候再试。
constexpr const char* kTextServerUpdating =
    "\xB7\xFE\xCE\xF1\xD5\xFD\xD4\xDA\xB8\xFC\xD0\xC2\xD6\xD0\xA3\xAC\xC7\xEB\xC9\xD4\xBA\xF2\xD4\xD9\xCA\xD4\xA1\xA3";
// 您的游戏程序需要更新。
constexpr const char* kTextProgramNeedsUpdate =
    "\xC4\xFA\xB5\xC4\xD3\xCE\xCF\xB7\xB3\xCC\xD0\xF2\xD0\xE8\xD2\xAA\xB8\xFC\xD0\xC2\xA1\xA3";
// 与服务器连接断开。
constexpr const char* kTextDisconnected = "\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xC1\xAC\xBD\xD3\xB6\xCF\xBF\xAA\xA1\xA3";
// 请求处理超时。
constexpr const char* kTextTimedOut = "\xC7\xEB\xC7\xF3\xB4\xA6\xC0\xED\xB3\xAC\xCA\xB1\xA1\xA3";
// 请求发送失败。
constexpr const char* kTextSendFailed = "\xC7\xEB\xC7\xF3\xB7\xA2\xCB\xCD\xCA\xA7\xB0\xDC\xA1\xA3";
// 对象不存在。
constexpr const char* kTextNoObject = "\xB6\xD4\xCF\xF3\xB2\xBB\xB4\xE6\xD4\xDA\xA1\xA3";
// 对象已存在。
constexpr const char* kTextObjectExists = "\xB6\xD4\xCF\xF3\xD2\xD1\xB4\xE6\xD4\xDA\xA1\xA3";
// 请求处理失败。
constexpr const char* kTextRequestFailed = "\xC7\xEB\xC7\xF3\xB4\xA6\xC0\xED\xCA\xA7\xB0\xDC\xA1\xA3";
// 无效的参数。
constexpr const char* kTextBadParameter = "\xCE\xDE\xD0\xA7\xB5\xC4\xB2\xCE\xCA\xFD\xA1\xA3";
// 密码错误。
constexpr const char* kTextWrongPassword = "\xC3\xDC\xC2\xEB\xB4\xED\xCE\xF3\xA1\xA3";
// 不支持的请求。
constexpr const char* kTextUnsupported = "\xB2\xBB\xD6\xA7\xB3\xD6\xB5\xC4\xC7\xEB\xC7\xF3\xA1\xA3";
// 用户认证失败。
constexpr const char* kTextAuthFailed = "\xD3\xC3\xBB\xA7\xC8\xCF\xD6\xA4\xCA\xA7\xB0\xDC\xA1\xA3";
// 游戏还没有准备好,请稍候再旁观。
constexpr const char* kTextNotReadyToWatch = "\xD3\xCE\xCF\xB7\xBB\xB9\xC3\xBB\xD3\xD0\xD7\xBC\xB1\xB8\xBA\xC3,"
                                             "\xC7\xEB\xC9\xD4\xBA\xF2\xD4\xD9\xC5\xD4\xB9\xDB\xA1\xA3";
// 没有空余的旁观位置。
constexpr const char* kTextNoWatchPlace =
    "\xC3\xBB\xD3\xD0\xBF\xD5\xD3\xE0\xB5\xC4\xC5\xD4\xB9\xDB\xCE\xBB\xD6\xC3\xA1\xA3";
// 进入游戏失败，请重新开始。
constexpr const char* kTextEnterFailed =
    "\xBD\xF8\xC8\xEB\xD3\xCE\xCF\xB7\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xD6\xD8\xD0\xC2\xBF\xAA\xCA\xBC\xA1\xA3";
// 该功能暂不支持。
constexpr const char* kTextFeatureUnsupported = "\xB8\xC3\xB9\xA6\xC4\xDC\xD4\xDD\xB2\xBB\xD6\xA7\xB3\xD6\xA1\xA3";
// 非常抱歉，系统正在维护中，请稍候再操作。
constexpr const char* kTextMaintenance =
    "\xB7\xC7\xB3\xA3\xB1\xA7\xC7\xB8\xA3\xAC\xCF\xB5\xCD\xB3\xD5\xFD\xD4\xDA\xCE\xAC\xBB\xA4\xD6\xD0\xA3\xAC\xC7\xEB"
    "\xC9\xD4\xBA\xF2\xD4\xD9\xB2\xD9\xD7\xF7\xA1\xA3";
// 密码太简单，容易被盗号，请换一个密码。
constexpr const char* kTextPasswordTooSimple =
    "\xC3\xDC\xC2\xEB\xCC\xAB\xBC\xF2\xB5\xA5\xA3\xAC\xC8\xDD\xD2\xD7\xB1\xBB\xB5\xC1\xBA\xC5\xA3\xAC\xC7\xEB\xBB\xBB"
    "\xD2\xBB\xB8\xF6\xC3\xDC\xC2\xEB\xA1\xA3";
// 请求失败，请您重新登录大厅进行身份验证。
constexpr const char* kTextLoginAgain =
    "\xC7\xEB\xC7\xF3\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xC4\xFA\xD6\xD8\xD0\xC2\xB5\xC7\xC2\xBC\xB4\xF3\xCC\xFC\xBD\xF8"
    "\xD0\xD0\xC9\xED\xB7\xDD\xD1\xE9\xD6\xA4\xA1\xA3";
// 与服务器连接已经断开。
constexpr const char* kTextConnectionGone =
    "\xD3\xEB\xB7\xFE\xCE\xF1\xC6\xF7\xC1\xAC\xBD\xD3\xD2\xD1\xBE\xAD\xB6\xCF\xBF\xAA\xA1\xA3";
// 没有许可！
constexpr const char* kTextNoPermission = "\xC3\xBB\xD3\xD0\xD0\xED\xBF\xC9\xA3\xA1";
// 密码位数不正确。
constexpr const char* kTextPasswordLength = "\xC3\xDC\xC2\xEB\xCE\xBB\xCA\xFD\xB2\xBB\xD5\xFD\xC8\xB7\xA1\xA3";
// 请先登录游戏大厅。
constexpr const char* kTextLoginLobbyFirst = "\xC7\xEB\xCF\xC8\xB5\xC7\xC2\xBC\xD3\xCE\xCF\xB7\xB4\xF3\xCC\xFC\xA1\xA3";
// 对不起，此房间已关闭，请到别的房间。
constexpr const char* kTextRoomClosed = "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xB4\xCB\xB7\xBF\xBC\xE4\xD2\xD1\xB9\xD8\xB1"
                                        "\xD5\xA3\xAC\xC7\xEB\xB5\xBD\xB1\xF0\xB5\xC4\xB7\xBF\xBC\xE4\xA1\xA3";
// 用户名位数不正确。
constexpr const char* kTextUserNameLength = "\xD3\xC3\xBB\xA7\xC3\xFB\xCE\xBB\xCA\xFD\xB2\xBB\xD5\xFD\xC8\xB7\xA1\xA3";
// 该房间暂时关闭，请换一个房间。
constexpr const char* kTextRoomClosedForNow = "\xB8\xC3\xB7\xBF\xBC\xE4\xD4\xDD\xCA\xB1\xB9\xD8\xB1\xD5\xA3\xAC\xC7\xEB"
                                              "\xBB\xBB\xD2\xBB\xB8\xF6\xB7\xBF\xBC\xE4\xA1\xA3";
// 身份证号码无效，请准确输入您本人的身份证号码。
constexpr const char* kTextBadIdNumber =
    "\xC9\xED\xB7\xDD\xD6\xA4\xBA\xC5\xC2\xEB\xCE\xDE\xD0\xA7\xA3\xAC\xC7\xEB\xD7\xBC\xC8\xB7\xCA\xE4\xC8\xEB\xC4\xFA"
    "\xB1\xBE\xC8\xCB\xB5\xC4\xC9\xED\xB7\xDD\xD6\xA4\xBA\xC5\xC2\xEB\xA1\xA3";
// 真实姓名无效，请准确输入您本人的真实姓名。
constexpr const char* kTextBadRealName =
    "\xD5\xE6\xCA\xB5\xD0\xD5\xC3\xFB\xCE\xDE\xD0\xA7\xA3\xAC\xC7\xEB\xD7\xBC\xC8\xB7\xCA\xE4\xC8\xEB\xC4\xFA\xB1\xBE"
    "\xC8\xCB\xB5\xC4\xD5\xE6\xCA\xB5\xD0\xD5\xC3\xFB\xA1\xA3";
// 房间未开放。
constexpr const char* kTextRoomNotOpen = "\xB7\xBF\xBC\xE4\xCE\xB4\xBF\xAA\xB7\xC5\xA1\xA3";
// 服务器繁忙！
constexpr const char* kTextServerBusyShort = "\xB7\xFE\xCE\xF1\xC6\xF7\xB7\xB1\xC3\xA6\xA3\xA1";
// 帐户已被禁用，请与管理员联系。
constexpr const char* kTextAccountDisabled = "\xD5\xCA\xBB\xA7\xD2\xD1\xB1\xBB\xBD\xFB\xD3\xC3\xA3\xAC\xC7\xEB\xD3\xEB"
                                             "\xB9\xDC\xC0\xED\xD4\xB1\xC1\xAA\xCF\xB5\xA1\xA3";
// 操作失败！
constexpr const char* kTextOperationFailed = "\xB2\xD9\xD7\xF7\xCA\xA7\xB0\xDC\xA3\xA1";
// 高于房间最高银子限制【%d两】。
constexpr const char* kTextAboveRoomMaximum = "\xB8\xDF\xD3\xDA\xB7\xBF\xBC\xE4\xD7\xEE\xB8\xDF\xD2\xF8\xD7\xD3\xCF\xDE"
                                              "\xD6\xC6\xA1\xBE%d\xC1\xBD\xA1\xBF\xA1\xA3";
// 低于房间最低银子限制【%d两】。
constexpr const char* kTextBelowRoomMinimum = "\xB5\xCD\xD3\xDA\xB7\xBF\xBC\xE4\xD7\xEE\xB5\xCD\xD2\xF8\xD7\xD3\xCF\xDE"
                                              "\xD6\xC6\xA1\xBE%d\xC1\xBD\xA1\xBF\xA1\xA3";
// 系统禁止在【%s】里存放银子。
constexpr const char* kTextNoSilverInRoom =
    "\xCF\xB5\xCD\xB3\xBD\xFB\xD6\xB9\xD4\xDA\xA1\xBE%s\xA1\xBF\xC0\xEF\xB4\xE6\xB7\xC5\xD2\xF8\xD7\xD3\xA1\xA3";
// 生命不息，战斗不止，请继续游戏。\r\n(如果游戏中有玩家长时间不活动，请您等待2分钟后再退出)
constexpr const char* kTextKeepPlaying = "\xC9\xFA\xC3\xFC\xB2\xBB\xCF\xA2\xA3\xAC\xD5\xBD\xB6\xB7\xB2\xBB\xD6\xB9\xA3"
                                         "\xAC\xC7\xEB\xBC\xCC\xD0\xF8\xD3\xCE\xCF\xB7\xA1\xA3\r\n("
                                         "\xC8\xE7\xB9\xFB\xD3\xCE\xCF\xB7\xD6\xD0\xD3\xD0\xCD\xE6\xBC\xD2\xB3\xA4\xCA"
                                         "\xB1\xBC\xE4\xB2\xBB\xBB\xEE\xB6\xAF\xA3\xAC\xC7\xEB\xC4\xFA\xB5\xC8\xB4\xFD"
                                         "2\xB7\xD6\xD6\xD3\xBA\xF3\xD4\xD9\xCD\xCB\xB3\xF6)";
// 系统已经为您分配了随机桌位，\r\n\r\n必须再等 %d 秒钟才能离开。
constexpr const char* kTextRandomSeatWait =
    "\xCF\xB5\xCD\xB3\xD2\xD1\xBE\xAD\xCE\xAA\xC4\xFA\xB7\xD6\xC5\xE4\xC1\xCB\xCB\xE6\xBB\xFA\xD7\xC0\xCE\xBB\xA3\xAC\r"
    "\n\r\n\xB1\xD8\xD0\xEB\xD4\xD9\xB5\xC8 %d \xC3\xEB\xD6\xD3\xB2\xC5\xC4\xDC\xC0\xEB\xBF\xAA\xA1\xA3";
// 离开游戏失败，请等待本局结果提交。
constexpr const char* kTextLeaveWaitResult = "\xC0\xEB\xBF\xAA\xD3\xCE\xCF\xB7\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xB5\xC8"
                                             "\xB4\xFD\xB1\xBE\xBE\xD6\xBD\xE1\xB9\xFB\xCC\xE1\xBD\xBB\xA1\xA3";
// 服务器未回应登入请求!
constexpr const char* kTextNoEnterReply =
    "\xB7\xFE\xCE\xF1\xC6\xF7\xCE\xB4\xBB\xD8\xD3\xA6\xB5\xC7\xC8\xEB\xC7\xEB\xC7\xF3!";
// 进入游戏失败，请等待本局结果提交。
constexpr const char* kTextEnterWaitResult = "\xBD\xF8\xC8\xEB\xD3\xCE\xCF\xB7\xCA\xA7\xB0\xDC\xA3\xAC\xC7\xEB\xB5\xC8"
                                             "\xB4\xFD\xB1\xBE\xBE\xD6\xBD\xE1\xB9\xFB\xCC\xE1\xBD\xBB\xA1\xA3";
//  <z=lq系统通知> <c=255>您的换桌操作过于频繁，请稍等片刻!\r\n
constexpr const char* kTextChangeTableTooOften = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA> "
                                                 "<c=255>"
                                                 "\xC4\xFA\xB5\xC4\xBB\xBB\xD7\xC0\xB2\xD9\xD7\xF7\xB9\xFD\xD3\xDA\xC6"
                                                 "\xB5\xB7\xB1\xA3\xAC\xC7\xEB\xC9\xD4\xB5\xC8\xC6\xAC\xBF\xCC!\r\n";
// 您的划帐数额超过现在拥有的金额。
constexpr const char* kTextTakeTooMuch = "\xC4\xFA\xB5\xC4\xBB\xAE\xD5\xCA\xCA\xFD\xB6\xEE\xB3\xAC\xB9\xFD\xCF\xD6\xD4"
                                         "\xDA\xD3\xB5\xD3\xD0\xB5\xC4\xBD\xF0\xB6\xEE\xA1\xA3";
// 很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 局才能转出。
constexpr const char* kTextGiftRounds =
    "\xBA\xDC\xB1\xA7\xC7\xB8\xA3\xAC\xD3\xC9\xD3\xDA\xC4\xFA\xD4\xDA\xB3\xF5\xB4\xCE\xBD\xF8\xC8\xEB\xD3\xCE\xCF\xB7"
    "\xB7\xBF\xBC\xE4\xCA\xB1\xBB\xF1\xD4\xF9\xC1\xCB\xD2\xF8\xC1\xBD\xA3\xAC\r\n\xC7\xEB\xC4\xFA\xD6\xC1\xC9\xD9\xCD"
    "\xE6 %d \xBE\xD6\xB2\xC5\xC4\xDC\xD7\xAA\xB3\xF6\xA1\xA3";
// 很抱歉，由于您在初次进入游戏房间时获赠了银两，\r\n请您至少玩 %d 分钟才能转出。
constexpr const char* kTextGiftMinutes =
    "\xBA\xDC\xB1\xA7\xC7\xB8\xA3\xAC\xD3\xC9\xD3\xDA\xC4\xFA\xD4\xDA\xB3\xF5\xB4\xCE\xBD\xF8\xC8\xEB\xD3\xCE\xCF\xB7"
    "\xB7\xBF\xBC\xE4\xCA\xB1\xBB\xF1\xD4\xF9\xC1\xCB\xD2\xF8\xC1\xBD\xA3\xAC\r\n\xC7\xEB\xC4\xFA\xD6\xC1\xC9\xD9\xCD"
    "\xE6 %d \xB7\xD6\xD6\xD3\xB2\xC5\xC4\xDC\xD7\xAA\xB3\xF6\xA1\xA3";
// 很抱歉，由于您在初次进入游戏房间时获赠了银两,系统只允许你转出%d两。(至少保留%d两)
constexpr const char* kTextGiftPart =
    "\xBA\xDC\xB1\xA7\xC7\xB8\xA3\xAC\xD3\xC9\xD3\xDA\xC4\xFA\xD4\xDA\xB3\xF5\xB4\xCE\xBD\xF8\xC8\xEB\xD3\xCE\xCF\xB7"
    "\xB7\xBF\xBC\xE4\xCA\xB1\xBB\xF1\xD4\xF9\xC1\xCB\xD2\xF8\xC1\xBD,"
    "\xCF\xB5\xCD\xB3\xD6\xBB\xD4\xCA\xD0\xED\xC4\xE3\xD7\xAA\xB3\xF6%d\xC1\xBD\xA1\xA3("
    "\xD6\xC1\xC9\xD9\xB1\xA3\xC1\xF4%d\xC1\xBD)";
// 已经准备的游戏不能划帐。
constexpr const char* kTextReadyNoTransfer =
    "\xD2\xD1\xBE\xAD\xD7\xBC\xB1\xB8\xB5\xC4\xD3\xCE\xCF\xB7\xB2\xBB\xC4\xDC\xBB\xAE\xD5\xCA\xA1\xA3";
// 正在玩的游戏不能划帐。
constexpr const char* kTextPlayingNoTransfer =
    "\xD5\xFD\xD4\xDA\xCD\xE6\xB5\xC4\xD3\xCE\xCF\xB7\xB2\xBB\xC4\xDC\xBB\xAE\xD5\xCA\xA1\xA3";
// 银子已经成功划入您指定的游戏。
constexpr const char* kTextDepositDone = "\xD2\xF8\xD7\xD3\xD2\xD1\xBE\xAD\xB3\xC9\xB9\xA6\xBB\xAE\xC8\xEB\xC4\xFA\xD6"
                                         "\xB8\xB6\xA8\xB5\xC4\xD3\xCE\xCF\xB7\xA1\xA3";
// 保护密码计算结果错误。
constexpr const char* kTextAnswerWrong =
    "\xB1\xA3\xBB\xA4\xC3\xDC\xC2\xEB\xBC\xC6\xCB\xE3\xBD\xE1\xB9\xFB\xB4\xED\xCE\xF3\xA1\xA3";
// 您的保险箱里的银子不够。
constexpr const char* kTextSafeBoxShort =
    "\xC4\xFA\xB5\xC4\xB1\xA3\xCF\xD5\xCF\xE4\xC0\xEF\xB5\xC4\xD2\xF8\xD7\xD3\xB2\xBB\xB9\xBB\xA1\xA3";
// 由于您连续的保护密码计算结果错误,系统禁止您在这段时间内取银子。
constexpr const char* kTextAnswerBlocked = "\xD3\xC9\xD3\xDA\xC4\xFA\xC1\xAC\xD0\xF8\xB5\xC4\xB1\xA3\xBB\xA4\xC3\xDC"
                                           "\xC2\xEB\xBC\xC6\xCB\xE3\xBD\xE1\xB9\xFB\xB4\xED\xCE\xF3,"
                                           "\xCF\xB5\xCD\xB3\xBD\xFB\xD6\xB9\xC4\xFA\xD4\xDA\xD5\xE2\xB6\xCE\xCA\xB1"
                                           "\xBC\xE4\xC4\xDA\xC8\xA1\xD2\xF8\xD7\xD3\xA1\xA3";
// 系统限定每日划入【%s】不能超过%d两，\r\n今天您已经超限，到明天才能划银。
constexpr const char* kTextDailyLimitReached =
    "\xCF\xB5\xCD\xB3\xCF\xDE\xB6\xA8\xC3\xBF\xC8\xD5\xBB\xAE\xC8\xEB\xA1\xBE%"
    "s\xA1\xBF\xB2\xBB\xC4\xDC\xB3\xAC\xB9\xFD%"
    "d\xC1\xBD\xA3\xAC\r\n\xBD\xF1\xCC\xEC\xC4\xFA\xD2\xD1\xBE\xAD\xB3\xAC\xCF\xDE\xA3\xAC\xB5\xBD\xC3\xF7\xCC\xEC\xB2"
    "\xC5\xC4\xDC\xBB\xAE\xD2\xF8\xA1\xA3";
// 系统限定每日划入【%s】不能超过%d两，\r\n今天您最多还可以划入%d两。
constexpr const char* kTextDailyLimitLeft = "\xCF\xB5\xCD\xB3\xCF\xDE\xB6\xA8\xC3\xBF\xC8\xD5\xBB\xAE\xC8\xEB\xA1\xBE%"
                                            "s\xA1\xBF\xB2\xBB\xC4\xDC\xB3\xAC\xB9\xFD%"
                                            "d\xC1\xBD\xA3\xAC\r\n\xBD\xF1\xCC\xEC\xC4\xFA\xD7\xEE\xB6\xE0\xBB\xB9\xBF"
                                            "\xC9\xD2\xD4\xBB\xAE\xC8\xEB%d\xC1\xBD\xA1\xA3";
// 系统限定每月划入游戏不能超过%lld两，\r\n本月您已经超限，到下个月才能划银。
constexpr const char* kTextMonthlyLimitReached =
    "\xCF\xB5\xCD\xB3\xCF\xDE\xB6\xA8\xC3\xBF\xD4\xC2\xBB\xAE\xC8\xEB\xD3\xCE\xCF\xB7\xB2\xBB\xC4\xDC\xB3\xAC\xB9\xFD%"
    "lld\xC1\xBD\xA3\xAC\r\n\xB1\xBE\xD4\xC2\xC4\xFA\xD2\xD1\xBE\xAD\xB3\xAC\xCF\xDE\xA3\xAC\xB5\xBD\xCF\xC2\xB8\xF6"
    "\xD4\xC2\xB2\xC5\xC4\xDC\xBB\xAE\xD2\xF8\xA1\xA3";
// 系统限定每月划入游戏总额不能超过%lld两，\r\n本月您最多还可以划入%lld两。
constexpr const char* kTextMonthlyLimitLeft = "\xCF\xB5\xCD\xB3\xCF\xDE\xB6\xA8\xC3\xBF\xD4\xC2\xBB\xAE\xC8\xEB\xD3\xCE"
                                              "\xCF\xB7\xD7\xDC\xB6\xEE\xB2\xBB\xC4\xDC\xB3\xAC\xB9\xFD%"
                                              "lld\xC1\xBD\xA3\xAC\r\n\xB1\xBE\xD4\xC2\xC4\xFA\xD7\xEE\xB6\xE0\xBB\xB9"
                                              "\xBF\xC9\xD2\xD4\xBB\xAE\xC8\xEB%lld\xC1\xBD\xA1\xA3";

// --- The result texts ---------------------------------------------------------------------------

struct CodeText {
    std::int32_t code;
    // Points at one of the string constants above, which live as long as the program, so an entry
    // owns nothing.
    const char* text;
};

// The texts of the results every request may get, as the request function gives them.
constexpr CodeText kRequestResultTexts[] = {
    {1000, kTextNoObject},      {1001, kTextObjectExists},      {1010, kTextRequestFailed},  {10000, kTextUnsupported},
    {210008, kTextAuthFailed},  {210010, kTextNotReadyToWatch}, {210020, kTextNoWatchPlace}, {210060, kTextEnterFailed},
    {210070, kTextEnterFailed}, {210078, kTextEnterFailed},     {210535, kTextEnterFailed},
};

// The texts of the results the safe-box requests do not handle themselves.
constexpr CodeText kSafeBoxResultTexts[] = {
    {60017, kTextFeatureUnsupported}, {60019, kTextMaintenance},      {60023, kTextLoginAgain},
    {60027, kTextLoginAgain},         {60038, kTextPasswordLength},   {60039, kTextLoginLobbyFirst},
    {60040, kTextRoomClosed},         {60050, kTextRoomClosedForNow}, {60078, kTextRoomNotOpen},
    {60087, kTextServerBusyShort},    {60101, kTextAccountDisabled},
};

// The texts of the results the silver reward request does not handle itself.
constexpr CodeText kSilverRewardResultTexts[] = {
    {1000, kTextNoObject},
    {1001, kTextObjectExists},
    {1010, kTextRequestFailed},
    {1011, kTextBadParameter},
    {1020, kTextWrongPassword},
    {10000, kTextUnsupported},
    {60017, kTextFeatureUnsupported},
    {60019, kTextMaintenance},
    {60021, kTextPasswordTooSimple},
    {60023, kTextConnectionGone},
    {60027, kTextLoginAgain},
    {60035, kTextNoPermission},
    {60038, kTextPasswordLength},
    {60039, kTextLoginLobbyFirst},
    {60040, kTextRoomClosed},
    {60043, kTextUserNameLength},
    {60050, kTextRoomClosedForNow},
    {60060, kTextBadIdNumber},
    {60061, kTextBadRealName},
    {60078, kTextRoomNotOpen},
    {60087, kTextServerBusyShort},
    {60101, kTextAccountDisabled},
};

// Scans the table from the front and copies the text of the first matching code. When the code is
// not listed it returns false and leaves *text as it was; GetResultText and GetResultText3 depend
// on that to keep a text set earlier.
template <std::size_t N> bool FindText(const CodeText (&table)[N], std::int32_t code, std::string* text)
{
    for (const CodeText& entry : table) {
        if (entry.code == code) {
            *text = entry.text;
            return true;
        }
    }
    return false;
}

// --- Request ids, reply codes and shared fields -------------------------------------------------

// Request ids.
constexpr std::int32_t kRequestVersion = 201001;
constexpr std::int32_t kRequestNetStats = 201020;
constexpr std::int32_t kRequestEnterGame = 200110;
constexpr std::int32_t kRequestEnterMatch = 201220;
constexpr std::int32_t kRequestUserFlags = 201130;

// Reply results the requests read. The three enter replies: entered; entered where a game is going
// on (the body may begin with the table's players); entered where a game is going on, the body the
// table record.
constexpr std::int32_t kReplyEntered = 210200;
constexpr std::int32_t kReplyEnteredPlaying = 210210;
constexpr std::int32_t kReplyEnteredTableRecord = 210220;
// Read by both the enter and the leave request, which give it different texts.
constexpr std::int32_t kReplyWaitResult = 210087;
constexpr std::int32_t kReplySilverTooLow = 210541;
constexpr std::int32_t kReplySilverTooHigh = 210542;

// Length of a body that carries just the seat head. PutSeatHead writes the first 16 bytes and the
// rest stay zero; longer bodies put their own fields at offset 16 or later.
constexpr std::size_t kSeatHeadBytes = 32;
// Upper limit for both round-trip figures in SendNetStats, so that the 64-bit values fit the
// 32-bit fields of the report.
constexpr std::int64_t kMaxReportedRoundTripMs = 60000;

// The first integer of a reply body, 0 when there is none.
std::int32_t FirstInt(const CGameConnection::Reply& reply)
{
    return BodyView(reply.data(), reply.size()).Int(0);
}

} // namespace

// --- Construction -------------------------------------------------------------------------------

CGameConnection::CGameConnection(CGameApp& app) : CServerChannel(nullptr, 0, 0, 0), app_(app) {}

CGameConnection::~CGameConnection()
{
    Disconnect();
}

// --- The connection -----------------------------------------------------------------------------

int CGameConnection::SetDefaultCodec()
{
    return SelectKey(2, 0x100, 0);
}

void CGameConnection::Disconnect()
{
    // Connect may attach this channel to the proxy's handle, so both objects are closed here, the
    // proxy first.
    proxy_.Close();
    Close();
}

// Ends the earlier connection, then connects directly or through the proxy, and returns 0 on
// failure. reason is written just for a tunnel that did not open; another failure leaves it alone.
// bindHost plays no part in the connect itself and is stored with the other last-used values.
int CGameConnection::Connect(const std::string& bindHost, const std::string& serverHost, unsigned port, int* reason)
{
    Close();
    const FrameworkTimes times = FrameworkTimes::Current();
    const int greetingLength = GetGreetingLength() + 1;
    int connected = 0;
    if (useProxy_ != 0) {
        // An empty proxy host names no proxy: the connect must not go elsewhere.
        const int tunnel =
            !proxyHost_.empty() &&
            proxy_.ConnectThroughProxy(serverHost, port, proxyKind_, proxyHost_, static_cast<unsigned>(proxyPort_),
                                       proxyUser_.c_str(), proxyPassword_.c_str(), times.connectSeconds, 1);
        if (!tunnel) {
            ZekLog("the proxy %s:%d did not open a tunnel to the game server", proxyHost_.c_str(), proxyPort_);
            proxy_.Close();
            if (reason != nullptr) {
                *reason = 1;
            }
            return 0;
        }
        // The tunnel is already open, so the channel takes on its handle instead of connecting by
        // itself. The greeting text, its length and its wait are the same as in the direct branch.
        connected = Attach(proxy_.Handle(), 0, commThreadId_, 0, GetGreetingText(), greetingLength,
                           times.greetingWaitMs, nullptr, 0, times.attachSeconds);
    } else {
        connected = CZekSocket::Connect(serverHost.c_str(), port, times.connectSeconds, 0, commThreadId_, 0,
                                        GetGreetingText(), greetingLength, times.greetingWaitMs, 0);
    }
    if (connected) {
        // Stored on success alone: after a failed attempt these still describe the last connection
        // that worked.
        lastPort_ = port;
        lastBindHost_ = bindHost;
        lastServerHost_ = serverHost;
    } else {
        ZekLog("the game server %s:%u did not connect: %s", serverHost.c_str(), port,
               platform::SocketErrorText(platform::SocketLastError()).c_str());
    }
    return connected;
}

std::string CGameConnection::GetProxyHost()
{
    return proxyHost_;
}

// Takes effect at the next Connect, which passes the id on in both of its branches, so it has to
// be set before connecting.
void CGameConnection::SetCommThreadId(DWORD threadId)
{
    commThreadId_ = threadId;
}

void CGameConnection::LoadProxySettings(const std::string& iniPath)
{
    // Reads one text key, empty when it is missing, and shortens it through GbkCutLength under the
    // limit kProxyTextChars. Host, user and password go through it alike.
    auto text = [&](const char* key) {
        std::string value = GetPrivateProfileString("PROXY", key, "", iniPath);
        value.resize(recordfields::GbkCutLength(value, kProxyTextChars));
        return value;
    };
    // A missing or zero Need means a direct connection. With Need set but no Host, Connect fails.
    useProxy_ = GetPrivateProfileInt("PROXY", "Need", 0, iniPath);
    proxyPort_ = GetPrivateProfileInt("PROXY", "Port", 1080, iniPath);
    proxyKind_ = GetPrivateProfileInt("PROXY", "Sock", 3, iniPath);
    proxyHost_ = text("Host");
    proxyUser_ = text("User");
    proxyPassword_ = text("pwd");
}

// --- The request function -----------------------------------------------------------------------

int CGameConnection::ProcoessRequest(std::string* text, std::int32_t id, std::int32_t* length, const void* body,
                                     std::int32_t* result, Reply* reply, int wait)
{
    // Sends one request and, with wait nonzero, blocks until the answer, a failure or the timeout.
    // Returns 1 when the request went out and, if awaited, was answered. That says nothing about
    // success: the server's code is in *result and callers must test it. Returns 0 when not
    // connected, when the send fails, on a timeout and for an error text from the server. result
    // must not be null; text, length and reply may be.
    const WaitCursor waitCursor;
    std::string ignoredText;
    if (text == nullptr) {
        text = &ignoredText;
    }
    // Cleared at once, so that on the failure paths below the caller sees an empty reply and not
    // the bytes of an earlier call.
    if (reply != nullptr) {
        reply->clear();
    }
    if (!IsConnected()) {
        *result = kResultNotConnected;
        *text = kTextDisconnected;
        ZekLog("request %d: not connected", id);
        return 0;
    }
    ZekEnvelope envelope;
    envelope.socket = static_cast<std::int32_t>(GetSocket());
    envelope.replyExpected = wait != 0 ? 1 : 0;
    ZekMessage message;
    message.header.id = id;
    // length serves both ways: the size of the body going out, then the size of the answer's body.
    // A null length sends an empty body.
    message.SetBody(static_cast<const std::uint8_t*>(body), length != nullptr ? *length : 0);
    // GetRequestTimeout counts in seconds and the settings say how many milliseconds a second has:
    // with 1000, the 30 of an enter request becomes 30000 ms. The product is formed in 64 bits so
    // that it cannot overflow.
    const std::int64_t waitMs =
        static_cast<std::int64_t>(GetRequestTimeout(id)) * FrameworkTimes::Current().requestMsPerSecond;
    const platform::Millis start = platform::NowMs();
    ZekMessage answer;
    int timedOut = 0;
    bool lateShown = false;
    // The inner function bounds the life of lateNotice. It is gone as soon as SendRequest returns,
    // so its callback, which writes lateShown by reference, is not left installed during the
    // handling below.
    const bool sent = [&] {
        // The window stands still while the answer is awaited: once it is late, the wait dialog
        // (which the thread's wait keeper goes on drawing) says that the client waits.
        std::optional<platform::ScopedWaitKeeper> lateNotice;
        if (wait != 0) {
            const platform::Millis noticeAt = start + FrameworkTimes::Current().answerNoticeMs;
            // Fetched before lateNotice installs the new keeper, because the new one has to go on
            // calling this one. On a thread without a keeper the callback runs in slices of
            // kLateNoticeSliceMs and just watches the time.
            std::function<void()> keeper = platform::ThreadWaitKeeper();
            const platform::Millis slice = keeper ? platform::ThreadWaitKeeperSlice() : kLateNoticeSliceMs;
            lateNotice.emplace(
                [this, keeper, noticeAt, &lateShown] {
                    // Shows the notice at most once per request. With answerNoticeMs at 2000, a
                    // request started at 10000 shows it in the first slice from 12000 on.
                    if (!lateShown && platform::NowMs() >= noticeAt) {
                        lateShown = true;
                        app_.ShowAnswerWait(true);
                    }
                    if (keeper) {
                        keeper();
                    }
                },
                slice);
        }
        // The clamp keeps a negative wait from turning into a huge unsigned timeout.
        return SendRequest(envelope, message, &answer, &timedOut, static_cast<DWORD>(std::max<std::int64_t>(waitMs, 0)),
                           0, 0, 1, nullptr, 0) != 0;
    }();
    // Skipped after a timeout: that case goes to OnServerLate below with the notice still up.
    if (lateShown && timedOut == 0) {
        app_.ShowAnswerWait(false);
    }
    if (!sent) {
        if (timedOut) {
            *result = kResultTimedOut;
            *text = kTextTimedOut;
            ZekLog("request %d: no reply within %" PRId64 " ms", id, waitMs);
            app_.OnServerLate();
        } else {
            // The library ends a connection whose send failed: the request counts as not connected.
            *result = kResultNotConnected;
            *text = kTextSendFailed;
            ZekLog("request %d could not be sent", id);
        }
        return 0;
    }
    if (wait != 0) {
        // Counted before the result code is looked at, so an answer that refuses the request is a
        // round trip too. Timeouts and requests sent without waiting are left out.
        RecordRoundTrip(platform::NowMs() - start);
        app_.OnServerAnswered();
    }
    *result = answer.header.id;
    if (length != nullptr) {
        *length = answer.bodyLength;
    }
    // An error text takes the place of a normal body. It goes into *text, the length is reported
    // as 0 and reply stays empty, so a caller cannot take it for data.
    if (*result == kResultErrorText) {
        *text = BodyView(answer.body, static_cast<std::size_t>(answer.bodyLength)).Text(0, answer.bodyLength);
        if (length != nullptr) {
            *length = 0;
        }
        return 0;
    }
    if (reply != nullptr && answer.body != nullptr) {
        // Copied, because answer ends with this call. Without a body the reply stays empty, which
        // callers have to allow for before they read it.
        reply->assign(answer.body, answer.body + answer.bodyLength);
    }
    GetResultText(text, *result);
    return 1;
}

// Gives the wait in seconds, before scaling. Entering a game or match and the three subsidy
// requests get the longest one; a new request gets 10 unless it is given a case here.
int CGameConnection::GetRequestTimeout(std::int32_t id)
{
    switch (id) {
    case kRequestEnterGame:
    case kRequestEnterMatch:
    case 214000:
    case 214001:
    case 214010:
        return 30;
    case kRequestVersion:
        return 15;
    case kRequestUserFlags:
        return 5;
    default:
        return 10;
    }
}

// Runs for every request that got through without an error text. A caller therefore finds the text
// for a general code already in place and replaces it for the codes it handles itself.
void CGameConnection::GetResultText(std::string* text, std::int32_t code)
{
    FindText(kRequestResultTexts, code, text);
}

CGameApp& CGameConnection::GetApp()
{
    return app_;
}

// Collects the figures that SendNetStats averages, sends and sets back to zero.
void CGameConnection::RecordRoundTrip(std::int64_t ms)
{
    roundTripSum_ += ms;
    ++roundTripCount_;
    roundTripMax_ = std::max(roundTripMax_, ms);
}

// Sends without waiting: 1 means that the request went out, not that the server accepted it. The
// result code is dropped.
int CGameConnection::SendOnly(std::int32_t id, const void* body, std::int32_t length, std::string* text)
{
    std::int32_t result = 0;
    return ProcoessRequest(text, id, &length, body, &result, nullptr, 0);
}

// Sends and waits. length is a copy, so the answer's length that ProcoessRequest writes back is
// lost here; callers go by the size of the reply.
int CGameConnection::Ask(std::string* text, std::int32_t id, const void* body, std::int32_t length,
                         std::int32_t* result, Reply* reply)
{
    return ProcoessRequest(text, id, &length, body, result, reply, 1);
}

// Writes user, room, table and seat as four integers at offsets 0, 4, 8 and 12. The size is not
// checked, so body must hold at least 16 bytes. Call it before writing a request's own fields if
// one of them should ever share these offsets.
void CGameConnection::PutSeatHead(std::uint8_t* body)
{
    recordfields::PutInt(body, 0, app_.GetUserId());
    recordfields::PutInt(body, 4, app_.GetRoomId());
    recordfields::PutInt(body, 8, app_.GetTableId());
    recordfields::PutInt(body, 12, app_.GetSeatNo());
}

// Copies the whole 32-byte field, however short the id is, so body needs offset + 32 bytes. In a
// transfer it starts at 48 and ends right before the silver field at 80.
void CGameConnection::PutMachineId(std::uint8_t* body, std::size_t offset)
{
    char id[32];
    GetMachineId(id);
    std::memcpy(body + offset, id, sizeof id);
}

// --- Requests, in slot order --------------------------------------------------------------------

int CGameConnection::RequestUserFlags()
{
    std::uint8_t body[kSeatHeadBytes] = {};
    PutSeatHead(body);
    std::int32_t result = 0;
    Reply reply;
    if (!Ask(nullptr, kRequestUserFlags, body, sizeof body, &result, &reply)) {
        return 0;
    }
    // The flags are stored whatever the result code is, as long as the body holds a full integer.
    // With a shorter body the earlier flags stay.
    if (reply.size() >= 4) {
        app_.SetFlags12(FirstInt(reply));
    }
    // Independent of the flags stored above: code 210030 alone gives 1.
    return result == 210030 ? 1 : 0;
}

int CGameConnection::Request201140()
{
    std::uint8_t body[kSeatHeadBytes] = {};
    PutSeatHead(body);
    std::int32_t result = 0;
    Reply reply;
    // An empty body counts as a failure, so it cannot pass for a table record and the one stored
    // earlier stays.
    if (!Ask(nullptr, 201140, body, sizeof body, &result, &reply) || result != kResultDone || reply.empty()) {
        return 0;
    }
    StoreEnterReply3(reply.data(), reply.size());
    return 1;
}

// Compares the server's version with the client's and returns 1 when both parts match. For a
// client at 5.2, a server answering 6.0 sets requiredMajor to 6 and one answering 5.3 sets
// requiredMinor to 3; 5.1 or 4.9 gives just the text that the server is being updated. Otherwise
// the two numbers stay as the caller passed them. text must not be null.
int CGameConnection::CheckVersion(std::string* text, int* requiredMajor, int* requiredMinor)
{
    std::int32_t length = 0;
    std::int32_t result = 0;
    Reply reply;
    // The major and minor version head the reply; a shorter body is no answer.
    if (!ProcoessRequest(text, kRequestVersion, &length, nullptr, &result, &reply, 1) || reply.size() < 8) {
        ZekLog("the server gave no version answer (request 201001): it is no game server, or it does not answer");
        *text = kTextServerBusy;
        return 0;
    }
    const BodyView view(reply.data(), reply.size());
    const std::int32_t serverMajor = view.Int(0);
    const std::int32_t serverMinor = view.Int(4);
    const int major = app_.GetVersionMajor();
    const int minor = app_.GetVersionMinor();
    if (serverMajor == major && serverMinor == minor) {
        return 1;
    }
    // The major versions are settled first, so the last branch is reached with equal majors and a
    // higher minor on the server.
    if (serverMajor > major) {
        *text = kTextProgramTooOld;
        *requiredMajor = serverMajor;
    } else if (serverMajor < major || serverMinor < minor) {
        *text = kTextServerUpdating;
    } else {
        *text = kTextProgramNeedsUpdate;
        *requiredMinor = serverMinor;
    }
    return 0;
}

// Both records are built from the own player's entry before anything is sent; without that entry
// there is no request. For a reply that lets the player in, the store method runs before the app's
// hook, and both get the same body.
int CGameConnection::RequestEnterGame(std::string* text)
{
    GameEnterRecord enter;
    GameWiveRavudu own;
    if (!FillEnterRecord(&enter) || !FillEnterExtra(&own)) {
        *text = kTextNoObject;
        return 0;
    }
    std::uint8_t body[GameEnterRecord::kBytes + GameWiveRavudu::kBytes] = {};
    enter.Write(body);
    own.Write(body + GameEnterRecord::kBytes);
    // The second record is built in any case, but the flag decides whether its bytes are sent: the
    // length stops after the first record when the bit is clear.
    const std::int32_t length = app_.IsFlag13Bit6() ? sizeof body : GameEnterRecord::kBytes;
    std::int32_t result = 0;
    Reply reply;
    if (!Ask(text, kRequestEnterGame, body, length, &result, &reply)) {
        // The server's own refusal text stays; a missing answer gets the client's.
        if (result != kResultErrorText) {
            *text = kTextNoEnterReply;
        }
        return 0;
    }
    switch (result) {
    case kReplyEntered:
        StoreEnterReply(reply.data(), reply.size());
        app_.OnEnterGameReply(reply.data(), reply.size());
        return 1;
    case kReplyEnteredPlaying:
        StoreEnterReply2(reply.data(), reply.size());
        app_.OnEnterPlayingReply(reply.data(), reply.size());
        return 1;
    case kReplyEnteredTableRecord:
        StoreEnterReply3(reply.data(), reply.size());
        app_.OnEnterReply210220(reply.data(), reply.size());
        return 1;
    case kReplyWaitResult:
        *text = kTextEnterWaitResult;
        return 0;
    // Other codes return 0 with whatever text ProcoessRequest found for them.
    default:
        return 0;
    }
}

// Works like RequestEnterGame, but hands each listed outcome to a hook of its own. A return of 1
// means that the answer was dealt with, refusals such as 210539 included; 0 means that the own
// player is missing, that no usable answer came or that the code is unknown.
int CGameConnection::RequestEnterMatch(std::string* text)
{
    GameMatchEnterRecord enter;
    if (!FillEnterRecord2(&enter)) {
        *text = kTextNoObject;
        return 0;
    }
    std::uint8_t body[GameMatchEnterRecord::kBytes] = {};
    enter.Write(body);
    std::int32_t result = 0;
    Reply reply;
    if (!Ask(text, kRequestEnterMatch, body, sizeof body, &result, &reply)) {
        if (result != kResultErrorText) {
            *text = kTextNoEnterReply;
        }
        return 0;
    }
    using Hook = void (CGameApp::*)(const std::uint8_t*, std::size_t);
    // Pairs a result code with the app method that takes its body. Another code of this sort needs
    // a new row in the table and no change to the loop.
    struct Route {
        std::int32_t code;
        Hook hook;
    };
    static constexpr Route kRoutes[] = {
        {210500, &CGameApp::OnMatchEnterReply},
        {210521, &CGameApp::OnMatchNotSignedUp},
        {210531, &CGameApp::OnMatchWashedOut},
        {210534, &CGameApp::OnMatchEnded},
        {210540, &CGameApp::OnMatchLate},
        {210533, &CGameApp::OnMatchStarted},
        {210536, &CGameApp::OnMatchSystemCancel},
        {210537, &CGameApp::OnMatchSelfCancel},
        {210538, &CGameApp::OnMatchWaitSignUpCheck},
        {210539, &CGameApp::OnMatchSystemRejected},
    };
    for (const Route& route : kRoutes) {
        if (route.code == result) {
            (app_.*route.hook)(reply.data(), reply.size());
            return 1;
        }
    }
    // This code brings its text in the body, from the first byte to the end, so it is handled
    // apart from the table, whose hooks take raw bytes.
    if (result == 210530) {
        app_.ShowTextAndClose(BodyView(reply.data(), reply.size()).Text(0, reply.size()));
        return 1;
    }
    return 0;
}

// The main game need not be a CGameView. For another type, or no main game, the cast gives null
// and nothing is stopped.
void CGameConnection::StopViewIdleKick()
{
    if (auto* view = dynamic_cast<CGameView*>(app_.GetMainGame())) {
        view->StopIdleKick();
    }
}

// Shared by Request201165 and RequestTableCheck, which pass different ids. The idle kick is
// stopped on kResultDone alone; the two silver codes hand their body to the app and still return
// 0.
int CGameConnection::RequestWithIdleKick(std::string* text, std::int32_t id)
{
    std::uint8_t body[kSeatHeadBytes] = {};
    PutSeatHead(body);
    std::int32_t result = 0;
    Reply reply;
    if (!Ask(text, id, body, sizeof body, &result, &reply)) {
        return 0;
    }
    switch (result) {
    case kResultDone:
        StopViewIdleKick();
        return 1;
    case kReplySilverTooLow:
        app_.OnSilverTooLow(reply.data(), reply.size());
        return 0;
    case kReplySilverTooHigh:
        app_.OnSilverTooHigh(reply.data(), reply.size());
        return 0;
    default:
        return 0;
    }
}

int CGameConnection::Request201165(std::string* text)
{
    return RequestWithIdleKick(text, 201165);
}

// The body does not begin with the seat head: the game id stands at offset 4 and moves room, table
// and seat on by four bytes each.
int CGameConnection::RequestSilverReward(std::string* text, int index)
{
    // A negative index is refused without a request, and *text is not set.
    if (index < 0) {
        return 0;
    }
    // The whole array is sent, so it must start as zeros: offset 20 and the bytes from 60 on are
    // not written below.
    std::uint8_t body[192] = {};
    recordfields::PutInt(body, 0, app_.GetUserId());
    recordfields::PutInt(body, 4, app_.GetGameId());
    recordfields::PutInt(body, 8, app_.GetRoomId());
    recordfields::PutInt(body, 12, app_.GetTableId());
    recordfields::PutInt(body, 16, app_.GetSeatNo());
    recordfields::PutInt(body, 24, index);
    PutMachineId(body, 28);
    std::int32_t result = 0;
    Reply reply;
    if (!Ask(text, 201303, body, sizeof body, &result, &reply)) {
        return 0;
    }
    switch (result) {
    case kResultDone:
        return 1;
    case 10100:
        *text = kTextRequestFailed;
        break;
    // The first integer of the body fills the number in the text: 50000 names a room maximum of
    // 50000 and an empty body names 0.
    case 229604:
        *text = FormatText(kTextAboveRoomMaximum, FirstInt(reply));
        break;
    case 60042:
        *text = FormatText(kTextNoSilverInRoom, app_.GetAppTitle().c_str());
        break;
    // GetResultText3 has no fallback, so for a code its table does not list, the text from
    // ProcoessRequest stays.
    default:
        GetResultText3(text, result);
        break;
    }
    return 0;
}

// Differs from Send201161 in the id alone. Neither waits, so text tells of a missing connection or
// a failed send, not of the server's view.
int CGameConnection::Send201160(std::string* text)
{
    std::uint8_t body[kSeatHeadBytes] = {};
    PutSeatHead(body);
    return SendOnly(201160, body, sizeof body, text);
}

int CGameConnection::Send201161(std::string* text)
{
    std::uint8_t body[kSeatHeadBytes] = {};
    PutSeatHead(body);
    return SendOnly(201161, body, sizeof body, text);
}

namespace {

// Describes who is to leave and who asks for it. userId and seat name the first, the own fields
// the second, and notOwn is 1 when they are different users: with own id 7, a call for 9 gives 1.
// Both table fields get the client's table, so the record cannot name a player at another one.
GameLeaveRecord LeaveRecord(CGameApp& app, std::int32_t userId, int seat)
{
    GameLeaveRecord record;
    record.targetUserId = userId;
    record.roomId = app.GetRoomId();
    record.table = app.GetTableId();
    record.targetSeat = seat;
    record.notOwn = userId != app.GetUserId() ? 1 : 0;
    record.ownTable = app.GetTableId();
    record.ownSeat = app.GetSeatNo();
    record.ownUserId = app.GetUserId();
    GetMachineId(record.machineId);
    return record;
}

} // namespace

// Sends the leave record under id 201120 and does not wait for an answer.
int CGameConnection::SendLeaveSeat(std::int32_t userId, int seat)
{
    std::uint8_t body[GameLeaveRecord::kBytes] = {};
    LeaveRecord(app_, userId, seat).Write(body);
    return SendOnly(201120, body, sizeof body);
}

// Same record as SendLeaveSeat under id 201125. RequestLeave sends that id too, but waits for the
// answer.
int CGameConnection::SendLeaveNow(std::int32_t userId, int seat)
{
    std::uint8_t body[GameLeaveRecord::kBytes] = {};
    LeaveRecord(app_, userId, seat).Write(body);
    return SendOnly(201125, body, sizeof body);
}

// The return value reads the other way round from most requests here: 1 means that the server gave
// one of three known reasons against leaving, and *text holds it. 0 covers other answers and also
// a missing one, so it is no proof that the server agreed.
int CGameConnection::RequestLeave(std::string* text, std::int32_t userId, int seat)
{
    std::uint8_t body[GameLeaveRecord::kBytes] = {};
    LeaveRecord(app_, userId, seat).Write(body);
    std::int32_t result = 0;
    Reply reply;
    if (!Ask(text, 201125, body, sizeof body, &result, &reply)) {
        return 0;
    }
    switch (result) {
    case 210086:
        *text = kTextKeepPlaying;
        return 1;
    // The first integer of the body is the number of seconds still to wait, so 15 puts 15 into the
    // text.
    case 210085:
        *text = FormatText(kTextRandomSeatWait, FirstInt(reply));
        return 1;
    case kReplyWaitResult:
        *text = kTextLeaveWaitResult;
        return 1;
    default:
        return 0;
    }
}

namespace {

// Builds the body for Send201210 and Send201211. Write is given no size, so body must hold
// GameChatRecord::kBytes bytes.
void ChatBody(CGameApp& app, const std::string& text, std::uint8_t* body)
{
    GameChatRecord record;
    record.userId = app.GetUserId();
    record.roomId = app.GetRoomId();
    record.table = app.GetTableId();
    record.seat = app.GetSeatNo();
    GetMachineId(record.machineId);
    record.SetText(text);
    record.Write(body);
}

} // namespace

int CGameConnection::Send201210(const std::string& text)
{
    std::uint8_t body[GameChatRecord::kBytes] = {};
    ChatBody(app_, text, body);
    return SendOnly(201210, body, sizeof body);
}

// Same body as Send201210; the id is the whole difference.
int CGameConnection::Send201211(const std::string& text)
{
    std::uint8_t body[GameChatRecord::kBytes] = {};
    ChatBody(app_, text, body);
    return SendOnly(201211, body, sizeof body);
}

// The seat at offset 20 is looked up from userId and not passed in, so the two fields come from
// one source.
int CGameConnection::SendCallSeat(std::int32_t userId)
{
    std::uint8_t body[40] = {};
    PutSeatHead(body);
    recordfields::PutInt(body, 16, userId);
    recordfields::PutInt(body, 20, app_.GetPlayerSeat(userId));
    return SendOnly(201200, body, sizeof body);
}

// The value takes the last four bytes of the body, right behind the seat head.
int CGameConnection::Send201180(std::int32_t value)
{
    std::uint8_t body[36] = {};
    PutSeatHead(body);
    recordfields::PutInt(body, 16, value);
    return SendOnly(201180, body, sizeof body);
}

// Reports the average and the longest round trip since the last report, then starts a new period.
// Answers after 100, 200 and 600 ms give an average of 300 and a maximum of 600.
int CGameConnection::SendNetStats()
{
    std::uint8_t body[16] = {};
    recordfields::PutInt(body, 0, app_.GetUserId());
    // Guards the division. With no answer measured, both figures go out as 0.
    if (roundTripCount_ > 0) {
        const std::int64_t average = std::min(roundTripSum_ / roundTripCount_, kMaxReportedRoundTripMs);
        recordfields::PutInt(body, 4, static_cast<std::int32_t>(average));
        recordfields::PutInt(body, 8, static_cast<std::int32_t>(std::min(roundTripMax_, kMaxReportedRoundTripMs)));
    }
    // Reset whatever becomes of the send, so the figures of a failed report do not enter the next
    // one. The send does not wait and therefore adds no round trip of its own.
    roundTripSum_ = 0;
    roundTripCount_ = 0;
    roundTripMax_ = 0;
    return SendOnly(kRequestNetStats, body, sizeof body);
}

// As long as a seat head body but in another order: the match value stands at offset 4 and the
// room id moves to 8.
int CGameConnection::Send201221()
{
    std::uint8_t body[32] = {};
    recordfields::PutInt(body, 0, app_.GetUserId());
    recordfields::PutInt(body, 4, app_.GetMatchInfo1());
    recordfields::PutInt(body, 8, app_.GetRoomId());
    recordfields::PutInt(body, 12, app_.GetRoomValue304());
    return SendOnly(201221, body, sizeof body);
}

int CGameConnection::Send201162(std::int32_t id, const void* failedBody, std::int32_t length)
{
    (void)failedBody;
    std::uint8_t body[kFailureReportBytes] = {};
    BuildFailureReport(body, id, length);
    return SendOnly(201162, body, sizeof body);
}

// The parameter is a reference to an array, so a buffer of another size does not compile.
void CGameConnection::BuildFailureReport(std::uint8_t (&body)[kFailureReportBytes], std::int32_t id,
                                         std::int32_t length)
{
    recordfields::PutInt(body, 0, app_.GetUserId());
    recordfields::PutInt(body, 4, app_.GetRoomId());
    recordfields::PutInt(body, 8, app_.GetTableId());
    recordfields::PutInt(body, 12, app_.GetTableId());
    recordfields::PutInt(body, 16, app_.IsLookOn());
    recordfields::PutInt(body, 20, id);
    recordfields::PutInt(body, 28, length);
    // The unsigned tick count goes into a signed field. From about 24.9 days of ticks on the
    // number reads as negative, with the same 32 bits.
    recordfields::PutInt(body, 32, static_cast<std::int32_t>(GetTickCount()));
    // Without a notify object the four fields from offset 36 on are not written. Send201162 passes
    // a zeroed body, so they then go out as 0.
    if (const CGameNotify* notify = app_.GetNotify()) {
        recordfields::PutInt(body, 36, notify->GetLastId());
        recordfields::PutInt(body, 40, notify->GetLastCode());
        recordfields::PutInt(body, 44, notify->GetLastLength());
        recordfields::PutInt(body, 48, static_cast<std::int32_t>(notify->GetLastTick()));
    }
}

// The room id heads this body and the own user id follows, the reverse of the seat head, so
// PutSeatHead cannot be used here.
int CGameConnection::Send201230(std::int32_t userId)
{
    std::uint8_t body[32] = {};
    recordfields::PutInt(body, 0, app_.GetRoomId());
    recordfields::PutInt(body, 4, app_.GetUserId());
    recordfields::PutInt(body, 8, userId);
    return SendOnly(201230, body, sizeof body);
}

// The three ids take 12 bytes; the rest of the 56 goes out as zeros.
int CGameConnection::Send201231()
{
    std::uint8_t body[56] = {};
    recordfields::PutInt(body, 0, app_.GetUserId());
    recordfields::PutInt(body, 4, app_.GetGameId());
    recordfields::PutInt(body, 8, app_.GetRoomId());
    return SendOnly(201231, body, sizeof body);
}

// Same layout as Send201231 under another id. Each of the two builds its own copy, so a change to
// one does not reach the other.
int CGameConnection::Send201232()
{
    std::uint8_t body[56] = {};
    recordfields::PutInt(body, 0, app_.GetUserId());
    recordfields::PutInt(body, 4, app_.GetGameId());
    recordfields::PutInt(body, 8, app_.GetRoomId());
    return SendOnly(201232, body, sizeof body);
}

// The reason goes through a fixed field of 64 bytes that fills the body from offset 20 to its end
// at 84. Bytes 16 to 19 stay zero.
int CGameConnection::SendForceQuitReason(const std::string& reason)
{
    std::uint8_t body[84] = {};
    PutSeatHead(body);
    char field[64];
    recordfields::SetFieldText(field, reason);
    std::memcpy(body + 20, field, sizeof field);
    return SendOnly(201212, body, sizeof body);
}

// Puts userId at 16 and the answer at 20, behind the seat head, and does not wait for a reply.
int CGameConnection::SendQuitAnswer(std::int32_t userId, int answer)
{
    std::uint8_t body[40] = {};
    PutSeatHead(body);
    recordfields::PutInt(body, 16, userId);
    recordfields::PutInt(body, 20, answer);
    return SendOnly(201213, body, sizeof body);
}

// Same layout as SendQuitAnswer, sent under id 229560.
int CGameConnection::Send229560(std::int32_t userId, int answer)
{
    std::uint8_t body[40] = {};
    PutSeatHead(body);
    recordfields::PutInt(body, 16, userId);
    recordfields::PutInt(body, 20, answer);
    return SendOnly(229560, body, sizeof body);
}

namespace {

// Looks the name up by the own user id and writes it as a 32-byte field, so body needs offset + 32
// bytes.
void PutOwnName(CGameApp& app, std::uint8_t* body, std::size_t offset)
{
    char name[32];
    recordfields::SetFieldText(name, app.GetPlayerName(app.GetUserId()));
    std::memcpy(body + offset, name, sizeof name);
}

} // namespace

// Returns 1 whether or not the request could be sent. Name and machine id lie back to back, at 28
// to 59 and 60 to 91.
int CGameConnection::Send214102()
{
    std::uint8_t body[428] = {};
    PutSeatHead(body);
    PutOwnName(app_, body, 28);
    PutMachineId(body, 60);
    SendOnly(214102, body, sizeof body);
    return 1;
}

// Body layout and return value are those of Send214102; the id differs.
int CGameConnection::Send214104()
{
    std::uint8_t body[428] = {};
    PutSeatHead(body);
    PutOwnName(app_, body, 28);
    PutMachineId(body, 60);
    SendOnly(214104, body, sizeof body);
    return 1;
}

// The name starts at 16 here, not at 28 as in Send214102, and ends at 47. Four zero bytes separate
// it from the value at 52. Unlike there, a failed send is returned to the caller.
int CGameConnection::Send214110(std::int32_t value)
{
    std::uint8_t body[380] = {};
    PutSeatHead(body);
    PutOwnName(app_, body, 16);
    recordfields::PutInt(body, 52, value);
    return SendOnly(214110, body, sizeof body);
}

// --- Enter records and replies ------------------------------------------------------------------

int CGameConnection::FillEnterExtra(GameWiveRavudu* out)
{
    *out = GameWiveRavudu{};
    const GamePlayerRecord* own = app_.FindPlayer(app_.GetUserId());
    // *out has been reset by now, so when the own player is missing the caller finds a default
    // record and no old data.
    if (own == nullptr) {
        return 0;
    }
    app_.PlayerToWire(out, *own);
    return 1;
}

namespace {

// The fields both enter records share, from the own player record; false when it is missing.
template <class Record> bool FillOwnEnter(CGameApp& app, Record* out)
{
    *out = Record{};
    // The entry supplies nothing but the flags, yet without it neither enter record is built and
    // no enter request goes out.
    const GamePlayerRecord* own = app.FindPlayer(app.GetUserId());
    if (own == nullptr) {
        return false;
    }
    out->userId = app.GetUserId();
    out->flags = own->flags;
    out->gameId = app.GetGameId();
    out->roomId = app.GetRoomId();
    out->table = app.GetTableId();
    out->seat = app.GetSeatNo();
    GetMachineId(out->machineId);
    out->lookOn = app.IsLookOn();
    return true;
}

} // namespace

// FillOwnEnter resets the record and sets the shared fields, so it has to run before the two
// fields set here.
int CGameConnection::FillEnterRecord(GameEnterRecord* out)
{
    if (!FillOwnEnter(app_, out)) {
        return 0;
    }
    out->enterExtra = app_.GetEnterExtra();
    out->roomValue = app_.GetRoomValue304();
    return 1;
}

// GetRoomValue304 goes into enterRoomValue here and into roomValue in FillEnterRecord, while
// matchRoomValue takes GetRoomValue296. The two getters are easy to mix up.
int CGameConnection::FillEnterRecord2(GameMatchEnterRecord* out)
{
    if (!FillOwnEnter(app_, out)) {
        return 0;
    }
    out->matchValue = app_.GetMatchInfo1();
    out->matchRoomValue = app_.GetRoomValue296();
    out->enterRoomValue = app_.GetRoomValue304();
    return 1;
}

namespace {

// Copies the body into the buffer, at most its size; the rest of the buffer is left.
void CopyInto(std::span<std::uint8_t> buffer, const std::uint8_t* body, std::size_t length, const char* what)
{
    // An empty body changes nothing: the buffer keeps what an earlier reply put there.
    if (length == 0 || body == nullptr) {
        return;
    }
    if (length > buffer.size()) {
        ZekLog("%s of %zu bytes is cut to its buffer of %zu", what, length, buffer.size());
    }
    // Taking the smaller length is what keeps the copy inside the buffer; the check above just
    // logs. Of 500 bytes for a buffer of 400, the first 400 are stored.
    std::memcpy(buffer.data(), body, std::min(length, buffer.size()));
}

} // namespace

// Fills the enter reply buffer, whereas the other two store methods write to the table record.
void CGameConnection::StoreEnterReply(const std::uint8_t* body, std::size_t length)
{
    CopyInto(app_.GetEnterReplyBuffer(), body, length, "the enter reply");
}

// The body comes in two forms. With the flag bit set and the player not looking on, it begins with
// a list of players, which goes to the app, and the table record follows. Otherwise the whole body
// is taken as the table record.
void CGameConnection::StoreEnterReply2(const std::uint8_t* body, std::size_t length)
{
    if (!app_.IsFlag13Bit3() || app_.IsLookOn()) {
        CopyInto(app_.GetTableRecord(), body, length, "the playing enter reply");
        return;
    }
    // The list has to be accepted first, because its count locates the table part. After a refusal
    // the table record is left alone.
    if (!app_.UpdateSeatPlayers(body, length)) {
        return;
    }
    // The count stands at offset 8 of the body. With 3 players the table begins at
    // kSeatPlayersFixed + 3 * GameWiveRavudu::kBytes, and the bytes from there to the end are
    // copied.
    const std::size_t listEnd =
        CGameApp::kSeatPlayersFixed + static_cast<std::size_t>(BodyView(body, length).Int(8)) * GameWiveRavudu::kBytes;
    CopyInto(app_.GetTableRecord(), body + listEnd, length - listEnd, "the playing enter reply's table");
}

// Serves the enter reply 210220 and the answer to Request201140, both of which carry the bare
// table record.
void CGameConnection::StoreEnterReply3(const std::uint8_t* body, std::size_t length)
{
    CopyInto(app_.GetTableRecord(), body, length, "the table record reply");
}

// --- Changing and checking the table ------------------------------------------------------------

int CGameConnection::RequestChangeTable(std::string* text)
{
    // While looking on, nothing is sent and *text is not set.
    if (app_.IsLookOn()) {
        return 0;
    }
    std::uint8_t body[kSeatHeadBytes] = {};
    PutSeatHead(body);
    std::int32_t result = 0;
    Reply reply;
    if (!Ask(text, 201300, body, sizeof body, &result, &reply)) {
        return 0;
    }
    if (result == kResultDone) {
        return 1;
    }
    // This refusal goes to the chat as well as to the caller. The text carries its own markup and
    // line end for that.
    if (result == 210550) {
        *text = kTextChangeTableTooOften;
        app_.PostChatText(*text);
    }
    return 0;
}

// The three conditions are checked on the client; if one is not met, there is no request and no
// text. Otherwise the answer is handled as for Request201165, idle kick included.
int CGameConnection::RequestTableCheck(std::string* text)
{
    if (app_.IsLookOn() || !app_.IsFlag13Bit1() || !app_.IsFlag13Bit7()) {
        return 0;
    }
    return RequestWithIdleKick(text, 201302);
}

// --- The safe box -------------------------------------------------------------------------------

int CGameConnection::RequestSafeBox(std::string* text, std::array<std::uint8_t, 32>* out)
{
    if (app_.IsLookOn()) {
        return 0;
    }
    std::uint8_t body[76] = {};
    recordfields::PutInt(body, 0, app_.GetUserId());
    recordfields::PutInt(body, 4, app_.GetGameId());
    PutMachineId(body, 12);
    std::int32_t result = 0;
    Reply reply;
    if (Ask(text, 200040, body, sizeof body, &result, &reply) && result == kResultDone && !reply.empty()) {
        // Cleared first, because a reply shorter than 32 bytes fills just the front, while a
        // longer one is cut. 20 bytes leave the last 12 at zero.
        out->fill(0);
        std::memcpy(out->data(), reply.data(), std::min(reply.size(), out->size()));
        return 1;
    }
    // Reached also when no answer came. The text that ProcoessRequest set then gives way to one
    // from the safe-box table or to the general failure text.
    GetResultText2(text, result);
    return 0;
}

// Builds the part both transfers share; kind is 1 for taking and 2 for depositing. It writes up to
// offset 87, so body needs at least 88 bytes, and it leaves offset 24 to the answer that
// RequestDepositSilver adds.
void CGameConnection::FillTransfer(std::uint8_t* body, std::int32_t amount, std::int32_t kind)
{
    recordfields::PutInt(body, 0, app_.GetUserId());
    recordfields::PutInt(body, 4, app_.GetGameId());
    recordfields::PutInt(body, 8, app_.GetRoomId());
    recordfields::PutInt(body, 12, app_.GetTableId());
    recordfields::PutInt(body, 16, app_.GetSeatNo());
    recordfields::PutInt(body, 20, amount);
    PutMachineId(body, 48);
    // The number is checked because it selects a seat record. Outside 0 to kMaxSeats - 1, a silver
    // of 0 is sent.
    const int seat = app_.GetSeatNo();
    recordfields::PutInt(body, 80, seat >= 0 && seat < CGameApp::kMaxSeats ? app_.SeatRecord(seat).silver : 0);
    recordfields::PutInt(body, 84, kind);
}

// Moves silver out of the game. amount goes both ways: it is changed for code 60092 alone, to what
// the server would allow, so that the caller can offer that sum. result gives the code behind a
// return of 0.
int CGameConnection::RequestTakeSilver(std::string* text, std::int32_t* amount, std::int32_t* result)
{
    // Returns before *result and *text are set, so a caller that reads them afterwards has to give
    // them a value first.
    if (!app_.IsFlag13Bit24Allowed()) {
        return 0;
    }
    std::uint8_t body[112] = {};
    FillTransfer(body, *amount, 1);
    Reply reply;
    *result = 0;
    if (!Ask(text, 200042, body, sizeof body, result, &reply)) {
        return 0;
    }
    const BodyView view(reply.data(), reply.size());
    // A case here replaces the text that ProcoessRequest may have set; the default leaves the
    // choice to GetResultText2.
    switch (*result) {
    case kResultDone:
        return 1;
    case 60005:
        *text = kTextTakeTooMuch;
        break;
    case 60042:
        *text = FormatText(kTextNoSilverInRoom, app_.GetAppTitle().c_str());
        break;
    case 60070:
        *text = FormatText(kTextGiftRounds, view.Int(0));
        break;
    case 60071:
        *text = FormatText(kTextGiftMinutes, view.Int(0));
        break;
    // The second integer is the part that must stay, and the first less the second may be moved:
    // 5000 and 2000 give 3000. That sum goes into the text and back through amount. The
    // subtraction is done in 64 bits, where it cannot overflow.
    case 60092: {
        const std::int32_t allowed = static_cast<std::int32_t>(static_cast<std::int64_t>(view.Int(0)) - view.Int(4));
        *text = FormatText(kTextGiftPart, allowed, view.Int(4));
        *amount = allowed;
        break;
    }
    case 229600:
        *text = kTextReadyNoTransfer;
        break;
    case 229601:
        *text = kTextPlayingNoTransfer;
        break;
    case 229603:
        *text = FormatText(kTextBelowRoomMinimum, view.Int(0));
        break;
    default:
        GetResultText2(text, *result);
        break;
    }
    return 0;
}

// Moves silver from the safe box into the game, as its texts for success and for too little in the
// safe box say. answer travels at offset 24; codes 1011 and 60029 are the refusals that concern
// it. The result code is not handed out, so *text is all the caller learns about a refusal.
int CGameConnection::RequestDepositSilver(std::string* text, std::int32_t amount, std::int32_t answer)
{
    if (!app_.IsFlag13Bit24Allowed()) {
        return 0;
    }
    std::uint8_t body[112] = {};
    FillTransfer(body, amount, 2);
    recordfields::PutInt(body, 24, answer);
    std::int32_t result = 0;
    Reply reply;
    if (!Ask(text, 200041, body, sizeof body, &result, &reply)) {
        return 0;
    }
    const BodyView view(reply.data(), reply.size());
    const char* title = app_.GetAppTitle().c_str();
    switch (result) {
    case kResultDone:
        *text = kTextDepositDone;
        return 1;
    case 1011:
        *text = kTextAnswerWrong;
        break;
    case 60005:
        *text = kTextSafeBoxShort;
        break;
    case 60029:
        *text = kTextAnswerBlocked;
        break;
    case 60042:
        *text = FormatText(kTextNoSilverInRoom, title);
        break;
    // The daily limit: the first integer is what has been moved today, the second the limit. 300
    // and 1000 leave 700; 1000 and 1000 leave 0, which takes the text that the limit is reached.
    // The difference is formed in 64 bits, so it cannot overflow.
    case 60086: {
        const std::int64_t left = static_cast<std::int64_t>(view.Int(4)) - view.Int(0);
        *text = left < 1 ? FormatText(kTextDailyLimitReached, title, view.Int(4))
                         : FormatText(kTextDailyLimitLeft, title, view.Int(4), static_cast<int>(left));
        break;
    }
    case 60095: {
        // Joins two 32-bit integers, the low half first, into one 64-bit number: a low half of
        // 705032704 and a high half of 1 give 5000000000. The cast of the low half to unsigned
        // keeps its top bit from spreading as a sign over the high half.
        const auto wide = [&](std::size_t offset) {
            return static_cast<long long>(
                (static_cast<std::uint64_t>(static_cast<std::uint32_t>(view.Int(offset + 4))) << 32) |
                static_cast<std::uint32_t>(view.Int(offset)));
        };
        const long long used = wide(0);
        const long long limit = wide(8);
        // Subtracted as unsigned numbers, where a wrap is defined, since two signed values from
        // the server could overflow. With 7000 used of 5000 the result is -2000, which takes the
        // text that the limit is reached.
        const long long left =
            static_cast<long long>(static_cast<std::uint64_t>(limit) - static_cast<std::uint64_t>(used));
        *text =
            left <= 0 ? FormatText(kTextMonthlyLimitReached, limit) : FormatText(kTextMonthlyLimitLeft, limit, left);
        break;
    }
    case 229600:
        *text = kTextReadyNoTransfer;
        break;
    case 229601:
        *text = kTextPlayingNoTransfer;
        break;
    case 229604:
        *text = FormatText(kTextAboveRoomMaximum, view.Int(0));
        break;
    default:
        GetResultText2(text, result);
        break;
    }
    return 0;
}

// Sends the body of RequestSafeBox under another id, fills 24 bytes instead of 32 and hands the
// result code to the caller. Unlike RequestSafeBox it also asks while the player is looking on.
int CGameConnection::Request200043(std::string* text, std::array<std::uint8_t, 24>* out, std::int32_t* result)
{
    std::uint8_t body[76] = {};
    recordfields::PutInt(body, 0, app_.GetUserId());
    recordfields::PutInt(body, 4, app_.GetGameId());
    PutMachineId(body, 12);
    Reply reply;
    *result = 0;
    if (Ask(text, 200043, body, sizeof body, result, &reply) && *result == kResultDone && !reply.empty()) {
        out->fill(0);
        std::memcpy(out->data(), reply.data(), std::min(reply.size(), out->size()));
        return 1;
    }
    GetResultText2(text, *result);
    return 0;
}

// Unlike the other two lookups, this one sets a text for every code. For 1000, ProcoessRequest has
// already set a text, but the safe-box table does not list that code, so the general failure text
// replaces it.
void CGameConnection::GetResultText2(std::string* text, std::int32_t code)
{
    if (!FindText(kSafeBoxResultTexts, code, text)) {
        *text = kTextOperationFailed;
    }
}

// Leaves *text alone for an unlisted code. The same code can read differently from the safe box's
// table: 60023 tells of a lost connection here and asks for a new login there.
void CGameConnection::GetResultText3(std::string* text, std::int32_t code)
{
    FindText(kSilverRewardResultTexts, code, text);
}

// --- Subsidies ----------------------------------------------------------------------------------

int CGameConnection::RequestSubsidyConfig(std::string* text, std::int32_t value, std::array<std::uint8_t, 124>* out)
{
    // The full 320 bytes are sent, though just the seat head and the value at offset 20 are set;
    // the rest must be zero.
    std::uint8_t body[320] = {};
    PutSeatHead(body);
    recordfields::PutInt(body, 20, value);
    std::int32_t result = 0;
    Reply reply;
    if (!Ask(text, 214010, body, sizeof body, &result, &reply) || result != kResultDone || reply.empty()) {
        return 0;
    }
    // Cleared after the checks, so a failed request leaves the caller's earlier data in place. A
    // reply shorter than 124 bytes leaves zeros at the end.
    out->fill(0);
    std::memcpy(out->data(), reply.data(), std::min(reply.size(), out->size()));
    return 1;
}

// Carries out both subsidy requests, which share the layout and differ in the id, in the machine
// id and in the length sent.
int CGameConnection::RequestSubsidyWith(std::string* text, std::int32_t id, std::int32_t value, int kind,
                                        std::int32_t* out, bool withMachineId)
{
    *out = 0;
    // No request is made while looking on or for a kind other than 0 and 1. *out is already 0
    // here, as it is after a failed request.
    if (app_.IsLookOn() || (kind != 0 && kind != 1)) {
        return 0;
    }
    std::uint8_t body[136] = {};
    PutSeatHead(body);
    PutOwnName(app_, body, 16);
    recordfields::PutInt(body, 52, value);
    recordfields::PutInt(body, 56, kind);
    if (withMachineId) {
        PutMachineId(body, 72);
    }
    std::int32_t result = 0;
    Reply reply;
    // The array has the longer size, and without the machine id its first 104 bytes are sent. The
    // machine id's place, 72 to 103, lies within both lengths, so the short form carries zeros
    // there.
    if (!Ask(text, id, body, withMachineId ? 136 : 104, &result, &reply) || result != kResultDone) {
        return 0;
    }
    *out = FirstInt(reply);
    // A reply that is done but has no body also ends here, with *out at 0.
    return 1;
}

// The form without a machine id, 104 bytes long.
int CGameConnection::RequestSubsidy(std::string* text, std::int32_t value, int kind, std::int32_t* out)
{
    return RequestSubsidyWith(text, 214000, value, kind, out, false);
}

// The form with the machine id, 136 bytes long.
int CGameConnection::RequestSubsidy2(std::string* text, std::int32_t value, int kind, std::int32_t* out)
{
    return RequestSubsidyWith(text, 214001, value, kind, out, true);
}
