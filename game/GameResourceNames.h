// GameResourceNames: the skin the game loads (its resource packs, in the order the root object loads
// them), the resources its table view, boards, boxes and menus load by name with what each user
// expects of them, the sounds, the voice files and their phrases, and the emoticon names of the chat
// bubbles. Constant data.
#pragma once

#include <iterator>
#include <string>
#include <string_view>

#include "cardgame/CardResourceNames.h"
#include "engine/controls/ControlResourceNames.h"
#include "engine/core/EngineResourceNames.h"
#include "framework/shell/ShellResourceNames.h"

// The advert background and the resource packs, relative to the program folder, in loading order.
inline constexpr char kSkinAdvertBack[] = "skins\\advertback.bmp";
inline constexpr char kPackFrame[] = "skins\\frame.qvr";
inline constexpr char kPackCommon[] = "skins\\common.qvr";
inline constexpr char kPackChat[] =
    "skins\\\xC1\xC4\xCC\xEC\xBF\xF2\xD7\xCA\xD4\xB4\xB0\xFC.qvr"; // skins\聊天框资源包.qvr
inline constexpr char kPackFaces[] = "skins\\qvface_suisui.qvr";
inline constexpr char kPackSmallFaces[] = "skins\\qvfaces_suisui.qvr";
inline constexpr char kPackSound[] = "skins\\sound.qvr";

// The card class of 118 x 160, the group label digits and the guard mark.
inline constexpr char kCardBack118x160[] = "\xC5\xC6\xB1\xB3\xC3\xE6"
                                           "118x160"; // 牌背面118x160
inline constexpr char kCardFace118x160[] = "\xC5\xC6\xD5\xFD\xC3\xE6"
                                           "118x160"; // 牌正面118x160
inline constexpr char kDigitRed[] = "digit_red";
inline constexpr char kGuardMark[] = "\xC5\xC6_\xB1\xEA\xBC\xC7"; // 牌_标记

// The table view: buttons, decorations, animations and prompts.
inline constexpr char kBtnAutoPlayOn[] = "\xCD\xD0\xB9\xDC";                  // 托管
inline constexpr char kBtnAutoPlayOff[] = "\xC8\xA1\xCF\xFB\xCD\xD0\xB9\xDC"; // 取消托管
inline constexpr char kBtnAskForCard[] = "\xB0\xB4\xC5\xA5_\xD2\xAA\xC5\xC6"; // 按钮_要牌
inline constexpr char kBtnOpenSolo[] = "\xB0\xB4\xC5\xA5_\xC3\xF7\xB6\xC0";   // 按钮_明独
inline constexpr char kBtnHiddenSolo[] = "\xB0\xB4\xC5\xA5_\xB0\xB5\xB6\xC0"; // 按钮_暗独
inline constexpr char kBtnOpenGuard[] = "\xC3\xF7\xB1\xA3";                   // 明保
inline constexpr char kBtnHiddenGuard[] = "\xB0\xB5\xB1\xA3";                 // 暗保
inline constexpr char kBtnVoice[] = "\xD3\xEF\xD2\xF4";                       // 语音
inline constexpr char kBtnSignIn[] = "Sign_\xC7\xA9\xB5\xBD\xB0\xB4\xC5\xA5"; // Sign_签到按钮
inline constexpr char kSlogan[] = "slogan";
inline constexpr char kAnimationEnthrone[] = "\xB5\xC7\xBB\xF9\xB6\xAF\xBB\xAD";        // 登基动画
inline constexpr char kAnimationGuard[] = "\xCA\xCC\xCE\xC0\xB6\xAF\xBB\xAD";           // 侍卫动画
inline constexpr char kPromptWaitChoice[] = "\xB5\xC8\xB4\xFD\xCD\xE6\xBC\xD2\xB8\xDC"; // 等待玩家杠
inline constexpr char kPromptSoloOrAsk[] =
    "\xC7\xEB\xD1\xA1\xD4\xF1\xCA\xC7\xB7\xF1\xC3\xF7\xB6\xC0\xBB\xF2\xD2\xAA\xC5\xC6"; // 请选择是否明独或要牌
