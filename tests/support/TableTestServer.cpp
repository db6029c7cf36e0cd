/*
 * Runs a scripted server on one thread: it accepts a client, reads its greeting and loops over its
 * requests, taking each answer from the queued ones, then the standing ones, then a bare result of
 * 10. The test changes answers, pushes and reads the records under lock_, which also covers the
 * writes to the session, so a push cannot fall inside a reply. Reads run without the lock, or a
 * quiet client would block the test's calls. session_ and stream_ point at objects owned by the
 * server thread and are set only while those live.
 */
#include "tests/support/TableTestServer.h"

#include <algorithm>
#include <chrono>

#include "platform/ByteOrder.h"
#include "platform/TcpSocket.h"

namespace testsupport {

namespace {

constexpr std::int32_t kDone = 10;
// The pause between two looks at stopping_ while no client comes, and so about the longest the
// destructor waits then.
constexpr std::int32_t kAcceptSliceMs = 20;

// The first content of standing_; SetAnswer can replace each entry.
std::map<std::int32_t, TableAnswer> DefaultAnswers(const TableTestServer::Settings& settings)
{
    std::map<std::int32_t, TableAnswer> answers;
    answers[201001] =
        TableAnswer::Result(kDone, TableTestServer::VersionBody(settings.versionMajor, settings.versionMinor));
    answers[200110] = TableAnswer::Result(210200);
    answers[201220] = TableAnswer::Result(210500, Bytes(260 + 68, 0));
    answers[201125] = TableAnswer::Result(kDone);
    return answers;
}

} // namespace

TableAnswer TableAnswer::Result(std::int32_t result, Bytes body)
{
    TableAnswer answer;
    answer.result = result;
    answer.body = std::move(body);
    return answer;
}

Bytes TableTestServer::VersionBody(std::int32_t major, std::int32_t minor)
{
    Bytes body(28, 0);
    platform::StoreLe32(body.data(), major);
    platform::StoreLe32(body.data() + 4, minor);
    return body;
}

TableTestServer::TableTestServer(Settings settings) : settings_(settings), standing_(DefaultAnswers(settings))
{
    if (settings_.codec.key != nullptr) {
        // A key of 128 bits copies 16 bytes, and key_ bounds the copy at 32. The codec's pointer
        // then moves to key_, which lives as long as the server; a null key stays null.
        const std::size_t bytes =
            std::min<std::size_t>(key_.size(), static_cast<std::size_t>(settings_.codec.keyBits) / 8);
        std::copy(settings_.codec.key, settings_.codec.key + bytes, key_.begin());
        settings_.codec.key = key_.data();
    }
    // Started last, when the members that Run uses are ready.
    thread_ = std::thread([this] { Run(); });
}

TableTestServer::~TableTestServer()
{
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        // Both directions: the session's blocked read wakes at once.
        if (stream_ != nullptr) {
            platform::ShutdownBoth(stream_->Handle());
        }
    }
    // Joined with lock_ released: the server thread needs it to leave Serve, so joining under it
    // would deadlock.
    thread_.join();
}

void TableTestServer::Run()
{
    // Accepts until the test ends the server: under load a client may come late.
    for (int served = 0; served < settings_.connections;) {
        {
            std::lock_guard guard(lock_);
            if (stopping_) {
                return;
            }
        }
        std::unique_ptr<LoopbackStream> stream = listener_.Accept(kAcceptSliceMs);
        if (stream) {
            // A slice without a client does not count, but a connection whose greeting fails does.
            ++served;
            Serve(*stream);
        }
    }
}

void TableTestServer::Serve(LoopbackStream& stream)
{
    {
        // Known before the first read, so that the server's end wakes every read of the connection.
        std::lock_guard guard(lock_);
        // The server may have been stopped after Accept, while stream_ was still null and there
        // was nothing to shut down. Without this look the first read could wait with nobody to
        // wake it.
        if (stopping_) {
            return;
        }
        stream_ = &stream;
    }
    ZekServerSession session(stream, settings_.codec);
    Bytes greeting;
    if (session.ReadGreeting(&greeting)) {
        {
            std::lock_guard guard(lock_);
            greetings_.push_back(greeting);
            ++accepted_;
            session_ = &session;
            // Serials held from an earlier connection mean nothing to this client.
            held_.clear();
        }
        changed_.notify_all();
        AnswerUntilTheEnd(session);
    }
    // Cleared under the lock before session and the stream are destroyed, so Push and Hangup find
    // null and not a dead object.
    std::lock_guard guard(lock_);
    session_ = nullptr;
    stream_ = nullptr;
}

