/*
 * Keeps the cursors made by the program, the current cursor and the display count in one table
 * behind a mutex, and passes the visible cursor on to the display sink. System cursors are not in
 * the table: their handle is the id itself. The calls that change what is visible work it out
 * under the lock, release the lock, and only then call the sink. LoadCursorFromFile ends in
 * CreateColourCursor, so both ways of making a cursor share its checks and its handles.
 */
#include "platform/Cursor.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>

#include "platform/ByteOrder.h"
#include "platform/DisplaySink.h"
#include "platform/ImageDecode.h"
#include "platform/Paths.h"

namespace {

constexpr std::array<UINT, 13> kSystemIds = {IDC_ARROW,    IDC_IBEAM,    IDC_WAIT,       IDC_CROSS,  IDC_UPARROW,
                                             IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZEWE,     IDC_SIZENS, IDC_SIZEALL,
                                             IDC_NO,       IDC_HAND,     IDC_APPSTARTING};
constexpr int kMaxCursorSide = 256;
// A cursor file larger than this is no cursor.
constexpr std::uintmax_t kMaxCursorFileBytes = 1 << 20;
// Made cursors take handles above every system id, so the two never meet.
constexpr HCURSOR kFirstMadeHandle = 0x10000;

// The mutex guards the other fields. nextHandle only counts up, so a destroyed cursor's handle is
// not given to a later one.
struct CursorTable {
    std::mutex mutex;
    std::map<HCURSOR, platform::CursorShape> made;
    HCURSOR nextHandle = kFirstMadeHandle;
    HCURSOR current = IDC_ARROW; // as the system leaves it before the program sets one
    int displayCount = 0;
};

CursorTable& Table()
{
    static CursorTable table;
    return table;
}

bool IsSystemHandle(HCURSOR cursor)
{
    for (UINT id : kSystemIds) {
        if (cursor == id) {
            return true;
        }
    }
    return false;
}

// The caller holds the table's mutex. With a count of -1 the answer is 0, while current keeps its
// handle for when the count is back at 0.
HCURSOR VisibleLocked(const CursorTable& t)
{
    return t.displayCount >= 0 ? t.current : 0;
}

// Called without the table's mutex, which is not recursive: a sink that asks for the shape through
// GetCursorShape would otherwise lock it twice.
void ShowOnDisplay(HCURSOR visible)
{
    if (platform::DisplaySink* sink = platform::GetDisplaySink()) {
        sink->ShowPointer(visible);
    }
}

bool ReadSmallFile(const std::string& path, std::vector<std::uint8_t>* out)
{
    std::error_code error;
    const auto native = platform::NativePath(path);
    const std::uintmax_t size = std::filesystem::file_size(native, error);
    // Six bytes are the directory's header, which LoadCursorFromFile reads without a length check
    // of its own.
    if (error || size < 6 || size > kMaxCursorFileBytes) {
        return false;
    }
    std::ifstream file(native, std::ios::binary);
    out->assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    // A file that changed length since it was measured, or was read short, is refused.
    return out->size() == size;
}

} // namespace

HCURSOR LoadCursor(UINT id)
{
    return IsSystemHandle(id) ? static_cast<HCURSOR>(id) : 0;
}

HCURSOR CreateColourCursor(const std::uint32_t* pixels, int width, int height, int hotX, int hotY)
{
    // The sides are bounded before they are multiplied below, so at most 256 x 256 = 65536 pixels
    // are copied.
    if (pixels == nullptr || width < 1 || height < 1 || width > kMaxCursorSide || height > kMaxCursorSide || hotX < 0 ||
        hotY < 0 || hotX >= width || hotY >= height) {
        return 0;
    }
    platform::CursorShape shape;
    shape.width = width;
    shape.height = height;
    shape.hotX = hotX;
    shape.hotY = hotY;
    shape.pixels.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    CursorTable& t = Table();
    std::lock_guard lock(t.mutex);
    const HCURSOR handle = t.nextHandle++;
    t.made.emplace(handle, std::move(shape));
    return handle;
}

