/*
 * Answers the requests of match mode, which has one human player. A connection must begin with the
 * match enter request, which records its user and chair in the peer; later requests that carry a
 * user id are checked against that user before match_ acts on them. An accepted request gets one
 * Reply, while a body of the wrong length or user ends the peer through Refuse.
 */
#include <algorithm>

#include "framework/core/GameMatchEnterRecord.h"
#include "platform/ByteOrder.h"
#include "tools/tableserver/TableServer.h"

namespace {

constexpr std::int32_t kMatchEnterRequest = 201220;
constexpr std::int32_t kReadyRequest = 201221;
constexpr std::int32_t kSignUpRequest = 201231;
constexpr std::int32_t kGiveUpRequest = 201232;
// The seat head of 201221 and the user id of the sign-up requests.
constexpr std::size_t kReadyBytes = 32;
constexpr std::size_t kSignUpBytes = 56;

} // namespace

void TableServer::HandleMatchEnter(Peer& peer, const LinkRequest& request)
{
    if (request.id != kMatchEnterRequest) {
        Refuse(peer, request, "a match request before the match enter request");
        return;
    }
    // The length must be exact and is checked first, because Read gets only a pointer and cannot
    // tell how many bytes are there.
    if (request.body.size() != GameMatchEnterRecord::kBytes) {
        Refuse(peer, request, "a match enter record of the wrong length");
        return;
    }
    const GameMatchEnterRecord enter = GameMatchEnterRecord::Read(request.body.data());
    if (enter.userId <= 0 || TableGame::IsRobotUserId(enter.userId) || enter.lookOn != 0) {
        Refuse(peer, request, "a match enter record without a user, with a robot's or looking on");
        return;
    }
    // One entered peer holds the match, even against a second connection of the same user. The
    // newcomer's record is well formed, so it gets a result code and a flushed close instead of
    // Refuse.
    if (std::any_of(peers_.begin(), peers_.end(), [&](const auto& p) { return p->entered; })) {
        log_.Line("refused link=%d: the match has its player", peer.link->Id());
        Reply(peer, request, MatchGame::kMatchStarted);
        CloseAfterFlush(peer);
        return;
    }
    const MatchGame::Reply reply = match_->Enter(enter.userId);
    Reply(peer, request, reply.code, reply.body);
    // Only these two codes keep the connection. With another one the peer stays not entered, so it
    // does not block the next client at the check above.
    if (reply.code != MatchGame::kSignedUp && reply.code != MatchGame::kNotSignedUp) {
        CloseAfterFlush(peer);
        return;
    }
    peer.entered = true;
    peer.chair = MatchGame::kHumanChair;
    peer.userId = enter.userId;
    log_.Line("entered link=%d user=%d into the match (code %d)", peer.link->Id(), peer.userId, reply.code);
}

void TableServer::HandleMatchRequest(Peer& peer, const LinkRequest& request)
{
    switch (request.id) {
    case kMatchEnterRequest: {
        if (request.body.size() != GameMatchEnterRecord::kBytes ||
            GameMatchEnterRecord::Read(request.body.data()).userId != peer.userId) {
            Refuse(peer, request, "a match enter record of the wrong length or user");
            return;
        }
        const MatchGame::Reply reply = match_->Enter(peer.userId);
        Reply(peer, request, reply.code, reply.body);
        return;
    }
    case kSignUpRequest:
    case kGiveUpRequest:
        // Unlike the enter record, a longer body passes; only the user id in its first four bytes
        // is read.
        if (request.body.size() < kSignUpBytes || platform::LoadLe32Signed(request.body.data()) != peer.userId) {
            Refuse(peer, request, "a sign-up request of the wrong length or user");
            return;
        }
        request.id == kSignUpRequest ? match_->SignUp() : match_->GiveUp();
        Reply(peer, request, TableGame::kResultDone);
        return;
    case kReadyRequest:
        if (request.body.size() < kReadyBytes || platform::LoadLe32Signed(request.body.data()) != peer.userId) {
            Refuse(peer, request, "a match ready request of the wrong length or user");
            return;
        }
        match_->Ready();
        Reply(peer, request, TableGame::kResultDone);
        return;
    default:
        // The elimination caption's report asks for nothing here.
        Reply(peer, request, TableGame::kResultDone);
        return;
    }
}