void TableTestServer::AnswerUntilTheEnd(ZekServerSession& session)
{
    // The client's next request may be far off (a test that runs the window's clock, a busy
    // machine): the server waits for it until the connection or the server ends.
    ZekReceived request;
    while (session.ReadRequest(&request, kNoLimit)) {
        // Asked even when no reply is expected: the request is recorded, and a queued answer for
        // its id is used up.
        TableAnswer answer = AnswerFor(request);
        if (!request.replyExpected || answer.noReply) {
            continue;
        }
        // Held over the pushes and the reply, so they go out as one sequence. WritePushes must not
        // lock again, as the mutex is not recursive.
        std::lock_guard guard(lock_);
        if (answer.held) {
            // Reading goes on, so later requests can be answered ahead of this one.
            held_.emplace_back(request.serial, std::move(answer));
            continue;
        }
        if (!WritePushes(answer.pushesBefore) || !session.Reply(request.serial, answer.result, answer.body) ||
            !WritePushes(answer.pushesAfter)) {
            return;
        }
    }
}

TableAnswer TableTestServer::AnswerFor(const ZekReceived& request)
{
    std::lock_guard guard(lock_);
    // Recorded before the reply is written, so WaitForRequests can return while the client is
    // still waiting for its answer.
    requests_.push_back(request);
    changed_.notify_all();
    auto queued = queued_.find(request.header.id);
    // A used-up queue stays in the map empty, hence the second test. With two answers queued, the
    // third request gets the standing one.
    if (queued != queued_.end() && !queued->second.empty()) {
        TableAnswer answer = std::move(queued->second.front());
        queued->second.pop_front();
        return answer;
    }
    auto standing = standing_.find(request.header.id);
    return standing != standing_.end() ? standing->second : TableAnswer::Result(kDone);
}

bool TableTestServer::WritePushes(const std::vector<std::pair<std::int32_t, Bytes>>& pushes)
{
    for (const auto& [id, body] : pushes) {
        if (!session_->Push(id, body)) {
            return false;
        }
    }
    return true;
}

void TableTestServer::SetAnswer(std::int32_t id, TableAnswer answer)
{
    std::lock_guard guard(lock_);
    standing_[id] = std::move(answer);
}

void TableTestServer::QueueAnswer(std::int32_t id, TableAnswer answer)
{
    std::lock_guard guard(lock_);
    queued_[id].push_back(std::move(answer));
}

bool TableTestServer::Push(std::int32_t id, const Bytes& body)
{
    std::lock_guard guard(lock_);
    // False also when the write itself fails.
    return session_ != nullptr && session_->Push(id, body);
}

void TableTestServer::ReleaseHeld()
{
    std::lock_guard guard(lock_);
    if (session_ == nullptr) {
        return;
    }
    // Replies go out in the order the requests came, each under its own serial.
    for (auto& [serial, answer] : held_) {
        session_->Reply(serial, answer.result, answer.body);
    }
    held_.clear();
}

void TableTestServer::Hangup()
{
    std::lock_guard guard(lock_);
    if (stream_ != nullptr) {
        // The serving loop is not stopped here; it ends when its next read fails.
        stream_->ShutdownSend();
    }
}

std::vector<ZekReceived> TableTestServer::Requests() const
{
    std::lock_guard guard(lock_);
    return requests_;
}

std::vector<ZekReceived> TableTestServer::RequestsOf(std::int32_t id) const
{
    std::lock_guard guard(lock_);
    std::vector<ZekReceived> out;
    for (const ZekReceived& r : requests_) {
        if (r.header.id == id) {
            out.push_back(r);
        }
    }
    return out;
}

bool TableTestServer::WaitForRequests(std::int32_t id, std::size_t count, int timeoutMs) const
{
    std::unique_lock guard(lock_);
    // Counts all requests since the server started, not since this call: to wait for a second
    // request of an id, pass 2. The condition is checked before sleeping, so one that has already
    // arrived is not missed.
    return changed_.wait_for(guard, std::chrono::milliseconds(timeoutMs), [&] {
        std::size_t n = 0;
        for (const ZekReceived& r : requests_) {
            n += r.header.id == id ? 1 : 0;
        }
        return n >= count;
    });
}

std::vector<Bytes> TableTestServer::Greetings() const
{
    std::lock_guard guard(lock_);
    return greetings_;
}

// Counts connections whose greeting was read, so it can trail the accept itself.
int TableTestServer::Accepted() const
{
    std::lock_guard guard(lock_);
    return accepted_;
}

} // namespace testsupport
