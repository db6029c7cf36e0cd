// The upload of saved match replays: each file goes to the replay upload server by FTP on a short
// worker thread of its own, which owns its job record and lets itself go when it is done. The server and the user name
// are settings of the game ini ("Replay" "UploadServer" and "UploadUser"); the password is entry kReplayUploadKeyEntry
// of the key file, so that it is never kept in the clear beside them. Nothing is shown to the user and a failed upload
// is silent but for a log line.
//
// FtpPutFileAsync runs on any thread; the worker notifies through a posted message.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/FtpClient.h"
#include "platform/WinTypes.h"

// The key file's entry holding the replay upload password (its text up to the first NUL).
constexpr std::size_t kReplayUploadKeyEntry = 5;

// One upload, zeroed when made; the worker owns it from the start. Each text is NUL-terminated
// inside its field (longer texts are refused before a job is made).
struct FtpUploadJob {
    FtpUploadJob() = default;
    ~FtpUploadJob();
    FtpUploadJob(const FtpUploadJob&) = delete;
    FtpUploadJob& operator=(const FtpUploadJob&) = delete;

    HWND notifyWindow = 0; // told when done (0: nobody; the worker then frees the job)
    UINT notifyMessage = 0;
    std::int32_t done = 0; // 1 once the worker has finished
    char server[64] = {};
    char remoteFolder[260] = {};
    char remoteName[260] = {};
    char localFile[260] = {};
    char userName[32] = {};
    char password[32] = {};
};

// Copies the texts into a new job and starts the worker on it; the worker posts the job's message
// with wParam = the job and lParam = the result (1 sent, 0 not) to the window, which then owns the
// job. False (no job, no thread) when a text does not fit its field.
// The password is wiped from the job when the job goes.
bool FtpPutFileAsync(const std::string& localFile, const std::string& server, const std::string& remoteFolder,
                     const std::string& remoteName, const std::string& userName, std::string_view password,
                     HWND notifyWindow, UINT notifyMessage);
// The worker's body: the upload, the done flag and the notice (or the job freed). The result.
int FtpUploadThread(FtpUploadJob* job);
// Uploads a saved replay to the replay upload server named by the settings; nothing without a
// server. The remote name is the file's name with its extension in lower case.
void UploadSavedReplay(const std::string& path);
// Waits for every upload worker still at work (the program's end, the tests).
void JoinReplayUploads();
// The upload workers still at work. Each takes itself off and detaches as soon as its upload is
// done, so a finished upload leaves no thread waiting for a join.
std::size_t ReplayUploadsAtWork();
// Lets tests stand in for the FTP transfer; empty restores it.
void SetFtpTransferForTesting(std::function<bool(const platform::FtpUpload&)> transfer);
