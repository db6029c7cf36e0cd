/*
 * Turns a picture of the window into a JPEG, uploads it and opens a share page that lists it ahead
 * of the record's own pictures. Share drives the path: it saves, prepares an uploader, and hands
 * that to a worker thread whose answer returns as a window message to Notice. OnUploaded then
 * stores the answer and opens the page; it is also called directly when no upload can start.
 * SetPicturePath must have run before a picture can be saved, and the share record should be
 * stored before the page is built. The worker shares only the cancel flag with the object, so the
 * other members need no lock.
 */
#include "game/MrVtShare.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <thread>

#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/shell/ScreenshotJpeg.h"
#include "game/CMrVtImageUpload.h"
#include "platform/ByteOrder.h"
#include "platform/MessageLoop.h"
#include "platform/Paths.h"
#include "platform/Window.h"

namespace {

// 分享的截图已保存为 %s
constexpr char kTextPictureSaved[] = "\xB7\xD6\xCF\xED\xB5\xC4\xBD\xD8\xCD\xBC\xD2\xD1\xB1\xA3\xB4\xE6\xCE\xAA %s";
// 分享的截图没能保存。
constexpr char kTextPictureNotSaved[] =
    "\xB7\xD6\xCF\xED\xB5\xC4\xBD\xD8\xCD\xBC\xC3\xBB\xC4\xDC\xB1\xA3\xB4\xE6\xA1\xA3";
// The page texts are written as GBK byte escapes, so their bytes do not depend on the encoding of
// the source.
constexpr char kTitle[] =
    "\xCE\xD2\xD4\xDA\xC1\xD9\xCF\xAA\xC0\xBD\xC6\xDC\xB7\xBB\xCD\xE6\xC5\xD7\xD0\xC7\xA3\xAC\xBF\xEC\xC0\xB4\xB8\xFA"
    "\xCE\xD2\xD2\xBB\xC6\xF0\xCD\xE6\xB0\xC9\xA3\xA1"; // 我在临溪澜栖坊玩抛星，快来跟我一起玩吧！
constexpr char kDescription[] =
    "\xD7\xEE\xB5\xD8\xB5\xC0\xB5\xC4\xC1\xD9\xCF\xAA\xC5\xD7\xD0\xC7\xD4\xDA\xB5\xC8\xD7\xC5\xC4\xE3"
    "\xA3\xAC\xBB\xB9\xB5\xC8\xCA\xB2\xC3\xB4\xC4\xD8\xA3\xBF\xBF\xEC\xC0\xB4\xD2\xBB\xC6\xF0\xCD\xE6"
    "\xB0\xC9\xA3\xA1"; // 最地道的临溪抛星在等着你，还等什么呢？快来一起玩吧！
constexpr char kSummary[] =
    "\xC5\xD7\xD0\xC7\xCA\xC7\xD2\xBB\xD6\xD6\xD4\xDA\xB1\xB1\xC1\xEB\xCA\xA1\xC1\xD9\xCF\xAA"
    "\xB5\xD8\xC7\xF8\xB9\xE3\xCE\xAA\xC1\xF7\xB4\xAB\xB5\xC4\xC6\xCB\xBF\xCB\xD3\xCE\xCF\xB7"
    "\xA1\xA3\xC5\xD7\xD0\xC7\xB2\xC9\xD3\xC3\xC1\xBD\xB8\xB1\xC5\xC6\xA1\xA2\xCE\xE5\xC8\xCB"
    "\xBE\xBA\xC8\xFC\xB5\xC4\xB7\xBD\xCA\xBD\xA3\xAC\xC3\xF7\xBB\xCA\xBA\xCD\xB0\xB5\xBB\xCA"
    "\xCE\xAA\xD2\xBB\xBB\xEF\xA3\xAC\xB0\xB5\xBB\xCA\xBF\xC9\xD1\xA1\xD4\xF1\xB0\xB5\xB1\xA3"
    "\xBA\xCD\xC3\xF7\xB1\xA3\xA1\xA3\xD7\xA5\xB5\xBD\xCE\xE5\xCD\xAC\xD5\xC5\xD2\xD4\xC9\xCF"
    "\xB5\xC4\xC5\xC6\xA3\xAC\xD3\xC5\xCF\xC8\xC5\xD7\xD0\xC7\xC1\xEC\xC8\xA1\xBD\xB1\xC0\xF8"
    "\xA1\xA3"; // 抛星是一种在北岭省临溪地区广为流传的扑克游戏。抛星采用两副牌、五人竞赛的方式，明皇和暗皇为一伙，暗皇可选择暗保和明保。抓到五同张以上的牌，优先抛星领取奖励。

// Reads a fixed-width field that ends at its first zero byte, or takes the whole width when there
// is none. The caller must supply that many readable bytes.
std::string FixedText(const std::uint8_t* p, std::size_t bytes)
{
    const auto* text = reinterpret_cast<const char*>(p);
    const void* end = std::memchr(text, '\0', bytes);
    return std::string(text, end != nullptr ? static_cast<const char*>(end) - text : bytes);
}

// Host, port and object of an http URL; false for any other.
bool SplitHttpUrl(const std::string& url, std::string* host, std::uint16_t* port, std::string* object)
{
    constexpr std::string_view kScheme = "http://";
    // Searching backwards from position 0 tests only the start of the string. The match is exact,
    // so https or a scheme in capitals is refused.
    if (url.rfind(kScheme, 0) != 0) {
        return false;
    }
    const std::string rest = url.substr(kScheme.size());
    const std::size_t slash = rest.find('/');
    // Without a slash the position is npos, and substr then takes the whole rest as the authority.
    // A rest of "h:8080/up" gives host h, port 8080 and object "/up".
    std::string authority = rest.substr(0, slash);
    *object = slash == std::string::npos ? "/" : rest.substr(slash);
    *port = 80;
    const std::size_t colon = authority.find(':');
    if (colon != std::string::npos) {
        // atoi gives 0 for an empty or non-numeric port, which the range check then refuses.
        const int value = std::atoi(authority.c_str() + colon + 1);
        if (value <= 0 || value > 65535) {
            return false;
        }
        *port = static_cast<std::uint16_t>(value);
        authority.resize(colon);
    }
    *host = authority;
    // The port and object are already written when an empty host is refused, so the outputs count
    // only when this returns true.
    return !host->empty();
}

// Posted to the share's window with the upload's answer (a std::string that the window then owns).
constexpr UINT kShareUploaded = WM_APP + 1469;

// Uploads the picture; its answer text. Any thread.
std::string Upload(CMrVtImageUpload& uploader, const std::string& path)
{
    std::string answer;
    uploader.Upload(&answer, path, "filename", nullptr, CMrVtImageUpload::kUtf8, CMrVtImageUpload::kUtf8);
    return answer;
}

} // namespace

