/*
 * Matches signature requests with the lobby's answers by token. Begin registers a request, Wait
 * blocks until Answer signals it or the time runs out, and End or Clear drops requests early.
 * lock_ guards the map and the token counter.
 */
#include "framework/core/LobbySignRequests.h"

std::int32_t LobbySignRequests::Begin(std::int32_t userId)
{
    std::lock_guard lock(lock_);
    const std::int32_t token = nextToken_;
    // Wraps to 1, avoiding signed overflow.
    nextToken_ = nextToken_ == INT32_MAX ? 1 : nextToken_ + 1;
    auto request = std::make_shared<Request>();
    request->userId = userId;
    requests_[token] = std::move(request);
    return token;
}

std::string LobbySignRequests::Wait(std::int32_t token, DWORD ms)
{
    std::shared_ptr<Request> request;
    {
        std::lock_guard lock(lock_);
        auto it = requests_.find(token);
        if (it == requests_.end()) {
            return {};
        }
        // The shared pointer keeps the request alive if End or Clear erases it during the wait.
        request = it->second;
    }
    // Waits without the lock, since Answer needs it to deliver the signature.
    request->answered.Wait(ms);
    std::lock_guard lock(lock_);
    requests_.erase(token);
    return request->signature;
}

void LobbySignRequests::End(std::int32_t token)
{
    std::lock_guard lock(lock_);
    requests_.erase(token);
}

bool LobbySignRequests::Answer(const LobbySignReply& reply)
{
    std::lock_guard lock(lock_);
    auto it = requests_.find(reply.token);
    if (it == requests_.end()) {
        return false;
    }
    Request& request = *it->second;
    // An answer for another user still wakes the waiter, but its signature is not stored.
    if (reply.userId == request.userId) {
        request.signature = reply.Signature();
    }
    request.answered.Set();
    return true;
}

void LobbySignRequests::Clear()
{
    std::lock_guard lock(lock_);
    requests_.clear();
}

std::size_t LobbySignRequests::Count() const
{
    std::lock_guard lock(lock_);
    return requests_.size();
}
