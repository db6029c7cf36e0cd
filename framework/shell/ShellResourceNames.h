// ShellResourceNames: the skin resources the client shell and the side panel load by name (the
// frame and the table background, the boxes and boards of the root object, the match screens, the
// bars of the side panel, the chat box and the emoticon picker, the message and notify boxes, the
// safe-box dialogs, the replay panel), what each user expects of them, and the names by which the
// emoticons, their index and the character pictures are found. Constant data.
#pragma once

#include "engine/core/EngineResourceNames.h"

// The window frame, its buttons, the splitter and the table background.
inline constexpr char kFrameTop[] = "Frame_Top";
inline constexpr char kFrameBottom[] = "Frame_Bottom";
inline constexpr char kFrameLeft[] = "Frame_Left";
inline constexpr char kFrameRight[] = "Frame_Right";
inline constexpr char kFramePatternLeft[] = "FramePatternLeft";
inline constexpr char kFramePatternRight[] = "FramePatternRight";
inline constexpr char kFramePatternMiddle[] = "FramePatternMiddle";
inline constexpr char kBtnFrameClose[] = "btnFrameClose";
inline constexpr char kBtnFrameFit[] = "btnFrameFit";
inline constexpr char kBtnFrameMax[] = "btnFrameMax";
inline constexpr char kBtnFrameMin[] = "btnFrameMin";
inline constexpr char kBtnSet2[] = "btnSet2";
inline constexpr char kBtnHelp2[] = "btnHelp2";
inline constexpr char kBtnShop2[] = "btnShop2";
inline constexpr char kGameIcon[] = "GameIcon";
inline constexpr char kSplitterBackground[] = "\xD7\xF3\xD3\xD2\xB7\xD6\xB8\xF4\xCC\xF5_bg"; // 左右分隔条_bg
inline constexpr char kSplitterArrowRight[] = "\xBC\xFD\xCD\xB7\xD3\xD2";                    // 箭头右
inline constexpr char kSplitterArrowLeft[] = "\xBC\xFD\xCD\xB7\xD7\xF3";                     // 箭头左
inline constexpr char kTablePattern[] = "TablePatten";
inline constexpr char kTableHalo[] = "TableHalo";
inline constexpr char kTableCornerLT[] = "TableCornerLT";
inline constexpr char kTableCornerRT[] = "TableCornerRT";
inline constexpr char kTableCornerLB[] = "TableCornerLB";
inline constexpr char kTableCornerRB[] = "TableCornerRB";

// Boards and boxes of the root object.
inline constexpr char kPlayerBoardSmall[] = "PlayerBoardSmall";
inline constexpr char kBitSystemBoard[] = "bit_systemboard";
inline constexpr char kBitSureQuit[] = "bit_SureQuit";
inline constexpr char kBtnGameSetOk[] = "btn_gameset_ok";
inline constexpr char kBtnGameSetCancel[] = "btn_gameset_cancel";
inline constexpr char kBitDuan[] = "bit_Duan";
inline constexpr char kAnimationAutoplaying[] = "animation_autoplaying";
inline constexpr char kBitPlayerDetail[] = "bit_playerdetail";
inline constexpr char kBtnRedCrossEx[] = "btn_redcrossEx";
inline constexpr char kBtnBuyCharacter[] = "btn_buycharacter";
inline constexpr char kIconPlayCards[] = "qvf\xB4\xF2\xC5\xC6"; // qvf打牌
inline constexpr char kIconQuestion[] = "qvf\xD2\xC9\xCE\xCA";  // qvf疑问
inline constexpr char kIconCry[] = "qvf\xB4\xF3\xBF\xDE";       // qvf大哭
inline constexpr char kIconCheer[] = "qvf\xBC\xD3\xD3\xCD";     // qvf加油

