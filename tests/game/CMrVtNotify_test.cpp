// The game's dispatcher: the start, result and restore notifications reach the game data, the
// application and the view in their order; each game code reaches the view as its checked values;
// bad bodies are dropped whole; the card layer's notifications take the game's limits; the
// player-left notice and the chat bubble; the recorder's copies; and a truncation and bit-flip
// sweep over every game body (the sanitizer runs check that nothing reads outside a body).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "game/CMrVtNotify.h"
#include "platform/ByteOrder.h"
#include "platform/Gbk.h"
#include "tests/framework/core/SettingsFolders.h"
#include "tests/game/MrVtTestFrame.h"
#include "tests/support/IntBodies.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using testsupport::IntAt;
using testsupport::Ints;

// Gives a record as the bytes the dispatcher receives. It works for a type with a kBytes size and
// a Write that fills that many bytes, so the result is exactly one record long.
template <class Record> Bytes Body(const Record& record)
{
    Bytes body(Record::kBytes);
    record.Write(body.data());
    return body;
}

// Starts from the initial table's start record and changes the fields the tests read back. With
// the status 0x20001 the game data reports both a running game and an open choice.
StartRecord SampleStart()
{
    StartRecord start = InitialTableRecord().start;
    start.nBout = 7;
    start.nBaseSilver = 40;
    start.nBaseScore = 2;
    start.nAllFlag4000 = 1;
    start.nBanker = 4;
    start.nCurrentChair = 3;
    start.dwStatus = 0x20001;
    start.nThrowWait = 25;
    start.n90 = 90;
    start.n3 = 3;
    start.nHand[0] = 77;
    return start;
}

// A five-seat result in which chair 1 loses the 12 that chair 2 wins; the other fields changed let
// a test see that the game's own part arrived too.
ResultRecord SampleResult()
{
    ResultRecord result = ZeroResultRecord();
    result.result.seatCount = 5;
    result.result.scoreChange[1] = -12;
    result.result.scoreChange[2] = 12;
    result.nPlaces[1] = 2;
    result.nEndFlag = 1;
    return result;
}

// Each entry is 12 bytes, with the card id at 0 and its holder at 8; the integer between them
// stays zero. Card i goes to chair i % 5, so card 99 is held by chair 4.
Bytes HandList()
{
    Bytes body(HandCheckBody::kBytes);
    for (int i = 0; i < HandCheckBody::kEntries; ++i) {
        platform::StoreLe32(body.data() + 12 * i, i);
        platform::StoreLe32(body.data() + 12 * i + 8, i % 5);
    }
    return body;
}

// An integer followed by text. The body is zeroed first, because the text is copied without a
// terminator.
Bytes ShareRecord()
{
    Bytes body(kShareRecordBytes, 0);
    platform::StoreLe32(body.data(), 276);
    std::memcpy(body.data() + 4, "http://share", 12);
    return body;
}

// Sets only the integers at 0 and 48, the two that the expected journal lines name, and leaves the
// rest zero.
Bytes SignIn(std::int32_t first, std::int32_t last)
{
    Bytes body(kSignInRecordBytes, 0);
    platform::StoreLe32(body.data(), first);
    platform::StoreLe32(body.data() + 48, last);
    return body;
}

// Builds a throw with any chair and ids, bad ones included, since the dispatcher is what must
// refuse them. The turn goes downwards, so the next chair is (chair + 4) % 5: after 2 comes 1, and
// after 0 comes 4. The list of ids must fit into nCardIDs, as nothing here checks its length.
Bytes ThrowBody(std::int32_t chair, std::initializer_list<std::int32_t> ids)
{
    ThrowRecord t;
    t.nChairNO = chair;
    t.nNextChair = (chair + 4) % 5;
    t.unite.nType = 2;
    t.unite.nCardCount = static_cast<std::int32_t>(ids.size());
    int i = 0;
    for (std::int32_t id : ids) {
        t.unite.nCardIDs[i++] = id;
    }
    return t.ToBody();
}

