// The card layer's dispatcher: each card notification reaches the card view as its checked record,
// bad bodies are dropped, the card-view request rules, the game data's marks, the recorder's copies,
// the last-notification record, and a truncation and bit-flip sweep over every card body (the
// sanitizer runs check that nothing reads outside a body).
#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "cardgame/CardRelayCode.h"
#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "tests/cardgame/CardTestApp.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/support/IntBodies.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::IntAt;
using testsupport::Ints;

Bytes Concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A 229500 body: the header {room 31, user 1002, code, 0, length} and the payload.
Bytes Relay(std::int32_t code, const Bytes& payload)
{
    // The header is five 32-bit values, 20 bytes, and the last one counts the payload's bytes: a
    // payload of one value says 4.
    return Concat(Ints({31, 1002, code, 0, static_cast<std::int32_t>(payload.size())}), payload);
}

Bytes ThrowBody(std::int32_t chair, std::initializer_list<std::int32_t> ids)
{
    ThrowRecord t;
    t.nChairNO = chair;
    // The chair before, wrapped: chair 2 gives 6 % 5 = 1 and chair 0 gives 4. It stays in range
    // for a valid chair, so a test that wants a bad throw spoils just the field it is about.
    t.nNextChair = (chair + 4) % 5;
    t.unite.nType = 2;
    t.unite.nCardCount = static_cast<std::int32_t>(ids.size());
    int i = 0;
    for (std::int32_t id : ids) {
        // No bound is checked here; the list has to fit the record's id array.
        t.unite.nCardIDs[i++] = id;
    }
    return t.ToBody();
}

Bytes PassBody(std::int32_t chair, std::int32_t next, std::int32_t trickOver)
{
    PassRecord p;
    p.nChairNO = chair;
    p.nNextChair = next;
    p.nTrickOver = trickOver;
    p.nWinner = -1;
    // Write fills memory it is given, so the buffer gets the record's full size first.
    Bytes body(PassRecord::kBytes);
    p.Write(body.data());
    return body;
}

// One valid body of each card notification and what the view gets.
struct Route {
    std::int32_t id;
    Bytes body;
    // The call as the recording view writes it down: the method's name, then its values split by
    // bars. The bit-flip sweep parses this form again.
    const char* line;
};

std::vector<Route> Routes()
{
    // After OnGameData stand the relayed code and the payload's length in bytes, not its content:
    // the payload {3} is recorded as 4, and the five values of CR_CARDS_SHOWN as 20. Code 19840352
    // is outside the family that IsCardRelayCode accepts and still reaches the view. In 229580 the
    // second value is the chair and the third the number of ids; an id of -1 is valid and handed
    // on like the others.
    return {
        {201160, Ints({1002, 31, 3, 2}), "OnPlayerStarted|2"},
        {229500, Relay(CR_AUTO_ON, Ints({4})), "OnGameData|19840329|4"},
        {229500, Relay(19840352, Ints({3})), "OnGameData|19840352|4"},
        {229500, Relay(CR_PRESENT, {}), "OnGameData|19840325|0"},
        {229500, Relay(CR_CARDS_SHOWN, Ints({0, 3, 2, 107, 5})), "OnGameData|19840337|20"},
        {211240, Ints({1002}), "OnPlayerOffline|1002"},
        {229550, Ints({1002, 31, 3, 1, 0, 0, 0, 0}), "OnCardViewAsked|1002|1"},
        {229570, Ints({1001, 31, 3, 1, 1002, 1}), "OnCardViewReply|1|1002|1"},
        {229580, Ints({0, 4, 3, 10, -1, 200}), "OnCardsShown|4|10,-1,200"},
        {223100, PassBody(3, 2, 1), "OnPass|3|2|1"},
        {221170, ThrowBody(2, {7, 60, 9}), "OnThrow|2|3|7,60,9"},
        {221165, Ints({0, 4}), "OnClockMove|4"},
        {221168, {}, "OnTurnStart"},
        {211300, {}, "OnTableArranged"},
    };
}

// Feeds the dispatcher an id and a body directly and reads the calls back from a view that records
// them. Players are seated for each test, user 1002 on chair 2, because the card-view rules look
// at the asker's record.
class CardNotifyTest : public ::testing::Test {
protected:
    CardNotifyTest() { app.SeatPlayers(); }

