// ZekPeer: the per-peer state of a connection: reassembly of pushed messages and replies, the
// decoded reply handed to the waiting request, and the serial counters. Held by shared pointer, so
// a request still running when the connection closes keeps its peer alive until it leaves.
//
// Threads: the frame reader and the message assembly belong to the network thread. The reply
// assembly has its own lock. The decoded reply, the awaited serial and the event are shared by the
// requesting thread and the network thread under recordLock (taken before the reply lock, never
// after it).
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "net/ZekFrameReader.h"
#include "net/ZekMessage.h"
#include "net/ZekMessageAssembly.h"
#include "net/ZekReplyAssembly.h"
#include "platform/Event.h"

struct ZekPeer {
    std::atomic<int> closing{0}; // above 0 once Close has begun
    // Set for a stored reply, for the first data in greeting-wait mode, and when closing begins.
    platform::Event event{true, false};

    std::mutex recordLock;
    ZekMessage decodedReply;                  // the reply to storedSerial
    std::int32_t storedSerial = 0;            // 0: no reply stored
    std::int32_t awaitedSerial = 0;           // the request that waits; 0: none
    std::atomic<std::int32_t> readySerial{0}; // storedSerial, readable without the lock

    ZekFrameReader reader;
    ZekMessageAssembly message;
    ZekReplyAssembly reply;

    std::atomic<std::int32_t> messageCounter{0};
    std::atomic<std::int32_t> chunkCounter{0};
};
