// The upload of saved match replays: a saved match replay handed to the transfer on a worker
// thread when the match asks for it, the worker's job handed to the window or freed, each worker
// let go when it is done, and the FTP client's refusals before any connection.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

#include "framework/shell/ReplayUpload.h"
#include "tests/framework/shell/ReplayPanelTest.h"
#include "tests/support/FreedMemoryWatch.h"
#include "tests/support/LoopbackStream.h"
#include "tests/support/WaitUntil.h"

namespace replaytest {
namespace {

TEST_F(RecorderTest, ASavedMatchReplayIsUploadedWhenTheMatchAsksForIt)
{
    std::mutex mutex;
    std::vector<platform::FtpUpload> uploads;
    SetFtpTransferForTesting([&](const platform::FtpUpload& upload) {
        std::lock_guard lock(mutex);
        uploads.push_back(upload);
        return true;
    });
    ASSERT_TRUE(WritePrivateProfileString("Replay", "UploadServer", "ftp.example.com", app.GetIniPath()));
    ASSERT_TRUE(WritePrivateProfileString("Replay", "UploadUser", "rep", app.GetIniPath()));
    app.SetMatchMode(true);
    app.MatchInfo().playerCount = 99; // more players than there are: no more blocks than records
    auto* recorder = MakePanel<FixedTimeRecorder<ReplayRecorder2>>();

    for (const int upload : {0, 1}) {
        app.MatchInfo().replayUpload = upload;
        recorder->StartRecording();
        EXPECT_EQ(recorder->RecordTable(), 8);
        // Also a replay that is not written goes up when the match asks for it.
        const std::string path = recorder->SaveRecording(0);
        JoinReplayUploads();
        std::lock_guard lock(mutex);
        ASSERT_EQ(uploads.size(), static_cast<std::size_t>(upload));
        if (upload == 1) {
            EXPECT_EQ(uploads[0].server, "ftp.example.com");
            EXPECT_EQ(uploads[0].user, "rep");
            EXPECT_EQ(uploads[0].localFile, path);
            EXPECT_EQ(uploads[0].remotePath, GetFileNameWithExt(path));
            EXPECT_EQ(uploads[0].port, 21);
            EXPECT_FALSE(uploads[0].passive);
        }
    }
    SetFtpTransferForTesting({});
}

TEST(ReplayUpload, TheWorkerHandsItsJobToTheWindowOrFreesIt)
{
    SetFtpTransferForTesting([](const platform::FtpUpload& upload) { return upload.remotePath == "dir/a.lqrep"; });
    struct Receiver : platform::Window {
        ~Receiver() override { Destroy(); }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_APP + 7) {
                std::unique_ptr<FtpUploadJob> job(reinterpret_cast<FtpUploadJob*>(wParam));
                results.push_back(std::string(job->remoteFolder) + job->remoteName + "=" + std::to_string(lParam) +
                                  (job->done == 1 ? " done" : ""));
            }
            return 0;
        }
        void OnDroppedMessage(const MSG& msg) override { delete reinterpret_cast<FtpUploadJob*>(msg.wParam); }
        std::vector<std::string> results;
    } receiver;
    ASSERT_TRUE(receiver.Create());
    ASSERT_TRUE(FtpPutFileAsync("/tmp/a", "h", "dir/", "a.lqrep", "u", "p", receiver.GetSafeHwnd(), WM_APP + 7));
    ASSERT_TRUE(FtpPutFileAsync("/tmp/b", "h", "dir/", "b.lqrep", "u", "p", receiver.GetSafeHwnd(), WM_APP + 7));
    // Nobody to tell: the worker frees the job itself.
    ASSERT_TRUE(FtpPutFileAsync("/tmp/c", "h", "", "c.lqrep", "u", "p", 0, 0));
    // A text longer than its field starts nothing.
    EXPECT_FALSE(FtpPutFileAsync("/tmp/d", std::string(64, 'h'), "", "d", "u", "p", 0, 0));
    EXPECT_FALSE(FtpPutFileAsync("/tmp/d", "h", "", "d", "u", std::string(32, 'p'), 0, 0));
    JoinReplayUploads();
    platform::PumpUntilIdle();
    std::sort(receiver.results.begin(), receiver.results.end());
    EXPECT_EQ(receiver.results, (std::vector<std::string>{"dir/a.lqrep=1 done", "dir/b.lqrep=0 done"}));
    SetFtpTransferForTesting({});
}

