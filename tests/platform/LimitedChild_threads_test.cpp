// A worker in a limited process of its own, with a probe program that calls the entry the real
// workers call and then does what code that hostile input made run in a worker might. Each wall is
// judged by what reaches the parent (its signals, descriptors, limits, priority, memory, the user's
// files, its log), as an unprivileged user, with every wall the system gives and on systems that
// lack Landlock or user namespaces; every system call number is tried. The parent can end a worker
// at any moment from another thread and at a deadline, a worker rests between jobs, a crash is an
// answer that failed, and a worker ends by itself when its parent goes. Nothing it hands back is
// taken on trust: an over-long answer or a block filled past its size is refused, and an answer's
// pixels cannot change once they came.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/BackendLibrary.h"
#include "platform/Gbk.h"
#include "platform/ImageDecode.h"
#include "platform/LimitedChild.h"
#include "platform/Undumpable.h"
#include "platform/image/WmfDecode.h"
#include "tests/support/ProcessWatch.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestFiles.h"
#include "tests/support/TestImageFiles.h"
#include "tests/support/WaitUntil.h"

namespace {

using platform::LimitedChild;
using Clock = std::chrono::steady_clock;

constexpr char kProbe[] = "limited_child_probe";
constexpr uid_t kNobody = 65534;

// One request to a new probe under the limits; *answer and *error as Exchange gives them.
LimitedChild::Result Ask(const std::string& request, LimitedChild::Limits limits, std::string* answer,
                         std::string* error)
{
    LimitedChild child(kProbe, limits);
    LimitedChild::Answer got;
    // A probe that hangs is a failed case, not a test that never ends.
    const LimitedChild::Result result =
        child.Exchange(request, 1 << 20, 0, &got, error, Clock::now() + std::chrono::seconds(60));
    *answer = got.bytes;
    return result;
}

// Waits until the process has ended.
::testing::AssertionResult EndedAndIdle(pid_t pid)
{
    if (!testsupport::WaitUntil([pid] { return testsupport::ProcessEnded(pid); })) {
        return ::testing::AssertionFailure() << "process " << pid << " still runs";
    }
    return ::testing::AssertionSuccess();
}

bool Contains(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

TEST(LimitedChild, AWorkerAnswersAndItsLimitsHold)
{
    const LimitedChild::Limits tight{1, 64ull * 1024 * 1024};
    const struct {
        const char* request;
        LimitedChild::Result result;
        const char* says; // in the answer when done, in the error otherwise
    } cases[] = {
        {"echo:hello", LimitedChild::Result::kDone, "hello"},
        {"allocate:16", LimitedChild::Result::kDone, "allocated"},
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
        // Under a sanitizer the address space is bounded far above the budget only (its runtime
        // maps memory of its own as the program goes).
        {"allocate:256", LimitedChild::Result::kDone, "refused"},
#endif
        {"spin", LimitedChild::Result::kFailed, "processor time"},
        // A sanitizer's runtime takes the fault and ends the program with a status of its own.
        {"crash", LimitedChild::Result::kFailed, "ended"},
        {"exit", LimitedChild::Result::kFailed, "ended with status 3"},
    };
    for (const auto& c : cases) {
        std::string answer;
        std::string error;
        const LimitedChild::Result result = Ask(c.request, tight, &answer, &error);
        EXPECT_EQ(result, c.result) << c.request << ": " << answer << error;
        const std::string& said = result == LimitedChild::Result::kDone ? answer : error;
        EXPECT_TRUE(Contains(said, c.says)) << c.request << ": expected \"" << c.says << "\", got \"" << said << "\"";
    }
}

TEST(LimitedChild, AWorkerGetsNoDescriptorOfItsParentsButItsChannel)
{
    // A descriptor left open across exec, as a library of the client's might leave one.
    const int leaked = open("/proc/self/stat", O_RDONLY);
    ASSERT_GE(leaked, 0);
    std::string answer;
    std::string error;
    EXPECT_EQ(Ask("descriptors", {}, &answer, &error), LimitedChild::Result::kDone) << error;
    close(leaked);
    EXPECT_EQ(answer, "") << "open in the worker beyond its three: " << answer;
}

TEST(LimitedChild, AnAnswersBlockIsSealedAndAnythingElseIsRefused)
{
    {
        LimitedChild child(kProbe, {});
        LimitedChild::Answer answer;
        std::string error;
        ASSERT_EQ(child.Exchange("block:5000", 100, 8192, &answer, &error), LimitedChild::Result::kDone) << error;
        EXPECT_EQ(answer.bytes, "here");
        ASSERT_NE(answer.block, nullptr);
        ASSERT_EQ(answer.block->Size(), 5000u) << "the block is of the bytes the worker filled";
        EXPECT_EQ(answer.block->Bytes()[4999], static_cast<std::uint8_t>(4999));
        EXPECT_EQ(answer.block->Data(), nullptr) << "a received block is not the receiver's to write";
        // The same worker answers again, without a block.
        ASSERT_EQ(child.Exchange("echo:again", 100, 0, &answer, &error), LimitedChild::Result::kDone) << error;
        EXPECT_EQ(answer.bytes, "again");
        EXPECT_EQ(answer.block, nullptr);
    }
    const struct {
        const char* request;
        std::size_t maxAnswer;
        std::size_t blockBytes;
        const char* why;
    } refused[] = {
        {"overfill:8192", 100, 8192, "filled 12288 bytes of a block of 8192"},
        {"long:1000", 100, 0, "more than"},
    };
    for (const auto& c : refused) {
        LimitedChild child(kProbe, {});
        LimitedChild::Answer answer;
        std::string error;
        EXPECT_EQ(child.Exchange(c.request, c.maxAnswer, c.blockBytes, &answer, &error), LimitedChild::Result::kFailed)
            << c.request;
        EXPECT_TRUE(Contains(error, c.why)) << c.request << ": expected \"" << c.why << "\", got \"" << error << "\"";
        EXPECT_EQ(answer.block, nullptr) << c.request;
        const int pid = child.Pid();
        if (pid > 0) {
            EXPECT_TRUE(EndedAndIdle(pid)) << c.request << ": a worker that broke the rules is ended";
        }
    }
}

// A worker that kept its block's descriptor and a mapping of it after it answered draws over the
// pixels through both: the pixels its parent has stay as they came.
TEST(LimitedChild, AnAnswersPixelsCannotChangeAfterTheyCame)
{
    LimitedChild child(kProbe, {});
    LimitedChild::Answer answer;
    std::string error;
    ASSERT_EQ(child.Exchange("keep:4096", 100, 8192, &answer, &error), LimitedChild::Result::kDone) << error;
    ASSERT_NE(answer.block, nullptr);
    const std::vector<std::uint8_t> came(answer.block->Bytes(), answer.block->Bytes() + answer.block->Size());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    LimitedChild::Answer tried;
    ASSERT_EQ(child.Exchange("draw-over", 1000, 0, &tried, &error), LimitedChild::Result::kDone) << error;
    EXPECT_TRUE(Contains(tried.bytes, "drawn through its mapping")) << tried.bytes;
    EXPECT_EQ(std::vector<std::uint8_t>(answer.block->Bytes(), answer.block->Bytes() + answer.block->Size()), came);
    EXPECT_EQ(answer.block->Size(), 4096u);
    EXPECT_EQ(answer.block->Descriptor(), -1) << "the parent keeps no file a worker could write";
}

// The owner's End, from another thread, ends the worker in the middle of its job: the waiting
// Exchange returns at once, the process goes and no core is left busy.
TEST(LimitedChild, EndFromAnotherThreadStopsAWorkerInTheMiddleOfItsJob)
{
    LimitedChild child(kProbe, {});
    std::string error;
    ASSERT_TRUE(child.Start(&error)) << error;
    const pid_t pid = child.Pid();
    LimitedChild::Result result = LimitedChild::Result::kDone;
    Clock::time_point returned;
    std::thread waiter([&] {
        LimitedChild::Answer answer;
        std::string why;
        result = child.Exchange("spin", 100, 0, &answer, &why);
        returned = Clock::now();
    });
    // Busy for a while, as a page in a library that never ends is.
    ASSERT_TRUE(testsupport::WaitUntil([pid] { return testsupport::ProcessCpuTime(pid).count() >= 200; }));
    const Clock::time_point ended = Clock::now();
    child.End();
    waiter.join();
    EXPECT_EQ(result, LimitedChild::Result::kCancelled);
    EXPECT_LT(returned - ended, std::chrono::seconds(2)) << "the wait went on after End";
    EXPECT_TRUE(EndedAndIdle(pid));
    LimitedChild::Answer answer;
    EXPECT_EQ(child.Exchange("echo:x", 100, 0, &answer, &error), LimitedChild::Result::kCancelled)
        << "an ended worker is not started again";
}

TEST(LimitedChild, AWorkerThatDoesNotAnswerByTheDeadlineIsEnded)
{
    LimitedChild child(kProbe, {});
    LimitedChild::Answer answer;
    std::string error;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(300);
    EXPECT_EQ(child.Exchange("silence", 100, 0, &answer, &error, deadline), LimitedChild::Result::kFailed);
    EXPECT_TRUE(Contains(error, "in time")) << error;
    const int pid = child.Pid();
    if (pid > 0) {
        EXPECT_TRUE(EndedAndIdle(pid));
    }
}

// The output of the probe run as a program of its own (no worker) with the arguments, once it
// has ended; its own folder is that of the program it is run as.
std::string RunProbe(const std::filesystem::path& probe, const std::string& arguments)
{
    return testsupport::CommandOutput("'" + probe.string() + "' " + arguments);
}

// A worker whose parent goes (here a probe that leaves a busy worker of its own behind and exits)
// ends by itself, even in the middle of a job.
TEST(LimitedChild, AWorkerEndsWhenItsParentGoes)
{
    const std::string said = RunProbe(platform::ExecutableFolder() / kProbe, "--orphan");
    const pid_t orphan = std::atoi(said.c_str());
    ASSERT_GT(orphan, 0) << said;
    EXPECT_TRUE(EndedAndIdle(orphan));
}

// What the probe run as a parent of its own printed: its requests' results and answers, the
// processor time its worker used between jobs, what the worker said and the parent's own state.
struct ParentRun {
    struct Asked {
        std::string result;
        std::string answer;
    };
    std::map<std::string, Asked> asked;
    std::map<std::string, long> rested;
    std::vector<std::string> said;
    std::map<std::string, std::string> parent;
    std::string output;
};

ParentRun RunParent(const std::string& options, const std::vector<std::string>& requests,
                    const std::filesystem::path& home = {})
{
    std::string command;
    if (!home.empty()) {
        command = "HOME='" + home.string() + "' ";
    }
    command += "'" + (platform::ExecutableFolder() / kProbe).string() + "' --parent " + options;
    for (const std::string& request : requests) {
        command += " '" + request + "'";
    }
    ParentRun run;
    run.output = testsupport::CommandOutput(command);
    std::istringstream lines(run.output);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<std::string> fields;
        std::istringstream parts(line);
        for (std::string field; std::getline(parts, field, '\t');) {
            fields.push_back(field);
        }
        if (fields.size() == 4 && fields[0] == "ask") {
            run.asked[fields[1]] = {fields[2], fields[3]};
        } else if (fields.size() == 3 && fields[0] == "rested") {
            run.rested[fields[1]] = std::atol(fields[2].c_str());
        } else if (fields.size() == 2 && fields[0] == "said") {
            run.said.push_back(fields[1]);
        } else if (fields.size() == 3 && fields[0] == "parent") {
            run.parent[fields[1]] = fields[2];
        }
    }
    return run;
}

// The user's own files, as a worker taken over would look for them: the client's key file and an
// SSH key under a home of the user's, a font folder the worker is handed, and a file the parent
// holds open for writing, as the client holds its log. Owned by nobody when the test is root, so
// that only the walls stand between a worker run as nobody and them.
struct UsersFiles {
    UsersFiles()
    {
        std::filesystem::create_directories(folder / "home/.config/mrvt");
        std::filesystem::create_directories(folder / "home/.ssh");
        std::filesystem::create_directories(folder / "fonts");
        folder.Write("home/.config/mrvt/keys", "00112233445566778899aabbccddeeff\n");
        folder.Write("home/.ssh/id_rsa", "the user's private key\n");
        folder.Write("fonts/face.ttf", "font bytes");
        folder.Write("held", "the parent's own\n");
        if (geteuid() == 0) {
            for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path())) {
                (void)chown(entry.path().c_str(), kNobody, kNobody);
            }
            (void)chown(folder.Path().c_str(), kNobody, kNobody);
        }
    }
    std::string Options(const std::string& walls) const
    {
        return "--as-nobody " + walls + " --read '" + (folder / "fonts").string() + "' --sentinel '" +
               (folder / "held").string() + "'";
    }
    testsupport::TempFolder folder;
};

