// MatchScreenTexts: the texts and glyph lists of the match screens, as the system has them (GBK).
// Constant data.
#pragma once

// clang-format off
// 比赛倒计时:天时分秒小
inline constexpr char kGlyphsCountdown[] =
    "\xB1\xC8\xC8\xFC\xB5\xB9\xBC\xC6\xCA\xB1:\xCC\xEC\xCA\xB1\xB7\xD6\xC3\xEB\xD0\xA1";
// 比赛倒计时:天时分秒小报名费银两通宝
inline constexpr char kGlyphsFee[] =
    "\xB1\xC8\xC8\xFC\xB5\xB9\xBC\xC6\xCA\xB1:\xCC\xEC\xCA\xB1\xB7\xD6\xC3\xEB\xD0\xA1\xB1\xA8\xC3"
    "\xFB\xB7\xD1\xD2\xF8\xC1\xBD\xCD\xA8\xB1\xA6";
// 定局淘汰第轮
inline constexpr char kGlyphsWashout[] = "\xB6\xA8\xBE\xD6\xCC\xD4\xCC\xAD\xB5\xDA\xC2\xD6";
// 还有桌游戏中前名晋级，
inline constexpr char kGlyphsTablesLeft[] =
    "\xBB\xB9\xD3\xD0\xD7\xC0\xD3\xCE\xCF\xB7\xD6\xD0\xC7\xB0\xC3\xFB\xBD\xFA\xBC\xB6\xA3\xAC";
// 比赛倒计时:
inline constexpr char kCountdownHead[] = "\xB1\xC8\xC8\xFC\xB5\xB9\xBC\xC6\xCA\xB1:";
// %d天
inline constexpr char kCountdownDays[] = "%d\xCC\xEC";
// %d小时
inline constexpr char kCountdownHours[] = "%d\xD0\xA1\xCA\xB1";
// %d分
inline constexpr char kCountdownMinutes[] = "%d\xB7\xD6";
// %d秒
inline constexpr char kCountdownSeconds[] = "%d\xC3\xEB";
// 比赛倒计时:0时0分0秒
inline constexpr char kCountdownZero[] = "\xB1\xC8\xC8\xFC\xB5\xB9\xBC\xC6\xCA\xB1:0\xCA\xB1" "0\xB7\xD6" "0\xC3\xEB";
// 报名费%d两\r\n
inline constexpr char kFeeSilver[] = "\xB1\xA8\xC3\xFB\xB7\xD1%d\xC1\xBD\r\n";
// 报名费%d通宝\r\n
inline constexpr char kFeeCoins[] = "\xB1\xA8\xC3\xFB\xB7\xD1%d\xCD\xA8\xB1\xA6\r\n";
// 恭喜您，报名成功！
inline constexpr char kTextSignedUp[] = "\xB9\xA7\xCF\xB2\xC4\xFA\xA3\xAC\xB1\xA8\xC3\xFB\xB3\xC9\xB9\xA6\xA3\xA1";
// 您已退赛！
inline constexpr char kTextGaveUp[] = "\xC4\xFA\xD2\xD1\xCD\xCB\xC8\xFC\xA3\xA1";
//  <z=lq系统通知><c=%d> 欢迎加入比赛,您还需要获得:\r\n<c=%d>%d段位分<c=%d>升入<z=bit_Duan,%d><m=qvf加油>\r\n
inline constexpr char kMatchWelcomeLine[] =
    " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA><c=%d> \xBB\xB6\xD3\xAD\xBC\xD3\xC8\xEB\xB1\xC8\xC8\xFC,"
    "\xC4\xFA\xBB\xB9\xD0\xE8\xD2\xAA\xBB\xF1\xB5\xC3:\r\n<c=%d>%d\xB6\xCE\xCE\xBB\xB7\xD6<c=%d>\xC9"
    "\xFD\xC8\xEB<z=bit_Duan,%d><m=qvf\xBC\xD3\xD3\xCD>\r\n";
//  <z=lq系统通知><c=255> %s
inline constexpr char kTablesLeftChatLine[] = " <z=lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA><c=255> %s";
//  还有%d桌游戏中，前%d名晋级
inline constexpr char kTablesLeftPromoted[] =
    " \xBB\xB9\xD3\xD0%d\xD7\xC0\xD3\xCE\xCF\xB7\xD6\xD0\xA3\xAC\xC7\xB0%d\xC3\xFB\xBD\xFA\xBC\xB6";
// 还有%d桌游戏中
inline constexpr char kTablesLeft[] = "\xBB\xB9\xD3\xD0%d\xD7\xC0\xD3\xCE\xCF\xB7\xD6\xD0";
// 定局淘汰第%d轮
inline constexpr char kWashoutRound[] = "\xB6\xA8\xBE\xD6\xCC\xD4\xCC\xAD\xB5\xDA%d\xC2\xD6";
// 第%d名
inline constexpr char kResultRank[] = "\xB5\xDA%d\xC3\xFB";
//   <c=%d>%s\r\n
inline constexpr char kResultAward[] = "  <c=%d>%s\r\n";
//   银两   +%d\r\n
inline constexpr char kResultSilver[] = "  \xD2\xF8\xC1\xBD   +%d\r\n";
//   奖券   +%d\r\n
inline constexpr char kResultTickets[] = "  \xBD\xB1\xC8\xAF   +%d\r\n";
//   <c=%d>段位分   +%d
inline constexpr char kResultRankPoints[] = "  <c=%d>\xB6\xCE\xCE\xBB\xB7\xD6   +%d";
// 第
inline constexpr char kRankDi[] = "\xB5\xDA";
// 名
inline constexpr char kRankMing[] = "\xC3\xFB";
// The glyph lists above hold no digits, while several of the formats print numbers through %d, so
// the digits stand here as a list of their own. They are in order from zero, so a digit's value is
// also its index: entry 7 is '7'. Each is one byte in GBK, as in ASCII, unlike the two-byte
// characters around them. The terminating zero makes the array eleven bytes for ten glyphs. A
// digit typed straight after a \x escape would be read as part of it, which is why kCountdownZero
// breaks its literal before the digits.
inline constexpr char kDigitGlyphs[] = "0123456789";
// clang-format on