inline constexpr char kPromptOpenGuard[] = "\xC7\xEB\xD1\xA1\xD4\xF1\xCA\xC7\xB7\xF1\xC3\xF7\xB1\xA3"; // 请选择是否明保
inline constexpr char kPromptWaitGuard[] =
    "\xB5\xC8\xB4\xFD\xCD\xE6\xBC\xD2\xD1\xA1\xD4\xF1\xCA\xC7\xB7\xF1\xC3\xF7\xB1\xA3"; // 等待玩家选择是否明保
inline constexpr char kHintAskCard[] =
    "\xCF\xC8\xB5\xE3\xC6\xF0\xC5\xC6\xB2\xC5\xC4\xDC\xD2\xAA\xC5\xC6"; // 先点起牌才能要牌
inline constexpr char kSignInShine[] = "Sign_Shine";

// The settlement box, the ready countdown and the information box.
inline constexpr char kSettlement1V4[] = "\xBD\xE1\xCB\xE3\xBF\xF2_1V4";                              // 结算框_1V4
inline constexpr char kSettlement2V3[] = "\xBD\xE1\xCB\xE3\xBF\xF2_2V3";                              // 结算框_2V3
inline constexpr char kBtnResultClose[] = "\xBD\xE1\xB9\xFB\xBF\xF2\xB9\xD8\xB1\xD5\xB0\xB4\xC5\xA5"; // 结果框关闭按钮
inline constexpr char kBtnResultOk[] = "\xBD\xE1\xB9\xFB\xBF\xF2\xC8\xB7\xB6\xA8";                    // 结果框确定
inline constexpr char kBtnShare[] = "\xB7\xD6\xCF\xED\xB0\xB4\xC5\xA5";                               // 分享按钮
inline constexpr char kRoleWordEmperor[] = "word_\xC9\xED\xB7\xDD\xCE\xC4\xD7\xD6_\xBB\xCA"; // word_身份文字_皇
inline constexpr char kRoleWordGuard[] = "word_\xC9\xED\xB7\xDD\xCE\xC4\xD7\xD6_\xB1\xA3";   // word_身份文字_保
inline constexpr char kRoleWordRebel[] = "word_\xC9\xED\xB7\xDD\xCE\xC4\xD7\xD6_\xB7\xB4";   // word_身份文字_反
inline constexpr char kRoleWordUnknown[] = "word_\xC9\xED\xB7\xDD\xCE\xC4\xD7\xD6_\xA3\xBF"; // word_身份文字_？
inline constexpr char kWordPlace[] = "word\xC3\xFB\xB4\xCE";                                 // word名次
inline constexpr char kIconWinLoss[] = "\xCD\xBC\xB1\xEA_\xCA\xA4\xB0\xDC";                  // 图标_胜败
inline constexpr char kPicDraw[] = "\xC6\xBD\xBE\xD6";                                       // 平局
inline constexpr char kPicOpen[] = "pic_\xC3\xF7";                                           // pic_明
inline constexpr char kPicHidden[] = "pic_\xB0\xB5";                                         // pic_暗
inline constexpr char kPicSolo[] = "pic_\xB6\xC0";                                           // pic_独
inline constexpr char kSignMark[] = "\xC7\xA9";                                              // 签
inline constexpr char kNextBaseScore[] = "\xCF\xC2\xBE\xD6\xBB\xF9\xB4\xA1\xB7\xD6";         // 下局基础分
inline constexpr char kWaitReady[] = "\xB5\xC8\xB4\xFD\xCD\xE6\xBC\xD2\xD7\xBC\xB1\xB8";     // 等待玩家准备
inline constexpr char kDigitBaseScore[] = "digit_basescore";
inline constexpr char kBitSoloPlay[] = "bit_\xB6\xC0\xB4\xF2"; // bit_独打
inline constexpr char kGuardCardLabel[] = "\xC0\xCF\xBB\xA8";  // 老花
inline constexpr char kStrSoloPlay[] = "str_\xB4\xF2\xB6\xC0"; // str_打独