// Runs the dispatcher of a test application whose frame writes the calls it gets into a journal,
// one line each. A test dispatches a body, compares the lines in order, then looks at what the
// game data and the application kept.
class CMrVtNotifyTest : public ::testing::Test {
protected:
    void Dispatch(std::int32_t id, const Bytes& body) { app.Notify().HandleNotify(id, body.data(), body.size()); }
    // The journal since the last call.
    std::vector<std::string> Take()
    {
        std::vector<std::string> lines;
        // The swap leaves the journal empty, so lines from preparing a test can be thrown away
        // with one call and do not mix with those checked later.
        lines.swap(app.frame.journal);
        return lines;
    }

    // Both folders are made before the application and outlive it, since members are destroyed in
    // reverse order.
    SettingsFolders folders;
    LogFolder log;
    MrVtTestApp app;
};

TEST_F(CMrVtNotifyTest, AGameStartStoresTheStartRecordMarksTheGameAndTellsTheView)
{
    // Leaves traces of an earlier round, a started mark on chair 2 and a set end flag, which the
    // new start must wipe.
    app.GameData().MarkSeatStarted(Ints({1002, 31, 3, 2}).data(), 16);
    app.GameData().GetResultRecord().nEndFlag = 1;
    Dispatch(211040, Body(SampleStart()));

    EXPECT_EQ(Take(), std::vector<std::string>{"OnGameStart"});
    EXPECT_EQ(app.IsGamePlaying(), 1);
    CMrVtGameData& data = app.GameData();
    EXPECT_EQ(data.GetStartRecord(), SampleStart());
    EXPECT_EQ(data.IsSeatStarted(2), 0);
    EXPECT_EQ(data.GetResultRecord().nEndFlag, 0);
    EXPECT_EQ(data.IsGameRunning(), 1);
    EXPECT_EQ(data.IsChoiceOpen(), 1);
    EXPECT_EQ(data.GetBout(), 7);
    EXPECT_EQ(data.GetBaseSilver(), 40);
    EXPECT_EQ(data.GetBaseScore(), 2);
    EXPECT_EQ(data.GetStartFlag(), 1);
    EXPECT_EQ(data.GetBanker(), 4);
    EXPECT_EQ(data.GetCurrentChair(), 3);
    EXPECT_EQ(app.GetThrowWait(), 25);
    EXPECT_EQ(data.GetValue90(), 90);
    EXPECT_EQ(data.GetValue3(), 3);
    EXPECT_EQ(app.GetLevel(), 1);
}

TEST_F(CMrVtNotifyTest, AResultEndsTheGameAndLoadsTheFrameworkResultBeforeTheViewShowsIt)
{
    Dispatch(211040, Body(SampleStart()));
    // Drops the start's own line, so that the list below holds only what the result caused.
    Take();
    Dispatch(211080, Body(SampleResult()));

    // The framework's result is loaded (and the bars told) before the view shows the round.
    const std::vector<std::string> lines = Take();
    // Stops the test here when nothing was written, as back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "ShowRoundResult");
    EXPECT_NE(std::find(lines.begin(), lines.end(), "event|AdvertBar|80000054"), lines.end());
    EXPECT_EQ(app.IsGamePlaying(), 0);
    EXPECT_EQ(app.GameData().GetStatus(), 0u);
    EXPECT_EQ(app.GameData().GetResultRecord().nPlaces[1], 2);
    EXPECT_EQ(app.RoundResult().scoreChange[2], 12);
    EXPECT_EQ(app.RoundResult().seatCount, 5);
}

TEST_F(CMrVtNotifyTest, ARestoreResetsTheViewTakesTheTableRecordThenRestoresTheView)
{
    TableRecord table = InitialTableRecord();
    table.start.nBout = 9;
    table.play.nLastThrowChair = 2;
    table.play.nPassCounts[4] = 3;
    const Bytes body = Body(table);
    Dispatch(211160, body);

    // The reset has to come before the record is stored. The table view's ResetTable sets
    // nLastThrowChair back to -1 in the game data, so done later it would wipe the 2 that this
    // record brings.
    EXPECT_EQ(Take(), (std::vector<std::string>{"ResetTable", "RestoreTable"}));
    EXPECT_EQ(app.GameData().GetTableRecord(), table);
    // The application keeps the restored table as raw bytes next to the parsed record, and these
    // must equal the body byte for byte.
    const auto appRecord = app.GetTableRecord();
    EXPECT_TRUE(std::equal(appRecord.begin(), appRecord.end(), body.begin(), body.end()));
}

