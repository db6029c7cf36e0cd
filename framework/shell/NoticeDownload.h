// The room notice download: a NoticeRequest names the page of the room's notice and the local file
// it is copied into; NoticeDownloadThread fetches it on a thread of its own and hands the request
// back to the frame window with WM_NOTICE_DOWNLOADED. A notice counts only when its body begins
// with "<notify>" (any case) and is no longer than kMaxNoticeBytes; then the local file holds
// exactly the body and the done flag is set. A longer body is cut off at the cap and dropped, and
// the local file is replaced whole or not at all, so that downloads running at once never mix.
//
// The download thread touches only its request and the local file; the frame window reads the
// done flag in the message's handler, after the thread has posted it.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

#include "platform/WinMessages.h"

// Posted to the frame window when a download has ended; wParam is the NoticeRequest, which the
// window keeps.
constexpr UINT WM_NOTICE_DOWNLOADED = WM_APP + 1559;

// A notice is a few lines of chat markup: anything longer is no notice of ours.
constexpr std::size_t kMaxNoticeBytes = 8 * 1024;

struct NoticeRequest {
    HWND window = 0;  // notified when the download ends
    int reserved = 0; // always 0: the window reads the result only then
    std::atomic<bool> done{false};
    std::string host;      // the room's notice host
    std::string path;      // "/notify/game/<game id>.txt"
    std::string localFile; // "<temp folder><notice number>_<game id>.txt"
};

// The notice's address: "http://<host><path>" (a slash put between when the path has none). Empty when
// the host is not a plain host name (letters, digits, '.', '-', and an optional ":port"), so that a
// host from outside cannot turn the address into another one.
std::string NoticeUrl(const NoticeRequest& request);
// Copies the notice into the local file; true, with the done flag set, when the whole body came and
// began with "<notify>". cancel ends a transfer under way.
bool DownloadNotice(NoticeRequest& request, const std::atomic<bool>* cancel);
// The download thread's body: DownloadNotice, then WM_NOTICE_DOWNLOADED to the request's window
// when that window still exists.
void NoticeDownloadThread(NoticeRequest* request, const std::atomic<bool>* cancel);
