/*
 * Sends saved replays by FTP without holding up the caller. UploadSavedReplay gathers the
 * settings, FtpPutFileAsync copies them into a job of fixed-size fields, and a worker thread runs
 * FtpUploadThread on it. The job has one owner at a time: the caller until the thread starts, then
 * the worker, then the notified window if there is one. One mutex guards the list of workers and
 * another the replaceable transfer function.
 */
#include "framework/shell/ReplayUpload.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/core/EngineFiles.h"
#include "framework/core/CGameApp.h"
#include "net/ZekKeyTable.h"
#include "net/ZekLog.h"
#include "platform/MessageLoop.h"
#include "platform/PrivateFile.h"

namespace {

std::mutex gTransferMutex;
std::function<bool(const platform::FtpUpload&)> gTransfer;

// The workers still at work. Each takes itself off the list and detaches when its upload is done,
// so a finished upload leaves no thread behind; the end of the program joins those still working.
class Workers {
public:
    ~Workers() { JoinAll(); }
    // Starts a worker on work. The list is locked while the thread starts, so a worker that ends at
    // once still finds itself there.
    void Start(std::function<void()> work)
    {
        std::lock_guard lock(mutex_);
        threads_.emplace_back([this, work = std::move(work)] {
            work();
            Finished();
        });
    }
    std::size_t Running()
    {
        std::lock_guard lock(mutex_);
        return threads_.size();
    }
    void JoinAll()
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(mutex_);
            // The threads are taken out under the lock but joined after it is released: a
            // finishing worker needs the same mutex in Finished, so joining with it held would
            // deadlock.
            threads.swap(threads_);
        }
        for (std::thread& t : threads) {
            t.join();
        }
    }

private:
    // On the worker: off the list and detached, unless JoinAll has taken it and waits for it.
    void Finished()
    {
        std::lock_guard lock(mutex_);
        const auto self = std::find_if(threads_.begin(), threads_.end(),
                                       [](const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
        if (self != threads_.end()) {
            // Detaching has to come before the erase, because destroying a std::thread that is
            // still joinable ends the program.
            self->detach();
            threads_.erase(self);
        }
    }

    std::mutex mutex_;
    std::vector<std::thread> threads_;
};

Workers& TheWorkers()
{
    // Made at the first use; its destructor at program exit joins the workers still listed.
    static Workers workers;
    return workers;
}

template <std::size_t N> bool CopyField(char (&field)[N], std::string_view text)
{
    // One byte stays free for the terminator, so the 64-byte server field takes at most 63. A text
    // with a zero inside is refused too, since it would read back shortened. The fields start
    // zeroed, so no terminator has to be written.
    if (text.size() >= N || text.find('\0') != std::string_view::npos) {
        return false;
    }
    std::copy(text.begin(), text.end(), field);
    return true;
}

bool Transfer(const platform::FtpUpload& upload)
{
    std::function<bool(const platform::FtpUpload&)> transfer;
    {
        std::lock_guard lock(gTransferMutex);
        // Copied under the lock and called outside it, so a long transfer blocks neither other
        // workers nor a change of the function.
        transfer = gTransfer;
    }
    if (transfer) {
        return transfer(upload);
    }
    std::string error;
    if (!platform::FtpPutFile(upload, &error)) {
        ZekLog("the replay upload failed: %s", error.c_str());
        return false;
    }
    return true;
}

} // namespace

FtpUploadJob::~FtpUploadJob()
{
    platform::WipeBytes(password, sizeof password);
}

bool FtpPutFileAsync(const std::string& localFile, const std::string& server, const std::string& remoteFolder,
                     const std::string& remoteName, const std::string& userName, std::string_view password,
                     HWND notifyWindow, UINT notifyMessage)
{
    auto job = std::make_unique<FtpUploadJob>();
    job->notifyWindow = notifyWindow;
    job->notifyMessage = notifyMessage;
    // The first text that does not fit ends the chain, and the unique_ptr frees the half-filled
    // job on return.
    if (!CopyField(job->localFile, localFile) || !CopyField(job->server, server) ||
        !CopyField(job->remoteFolder, remoteFolder) || !CopyField(job->remoteName, remoteName) ||
        !CopyField(job->userName, userName) || !CopyField(job->password, password)) {
        ZekLog("a replay upload was not started: a name is longer than its field");
        return false;
    }
    // std::function needs a copyable callable, which a lambda holding a unique_ptr is not; the job
    // therefore crosses as a raw pointer and FtpUploadThread takes ownership again at once.
    TheWorkers().Start([owned = job.release()] { FtpUploadThread(owned); });
    return true;
}

int FtpUploadThread(FtpUploadJob* job)
{
    std::unique_ptr<FtpUploadJob> owned(job);
    platform::FtpUpload upload;
    upload.server = job->server;
    // The remote path is the folder and the name together, at most 260 bytes.
    upload.remotePath = (std::string(job->remoteFolder) + job->remoteName).substr(0, 260);
    upload.localFile = job->localFile;
    upload.user = job->userName;
    upload.password = job->password;
    const int result = Transfer(upload) ? 1 : 0;
    // Set before the notice is posted, because from then on the window may already have freed the
    // job.
    job->done = 1;
    if (job->notifyWindow != 0) {
        // Ownership is given up before posting, as the window may delete the job before
        // PostMessage returns. If the post is refused nobody else will, so it is deleted here.
        FtpUploadJob* handed = owned.release();
        if (!PostMessage(handed->notifyWindow, handed->notifyMessage, reinterpret_cast<WPARAM>(handed), result)) {
            delete handed;
        }
    }
    return result;
}

void UploadSavedReplay(const std::string& path)
{
    const CGameApp* app = GetApp();
    if (app == nullptr) {
        return;
    }
    const std::string server = app->GameIniText("Replay", "UploadServer");
    if (server.empty()) {
        ZekLog("no replay upload server is set");
        return;
    }
    const std::string user = app->GameIniText("Replay", "UploadUser");
    std::string_view password;
    if (const std::uint8_t* entry = app->GetKeyTable().Entry(kReplayUploadKeyEntry)) {
        const char* text = reinterpret_cast<const char*>(entry);
        // The text ends at the first zero, or fills the whole entry when there is none. Without an
        // entry the password stays empty and the upload is still tried. The view points into the
        // key table; FtpPutFileAsync copies it into the job before it returns.
        password = std::string_view(text, std::find(text, text + ZekKeyTable::kEntryBytes, '\0') - text);
    }
    // With no window to notify, the worker frees the job itself. The result can be dropped because
    // a refused start has already been logged.
    static_cast<void>(FtpPutFileAsync(path, server, "", GetFileNameWithExt(path), user, password, 0, 0));
}

void JoinReplayUploads()
{
    TheWorkers().JoinAll();
}

std::size_t ReplayUploadsAtWork()
{
    return TheWorkers().Running();
}

void SetFtpTransferForTesting(std::function<bool(const platform::FtpUpload&)> transfer)
{
    std::lock_guard lock(gTransferMutex);
    gTransfer = std::move(transfer);
}
