/*
 * Implements test doubles for a game table: a view that turns each call into one line of text, a
 * chat panel that collects what it is sent, and an application that installs its frame and seats
 * the test players. A line is the method's name followed by its values, separated by bars, so that
 * a test can compare calls as plain text. Long records are cut down to a few telling values.
 */
#include "tests/game/MrVtTestFrame.h"

#include "platform/ByteOrder.h"
#include "tests/framework/core/TableTestApp.h"

namespace {

// Joins the values with commas, so 5 and 7 give "5,7"; a count of zero gives an empty text and
// reads nothing.
std::string Ints(const std::int32_t* values, int count)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += (i == 0 ? "" : ",") + std::to_string(values[i]);
    }
    return text;
}

std::string FirstInt(const std::uint8_t* record)
{
    return std::to_string(platform::LoadLe32Signed(record));
}

} // namespace

void JournalMrVtView::OnChoiceResult(std::int32_t mode)
{
    Line("OnChoiceResult|" + std::to_string(mode));
}

void JournalMrVtView::OnCardRequestResult(std::int32_t guardChair, std::int32_t cardId)
{
    Line("OnCardRequestResult|" + std::to_string(guardChair) + "|" + std::to_string(cardId));
}

void JournalMrVtView::OnVoicePhrase(std::int32_t chair, std::int32_t phrase)
{
    Line("OnVoicePhrase|" + std::to_string(chair) + "|" + std::to_string(phrase));
}

void JournalMrVtView::OnHandList(const HandCheckBody& list)
{
    // Only the two ends of the list are written, each as id:holder, which shows a shifted or cut
    // list without printing it all. The list must not be empty.
    const HandCheckEntry& first = list.entries.front();
    const HandCheckEntry& last = list.entries.back();
    Line("OnHandList|" + std::to_string(first.id) + ":" + std::to_string(first.holder) + "|" + std::to_string(last.id) +
         ":" + std::to_string(last.holder));
}

void JournalMrVtView::StoreShareRecord(const std::uint8_t* record)
{
    // The text from byte 4 is read up to its zero byte, so a record passed here needs one.
    Line("StoreShareRecord|" + FirstInt(record) + "|" + reinterpret_cast<const char*>(record + 4));
}

void JournalMrVtView::OnSignInReward(const std::uint8_t* record)
{
    // Reads the numbers at bytes 0 and 48, so the record must have at least 52 bytes.
    Line("OnSignInReward|" + FirstInt(record) + "|" + std::to_string(platform::LoadLe32Signed(record + 48)));
}

void JournalMrVtView::SetSignInRecord(const std::uint8_t* record)
{
    Line("SetSignInRecord|" + FirstInt(record) + "|" + std::to_string(platform::LoadLe32Signed(record + 48)));
}

void JournalMrVtView::ShowChatBubble(const std::uint8_t* record, std::size_t length)
{
    Line("ShowChatBubble|" + FirstInt(record) + "|" + std::to_string(length));
}

void JournalMrVtView::ShowExtraControls(int show)
{
    Line("ShowExtraControls|" + std::to_string(show));
}

void JournalMrVtView::OnCardsShown(const CardsShown& cards)
{
    // The count is written as it came but clamped for reading the ids: a count of -1 shows as -1
    // with an empty list, and one above kIdListSize stops at the array's end.
    Line("OnCardsShown|" + std::to_string(cards.nChairNO) + "|" + std::to_string(cards.nCount) + "|" +
         Ints(cards.nCardIDs, std::clamp(cards.nCount, 0, kIdListSize)));
}

void JournalMrVtView::OnCardViewAsked(const CardViewAsk& ask)
{
    Line("OnCardViewAsked|" + std::to_string(ask.nUserID) + "|" + std::to_string(ask.nRoomID) + "|" +
         std::to_string(ask.nTableNO) + "|" + std::to_string(ask.nChairNO));
}

void JournalMrVtView::MoveClock(int chair, int seconds)
{
    Line("MoveClock|" + std::to_string(chair) + "|" + std::to_string(seconds));
}

void JournalMrVtView::OnThrow(const ThrowRecord& record)
{
    // Kept so that a test can look at fields the line leaves out.
    lastThrow = record;
    Line("OnThrow|" + std::to_string(record.nChairNO) + "|" + std::to_string(record.unite.nCardCount));
}

void JournalMrVtView::OnPlayerStarted(int chair)
{
    Line("OnPlayerStarted|" + std::to_string(chair));
}

int ChatPanel::OnEvent(EventRecord* record)
{
    const auto* bytes = EventParamAs<const std::uint8_t>(record->param1);
    // The code decides how param1 is read: as text ending in a zero byte, or as a chat record.
    // With other codes it is ignored, and the result is still 1.
    if (record->code == 80000057) {
        texts.emplace_back(reinterpret_cast<const char*>(bytes));
    } else if (record->code == 80000058) {
        lines.push_back(GameChatRecord::Read(bytes));
    }
    return 1;
}

MrVtTestApp::MrVtTestApp()
{
    SetGameFrame(&frame);
    SeatTestPlayers(*this);
}

MrVtTestApp::~MrVtTestApp()
{
    // frame is destroyed after this body, so the pointer set in the constructor is taken back
    // while it is still valid.
    SetGameFrame(nullptr);
}
