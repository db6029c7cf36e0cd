// The table server against clients that write their requests by hand: the session (version, enter
// with the table's records and the other seats, ready, chat echoed to the table, keepalive, leave,
// the refusals of an enter), framing and bodies that end a client's connection while the table goes
// on, and, under the manual clock, a round followed by a client: a seat whose time runs out is played
// for it, connections that say nothing are ended without holding the round up, a client that
// reconnects in the middle of a round gets its table record and carries on, and the rules' refusals
// keep the connection while the round still finishes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "cardgame/CardRelayCode.h"
#include "cardgame/PassRecord.h"
#include "cardgame/ThrowRecord.h"
#include "framework/core/GameWiveRavudu.h"
#include "framework/core/RecordFields.h"
#include "game/GameCodes.h"
#include "game/GameRecords.h"
#include "net/ZekChunkHeader.h"
#include "platform/ByteOrder.h"
#include "platform/Clock.h"
#include "platform/Gbk.h"
#include "tests/support/IntBodies.h"
#include "tests/tools/RawRoundDriver.h"
#include "tests/tools/RawTableClient.h"
#include "tests/tools/TableServerHarness.h"

namespace {

using testsupport::Bytes;
using testsupport::IntAt;
using testsupport::Ints;
using testsupport::ZekReceived;

// Robots take user ids 9001 plus their seat, so 1001 cannot be mistaken for one; chair 2 leaves
// seats 0, 1, 3 and 4 to the others.
constexpr std::int32_t kUser = 1001;
constexpr int kChair = 2;

// No test here passes a seed, so they all run on 7. The delay and the number of humans decide how
// far a table gets by itself: with more humans wanted than come in, it stays before its first
// round.
TableServerSettings Settings(int robotDelayMs, int humans, std::uint32_t seed = 7)
{
    TableServerSettings s;
    s.table.roomId = RawTableClient::kRoom;
    s.table.tableNumber = RawTableClient::kTable;
    s.table.robotDelayMs = robotDelayMs;
    s.table.humansToStart = humans;
    s.table.seed = seed;
    return s;
}

// --- The session --------------------------------------------------------------------------------

TEST(TableServerSession, EnterReadyChatKeepaliveAndLeave)
{
    // Two humans are wanted, so that no round starts while the session is looked at.
    TableServerHarness server(Settings(0, 2));
    RawTableClient a(server.Port());
    ASSERT_TRUE(a.Connected());
    ASSERT_TRUE(a.Greet());
    ZekReceived m;
    // The version request needs no seat: it goes out with an empty body before the enter and is
    // answered with code 10. Other tests send it again as a cheap probe of whether a connection
    // still works.
    const std::int32_t version = a.Send(201001, {});
    ASSERT_TRUE(a.WaitReply(version, &m));
    EXPECT_EQ(m.header.id, 10);
    EXPECT_EQ(m.body, Ints({2, 1, 0, 0, 0, 0, 0}));

    // The enter's reply is matched by the serial Send returned. Pushes, which answer no request,
    // are waited for by their id instead.
    const std::int32_t enter = a.Send(200110, rawbodies::EnterRecord(kUser, kChair));
    ASSERT_TRUE(a.WaitReply(enter, &m));
    ASSERT_EQ(m.header.id, 210200) << server.Dump();
    // The size is asserted before the offsets below are read, so a short reply fails the test here
    // and is not read past its end.
    ASSERT_EQ(m.body.size(), 1096u) << "the table information and the score history";
    EXPECT_EQ(IntAt(m.body, 0), RawTableClient::kRoom);
    EXPECT_EQ(IntAt(m.body, 8), 5) << "seats";
    EXPECT_EQ(IntAt(m.body, 56), 0) << "no idle kick";

    // The others at the table, and the robots' ready marks.
    std::set<int> joined;
    // Five seats less the client's own make four pushes. The seats go into a set because their
    // order is not part of the check; a seat announced twice would leave the set one short and
    // fail the comparison.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(a.WaitPush(211011, &m)) << server.Dump();
        const GameWiveRavudu p = GameWiveRavudu::Read(m.body.data());
        EXPECT_EQ(p.userId, 9001 + p.seat);
        // Names travel as GBK and are numbered from 1, seats from 0: seat 0 is user 9001 with the
        // number 1 in its name, seat 4 is user 9005 with the number 5.
        EXPECT_EQ(platform::GbkToUtf8(p.name), "机器人" + std::to_string(p.seat + 1));
        EXPECT_GE(p.character, 2) << "characters 0 and 1 stand for none: the seat would show no figure";
        joined.insert(p.seat);
    }
    EXPECT_EQ(joined, (std::set<int>{0, 1, 3, 4}));
    std::set<int> ready;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(a.WaitPush(201160, &m));
        // A ready push has the user id at byte 0 and the chair at byte 12.
        ready.insert(IntAt(m.body, 12));
    }
    EXPECT_EQ(ready, (std::set<int>{0, 1, 3, 4}));

    // Chat goes back to the table, the sender included; the keepalive gets no answer.
    a.Send(201020, Ints({kUser, 12, 30, 0}), false);
    a.Send(201211, rawbodies::Chat(kUser, kChair, platform::Utf8ToGbk("你好")), false);
    ASSERT_TRUE(a.WaitPush(211200, &m));
    EXPECT_EQ(IntAt(m.body, 0), kUser);
    // Kind 8 is a player's line, while kind 2 is used for the server's own. The text starts at
    // byte 36, in GBK, and comes back with a line end that the text given to Chat did not have.
    EXPECT_EQ(IntAt(m.body, 8), 8);
    EXPECT_EQ(platform::GbkToUtf8(std::string(reinterpret_cast<const char*>(m.body.data() + 36))), "你好\r\n");

    a.Send(201160, rawbodies::SeatHead(kUser, kChair), false);
    // The four robot marks were already taken by the loop above, so this push is the client's own
    // mark coming back to it.
    ASSERT_TRUE(a.WaitPush(201160, &m));
    EXPECT_EQ(IntAt(m.body, 0), kUser);
    EXPECT_EQ(IntAt(m.body, 12), kChair);

    // A second human learns of the first and its ready mark; the first learns of the second.
    RawTableClient b(server.Port());
    ASSERT_EQ(b.Enter(1002, 3), 210200);
    ASSERT_TRUE(a.WaitPush(211011, &m));
    EXPECT_EQ(GameWiveRavudu::Read(m.body.data()).userId, 1002);
    bool sawFirst = false;
    // The second client at chair 3 is told of chairs 0, 1, 2 and 4. The first human may be at any
    // place among the four, so the loop reads them all and remembers whether it was seen.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(b.WaitPush(211011, &m));
        sawFirst = sawFirst || GameWiveRavudu::Read(m.body.data()).userId == kUser;
    }
    EXPECT_TRUE(sawFirst);
    int readyFirst = 0;
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(b.WaitPush(201160, &m));
        // Counting, where a flag would do for presence, also catches the first human's mark being
        // sent twice.
        readyFirst += IntAt(m.body, 12) == kChair ? 1 : 0;
    }
    EXPECT_EQ(readyFirst, 1);

    // A request the server does not serve is answered as such.
    const std::int32_t changeTable = a.Send(201300, rawbodies::SeatHead(kUser, kChair));
    ASSERT_TRUE(a.WaitReply(changeTable, &m));
    EXPECT_EQ(m.header.id, 10000);

    // Leaving: done, the connection ends, the seat is a robot's again for the other.
    const std::int32_t leave = a.Send(201125, rawbodies::Leave(kUser, kChair));
    // The reply has to arrive before the connection ends, otherwise the client could not tell a
    // granted leave from a lost connection.
    ASSERT_TRUE(a.WaitReply(leave, &m));
    EXPECT_EQ(m.header.id, 10);
    EXPECT_TRUE(a.WaitClosed());
    // The other player gets two pushes for one leave: the departure, with the user at byte 0 and
    // the chair at byte 4, then the arrival of the robot 9003 in chair 2.
    ASSERT_TRUE(b.WaitPush(211010, &m));
    EXPECT_EQ(IntAt(m.body, 0), kUser);
    EXPECT_EQ(IntAt(m.body, 4), kChair);
    ASSERT_TRUE(b.WaitPush(211011, &m));
    EXPECT_EQ(GameWiveRavudu::Read(m.body.data()).userId, 9001 + kChair);
}

