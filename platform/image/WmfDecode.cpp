#include "platform/image/WmfDecode.h"

#include <libwmf/api.h>
#include <libwmf/font.h>
#include <libwmf/gd.h>
#include <libwmf/ipa.h>

#include "platform/ByteOrder.h"
// The image type of libwmf's own copy of gd, whose header comes with libwmf.
#include <gd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/image/SessionScope.h"

namespace platform::image {

namespace {

constexpr std::uint32_t kPlaceableKey = 0x9AC6CDD7;
constexpr std::size_t kPlaceableBytes = 22;
constexpr std::size_t kHeaderBytes = 18;
constexpr std::uint16_t kEndRecord = 0x0000;
// libwmf's own buffers besides the picture: records, objects, colour tables, fonts.
constexpr std::uint64_t kLibraryHeadroom = 16ull * 1024 * 1024;
constexpr double kDotsPerInch = 96.0;

std::string RecordName(std::size_t index)
{
    return "the WMF's record " + std::to_string(index);
}

// The records that carry a device-independent bitmap, with the place of its header in their
// parameters (16-bit words after the record's size and function).
int BitmapParameter(std::uint16_t function)
{
    switch (function) {
    case 0x0142: // DIBCREATEPATTERNBRUSH
        return 2;
    case 0x0940: // DIBBITBLT
        return 8;
    case 0x0B41: // DIBSTRETCHBLT
        return 10;
    case 0x0D33: // SETDIBTODEV
        return 9;
    case 0x0F43: // STRETCHDIB
        return 11;
    default:
        return -1;
    }
}

// A record's bitmap: its size capped, and when uncompressed all its rows inside the record; with
// the bytes of its pixels as the device keeps them (4 a pixel).
bool CheckBitmap(const std::uint8_t* dib, std::size_t bytes, std::uint64_t maxBytes, std::size_t index,
                 std::uint64_t* pixelBytes, std::string* error)
{
    if (bytes < 12) {
        return Fail(error, RecordName(index) + " has a bitmap header that runs past its end");
    }
    const std::uint32_t headerBytes = LoadLe32(dib);
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    if (headerBytes == 12) {
        width = LoadLe16(dib + 4);
        height = LoadLe16(dib + 6);
        bits = LoadLe16(dib + 10);
    } else {
        if (headerBytes < 40 || bytes < 40) {
            return Fail(error, RecordName(index) + " has a bitmap header that runs past its end");
        }
        width = static_cast<std::int32_t>(LoadLe32(dib + 4));
        height = static_cast<std::int32_t>(LoadLe32(dib + 8));
        bits = LoadLe16(dib + 14);
        compression = LoadLe32(dib + 16);
    }
    width = width < 0 ? -width : width;
    height = height < 0 ? -height : height;
    std::string why;
    if (!CheckSize(width, height, 1, 4, maxBytes, &why)) {
        return Fail(error, RecordName(index) + " has a bitmap that is refused: " + why);
    }
    if (bits == 0 || bits > 32) {
        return Fail(error, RecordName(index) + " has a bitmap of " + std::to_string(bits) + " bits a pixel");
    }
    *pixelBytes = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 4;
    if (compression == 0) {
        const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
        if (rowBytes * static_cast<std::uint64_t>(height) > bytes) {
            return Fail(error, RecordName(index) + " has a bitmap whose rows run past its end");
        }
    }
    return true;
}

// The file's object table, as Windows plays it, on top of libwmf's. In both a created object takes
// the first free slot. Windows frees a slot at DELETEOBJECT, while an object still selected into
// the device context (the current one or a saved one) lives on until it is no longer selected.
// libwmf keeps each object in its slot, and its contexts point into the slots: a pen, a brush or a
// font is selected as it is made, and a slot freed and taken by an object of another kind would be
// read as the old one (a pen's fields as a brush's bitmap). The records are therefore given to
// libwmf with slots of its own, as libwmf plays them: a slot the file deletes while one of
// libwmf's contexts holds it is deleted for libwmf only once none does, a creation the file's
// table has no room for is dropped, and a RESTOREDC with no saved context is dropped.
class ObjectTable {
public:
    explicit ObjectTable(std::size_t fileSlots) : file_(fileSlots, kNone) {}