TEST_F(CMrVtNotifyTest, AStartRecordBehindATableListStartsTheGame)
{
    // A table list of no players: its 64-byte head, then what follows it.
    Bytes list(64, 0);
    platform::StoreLe32(list.data() + 4, 3);
    // A list with nothing behind it only assigns the table: no game may start from it.
    Dispatch(211028, list);
    EXPECT_EQ(Take(), std::vector<std::string>{"OnRandomTableAssigned"});
    EXPECT_EQ(app.IsGamePlaying(), 0);

    const Bytes start = Body(SampleStart());
    // The start record begins right at byte 64, where the empty list ends. Comparing the whole
    // record afterwards shows that it was read from there and not from a shifted place.
    list.insert(list.end(), start.begin(), start.end());
    Dispatch(211028, list);
    EXPECT_EQ(Take(), (std::vector<std::string>{"OnRandomTableAssigned", "OnGameStart"}));
    EXPECT_EQ(app.IsGamePlaying(), 1);
    EXPECT_EQ(app.GameData().GetStartRecord(), SampleStart());
}

TEST_F(CMrVtNotifyTest, AnAcceptedNotificationChangesNothing)
{
    Dispatch(211040, Body(SampleStart()));
    Take();
    const TableRecord before = app.GameData().GetTableRecord();
    // This id is taken without a journal line, and neither the table record nor the running game
    // may change.
    Dispatch(211090, Ints({1, 2, 3, 4}));
    EXPECT_TRUE(Take().empty());
    EXPECT_EQ(app.GameData().GetTableRecord(), before);
    EXPECT_EQ(app.IsGamePlaying(), 1);
}

// One notification for a table of cases. The text is the expected journal line where bodies are
// good, only a label for the failure message where they are bad, and unused in the sweep.
struct CodeRoute {
    std::int32_t id;
    Bytes body;
    const char* line;
};

TEST_F(CMrVtNotifyTest, EachGameCodeReachesTheViewAsItsValues)
{
    // Several values lie on a limit: phrase 10, chair 4 and card 107 still pass, while phrase 11,
    // chair 5 and card 108 are among the bad bodies of the next test. The hand list's line names
    // cards 0 and 99 with their holders.
    const CodeRoute routes[] = {
        {19840342, {}, "OnDealFinished"},
        {19840343, Ints({2, 7}), "OnVoicePhrase|2|7"},
        {19840343, Ints({0, 10}), "OnVoicePhrase|0|10"},
        {19840344, HandList(), "OnHandList|0:0|99:4"},
        {19840345, ShareRecord(), "StoreShareRecord|276|http://share"},
        {19840347, SignIn(5, 6), "OnSignInReward|5|6"},
        {19840348, SignIn(8, 9), "SetSignInRecord|8|9"},
        {19840350, {}, "OnChoicePhase"},
        {19840352, Ints({3}), "OnChoiceResult|3"},
        {19840352, Ints({0}), "OnChoiceResult|0"},
        {19840354, Ints({1, 50}), "OnCardRequestResult|1|50"},
        {19840354, Ints({4, 107}), "OnCardRequestResult|4|107"},
    };
    for (const CodeRoute& route : routes) {
        Dispatch(route.id, route.body);
        EXPECT_EQ(Take(), std::vector<std::string>{route.line}) << route.id;
    }
}