// Chat lines the client let out a pause apart can come in together after a stall on the way: the
// table relays as many as the burst together, and a line beyond it goes back to its sender alone,
// as a line of the server's that says it was not sent; the budget comes back a line a pause.
TEST(TableServerSession, ChatLinesThatComeTogetherAreRelayedAndOneBeyondTheBurstIsToldToItsSender)
{
    // Time stands still until Advance is called, so no chat budget can come back while the lines
    // are being sent, however slow the machine is. Declared before the server, the clock is also
    // destroyed after it.
    platform::ManualClock clock;
    // Three humans are wanted and two come, so no round's pushes mix with the chat.
    TableServerHarness server(Settings(0, 3));
    RawTableClient a(server.Port());
    RawTableClient b(server.Port());
    ASSERT_EQ(a.Enter(kUser, kChair), 210200) << server.Dump();
    ASSERT_EQ(b.Enter(1002, 3), 210200) << server.Dump();
    // Both clients catch up first and then drop what they kept, so the joins and ready marks of
    // entering are gone and what is kept from here on comes from the chat lines.
    ASSERT_TRUE(a.Sync());
    ASSERT_TRUE(b.Sync());
    a.DropKept();
    b.DropKept();

    const int burst = static_cast<int>(TableServer::kChatBurst);
    for (int i = 0; i <= burst + 1; ++i) {
        a.Send(201211, rawbodies::Chat(kUser, kChair, "line " + std::to_string(i)), false);
    }
    // The order matters: once the sender has synced, the server has dealt with its lines, so the
    // relayed copies are on their way to the second client before that one syncs in turn.
    ASSERT_TRUE(a.Sync());
    ASSERT_TRUE(b.Sync());
    // Gives the texts of one kind of chat push in the order they came, leaving other pushes out.
    const auto lines = [](RawTableClient& c, std::int32_t kind) {
        std::vector<std::string> texts;
        for (const ZekReceived& m : c.TakeKept()) {
            if (m.header.id == 211200 && IntAt(m.body, 8) == kind) {
                texts.emplace_back(reinterpret_cast<const char*>(m.body.data() + 36));
            }
        }
        return texts;
    };
    std::vector<std::string> relayed;
    for (int i = 0; i < burst; ++i) {
        relayed.push_back("line " + std::to_string(i) + "\r\n");
    }
    // The whole list is compared, so a lost line, a changed order or a refused line that was
    // relayed after all would each fail.
    EXPECT_EQ(lines(b, 8), relayed) << server.Dump();
    // The kind is put in front of each text so that one list shows both the sender's echoes,
    // starting with 8, and the server's notices, starting with 2, in the order they arrived.
    const std::vector<std::string> toldA = [&] {
        std::vector<std::string> all;
        for (const ZekReceived& m : a.TakeKept()) {
            if (m.header.id == 211200) {
                all.push_back(std::to_string(IntAt(m.body, 8)) + ":" +
                              platform::GbkToUtf8(reinterpret_cast<const char*>(m.body.data() + 36)));
            }
        }
        return all;
    }();
    // This must be an ASSERT: the loop below indexes the two entries after the echoes and would
    // run past the end of a shorter list.
    ASSERT_EQ(toldA.size(), relayed.size() + 2) << server.Dump();
    for (int i = 0; i < 2; ++i) {
        // The notice quotes the refused line, so the player can see which one was not sent. The
        // first refused line has the number burst, as the numbering starts at 0.
        EXPECT_EQ(toldA[relayed.size() + static_cast<std::size_t>(i)],
                  "2: 发言太快，这句没有发出：line " + std::to_string(burst + i) + "\r\n");
    }
    // Links are numbered in the order they connect, so link 1 is the sender.
    EXPECT_EQ(server.Count("dropped link=1 chat line"), 2u);

    // A pause later one line goes out again, and only one.
    clock.Advance(TableServer::kChatPauseMs);
    a.Send(201211, rawbodies::Chat(kUser, kChair, "after"), false);
    a.Send(201211, rawbodies::Chat(kUser, kChair, "too soon"), false);
    ASSERT_TRUE(a.Sync());
    ASSERT_TRUE(b.Sync());
    EXPECT_EQ(lines(b, 8), std::vector<std::string>{"after\r\n"});
    EXPECT_EQ(lines(b, 2), std::vector<std::string>{}) << "the other player is not told of the refusal";
    EXPECT_EQ(server.Count("dropped link=1 chat line"), 3u);
}

