// ZekPeer: the per-peer state of a connection: reassembly of pushed messages and replies, the
// hand-over of the decoded reply to the waiting request, and the serial counters. Held by shared
// pointer, so a request still running when the connection closes keeps its peer alive until it
// leaves.
//
// Threads: the frame reader and the message assembly belong to the network thread. The reply
// assembly and the hand-over have their own locks (ZekReplyHandOver.h says their order).
#pragma once

#include <atomic>
#include <cstdint>

#include "net/ZekFrameReader.h"
#include "net/ZekMessageAssembly.h"
#include "net/ZekReplyAssembly.h"
#include "net/ZekReplyHandOver.h"

struct ZekPeer {
    ZekFrameReader reader;
    ZekMessageAssembly message;
    ZekReplyAssembly reply;
    ZekReplyHandOver handOver{reply};

    std::atomic<std::int32_t> messageCounter{0};
    std::atomic<std::int32_t> chunkCounter{0};
};