// The window the share button's upload answers to.
class CMrVtShare::Notice : public platform::Window {
public:
    explicit Notice(CMrVtShare& share) : share_(share) {}
    // Destroyed here while the object is still a Notice; from the base destructor, virtual calls
    // would no longer reach these overrides.
    ~Notice() override { Destroy(); }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != kShareUploaded) {
            return platform::Window::WindowProc(message, wParam, lParam);
        }
        // Takes ownership at once, so the string is freed however the handling ends. A null
        // pointer counts as an empty answer.
        std::unique_ptr<std::string> answer(reinterpret_cast<std::string*>(wParam));
        share_.OnUploaded(answer ? std::move(*answer) : std::string());
        return 0;
    }
    // The message owns its string, so one that is dropped instead of handled by WindowProc must
    // free it here.
    void OnDroppedMessage(const MSG& msg) override
    {
        if (msg.message == kShareUploaded) {
            delete reinterpret_cast<std::string*>(msg.wParam);
        }
    }

private:
    CMrVtShare& share_;
};

// Needs kBytes readable bytes and checks neither null nor length: the integer lies at 0, the link
// at 4 to 131 and the pictures at 132 to 259.
ShareRecord ShareRecord::Read(const std::uint8_t* p)
{
    ShareRecord record;
    record.campaignRoom = platform::LoadLe32Signed(p);
    record.link = FixedText(p + 4, kTextBytes);
    record.pictures = FixedText(p + 4 + kTextBytes, kTextBytes);
    return record;
}

std::string SharePageUrl(const std::string& shareHost, const ShareRecord& record, const std::string& answerText)
{
    // The separator is added only with an answer: "A" and "P" become "A|P", while an empty answer
    // leaves "P".
    const std::string pictures = answerText.empty() ? record.pictures : answerText + "|" + record.pictures;
    // The values are encoded: a link or an answer from the network must not add parameters or
    // change the address the browser opens.
    return "http://" + shareHost + "/cgi-bin/qzshare/cgi_qzshare_onekey?url=" + PercentEncode(record.link) +
           "&showcount=1&desc=" + PercentEncode(kDescription) + "&summary=" + PercentEncode(kSummary) +
           "&title=" + PercentEncode(kTitle) + "&site=" + PercentEncode(record.link) +
           "&pics=" + PercentEncode(pictures);
}