    // Appends the record, with its object numbers turned into libwmf's, and any deletes that
    // become due after it, to the stream.
    void Add(const std::uint8_t* record, std::size_t bytes, std::vector<std::uint8_t>& stream)
    {
        const std::uint16_t function = LoadLe16(record + 4);
        std::vector<std::uint8_t> copy(record, record + bytes);
        if (IsCreation(function)) {
            if (!Create(function)) {
                return;
            }
        } else if (function == 0x001E) { // SAVEDC
            saved_.push_back(current_);
        } else if (function == 0x0127) { // RESTOREDC: libwmf goes back one context, whatever the record says
            if (saved_.empty()) {
                return; // libwmf would free its only context and go on without one
            }
            current_ = saved_.back();
            saved_.pop_back();
        } else if (!Renumber(function, copy)) {
            return;
        }
        if (function == 0x012D) {
            Select(LoadLe16(copy.data() + 6));
        }
        if (function == 0x01F0 && !Delete(LoadLe16(record + 6))) {
            return;
        }
        stream.insert(stream.end(), copy.begin(), copy.end());
        ReleaseOrphans(stream);
    }

    // The number of slots libwmf needs.
    std::size_t LibrarySlots() const { return std::max(library_.size(), file_.size()); }

private:
    static constexpr long kNone = -1;

    struct Slot {
        bool used = false;
        bool orphan = false; // deleted by the file, still selected
        std::uint16_t kind = 0;
    };
    struct Context {
        long pen = kNone;
        long brush = kNone;
        long font = kNone;
    };

    static bool IsCreation(std::uint16_t function)
    {
        switch (function) {
        case 0x06FF: // CREATEREGION
        case 0x0142: // DIBCREATEPATTERNBRUSH
        case 0x02FB: // CREATEFONTINDIRECT
        case 0x00F7: // CREATEPALETTE
        case 0x02FA: // CREATEPENINDIRECT
        case 0x02FC: // CREATEBRUSHINDIRECT
            return true;
        default:
            return false;
        }
    }

    // How many object numbers lead a record's parameters.
    static int ObjectParameters(std::uint16_t function)
    {
        switch (function) {
        case 0x012D: // SELECTOBJECT
        case 0x01F0: // DELETEOBJECT
        case 0x012C: // SELECTCLIPREGION
        case 0x0234: // SELECTPALETTE
        case 0x012A: // INVERTREGION
        case 0x012B: // PAINTREGION
            return 1;
        case 0x0228: // FILLREGION: region, brush
        case 0x0429: // FRAMEREGION: region, brush
            return 2;
        default:
            return 0;
        }
    }

    // False when the file's table is full: Windows makes no object, nor is libwmf to make one in
    // a slot of its own that the file cannot name.
    bool Create(std::uint16_t kind)
    {
        const auto freeFile = std::find(file_.begin(), file_.end(), kNone);
        if (freeFile == file_.end()) {
            return false;
        }
        auto freeLibrary = std::find_if(library_.begin(), library_.end(), [](const Slot& s) { return !s.used; });
        if (freeLibrary == library_.end()) {
            library_.emplace_back();
            freeLibrary = library_.end() - 1;
        }
        *freeLibrary = Slot{true, false, kind};
        *freeFile = static_cast<long>(freeLibrary - library_.begin());
        Select(static_cast<std::size_t>(*freeFile));
        return true;
    }

    // Turns the record's object numbers into libwmf's; false drops a record that names no object.
    bool Renumber(std::uint16_t function, std::vector<std::uint8_t>& record) const
    {
        const int count = ObjectParameters(function);
        if (record.size() < 6 + 2 * static_cast<std::size_t>(count)) {
            return count == 0;
        }
        for (int i = 0; i < count; ++i) {
            std::uint8_t* at = record.data() + 6 + 2 * i;
            const std::size_t slot = LoadLe16(at);
            if (slot >= file_.size() || file_[slot] == kNone) {
                return false;
            }
            StoreLe16(at, static_cast<std::uint16_t>(file_[slot]));
        }
        return true;
    }