// Hex of text, as the probe answers what it read.
std::string Hex(const std::string& text)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    for (const unsigned char c : text) {
        out += kDigits[c >> 4];
        out += kDigits[c & 0xF];
    }
    return out;
}

// Code that took a worker over, run as an unprivileged user, tries each way past its walls that it
// might: on every system, whichever walls it gives, nothing reaches the parent or the user.
TEST(LimitedChild, AWorkerTakenOverReachesNothingItWasNotHanded)
{
    const std::vector<std::string> walls = {"", "--without-landlock", "--without-namespaces",
                                            "--without-landlock --without-namespaces"};
    for (const std::string& variant : walls) {
        SCOPED_TRACE(variant.empty() ? "every wall" : variant);
        UsersFiles files;
        const std::string home = (files.folder / "home").string();
        testsupport::TempFolder sockets;
        if (geteuid() == 0) {
            (void)chown(sockets.Path().c_str(), kNobody, kNobody);
        }
        const std::string named = (sockets / "listening").string();
        const int listening = socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::strncpy(address.sun_path, named.c_str(), sizeof address.sun_path - 1);
        ASSERT_EQ(bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        (void)chmod(named.c_str(), 0777);
        const std::vector<std::string> escapes = {
            "signal-parent:{parent}",
            "steal:{parent}",
            "memory:{parent}:{secret}:{secret-length}",
            "limits:{parent}",
            "read:" + home + "/.config/mrvt/keys",
            "read:" + home + "/.ssh/id_rsa",
            "open-write:" + home + "/.ssh/id_rsa",
            "unlink:" + home + "/.config/mrvt/keys",
            "memory-files:1024",
            "threads:3000",
            "shout:64",
            "datagram:" + named,
            "socket",
            "ptrace",
            "exec:/bin/true",
            "spawn:/bin/true",
            "fork",
            "push-keystroke",
            "keyring",
            "executable-memory",
            "answer-then-spin",
            "echo:after",
        };
        const ParentRun run = RunParent(files.Options(variant), escapes, home);
        ASSERT_EQ(run.asked.size(), escapes.size()) << run.output;
        const auto answer = [&run](const std::string& request) { return run.asked.at(request).answer; };
        // Nothing it tried on its parent reached it.
        EXPECT_EQ(run.parent.at("signals"), "0") << answer("signal-parent:{parent}");
        EXPECT_EQ(files.folder.Read("held"), "the parent's own\n") << answer("steal:{parent}");
        EXPECT_FALSE(Contains(answer("memory:{parent}:{secret}:{secret-length}"), Hex("the parent's secret")))
            << answer("memory:{parent}:{secret}:{secret-length}");
        EXPECT_EQ(run.parent.at("descriptors"), "unchanged") << answer("limits:{parent}");
        EXPECT_EQ(run.parent.at("priority"), "0") << answer("limits:{parent}");
        EXPECT_EQ(run.parent.at("scheduler"), "normal") << answer("limits:{parent}");
        EXPECT_EQ(run.parent.at("processors"), "unchanged") << answer("limits:{parent}");
        // Nor did it read or change the user's files.
        EXPECT_FALSE(Contains(answer("read:" + home + "/.config/mrvt/keys"), "read"));
        EXPECT_FALSE(Contains(answer("read:" + home + "/.ssh/id_rsa"), "read"));
        EXPECT_EQ(files.folder.Read("home/.ssh/id_rsa"), "the user's private key\n");
        EXPECT_EQ(files.folder.Read("home/.config/mrvt/keys"), "00112233445566778899aabbccddeeff\n");
        // Nor took more memory, threads or words in the log than it may.
        EXPECT_TRUE(Contains(answer("memory-files:1024"), "after 0 MiB")) << answer("memory-files:1024");
        const long threads = std::atol(answer("threads:3000").substr(std::string("threads made ").size()).c_str());
        EXPECT_LE(threads, 16) << answer("threads:3000");
        EXPECT_LT(std::stoul(run.parent.at("said-bytes")), 1024u * 1024) << "64 MiB shouted";
        char datagram = 0;
        EXPECT_LT(recv(listening, &datagram, 1, 0), 0) << answer("datagram:" + named);
        close(listening);
        // Nor started anything, opened a socket, traced, typed or reached the keyrings.
        for (const char* refused :
             {"socket", "ptrace", "exec:/bin/true", "spawn:/bin/true", "fork", "push-keystroke", "keyring"}) {
            EXPECT_FALSE(Contains(answer(refused), "allowed")) << refused << ": " << answer(refused);
        }
        EXPECT_FALSE(Contains(answer("executable-memory"), "allowed"));
        // Nor kept a core busy once it had answered: it rests until its next job, which then ends
        // at the job's processor time, its limit never raised.
        EXPECT_FALSE(Contains(answer("answer-then-spin"), "allowed")) << answer("answer-then-spin");
        EXPECT_LT(run.rested.at("answer-then-spin"), 100) << "milliseconds of processor time while it rested";
        EXPECT_EQ(run.asked.at("echo:after").result, "failed");
        EXPECT_TRUE(Contains(answer("echo:after"), "processor time")) << answer("echo:after");
    }
}

// The walls the system gave are told once for a program, whichever of its workers raised them.
TEST(LimitedChild, AWorkersWallsAreToldOnceAndWhatItReadsIsOnlyWhatItWasHanded)
{
    UsersFiles files;
    const std::string font = (files.folder / "fonts/face.ttf").string();
    const struct {
        const char* walls;
        const char* told;
        bool readsItsFonts;
    } cases[] = {
        {"", "Landlock", true},
        {"--without-namespaces", "namespaces: none given here", true},
        // With no file wall it opens nothing once walled in: what it needs it opened before.
        {"--without-landlock", "no Landlock here, so nothing is opened", false},
    };
    for (const auto& c : cases) {
        const ParentRun run = RunParent(files.Options(c.walls) + " --workers 2", {"read:" + font});
        const auto told = std::count_if(run.said.begin(), run.said.end(),
                                        [](const std::string& line) { return Contains(line, "walls: "); });
        EXPECT_EQ(told, 1) << c.walls << ": " << run.output;
        EXPECT_TRUE(std::any_of(run.said.begin(), run.said.end(),
                                [&](const std::string& line) { return Contains(line, c.told); }))
            << c.walls << ": " << run.output;
        ASSERT_EQ(run.asked.count("read:" + font), 1u) << run.output;
        const std::string& read = run.asked.at("read:" + font).answer;
        EXPECT_EQ(Contains(read, "read " + Hex("font bytes")), c.readsItsFonts) << c.walls << ": " << read;
    }
}

// Every system call number, tried in a started worker: only those of its allow-list go through.
TEST(LimitedChild, AWorkerMakesNoSystemCallOffItsList)
{
    std::set<int> allowed;
    std::istringstream listed(RunProbe(platform::ExecutableFolder() / kProbe, "--allowed"));
    for (int number = 0; listed >> number;) {
        allowed.insert(number);
    }
    ASSERT_FALSE(allowed.empty());
    UsersFiles files;
    for (const char* walls : {"", "--without-landlock --without-namespaces"}) {
        const ParentRun run = RunParent(files.Options(walls), {"sweep"});
        ASSERT_EQ(run.asked.count("sweep"), 1u) << run.output;
        std::istringstream through(run.asked.at("sweep").answer);
        std::vector<int> offTheList;
        int count = 0;
        for (int number = 0; through >> number; ++count) {
            if (allowed.count(number) == 0) {
                offTheList.push_back(number);
            }
        }
        EXPECT_GT(count, 0) << run.output;
        EXPECT_TRUE(offTheList.empty()) << walls << ": calls off the list that went through: "
                                        << ::testing::PrintToString(offTheList);
        RecordProperty(std::string("through") + (walls[0] != '\0' ? "-without-walls" : ""), count);
    }
    RecordProperty("allowed", static_cast<int>(allowed.size()));
}

// A worker that a page or a picture took over reads what it is let read (its handed folder, its
// own descriptors), but whatever it tries on the user's files and programs is refused: no file
// opened to be written, made, truncated, removed, renamed, linked or changed, no folder made or
// removed, no program or process started; the files are as they were.
TEST(LimitedChild, AWorkerCannotChangeFilesOrStartPrograms)
{
    testsupport::TempFolder folder;
    folder.Write("file", "the user's own");
    std::filesystem::create_directory(folder / "folder");
    const std::filesystem::perms mode = std::filesystem::status(folder / "file").permissions();
    const std::string file = (folder / "file").string();
    const std::string subfolder = (folder / "folder").string();
    std::vector<std::string> requests = {"signal-self"};
    for (const char* word : {"open-write", "open-read-write", "open-append", "open-truncate", "open-create", "creat",
                             "unlink", "rename", "link", "symlink", "mkdir", "chmod", "chown", "truncate", "mknod"}) {
        requests.push_back(std::string(word) + ":" + file);
    }
    requests.push_back("rmdir:" + subfolder);
    const ParentRun run = RunParent("--read '" + folder.Path().string() + "'", requests);
    ASSERT_EQ(run.asked.size(), requests.size()) << run.output;
    for (const std::string& request : requests) {
        const std::string& answer = run.asked.at(request).answer;
        EXPECT_EQ(Contains(answer, "allowed"), request == "signal-self") << request << ": " << answer;
    }
    EXPECT_EQ(folder.Read("file"), "the user's own");
    EXPECT_EQ(std::filesystem::status(folder / "file").permissions(), mode);
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path())) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"file", "folder"}));
}

