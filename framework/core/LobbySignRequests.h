// LobbySignRequests: the signature requests that wait for the lobby's answer. A request is known by
// an id, its token, which the lobby gives back in its answer: an answer is looked up among the
// requests still waiting, and one whose token names none is dropped. A request is in the list while
// its requester waits and leaves it when the wait ends, answered or not.
//
// Threads: the user-interface thread begins, waits for and ends requests; the communication thread,
// whose wait dialog receives the answers, answers them. One lock guards the list.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "framework/core/LobbySignReply.h"
#include "platform/Event.h"
#include "platform/WinTypes.h"

class LobbySignRequests {
public:
    LobbySignRequests() = default;
    LobbySignRequests(const LobbySignRequests&) = delete;
    LobbySignRequests& operator=(const LobbySignRequests&) = delete;

    // A new request of the user; its token (never 0).
    std::int32_t Begin(std::int32_t userId);
    // Waits up to ms for the answer to the request: its signature, or empty when none came in time
    // or the answer was for another user. The request leaves the list either way.
    std::string Wait(std::int32_t token, DWORD ms);
    // Takes a request out of the list without waiting.
    void End(std::int32_t token);
    // The lobby's answer: the request of its token takes the signature when the answer's user is the
    // request's, and its waiter wakes either way. False when no waiting request has the token.
    bool Answer(const LobbySignReply& reply);
    // Forgets every request (the application ends).
    void Clear();
    std::size_t Count() const;

private:
    struct Request {
        std::int32_t userId = 0;
        std::string signature;
        platform::Event answered{true};
    };

    mutable std::mutex lock_;
    std::map<std::int32_t, std::shared_ptr<Request>> requests_;
    std::int32_t nextToken_ = 1;
};