TEST_F(CMrVtNotifyTest, BadBodiesAreDroppedWholeWithALogLine)
{
    // A body is bad in one of two ways: too short, often by a single byte, or of full length with
    // a value just outside its range, such as chair 5 or -1.
    const CodeRoute bad[] = {
        {211040, Bytes(StartRecord::kBytes - 1), "start record"},
        {211080, Bytes(ResultRecord::kBytes - 1), "result record"},
        {211160, Bytes(TableRecord::kBytes - 1), "table record"},
        {19840343, Ints({5, 1}), "chair"},
        {19840343, Ints({-1, 1}), "chair"},
        {19840343, Ints({1, 11}), "phrase"},
        {19840343, Ints({1}), "voice"},
        {19840344, Bytes(HandCheckBody::kBytes - 1), "hand check"},
        {19840345, Bytes(kShareRecordBytes - 1), "share"},
        {19840347, Bytes(kSignInRecordBytes - 1), "sign-in"},
        {19840348, {}, "sign-in"},
        {19840352, Ints({5}), "mode"},
        {19840352, {}, "mode"},
        {19840354, Ints({5, 1}), "guard"},
        {19840354, Ints({1, 108}), "guard"},
        {221170, ThrowBody(5, {1}), "throw"},
        {221170, ThrowBody(1, {108}), "throw"},
    };
    // The copy is taken once before all the cases, so a single field stored from any of them shows
    // in the comparison after the loop.
    const TableRecord before = app.GameData().GetTableRecord();
    for (const CodeRoute& route : bad) {
        Dispatch(route.id, route.body);
        EXPECT_TRUE(Take().empty()) << route.id << " " << route.line;
    }
    EXPECT_EQ(app.GameData().GetTableRecord(), before);
    EXPECT_EQ(app.IsGamePlaying(), 0);
    EXPECT_NE(log.Text().find("notification 19840343 dropped"), std::string::npos) << log.Text();
    EXPECT_NE(log.Text().find("notification 211160 dropped"), std::string::npos) << log.Text();
}

TEST_F(CMrVtNotifyTest, AThrowOfThreeCardsReachesTheCardLayerAsAWholeRecord)
{
    const Bytes body = ThrowBody(2, {100, 7, 107});
    // Checks the body's size before it is sent, so that a changed record layout fails here and not
    // as a puzzling dispatch error.
    ASSERT_EQ(body.size(), 76u);
    Dispatch(221170, body);
    EXPECT_EQ(Take(), std::vector<std::string>{"OnThrow|2|3"});
    const ThrowRecord& t = app.frame.view.lastThrow;
    EXPECT_EQ(t.unite.nCardIDs[0], 100);
    EXPECT_EQ(t.unite.nCardIDs[2], 107);
    // The ids behind the three thrown cards must read -1, the mark of an empty place. Zero would
    // not do, since 0 is a card id.
    for (int i = 3; i < kIdListSize; ++i) {
        EXPECT_EQ(t.unite.nCardIDs[i], -1) << i;
    }
}

TEST_F(CMrVtNotifyTest, OtherIdsGoOnToTheCardLayerAndTheFramework)
{
    // The last integer is the chair: chair 2 is reported to the view and marked as started in the
    // game data.
    Dispatch(201160, Ints({1002, 31, 3, 2}));
    EXPECT_EQ(Take(), std::vector<std::string>{"OnPlayerStarted|2"});
    EXPECT_EQ(app.GameData().IsSeatStarted(2), 1);
    app.GameData().ClearSeatStarted(2);
    EXPECT_EQ(app.GameData().IsSeatStarted(2), 0);

    // A player's chat line: first a bubble on the table, then the side panel's event.
    Dispatch(211200, Ints({1002, 0, 8, 0}));
    EXPECT_EQ(Take(), (std::vector<std::string>{"ShowChatBubble|1002|16", "event|SubSystem|80000059"}));
}