    void Select(std::size_t library)
    {
        const std::uint16_t kind = library_[library].kind;
        if (kind == 0x02FA) {
            current_.pen = static_cast<long>(library);
        } else if (kind == 0x02FC || kind == 0x0142) {
            current_.brush = static_cast<long>(library);
        } else if (kind == 0x02FB) {
            current_.font = static_cast<long>(library);
        }
    }

    // The file's slot is free at once; libwmf's only when no context holds its object.
    bool Delete(std::size_t fileSlot)
    {
        const long library = file_[fileSlot];
        file_[fileSlot] = kNone;
        if (Held(library)) {
            library_[static_cast<std::size_t>(library)].orphan = true;
            return false;
        }
        library_[static_cast<std::size_t>(library)] = Slot{};
        return true;
    }

    bool Held(long library) const
    {
        const auto holds = [library](const Context& c) {
            return c.pen == library || c.brush == library || c.font == library;
        };
        return holds(current_) || std::any_of(saved_.begin(), saved_.end(), holds);
    }

    void ReleaseOrphans(std::vector<std::uint8_t>& stream)
    {
        for (std::size_t i = 0; i < library_.size(); ++i) {
            if (!library_[i].orphan || Held(static_cast<long>(i))) {
                continue;
            }
            library_[i] = Slot{};
            AppendLe32(stream, 4);
            AppendLe16(stream, 0x01F0);
            AppendLe16(stream, static_cast<std::uint16_t>(i));
        }
    }