// Match screens.
inline constexpr char kAnimationWaitArrangeTable[] = "animation_WaitArrangeTable";
inline constexpr char kAnimationWaitCaclRank[] = "animation_WaitCaclRank";
inline constexpr char kAnimationWaitFinal[] = "animation_WaitFinal";
inline constexpr char kAnimationNoSignUp[] = "animation_NoSignUp";
inline constexpr char kAnimationMatchBegin[] = "animation_MatchBegin";
inline constexpr char kAnimationMatchEnd[] = "animation_MatchEnd";
inline constexpr char kWordWaitMatchStart[] = "word_waitmatchstart";
inline constexpr char kDigitWaitMatchStart[] = "digit_waitmatchstart";
inline constexpr char kWordWashTurn[] = "word_washturn";
inline constexpr char kWordRestTable[] = "word_resttable";
inline constexpr char kBtnSignUp[] = "btn_signup";
inline constexpr char kBtnGiveUp[] = "btn_giveup";
inline constexpr char kBitWashout[] = "bit_Washout";
inline constexpr char kBitMatchEnd[] = "bit_MatchEnd";
inline constexpr char kBitMatchLate[] = "bit_MatchLate";
inline constexpr char kBitMatchStarted[] = "bit_MatchStarted";
inline constexpr char kBitSystemCancel[] = "bit_SystemCancel";
inline constexpr char kBitSelfCancel[] = "bit_SelfCancel";
inline constexpr char kBitWaitSignUpCheck[] = "bit_WaitSignUpCheck";
inline constexpr char kBitSystemRejected[] = "bit_SystemRejected";
inline constexpr char kMatchResultDlg[] = "MatchResultDlg";
inline constexpr char kDigitMatchRank[] = "digit_MatchRank";
inline constexpr char kCharDi[] = "char_\xB5\xDA";   // char_第
inline constexpr char kCharMing[] = "char_\xC3\xFB"; // char_名
inline constexpr char kBtnAward[] = "btn_Award";
inline constexpr char kBtnExChange[] = "btn_ExChange";

// The side panel: bars, chat box, match list, advert bar, emoticon picker, user list.
inline constexpr char kBitSystemBar[] = "bit_SystemBar";
inline constexpr char kBtnFace[] = "btnFace";
inline constexpr char kBtnClearChat[] = "lq\xC7\xE5\xC6\xC1\xB0\xB4\xC5\xA5";       // lq清屏按钮
inline constexpr char kBtnScreenshot[] = "lq\xBD\xD8\xC6\xC1\xB0\xB4\xC5\xA5";      // lq截屏按钮
inline constexpr char kBtnComplain[] = "lq\xCD\xB6\xCB\xDF\xB0\xB4\xC5\xA5";        // lq投诉按钮
inline constexpr char kBtnSafeBox[] = "lq\xB1\xA3\xCF\xD5\xCF\xE4\xB0\xB4\xC5\xA5"; // lq保险箱按钮
inline constexpr char kSystemOperateBar[] = "SystemOperateBar";
inline constexpr char kSystemMatchListBar[] = "SystemMatchListBar";
inline constexpr char kSystemUserListBar[] = "SystemUserListBar";
inline constexpr char kUserListBlock[] = "UserListBlock";
inline constexpr char kSystemInputBar[] = "SystemInputBar";
inline constexpr char kBtnQuickChat[] = "btnQuickChat";
inline constexpr char kBtnSendChat[] = "btnSendChat";
inline constexpr char kInputBoxBkg[] = "InputBoxBkg";
inline constexpr char kIconQuickSetSilver[] = "\xBF\xEC\xCB\xD9\xC9\xE8\xD2\xF8\xCD\xBC\xB1\xEA"; // 快速设银图标
inline constexpr char kIconSafeBox[] = "\xB1\xA3\xCF\xD5\xCF\xE4\xCD\xBC\xB1\xEA";                // 保险箱图标
inline constexpr char kSystemChatBox1[] = "SystemChatBox1";
inline constexpr char kSystemChatBox2[] = "SystemChatBox2";
inline constexpr char kLabelSystemNotice[] = "lq\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA"; // lq系统通知
inline constexpr char kIconMember[] = "lq\xD7\xCF\xBE\xA7";                        // lq紫晶
inline constexpr char kBitDivision[] = "bitDivision";
inline constexpr char kDigitUserRank[] = "digitUserRank";
inline constexpr char kDigitUserRest[] = "digitUserRest";
inline constexpr char kMatchListBlock[] = "MatchListBlock";
inline constexpr char kBtnDepositTab[] = "btnDepositTab";
inline constexpr char kBtnScoreTab[] = "btnScoreTab";
inline constexpr char kBtnAdvertTab[] = "btnAdvertTab";
inline constexpr char kBitHistoryTitle[] = "bitHistoryTitle";
inline constexpr char kJfLine[] = "jf_line";
inline constexpr char kBtnFacePrevPage[] = "qvf\xCF\xF2\xC7\xB0\xB7\xAD\xD2\xB3"; // qvf向前翻页
inline constexpr char kBtnFaceNextPage[] = "qvf\xCF\xF2\xBA\xF3\xB7\xAD\xD2\xB3"; // qvf向后翻页
inline constexpr char kBitLookOn[] = "bit_LookOn";
inline constexpr char kSystemDivide[] = "SystemDivide";
inline constexpr char kScrollCorner[] = "\xB9\xF6\xB6\xAF\xBD\xC7"; // 滚动角