struct EnterRefusal {
    const char* what;
    Bytes record;
    // The id of the reply that carries the refusal; its body is empty.
    std::int32_t code;
};

TEST(TableServerSession, EntersThatAreRefusedEndTheConnection)
{
    TableServerHarness server(Settings(0, 2));
    RawTableClient seated(server.Port());
    ASSERT_EQ(seated.Enter(kUser, kChair), 210200);
    // User 1002 at chair 3 would be let in, and the cases depart from that one point at a time.
    // The 1001 in the last column is a reply code and has nothing to do with kUser, which has the
    // same value. User 9004 is the robot of chair 3.
    const EnterRefusal cases[] = {
        {"a looker-on", rawbodies::EnterRecord(1002, 3, RawTableClient::kRoom, RawTableClient::kTable, 1), 210020},
        {"another room", rawbodies::EnterRecord(1002, 3, 99), 210060},
        {"another table", rawbodies::EnterRecord(1002, 3, RawTableClient::kRoom, 4), 210060},
        {"a robot's user id", rawbodies::EnterRecord(9004, 3), 210060},
        {"a user already seated", rawbodies::EnterRecord(kUser, 3), 1001},
        {"a chair a human holds", rawbodies::EnterRecord(1002, kChair), 1001},
    };
    for (const EnterRefusal& c : cases) {
        // A refusal ends the connection, so every case needs a new one.
        RawTableClient client(server.Port());
        ASSERT_TRUE(client.Greet());
        ZekReceived m;
        const std::int32_t serial = client.Send(200110, c.record);
        ASSERT_TRUE(client.WaitReply(serial, &m)) << c.what;
        EXPECT_EQ(m.header.id, c.code) << c.what;
        EXPECT_TRUE(m.body.empty()) << c.what;
        EXPECT_TRUE(client.WaitClosed()) << c.what;
    }
    // The seated client is unharmed.
    ZekReceived m;
    // The last two cases went for the seated client's user id and chair; an answer here shows that
    // neither took its connection away.
    const std::int32_t serial = seated.Send(201001, {});
    ASSERT_TRUE(seated.WaitReply(serial, &m));
    EXPECT_EQ(m.header.id, 10);
}

// --- What ends a connection ------------------------------------------------------------------

struct WireCase {
    const char* what;
    // Does the writing for the case. In the framing test it gets a bare connection and must greet
    // by itself when the case lies beyond the greeting; in the test of bodies the client has
    // already entered.
    std::function<void(RawTableClient&)> send;
    const char* logged; // what the server's log says of it
};

// Works on its own copy of the frame. An exclusive or with a nonzero mask always changes the byte,
// whatever it held; the offset must lie inside the frame.
Bytes Flip(Bytes frame, std::size_t offset)
{
    frame[offset] ^= 0x40;
    return frame;
}

