#include "game/CMrVtBars.h"

#include "framework/panel/InputBar.h"

namespace {

constexpr char kPhrase1[] = "\xBF\xEC\xB5\xE3\xB0\xC9\xA3\xAC\xCE\xD2\xB5\xC8\xB5\xBD\xBB\xA8\xB6\xF9\xD2\xB2\xD0\xBB"
                            "\xC1\xCB!"; // 快点吧，我等到花儿也谢了!
constexpr char kPhrase2[] =
    "\xCE\xD2\xCA\xC7\xB2\xCB\xC4\xF1\xA3\xAC\xB4\xF3\xCF\xC0\xCA\xD6\xCF\xC2\xC1\xF4\xC7\xE9!"; // 我是菜鸟，大侠手下留情!
constexpr char kPhrase3[] = "\xD4\xCE\xA3\xAC\xB4\xF2\xB4\xED\xC5\xC6\xC0\xB2!";                 // 晕，打错牌啦!
constexpr char kPhrase4[] =
    "\xB2\xBB\xD2\xAA\xD7\xDF\xA3\xAC\xD4\xD9\xD5\xBD\xC8\xFD\xB0\xD9\xBB\xD8\xBA\xCF!"; // 不要走，再战三百回合!
constexpr char kPhrase5[] =
    "\xCE\xD8\xCE\xD8\xCE\xD8~~~\xC4\xE3\xC3\xC7\xB6\xBC\xC6\xDB\xB8\xBA\xCE\xD2!"; // 呜呜呜~~~你们都欺负我!
constexpr char kPhrase6[] =
    "\xD5\xE2\xC5\xC6\xB4\xF2\xB5\xC4\xD2\xB2\xCC\xAB\xB8\xF8\xC1\xA6\xC1\xCB\xB0\xC9!"; // 这牌打的也太给力了吧!
constexpr char kPhrase7[] = "\xC9\xF1\xC2\xED\xB6\xBC\xCA\xC7\xB8\xA1\xD4\xC6\xA3\xAC\xB4\xF2\xBA\xC3\xC5\xC6\xB2\xC5"
                            "\xCA\xC7\xB9\xD8\xBC\xFC\xA1\xA3"; // 神马都是浮云，打好牌才是关键。
constexpr char kPhrase8[] = "\xD5\xE6\xB2\xBB\xBA\xC3\xD2\xE2\xCB\xBC\xA3\xAC\xCE\xD2\xD2\xAA\xC0\xEB\xBF\xAA\xD2\xBB"
                            "\xBB\xE1\xA1\xA3"; // 真不好意思，我要离开一会。
constexpr char kPhrase9[] =
    "\xCF\xC2\xB4\xCE\xD4\xD9\xCD\xE6\xA3\xAC\xCE\xD2\xD2\xAA\xD7\xDF\xC1\xCB\xA1\xA3"; // 下次再玩，我要走了。

} // namespace

void CMrVtBars::AddQuickChatPhrases()
{
    InputBar* bar = GetInputBar();
    if (bar == nullptr) {
        return;
    }
    for (const char* phrase :
         {kPhrase1, kPhrase2, kPhrase3, kPhrase4, kPhrase5, kPhrase6, kPhrase7, kPhrase8, kPhrase9}) {
        bar->AddQuickChatPhrase(phrase);
    }
}

void CMrVtBars::LayoutInputBar(const RECT& rect)
{
    InputBar* bar = GetInputBar();
    if (bar == nullptr) {
        return;
    }
    const int width = rect.right - rect.left;
    const int height = GetInputBarHeight();
    bar->SetSize(width, height);
    bar->GetMainElement()->SetSize(width, height);
    bar->SetPos(rect.left + width / 2, rect.bottom - height / 2);
    bar->Invalidate();
    bar->Arrange();
}