std::string ImageUploadUrl(const std::string& imageHost, int gameId, int type)
{
    return "http://" + imageHost + FormatText("/img/upload?gameid=%d&type=%d", gameId, type);
}

// A box wholly outside comes back inverted, not empty: left 900 and right 1000 on a width of 800
// give left 900 and right 800. Callers must test for right <= left and bottom <= top.
RECT ClipToScreen(RECT box, int width, int height)
{
    box.left = std::max<LONG>(box.left, 0);
    box.top = std::max<LONG>(box.top, 0);
    box.right = std::min<LONG>(box.right, width);
    box.bottom = std::min<LONG>(box.bottom, height);
    return box;
}

platform::ScreenBitmap CropBitmap(const platform::ScreenBitmap& bitmap, RECT area)
{
    platform::ScreenBitmap out;
    area = ClipToScreen(area, bitmap.width, bitmap.height);
    const int bytesPerPixel = bitmap.bitsPerPixel / 8;
    // Refuses an empty or inverted area, pixels of less than one byte, and a buffer smaller than
    // its stated rows, which the copy below would overrun. The result is then an empty bitmap.
    if (area.right <= area.left || area.bottom <= area.top || bytesPerPixel < 1 ||
        bitmap.bits.size() < bitmap.bytesPerRow * static_cast<std::size_t>(bitmap.height)) {
        return out;
    }
    out.bitsPerPixel = bitmap.bitsPerPixel;
    out.width = area.right - area.left;
    out.height = area.bottom - area.top;
    // Rounds the row up to a multiple of four: 5 pixels of 3 bytes take 15 bytes and become 16.
    // The padding stays zero from the assign below.
    out.bytesPerRow = (static_cast<std::size_t>(out.width) * bytesPerPixel + 3) / 4 * 4;
    out.bits.assign(out.bytesPerRow * static_cast<std::size_t>(out.height), 0);
    for (int row = 0; row < out.height; ++row) {
        // Bottom-up: the output's row 0 is the area's bottom row.
        const int sourceRow = bitmap.height - area.bottom + row;
        // With a height of 600 and an area from 100 to 300, output row 0 comes from source row 300
        // and row 199 from 499, the area's top line.
        const std::uint8_t* from = bitmap.bits.data() + static_cast<std::size_t>(sourceRow) * bitmap.bytesPerRow +
                                   static_cast<std::size_t>(area.left) * bytesPerPixel;
        std::memcpy(out.bits.data() + static_cast<std::size_t>(row) * out.bytesPerRow, from,
                    static_cast<std::size_t>(out.width) * bytesPerPixel);
    }
    return out;
}

CMrVtShare::CMrVtShare(std::string imageHost, std::string shareHost)
    : imageHost_(std::move(imageHost)), shareHost_(std::move(shareHost))
{
}

CMrVtShare::~CMrVtShare()
{
    *cancel_ = true;
    // The flag is raised before the join so that the worker can stop early. Destroying a thread
    // that is still joinable would end the program, and joining here keeps the notice window alive
    // until the worker is done.
    if (worker_.joinable()) {
        worker_.join();
    }
}

// The texts are copied into strings, so the caller's buffer is not needed afterwards.
void CMrVtShare::StoreShareRecord(const std::uint8_t* record)
{
    if (record != nullptr) {
        record_ = ShareRecord::Read(record);
    }
}

void CMrVtShare::SetPicturePath(const std::string& folder, const std::string& appName, std::int32_t userId)
{
    // The folder is joined without a separator, so it must already end in one.
    folder_ = folder + "tempforqzone/";
    path_ = folder_ + FormatText("%s_%d", appName.c_str(), userId) + ".jpg";
}

bool CMrVtShare::SaveShareScreenshot(HWND window, const RECT* box)
{
    if (path_.empty()) {
        return false;
    }
    std::error_code ignored;
    // A failure is not reported here; it shows when the JPEG cannot be written. An existing folder
    // is no error.
    std::filesystem::create_directories(platform::NativePath(folder_), ignored);
    platform::ScreenBitmap picture;
    if (!platform::CaptureScreen(window, &picture)) {
        return false;
    }
    if (box != nullptr) {
        // The box is taken in the picture's own pixels, counted from its top left corner.
        picture = CropBitmap(picture, *box);
    }
    const std::vector<std::uint8_t> rgb = ScreenBitmapToRgb(picture);
    if (rgb.empty()) {
        return false;
    }
    return WriteJpegFile(path_, rgb, picture.width, picture.height, kQuality) != 0;
}