TEST(TableServerInput, DamagedFramingEndsTheConnection)
{
    TableServerHarness server(Settings(0, 2));
    RawTableClient seated(server.Port());
    ASSERT_EQ(seated.Enter(kUser, kChair), 210200);
    // Builds a good version request as frames without sending it, for a case to damage. The serial
    // is thrown away, since no reply is expected.
    const auto versionFrames = [](RawTableClient& c) {
        std::int32_t serial = 0;
        return c.Frames(201001, {}, &serial);
    };
    const WireCase cases[] = {
        {"a greeting of the wrong length",
         [](RawTableClient& c) {
             // The first word announces the length of the text. Here it says 20 and 20 bytes do
             // follow, so the block is consistent in itself and only the length differs from the
             // 21 that is wanted.
             c.WriteRaw(Ints({20, 0, 0, 0, 0, 0}));
         },
         "a greeting of the wrong length"},
        {"a greeting of the wrong text",
         [](RawTableClient& c) {
             // The length is right this time and all 21 bytes arrive, so it is the text that gets
             // refused and not a greeting still being waited for.
             Bytes block = Ints({21});
             block.resize(4 + 21, 'x');
             c.WriteRaw(block);
         },
         "a greeting of the wrong text"},
        {"a frame whose CRC does not hold",
         [&](RawTableClient& c) {
             c.Greet();
             // The header takes the first 60 bytes, so byte 70 lies in the piece after it: the
             // header stays readable and the damage shows up in the CRC.
             c.WriteRaw(Flip(versionFrames(c)[0], 70));
         },
         "lengths or CRC do not hold"},
        {"a frame without a CRC",
         [&](RawTableClient& c) {
             c.Greet();
             Bytes frame = versionFrames(c)[0];
             // Bytes 12 to 19 of the header are cleared and the rest of the frame is left as
             // built. The server must not take a missing CRC as leave to skip the check.
             std::fill(frame.begin() + 12, frame.begin() + 20, 0);
             c.WriteRaw(frame);
         },
         "a frame without its CRC"},
        {"a reply's frame",
         [](RawTableClient& c) {
             c.Greet();
             ZekChunkHeader h;
             // The other fields describe a complete message of one chunk, the first and last of
             // its message, so the kind is what the server has to object to.
             h.kind = kZekChunkReply;
             h.chunkSerial = 1;
             h.messageSerial = 1;
             h.chunkNumber = 1;
             h.lastChunk = 1;
             c.WriteRaw(testsupport::BuildTestFrame(h, Bytes(40, 1), true));
         },
         "not a request chunk"},
        {"a frame length of 0",
         [](RawTableClient& c) {
             c.Greet();
             c.WriteRaw(Bytes(64, 0));
         },
         "cannot be a frame"},
        {"chunks out of order",
         [](RawTableClient& c) {
             c.Greet();
             std::int32_t serial = 0;
             // 9000 bytes do not fit in one chunk, which gives the second frame this case needs.
             auto frames = c.Frames(201020, Bytes(9000, 7), &serial);
             ZekChunkHeader h = testsupport::ReadTestHeader(frames[1]);
             // Chunks count from 1, so after chunk 1 the server is due chunk 2. The frame is built
             // anew around the changed header, because a number patched into the finished bytes
             // would be caught by the CRC before the order was looked at.
             h.chunkNumber = 3;
             const Bytes piece(frames[1].begin() + 60, frames[1].end());
             c.WriteRaw(frames[0]);
             c.WriteRaw(testsupport::BuildTestFrame(h, piece, true));
         },
         "a chunk out of order"},
        {"a request too long",
         [](RawTableClient& c) {
             c.Greet();
             // The request is framed properly and cut into chunks as usual; its total length is
             // what goes over the server's limit.
             c.Send(201001, Bytes(70000, 3));
         },
         "longer than the server takes"},
        {"a request that is not enciphered",
         [](RawTableClient& c) {
             c.Greet();
             testsupport::ZekCodecSettings plain = RawTableClient::Codec();
             // Everything but the cipher flags stays as the client normally has it.
             plain.cipherFlags = 0;
             c.SendWithCodec(201001, {}, plain);
         },
         "not enciphered"},
        {"a request before entering",
         [](RawTableClient& c) {
             c.Greet();
             c.Send(201160, rawbodies::SeatHead(1003, 3), false);
         },
         "before entering the table"},
        {"an enter record of the wrong length",
         [](RawTableClient& c) {
             c.Greet();
             c.Send(200110, Bytes(50, 0));
         },
         "an enter record of the wrong length"},
        {"an enter record with a seat out of range",
         [](RawTableClient& c) {
             c.Greet();
             // Chairs run from 0 to 4. The record has its full length, so the check of the seat is
             // reached.
             c.Send(200110, rawbodies::EnterRecord(1003, 9));
         },
         "a seat out of range"},
    };
    for (const WireCase& c : cases) {
        RawTableClient client(server.Port());
        ASSERT_TRUE(client.Connected()) << c.what;
        c.send(client);
        EXPECT_TRUE(client.WaitClosed()) << c.what << "\n" << server.Dump();
        // A closed connection alone would not show why it ended. The log line ties the ending to
        // the fault the case was made for, so a case cannot pass by tripping over an earlier
        // check.
        EXPECT_TRUE(server.WaitFor(c.logged)) << c.what << "\n" << server.Dump();
    }
    // One close for each case and no more: the seated client's connection is not among them.
    EXPECT_EQ(server.Count("closed link="), std::size(cases)) << server.Dump();
    ZekReceived m;
    const std::int32_t serial = seated.Send(201001, {});
    ASSERT_TRUE(seated.WaitReply(serial, &m)) << "the table goes on for the others";
}