// Player boards, the voice menu, the settings board and the sign-in box.
inline constexpr char kPlace[] = "\xC3\xFB\xB4\xCE"; // 名次
inline constexpr char kChatBubble[] = "chat";
inline constexpr char kBombIcon[] = "\xD5\xA8\xB5\xAF\xCD\xBC\xB1\xEA"; // 炸弹图标
inline constexpr char kVoiceBox1[] = "\xD3\xEF\xD2\xF4\xBF\xF2_1";      // 语音框_1
inline constexpr char kVoiceBox2[] = "\xD3\xEF\xD2\xF4\xBF\xF2_2";      // 语音框_2
inline constexpr char kVoiceBox3[] = "\xD3\xEF\xD2\xF4\xBF\xF2_3";      // 语音框_3
inline constexpr char kBtnVoiceClose[] = "X";
inline constexpr char kBitGameSetBoard[] = "bit_gamesetboard";
inline constexpr char kCheckBox[] = "\xB8\xB4\xD1\xA1\xBF\xF2";      // 复选框
inline constexpr char kSignInScroll[] = "Sign_\xBE\xED\xD6\xE1";     // Sign_卷轴
inline constexpr char kBtnSignInClaim[] = "Sign_\xC1\xEC\xC8\xA1";   // Sign_领取
inline constexpr char kBtnSignInClose[] = "Sign_\xB9\xD8\xB1\xD5";   // Sign_关闭
inline constexpr char kSignInDayFrame[] = "Sign_\xB5\xD7\xBF\xF2";   // Sign_底框
inline constexpr char kSignInScore[] = "Sign_\xBB\xFD\xB7\xD6";      // Sign_积分
inline constexpr char kSignInDay[] = "Sign_\xCC\xEC";                // Sign_天
inline constexpr char kSignInDigits2[] = "Sign_\xCA\xFD\xD7\xD6_2";  // Sign_数字_2
inline constexpr char kSignInDigits3[] = "Sign_\xCA\xFD\xD7\xD6_3";  // Sign_数字_3
inline constexpr char kSignInClaimed[] = "\xD2\xD1\xC1\xEC\xC8\xA1"; // 已领取

// Sounds, and the background song.
inline constexpr char kSndDealCard[] = "Snd_DealCard";
inline constexpr char kSndClap[] = "Snd_clap";
inline constexpr char kSndLose[] = "Snd_lose";
inline constexpr char kSndScore[] = "snd_score.mp3";
inline constexpr char kSongDefault[] = "default";

// Voice files: a phrase voice is played as prefix + phrase + extension, by the speaker's sex (male,
// female); the event voices the same with the event prefixes.
inline constexpr char kVoiceMale[] = "man_vt_";
inline constexpr char kVoiceFemale[] = "woman_vt_";
inline constexpr char kVoiceMaleEvent[] = "male_auto_";
inline constexpr char kVoiceFemaleEvent[] = "female_auto_";
inline constexpr char kVoiceExtension[] = ".ogg";

inline constexpr const char* kGamePacks[] = {
    kPackFrame, kPackCommon, kPackChat, kPackFaces, kPackSmallFaces, kPackSound,
};

