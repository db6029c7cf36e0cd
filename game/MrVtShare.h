// MrVtShare: sharing a round's result. The server sends the share record beforehand; the share
// button saves a JPEG picture of the settlement box (the whole window's picture without a box),
// uploads it to the platform's image service and opens the social network's one-key share page
// with the game's title, description and summary, the server's link and the pictures, the
// uploaded one first. The two hosts are settings.
//
// User-interface thread. The share button's upload runs on a worker of its own, which owns all it
// uses and posts the answer back to the share's window, so that the window's thread never waits for
// the image service; the page opens once the answer is back. The share owns the worker: its end
// cancels an upload under way and joins the worker, which then posts nothing.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/ScreenCapture.h"
#include "platform/WinTypes.h"

class CMrVtImageUpload;

// The body of game code 19840345: 260 bytes, GBK texts.
struct ShareRecord {
    static constexpr std::size_t kBytes = 260;
    static constexpr std::size_t kTextBytes = 128;

    std::int32_t campaignRoom = 0; // compared with the room record by the sign-in box
    std::string link;              // the link to share
    std::string pictures;          // the game's picture links

    static ShareRecord Read(const std::uint8_t* p);
};

// The one-key share page for the record and the uploaded picture's answer text (empty: none).
std::string SharePageUrl(const std::string& shareHost, const ShareRecord& record, const std::string& answerText);
// "http://" + host + "/img/upload?gameid=%d&type=%d".
std::string ImageUploadUrl(const std::string& imageHost, int gameId, int type);
// The rectangle inside a screen of w x h: left and top raised to 0, right and bottom lowered.
RECT ClipToScreen(RECT box, int width, int height);
// The rectangle's pixels of a bottom-up bitmap (the rectangle inside it), rows 4-byte aligned.
platform::ScreenBitmap CropBitmap(const platform::ScreenBitmap& bitmap, RECT area);

class CMrVtShare {
public:
    static constexpr int kQuality = 75;
    static constexpr int kGameId = 470;
    static constexpr int kType = 1;

    CMrVtShare(std::string imageHost, std::string shareHost);
    // Cancels an upload under way and waits for its worker (about a second at most).
    virtual ~CMrVtShare();
    CMrVtShare(const CMrVtShare&) = delete;
    CMrVtShare& operator=(const CMrVtShare&) = delete;

    // Game code 19840345; nothing for a null record.
    void StoreShareRecord(const std::uint8_t* record);
    // The picture's path: the folder "tempforqzone/" below the writable program folder, "%s_%d.jpg"
    // with the application's name and the user's id.
    void SetPicturePath(const std::string& folder, const std::string& appName, std::int32_t userId);
    // The settlement box's rectangle (null: the whole picture) of the window's picture as a JPEG.
    // False when nothing was written.
    bool SaveShareScreenshot(HWND window, const RECT* box);
    // Uploads the picture; its answer replaces the kept answer text ("" when the folder is missing,
    // without any upload).
    void UploadShareImage(int gameId, int type);
    // Opens the share page with the user's browser; without a share host the chat says the page has
    // no address.
    void OpenSharePage();
    // The share button: the save now, then the upload on a worker, and the page once its answer is
    // back (the view relays its game code first). The chat tells where the picture went. A press
    // while an upload is under way does nothing.
    void Share(HWND window, const RECT* box);
    // Whether the share button's upload is under way.
    bool IsUploading() const { return uploading_; }

    const ShareRecord& GetRecord() const { return record_; }
    const std::string& GetAnswerText() const { return answer_; }
    const std::string& GetPicturePath() const { return path_; }

protected:
    virtual std::unique_ptr<CMrVtImageUpload> MakeUploader();
    // Hands the page to the application's page opener; false without an application.
    virtual bool OpenPage(const std::string& url);

private:
    class Notice;

    // The uploader for the picture, or null when there is no folder or the address is not http.
    std::unique_ptr<CMrVtImageUpload> PrepareUpload(const std::string& url);
    // The upload's answer comes back: the page opens with it.
    void OnUploaded(std::string answer);

    std::string imageHost_;
    std::string shareHost_;
    ShareRecord record_;
    std::string answer_;
    std::string folder_;
    std::string path_;
    std::unique_ptr<Notice> notice_;
    bool uploading_ = false;
    std::shared_ptr<std::atomic<bool>> cancel_ = std::make_shared<std::atomic<bool>>(false);
    std::thread worker_; // the share button's upload, until joined
};