    void Notify(std::int32_t id, const Bytes& body) { app.notify.HandleNotify(id, body.data(), body.size()); }
    void Notify(std::int32_t id, const Bytes& body, std::size_t length)
    {
        app.notify.HandleNotify(id, body.data(), length);
    }
    std::vector<std::string>& Lines() { return app.frame.view.lines; }

    // Declared before the app, so the folders exist when the app is built and are still there
    // while it is destroyed.
    SettingsFolders folders;
    CardTestApp app;
};

TEST_F(CardNotifyTest, EachCardNotificationReachesTheView)
{
    for (const Route& r : Routes()) {
        Lines().clear();
        Notify(r.id, r.body);
        // Exactly one call for one notification; the check also guards the access to the first
        // line.
        ASSERT_EQ(Lines().size(), 1u) << r.line;
        EXPECT_EQ(Lines()[0], r.line);
    }
    // Read after the whole list: of these routes just 201160 marks a chair, and the route after
    // 221168 leaves the status alone.
    EXPECT_EQ(app.data.started, std::vector<int>{2}) << "the game data marked the chair first";
    EXPECT_EQ(app.data.status, 0x101u) << "a turn start waits for a throw";
}

TEST_F(CardNotifyTest, BadBodiesAreDropped)
{
    struct Case {
        const char* name;
        std::int32_t id;
        Bytes body;
    };
    // One byte is cut from the last id, so the count still says three while the third id is
    // incomplete.
    Bytes shortThrow = ThrowBody(2, {7, 60, 9});
    shortThrow.pop_back();
    Bytes shortPass = PassBody(3, 2, 1);
    shortPass.pop_back();
    Bytes nineIds = ThrowBody(1, {1, 2, 3, 4, 5, 6, 7, 8, 9});
    // Byte 60 holds the card count, and 65 is the first value above the limit of 64. It is written
    // into the finished body, which then claims far more ids than it was built with.
    platform::StoreLe32(nineIds.data() + 60, 65);
    // Header and payload are broken separately. A length of 8 with 4 bytes behind it must fail,
    // and so must 0x7FFFFFFF, where adding the header's 20 bytes would overflow a signed 32-bit
    // sum. Negative lengths and counts have rows of their own because, compared as signed numbers,
    // they pass an upper limit. The relayed cards {0, 1, 2, 5} promise two ids and hold one.
    const Case cases[] = {
        {"201160 without its chair", 201160, Ints({1002, 31, 3})},
        {"201160 with a chair out of range", 201160, Ints({1002, 31, 3, 5})},
        {"229500 shorter than its header", 229500, Ints({31, 1002, CR_AUTO_ON, 0})},
        {"229500 with a negative length", 229500, Ints({31, 1002, 19840352, 0, -4})},
        {"229500 with a length beyond the body", 229500, Ints({31, 1002, 19840352, 0, 8, 3})},
        {"229500 with a huge length", 229500, Ints({31, 1002, 19840352, 0, 0x7FFFFFFF, 3})},
        {"a relayed chair out of range", 229500, Relay(CR_CHAIR_BACK, Ints({5}))},
        {"a relayed chair missing", 229500, Relay(CR_AUTO_OFF, {})},
        {"relayed cards with too many ids", 229500, Relay(CR_CARDS_SHOWN, Ints({0, 1, 65}))},
        {"relayed cards shorter than their ids", 229500, Relay(CR_CARDS_SHOWN, Ints({0, 1, 2, 5}))},
        {"relayed cards of a bad chair", 229500, Relay(CR_CARDS_SHOWN, Ints({0, -1, 1, 5}))},
        {"211240 without its user", 211240, Bytes{1, 2, 3}},
        {"229550 shorter than its fields", 229550, Ints({1002, 31, 3})},
        {"229550 with a bad chair", 229550, Ints({1002, 31, 3, 9})},
        {"229570 shorter than its record", 229570, Ints({1001, 31, 3, 1, 1002})},
        {"229570 with a bad chair", 229570, Ints({1001, 31, 3, -2, 1002, 1})},
        {"229580 with an id of five decks", 229580, Ints({0, 4, 1, 270})},
        {"229580 with a negative count", 229580, Ints({0, 4, -1})},
        {"223100 one byte short", 223100, shortPass},
        {"223100 with a next chair out of range", 223100, PassBody(3, 7, 0)},
        {"221170 shorter than its ids", 221170, shortThrow},
        {"221170 with a count above 64", 221170, nineIds},
        {"221170 with an id below -1", 221170, ThrowBody(2, {7, -5})},
        {"221165 without its chair", 221165, Ints({0})},
        {"221165 with a chair out of range", 221165, Ints({0, 5})},
    };
    // Opened before the first notification, so that it collects the lines of all the drops.
    LogFolder log;
    for (const Case& c : cases) {
        Notify(c.id, c.body);
        EXPECT_TRUE(Lines().empty()) << c.name << ": " << (Lines().empty() ? "" : Lines()[0]);
        // A row that gets through must not fail the rows after it.
        Lines().clear();
    }
    // A refused 201160 leaves no mark in the game data either, so the chair has to be checked
    // before the game data hears of it.
    EXPECT_TRUE(app.data.started.empty());
    const std::string text = log.Text();
    for (const Case& c : cases) {
        EXPECT_NE(text.find("notification " + std::to_string(c.id) + " dropped"), std::string::npos) << c.name;
    }
    EXPECT_NE(text.find("throw card count out of range"), std::string::npos) << "the line says why";
}