TEST(TableServerInput, HostileBodiesEndTheConnectionAndTheSeatWaitsForItsUser)
{
    TableServerHarness server(Settings(0, 2));
    const WireCase cases[] = {
        {"a ready request too short", [](RawTableClient& c) { c.Send(201160, Bytes(8, 0), false); },
         "a body shorter than its record"},
        {"a ready request for another user",
         [](RawTableClient& c) { c.Send(201160, rawbodies::SeatHead(42, kChair), false); }, "naming another seat"},
        {"a ready request for another chair",
         [](RawTableClient& c) { c.Send(201160, rawbodies::SeatHead(kUser, 4), false); }, "naming another seat"},
        {"a throw too short", [](RawTableClient& c) { c.Send(221080, Bytes(20, 0)); }, "shorter than its fixed part"},
        {"a throw shorter than its ids",
         [](RawTableClient& c) {
             // Three ids are announced and the last is cut off. The fixed part is 64 bytes, so the
             // body shrinks from 76 to 72 bytes and has room for two ids.
             Bytes body = rawbodies::Throw(kUser, kChair, {1, 2, 3});
             body.resize(body.size() - 4);
             c.Send(221080, body);
         },
         "shorter than its ids"},
        {"a throw of 65 cards",
         [](RawTableClient& c) {
             Bytes body = rawbodies::Throw(kUser, kChair, {1});
             // The card count sits at byte 60 and the ids start at byte 64. The body is grown to
             // 64 + 4 * 65 = 324 bytes so that it really holds 65 ids; otherwise the length check
             // could refuse it before the count was judged.
             platform::StoreLe32(body.data() + 60, 65);
             body.resize(64 + 4 * 65, 0);
             c.Send(221080, body);
         },
         "card count out of range"},
        {"a throw for chair 7", [](RawTableClient& c) { c.Send(221080, rawbodies::Throw(kUser, 7, {1})); },
         "throw chair out of range"},
        {"a throw of card 200", [](RawTableClient& c) { c.Send(221080, rawbodies::Throw(kUser, kChair, {200})); },
         "card id out of range"},
        {"a throw for another user", [](RawTableClient& c) { c.Send(221080, rawbodies::Throw(42, kChair, {1})); },
         "a throw for another user"},
        {"a pass too short", [](RawTableClient& c) { c.Send(223000, Bytes(30, 0)); }, "pass body shorter"},
        {"a relay whose payload is longer than the body",
         [](RawTableClient& c) {
             Bytes body = rawbodies::Relay(kUser, GM_VOICE, Ints({kChair, 1}));
             // The payload's length is at byte 16. The payload is two words, 8 bytes, and now
             // claims 100, which a server trusting the field would read past the end of the body.
             platform::StoreLe32(body.data() + 16, 100);
             c.Send(229510, body, false);
         },
         "game data shorter than its payload"},
        {"a voice phrase for another chair",
         [](RawTableClient& c) {
             // The payload is the chair and then the phrase. The relay's own head names the right
             // user, so the chair inside the payload has to be checked separately.
             c.Send(229510, rawbodies::Relay(kUser, GM_VOICE, Ints({4, 1})), false);
         },
         "a voice phrase for another chair"},
        {"a voice phrase out of range",
         [](RawTableClient& c) {
             c.Send(229510, rawbodies::Relay(kUser, GM_VOICE, Ints({kChair, 11})), false);
         },
         "phrase out of range"},
        {"a card request for card -5",
         [](RawTableClient& c) { c.Send(229510, rawbodies::Relay(kUser, GM_ASK_CARD, Ints({-5})), false); },
         "a card request without a card id"},
        {"a chat line too short", [](RawTableClient& c) { c.Send(201211, Bytes(60, 0), false); },
         "a body shorter than its record"},
        {"a deal-done for another chair",
         [](RawTableClient& c) { c.Send(GM_DEAL_SHOWN, rawbodies::GameCode(kUser, 0), false); }, "naming another seat"},
        {"a leave for another user", [](RawTableClient& c) { c.Send(201125, rawbodies::Leave(42, kChair)); },
         "a leave record for another user"},
        {"a quit request too short",
         [](RawTableClient& c) { c.Send(201212, rawbodies::SeatHead(kUser, kChair, 40), false); },
         "a body shorter than its record"},
        {"a quit request for another user",
         [](RawTableClient& c) { c.Send(201212, rawbodies::QuitRequest(42, kChair, "why"), false); },
         "naming another seat"},
        {"a quit answer for another chair",
         [](RawTableClient& c) { c.Send(201213, rawbodies::QuitAnswer(kUser, 4, 9001, true), false); },
         "naming another seat"},
    };
    for (const WireCase& c : cases) {
        RawTableClient client(server.Port());
        // The seat kept for its user takes it back each time.
        ASSERT_EQ(client.Enter(kUser, kChair), 210200) << c.what << "\n" << server.Dump();
        // Several cases share a log text; "naming another seat" is expected from five of them. The
        // count is taken before sending, so the wait below is for one more and is not satisfied by
        // an earlier case's line.
        const std::size_t before = server.Count(c.logged);
        c.send(client);
        EXPECT_TRUE(client.WaitClosed()) << c.what << "\n" << server.Dump();
        EXPECT_TRUE(server.WaitFor(c.logged, before + 1)) << c.what << "\n" << server.Dump();
    }
    // Each case must be logged as malformed exactly once, and entering again between the cases
    // must add nothing.
    EXPECT_EQ(server.Count("malformed link="), std::size(cases)) << server.Dump();
    RawTableClient other(server.Port());
    // The chair's holder is away here, and the answer is 210060; a chair whose human is still
    // connected is refused with 1001.
    EXPECT_EQ(other.Enter(1002, kChair), 210060) << "the away seat is kept for its own user";
}

// Every shorter form of each body a seated client sends, and each with a byte changed (the top bit of
// every byte; the low bit of every word, which moves a count, chair or id by one): the server either
// answers or ends that connection, reads nothing outside the body (the sanitizers watch), and the
// table goes on.
struct SweptBody {
    const char* what;
    // The request the body is sent under. Relays share 229510 and are told apart by what the body
    // holds.
    std::int32_t id;
    Bytes body;
};

// A body of n bytes gives n shorter forms, n with a top bit changed and one more for every word. A
// keepalive of 16 bytes makes 16 + 16 + 4 = 36 cases. The unchanged body is not among them.
std::vector<Bytes> Mutations(const Bytes& body)
{
    std::vector<Bytes> out;
    // Starts with the empty body and stops one byte short of the full one.
    for (std::size_t n = 0; n < body.size(); ++n) {
        out.emplace_back(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(n));
    }
    for (std::size_t i = 0; i < body.size(); ++i) {
        out.push_back(body);
        out.back()[i] ^= 0x80;
        // Words are little-endian, so their first byte holds the lowest bit. Changing it moves the
        // value by one, up if even and down if odd: chair 2 becomes 3 and card 5 becomes 4. Such
        // values are still plausible, so they reach checks that a top bit's wild values do not.
        if (i % 4 == 0) {
            out.push_back(body);
            out.back()[i] ^= 0x01;
        }
    }
    return out;
}

// Each body cut short at every length and with bits flipped, sent by a seated client, which is
// seated again whenever the server ended it; the number of cases sent.
std::size_t SweepSeated(TableServerHarness& server, std::span<const SweptBody> bodies)
{
    // Empty until the first case, which therefore seats the client. It is kept over all the
    // bodies, as entering again for every case would be slow and would hide what one case leaves
    // behind for the next.
    std::unique_ptr<RawTableClient> client;
    std::size_t cases = 0;
    for (const SweptBody& b : bodies) {
        for (const Bytes& body : Mutations(b.body)) {
            // Sync does two things: it waits until the server is through with the case before, and
            // it fails if that case ended the connection. The seat is kept for its user, so the
            // same user and chair can enter again.
            if (client == nullptr || !client->Sync()) {
                client = std::make_unique<RawTableClient>(server.Port());
                // An EXPECT, because the ASSERT macros return without a value and cannot be used
                // in a function that returns one.
                EXPECT_EQ(client->Enter(kUser, kChair), 210200) << b.what << " case " << cases << "\n" << server.Dump();
            }
            // Pushes from earlier cases are not looked at and would pile up over the sweep.
            client->DropKept();
            // Waited and unwaited sends take turns, so both ways of asking meet damaged bodies.
            // Send gives 0 when it could not write, which would mean that the case never reached
            // the server.
            EXPECT_NE(client->Send(b.id, body, cases % 2 == 0), 0) << b.what;
            ++cases;
        }
    }
    return cases;
}

