/*
 * Manages the one heap block a message owns: moving hands it over, CopyFrom duplicates it, and
 * both release the target's old block through FreeBody.
 */
#include "net/ZekMessage.h"

#include <cstring>
#include <utility>

// The source loses its pointer, so only one destructor frees the block.
ZekMessage::ZekMessage(ZekMessage&& other) noexcept
    : header(other.header), bodyLength(std::exchange(other.bodyLength, 0)), body(std::exchange(other.body, nullptr))
{
}

ZekMessage& ZekMessage::operator=(ZekMessage&& other) noexcept
{
    if (this != &other) {
        FreeBody(this);
        header = other.header;
        bodyLength = std::exchange(other.bodyLength, 0);
        body = std::exchange(other.body, nullptr);
    }
    return *this;
}

void ZekMessage::FreeBody(ZekMessage* message)
{
    if (message == nullptr) {
        return;
    }
    delete[] message->body;
    message->body = nullptr;
    message->bodyLength = 0;
}

std::int32_t ZekMessage::CopyFrom(ZekMessage* destination, const ZekMessage* source)
{
    // Copying a record onto itself must stop here, or FreeBody would destroy the body before it is
    // copied.
    if (destination == nullptr || source == nullptr || destination == source) {
        return source != nullptr ? source->bodyLength : 0;
    }
    FreeBody(destination);
    destination->header = source->header;
    destination->SetBody(source->body, source->body != nullptr ? source->bodyLength : 0);
    return destination->bodyLength;
}

void ZekMessage::SetBody(const std::uint8_t* bytes, std::int32_t length)
{
    // The old body goes first, so bytes must not point into it.
    FreeBody(this);
    if (bytes == nullptr || length <= 0) {
        return;
    }
    body = new std::uint8_t[static_cast<std::size_t>(length)];
    std::memcpy(body, bytes, static_cast<std::size_t>(length));
    // Set last, so a failed allocation leaves an empty record.
    bodyLength = length;
}
