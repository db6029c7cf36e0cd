#include "platform/image/MngDecode.h"

#include "platform/ByteOrder.h"

// libmng's header reads jpeglib.h, which needs FILE declared before it.
#include <libmng.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/image/SessionScope.h"

namespace platform::image {

namespace {

constexpr std::uint8_t kSignature[8] = {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
constexpr std::uint32_t kMaxChunkLength = 0x7FFFFFFF;
constexpr std::uint64_t kMaxLoopIterations = 65535;
// libmng's own buffers besides its images: rows, zlib's window, colour tables.
constexpr std::uint64_t kLibraryHeadroom = 16ull * 1024 * 1024;
// An interframe delay that no FRAM chunk changes is one tick.
constexpr std::uint32_t kDefaultDelayTicks = 1;

// What the walk over the chunks found, and the stream libmng is given.
struct MngLayout {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t ticksPerSecond = 0;
    std::uint32_t finalDelayTicks = kDefaultDelayTicks;
    std::vector<std::uint8_t> stream; // the file without its TERM chunk, up to its MEND
};

std::string ChunkName(const std::uint8_t* name)
{
    return std::string(reinterpret_cast<const char*>(name), 4);
}

bool IsChunkName(const std::uint8_t* name)
{
    return std::all_of(name, name + 4, [](std::uint8_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}

// The open loops of the stream: each one's nesting level and how often its body runs in all.
struct LoopCounter {
    struct Open {
        std::uint8_t level;
        std::uint64_t runs;
    };
    std::vector<Open> open;
    std::uint64_t total = 0;

    // A LOOP chunk: its body runs its own count times for each run of the loop around it.
    bool Enter(const std::uint8_t* d, std::uint32_t n)
    {
        std::uint64_t count = LoadBe32(d + 1);
        // With a termination condition other than "deterministic" the loop may run up to its maximum.
        if (n >= 14 && d[5] != 0) {
            count = std::max<std::uint64_t>(count, LoadBe32(d + 10));
        }
        const std::uint64_t outer = open.empty() ? 1 : open.back().runs;
        const std::uint64_t runs = std::min(outer * count, kMaxLoopIterations + 1);
        open.push_back({d[0], runs});
        total += runs;
        return total <= kMaxLoopIterations;
    }

    // An ENDL chunk closes the innermost open loop of its level and those inside it.
    void Leave(std::uint8_t level)
    {
        while (!open.empty()) {
            const std::uint8_t closed = open.back().level;
            open.pop_back();
            if (closed <= level) {
                return;
            }
        }
    }
};

// The interframe delay a FRAM chunk sets, if it sets one.
void TakeFrameDelay(const std::uint8_t* d, std::uint32_t n, std::uint32_t* ticks)
{
    const std::uint8_t* end = d + n;
    const std::uint8_t* separator = n > 1 ? std::find(d + 1, end, 0) : end;
    if (separator == end || end - separator < 9 || separator[1] == 0) {
        return;
    }
    *ticks = LoadBe32(separator + 5);
}

// Walks every chunk without decoding any.
bool ScanMng(const std::uint8_t* d, std::size_t n, std::uint64_t maxBytes, MngLayout* layout, std::string* error)
{
    if (n < 8 || std::memcmp(d, kSignature, 8) != 0) {
        return Fail(error, "not an MNG file");
    }
    layout->stream.assign(d, d + 8);
    std::size_t at = 8;
    LoopCounter loops;
    bool ended = false;
    while (at < n && !ended) {
        if (n - at < 12) {
            return Fail(error, "the MNG ends inside a chunk");
        }
        const std::uint32_t length = LoadBe32(d + at);
        const std::uint8_t* name = d + at + 4;
        if (!IsChunkName(name)) {
            return Fail(error, "the MNG has no chunk name at byte " + std::to_string(at + 4));
        }
        if (length > kMaxChunkLength || length > n - at - 12) {
            return Fail(error, "the MNG's " + ChunkName(name) + " chunk of " + std::to_string(length) +
                                   " bytes runs past the end of the file");
        }
        const std::uint8_t* body = name + 4;
        const bool first = at == 8;
        if (first != (ChunkName(name) == "MHDR")) {
            return Fail(error, "the MNG does not start with its header chunk");
        }
        if (first) {
            if (length != 28) {
                return Fail(error, "the MNG's header chunk is not 28 bytes long");
            }
            layout->width = LoadBe32(body);
            layout->height = LoadBe32(body + 4);
            layout->ticksPerSecond = LoadBe32(body + 8);
            if (!CheckSize(layout->width, layout->height, 1, 4, maxBytes, error)) {
                return false;
            }
        }
        const std::string kind = ChunkName(name);
        if (kind == "LOOP") {
            if (length < 5) {
                return Fail(error, "the MNG's LOOP chunk is too short");
            }
            if (!loops.Enter(body, length)) {
                return Fail(error, "the MNG's loops run more than " + std::to_string(kMaxLoopIterations) + " times");
            }
        } else if (kind == "ENDL" && length >= 1) {
            loops.Leave(body[0]);
        } else if (kind == "FRAM") {
            TakeFrameDelay(body, length, &layout->finalDelayTicks);
        } else if (kind == "MEND") {
            ended = true;
        }
        // A TERM chunk would have libmng play the stream for ever: without it, it plays once.
        if (kind != "TERM") {
            layout->stream.insert(layout->stream.end(), d + at, d + at + 12 + length);
        }
        at += 12 + std::size_t{length};
    }
    return true;
}

// One decode: the bytes libmng reads, its memory, the canvas it draws on and the time left.
struct Session {
    explicit Session(std::chrono::milliseconds budget) : budget(budget) {}
    // libmng loses blocks on some of its error paths: whatever it still holds when its handle is
    // gone is freed here.
    ~Session()
    {
        for (const auto& [block, size] : blocks) {
            std::free(block);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    ByteSource bytes;
    WorkBudget budget;
    std::uint64_t memoryLimit = 0;
    std::uint64_t memoryUsed = 0;
    std::unordered_map<void*, std::uint64_t> blocks; // every block libmng holds, with its size
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> canvas;
    bool drawn = false; // something was drawn since the last frame was taken
    std::uint32_t clockMs = 0;
    std::uint32_t timerMs = 0;
    bool outOfMemory = false;
    bool outOfTime = false;
    std::string complaint;

    bool Spent()
    {
        outOfTime = outOfTime || budget.Spent();
        return outOfTime;
    }
};

// libmng's allocator takes no handle: the decode running on this thread is found through its scope.
using MngScope = SessionScope<Session>;

mng_ptr MNG_DECL Allocate(mng_size_t size)
{
    Session* session = MngScope::Current();
    if (session == nullptr || session->Spent()) {
        return nullptr;
    }
    if (size > session->memoryLimit - session->memoryUsed) {
        session->outOfMemory = true;
        return nullptr;
    }
    void* block = std::calloc(1, size == 0 ? 1 : size); // libmng wants its blocks zeroed
    if (block == nullptr) {
        session->outOfMemory = true;
        return nullptr;
    }
    session->blocks.emplace(block, size);
    session->memoryUsed += size;
    return block;
}

void MNG_DECL Free(mng_ptr pointer, mng_size_t)
{
    Session* session = MngScope::Current();
    if (pointer == nullptr || session == nullptr) {
        return;
    }
    // A block that is not the session's is left alone rather than freed twice.
    const auto found = session->blocks.find(pointer);
    if (found == session->blocks.end()) {
        return;
    }
    session->memoryUsed -= found->second;
    session->blocks.erase(found);
    std::free(pointer);
}

Session* Of(mng_handle handle)
{
    return static_cast<Session*>(mng_get_userdata(handle));
}

mng_bool MNG_DECL OpenStream(mng_handle)
{
    return MNG_TRUE;
}

mng_bool MNG_DECL CloseStream(mng_handle)
{
    return MNG_TRUE;
}

mng_bool MNG_DECL ReadData(mng_handle handle, mng_ptr out, mng_uint32 count, mng_uint32p read)
{
    Session* session = Of(handle);
    *read = 0;
    if (session->Spent()) {
        return MNG_FALSE;
    }
    *read = static_cast<mng_uint32>(session->bytes.Read(out, count));
    return MNG_TRUE;
}

mng_bool MNG_DECL ProcessHeader(mng_handle handle, mng_uint32 width, mng_uint32 height)
{
    Session* session = Of(handle);
    // The header was checked before: libmng must see the same size.
    if (width != session->width || height != session->height) {
        session->complaint = "its frame size changed while it was read";
        return MNG_FALSE;
    }
    if (mng_set_canvasstyle(handle, MNG_CANVAS_BGRA8) != MNG_NOERROR) {
        return MNG_FALSE;
    }
    session->canvas.assign(std::size_t{width} * height * 4, 0);
    return MNG_TRUE;
}

mng_ptr MNG_DECL CanvasLine(mng_handle handle, mng_uint32 line)
{
    Session* session = Of(handle);
    if (line >= session->height || session->canvas.empty() || session->Spent()) {
        return nullptr;
    }
    return session->canvas.data() + std::size_t{line} * session->width * 4;
}

mng_bool MNG_DECL Refresh(mng_handle handle, mng_uint32, mng_uint32, mng_uint32, mng_uint32)
{
    Session* session = Of(handle);
    session->drawn = true;
    return session->Spent() ? MNG_FALSE : MNG_TRUE;
}

// The animation's clock moves only by the delays it asks for, so it plays as fast as it decodes.
mng_uint32 MNG_DECL TickCount(mng_handle handle)
{
    return Of(handle)->clockMs;
}

mng_bool MNG_DECL SetTimer(mng_handle handle, mng_uint32 ms)
{
    Session* session = Of(handle);
    session->timerMs = ms;
    return session->Spent() ? MNG_FALSE : MNG_TRUE;
}

mng_bool MNG_DECL OnError(mng_handle handle, mng_int32 code, mng_int8 severity, mng_chunkid chunk, mng_uint32,
                          mng_int32, mng_int32, mng_pchar text)
{
    // Warnings (severity 1) do not stop the stream.
    if (severity <= 1) {
        return MNG_TRUE;
    }
    Session* session = Of(handle);
    if (session->complaint.empty()) {
        const std::uint8_t name[4] = {static_cast<std::uint8_t>(chunk >> 24), static_cast<std::uint8_t>(chunk >> 16),
                                      static_cast<std::uint8_t>(chunk >> 8), static_cast<std::uint8_t>(chunk)};
        session->complaint = "libmng error " + std::to_string(code) +
                             (IsChunkName(name) ? " in its " + ChunkName(name) + " chunk" : std::string()) +
                             (text != nullptr ? std::string(": ") + text : std::string());
    }
    return MNG_FALSE;
}

struct HandleCleanup {
    void operator()(mng_handle handle) const { mng_cleanup(&handle); }
};
using HandlePtr = std::unique_ptr<std::remove_pointer_t<mng_handle>, HandleCleanup>;

bool SetCallbacks(mng_handle h)
{
    const mng_retcode codes[] = {
        mng_setcb_openstream(h, OpenStream),    mng_setcb_closestream(h, CloseStream),
        mng_setcb_readdata(h, ReadData),        mng_setcb_processheader(h, ProcessHeader),
        mng_setcb_getcanvasline(h, CanvasLine), mng_setcb_refresh(h, Refresh),
        mng_setcb_gettickcount(h, TickCount),   mng_setcb_settimer(h, SetTimer),
        mng_setcb_errorproc(h, OnError),        mng_set_suspensionmode(h, MNG_FALSE),
    };
    return std::all_of(std::begin(codes), std::end(codes), [](mng_retcode code) { return code == MNG_NOERROR; });
}

bool LibraryFail(const Session& session, mng_retcode code, std::uint64_t maxBytes, std::string* error)
{
    if (session.outOfTime) {
        return Fail(error, "cannot decode the MNG: it " + session.budget.Why());
    }
    if (session.outOfMemory) {
        return Fail(error, "cannot decode the MNG: libmng needs more than " +
                               std::to_string(maxBytes + kLibraryHeadroom) + " bytes for it");
    }
    if (!session.complaint.empty()) {
        return Fail(error, "cannot decode the MNG: " + session.complaint);
    }
    return Fail(error, "cannot decode the MNG: libmng error " + std::to_string(code));
}

// The frames so far and what the last wait asked for.
struct FrameList {
    DecodedImage* out;
    std::uint64_t count = 0;
    std::uint32_t lastWaitMs = 0;
};

std::uint32_t SaturatingAdd(std::uint32_t a, std::uint32_t b)
{
    return b > std::numeric_limits<std::uint32_t>::max() - a ? std::numeric_limits<std::uint32_t>::max() : a + b;
}

// At a wait the canvas shows a frame for the wait's time: a new frame when something was drawn,
// else the last one shows longer.
bool TakeFrame(Session& session, FrameList& frames, std::uint64_t maxBytes, std::string* error)
{
    if (session.drawn || frames.count == 0) {
        if (!CheckSize(session.width, session.height, frames.count + 1, 4, maxBytes, error)) {
            return false;
        }
        frames.out->pixels.insert(frames.out->pixels.end(), session.canvas.begin(), session.canvas.end());
        frames.out->delaysMs.push_back(session.timerMs);
        ++frames.count;
    } else {
        frames.out->delaysMs.back() = SaturatingAdd(frames.out->delaysMs.back(), session.timerMs);
    }
    frames.lastWaitMs = session.timerMs;
    session.drawn = false;
    return true;
}

std::uint32_t TicksToMs(std::uint32_t ticks, std::uint32_t ticksPerSecond)
{
    if (ticksPerSecond == 0) {
        return 0;
    }
    const std::uint64_t ms = std::uint64_t{ticks} * 1000 / ticksPerSecond;
    return static_cast<std::uint32_t>(std::min<std::uint64_t>(ms, std::numeric_limits<std::uint32_t>::max()));
}

bool Play(mng_handle handle, Session& session, const MngLayout& layout, std::uint64_t maxBytes, DecodedImage* out,
          std::string* error)
{
    FrameList frames{out};
    mng_retcode code = mng_readdisplay(handle);
    while (code == MNG_NEEDTIMERWAIT) {
        if (!TakeFrame(session, frames, maxBytes, error)) {
            return false;
        }
        if (session.Spent()) {
            return LibraryFail(session, code, maxBytes, error);
        }
        session.clockMs = SaturatingAdd(session.clockMs, session.timerMs);
        code = mng_display_resume(handle);
    }
    if (code != MNG_NOERROR) {
        return LibraryFail(session, code, maxBytes, error);
    }
    const std::uint32_t finalMs = TicksToMs(layout.finalDelayTicks, layout.ticksPerSecond);
    if (session.drawn) {
        session.timerMs = finalMs;
        if (!TakeFrame(session, frames, maxBytes, error)) {
            return false;
        }
    } else if (frames.count != 0) {
        // The last wait is libmng's end of the stream, not a delay of the file's.
        out->delaysMs.back() = SaturatingAdd(out->delaysMs.back() - frames.lastWaitMs, finalMs);
    }
    if (frames.count == 0) {
        return Fail(error, "the MNG shows no picture");
    }
    out->width = static_cast<int>(session.width);
    out->height = static_cast<int>(session.height);
    out->frameCount = static_cast<int>(frames.count);
    if (frames.count == 1) {
        out->delaysMs.clear();
    }
    out->hasAlpha = AnyTranslucent(out->pixels);
    return true;
}

} // namespace

bool DecodeMng(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
               std::uint64_t maxBytes, std::chrono::milliseconds budget)
{
    MngLayout layout;
    if (!ScanMng(data, length, maxBytes, &layout, error)) {
        return false;
    }
    Session session(budget);
    session.bytes = ByteSource{layout.stream.data(), layout.stream.size(), 0};
    session.memoryLimit = maxBytes + kLibraryHeadroom;
    session.width = layout.width;
    session.height = layout.height;
    const MngScope scope(&session);
    HandlePtr handle(mng_initialize(&session, Allocate, Free, MNG_NULL));
    if (!handle || !SetCallbacks(handle.get())) {
        return session.outOfTime ? LibraryFail(session, MNG_NOERROR, maxBytes, error)
                                 : Fail(error, "cannot start the MNG decoder");
    }
    return Play(handle.get(), session, layout, maxBytes, out, error);
}

} // namespace platform::image