// The password goes from the caller to the job, to the transfer and back to the heap; no copy of it
// is given back unwiped.
TEST(ReplayUpload, NoCopyOfThePasswordIsLeftInFreedMemory)
{
    const std::string password = "password-that-must-not-linger";
    std::atomic<std::size_t> seen{0};
    SetFtpTransferForTesting([&seen, &password](const platform::FtpUpload& upload) {
        seen += upload.password == password ? 1 : 0; // the two workers at once
        return true;
    });
    struct Receiver : platform::Window {
        ~Receiver() override { Destroy(); }
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            (void)lParam;
            if (message == WM_APP + 7) {
                delete reinterpret_cast<FtpUploadJob*>(wParam);
            }
            return 0;
        }
    } receiver;
    ASSERT_TRUE(receiver.Create());
    {
        testsupport::FreedMemoryWatch watch(password);
        ASSERT_TRUE(FtpPutFileAsync("/tmp/a", "h", "", "a.lqrep", "u", password, receiver.GetSafeHwnd(), WM_APP + 7));
        ASSERT_TRUE(FtpPutFileAsync("/tmp/b", "h", "", "b.lqrep", "u", password, 0, 0));
        JoinReplayUploads();
        platform::PumpUntilIdle();
        EXPECT_EQ(seen.load(), 2u);
        EXPECT_EQ(watch.Found(), 0u) << "blocks given back with the password in them";
    }
    SetFtpTransferForTesting({});
}

// A worker is done with itself when its upload is: none is left for the program's end to join.
TEST(ReplayUpload, AFinishedUploadLeavesNoThreadBehind)
{
    // Holds every transfer until opened; opened, joined and the transfer restored on every way out.
    struct Gate {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
        void Open()
        {
            {
                std::lock_guard lock(mutex);
                open = true;
            }
            opened.notify_all();
        }
        ~Gate()
        {
            Open();
            JoinReplayUploads();
            SetFtpTransferForTesting({});
        }
    } gate;
    SetFtpTransferForTesting([&gate](const platform::FtpUpload&) {
        std::unique_lock lock(gate.mutex);
        return gate.opened.wait_for(lock, testsupport::kWaitLimit, [&gate] { return gate.open; });
    });
    for (const char* name : {"a.lqrep", "b.lqrep", "c.lqrep"}) {
        ASSERT_TRUE(FtpPutFileAsync("/tmp/a", "h", "", name, "u", "p", 0, 0));
    }
    EXPECT_EQ(ReplayUploadsAtWork(), 3u) << "all three are held in their transfer";
    gate.Open();
    EXPECT_TRUE(testsupport::WaitUntil([] { return ReplayUploadsAtWork() == 0; }))
        << ReplayUploadsAtWork() << " finished uploads still wait for a join";
}

TEST(FtpClient, OnlyAPlainHostAndAReadableFileAreTried)
{
    testsupport::TempFolder folder{"mrvt-ftp-"};
    const std::string file = (folder.Path() / "a.lqrep").string();
    std::ofstream(file) << "bytes";
    struct Case {
        const char* server;
        std::string local;
        const char* why;
    };
    const Case cases[] = {
        {"user:pw@evil.example", file, "not a plain host"},
        {"host/../x", file, "not a plain host"},
        {"", file, "not a plain host"},
        {"127.0.0.1", (folder.Path() / "missing").string(), "cannot be read"},
    };
    for (const Case& c : cases) {
        platform::FtpUpload upload;
        upload.server = c.server;
        upload.localFile = c.local;
        upload.remotePath = "a.lqrep";
        std::string error;
        EXPECT_FALSE(platform::FtpPutFile(upload, &error)) << c.server;
        EXPECT_NE(error.find(c.why), std::string::npos) << error;
    }
}

// The server's side of one FTP session, as far as an upload needs it: the login (refused for any
// other password than "pw"), the active-mode data address (EPRT or PORT), the binary type and the
// STOR, whose data it reads from its own connection to the client. It writes down the commands and
// keeps the bytes stored.
struct FtpSession {
    std::vector<std::string> commands;
    std::string stored;

