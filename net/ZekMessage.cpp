#include "net/ZekMessage.h"

#include <cstring>
#include <utility>

#include "net/ZekBytes.h"
#include "net/ZekEnvelope.h"

ZekAppHeader ZekAppHeader::Read(const std::uint8_t* p)
{
    ZekAppHeader h;
    h.word0 = LoadLe32Signed(p);
    h.id = LoadLe32Signed(p + 4);
    h.word8 = LoadLe32Signed(p + 8);
    h.word12 = LoadLe32Signed(p + 12);
    h.word16 = LoadLe32Signed(p + 16);
    h.word20 = LoadLe32Signed(p + 20);
    return h;
}

void ZekAppHeader::Write(std::uint8_t* p) const
{
    StoreLe32(p, word0);
    StoreLe32(p + 4, id);
    StoreLe32(p + 8, word8);
    StoreLe32(p + 12, word12);
    StoreLe32(p + 16, word16);
    StoreLe32(p + 20, word20);
}

ZekEnvelope ZekEnvelope::Read(const std::uint8_t* p)
{
    ZekEnvelope e;
    e.socket = LoadLe32Signed(p);
    e.messageSerial = LoadLe32Signed(p + 4);
    e.replyExpected = LoadLe32Signed(p + 8);
    e.connectionSerial = LoadLe32Signed(p + 12);
    e.reserved16 = LoadLe32Signed(p + 16);
    e.reserved20 = LoadLe32Signed(p + 20);
    return e;
}

void ZekEnvelope::Write(std::uint8_t* p) const
{
    StoreLe32(p, socket);
    StoreLe32(p + 4, messageSerial);
    StoreLe32(p + 8, replyExpected);
    StoreLe32(p + 12, connectionSerial);
    StoreLe32(p + 16, reserved16);
    StoreLe32(p + 20, reserved20);
}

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
    FreeBody(this);
    if (bytes == nullptr || length <= 0) {
        return;
    }
    body = new std::uint8_t[static_cast<std::size_t>(length)];
    std::memcpy(body, bytes, static_cast<std::size_t>(length));
    bodyLength = length;
}
