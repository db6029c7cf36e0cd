/*
 * Holds the state of the wait dialog and hands a complete picture of it to the shared state after
 * each change. CreateDialog makes the window first and then sends it the skin path, so the skin is
 * loaded inside WindowProc. ShowText and Hide switch two window timers: one hides the dialog after
 * its time, the other turns the wait bar. WindowProc also passes the lobby's signature reply on to
 * the application object.
 */
#include "framework/core/CommWaitDlg.h"

#include <cstring>
#include <utility>

#include "engine/core/EngineFiles.h"
#include "framework/core/CGameApp.h"
#include "framework/core/FrameworkUtils.h"
#include "framework/core/LobbyMessages.h"
#include "net/ZekLog.h"
#include "platform/ImageDecode.h"
#include "platform/Ini.h"
#include "platform/MessageLoop.h"

namespace {

// The skin's texts are read as into the dialog's buffers.
constexpr std::size_t kMaxSkinName = 258;
constexpr std::size_t kPathBytes = 260;
// A background far larger than the dialog is no skin of it.
constexpr std::uint64_t kMaxBitmapBytes = 16ull * 1024 * 1024;
constexpr COLORREF kDefaultForeground = RGB(46, 70, 26);
constexpr COLORREF kDefaultBackground = RGB(115, 148, 66);

// The decoded frame as words 0xAARRGGBB.
std::shared_ptr<const WaitDialogPicture::Bitmap> ToBitmap(const platform::DecodedImage& image)
{
    auto bitmap = std::make_shared<WaitDialogPicture::Bitmap>();
    bitmap->width = image.width;
    bitmap->height = image.height;
    // Both factors are widened before the multiplication, so the product is not formed in a
    // narrower type.
    const std::size_t count = static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height);
    bitmap->pixels.resize(count);
    // Bytes per pixel: a palette index takes 1, an index with alpha 2, direct colour 4. A 10 by 10
    // paletted image with alpha thus needs 200 bytes, and a shorter buffer yields null.
    const std::size_t step = image.paletted ? (image.hasAlpha ? 2 : 1) : 4;
    if (image.pixels.size() < count * step) {
        return nullptr;
    }
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = image.pixels.data() + i * step;
        std::uint32_t r = 0;
        std::uint32_t g = 0;
        std::uint32_t b = 0;
        if (image.paletted) {
            const std::size_t entry = static_cast<std::size_t>(p[0]) * 3;
            // Index 5 reads palette bytes 15 to 17; an index beyond the palette leaves the pixel
            // black.
            if (entry + 2 < image.palette.size()) {
                r = image.palette[entry];
                g = image.palette[entry + 1];
                b = image.palette[entry + 2];
            }
        } else {
            // Direct colour lies in memory as blue, green, red.
            b = p[0];
            g = p[1];
            r = p[2];
        }
        // Alpha is forced to 0xFF and the source's own is ignored. Red 46, green 70, blue 26
        // become 0xFF2E461A.
        bitmap->pixels[i] = 0xFF000000u | (r << 16) | (g << 8) | b;
    }
    return bitmap;
}

std::shared_ptr<const WaitDialogPicture::Bitmap> LoadBitmapFile(const std::string& path)
{
    const std::optional<std::string> bytes = ReadWholeFile(path);
    if (!bytes) {
        ZekLog("the wait dialog's bitmap %s cannot be read", path.c_str());
        return nullptr;
    }
    platform::DecodedImage image;
    std::string error;
    if (!platform::DecodeImage(bytes->data(), bytes->size(), platform::ImageFileType::Bmp, &image, &error,
                               kMaxBitmapBytes)) {
        ZekLog("the wait dialog's bitmap %s is not used: %s", path.c_str(), error.c_str());
        return nullptr;
    }
    return ToBitmap(image);
}

COLORREF SkinColour(const std::string& skinIni, const char* key, COLORREF fallback)
{
    return ParseRgb(GetPrivateProfileString("CommColors", key, "", skinIni).substr(0, kMaxSkinName), fallback);
}

} // namespace

CommWaitDlg::CommWaitDlg(std::shared_ptr<WaitDialogState> state) : state_(std::move(state)) {}

CommWaitDlg::~CommWaitDlg()
{
    // Done in this destructor, while the WindowProc override and the members it uses still exist.
    Destroy();
}