TEST_F(CardNotifyTest, EveryTruncationAndBitFlipIsReadSafely)
{
    for (const Route& r : Routes()) {
        // From no bytes up to one short of the whole. A prefix gets a vector of its own, so its
        // data ends where the prefix ends and a sanitizer can see a read beyond it. Bodies that
        // are empty anyway, such as 221168's, add nothing here.
        for (std::size_t length = 0; length < r.body.size(); ++length) {
            // Nothing but the handler's own length check decides; a prefix never reads past itself.
            Notify(r.id, Bytes(r.body.begin(), r.body.begin() + static_cast<std::ptrdiff_t>(length)));
        }
        for (std::size_t bit = 0; bit < 8 * r.body.size(); ++bit) {
            Bytes flipped = r.body;
            // Bit 13, for example, is bit 5 of byte 1, so that byte is flipped with 0x20.
            flipped[bit / 8] ^= static_cast<std::uint8_t>(1U << (bit % 8));
            Notify(r.id, flipped);
        }
    }
    // Whatever got through names a chair of the table.
    for (const std::string& line : Lines()) {
        const std::size_t bar = line.find('|');
        // These lines have no chair in first place: some carry no value, OnGameData begins with a
        // code, and the other two begin with a user id.
        if (bar == std::string::npos || line.rfind("OnGameData", 0) == 0 || line.rfind("OnPlayerOffline", 0) == 0 ||
            line.rfind("OnCardViewAsked", 0) == 0) {
            continue;
        }
        // stoi stops at the next bar, so OnPass|3|2|1 gives 3.
        const int chair = std::stoi(line.substr(bar + 1));
        EXPECT_TRUE(chair >= 0 && chair < 5) << line;
    }
}

TEST_F(CardNotifyTest, CardViewRequestsFromMarkedAskersOrToRefusingPlayersAreDropped)
{
    const Bytes ask = Ints({1002, 31, 3, 1, 0, 0, 0, 0});
    // Both rules are switched on alone and off again. The same body passes at the end, which shows
    // that the body was not the reason for the drops.
    app.SeatRecord(2).cardViewRefusal = 1;
    Notify(229550, ask);
    EXPECT_TRUE(Lines().empty()) << "the asker's record carries a value at 164";
    app.SeatRecord(2).cardViewRefusal = 0;
    app.rejectCardView = 1;
    Notify(229550, ask);
    EXPECT_TRUE(Lines().empty()) << "the player refuses card views";
    app.rejectCardView = 0;
    Notify(229550, ask);
    EXPECT_EQ(Lines(), std::vector<std::string>{"OnCardViewAsked|1002|1"});
}

TEST_F(CardNotifyTest, ATableIsNotRearrangedWhileAGameIsPlayed)
{
    app.SetGamePlaying();
    Notify(211300, {});
    EXPECT_TRUE(Lines().empty());
    app.ClearGamePlaying();
    Notify(211300, {});
    EXPECT_EQ(Lines(), std::vector<std::string>{"OnTableArranged"});
}