std::unique_ptr<CMrVtImageUpload> CMrVtShare::MakeUploader()
{
    return std::make_unique<CMrVtImageUpload>();
}

std::unique_ptr<CMrVtImageUpload> CMrVtShare::PrepareUpload(const std::string& url)
{
    std::error_code error;
    // Fails for a path that was never set as well as for a missing folder, before an uploader is
    // made.
    if (folder_.empty() || !std::filesystem::is_directory(platform::NativePath(folder_), error)) {
        return nullptr;
    }
    std::string host;
    std::string object;
    std::uint16_t port = 80;
    if (!SplitHttpUrl(url, &host, &port, &object)) {
        return nullptr;
    }
    std::unique_ptr<CMrVtImageUpload> uploader = MakeUploader();
    uploader->SetTarget(host, object, port);
    return uploader;
}

// Runs the upload on the calling thread and returns only when it has ended, unlike Share; it opens
// no page.
void CMrVtShare::UploadShareImage(int gameId, int type)
{
    std::unique_ptr<CMrVtImageUpload> uploader = PrepareUpload(ImageUploadUrl(imageHost_, gameId, type));
    answer_ = uploader ? Upload(*uploader, path_) : std::string();
}

bool CMrVtShare::OpenPage(const std::string& url)
{
    // The page opener's thread, which tells the chat when nothing could show the page.
    CGameApp* app = ::GetApp();
    if (app == nullptr) {
        return false;
    }
    app->OpenWebPage(url, 0);
    return true;
}

void CMrVtShare::OpenSharePage()
{
    if (shareHost_.empty()) {
        if (CGameApp* app = ::GetApp()) {
            app->TellPageNotOpened({});
        }
        return;
    }
    OpenPage(SharePageUrl(shareHost_, record_, answer_));
}

void CMrVtShare::Share(HWND window, const RECT* box)
{
    // Set below and cleared in OnUploaded, both on the window's thread, so a plain bool is enough.
    if (uploading_) {
        return;
    }
    const bool saved = SaveShareScreenshot(window, box);
    if (CGameApp* app = ::GetApp()) {
        app->PostSystemChatLine(saved ? FormatText(kTextPictureSaved, path_.c_str())
                                      : std::string(kTextPictureNotSaved));
    }
    std::unique_ptr<CMrVtImageUpload> uploader = PrepareUpload(ImageUploadUrl(imageHost_, kGameId, kType));
    if (!notice_) {
        notice_ = std::make_unique<Notice>(*this);
    }
    // The window is kept between presses and created again only if it no longer exists. Without an
    // uploader or a window the page opens at once with the record's pictures alone.
    if (!uploader || (!notice_->Exists() && !notice_->Create())) {
        OnUploaded({});
        return;
    }
    // The last upload's worker posted its answer before it ended.
    if (worker_.joinable()) {
        // Assigning to a thread that is still joinable would end the program. The wait is short,
        // because uploading_ is false only once the last answer has been handled.
        worker_.join();
    }
    uploading_ = true;
    // The uploader and the worker's own check below use the same flag, so one store in the
    // destructor reaches both.
    uploader->SetCancel(cancel_);
    // The worker owns the uploader and the path; the answer comes back as a message, and one that
    // finds the window gone, or the share cancelled, is freed here.
    worker_ =
        std::thread([uploader = std::move(uploader), path = path_, hwnd = notice_->GetSafeHwnd(), cancel = cancel_] {
            // The lambda captures the path, the window handle and the shared flag by value and not
            // this, so it touches no member from its thread.
            auto answer = std::make_unique<std::string>(Upload(*uploader, path));
            if (!*cancel && PostMessage(hwnd, kShareUploaded, reinterpret_cast<WPARAM>(answer.get()), 0)) {
                // Released only after a successful post, so the string has one owner. The window
                // may already have freed it by now, so it must not be read after posting.
                static_cast<void>(answer.release());
            }
        });
}

void CMrVtShare::OnUploaded(std::string answer)
{
    uploading_ = false;
    // Replaced even by an empty answer, so the page never shows a picture from an earlier upload.
    answer_ = std::move(answer);
    OpenSharePage();
}