HCURSOR LoadCursorFromFile(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    if (!ReadSmallFile(path, &bytes)) {
        return 0;
    }
    // The directory: reserved 0, type 1 (icon) or 2 (cursor), a count, then 16-byte entries whose
    // bytes 4-7 are a cursor's hotspot.
    const std::uint16_t type = platform::LoadLe16(bytes.data() + 2);
    const std::uint16_t count = platform::LoadLe16(bytes.data() + 4);
    // 22 bytes hold the header and one entry, so the hotspot words at offsets 10 and 12 are there
    // to read.
    if (platform::LoadLe16(bytes.data()) != 0 || (type != 1 && type != 2) || count == 0 || bytes.size() < 6 + 16) {
        return 0;
    }
    int hotX = 0;
    int hotY = 0;
    if (type == 2) {
        hotX = platform::LoadLe16(bytes.data() + 6 + 4);
        hotY = platform::LoadLe16(bytes.data() + 6 + 6);
        // The decoder reads icons; a cursor's directory is an icon's but for the type and the
        // two words that hold the hotspot, which the decoder takes from the image itself.
        platform::StoreLe16(bytes.data() + 2, 1);
    }
    platform::DecodedImage image;
    std::string error;
    const std::uint64_t maxBytes = 4ull * kMaxCursorSide * kMaxCursorSide;
    if (!platform::DecodeImage(bytes.data(), bytes.size(), platform::ImageFileType::Ico, &image, &error, maxBytes)) {
        return 0;
    }
    const std::vector<std::uint32_t> argb = platform::ToArgb(image);
    // Pulls a hotspot outside the picture to its edge, as CreateColourCursor would refuse it: x 40
    // in an image 32 wide becomes 31.
    return CreateColourCursor(argb.data(), image.width, image.height, std::min(hotX, image.width - 1),
                              std::min(hotY, image.height - 1));
}

BOOL DestroyCursor(HCURSOR cursor)
{
    CursorTable& t = Table();
    std::unique_lock lock(t.mutex);
    // Nothing erased: a system cursor counts as success and stays, while another handle fails.
    if (t.made.erase(cursor) == 0) {
        return IsSystemHandle(cursor) ? TRUE : FALSE;
    }
    const bool wasCurrent = t.current == cursor;
    if (wasCurrent) {
        t.current = 0;
    }
    const HCURSOR visible = VisibleLocked(t);
    lock.unlock();
    if (platform::DisplaySink* sink = platform::GetDisplaySink()) {
        // The pointer is changed first, so the sink has been told to show something else before it
        // is told to forget the cursor.
        if (wasCurrent) {
            sink->ShowPointer(visible);
        }
        sink->ForgetCursor(cursor);
    }
    return TRUE;
}

HCURSOR SetCursor(HCURSOR cursor)
{
    CursorTable& t = Table();
    std::unique_lock lock(t.mutex);
    if (cursor != 0 && !IsSystemHandle(cursor) && t.made.count(cursor) == 0) {
        cursor = 0; // a handle that names nothing shows no cursor, as a null one does
    }
    const HCURSOR previous = t.current;
    if (previous == cursor) {
        return previous;
    }
    t.current = cursor;
    const HCURSOR visible = VisibleLocked(t);
    lock.unlock();
    ShowOnDisplay(visible);
    return previous;
}

HCURSOR GetCursor()
{
    CursorTable& t = Table();
    std::lock_guard lock(t.mutex);
    return t.current;
}

int ShowCursor(BOOL show)
{
    CursorTable& t = Table();
    std::unique_lock lock(t.mutex);
    const HCURSOR before = VisibleLocked(t);
    t.displayCount += show ? 1 : -1;
    const int count = t.displayCount;
    const HCURSOR after = VisibleLocked(t);
    lock.unlock();
    // Only a step between -1 and 0 can matter: two hides from 0 give -1 and -2, and the display is
    // called for the first alone.
    if (before != after) {
        ShowOnDisplay(after);
    }
    return count;
}

namespace platform {

bool GetCursorShape(HCURSOR cursor, CursorShape* out)
{
    if (IsSystemHandle(cursor)) {
        *out = CursorShape{};
        out->systemId = static_cast<UINT>(cursor);
        return true;
    }
    CursorTable& t = Table();
    // The shape is copied under the lock, so the copy stays valid if another thread destroys the
    // cursor.
    std::lock_guard lock(t.mutex);
    const auto found = t.made.find(cursor);
    if (found == t.made.end()) {
        return false;
    }
    *out = found->second;
    return true;
}

HCURSOR VisibleCursor()
{
    CursorTable& t = Table();
    std::lock_guard lock(t.mutex);
    return VisibleLocked(t);
}

} // namespace platform