// What the game loads by those names (the name plate's frames: normal, hovered, royal, royal
// and hovered).
inline constexpr SkinImage kGameSkinImages[] = {
    {kCardBack118x160, SkinImageKind::Picture, 1, 118, 160},
    {kCardFace118x160, SkinImageKind::States, 54, 118, 160},
    {kDigitRed, SkinImageKind::States, 10},
    {kGuardMark},
    {kBtnAutoPlayOn, SkinImageKind::States, 4},
    {kBtnAutoPlayOff, SkinImageKind::States, 4},
    {kBtnAskForCard, SkinImageKind::States, 4},
    {kBtnOpenSolo, SkinImageKind::States, 4},
    {kBtnHiddenSolo, SkinImageKind::States, 4},
    {kBtnOpenGuard, SkinImageKind::States, 4},
    {kBtnHiddenGuard, SkinImageKind::States, 4},
    {kBtnVoice, SkinImageKind::States, 4},
    {kBtnSignIn, SkinImageKind::States, 4},
    {kSlogan},
    {kAnimationEnthrone, SkinImageKind::Animation, 2},
    {kAnimationGuard, SkinImageKind::Animation, 2},
    {kPromptWaitChoice, SkinImageKind::Animation, 2},
    {kPromptSoloOrAsk, SkinImageKind::Animation, 2},
    {kPromptOpenGuard, SkinImageKind::Animation, 2},
    {kPromptWaitGuard, SkinImageKind::Animation, 2},
    {kHintAskCard},
    {kSignInShine, SkinImageKind::Animation, 2},
    {kSettlement1V4},
    {kSettlement2V3},
    {kBtnResultClose, SkinImageKind::States, 4},
    {kBtnResultOk, SkinImageKind::States, 4},
    {kBtnShare, SkinImageKind::States, 4},
    {kRoleWordEmperor},
    {kRoleWordGuard},
    {kRoleWordRebel},
    {kRoleWordUnknown},
    {kWordPlace, SkinImageKind::States, 5},
    {kIconWinLoss, SkinImageKind::States, 2},
    {kPicDraw},
    {kPicOpen},
    {kPicHidden},
    {kPicSolo},
    {kSignMark},
    {kNextBaseScore},
    {kWaitReady, SkinImageKind::States, 4},
    {kDigitBaseScore, SkinImageKind::States, 10},
    {kBitSoloPlay},
    {kGuardCardLabel},
    {kStrSoloPlay},
    {kPlace, SkinImageKind::States, 5},
    {kChatBubble, SkinImageKind::States, 5},
    {kBombIcon},
    {kVoiceBox1},
    {kVoiceBox2},
    {kVoiceBox3},
    {kBtnVoiceClose, SkinImageKind::States, 4},
    {kBitGameSetBoard},
    {kCheckBox, SkinImageKind::States, 2},
    {kSignInScroll},
    {kBtnSignInClaim, SkinImageKind::States, 4},
    {kBtnSignInClose, SkinImageKind::States, 4},
    {kSignInDayFrame, SkinImageKind::States, 2},
    {kSignInScore, SkinImageKind::States, 2},
    {kSignInDay, SkinImageKind::States, 5},
    {kSignInDigits2, SkinImageKind::States, 10},
    {kSignInDigits3, SkinImageKind::States, 10},
    {kSignInClaimed},
    {kPlayerBoardSmall, SkinImageKind::States, 4},
};

inline constexpr SkinSound kGameSkinSounds[] = {
    {kSndDealCard, SkinSoundKind::Effect}, {kSndClap, SkinSoundKind::Effect},   {kSndLose, SkinSoundKind::Effect},
    {kSndScore, SkinSoundKind::Effect},    {kSongDefault, SkinSoundKind::Song},
};

