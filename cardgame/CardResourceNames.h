// CardResourceNames: the skin resources the card-game layer loads by name (the cards of each size
// class, the table view's buttons, clock, digit pens and boxes, the player board's marks) and the
// sounds of its table, with what each user expects of them. Constant data.
#pragma once

#include "engine/core/EngineResourceNames.h"
#include "framework/shell/ShellResourceNames.h"

// The replay files' type on the desktop: their extension, class name and description.
inline constexpr char kReplayExtension[] = ".lqrep";
inline constexpr char kReplayClass[] = "LqReplay";
inline constexpr char kReplayDescription[] =
    "\xC0\xBD\xC6\xDC\xB7\xBB\xB4\xE6\xC5\xCC\xCE\xC4\xBC\xFE"; // 澜栖坊存盘文件

// The replay files' icon for the desktop when the client opens them itself: a picture file below the
// program folder.
inline constexpr char kReplayIconFile[] = "Share\\Image\\common\\replayico.png";

// The cards of the size classes: a back, and a face whose frame is the card id mod 54 (0-51 suit
// (id mod 54) / 13 and value (id mod 54) mod 13 + 1 from "2" to "A", 52 the small and 53 the big
// joker). The card sprite takes the size of the back of its class.
inline constexpr char kCardBack50x68[] = "\xC5\xC6\xB1\xB3\xC3\xE6"
                                         "50x68"; // 牌背面50x68
inline constexpr char kCardBack71x96[] = "\xC5\xC6\xB1\xB3\xC3\xE6"
                                         "71x96"; // 牌背面71x96
inline constexpr char kCardBack82x110[] = "\xC5\xC6\xB1\xB3\xC3\xE6"
                                          "82x110"; // 牌背面82x110
inline constexpr char kCardBack98x132[] = "\xC5\xC6\xB1\xB3\xC3\xE6"
                                          "98x132"; // 牌背面98x132
inline constexpr char kCardFace50x68[] = "\xC5\xC6\xD5\xFD\xC3\xE6"
                                         "50x68"; // 牌正面50x68
inline constexpr char kCardFace71x96[] = "\xC5\xC6\xD5\xFD\xC3\xE6"
                                         "71x96"; // 牌正面71x96
inline constexpr char kCardFace82x110[] = "\xC5\xC6\xD5\xFD\xC3\xE6"
                                          "82x110"; // 牌正面82x110
inline constexpr char kCardFace98x132[] = "\xC5\xC6\xD5\xFD\xC3\xE6"
                                          "98x132"; // 牌正面98x132

// The table view: digits, decorations, buttons and the information boxes.
inline constexpr char kDigitClock[] = "digiti_Clock";
inline constexpr char kBitBkgPattern[] = "bit_BkgPattern";
inline constexpr char kPassHint[] = "\xB9\xFD\xC5\xC6\xCC\xE1\xCA\xBE"; // 过牌提示
inline constexpr char kWaitSolo[] = "waitsolo";
inline constexpr char kDigitPen[] = "digit_Pen";
inline constexpr char kDigitPen2[] = "digit_Pen2";
inline constexpr char kBtnStartGame[] = "btn_StartGame";
inline constexpr char kBtnThrow[] = "btnThrow";
inline constexpr char kBtnPass[] = "btnPass";
inline constexpr char kBtnRemaind[] = "btnRemaind";
inline constexpr char kBtnSort1[] = "btn_Sort1";
inline constexpr char kBtnSort2[] = "btn_Sort2";
inline constexpr char kBtnSort3[] = "btn_Sort3";
inline constexpr char kBtnSortBomb[] = "btn_SortBomb";
inline constexpr char kBtnSortBig[] = "btn_SortBig";
inline constexpr char kBtnSortSmall[] = "btn_SortSmall";
inline constexpr char kBtnSortType[] = "btn_SortType";
inline constexpr char kBtnAutoPlay[] = "btn_AutoPlay";
inline constexpr char kBtnCancelAutoPlay[] = "btn_CancelAutoPlay";
inline constexpr char kBtnCheckResult[] = "btn_CheckResult";
inline constexpr char kBtnAskCardView[] = "btn_AskCardView";
inline constexpr char kGameInfoBox[] = "\xD3\xCE\xCF\xB7\xD0\xC5\xCF\xA2\xBF\xF2";  // 游戏信息框
inline constexpr char kMatchInfoBox[] = "\xB1\xC8\xC8\xFC\xD0\xC5\xCF\xA2\xBF\xF2"; // 比赛信息框
inline constexpr char kStrFen[] = "str_\xB7\xD6";                                   // str_分
inline constexpr char kStrBaseScore[] = "str_\xBB\xF9\xB4\xA1\xB7\xD6";             // str_基础分
inline constexpr char kStrFanPai[] = "str_\xB7\xAD\xC5\xC6";                        // str_翻牌
inline constexpr char kCardCorner[] = "\xC5\xC6\xBD\xC7";                           // 牌角