TEST_F(CardNotifyTest, OtherIdsGoToTheFramework)
{
    // Eight bytes stand before the text, which is GBK and ends with a zero. The notice must come
    // out at the frame and leave the card view untouched.
    Bytes text(8, 0);
    const std::string notice = platform::Utf8ToGbk("服务器通知");
    text.insert(text.end(), notice.begin(), notice.end());
    text.push_back(0);
    Notify(211138, text);
    EXPECT_TRUE(Lines().empty());
    const auto notices = app.frame.Lines("ShowNotice");
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find(notice), std::string::npos);
}

TEST_F(CardNotifyTest, WithoutACardViewNothingIsCalledButTheGameDataHearsOfIt)
{
    // The dispatcher must do without a view and still pass the started chair and the turn's status
    // to the game data.
    app.frame.withView = false;
    Notify(201160, Ints({1002, 31, 3, 4}));
    Notify(221170, ThrowBody(2, {7}));
    Notify(221168, {});
    EXPECT_TRUE(Lines().empty());
    EXPECT_EQ(app.data.started, std::vector<int>{4});
    EXPECT_EQ(app.data.status, 0x101u);
}

TEST_F(CardNotifyTest, TheRecorderGetsEveryNotificationOnlyWhenForwardedAndLive)
{
    Notify(221168, {});
    Notify(211138, Bytes(12, 0));
    EXPECT_TRUE(app.frame.view.recorded.empty()) << "card games do not forward";
    // Until here the switch is off and nothing is recorded. A recorded line holds the id and the
    // body's length in bytes.
    app.forwards = 1;
    Notify(221168, {});
    Notify(211138, Bytes(12, 0));
    Notify(221170, Bytes(3, 0)); // dropped, and still recorded as it came
    EXPECT_EQ(app.frame.view.recorded, (std::vector<std::string>{"221168|0", "211138|12", "221170|3"}));
    app.SetReplayMode(1);
    Notify(221168, {});
    EXPECT_EQ(app.frame.view.recorded.size(), 3u) << "a replay records nothing";
}

TEST_F(CardNotifyTest, TheLastNotificationKeepsTheRelayedCode)
{
    // 229500 is just the carrier, so the code inside its header is kept beside the id. The payload
    // is empty, which makes the length the header's 20 bytes.
    Notify(229500, Relay(19840350, {}));
    EXPECT_EQ(app.notify.GetLastId(), 229500);
    EXPECT_EQ(app.notify.GetLastCode(), 19840350);
    EXPECT_EQ(app.notify.GetLastLength(), 20);
    Notify(221168, {});
    EXPECT_EQ(app.notify.GetLastCode(), 0);
    Notify(229500, Ints({1, 2}));
    EXPECT_EQ(app.notify.GetLastCode(), 0) << "a body without its header has no code";
}

TEST(CardRelayCodes, TheFamily)
{
    // The range starts four codes below the family and runs on past its end, so both outer edges
    // and the gap at 19840333 and 19840334 are covered.
    for (int code = 19840320; code < 19840360; ++code) {
        const bool family = (code >= 19840324 && code <= 19840332) || (code >= 19840335 && code <= 19840337);
        EXPECT_EQ(IsCardRelayCode(code), family) << code;
    }
}

TEST(GameDataHeaders, RoundTripByteForByte)
{
    GameDataHeader head;
    head.nRoomID = 31;
    head.nUserID = 1001;
    head.nCode = 19840329;
    const Bytes payload = Ints({3});
    // The length is not set by hand: ToBody takes it from the payload, here 4.
    const Bytes body = head.ToBody(payload);
    EXPECT_EQ(body, Concat(Ints({31, 1001, 19840329, 0, 4}), payload));
    GameDataHeader back;
    // Points into the body and copies nothing, so the body has to outlive it. It starts at byte
    // 20, right after the header.
    std::span<const std::uint8_t> rest;
    ASSERT_TRUE(GameDataHeader::FromBody(body.data(), body.size(), back, rest));
    EXPECT_EQ(back.nCode, 19840329);
    EXPECT_EQ(rest.size(), 4u);
    EXPECT_EQ(rest.data(), body.data() + 20);
    // Bytes after the payload are allowed; the payload is what the length says.
    Bytes longer = body;
    longer.push_back(9);
    ASSERT_TRUE(GameDataHeader::FromBody(longer.data(), longer.size(), back, rest));
    EXPECT_EQ(rest.size(), 4u);
}

} // namespace