    std::vector<long> file_; // the file's slot -> libwmf's
    std::vector<Slot> library_;
    Context current_;
    std::vector<Context> saved_;
};

// The header of the stream libwmf reads: its size, its objects and its longest record (the deletes
// added are 4 words long).
bool FinishHeader(const ObjectTable& objects, std::uint64_t maxRecordWords, std::size_t header,
                  std::vector<std::uint8_t>& stream, std::string* error)
{
    if (objects.LibrarySlots() > 65535) {
        return Fail(error, "the WMF keeps more than 65535 objects");
    }
    StoreLe32(stream.data() + header + 6, static_cast<std::uint32_t>((stream.size() - header) / 2));
    StoreLe16(stream.data() + header + 10, static_cast<std::uint16_t>(objects.LibrarySlots()));
    StoreLe32(stream.data() + header + 12, static_cast<std::uint32_t>(std::max<std::uint64_t>(maxRecordWords, 4)));
    return true;
}

// The picture's size in pixels from the placeable header: its frame (signed 16-bit left, top,
// right, bottom) at its units an inch, rounded to the nearest pixel. libwmf divides by the units
// an inch unchecked and turns the quotient into an unsigned size, so a scale of 0, or one that
// leaves the frame smaller than a pixel, is refused here.
bool PlaceableSize(const std::uint8_t* header, std::int64_t* width, std::int64_t* height, std::string* error)
{
    const auto side = [header](std::size_t from, std::size_t to) {
        const auto low = static_cast<std::int16_t>(LoadLe16(header + from));
        const auto high = static_cast<std::int16_t>(LoadLe16(header + to));
        return std::abs(static_cast<std::int64_t>(high) - low);
    };
    const std::uint16_t unitsPerInch = LoadLe16(header + 14);
    if (unitsPerInch == 0) {
        return Fail(error, "the WMF's placeable header gives 0 units an inch");
    }
    const auto pixels = [unitsPerInch](std::int64_t units) {
        return (units * static_cast<std::int64_t>(kDotsPerInch) * 2 + unitsPerInch) / (2 * unitsPerInch);
    };
    *width = pixels(side(6, 10));
    *height = pixels(side(8, 12));
    if (*width == 0 || *height == 0) {
        return Fail(error,
                    "the WMF's frame is smaller than a pixel at " + std::to_string(unitsPerInch) + " units an inch");
    }
    return true;
}

// What the walk over the records finds besides the stream.
struct WmfLayout {
    std::int64_t width = 0; // the placeable header's size, else 0 x 0
    std::int64_t height = 0;
    // The largest pattern brush's pixels: the device keeps an image of the brush beside the picture.
    std::uint64_t patternBytes = 0;
};

// Walks the headers and every record without drawing any, and gives the file as libwmf is to
// read it.
bool ScanWmf(const std::uint8_t* d, std::size_t n, std::uint64_t maxBytes, std::vector<std::uint8_t>* stream,
             WmfLayout* layout, std::string* error)
{
    std::size_t at = 0;
    *layout = WmfLayout{};
    if (n >= 4 && LoadLe32(d) == kPlaceableKey) {
        at = kPlaceableBytes;
    }
    if (n < at + kHeaderBytes) {
        return Fail(error, "not a WMF file");
    }
    if (at != 0 && !PlaceableSize(d, &layout->width, &layout->height, error)) {
        return false;
    }
    const std::uint16_t type = LoadLe16(d + at);
    const std::uint16_t headerWords = LoadLe16(d + at + 2);
    const std::uint16_t version = LoadLe16(d + at + 4);
    if ((type != 1 && type != 2) || headerWords != 9 || (version != 0x0100 && version != 0x0300)) {
        return Fail(error, "not a WMF file");
    }
    const std::uint64_t maxRecordWords = LoadLe32(d + at + 12);
    ObjectTable objects(LoadLe16(d + at + 10));
    const std::size_t header = at;
    at += kHeaderBytes;
    stream->assign(d, d + at);
    for (std::size_t index = 0;; ++index) {
        if (n - at < 6) {
            return Fail(error, "the WMF ends before its end record");
        }
        const std::uint64_t words = LoadLe32(d + at);
        const std::uint16_t function = LoadLe16(d + at + 4);
        if (words < 3 || words * 2 > n - at) {
            return Fail(error,
                        RecordName(index) + " of " + std::to_string(words) + " words runs past the end of the file");
        }
        if (words > maxRecordWords) {
            return Fail(error, RecordName(index) + " is longer than the header's longest record");
        }
        const std::size_t bytes = static_cast<std::size_t>(words) * 2;
        objects.Add(d + at, bytes, *stream);
        if (function == kEndRecord) {
            return FinishHeader(objects, maxRecordWords, header, *stream, error);
        }
        const int parameter = BitmapParameter(function);
        const std::size_t bitmapAt = 6 + 2 * static_cast<std::size_t>(parameter);
        std::uint64_t pixelBytes = 0;
        if (parameter >= 0 && bytes > bitmapAt &&
            !CheckBitmap(d + at + bitmapAt, bytes - bitmapAt, maxBytes, index, &pixelBytes, error)) {
            return false;
        }
        if (function == 0x0142) { // DIBCREATEPATTERNBRUSH
            layout->patternBytes = std::max(layout->patternBytes, pixelBytes);
        }
        at += bytes;
    }
}

// One decode: libwmf's memory, the drawing functions it had before they were wrapped, the
// picture's frame and pixels, and the time left.
struct Session {
    explicit Session(std::chrono::milliseconds budget) : budget(budget) {}
    // Whatever libwmf still holds when its API is gone is freed here.
    ~Session()
    {
        for (const auto& [block, size] : blocks) {
            std::free(block);
        }
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    WorkBudget budget;
    std::uint64_t memoryLimit = 0;
    std::uint64_t memoryUsed = 0;
    std::unordered_map<void*, std::uint64_t> blocks;
    wmfFunctionReference original{};
    wmfMap originalMapFont = nullptr;
    wmfD_Rect frame{};
    std::vector<std::uint8_t> pixels; // blue, green, red, alpha, as the device drew them
    bool outOfMemory = false;
    bool outOfTime = false;
    std::string complaint;

    bool Spent()
    {
        outOfTime = outOfTime || budget.Spent();
        return outOfTime;
    }
};

// The wrapped drawing functions take no context of their own: the decode running on this
// thread is found through its scope.
using WmfScope = SessionScope<Session>;

void* Allocate(void* context, std::size_t size)
{
    auto* session = static_cast<Session*>(context);
    if (size > session->memoryLimit - session->memoryUsed) {
        session->outOfMemory = true;
        return nullptr;
    }
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        session->outOfMemory = true;
        return nullptr;
    }
    session->blocks.emplace(block, size);
    session->memoryUsed += size;
    return block;
}

void Release(void* context, void* block)
{
    auto* session = static_cast<Session*>(context);
    const auto found = session->blocks.find(block);
    if (block == nullptr || found == session->blocks.end()) {
        return; // not the session's: left alone rather than freed twice
    }
    session->memoryUsed -= found->second;
    session->blocks.erase(found);
    std::free(block);
}

void* Reallocate(void* context, void* block, std::size_t size)
{
    auto* session = static_cast<Session*>(context);
    if (block == nullptr) {
        return Allocate(context, size);
    }
    const auto found = session->blocks.find(block);
    if (found == session->blocks.end()) {
        return nullptr;
    }
    const std::uint64_t old = found->second;
    if (size > old && size - old > session->memoryLimit - session->memoryUsed) {
        session->outOfMemory = true;
        return nullptr;
    }
    void* moved = std::realloc(block, size == 0 ? 1 : size);
    if (moved == nullptr) {
        session->outOfMemory = true;
        return nullptr;
    }
    session->blocks.erase(found);
    session->blocks.emplace(moved, size);
    session->memoryUsed = session->memoryUsed - old + size;
    return moved;
}

// libwmf asks after each record whether to go on: not once the time is spent.
int Status(void* context, float)
{
    return static_cast<Session*>(context)->Spent() ? 1 : 0;
}

// The bitmap device's picture while it draws. The device keeps it as the first field of its
// private data; it is taken only when it is the true-colour image of the picture's size.
gdImagePtr DevicePicture(wmfAPI* api)
{
    const wmf_gd_t* device = WMF_GD_GetData(api);
    if (device->gd_data == nullptr) {
        return nullptr;
    }
    gdImagePtr image = *static_cast<gdImagePtr*>(device->gd_data);
    if (image == nullptr || image->trueColor == 0 || image->sx != static_cast<int>(device->width) ||
        image->sy != static_cast<int>(device->height) || wmf_gd_image_pixels(image) == nullptr) {
        return nullptr;
    }
    return image;
}

std::size_t PixelCount(gdImagePtr image)
{
    return static_cast<std::size_t>(image->sx) * static_cast<std::size_t>(image->sy);
}

// The device paints its picture white first: it is made transparent, so that what is not drawn stays so.
void BeginPage(wmfAPI* api)
{
    Session* session = WmfScope::Current();
    session->original.device_begin(api);
    if (api->err != wmf_E_None) {
        return;
    }
    gdImagePtr image = DevicePicture(api);
    if (image == nullptr) {
        session->complaint = "libwmf's picture is not what it was asked for";
        api->err = wmf_E_Glitch;
        return;
    }
    std::fill_n(wmf_gd_image_pixels(image), PixelCount(image), gdTrueColorAlpha(0, 0, 0, gdAlphaTransparent));
}

// gd's pixels carry 7 bits of transparency (127 transparent) above red, green and blue.
void EndPage(wmfAPI* api)
{
    Session* session = WmfScope::Current();
    gdImagePtr image = api->err == wmf_E_None ? DevicePicture(api) : nullptr;
    if (image != nullptr) {
        const int* pixels = wmf_gd_image_pixels(image);
        const std::size_t count = PixelCount(image);
        session->pixels.resize(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            const int pixel = pixels[i];
            const int transparency = gdTrueColorGetAlpha(pixel);
            std::uint8_t* out = session->pixels.data() + i * 4;
            if (transparency == gdAlphaTransparent) {
                std::fill_n(out, 4, 0);
                continue;
            }
            out[0] = static_cast<std::uint8_t>(gdTrueColorGetBlue(pixel));
            out[1] = static_cast<std::uint8_t>(gdTrueColorGetGreen(pixel));
            out[2] = static_cast<std::uint8_t>(gdTrueColorGetRed(pixel));
            out[3] = static_cast<std::uint8_t>(255 - (transparency * 255 + 63) / gdAlphaMax);
        }
    }
    // The device frees its picture, as it was not asked to hand it over.
    session->original.device_end(api);
}

// A pen wider or taller than the picture would have the device make a brush image of its size:
// it is kept within the picture's frame, which draws the same.
double Within(double value, double limit)
{
    return std::isfinite(value) ? std::clamp(value, 0.0, limit) : 0.0;
}

void KeepPenInFrame(const Session& session, wmfDC* dc)
{
    if (dc == nullptr || dc->pen == nullptr) {
        return;
    }
    dc->pen->width = Within(dc->pen->width, session.frame.BR.x - session.frame.TL.x);
    dc->pen->height = Within(dc->pen->height, session.frame.BR.y - session.frame.TL.y);
}

template <typename Draw> using DrawFunction = void (*wmfFunctionReference::*)(wmfAPI*, Draw*);

template <typename Draw, DrawFunction<Draw> kFunction> void DrawWithPenInFrame(wmfAPI* api, Draw* draw)
{
    Session* session = WmfScope::Current();
    if (session->Spent()) {
        api->err = wmf_E_UserExit;
        return;
    }
    KeepPenInFrame(*session, draw->dc);
    (session->original.*kFunction)(api, draw);
}

// Glyphs higher or wider than the picture would have FreeType render bitmaps of their size.
void DrawTextInFrame(wmfAPI* api, wmfDrawText_t* text)
{
    Session* session = WmfScope::Current();
    if (session->Spent()) {
        api->err = wmf_E_UserExit;
        return;
    }
    const double frameWidth = session->frame.BR.x - session->frame.TL.x;
    const double frameHeight = session->frame.BR.y - session->frame.TL.y;
    const double height = Within(std::fabs(text->font_height), frameHeight);
    if (height <= 0 || !std::isfinite(text->font_ratio)) {
        return;
    }
    text->font_height = text->font_height < 0 ? -height : height;
    text->font_ratio = Within(std::fabs(text->font_ratio), frameWidth / height);
    KeepPenInFrame(*session, text->dc);
    session->original.draw_text(api, text);
}

// The folders libwmf looks for its fonts in, as "a, b".
std::string FontFolders(wmfAPI* api)
{
    const auto* fonts = static_cast<const wmfFontData*>(api->font_data);
    const auto* map = static_cast<const wmfFontmapData*>(fonts->user_data);
    std::string folders;
    for (char** folder = map != nullptr ? map->fontdirs : nullptr; folder != nullptr && *folder != nullptr; ++folder) {
        folders += (folders.empty() ? "" : ", ") + std::string(*folder);
    }
    return folders.empty() ? "no folder" : folders;
}

// libwmf loads a face for each font, its default one as it starts on a file; where it loads none
// it says only that it cannot read the file, so what it lacks is named here.
void MapFont(wmfAPI* api, wmfFont* font)
{
    Session* session = WmfScope::Current();
    session->originalMapFont(api, font);
    if (api->err == wmf_E_BadFile && WMF_FONT_FTFACE(font) == nullptr && session->complaint.empty()) {
        session->complaint = "libwmf cannot start: it finds none of the fonts of its font map (those of "
                             "fonts-urw-base35) in " +
                             FontFolders(api);
    }
}

void WrapFonts(wmfAPI* api, Session* session)
{
    auto* fonts = static_cast<wmfFontData*>(api->font_data);
    session->originalMapFont = fonts->map;
    fonts->map = MapFont;
}

void WrapDevice(wmfAPI* api, Session* session)
{
    auto* functions = static_cast<wmfFunctionReference*>(api->function_reference);
    session->original = *functions;
    functions->device_begin = BeginPage;
    functions->device_end = EndPage;
    functions->draw_pie = DrawWithPenInFrame<wmfDrawArc_t, &wmfFunctionReference::draw_pie>;
    functions->draw_chord = DrawWithPenInFrame<wmfDrawArc_t, &wmfFunctionReference::draw_chord>;
    functions->draw_arc = DrawWithPenInFrame<wmfDrawArc_t, &wmfFunctionReference::draw_arc>;
    functions->draw_ellipse = DrawWithPenInFrame<wmfDrawArc_t, &wmfFunctionReference::draw_ellipse>;
    functions->draw_line = DrawWithPenInFrame<wmfDrawLine_t, &wmfFunctionReference::draw_line>;
    functions->poly_line = DrawWithPenInFrame<wmfPolyLine_t, &wmfFunctionReference::poly_line>;
    functions->draw_polygon = DrawWithPenInFrame<wmfPolyLine_t, &wmfFunctionReference::draw_polygon>;
    functions->draw_polypolygon = DrawWithPenInFrame<wmfPolyPoly_t, &wmfFunctionReference::draw_polypolygon>;
    functions->draw_rectangle = DrawWithPenInFrame<wmfDrawRectangle_t, &wmfFunctionReference::draw_rectangle>;
    functions->region_frame = DrawWithPenInFrame<wmfPolyRectangle_t, &wmfFunctionReference::region_frame>;
    functions->draw_text = DrawTextInFrame;
}

struct ApiDestroy {
    void operator()(wmfAPI* api) const { wmf_api_destroy(api); }
};
using ApiPtr = std::unique_ptr<wmfAPI, ApiDestroy>;

bool LibraryFail(const Session& session, const std::string& step, std::uint64_t maxBytes, std::string* error)
{
    if (session.outOfTime) {
        return Fail(error, "cannot decode the WMF: it " + session.budget.Why());
    }
    if (session.outOfMemory) {
        return Fail(error, "cannot decode the WMF: libwmf needs more than " +
                               std::to_string(maxBytes + kLibraryHeadroom) + " bytes for it");
    }
    if (!session.complaint.empty()) {
        return Fail(error, "cannot decode the WMF: " + session.complaint);
    }
    return Fail(error, "cannot decode the WMF: libwmf cannot " + step + " it");
}

// libwmf started on the session's memory with its bitmap device, saying nothing on the standard
// streams; null when it cannot start.
ApiPtr StartLibrary(Session* session)
{
    wmfAPI_Options options{};
    options.context = session;
    options.malloc = Allocate;
    options.realloc = Reallocate;
    options.free = Release;
    options.function = wmf_gd_function;
    // Glitches that libwmf can draw past do not stop it.
    const unsigned long flags =
        WMF_OPT_ALLOC | WMF_OPT_FUNCTION | WMF_OPT_NO_ERROR | WMF_OPT_NO_DEBUG | WMF_OPT_IGNORE_NONFATAL;
    wmfAPI* created = nullptr;
    if (wmf_api_create(&created, flags, &options) != wmf_E_None) {
        return nullptr;
    }
    return ApiPtr(created);
}

bool FrameIsSound(const wmfD_Rect& frame)
{
    const double width = frame.BR.x - frame.TL.x;
    const double height = frame.BR.y - frame.TL.y;
    return std::isfinite(width) && std::isfinite(height) && width > 0 && height > 0;
}

} // namespace

bool DecodeWmf(const std::uint8_t* data, std::size_t length, DecodedImage* out, std::string* error,
               std::uint64_t maxBytes, std::chrono::milliseconds budget)
{
    // libwmf reads from the bytes it is given and writes nothing to them; its reader wants them writable.
    std::vector<unsigned char> bytes;
    WmfLayout layout;
    if (!ScanWmf(data, length, maxBytes, &bytes, &layout, error)) {
        return false;
    }
    Session session(budget);
    session.memoryLimit = maxBytes + kLibraryHeadroom;
    const WmfScope scope(&session);
    const ApiPtr api = StartLibrary(&session);
    if (!api) {
        return LibraryFail(session, "start on", maxBytes, error);
    }
    wmf_gd_t* device = WMF_GD_GetData(api.get());
    // A PNG picture that is written nowhere: the device frees it at the end of the page.
    device->type = wmf_gd_png;
    device->flags &= ~static_cast<unsigned long>(WMF_GD_OUTPUT_FILE | WMF_GD_OUTPUT_MEMORY);
    wmf_status_function(api.get(), &session, Status);
    WrapDevice(api.get(), &session);
    WrapFonts(api.get(), &session);
    if (wmf_mem_open(api.get(), bytes.data(), static_cast<long>(bytes.size())) != wmf_E_None) {
        return LibraryFail(session, "open", maxBytes, error);
    }
    wmfD_Rect frame{};
    if (wmf_scan(api.get(), 0, &frame) != wmf_E_None) {
        return LibraryFail(session, "read", maxBytes, error);
    }
    if (!FrameIsSound(frame)) {
        return Fail(error, "the WMF draws nothing inside a frame");
    }
    std::int64_t measuredWidth = layout.width;
    std::int64_t measuredHeight = layout.height;
    if (measuredWidth == 0) {
        unsigned int libraryWidth = 0;
        unsigned int libraryHeight = 0;
        if (wmf_display_size(api.get(), &libraryWidth, &libraryHeight, kDotsPerInch, kDotsPerInch) != wmf_E_None) {
            return LibraryFail(session, "measure", maxBytes, error);
        }
        measuredWidth = libraryWidth;
        measuredHeight = libraryHeight;
    }
    // The picture and the largest pattern brush's image are held at once.
    if (!CheckSize(measuredWidth, measuredHeight, 1, 4, maxBytes - layout.patternBytes, error)) {
        if (layout.patternBytes > 0 && error != nullptr) {
            *error += " beside its pattern brush of " + std::to_string(layout.patternBytes) + " bytes";
        }
        return false;
    }
    const auto width = static_cast<unsigned int>(measuredWidth);
    const auto height = static_cast<unsigned int>(measuredHeight);
    session.frame = frame;
    device->bbox = frame;
    device->width = width;
    device->height = height;
    if (wmf_play(api.get(), 0, &frame) != wmf_E_None) {
        return LibraryFail(session, "draw", maxBytes, error);
    }
    if (session.pixels.size() != std::size_t{width} * height * 4) {
        return LibraryFail(session, "draw", maxBytes, error);
    }
    if (wmf_mem_close(api.get()) != wmf_E_None) {
        return LibraryFail(session, "close", maxBytes, error);
    }
    out->width = static_cast<int>(width);
    out->height = static_cast<int>(height);
    out->frameCount = 1;
    out->pixels = std::move(session.pixels);
    out->hasAlpha = AnyTranslucent(out->pixels);
    return true;
}

std::vector<std::string> WmfFilesRead()
{
    std::vector<std::string> read(std::begin(kWmfFontMaps), std::end(kWmfFontMaps));
    Session session(kDecodeTimeBudget);
    session.memoryLimit = kLibraryHeadroom;
    const WmfScope scope(&session);
    const ApiPtr api = StartLibrary(&session);
    const auto* fonts = api ? static_cast<const wmfFontData*>(api->font_data) : nullptr;
    const auto* map = fonts != nullptr ? static_cast<const wmfFontmapData*>(fonts->user_data) : nullptr;
    for (char** folder = map != nullptr ? map->fontdirs : nullptr; folder != nullptr && *folder != nullptr; ++folder) {
        read.emplace_back(*folder);
    }
    return read;
}

} // namespace platform::image