// The phrases of the voice menu, by index.
inline constexpr const char* kVoicePhrases[] = {
    ("\xC3\xF7\xBB\xCA\xCB\xAD\xB6\xBC\xC0\xB9\xB2\xBB\xD7\xA1\xC1\xCB\xA3\xAC\xCF\xC2\xBC\xD2\xD6\xA7\xC6\xF0\xC0\xB4"
     "\xA3\xAC\xB4\xF8\xC4\xE3\xB7\xC9"),       // 明皇谁都拦不住了，下家支起来，带你飞
    "\xC3\xF7\xBB\xCA\xC0\xCF\xC1\xF9\xE0\xB6", // 明皇老六喽
    "\xB8\xD2\xB2\xBB\xB8\xD2\xB2\xBB\xD2\xAA\xC5\xD7\xD0\xC7\xD1\xBD\xA3\xBF",         // 敢不敢不要抛星呀？
    "\xB6\xD4\xB2\xBB\xC6\xF0\xA3\xAC\xCE\xD2\xCA\xC7\xCE\xD4\xB5\xD7",                 // 对不起，我是卧底
    "\xD5\xE2\xB0\xD1\xC5\xC6\xB0\xD1\xCB\xFB\xC3\xC7\xCD\xA8\xB3\xB5\xC1\xCB",         // 这把牌把他们通车了
    "\xC4\xE3\xD7\xD4\xBC\xBA\xCF\xEB\xB0\xEC\xB7\xA8\xC5\xDC\xB0\xC9",                 // 你自己想办法跑吧
    "\xBE\xCD\xC4\xE3\xD5\xE2\xC5\xC6\xC4\xE3\xB6\xBC\xB8\xD2\xB6\xC0\xB4\xF2\xA3\xBF", // 就你这牌你都敢独打？
    "\xD5\xE2\xB0\xD1\xC5\xC6\xB4\xF3\xBB\xCA\xBB\xF9\xB1\xBE\xC3\xBB\xCE\xCA\xCC\xE2", // 这把牌大皇基本没问题
    "\xCD\xEA\xC1\xCB\xA3\xAC\xB4\xF2\xB4\xED\xC5\xC6\xC1\xCB",                         // 完了，打错牌了
    "\xB4\xF2\xB5\xC4\xC9\xB6\xC5\xC6\xC4\xD8\xA3\xAC\xBE\xBB\xCF\xB9\xB4\xF2",         // 打的啥牌呢，净瞎打
    "\xBF\xEC\xB5\xE3\xB3\xF6\xA3\xA1",                                                 // 快点出！
};

// Phrase voices of the role announcements and the throws.
inline constexpr const char* kSpokenPhrases[] = {
    "\xD2\xAA\xC5\xC6",                                         // 要牌
    "\xC3\xF7\xB4\xF2",                                         // 明打
    "\xC5\xD7\xD0\xC7\xE0\xB6",                                 // 抛星喽
    "\xB1\xA3\xD7\xD3\xB3\xF6\xCF\xD6\xC1\xCB",                 // 保子出现了
    "\xB9\xFE\xB9\xFE\xA3\xAC\xCE\xD2\xCA\xC7\xB4\xF3\xBB\xCA", // 哈哈，我是大皇
    "\xCE\xD2\xCA\xC7\xB6\xFE\xBB\xCA",                         // 我是二皇
};

// Event voices.
inline constexpr const char* kEventVoices[] = {
    "\xB1\xA3\xD7\xD3\xB3\xF6\xCF\xD6\xC1\xCB", // 保子出现了
    "\xCE\xD2\xCA\xC7\xCD\xB7\xBF\xC6",         // 我是头科
    "\xCE\xD2\xCA\xC7\xB6\xFE\xBF\xC6",         // 我是二科
};