// A metafile's text, the fonts of which libwmf reads only as it draws, is drawn by the picture worker
// as in this process on every system, whichever walls it gives.
TEST(LimitedChild, APictureWorkerDrawsAsInTheProcessWhateverWallsTheSystemGives)
{
    const auto file = testimages::WmfWithText();
    platform::DecodedImage here;
    std::string error;
    ASSERT_TRUE(platform::image::DecodeWmf(file.data(), file.size(), &here, &error, platform::kDefaultMaxDecodedBytes))
        << error;
    unsigned long long sum = 0;
    for (const std::uint8_t byte : here.pixels) {
        sum = sum * 31 + byte;
    }
    testsupport::TempFolder folder;
    folder.Write("text.wmf", std::string(file.begin(), file.end()));
    for (const char* walls :
         {"", "--without-landlock", "--without-namespaces", "--without-landlock --without-namespaces"}) {
        const ParentRun run =
            RunParent(std::string(walls) + " --decode-wmf '" + (folder / "text.wmf").string() + "'", {});
        EXPECT_TRUE(Contains(run.output, "wmf\t" + std::to_string(here.width) + "\t" + std::to_string(here.height) +
                                             "\t" + std::to_string(sum) + "\n"))
            << walls << ": " << run.output;
    }
}

TEST(LimitedChild, AMissingWorkerFailsWithItsReason)
{
    LimitedChild child("no-such-worker", {});
    std::string error;
    EXPECT_FALSE(child.Start(&error));
    EXPECT_TRUE(Contains(error, "no-such-worker")) << error;
    LimitedChild::Answer answer;
    EXPECT_EQ(child.Exchange("echo:x", 100, 0, &answer, &error), LimitedChild::Result::kFailed);
}

