// Real proxy servers from the distribution, started by a test as the test's user on a free
// loopback port with a configuration of their own in a new temporary folder, and stopped (the
// folder removed) when the object goes: dante (SOCKS4 and SOCKS5 without authentication),
// microsocks (SOCKS5 with user name and password) and tinyproxy (HTTP CONNECT with Basic
// authorization).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "platform/posix/ChildProcess.h"

namespace testsupport {

class RealProxy {
public:
    enum class Kind { Dante, Microsocks, Tinyproxy };

    // Null, with *error saying why, when the server is not installed or did not start listening.
    static std::unique_ptr<RealProxy> Start(Kind kind, const std::string& user, const std::string& password,
                                            std::string* error);
    ~RealProxy();
    RealProxy(const RealProxy&) = delete;
    RealProxy& operator=(const RealProxy&) = delete;

    std::uint16_t Port() const { return port_; }
    // What the server wrote to its log and output, for a failing test's message.
    std::string Log() const;

private:
    RealProxy() = default;

    platform::ChildProcess process_;
    std::filesystem::path folder_;
    std::uint16_t port_ = 0;
};

} // namespace testsupport