    void Run(testsupport::LoopbackStream& control)
    {
        std::uint16_t dataPort = 0;
        control.Write("220 ready\r\n");
        for (std::string line; control.ReadUntil("\r\n", &line);) {
            line.resize(line.size() - 2);
            commands.push_back(line);
            const std::string verb = line.substr(0, line.find(' '));
            const std::string arg = line.find(' ') == std::string::npos ? "" : line.substr(line.find(' ') + 1);
            if (verb == "USER") {
                control.Write("331 password\r\n");
            } else if (verb == "PASS") {
                if (arg != "pw") {
                    control.Write("530 not logged in\r\n");
                    return;
                }
                control.Write("230 logged in\r\n");
            } else if (verb == "PWD") {
                control.Write("257 \"/\"\r\n");
            } else if (verb == "EPRT") { // |1|127.0.0.1|port|
                const std::size_t end = arg.rfind('|');
                const std::size_t begin = arg.rfind('|', end - 1);
                dataPort = static_cast<std::uint16_t>(std::stoi(arg.substr(begin + 1, end - begin - 1)));
                control.Write("200 ok\r\n");
            } else if (verb == "PORT") { // h1,h2,h3,h4,p1,p2
                const std::size_t last = arg.rfind(',');
                const std::size_t before = arg.rfind(',', last - 1);
                dataPort = static_cast<std::uint16_t>(std::stoi(arg.substr(before + 1, last - before - 1)) * 256 +
                                                      std::stoi(arg.substr(last + 1)));
                control.Write("200 ok\r\n");
            } else if (verb == "TYPE") {
                control.Write(arg == "I" ? "200 binary\r\n" : "504 no\r\n");
            } else if (verb == "STOR") {
                auto data = testsupport::LoopbackStream::Connect(dataPort);
                if (!data) {
                    control.Write("425 no data connection\r\n");
                    continue;
                }
                control.Write("150 sending\r\n");
                for (testsupport::Bytes piece = data->ReadFor(200); !piece.empty(); piece = data->ReadFor(200)) {
                    stored += testsupport::ToText(piece);
                }
                control.Write("226 stored\r\n");
            } else if (verb == "QUIT") {
                control.Write("221 bye\r\n");
                return;
            } else {
                control.Write("502 not here\r\n");
            }
        }
    }
};

TEST(FtpClient, AFileGoesUpInActiveModeAsBinaryUnderItsOwnName)
{
    testsupport::TempFolder folder{"mrvt-ftp-"};
    const std::string file = (folder.Path() / "a.lqrep").string();
    std::string bytes(70000, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = static_cast<char>(i * 7 + i / 251); // every byte value, CR and LF among them
    }
    std::ofstream(file, std::ios::binary) << bytes;

    for (const char* password : {"pw", "wrong-secret"}) {
        SCOPED_TRACE(password);
        FtpSession session;
        testsupport::ScriptedPeer server([&](testsupport::LoopbackStream& control) { session.Run(control); });
        platform::FtpUpload upload;
        upload.server = "127.0.0.1";
        upload.port = server.Port();
        upload.remotePath = "\xC2\xBC\xCF\xF1 1.lqrep"; // 录像 1.lqrep
        upload.localFile = file;
        upload.user = "rep";
        upload.password = password;
        upload.connectTimeoutS = 5;
        upload.transferTimeoutS = 5;
        std::string error;
        const bool sent = platform::FtpPutFile(upload, &error);
        server.Join();
        if (std::string(password) == "pw") {
            EXPECT_TRUE(sent) << error;
            EXPECT_EQ(session.stored.size(), bytes.size());
            EXPECT_TRUE(session.stored == bytes);
            EXPECT_NE(std::find(session.commands.begin(), session.commands.end(), "TYPE I"), session.commands.end());
            EXPECT_NE(
                // STOR 录像 1.lqrep
                std::find(session.commands.begin(), session.commands.end(), "STOR \xE5\xBD\x95\xE5\x83\x8F 1.lqrep"),
                session.commands.end());
            EXPECT_TRUE(std::any_of(session.commands.begin(), session.commands.end(), [](const std::string& c) {
                return c.rfind("EPRT ", 0) == 0 || c.rfind("PORT ", 0) == 0;
            })) << "not active mode";
        } else {
            EXPECT_FALSE(sent);
            EXPECT_TRUE(session.stored.empty());
            EXPECT_FALSE(error.empty());
            EXPECT_EQ(error.find(password), std::string::npos) << error;
        }
    }
}

} // namespace
} // namespace replaytest