TEST(TableServerInput, TruncatedAndBitFlippedBodiesAreAnsweredOrEndTheConnection)
{
    TableServerHarness server(Settings(0, 2));
    const SweptBody bodies[] = {
        {"ready", 201160, rawbodies::SeatHead(kUser, kChair)},
        {"user flags", 201130, rawbodies::SeatHead(kUser, kChair)},
        {"keepalive", 201020, Ints({kUser, 12, 30, 0})},
        {"chat", 201211, rawbodies::Chat(kUser, kChair, "hi")},
        {"throw", 221080, rawbodies::Throw(kUser, kChair, {1, 55})},
        {"pass", 223000, rawbodies::Pass(kUser, kChair)},
        {"voice", 229510, rawbodies::Relay(kUser, GM_VOICE, Ints({kChair, 1}))},
        {"choice", 229510, rawbodies::Relay(kUser, GM_CHOICE, Ints({2}))},
        {"card request", 229510, rawbodies::Relay(kUser, GM_ASK_CARD, Ints({5}))},
        {"auto-play", 229510, rawbodies::Relay(kUser, CR_AUTO_ON, Ints({kChair}))},
        {"deal-done", GM_DEAL_SHOWN, rawbodies::GameCode(kUser, kChair)},
        {"leave", 201125, rawbodies::Leave(kUser, kChair)},
    };
    std::size_t cases = SweepSeated(server, bodies);
    // Enter records, before entering: each connection is refused or seated, then closed.
    for (const Bytes& body : Mutations(rawbodies::EnterRecord(1002, 3))) {
        RawTableClient c(server.Port());
        ASSERT_TRUE(c.Greet());
        ZekReceived reply;
        const std::int32_t serial = c.Send(200110, body);
        ASSERT_NE(serial, 0);
        // WaitReply is tried first and WaitClosed only when no reply came. A connection that
        // neither answers nor ends fails, and that is the hang this sweep looks for.
        EXPECT_TRUE(c.WaitReply(serial, &reply) || c.WaitClosed()) << "enter case " << cases;
        ++cases;
    }
    // How many cases are malformed is not pinned down, since some changed bodies are still good
    // requests. That there are some shows that the sweep reached the checks of the bodies.
    EXPECT_GT(server.Count("malformed link="), 0u);
    RawTableClient other(server.Port());
    // Chair 4 is out of the sweep's reach: one changed bit turns chair 2 into 3 and chair 3 into
    // 2, or else into a number far out of range. So a refusal here would come from the table and
    // not from a seat taken by a case.
    EXPECT_EQ(other.Enter(1003, 4), 210200) << "the table goes on after " << cases << " cases\n" << server.Dump();
}

TEST(TableServerInput, TruncatedAndBitFlippedQuitAndSilverBodiesAreAnsweredOrEndTheConnection)
{
    TableServerHarness server(Settings(0, 2));
    const SweptBody bodies[] = {
        {"quit request", 201212, rawbodies::QuitRequest(kUser, kChair, "why")},
        {"silver to the box", 200042, rawbodies::SilverTransfer(kUser, kChair, 100, 1)},
    };
    const std::size_t cases = SweepSeated(server, bodies);
    // As in the sweep above, some of the bodies must have been refused as malformed for the test
    // to mean anything.
    EXPECT_GT(server.Count("malformed link="), 0u);
    RawTableClient other(server.Port());
    EXPECT_EQ(other.Enter(1003, 4), 210200) << "the table goes on after " << cases << " cases\n" << server.Dump();
}

// --- A round under the manual clock ----------------------------------------------------------

int ScoreSum(const ResultRecord& r)
{
    // What some seats win the others lose, so the sum over the five chairs is expected to be 0
    // after any round, whoever won it.
    int sum = 0;
    for (int c = 0; c < 5; ++c) {
        sum += r.result.scoreChange[c];
    }
    return sum;
}

// Slots without a card hold a negative id and are left out. As a set, the hand can be compared
// with one gathered in another order.
std::set<int> DealtHand(const ResultRecord& r, int chair)
{
    std::set<int> ids;
    for (std::int32_t id : r.nDealtHands[chair]) {
        if (id >= 0) {
            ids.insert(id);
        }
    }
    return ids;
}

// A move of the chair among the pushes.
bool IsMoveOf(const ZekReceived& m, int chair)
{
    // The two pushes carry the chair at different offsets, 12 and 8. The id is tested first, so an
    // offset is read only from a push of the kind it belongs to.
    return (m.header.id == 221170 && IntAt(m.body, 12) == chair) ||
           (m.header.id == 223100 && IntAt(m.body, 8) == chair);
}

class TableServerRound : public ::testing::Test {
protected:
    // One human is enough, so the round can start with this client alone. The robots wait 1000 ms
    // of the manual clock, so they move when a test or the driver moves the time and not before.
    TableServerRound() : server(Settings(1000, 1)), client(server.Port()), driver(client, clock, kUser, kChair) {}

    void SetUp() override
    {
        // Done here and not in the constructor, because ASSERT needs a function returning void,
        // and a fatal failure in SetUp keeps the test's body from running.
        ASSERT_EQ(client.Enter(kUser, kChair), 210200);
        ASSERT_TRUE(driver.Start()) << server.Dump();
    }

    // A waited request and its reply's code (0 when no reply came).
    std::int32_t Ask(RawTableClient& c, std::int32_t id, const Bytes& body)
    {
        ZekReceived reply;
        const std::int32_t serial = c.Send(id, body);
        // A send that failed gives serial 0 and is not waited for, so the caller gets 0, which
        // matches none of the codes the tests expect.
        return serial != 0 && c.WaitReply(serial, &reply) ? reply.header.id : 0;
    }

