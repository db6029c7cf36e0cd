/*
 * Turns what the connection and dispatcher do into text and lists that a test can compare.
 * JournalCardView adds a line to its journal for each handler call, JournalGameData keeps the
 * seats reported as started, and LogFolder collects the daily log. CardTestApp ties them together
 * and gives its connection and the test server's codec the same keys.
 */
#include "tests/cardgame/CardTestApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "net/ZekLog.h"
#include "platform/ByteOrder.h"
#include "tests/framework/core/TableTestApp.h"

namespace {

std::string Join(const std::int32_t* values, int n)
{
    std::string text;
    for (int i = 0; i < n; ++i) {
        text += (i != 0 ? "," : "") + std::to_string(values[i]);
    }
    return text;
}

} // namespace

LogFolder::LogFolder()
{
    ZekLogInit("Game", 0xA001D);
    ZekLogSetFolder(folder_.Path());
}

// Runs before folder_ is destroyed, so the log has let go of the temporary folder by then.
LogFolder::~LogFolder()
{
    ZekLogSetFolder({});
}

std::string LogFolder::Text() const
{
    std::string all;
    // Directory order is unspecified, so with several files a test can't rely on which text comes
    // first.
    for (const auto& entry : std::filesystem::directory_iterator(folder_.Path())) {
        std::ifstream in(entry.path());
        std::stringstream content;
        content << in.rdbuf();
        all += content.str();
    }
    return all;
}

int JournalGameData::IsSeatStarted(int seat)
{
    return std::find(started.begin(), started.end(), seat) != started.end() ? 1 : 0;
}

void JournalGameData::MarkSeatStarted(const std::uint8_t* body, std::size_t length)
{
    // A failed ASSERT returns from the method, so a short body is never read. The seat is the
    // signed little-endian number in bytes 12 to 15, hence the minimum of 16.
    ASSERT_GE(length, 16u);
    started.push_back(platform::LoadLe32Signed(body + 12));
}

void JournalCardView::Note(const std::string& line)
{
    lines.push_back(line);
}

void JournalCardView::OnPlayerStarted(int chair)
{
    Note("OnPlayerStarted|" + std::to_string(chair));
}

void JournalCardView::OnGameData(const GameDataHeader& header, std::span<const std::uint8_t> payload)
{
    // Noted before the hook runs, so the line is there even when the hook throws.
    Note("OnGameData|" + std::to_string(header.nCode) + "|" + std::to_string(payload.size()));
    if (onGameData) {
        onGameData();
    }
}

void JournalCardView::OnPlayerOffline(std::int32_t userId)
{
    Note("OnPlayerOffline|" + std::to_string(userId));
}

void JournalCardView::OnCardViewAsked(const CardViewAsk& ask)
{
    Note("OnCardViewAsked|" + std::to_string(ask.nUserID) + "|" + std::to_string(ask.nChairNO));
}

void JournalCardView::OnCardViewReply(const CardViewReply& reply)
{
    Note("OnCardViewReply|" + std::to_string(reply.nChairNO) + "|" + std::to_string(reply.nAskerID) + "|" +
         std::to_string(reply.nAllow));
}

void JournalCardView::OnCardsShown(const CardsShown& cards)
{
    Note("OnCardsShown|" + std::to_string(cards.nChairNO) + "|" + Join(cards.nCardIDs, cards.nCount));
}

void JournalCardView::OnPass(const PassRecord& pass)
{
    Note("OnPass|" + std::to_string(pass.nChairNO) + "|" + std::to_string(pass.nNextChair) + "|" +
         std::to_string(pass.nTrickOver));
}

void JournalCardView::OnThrow(const ThrowRecord& record)
{
    // The count is written as received, but the ids are read with it clamped to 0..kIdListSize; a
    // count of -1 shows as -1 with no ids after it.
    Note("OnThrow|" + std::to_string(record.nChairNO) + "|" + std::to_string(record.unite.nCardCount) + "|" +
         Join(record.unite.nCardIDs, std::clamp(record.unite.nCardCount, 0, kIdListSize)));
}

void JournalCardView::OnClockMove(int chair)
{
    Note("OnClockMove|" + std::to_string(chair));
}

void JournalCardView::OnServerNotify(std::int32_t id, const std::uint8_t* body, std::size_t length)
{
    (void)body;
    // Kept apart from lines, so forwarded notifications don't disturb the order of handler calls a
    // test expects.
    recorded.push_back(std::to_string(id) + "|" + std::to_string(length));
}

CardTestApp::CardTestApp() : CCardApp("mrvt", 21651, 2, 1)
{
    std::string error;
    if (!keys.Parse(TestKeyFile(), error)) {
        // Only records the failure; construction goes on, since a fatal assertion can't be used in
        // a constructor.
        ADD_FAILURE() << "the test keys: " << error;
    }
    connection.SetKeyTable(&keys);
    SetGameFrame(&frame);
}

CardTestApp::~CardTestApp()
{
    // Members are destroyed in reverse order, data and notify before connection, so the connection
    // is closed here while both still exist.
    connection.Disconnect();
}

void CardTestApp::SeatPlayers()
{
    SeatTestPlayers(*this);
}

bool CardTestApp::ConnectTo(std::uint16_t port, DWORD pushThread)
{
    return ConnectTestApp(*this, connection, port, pushThread, nullptr);
}

testsupport::ZekCodecSettings CardTestApp::ServerCodec() const
{
    return TestServerCodec(keys);
}
