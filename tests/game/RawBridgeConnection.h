// RawBridgeConnection: the game's connection for a view that plays against the table server in the
// process: the view's requests go to the server as the raw client's, and nothing waits for a
// reply (the replies come back as the client's pushes). Test thread.
#pragma once

#include <cstdint>
#include <string>

#include "game/CMrVtConnection.h"
#include "tests/tools/RawTableClient.h"

class RawBridgeConnection : public CMrVtConnection {
public:
    using CMrVtConnection::CMrVtConnection;

    // Sends the request's body on the client; 0 while there is no connected client.
    int ProcoessRequest(std::string* text, std::int32_t id, std::int32_t* length, const void* body,
                        std::int32_t* result, Reply* reply, int wait) override
    {
        (void)text, (void)reply, (void)wait;
        if (result != nullptr) {
            *result = 0;
        }
        if (client == nullptr || !client->Connected() || length == nullptr || *length < 0) {
            return 0;
        }
        const auto* bytes = static_cast<const std::uint8_t*>(body);
        client->Send(id, testsupport::Bytes(bytes, bytes + *length), false);
        return 1;
    }

    RawTableClient* client = nullptr;
};