// The emoticons a chat bubble shows: "#" + two GBK characters; the image is the emoticon prefix
// + the name without its "#".
inline constexpr const char* kEmoticonNames[] = {
    "#\xE0\xC5\xB9\xFE", // #嗯哈
    "#\xB0\xD7\xD1\xDB", // #白眼
    "#\xBB\xB5\xD0\xA6", // #坏笑
    "#\xB3\xE9\xD1\xCC", // #抽烟
    "#\xDF\xDA\xD1\xC0", // #呲牙
    "#\xB4\xF3\xBF\xDE", // #大哭
    "#\xB5\xF7\xC6\xA4", // #调皮
    "#\xB7\xA2\xC5\xAD", // #发怒
    "#\xB7\xC9\xCE\xC7", // #飞吻
    "#\xC1\xF7\xBA\xB9", // #流汗
    "#\xBE\xAA\xCF\xC5", // #惊吓
    "#\x87\xE5\x87\xE5", // #囧囧
    "#\xCB\xA3\xBF\xE1", // #耍酷
    "#\xB7\xB8\xC0\xA7", // #犯困
    "#\xB1\xC7\xD1\xAA", // #鼻血
    "#\xC5\xC4\xD7\xA9", // #拍砖
    "#\xB0\xAE\xC7\xAE", // #爱钱
    "#\xBA\xC3\xC9\xAB", // #好色
    "#\xBA\xC3\xCB\xA5", // #好衰
    "#\xC5\xBB\xCD\xC2", // #呕吐
    "#\xCE\xA2\xD0\xA6", // #微笑
    "#\xCE\xAF\xC7\xFC", // #委屈
    "#\xD2\xC9\xCE\xCA", // #疑问
    "#\xCD\xB7\xD4\xCE", // #头晕
    "#\xD4\xD9\xBC\xFB", // #再见
    "#\xB0\xB2\xBE\xB2", // #安静
    "#\xB1\xC9\xCA\xD3", // #鄙视
    "#\xBA\xA6\xD0\xDF", // #害羞
    "#\xBB\xEA\xC6\xC7", // #魂魄
    "#\xBC\xD3\xD3\xCD", // #加油
    "#\xBF\xD9\xB1\xC7", // #抠鼻
    "#\xC5\xE5\xB7\xFE", // #佩服
    "#\xCB\xAF\xBE\xF5", // #睡觉
    "#\xCE\xE6\xB6\xFA", // #捂耳
    "#\xD0\xB0\xB6\xF1", // #邪恶
    "#\xB2\xBB\xD0\xD0", // #不行
    "#\xBA\xC3\xB5\xC4", // #好的
    "#\xB0\xAE\xD0\xC4", // #爱心
    "#\xB0\xB2\xCE\xBF", // #安慰
    "#\xB1\xA7\xC7\xB8", // #抱歉
    "#\xB1\xD5\xD7\xEC", // #闭嘴
    "#\xB1\xE3\xB1\xE3", // #便便
    "#\xB2\xC6\xC9\xF1", // #财神
    "#\xB4\xF2\xC5\xC6", // #打牌
    "#\xB4\xF3\xB1\xF8", // #大兵
    "#\xB4\xF4\xD7\xA1", // #呆住
    "#\xB5\xE7\xBB\xB0", // #电话
    "#\xB5\xF2\xD0\xBB", // #凋谢
    "#\xB9\xA7\xCF\xB2", // #恭喜
    "#\xB9\xC4\xD5\xC6", // #鼓掌
    "#\xBA\xFA\xC5\xC6", // #胡牌
    "#\xBC\xA2\xB6\xF6", // #饥饿
    "#\xBE\xAA\xE3\xB5", // #惊愕
    "#\xC0\xF1\xCE\xEF", // #礼物
    "#\xC3\xBB\xC7\xAE", // #没钱
    "#\xC3\xB5\xB9\xE5", // #玫瑰
    "#\xC7\xC3\xB4\xF2", // #敲打
    "#\xC7\xEC\xD7\xA3", // #庆祝
    "#\xC8\xF5\xD0\xA1", // #弱小
    "#\xC9\xFA\xB2\xA1", // #生病
    "#\xC9\xFA\xC6\xF8", // #生气
    "#\xCA\xA4\xC0\xFB", // #胜利
    "#\xCA\xB1\xBC\xE4", // #时间
    "#\xCC\xAB\xD1\xF4", // #太阳
    "#\xCD\xB5\xD0\xA6", // #偷笑
    "#\xCD\xB6\xBD\xB5", // #投降
    "#\xCE\xD5\xCA\xD6", // #握手
    "#\xCE\xDE\xC1\xC4", // #无聊
    "#\xCE\xDE\xC4\xCE", // #无奈
    "#\xCF\xDB\xC4\xBD", // #羡慕
    "#\xD0\xC4\xCB\xE9", // #心碎
    "#\xD2\xA1\xCD\xB7", // #摇头
    "#\xD3\xD0\xC7\xAE", // #有钱
    "#\xD4\xC2\xC1\xC1", // #月亮
    "#\xD5\xA8\xB5\xAF", // #炸弹
    "#\xD6\xE4\xC2\xEE", // #咒骂
    "#\xD6\xED\xCD\xB7", // #猪头
};

static_assert(std::size(kVoicePhrases) == 11 && std::size(kSpokenPhrases) == 6 && std::size(kEventVoices) == 3);
static_assert(std::size(kEmoticonNames) == 77);

// The file name of a voice: prefix + text + extension.
inline std::string VoiceFileName(std::string_view prefix, std::string_view text)
{
    return std::string(prefix) + std::string(text) + kVoiceExtension;
}