// Message and notify boxes, safe-box dialogs, the replay panel.
inline constexpr char kInfoBoxSkin[] = "\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2\xBF\xF2\xC4\xA3\xB0\xE5"; // 系统信息框模板
inline constexpr char kInfoBoxOk[] = "\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2\xBF\xF2_\xC8\xB7\xB6\xA8"; // 系统信息框_确定
inline constexpr char kInfoBoxCancel[] = "\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2\xBF\xF2_\xC8\xA1\xCF\xFB"; // 系统信息框_取消
inline constexpr char kInfoBoxClose[] = "\xCF\xB5\xCD\xB3\xD0\xC5\xCF\xA2\xBF\xF2_\xB9\xD8\xB1\xD5"; // 系统信息框_关闭
inline constexpr char kNoticeBoxSkin[] = "\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA\xBF\xF2\xC4\xA3\xB0\xE5"; // 系统通知框模板
inline constexpr char kNoticeBoxAvatarFrame[] =
    "\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA\xBF\xF2_\xCD\xB7\xCF\xF1\xB1\xB3\xBE\xB0"; // 系统通知框_头像背景
inline constexpr char kNoticeBoxButton[] =
    "\xCF\xB5\xCD\xB3\xCD\xA8\xD6\xAA\xBF\xF2_\xB0\xB4\xC5\xA5";                        // 系统通知框_按钮
inline constexpr char kBtnAgree[] = "\xCD\xAC\xD2\xE2";                                 // 同意
inline constexpr char kBtnRefuse[] = "\xBE\xDC\xBE\xF8";                                // 拒绝
inline constexpr char kSafeBoxAdvert[] = "\xB1\xA3\xCF\xD5\xCF\xE4\xB9\xE3\xB8\xE6";    // 保险箱广告
inline constexpr char kSafeBoxFrameLine[] = "\xB1\xA3\xCF\xD5\xCF\xE4\xBF\xF2\xCF\xDF"; // 保险箱框线
inline constexpr char kSafeBoxButton[] = "\xB1\xA3\xCF\xD5\xCF\xE4\xB0\xB4\xC5\xA5";    // 保险箱按钮
inline constexpr char kRepBitBoard[] = "Rep_bitBoard";
inline constexpr char kRepBtnPlay[] = "Rep_btnPlay";
inline constexpr char kRepBtnStop[] = "Rep_btnStop";
inline constexpr char kRepBtnReset[] = "Rep_btnReset";
inline constexpr char kRepBtnPreStep[] = "Rep_btnPreStep";
inline constexpr char kRepBtnNextStep[] = "Rep_btnNextStep";
inline constexpr char kRepBtnOpenFile[] = "Rep_btnOpenFile";
inline constexpr char kRepProgressBar[] = "Rep_Rrogressbar";

// Sounds.
inline constexpr char kSndHi[] = "SndHi";
inline constexpr char kSndMsg[] = "Snd_msg";
inline constexpr char kSndMsgLower[] = "snd_msg";
inline constexpr char kSndDang[] = "snd_dang";
inline constexpr char kSndSelectBlock[] = "SndSelectBlock";
inline constexpr char kSndFa[] = "SndFa";
inline constexpr char kSndGameStart[] = "Snd_GameStart";
inline constexpr char kSndGameWin[] = "Snd_GameWin";