// The player board.
inline constexpr char kAnimationAutoPlay[] = "animation_AutoPlay";
inline constexpr char kAnimationOffline[] = "animation_Offline";
inline constexpr char kAnimationReady[] = "animation_Ready";
inline constexpr char kDigitRestCard[] = "digit_restcard";
inline constexpr char kWordZhang[] = "word_zhang";
inline constexpr char kSignPass[] = "\xB2\xBB\xB3\xF6"; // 不出
inline constexpr char kPlayerMatchScore[] = "Player_MatchScore";

// Sounds of the table.
inline constexpr char kSndHitCard[] = "Snd_HitCard";
inline constexpr char kSndSort[] = "snd_sort";
inline constexpr char kSndPass[] = "Snd_Pass";
inline constexpr char kSnd4King[] = "Snd_4King";
inline constexpr char kSndBomb4[] = "Snd_Bomb4";
inline constexpr char kSndBomb5[] = "Snd_Bomb5";
inline constexpr char kSndBomb6[] = "Snd_Bomb6";
inline constexpr char kSndBomb78[] = "Snd_Bomb78";
inline constexpr char kSndThrow[] = "Snd_Throw";
inline constexpr char kSndArrangeTable[] = "snd_ArrageTable";

// What the card layer loads by those names (the name plate's frames: normal, highlighted,
// hovered).
inline constexpr SkinImage kCardSkinImages[] = {
    {kCardBack50x68, SkinImageKind::Picture, 1, 50, 68},
    {kCardBack71x96, SkinImageKind::Picture, 1, 71, 96},
    {kCardBack82x110, SkinImageKind::Picture, 1, 82, 110},
    {kCardBack98x132, SkinImageKind::Picture, 1, 98, 132},
    {kCardFace50x68, SkinImageKind::States, 54, 50, 68},
    {kCardFace71x96, SkinImageKind::States, 54, 71, 96},
    {kCardFace82x110, SkinImageKind::States, 54, 82, 110},
    {kCardFace98x132, SkinImageKind::States, 54, 98, 132},
    {kDigitClock, SkinImageKind::States, 10},
    {kBitBkgPattern},
    {kPassHint, SkinImageKind::Animation, 2},
    {kWaitSolo, SkinImageKind::Animation, 2},
    {kDigitPen, SkinImageKind::States, 12},
    {kDigitPen2, SkinImageKind::States, 10},
    {kBtnStartGame, SkinImageKind::States, 4},
    {kBtnThrow, SkinImageKind::States, 4},
    {kBtnPass, SkinImageKind::States, 4},
    {kBtnRemaind, SkinImageKind::States, 4},
    {kBtnSort1, SkinImageKind::States, 4},
    {kBtnSort2, SkinImageKind::States, 4},
    {kBtnSort3, SkinImageKind::States, 4},
    {kBtnSortBomb, SkinImageKind::States, 4},
    {kBtnSortBig, SkinImageKind::States, 4},
    {kBtnSortSmall, SkinImageKind::States, 4},
    {kBtnSortType, SkinImageKind::States, 4},
    {kBtnAutoPlay, SkinImageKind::States, 4},
    {kBtnCancelAutoPlay, SkinImageKind::States, 4},
    {kBtnCheckResult, SkinImageKind::States, 4},
    {kBtnAskCardView, SkinImageKind::States, 4},
    {kGameInfoBox},
    {kMatchInfoBox},
    {kStrFen},
    {kStrBaseScore},
    {kStrFanPai},
    {kCardCorner, SkinImageKind::States, 54},
    {kAnimationAutoPlay},
    {kAnimationOffline},
    {kAnimationReady},
    {kDigitRestCard, SkinImageKind::States, 10},
    {kWordZhang},
    {kSignPass},
    {kPlayerMatchScore, SkinImageKind::States, 2},
    {kPlayerBoardSmall, SkinImageKind::States, 3},
};

inline constexpr SkinSound kCardSkinSounds[] = {
    {kSndHitCard, SkinSoundKind::Effect},      {kSndSort, SkinSoundKind::Effect},   {kSndPass, SkinSoundKind::Effect},
    {kSnd4King, SkinSoundKind::Effect},        {kSndBomb4, SkinSoundKind::Effect},  {kSndBomb5, SkinSoundKind::Effect},
    {kSndBomb6, SkinSoundKind::Effect},        {kSndBomb78, SkinSoundKind::Effect}, {kSndThrow, SkinSoundKind::Effect},
    {kSndArrangeTable, SkinSoundKind::Effect},
};
