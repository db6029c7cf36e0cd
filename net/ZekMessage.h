// ZekMessage: a message in memory: its application header, its body length and its body, a heap
// block the record owns (none when the length is 0). Posted as the lParam of the notify message,
// the record belongs to the receiver, which frees the body with FreeBody and then the record.
// Move-only: a copy of the body is made with CopyFrom.
#pragma once

#include <cstdint>

#include "net/ZekAppHeader.h"
#include "platform/WinMessages.h"

// The notify message: wParam a heap ZekEnvelope, lParam a heap ZekMessage, both the receiver's.
constexpr UINT kZekNotifyMessage = WM_USER + 1001;
// Header ids of the library's status messages.
constexpr std::int32_t kZekStatusClosed = 1;
constexpr std::int32_t kZekStatusError = 2;

struct ZekMessage {
    ZekAppHeader header;
    std::int32_t bodyLength = 0;
    std::uint8_t* body = nullptr; // owned; new[] of bodyLength bytes

    ZekMessage() = default;
    ~ZekMessage() { FreeBody(this); }
    ZekMessage(const ZekMessage&) = delete;
    ZekMessage& operator=(const ZekMessage&) = delete;
    ZekMessage(ZekMessage&& other) noexcept;
    ZekMessage& operator=(ZekMessage&& other) noexcept;

    // Frees the body and clears the pointer and the length; nothing for a null record.
    static void FreeBody(ZekMessage* message);
    // Copies the record whole, the destination getting its own copy of the body (its old body is
    // freed first). Returns the body length.
    static std::int32_t CopyFrom(ZekMessage* destination, const ZekMessage* source);
    // Gives the record a copy of the bytes as its body.
    void SetBody(const std::uint8_t* bytes, std::int32_t length);
};