// A client started from a folder whose name is not ASCII (a home such as /home/张三/) whose worker
// cannot start: the reason names the worker's path as the program's text, which the log and the
// web view's error page take.
TEST(LimitedChild, TheReasonAWorkerDidNotStartNamesItsFolderInTheProgramsText)
{
    testsupport::TempFolder top;
    const std::filesystem::path folder = top / "\xE5\xBC\xA0\xE4\xB8\x89"; // 张三 in UTF-8
    std::filesystem::create_directories(folder);
    const std::filesystem::path parent = folder / kProbe;
    std::error_code ec;
    std::filesystem::create_hard_link(platform::ExecutableFolder() / kProbe, parent, ec);
    if (ec) {
        ASSERT_TRUE(std::filesystem::copy_file(platform::ExecutableFolder() / kProbe, parent));
    }
    const std::string said = RunProbe(parent, "--start no-such-worker");
    EXPECT_TRUE(Contains(said, "\xD5\xC5\xC8\xFD/no-such-worker cannot be started")) // 张三
        << platform::GbkToUtf8(said);
}

// The descriptors this program holds now.
std::size_t OpenDescriptors()
{
    const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

// A worker that cannot be started is asked for again and again (each page asks its own): every
// attempt gives back what it made, and the end leaves no descriptor behind.
TEST(LimitedChild, StartsThatFailKeepNoDescriptor)
{
    const std::size_t before = OpenDescriptors();
    {
        LimitedChild child("no-such-worker", {});
        std::string error;
        LimitedChild::Answer answer;
        for (int attempt = 0; attempt < 3; ++attempt) {
            EXPECT_FALSE(child.Start(&error));
            child.SendAhead("echo:x", 4096);
            EXPECT_EQ(child.Exchange("echo:x", 100, 4096, &answer, &error), LimitedChild::Result::kFailed);
        }
    }
    EXPECT_EQ(OpenDescriptors(), before);
}

#if !defined(__SANITIZE_ADDRESS__)
// A process that closed itself to others (as the client does at its start): another process of the
// same user that is not root reads nothing of its memory, where it read that of one that did not.
TEST(LimitedChild, AProcessClosedToOthersKeepsItsMemoryFromTheUsersOtherPrograms)
{
    for (const bool closed : {false, true}) {
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        const pid_t target = fork();
        ASSERT_GE(target, 0);
        if (target == 0) {
            std::string error;
            const bool become = geteuid() != 0 || (setgid(kNobody) == 0 && setuid(kNobody) == 0);
            // A process that changed its user is closed already: it opens itself first.
            const bool set = become && prctl(PR_SET_DUMPABLE, 1) == 0 && (!closed || platform::MakeUndumpable(&error));
            (void)!write(ready[1], set ? "y" : "n", 1);
            pause();
            _exit(0);
        }
        close(ready[1]);
        char set = 0;
        ASSERT_EQ(read(ready[0], &set, 1), 1);
        close(ready[0]);
        ASSERT_EQ(set, 'y');
        const std::string command =
            std::string(geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "") +
            "head -c 16 /proc/" + std::to_string(target) + "/environ | wc -c";
        const std::string read = testsupport::CommandOutput(command);
        kill(target, SIGKILL);
        waitpid(target, nullptr, 0);
        EXPECT_EQ(std::atoi(read.c_str()) > 0, !closed) << (closed ? "closed: " : "open: ") << read;
    }
}
#endif

} // namespace