    // The order of these members matters: they are built from top to bottom and destroyed in
    // reverse. The clock must stand before the server starts, the client needs the server's port,
    // and the driver works on the client and the clock.
    platform::ManualClock clock;
    TableServerHarness server;
    RawTableClient client;
    RawRoundDriver driver;
};

TEST_F(TableServerRound, ASeatWhoseTimeRunsOutIsPlayedForIt)
{
    ASSERT_TRUE(driver.StepUntil([&] { return driver.OwnTurn(); })) << server.Dump();
    // The turn began at this moment of the manual clock; the first one after the mode a little later.
    const bool firstTurn = driver.throws.empty() && driver.passes == 0;
    // The first turn of a round gets 1500 ms more in mode 3 and 500 ms more in the others; later
    // turns get nothing extra. A first turn in mode 3 is thus due 21500 ms plus the grace after it
    // began.
    const platform::Millis extra = firstTurn ? (driver.mode == 3 ? 1500 : 500) : 0;
    const platform::Millis due = clock.Now() + 20000 + TableGame::kTurnGraceMs + extra;

    // One millisecond before the limit nothing may happen, and at the limit itself the move must
    // come. The two steps together pin the limit exactly; a single jump beyond it would also pass
    // with a limit that is too short.
    clock.SetNow(due - 1);
    ASSERT_TRUE(client.Sync());
    for (const ZekReceived& m : client.TakeKept()) {
        EXPECT_FALSE(IsMoveOf(m, kChair)) << "moved before the seat's time ran out";
    }
    clock.SetNow(due);
    // The clock moves without the server being told, so the Sync gives it the occasion to act and
    // brings the resulting pushes in before they are searched.
    ASSERT_TRUE(client.Sync());
    const std::deque<ZekReceived> kept = client.TakeKept();
    EXPECT_TRUE(std::any_of(kept.begin(), kept.end(), [](const ZekReceived& m) { return IsMoveOf(m, kChair); }))
        << server.Dump();
    // The move came from the timeout of this chair, and it ran out once, not again for the same
    // turn.
    EXPECT_EQ(server.Count("timeout chair=2 turn"), 1u);

    // A turn played by the server must leave the round and the driver's view of it in order, so
    // the round is carried on to its result.
    ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
    EXPECT_EQ(ScoreSum(driver.result), 0);
    EXPECT_EQ(driver.result.nPlaces[kChair] > 0, true);
}

// The room's titles given to the server reach the clients with each round's result.
TEST(TableServerLevels, TheResultGivesEachSeatTheTitleOfItsNewLevel)
{
    TableServerSettings settings = Settings(0, 1);
    const char* titles[] = {"\xD0\xC2\xB6\xA1", "\xC8\xEB\xC3\xC5"}; // 新丁, 入门
    for (std::int32_t level = 0; level < 2; ++level) {
        LevelTitleEntry entry;
        entry.key = level;
        // Copies the four GBK bytes of the title without a terminator; what follows them in the
        // field is whatever the entry started out with.
        std::memcpy(entry.title, titles[level], std::strlen(titles[level]));
        settings.table.levelTitles.push_back(entry);
    }
    platform::ManualClock clock;
    TableServerHarness server(settings);
    RawTableClient client(server.Port());
    RawRoundDriver driver(client, clock, kUser, kChair);
    ASSERT_EQ(client.Enter(kUser, kChair), 210200);
    ASSERT_TRUE(driver.Start()) << server.Dump();
    ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
    for (int c = 0; c < 5; ++c) {
        const std::int32_t level = driver.result.result.newLevel[c];
        const std::string title = recordfields::FieldText(driver.result.result.levelTitle[c]);
        // The table has titles for levels 0 and 1, so a seat at level 2 or higher must come with
        // an empty one. The comparison is of raw GBK bytes, with no conversion between.
        EXPECT_EQ(title, level < 2 ? titles[level] : "") << "chair " << c << " at level " << level;
    }
}

TEST_F(TableServerRound, ConnectionsThatSayNothingDoNotHoldTheTable)
{
    // One says nothing at all, one stops in the middle of its greeting, one greets and never enters.
    RawTableClient silent(server.Port());
    RawTableClient half(server.Port());
    RawTableClient greeted(server.Port());
    // Announces 21 bytes of text and sends 5 of them: 9 bytes arrive of the 25 that make a
    // greeting, and the server is left waiting for the rest.
    Bytes partial = Ints({21});
    partial.resize(4 + 5, 'x');
    ASSERT_TRUE(half.WriteRaw(partial));
    ASSERT_TRUE(greeted.Greet());
    // All three must be accepted before the clock moves, so that they are really hanging on the
    // server while the round is played.
    ASSERT_TRUE(server.WaitFor("accepted link=4")) << server.Dump();

    ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
    EXPECT_EQ(ScoreSum(driver.result), 0);
    // One millisecond over the limit puts all three past it, however much clock time the round
    // itself took.
    clock.Advance(TableServer::kEnterWaitMs + 1);
    // The seated client's Sync lets the server act on the new time and shows at once that the
    // limit does not touch a client that has entered.
    ASSERT_TRUE(client.Sync());
    for (RawTableClient* c : {&silent, &half, &greeted}) {
        EXPECT_TRUE(c->WaitClosed()) << server.Dump();
    }
    // The silent connection and the one stopped halfway both count as not having greeted; the
    // third got further and is logged for not entering.
    EXPECT_EQ(server.Count("did not greet in time"), 2u) << server.Dump();
    EXPECT_EQ(server.Count("did not enter the table in time"), 1u) << server.Dump();
}