// An emoticon "#" + name shows the image prefix + name, in the picker the small prefix + name; the
// index text lists the names. A character picture is registered as the format with (id, size type)
// from its file in the platform folder's character folder + id + a backslash.
inline constexpr char kEmoticonPrefix[] = "qvf";
inline constexpr char kEmoticonSmallPrefix[] = "qvfs";
inline constexpr char kFaceIndexText[] = "\xB1\xED\xC7\xE9\xCB\xF7\xD2\xFD.text"; // 表情索引.text
inline constexpr char kCharacterImageFormat[] = "Character%dType%d";
inline constexpr char kCharacterFolder[] = "Share\\Image\\Character\\";
inline constexpr char kCharacterFile32[] = "32x32.png";
inline constexpr char kCharacterFile48[] = "48x48.png";
inline constexpr char kCharacterFile135[] = "135x270.png";

// What the shell and the side panel load by those names.
inline constexpr SkinImage kShellSkinImages[] = {
    {kFrameTop, SkinImageKind::Picture, 1, 0, 25},
    {kFrameBottom, SkinImageKind::Picture, 1, 0, 4},
    {kFrameLeft, SkinImageKind::Picture, 1, 4, 0},
    {kFrameRight, SkinImageKind::Picture, 1, 4, 0},
    {kFramePatternLeft},
    {kFramePatternRight},
    {kFramePatternMiddle},
    {kBtnFrameClose, SkinImageKind::States, 4},
    {kBtnFrameFit, SkinImageKind::States, 4},
    {kBtnFrameMax, SkinImageKind::States, 4},
    {kBtnFrameMin, SkinImageKind::States, 4},
    {kBtnSet2, SkinImageKind::States, 4},
    {kBtnHelp2, SkinImageKind::States, 4},
    {kBtnShop2, SkinImageKind::States, 4},
    {kGameIcon},
    {kSplitterBackground},
    {kSplitterArrowRight, SkinImageKind::States, 2},
    {kSplitterArrowLeft, SkinImageKind::States, 2},
    {kTablePattern},
    {kTableHalo},
    {kTableCornerLT},
    {kTableCornerRT},
    {kTableCornerLB},
    {kTableCornerRB},
    {kPlayerBoardSmall},
    {kBitSystemBoard},
    {kBitSureQuit},
    {kBtnGameSetOk, SkinImageKind::States, 4},
    {kBtnGameSetCancel, SkinImageKind::States, 4},
    {kBitDuan, SkinImageKind::States, 10},
    {kAnimationAutoplaying, SkinImageKind::Animation, 2},
    {kBitPlayerDetail},
    {kBtnRedCrossEx, SkinImageKind::States, 4},
    {kBtnBuyCharacter, SkinImageKind::States, 4},
    {kIconPlayCards},
    {kIconQuestion},
    {kIconCry},
    {kIconCheer},
    {kAnimationWaitArrangeTable, SkinImageKind::Animation, 2},
    {kAnimationWaitCaclRank, SkinImageKind::Animation, 2},
    {kAnimationWaitFinal, SkinImageKind::Animation, 2},
    {kAnimationNoSignUp, SkinImageKind::Animation, 2},
    {kAnimationMatchBegin, SkinImageKind::Animation, 2},
    {kAnimationMatchEnd, SkinImageKind::Animation, 2},
    {kWordWaitMatchStart, SkinImageKind::States, 18},
    {kDigitWaitMatchStart, SkinImageKind::States, 10},
    {kWordWashTurn, SkinImageKind::States, 6},
    {kWordRestTable, SkinImageKind::States, 11},
    {kBtnSignUp, SkinImageKind::States, 4},
    {kBtnGiveUp, SkinImageKind::States, 4},
    {kBitWashout},
    {kBitMatchEnd},
    {kBitMatchLate},
    {kBitMatchStarted},
    {kBitSystemCancel},
    {kBitSelfCancel},
    {kBitWaitSignUpCheck},
    {kBitSystemRejected},
    {kMatchResultDlg},
    // The result dialog draws its rank from x 165 in cells of twice a digit's width for 第 and 名
    // and one for each digit: with digits 16 wide a rank up to 999 stays inside its 280 pixels.
    {kDigitMatchRank, SkinImageKind::States, 10, 16, 0},
    {kCharDi},
    {kCharMing},
    {kBtnAward, SkinImageKind::States, 4},
    {kBtnExChange, SkinImageKind::States, 4},
    {kBitSystemBar, SkinImageKind::States, 3},
    {kBtnFace, SkinImageKind::States, 4},
    {kBtnClearChat, SkinImageKind::States, 4},
    {kBtnScreenshot, SkinImageKind::States, 4},
    {kBtnComplain, SkinImageKind::States, 4},
    {kBtnSafeBox, SkinImageKind::States, 4},
    {kSystemOperateBar},
    // The match list bar is as high as this picture, and its layout needs 330 pixels: the list (168
    // high, centred 90 above the bottom) stands under the own picture (down to 144 below the top).
    {kSystemMatchListBar, SkinImageKind::Picture, 1, 0, 330},
    {kSystemUserListBar},
    // A user list row holds the player's picture (32 x 30, one pixel below the row's top) above
    // the row's bottom line.
    {kUserListBlock, SkinImageKind::States, 3, 0, 32},
    {kSystemInputBar},
    {kBtnQuickChat, SkinImageKind::States, 4},
    {kBtnSendChat, SkinImageKind::States, 4},
    {kInputBoxBkg},
    {kIconQuickSetSilver},
    {kIconSafeBox},
    {kSystemChatBox1},
    {kSystemChatBox2},
    {kLabelSystemNotice},
    {kIconMember, SkinImageKind::Animation, 2},
    {kBitDivision},
    {kDigitUserRank, SkinImageKind::States, 10},
    {kDigitUserRest, SkinImageKind::States, 10},
    {kMatchListBlock, SkinImageKind::States, 5},
    {kBtnDepositTab, SkinImageKind::States, 4},
    {kBtnScoreTab, SkinImageKind::States, 4},
    {kBtnAdvertTab, SkinImageKind::States, 4},
    {kBitHistoryTitle},
    {kJfLine},
    {kBtnFacePrevPage, SkinImageKind::States, 4},
    {kBtnFaceNextPage, SkinImageKind::States, 4},
    {kBitLookOn},
    {kSystemDivide},
    {kScrollCorner},
    {kInfoBoxSkin, SkinImageKind::States, 2},
    {kInfoBoxOk, SkinImageKind::States, 4},
    {kInfoBoxCancel, SkinImageKind::States, 4},
    {kInfoBoxClose, SkinImageKind::States, 4},
    {kNoticeBoxSkin, SkinImageKind::States, 2},
    {kNoticeBoxAvatarFrame},
    {kNoticeBoxButton, SkinImageKind::States, 4},
    {kBtnAgree, SkinImageKind::States, 4},
    {kBtnRefuse, SkinImageKind::States, 4},
    {kSafeBoxAdvert},
    {kSafeBoxFrameLine},
    {kSafeBoxButton, SkinImageKind::States, 4},
    {kRepBitBoard},
    {kRepBtnPlay, SkinImageKind::States, 4},
    {kRepBtnStop, SkinImageKind::States, 4},
    {kRepBtnReset, SkinImageKind::States, 4},
    {kRepBtnPreStep, SkinImageKind::States, 4},
    {kRepBtnNextStep, SkinImageKind::States, 4},
    {kRepBtnOpenFile, SkinImageKind::States, 4},
    {kRepProgressBar, SkinImageKind::States, 2},
};

inline constexpr SkinSound kShellSkinSounds[] = {
    {kSndHi, SkinSoundKind::Effect},          {kSndMsg, SkinSoundKind::Effect},
    {kSndMsgLower, SkinSoundKind::Effect},    {kSndDang, SkinSoundKind::Effect},
    {kSndSelectBlock, SkinSoundKind::Effect}, {kSndFa, SkinSoundKind::Effect},
    {kSndGameStart, SkinSoundKind::Effect},   {kSndGameWin, SkinSoundKind::Effect},
};