TEST_F(CMrVtNotifyTest, APlayerWhoLeftIsNamedWithWhatTheForcedQuitCostThem)
{
    const std::string name = app.GetSeatDisplayName(2);
    struct Case {
        Bytes body;
        std::string text;
    };
    // The second integer is the chair, the third tells a forced quit from a plain leaving, and the
    // last two are the changes in score and silver. The notice names the cost, so signs turn: -200
    // reads 200 and a gain of 5 reads -5. INT32_MIN has no positive counterpart in 32 bits and is
    // shown as 2147483647. A plain leaving names no cost, even with the same numbers in the body.
    const Case cases[] = {
        {Ints({0, 2, 1, 0, 0, -30, -200}), name + " 已经强行退出，游戏结束。(扣除200两,30分)"},
        {Ints({0, 2, 1, 0, 0, 5, INT32_MIN}), name + " 已经强行退出，游戏结束。(扣除2147483647两,-5分)"},
        {Ints({0, 2, 0, 0, 0, -30, -200}), name + " 已经离开，游戏结束。"},
    };
    for (const Case& c : cases) {
        Dispatch(211000, c.body);
        const std::vector<std::string> lines = Take();
        // front() and back() need at least one line.
        ASSERT_FALSE(lines.empty());
        // The framework's handler runs first.
        EXPECT_EQ(lines.front(), "ClearAutoClose");
        EXPECT_EQ(lines.back(),
                  "ShowNotice|" + platform::Utf8ToGbk(c.text) + "|10|48|" + platform::Utf8ToGbk("qvf抱歉"));
    }
    // Too short to say who left: the framework's handler alone.
    Dispatch(211000, Ints({0, 2, 1}));
    EXPECT_EQ(Take(), std::vector<std::string>{"ClearAutoClose"});
}

TEST_F(CMrVtNotifyTest, WithoutTheGameViewTheRecordsAreStillKept)
{
    // With no view to tell, the dispatcher must still store the start and mark the game as
    // running, and the choice that follows must not reach for a view.
    app.frame.withView = false;
    Dispatch(211040, Body(SampleStart()));
    Dispatch(19840352, Ints({2}));
    EXPECT_EQ(app.GameData().GetBout(), 7);
    EXPECT_EQ(app.IsGamePlaying(), 1);
}

// Every shorter form of each game body and each with one changed byte is handled or dropped, and
// nothing reads outside it.
TEST_F(CMrVtNotifyTest, TruncatedAndFlippedGameBodiesNeverReadOutside)
{
    const CodeRoute routes[] = {
        {211040, Body(SampleStart()), ""},
        {211080, Body(SampleResult()), ""},
        {211160, Body(InitialTableRecord()), ""},
        {19840343, Ints({2, 7}), ""},
        {19840344, HandList(), ""},
        {19840345, ShareRecord(), ""},
        {19840347, SignIn(1, 2), ""},
        {19840348, SignIn(1, 2), ""},
        {19840352, Ints({3}), ""},
        {19840354, Ints({1, 50}), ""},
        {211000, Ints({0, 2, 1, 0, 0, -30, -200}), ""},
    };
    for (const CodeRoute& route : routes) {
        // Bodies up to 200 bytes are tried at every length and every byte; larger ones at every
        // 37th, which keeps the run short. As 37 is one more than a multiple of 4, successive
        // steps fall on different bytes of the 32-bit fields.
        const std::size_t step = route.body.size() > 200 ? 37 : 1;
        // Starts at zero, so an empty body, whose data pointer may be null, is sent for each id as
        // well.
        for (std::size_t n = 0; n < route.body.size(); n += step) {
            // An exact copy of the shorter body on the heap, so that a read past it is seen.
            const Bytes cut(route.body.begin(), route.body.begin() + static_cast<std::ptrdiff_t>(n));
            app.Notify().DispatchNotify(route.id, cut.data(), cut.size());
        }
        for (std::size_t at = 0; at < route.body.size(); at += step) {
            Bytes flipped = route.body;
            // Turns the top bit of one byte. In the low byte of a chair 2 becomes 130, far out of
            // range; in the high byte of an integer the sign changes.
            flipped[at] ^= 0x80;
            app.Notify().DispatchNotify(route.id, flipped.data(), flipped.size());
        }
    }
    // The journal is emptied without a check: some changed bodies are still valid and reach the
    // view, and what counts is that every call returned.
    Take();
}

} // namespace
