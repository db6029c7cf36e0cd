// The game's notifications and chat commands that the table view answers beside the card layer's:
// voice phrases and chat bubbles on the boards, the share and sign-in records, the card refresh.
#include <array>

#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkSettings.h"
#include "framework/core/GameFrameLink.h"
#include "framework/panel/AdvertBar.h"
#include "game/CMrVtApp.h"
#include "game/CMrVtCard.h"
#include "game/CMrVtMainView.h"
#include "game/CMrVtPlayerBoard.h"
#include "game/CMrVtSignInBox.h"
#include "game/CMrVtVoicePicker.h"
#include "game/GameCodes.h"
#include "game/MrVtChatLines.h"
#include "game/MrVtShare.h"

namespace {

// Where the share button's picture and page go: the game ini's settings, none by default.
constexpr char kShareSection[] = "SHARE";
// Written as escaped bytes so that its value does not depend on the encoding the source is
// compiled with.
constexpr char kRefreshRanking[] = "\xcb\xa2\xd0\xc2\xc5\xc5\xc3\xfb"; // 刷新排名

} // namespace

// Both callbacks capture this view, so the helpers must not outlive it. The share and sign-in
// handlers below test their helper for null and do nothing until this has run.
void CMrVtMainView::MakeHelpers()
{
    voicePicker_ = std::make_unique<CMrVtVoicePicker>(*this, [this](int phrase) {
        // The chair is read when a phrase is picked, not when the picker is made, so a later
        // change of seat is followed. The payload has the order of OnVoicePhrase's parameters:
        // chair, then phrase.
        const std::array<std::int32_t, 2> payload{OwnChair(), phrase};
        Relay(GM_VOICE, payload);
    });
    voicePicker_->SetVoiceButton(voiceId_);
    // The box can ask whether the share record's campaign room is this room. share_ is created
    // further down, so the test looks at it on each call and answers false while it is null.
    signInBox_ = std::make_unique<CMrVtSignInBox>(*this, [this]() {
        auto* app = dynamic_cast<CMrVtApp*>(::GetApp());
        return app != nullptr && share_ != nullptr && share_->GetRecord().campaignRoom == app->GetRoomSignInValue();
    });
    signInBox_->SetSignInButton(signInId_);
    signInBox_->SetShineSprite(shineId_);
    // Both hosts stay empty when there is no application to read the settings from.
    std::string imageHost;
    std::string shareHost;
    if (CGameApp* app = ::GetApp()) {
        imageHost = app->GameIniText(kShareSection, "ImageHost");
        shareHost = app->GameIniText(kShareSection, "ShareHost");
    }
    share_ = std::make_unique<CMrVtShare>(imageHost, shareHost);
}

void CMrVtMainView::OnVoicePhrase(std::int32_t chair, std::int32_t phrase)
{
    // A null text marks a phrase number the picker does not know; it is tested before the voice or
    // the bubble uses it. The voice plays even if the seat has no board.
    const char* text = CMrVtVoicePicker::Phrase(phrase);
    if (chair < 0 || chair >= kPlayers || text == nullptr) {
        return;
    }
    PlayPhraseVoice(chair, text);
    if (CMrVtPlayerBoard* board = GetGameBoard(ChairToSeat2(chair, 0))) {
        board->ShowChatBubble(text);
    }
}

void CMrVtMainView::OnShareButton()
{
    // Sent before the checks, so the press is relayed even when there is nothing to share with.
    Relay(GM_SHARED, {});
    CGameApp* app = ::GetApp();
    if (share_ == nullptr || app == nullptr) {
        return;
    }
    // Named at the press: the user the picture is named after may have changed since the view was made.
    share_->SetPicturePath(GetUserCacheDir(), app->GetAppName(), app->GetUserId());
    BaseObject* result = GetResultBox();
    // The rectangle needs right and bottom edges, while the box gives a size: left 100 and width
    // 300 make right 400. Without a result box Share gets a null pointer instead of an empty
    // rectangle.
    RECT box{};
    if (result != nullptr) {
        box = RECT{static_cast<LONG>(result->GetLeft()), static_cast<LONG>(result->GetTop()),
                   static_cast<LONG>(result->GetLeft() + result->GetWidth()),
                   static_cast<LONG>(result->GetTop() + result->GetHeight())};
    }
    share_->Share(app->GetMainWindow(), result != nullptr ? &box : nullptr);
}

void CMrVtMainView::StoreShareRecord(const std::uint8_t* record)
{
    if (share_ != nullptr) {
        share_->StoreShareRecord(record);
    }
}

void CMrVtMainView::OnSignInReward(const std::uint8_t* record)
{
    if (signInBox_ != nullptr) {
        signInBox_->OnSignInReward(record);
    }
}

void CMrVtMainView::SetSignInRecord(const std::uint8_t* record)
{
    if (signInBox_ != nullptr) {
        signInBox_->SetSignInRecord(record);
    }
}

void CMrVtMainView::ShowChatBubble(const std::uint8_t* record, std::size_t length)
{
    CGameApp* app = ::GetApp();
    ChatBubbleLine line;
    // The line is used only after it has been read successfully; a negative chair from
    // ChatBubbleSeat then means there is no board to show it on.
    if (app == nullptr || record == nullptr || !ReadChatBubbleLine(record, length, line)) {
        return;
    }
    const int chair = ChatBubbleSeat(*app, line);
    if (chair < 0) {
        return;
    }
    if (CMrVtPlayerBoard* board = GetGameBoard(ChairToSeat2(chair, 0))) {
        board->ShowChatBubble(line.text);
    }
}

void CMrVtMainView::RefreshCardSprites()
{
    for (int i = 0; i < kCards; ++i) {
        if (CMrVtCard* card = GetCard(i)) {
            card->Refresh();
        }
    }
}

// Does nothing without a notice text, a frame or the advert bar. The refresh is done by clicking
// the element of that name in the bar's page.
void CMrVtMainView::RefreshRankingIfNotice()
{
    CGameApp* app = ::GetApp();
    if (app == nullptr || app->GetNoticeText().empty() || app->GetGameFrame() == nullptr) {
        return;
    }
    if (auto* advert = dynamic_cast<AdvertBar*>(app->GetGameFrame()->FindSubSystemObject("AdvertBar"))) {
        advert->ClickPageElement(kRefreshRanking);
    }
}
