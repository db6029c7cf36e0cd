/*
 * Checks how a byte stream is cut into frames and how the chunks in those frames are put back
 * together as messages and replies. Table cases are turned into wire frames by Frame, which then
 * go through the whole receive path of RoutingProbe, through the bare frame reader in Reader, or
 * straight into a ZekReplyAssembly. Reader and assembly state lasts from one feed to the next, so
 * the order of chunks decides the outcome. A reply is accepted only after its serial has been
 * armed, and a scan that meets a bad frame stops there, so an empty feed is used to go on with
 * what is still buffered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "net/CZekSocket.h"
#include "net/ZekBytes.h"
#include "net/ZekFrame.h"
#include "net/ZekFrameReader.h"
#include "net/ZekMessageAssembly.h"
#include "net/ZekReplyAssembly.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// One chunk as the tables write it: {1, 2, true, "b"} is chunk 2 of serial 1 and the last of its
// message. Chunk numbers start at 1.
struct Chunk {
    std::int32_t serial;
    std::int32_t number;
    bool last;
    std::string piece;
};

// Builds the wire form: a 4-byte length word N, the header, a piece length L at offset 56 and the
// piece from offset 60. N does not count its own four bytes, so a 3-byte piece gives L = 3, N = 59
// and 63 bytes in total.
Bytes Frame(std::int32_t kind, const Chunk& c, bool crc = true)
{
    ZekChunkHeader h;
    h.kind = kind;
    h.messageSerial = c.serial;
    h.chunkNumber = c.number;
    h.lastChunk = c.last ? 1 : 0;
    CZekBuffer frame;
    // EXPECT is needed here because the ASSERT macros return without a value and so cannot be used
    // in a function that returns Bytes.
    EXPECT_TRUE(ZekBuildFrame(frame, h, reinterpret_cast<const std::uint8_t*>(c.piece.data()),
                              static_cast<std::int32_t>(c.piece.size()), crc));
    return Bytes(frame.Data(), frame.Data() + frame.Length());
}

// The pieces of an assembly buffer, joined, after its envelope.
std::string Joined(const CZekBuffer& assembly)
{
    CZekBuffer sequence;
    // The buffer must hold at least the envelope, or the length subtraction has no valid result.
    // JoinChunks gets only the chunk sequence behind it.
    sequence.Append(assembly.Data() + kZekEnvelopeBytes, assembly.Length() - kZekEnvelopeBytes);
    CZekBuffer joined;
    // A join that yields nothing becomes an empty string, so it fails a comparison with an
    // expected text instead of stopping the test.
    if (JoinChunks(sequence, joined, kZekMaxChunkBytes) == 0) {
        return std::string();
    }
    return std::string(reinterpret_cast<const char*>(joined.Data()), joined.Length());
}

// The socket's own receive path (frame checks, chunk routing, both assemblies) on a peer of its
// own, without a connection: what it hands to OnMessage and OnReply is kept, its pieces joined.
class RoutingProbe : public CZekSocket {
public:
    RoutingProbe() : CZekSocket(nullptr, 0, 0, 0, 0, kZekMaxChunkBytes) {}

    // Adds bytes to the peer's accumulator and frames them as a read does.
    int Feed(const Bytes& bytes)
    {
        // Bytes are appended to whatever an earlier call left behind, so a frame may arrive over
        // several calls and a call with no bytes just scans the rest again.
        peer.reader.Accumulator().Append(bytes.data(), bytes.size());
        return FramePeer(peer);
    }
    void AwaitReply(std::int32_t serial) { ArmReply(serial, peer); }

    // Lives as long as the probe, so a half-built message and unread bytes carry over between
    // calls to Feed. A test that needs a clean start makes a new probe.
    ZekPeer peer;
    std::vector<std::string> messages;
    std::vector<std::string> replies;

protected:
    void OnMessage(const CZekBuffer& assembly, ZekPeer&) override { messages.push_back(Joined(assembly)); }
    void OnReply(const CZekBuffer& assembly, ZekPeer&) override { replies.push_back(Joined(assembly)); }
};

// Message chunks must arrive as 1, 2, 3 and so on under one serial. Anything else drops the
// message being built, and the assembly then waits for a chunk 1.
TEST(ZekMessageAssembly, DeliversInOrderMessagesAndDropsBrokenOnes)
{
    struct Case {
        const char* name;
        std::vector<Chunk> chunks;
        std::vector<std::string> delivered;
    };
    // In the case with chunk 1 twice, the repeat drops serial 1, so its chunk 2 finds the assembly
    // idle and is dropped as well: nothing is delivered. The case after it sends the same three
    // chunks and then serial 2, which comes through as "cd".
    const Case cases[] = {
        {"one chunk", {{1, 1, true, "a"}}, {"a"}},
        {"three chunks", {{1, 1, false, "a"}, {1, 2, false, "b"}, {1, 3, true, "c"}}, {"abc"}},
        {"chunk 2 while idle", {{1, 2, true, "b"}, {2, 1, true, "x"}}, {"x"}},
        {"chunk 1 twice loses the message", {{1, 1, false, "a"}, {1, 1, false, "a"}, {1, 2, true, "b"}}, {}},
        {"a clean start after the loss",
         {{1, 1, false, "a"}, {1, 1, false, "a"}, {1, 2, true, "b"}, {2, 1, false, "c"}, {2, 2, true, "d"}},
         {"cd"}},
        {"a gap loses the message", {{1, 1, false, "a"}, {1, 3, true, "c"}, {2, 1, true, "z"}}, {"z"}},
        {"a foreign chunk loses the message", {{1, 1, false, "a"}, {2, 2, false, "q"}, {1, 2, true, "b"}}, {}},
        // The sender started its next message: that one is kept, the unfinished one dropped.
        {"chunk 1 of the next message starts it", {{1, 1, false, "a"}, {2, 1, false, "x"}, {2, 2, true, "y"}}, {"xy"}},
        {"back to back", {{1, 1, true, "a"}, {2, 1, true, "b"}}, {"a", "b"}},
    };
    for (const Case& c : cases) {
        RoutingProbe probe;
        for (const Chunk& chunk : c.chunks) {
            // The result is not checked, because several cases break the order on purpose; what
            // counts is the list of delivered messages.
            probe.Feed(Frame(kZekChunkMessage, chunk));
        }
        EXPECT_EQ(probe.messages, c.delivered) << c.name;
    }
}

// A chunk paired with the step that Take must return for it.
struct ReplyStep {
    Chunk chunk;
    ZekReplyAssembly::Step step;
};

// Unlike messages, a repeated reply chunk is ignored and does no harm. A lower serial than the
// armed one is an old reply and is ignored too, while a higher serial or a gap is a protocol error
// that disarms the assembly.
TEST(ZekReplyAssembly, TakesOnlyTheArmedReplyInOrder)
{
    using Step = ZekReplyAssembly::Step;
    struct Case {
        const char* name;
        std::int32_t armed;
        std::vector<ReplyStep> steps;
        std::string reply; // what the last Complete handed out
        // Zero means disarmed. Completing a reply leaves its serial armed, so the cases that
        // complete expect 3 here.
        std::int32_t armedAfter;
    };
    const Case cases[] = {
        {"nothing armed", 0, {{{1, 1, true, "r"}, Step::ProtocolError}}, "", 0},
        {"one chunk", 3, {{{3, 1, true, "r"}, Step::Complete}}, "r", 3},
        {"two chunks", 3, {{{3, 1, false, "r"}, Step::Taken}, {{3, 2, true, "s"}, Step::Complete}}, "rs", 3},
        {"late reply to an earlier request", 3, {{{2, 1, true, "old"}, Step::Ignored}}, "", 3},
        {"later serial disarms", 3, {{{4, 1, true, "r"}, Step::ProtocolError}}, "", 0},
        {"repeat ignored",
         3,
         {{{3, 1, false, "r"}, Step::Taken}, {{3, 1, false, "r"}, Step::Ignored}, {{3, 2, true, "s"}, Step::Complete}},
         "rs",
         3},
        {"gap disarms", 3, {{{3, 1, false, "r"}, Step::Taken}, {{3, 3, true, "t"}, Step::ProtocolError}}, "", 0},
    };
    for (const Case& c : cases) {
        ZekReplyAssembly reply;
        reply.Arm(c.armed);
        std::string got;
        for (const ReplyStep& s : c.steps) {
            const Bytes frame = Frame(kZekChunkReply, s.chunk);
            // The header starts behind the 4-byte length word.
            const ZekChunkHeader h = ZekChunkHeader::Read(frame.data() + 4);
            CZekBuffer completed;
            // The assembly decides on the header alone and leaves copying the piece to the
            // callback, whose false return would count as a protocol error.
            const Step step = reply.Take(
                h, [&](CZekBuffer& b) { return ZekAppendChunk(b, frame.data(), h, 5, 1); }, completed);
            EXPECT_EQ(step, s.step) << c.name << ", chunk " << s.chunk.number;
            if (step == Step::Complete) {
                got = Joined(completed);
            }
        }
        EXPECT_EQ(got, c.reply) << c.name;
        // Starts at -1, so that a GetArmed that wrote nothing could not pass for the disarmed
        // value 0.
        std::int32_t serial = -1;
        std::int32_t last = -1;
        reply.GetArmed(serial, last);
        EXPECT_EQ(serial, c.armedAfter) << c.name;
    }
}

TEST(ZekReplyAssembly, ReArmingDropsAHalfBuiltReply)
{
    ZekReplyAssembly reply;
    reply.Arm(1);
    const Bytes first = Frame(kZekChunkReply, {1, 1, false, "old"});
    const ZekChunkHeader h1 = ZekChunkHeader::Read(first.data() + 4);
    CZekBuffer completed;
    // The returned callback holds the frame by reference and the header by value, so the frame
    // must outlive it. The named frames below do; a temporary would be gone before Take runs.
    auto append = [](const Bytes& frame, const ZekChunkHeader& h) {
        return [&frame, h](CZekBuffer& b) { return ZekAppendChunk(b, frame.data(), h, 5, 1); };
    };
    ASSERT_EQ(reply.Take(h1, append(first, h1), completed), ZekReplyAssembly::Step::Taken);
    // Arming serial 2 throws away the "old" piece. Without that, the final text would not be just
    // "new".
    reply.Arm(2);
    const Bytes late = Frame(kZekChunkReply, {1, 2, true, "tail"});
    const ZekChunkHeader h2 = ZekChunkHeader::Read(late.data() + 4);
    // Chunk 2 would have been the right next chunk for serial 1, but that serial is now below the
    // armed one, so the chunk is ignored and serial 2 stays armed.
    EXPECT_EQ(reply.Take(h2, append(late, h2), completed), ZekReplyAssembly::Step::Ignored);
    const Bytes answer = Frame(kZekChunkReply, {2, 1, true, "new"});
    const ZekChunkHeader h3 = ZekChunkHeader::Read(answer.data() + 4);
    ASSERT_EQ(reply.Take(h3, append(answer, h3), completed), ZekReplyAssembly::Step::Complete);
    EXPECT_EQ(Joined(completed), "new");
    EXPECT_EQ(LoadLe32(completed.Data() + 4), 2u) << "the envelope carries the reply's serial";
}

// If the piece cannot be stored, the reply can no longer be whole, so Take reports an error and
// disarms even though the chunk's serial and number were right.
TEST(ZekReplyAssembly, AFailedAppendDisarms)
{
    ZekReplyAssembly reply;
    reply.Arm(1);
    const Bytes frame = Frame(kZekChunkReply, {1, 1, false, "r"});
    const ZekChunkHeader h = ZekChunkHeader::Read(frame.data() + 4);
    CZekBuffer completed;
    EXPECT_EQ(reply.Take(
                  h, [](CZekBuffer&) { return false; }, completed),
              ZekReplyAssembly::Step::ProtocolError);
    std::int32_t serial = -1;
    std::int32_t last = -1;
    reply.GetArmed(serial, last);
    EXPECT_EQ(serial, 0);
}

// The frame reader against a socket that records what it was handed.
struct Reader {
    ZekFrameReader reader;
    std::vector<std::string> pieces;
    bool refuseChunks = false;
    int validated = 0;

    ZekFrameReader::Result Feed(const Bytes& bytes)
    {
        reader.Accumulator().Append(bytes.data(), bytes.size());
        // The first callback judges the frame and the second takes its piece. A frame the first
        // one refuses never reaches the second, which may therefore read L at offset 56 without
        // checking the size itself.
        return reader.Scan(
            kZekMaxChunkBytes,
            [&](std::uint8_t* frame, std::int32_t n) {
                ++validated;
                // The count n leaves out the length word, while the validator gets the whole
                // frame, hence the extra 4.
                return ZekValidateFrame(frame, static_cast<std::size_t>(n) + 4, kZekMaxChunkBytes);
            },
            [&](std::uint8_t* frame, std::int32_t n) {
                const std::int32_t l = LoadLe32Signed(frame + 56);
                EXPECT_EQ(l, n - 56);
                pieces.emplace_back(reinterpret_cast<const char*>(frame + 60), static_cast<std::size_t>(l));
                // The piece is recorded before the refusal is returned, so a refused frame still
                // shows up in the list.
                return !refuseChunks;
            });
    }
};

// Joins the parts in the given order into one stream, so that several frames, or a frame and stray
// bytes, can arrive in a single feed.
Bytes Cat(std::initializer_list<Bytes> parts)
{
    Bytes out;
    for (const Bytes& p : parts) {
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

// A bare length word, for values of N that do not belong to a proper frame.
Bytes Word(std::int32_t v)
{
    Bytes b(4);
    StoreLe32(b.data(), v);
    return b;
}

TEST(ZekFrameReader, TakesFramesAsTheyComeInWhateverSlices)
{
    // The frames take 63, 4060 and 65 bytes, 4188 together. The last one carries no CRC, so both
    // kinds are covered.
    const Bytes stream = Cat({Frame(1, {1, 1, true, "one"}), Frame(1, {2, 1, true, std::string(4000, 'x')}),
                              Frame(1, {3, 1, true, "three"}, false)});
    // The sizes 1 and 3 split the length word, 4 ends right after it and 5 just beyond. With 60
    // the first slice ends where the piece begins, 1000 cuts the long piece several times, and
    // 100000 delivers everything at once.
    for (std::size_t slice : {1u, 3u, 4u, 5u, 60u, 1000u, 100000u}) {
        Reader r;
        for (std::size_t at = 0; at < stream.size(); at += slice) {
            const std::size_t n = std::min(slice, stream.size() - at);
            // An unfinished frame is no error: the reader returns Ok and waits for more bytes.
            ASSERT_EQ(r.Feed(Bytes(stream.begin() + at, stream.begin() + at + n)), ZekFrameReader::Result::Ok);
        }
        ASSERT_EQ(r.pieces.size(), 3u) << "slice " << slice;
        EXPECT_EQ(r.pieces[0], "one");
        EXPECT_EQ(r.pieces[1].size(), 4000u);
        EXPECT_EQ(r.pieces[2], "three");
        EXPECT_EQ(r.reader.Accumulator().Length(), 0u);
    }
}

TEST(ZekFrameReader, ABadFrameIsRemovedAndTheNextOneTaken)
{
    Bytes corrupt = Frame(1, {1, 1, true, "bad"});
    // The last byte belongs to the piece, so the length word stays right and the reader can still
    // find where the next frame begins. Only the CRC check fails.
    corrupt.back() ^= 1;
    Reader r;
    EXPECT_EQ(r.Feed(Cat({corrupt, Frame(1, {2, 1, true, "good"})})), ZekFrameReader::Result::ProtocolError);
    EXPECT_TRUE(r.pieces.empty());
    // The good frame was left in the accumulator when the pass ended, and a feed without new bytes
    // is enough to take it.
    EXPECT_EQ(r.Feed({}), ZekFrameReader::Result::Ok);
    EXPECT_EQ(r.pieces, std::vector<std::string>{"good"});

    Reader refusing;
    refusing.refuseChunks = true;
    EXPECT_EQ(refusing.Feed(Cat({Frame(1, {1, 1, true, "a"}), Frame(1, {2, 1, true, "b"})})),
              ZekFrameReader::Result::ProtocolError);
    EXPECT_EQ(refusing.pieces.size(), 1u) << "the pass ends at the refused frame";
}

TEST(ZekFrameReader, AnImpossibleLengthEndsTheStreamOnce)
{
    struct Case {
        const char* name;
        std::int32_t n;
    };
    // The largest piece used above, 4000 bytes, gives N = 4056, so 4057 is the first value too
    // many. A bad N leaves no way to tell where the next frame starts, which is why the stream
    // ends here instead of losing one frame.
    const Case cases[] = {
        {"zero", 0}, {"negative", -5}, {"most negative", INT32_MIN}, {"above the limit", 4057}, {"huge", 0x7FFFFFFF}};
    for (const Case& c : cases) {
        Reader r;
        EXPECT_EQ(r.Feed(Cat({Frame(1, {1, 1, true, "before"}), Word(c.n), Bytes(100, 7)})),
                  ZekFrameReader::Result::StreamEnded)
            << c.name;
        EXPECT_EQ(r.pieces, std::vector<std::string>{"before"}) << c.name;
        EXPECT_EQ(r.reader.Accumulator().Length(), 0u) << c.name;
        // What follows cannot be framed any more: dropped without further errors or growth.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(r.Feed(Frame(1, {2, 1, true, "after"})), ZekFrameReader::Result::Ok) << c.name;
        }
        EXPECT_EQ(r.pieces.size(), 1u) << c.name;
        EXPECT_EQ(r.reader.Accumulator().Length(), 0u) << c.name;
        // Reset lifts the ended state, so the same reader can serve a new connection.
        r.reader.Reset();
        EXPECT_EQ(r.Feed(Frame(1, {3, 1, true, "new connection"})), ZekFrameReader::Result::Ok) << c.name;
        EXPECT_EQ(r.pieces.size(), 2u) << c.name;
    }
}

TEST(ZekFrameReader, ShortFramesAreRefusedOneByOne)
{
    // N = 56 is a whole frame without its L word's room for a piece: removed with an error.
    Bytes shortFrame = Cat({Word(56), Bytes(56, 0)});
    Reader r;
    // Here N is small but possible, so the reader can step over the 60 bytes and the stream goes
    // on, unlike after an impossible length.
    EXPECT_EQ(r.Feed(Cat({shortFrame, Frame(1, {1, 1, true, "ok"})})), ZekFrameReader::Result::ProtocolError);
    EXPECT_EQ(r.Feed({}), ZekFrameReader::Result::Ok);
    EXPECT_EQ(r.pieces, std::vector<std::string>{"ok"});
}

// Every single bit flip of a short stream of message and reply chunks goes through the socket's
// receive path. The CRC covers every bit but those of its own flag and field, so a flip either
// leaves a frame whole (the flag word: checked or not, the CRC still matches) or has it dropped:
// nothing delivered is ever anything but what was sent. The sanitizers watch the reads.
TEST(ZekFrameReader, BitFlipSweepThroughTheReceivePath)
{
    // The reply sits between the two message chunks, which also shows that message and reply
    // assembly do not disturb each other.
    const std::vector<Bytes> frames = {Frame(kZekChunkMessage, {1, 1, false, "first half"}),
                                       Frame(kZekChunkReply, {1, 1, true, "reply"}),
                                       Frame(kZekChunkMessage, {1, 2, true, "second half"})};
    const Bytes stream = Cat({frames[0], frames[1], frames[2]});
    const std::vector<std::string> message = {"first halfsecond half"};
    const std::vector<std::string> reply = {"reply"};
    auto run = [](const Bytes& bytes, RoutingProbe& probe) {
        probe.AwaitReply(1);
        probe.Feed(bytes);
        // A protocol error ends a pass; the frames behind it are taken by the next.
        for (int pass = 0; pass < 4 && probe.peer.reader.Accumulator().Length() > 0; ++pass) {
            probe.Feed({});
        }
    };
    RoutingProbe clean;
    run(stream, clean);
    // Without a flip both texts must arrive, or the sweep below would prove nothing about what a
    // flip does.
    ASSERT_EQ(clean.messages, message);
    ASSERT_EQ(clean.replies, reply);

    std::vector<std::size_t> flagWords;
    // The step adds the size of frame i before i moves on. The frames are 70, 65 and 71 bytes
    // long, so they start at 0, 70 and 135.
    for (std::size_t at = 0, i = 0; i < frames.size(); at += frames[i].size(), ++i) {
        flagWords.push_back(at + kZekFrameCrcFlagOffset);
    }
    for (std::size_t bit = 0; bit < stream.size() * 8; ++bit) {
        Bytes flipped = stream;
        // Bit 13, for example, is bit 5 of byte 1, so the mask is 0x20.
        flipped[bit / 8] ^= static_cast<std::uint8_t>(1u << (bit % 8));
        RoutingProbe probe;
        run(flipped, probe);
        // None is allowed as well as one, since a flip may cost the message or the reply but must
        // not duplicate it.
        EXPECT_LE(probe.messages.size(), 1u) << "bit " << bit;
        EXPECT_LE(probe.replies.size(), 1u) << "bit " << bit;
        for (const std::string& m : probe.messages) {
            ASSERT_EQ(m, message[0]) << "bit " << bit << " delivered a changed message";
        }
        for (const std::string& r : probe.replies) {
            ASSERT_EQ(r, reply[0]) << "bit " << bit << " delivered a changed reply";
        }
        const bool inFlagWord = std::any_of(flagWords.begin(), flagWords.end(),
                                            [&](std::size_t at) { return bit / 8 >= at && bit / 8 < at + 4; });
        if (inFlagWord) {
            EXPECT_EQ(probe.messages, message) << "bit " << bit << " of a CRC flag lost a whole frame";
            EXPECT_EQ(probe.replies, reply) << "bit " << bit << " of a CRC flag lost a whole frame";
        }
        // Whatever is left waiting can be no more than what was fed in.
        EXPECT_LE(probe.peer.reader.Accumulator().Length(), flipped.size()) << "bit " << bit;
    }
}

} // namespace