bool CommWaitDlg::CreateDialog(const std::string& skinIniPath)
{
    std::string error;
    // From the lobby only its signature answer (a record) and a close.
    if (!CreatePublished(kClassName, {WM_COPYDATA, WM_CLOSE}, &error)) {
        ZekLog("the wait dialog is not published (%s); the lobby's signatures cannot reach it", error.c_str());
        // An ordinary window is the fallback; creation fails only when this one cannot be made
        // either.
        if (!Create()) {
            return false;
        }
    }
    // The path goes as the dialog's own copy, as long as its buffer.
    auto* copy = new char[kPathBytes]();
    // The array is zeroed and at most 259 bytes are copied, so the text stays terminated; a longer
    // path is cut.
    std::strncpy(copy, skinIniPath.c_str(), kPathBytes - 1);
    // Ownership of the copy passes with the message: WindowProc frees it on arrival,
    // OnDroppedMessage when it is discarded.
    SendMessage(GetSafeHwnd(), kLoadSkin, reinterpret_cast<WPARAM>(copy), 0);
    return true;
}

void CommWaitDlg::ShowText(const std::string& text, int seconds)
{
    text_ = text;
    // The bar starts only on the change from hidden to shown, so a new text during a wait does not
    // restart it.
    if (!shown_) {
        shown_ = true;
        bar_.Start(GetSafeHwnd(), kBarPeriodMs);
    }
    // A show without a time stays until hidden, whatever an earlier timed show asked for.
    KillHideTimer();
    if (seconds > 0) {
        // A value of 5 hides the dialog after 5000 ms.
        hideTimer_ = SetTimer(GetSafeHwnd(), kHideTimerId, static_cast<UINT>(seconds) * 1000u);
    }
    Publish();
}

void CommWaitDlg::Hide()
{
    KillHideTimer();
    if (shown_) {
        shown_ = false;
        bar_.Stop(GetSafeHwnd());
    }
    Publish();
}

LRESULT CommWaitDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COPYDATA: {
        const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        if (data != nullptr && data->dwData == kLobbySignReply) {
            if (CGameApp* app = GetApp()) {
                app->OnLobbySignReply(*data);
            }
        }
        // Every WM_COPYDATA is answered with 1, including types that are ignored here.
        return 1;
    }
    case kLoadSkin: {
        // Takes ownership at once, so the buffer is freed however LoadSkin ends.
        std::unique_ptr<char[]> path(reinterpret_cast<char*>(wParam));
        LoadSkin(path ? std::string(path.get()) : std::string());
        return 0;
    }
    case WM_TIMER:
        if (wParam == kHideTimerId) {
            // Hide also kills the timer, which would otherwise keep firing.
            Hide();
        } else if (wParam == WaitBar::kTimerId) {
            bar_.Rotate();
            Publish();
        }
        return 0;
    case WM_DESTROY:
        KillHideTimer();
        bar_.Stop(GetSafeHwnd());
        break;
    default:
        break;
    }
    return Window::WindowProc(message, wParam, lParam);
}

void CommWaitDlg::OnDroppedMessage(const MSG& msg)
{
    if (msg.message == kLoadSkin) {
        // The array form of delete matches the new[] in CreateDialog.
        delete[] reinterpret_cast<char*>(msg.wParam);
    }
}

void CommWaitDlg::LoadSkin(const std::string& skinIniPath)
{
    skinIniPath_ = skinIniPath;
    // Dropped before loading, so a skin without a usable bitmap does not keep the previous one.
    background_.reset();
    if (!skinIniPath.empty()) {
        const std::string name =
            GetPrivateProfileString("BitmapResource", "CommDlgBK", "", skinIniPath).substr(0, kMaxSkinName);
        if (!name.empty()) {
            const std::size_t slash = skinIniPath.find_last_of("/\\");
            // The slash is kept: "skins/a/x.ini" gives "skins/a/". A path without a slash gives an
            // empty folder, and the bitmap name is then used alone.
            const std::string folder = slash == std::string::npos ? std::string() : skinIniPath.substr(0, slash + 1);
            background_ = LoadBitmapFile(folder + name);
        }
    }
    bar_.SetColors(skinIniPath.empty() ? kDefaultForeground : SkinColour(skinIniPath, "WaitBarfg", kDefaultForeground),
                   skinIniPath.empty() ? kDefaultBackground : SkinColour(skinIniPath, "WaitBarbg", kDefaultBackground));
    Publish();
}

void CommWaitDlg::Publish()
{
    if (!state_) {
        return;
    }
    // The picture is rebuilt in full each time, so the receiver needs no earlier one to make sense
    // of it.
    WaitDialogPicture picture;
    picture.shown = shown_;
    picture.text = text_;
    picture.bands = bar_.GetBands();
    picture.barBackground = bar_.GetBackground();
    picture.background = background_;
    state_->Publish(std::move(picture));
}

void CommWaitDlg::KillHideTimer()
{
    // hideTimer_ is nonzero only while a hide timer is set, which makes repeated calls harmless.
    if (hideTimer_ != 0) {
        KillTimer(GetSafeHwnd(), kHideTimerId);
        hideTimer_ = 0;
    }
}