TEST_F(TableServerRound, AClientThatReconnectsGetsItsTableRecordAndCarriesOn)
{
    // Six throws in, cards have left the hands, so the table record has to tell thrown cards from
    // those still held.
    ASSERT_TRUE(driver.StepUntil([&] { return driver.throws.size() >= 6; })) << server.Dump();
    // The hand as dealt is taken from the start record, because driver.hand shrinks with every
    // throw. An empty hand gives an empty set, which the size check below turns into a failure.
    const std::set<int> dealt = driver.hand.empty() ? std::set<int>{} : [&] {
        std::set<int> ids;
        for (std::int32_t id : driver.start.nHand) {
            if (id >= 0) {
                ids.insert(id);
            }
        }
        return ids;
    }();
    ASSERT_EQ(dealt.size(), 20u);
    // Closes without a leave request, so the seat is kept for its user while the round goes on.
    client.Close();
    // The server must have noticed the loss before the clock is moved; otherwise the time would
    // pass for a seat it still takes to be connected.
    ASSERT_TRUE(server.WaitFor("closed link=1 chair=2")) << server.Dump();
    // The robot plays the seat meanwhile.
    clock.Advance(3000);

    RawTableClient again(server.Port());
    Bytes body;
    // Entering during a round is answered with 210210 and the table record, where an enter between
    // rounds gets 210200 and the table information.
    ASSERT_EQ(again.Enter(kUser, kChair, &body), 210210) << server.Dump();
    // Read is given a bare pointer and no length, so the size has to be asserted first.
    ASSERT_EQ(body.size(), TableRecord::kBytes);
    EXPECT_EQ(server.Count("entered link=2 user=1001 chair=2 during a round"), 1u);
    const TableRecord record = TableRecord::Read(body.data());
    // The comparison with the mask itself asks for both bits, 0x100 and 0x001; a test for nonzero
    // would pass with one of them.
    EXPECT_EQ(record.start.dwStatus & 0x101, 0x101) << "cards are being played";
    EXPECT_EQ(record.start.n20, 0) << "the common part of the start record only";
    // Cards are gathered by their holder whatever state they are in, so the ones the seat has
    // already thrown are counted too, including those played for it while the client was away.
    std::set<int> mine;
    int others = 0;
    for (const CardEntry& e : record.play.entries) {
        if (e.nHolder == kChair) {
            mine.insert(e.nCardID);
        } else if (e.nState == CS_IN_HAND) {
            EXPECT_EQ(e.nCardID, -1) << "another chair's card in hand is hidden";
            ++others;
        }
    }
    EXPECT_EQ(mine, dealt) << "the seat's cards in hand and thrown are the ones it was dealt";
    // Without this, a record that listed no cards of the other chairs would pass the check for
    // hidden ids unnoticed.
    EXPECT_GT(others, 0);

    // The driver gets the new connection and rebuilds its view of the round from the record, since
    // it missed the pushes sent while the client was away.
    driver.Reattach(again, record);
    ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
    // The result's dealt hand must still be the one from the start record, which shows that losing
    // the connection did not change the seat's cards.
    EXPECT_EQ(DealtHand(driver.result, kChair), dealt);
    EXPECT_EQ(ScoreSum(driver.result), 0);
}

TEST_F(TableServerRound, MovesTheRulesRefuseAreAnsweredAndTheRoundStillFinishes)
{
    constexpr std::int32_t kRefused = 1010;
    // Another chair must be on turn. The manual clock stands still during the requests below, so
    // the turn cannot pass on between them.
    ASSERT_TRUE(driver.StepUntil([&] { return driver.playing && driver.current != kChair; })) << server.Dump();
    const int card = *driver.hand.begin();
    EXPECT_EQ(Ask(client, 221080, rawbodies::Throw(kUser, kChair, {card})), kRefused) << "out of turn";
    EXPECT_EQ(Ask(client, 223000, rawbodies::Pass(kUser, kChair)), kRefused) << "a pass out of turn";
    EXPECT_EQ(Ask(client, 201165, rawbodies::SeatHead(kUser, kChair)), kRefused) << "ready during a round";
    EXPECT_EQ(Ask(client, 229510, rawbodies::Relay(kUser, GM_CHOICE, Ints({2}))), kRefused) << "no choice is open";

    ASSERT_TRUE(driver.StepUntil([&] { return driver.OwnTurn(); })) << server.Dump();
    const int own = *driver.hand.begin();
    // Chair 3 is a valid chair, so this is left to the rules and refused with a reply. A chair out
    // of range, such as 7, counts as a malformed body and ends the connection.
    EXPECT_EQ(Ask(client, 221080, rawbodies::Throw(kUser, (kChair + 1) % 5, {own})), kRefused) << "another chair";
    int notHeld = 0;
    // Finds the lowest id not in the hand. A hand has at most 20 cards, so the search stops at 20
    // or before, well inside the range of valid ids; the refusal is therefore about holding the
    // card.
    while (driver.hand.count(notHeld) != 0) {
        ++notHeld;
    }
    EXPECT_EQ(Ask(client, 221080, rawbodies::Throw(kUser, kChair, {notHeld})), kRefused) << "a card not held";
    EXPECT_EQ(Ask(client, 221080, rawbodies::Throw(kUser, kChair, {own, own})), kRefused) << "a card twice";
    // Looks for a card whose order differs from the first one's, so that both cards are held and
    // valid and only their combination is wrong.
    const auto other = std::find_if(driver.hand.begin(), driver.hand.end(), [&](int id) {
        return CMrVtTable::GetCardOrder(id, 1, 0) != CMrVtTable::GetCardOrder(own, 1, 0);
    });
    // A hand whose cards are all of one order has no such pair, and the check is then left out.
    if (other != driver.hand.end()) {
        EXPECT_EQ(Ask(client, 221080, rawbodies::Throw(kUser, kChair, {own, *other})), kRefused) << "two orders";
    }
    // A lower bound, since the number of requests depends on the hand: seven are always made and
    // the eighth only when a second order was found.
    EXPECT_GE(server.Count("refused chair=2"), 6u) << server.Dump();
    EXPECT_EQ(server.Count("closed link="), 0u) << "refusals keep the connection";

    // The refused moves must have changed nothing: the driver, which was not told of them, plays
    // on from its own view of the hand and has to reach the result.
    ASSERT_TRUE(driver.StepUntil([&] { return driver.ended; })) << server.Dump();
    EXPECT_EQ(ScoreSum(driver.result), 0);
}

} // namespace
