/*
 * Runs the client side of SOCKS4, SOCKS4A, SOCKS5 and HTTP CONNECT on top of an asynchronous
 * socket. A proxy must be configured before a connect or listen call, which connects to the proxy
 * and stores the target; OnConnect then sends the first request, and OnReceive drives the replies
 * until Complete, OnAccept or Fail. The shared state is mode_ (0 no handshake, 1 connect, 2 bind)
 * and step_, which names the reply awaited. While mode_ is not 0, the owner's Send and Receive are
 * held back.
 */
#include "net/CProxySocket.h"

#include <algorithm>

#include "net/CBase64.h"
#include "platform/ByteOrder.h"

using platform::AppendBe16;
using platform::AppendBe32;
using platform::Ipv4Endpoint;
using platform::LoadBe16;
using platform::LoadBe32;

namespace {

// SOCKS carries host names, user names and passwords behind a one-byte length.
constexpr std::size_t kMaxProxyText = 255;
// An HTTP proxy's answer header longer than this is refused instead of collected for ever.
constexpr std::size_t kMaxHttpHeader = 8192;

constexpr std::uint8_t kSocks4Granted = 90;

bool IsHostText(const std::string& host)
{
    // The upper limit also lets Socks5Request write the length of the name into a single byte.
    if (host.empty() || host.size() > kMaxProxyText) {
        return false;
    }
    // A host never holds control characters or spaces; refusing them keeps a host text from
    // adding lines to the HTTP request.
    for (unsigned char c : host) {
        // c is unsigned, so bytes from 0x80 up pass; as a signed char they would compare below
        // 0x20 and be refused.
        if (c <= 0x20 || c == 0x7F) {
            return false;
        }
    }
    return true;
}

// A SOCKS5 reply is read in two parts: its first 5 bytes (version, reply code, reserved, address
// type and the address's first byte) say how long the whole reply is. 0 for an unknown type.
constexpr std::size_t kSocks5ReplyHead = 5;

// Each length is 4 leading bytes, the address and 2 port bytes; a name of 11 bytes gives 4 + 1 +
// 11 + 2 = 18. Every known type gives more than kSocks5ReplyHead, so OnSocks5Reply can tell by
// expected_ whether it has the head or the whole reply.
std::size_t Socks5ReplyLength(std::uint8_t addressType, std::uint8_t firstAddressByte)
{
    switch (addressType) {
    case 1:
        return 10; // IPv4 address and port
    case 3:
        return 7 + static_cast<std::size_t>(firstAddressByte); // length byte, name and port
    case 4:
        return 22; // IPv6 address and port
    default:
        return 0;
    }
}

} // namespace

CProxySocket::~CProxySocket()
{
    CProxySocket::Close();
}

void CProxySocket::Close()
{
    ResetHandshake();
    platform::AsyncSocket::Close();
}

int CProxySocket::Receive(void* buffer, int length)
{
    // Reply bytes belong to the handshake; an owner reading now would take them away from it. The
    // handshake itself calls the AsyncSocket versions directly and so passes this gate, as it does
    // the one in Send.
    if (mode_ != 0) {
        platform::SetSocketLastError(platform::WSAEWOULDBLOCK);
        return -1;
    }
    return platform::AsyncSocket::Receive(buffer, length);
}

int CProxySocket::Send(const void* buffer, int length)
{
    if (mode_ != 0) {
        platform::SetSocketLastError(platform::WSAEWOULDBLOCK);
        return -1;
    }
    return platform::AsyncSocket::Send(buffer, length);
}

bool CProxySocket::StartProxyConnect()
{
    std::uint32_t address = 0;
    if (!platform::ResolveIpv4(proxyHost_, &address)) {
        return false;
    }
    return platform::AsyncSocket::Connect({address, proxyPort_});
}

bool CProxySocket::ConnectToAddress(Ipv4Endpoint to)
{
    if (kind_ == kProxyNone) {
        return platform::AsyncSocket::Connect(to);
    }
    if (!StartProxyConnect()) {
        return false;
    }
    // OnConnect sends nothing while mode_ is 0, so mode_ has to be set before that notification is
    // handled. The reset comes first because it sets mode_ to 0.
    ResetHandshake();
    targetAddress_ = to.address;
    targetPort_ = to.port;
    targetHost_.clear();
    mode_ = 1;
    return true;
}

bool CProxySocket::ConnectByName(const std::string& host, unsigned port)
{
    // The port is checked before it is narrowed to 16 bits, where 65616 would turn into 80.
    if (!IsHostText(host) || port > 0xFFFF) {
        platform::SetSocketLastError(platform::WSAEINVAL);
        return false;
    }
    std::uint32_t address = 0;
    bool resolved = platform::ResolveIpv4(host, &address);
    if (kind_ == kProxyNone) {
        return resolved && platform::AsyncSocket::Connect({address, static_cast<std::uint16_t>(port)});
    }
    if (resolved) {
        if (!ConnectToAddress({address, static_cast<std::uint16_t>(port)})) {
            return false;
        }
        // Stored after the call, because ConnectToAddress clears it. The SOCKS requests use the
        // address, while the HTTP request prefers this name.
        targetHost_ = host;
        return true;
    }
    // Plain SOCKS4 can carry only an address, so an unresolved name ends here; the other kinds
    // leave the lookup to the proxy.
    if (kind_ == kProxySocks4) {
        platform::SetSocketLastError(platform::WSAEINVAL);
        return false;
    }
    if (!StartProxyConnect()) {
        return false;
    }
    ResetHandshake();
    targetPort_ = static_cast<std::uint16_t>(port);
    // Address 0 tells Socks4Request and Socks5Request to send the name instead.
    targetAddress_ = 0;
    targetHost_ = host;
    mode_ = 1;
    return true;
}

bool CProxySocket::AcceptProxied(CProxySocket& socket)
{
    if (kind_ == kProxyNone) {
        return Accept(socket);
    }
    // In bind mode the peer's data arrives over the connection to the proxy itself, so no new
    // connection is accepted: the handle moves to the other socket and this object gives it up.
    socket.Attach(Detach());
    return true;
}

bool CProxySocket::ListenThroughProxy(Ipv4Endpoint expectedPeer)
{
    // HTTP CONNECT has no bind request, so only the SOCKS kinds can listen.
    if (kind_ != kProxySocks4 && kind_ != kProxySocks4a && kind_ != kProxySocks5) {
        platform::SetSocketLastError(platform::WSAEINVAL);
        return false;
    }
    if (!StartProxyConnect()) {
        return false;
    }
    ResetHandshake();
    targetAddress_ = expectedPeer.address;
    targetPort_ = expectedPeer.port;
    targetHost_.clear();
    mode_ = 2;
    return true;
}

bool CProxySocket::ListenLocal()
{
    return Listen(5);
}

void CProxySocket::SetProxyType(int kind)
{
    kind_ = kind;
}

bool CProxySocket::ConfigureProxy(int kind, const std::string& proxyHost, unsigned proxyPort)
{
    // Checked before anything is stored, so a refused call leaves the former configuration as it
    // was.
    if (!IsHostText(proxyHost) || proxyPort > 0xFFFF) {
        return false;
    }
    kind_ = kind;
    proxyHost_ = proxyHost;
    proxyPort_ = static_cast<std::uint16_t>(proxyPort);
    user_.clear();
    password_.clear();
    useCredentials_ = false;
    return true;
}

bool CProxySocket::ConfigureProxyLogin(int kind, const std::string& proxyHost, unsigned proxyPort,
                                       const std::string& user, const std::string& password)
{
    // Each of the two texts travels behind a one-byte length, and Socks5Credentials casts the
    // sizes without checking again.
    if (user.size() > kMaxProxyText || password.size() > kMaxProxyText) {
        return false;
    }
    if (!ConfigureProxy(kind, proxyHost, proxyPort)) {
        return false;
    }
    // These follow ConfigureProxy because it clears the credentials. An empty user switches them
    // off even when a password is given.
    user_ = user;
    password_ = password;
    useCredentials_ = !user.empty();
    return true;
}

void CProxySocket::OnConnect(int error)
{
    // The handshake is dropped without OnProxyFailed; a derived class learns of this failure only
    // through its own OnConnect.
    if (error != 0) {
        mode_ = 0;
        step_ = 0;
        return;
    }
    // A direct connect has mode_ 0 and needs no handshake. The step_ test keeps a repeated
    // notification from sending the request twice.
    if ((mode_ != 1 && mode_ != 2) || step_ != 0) {
        return;
    }
    std::vector<std::uint8_t> request;
    switch (kind_) {
    case kProxySocks4:
    case kProxySocks4a:
        request = Socks4Request();
        Expect(8);
        break;
    case kProxySocks5:
        request = Socks5Greeting();
        Expect(2);
        break;
    case kProxyHttp:
        // An HTTP answer has no fixed length, so there is no Expect here; OnHttpData looks for the
        // end of the header.
        request = HttpRequest();
        httpResponse_.clear();
        break;
    default:
        Fail();
        return;
    }
    if (!SendAllNow(request)) {
        Fail();
        return;
    }
    step_ = 1;
}

void CProxySocket::OnReceive(int error)
{
    if (mode_ == 0) {
        return;
    }
    // With step_ 0 no request has been sent yet, so the proxy has nothing to answer and early data
    // counts as a failure.
    if (error != 0 || step_ == 0) {
        Fail();
        return;
    }
    switch (kind_) {
    case kProxySocks4:
    case kProxySocks4a:
        OnSocks4Reply();
        break;
    case kProxySocks5:
        OnSocks5Reply();
        break;
    case kProxyHttp:
        OnHttpData();
        break;
    default:
        Fail();
        break;
    }
}

bool CProxySocket::SendAllNow(const std::vector<std::uint8_t>& bytes)
{
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // One send may take only part of the bytes. The base version is called because this
        // class's Send refuses while mode_ is set.
        int n = platform::AsyncSocket::Send(bytes.data() + sent, static_cast<int>(bytes.size() - sent));
        if (n <= 0) {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

std::vector<std::uint8_t> CProxySocket::Socks4Request() const
{
    std::vector<std::uint8_t> out{4, static_cast<std::uint8_t>(mode_ == 2 ? 2 : 1)};
    AppendBe16(out, targetPort_);
    AppendBe32(out, targetAddress_ != 0 ? targetAddress_ : 1);
    out.push_back(0); // empty user id
    if (targetAddress_ == 0) {
        out.insert(out.end(), targetHost_.begin(), targetHost_.end());
        out.push_back(0);
    }
    return out;
}

std::vector<std::uint8_t> CProxySocket::Socks5Greeting() const
{
    if (useCredentials_) {
        // Version 5 and two offered methods: 2 is user name and password, 0 is no login. The proxy
        // picks one, and step 1 of OnSocks5Reply handles either.
        return {5, 2, 2, 0};
    }
    return {5, 1, 0};
}

std::vector<std::uint8_t> CProxySocket::Socks5Credentials() const
{
    std::vector<std::uint8_t> out{1, static_cast<std::uint8_t>(user_.size())};
    out.insert(out.end(), user_.begin(), user_.end());
    out.push_back(static_cast<std::uint8_t>(password_.size()));
    out.insert(out.end(), password_.begin(), password_.end());
    return out;
}

std::vector<std::uint8_t> CProxySocket::Socks5Request() const
{
    std::vector<std::uint8_t> out{5, static_cast<std::uint8_t>(mode_ == 2 ? 2 : 1), 0};
    if (targetAddress_ != 0) {
        out.push_back(1);
        AppendBe32(out, targetAddress_);
    } else {
        // Type 3 is a name behind its length: 11 bytes of name on port 443 give 5, 1, 0, 3, 11,
        // the name, 1, 187.
        out.push_back(3);
        out.push_back(static_cast<std::uint8_t>(targetHost_.size()));
        out.insert(out.end(), targetHost_.begin(), targetHost_.end());
    }
    AppendBe16(out, targetPort_);
    return out;
}

std::string CProxySocket::TargetHostText() const
{
    return targetHost_.empty() ? platform::FormatIpv4(targetAddress_) : targetHost_;
}

std::vector<std::uint8_t> CProxySocket::HttpRequest() const
{
    std::string host = TargetHostText();
    std::string text = "CONNECT " + host + ":" + std::to_string(targetPort_) + " HTTP/1.1\r\nHost: " + host + ":" +
                       std::to_string(targetPort_) + "\r\n";
    if (useCredentials_) {
        std::string login = user_ + ":" + password_;
        CBase64 base64;
        // Only the proxy's header: the destination must never see the proxy's credentials.
        std::vector<std::uint8_t> tokenBytes;
        // The variant without line breaks is needed: a CR LF after 72 characters would split the
        // header line.
        base64.EncodeBytes(std::vector<std::uint8_t>(login.begin(), login.end()), tokenBytes);
        text += "Proxy-Authorization: Basic " + std::string(tokenBytes.begin(), tokenBytes.end()) + "\r\n";
    }
    text += "\r\n";
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// Starts a new reply and discards the previous one, so values still needed from receive_ must be
// read out before this call.
void CProxySocket::Expect(std::size_t length)
{
    receive_.resize(length);
    expected_ = length;
    received_ = 0;
}

// Gathers a reply over as many notifications as it takes, since received_ keeps its count between
// calls. False with *failed unset means wait for more; a closed connection or any error but
// would-block sets it. Only the missing bytes are asked for, so data that follows the reply stays
// in the socket.
bool CProxySocket::Collect(bool* failed)
{
    *failed = false;
    while (received_ < expected_) {
        int n = platform::AsyncSocket::Receive(receive_.data() + received_, static_cast<int>(expected_ - received_));
        if (n > 0) {
            received_ += static_cast<std::size_t>(n);
            continue;
        }
        *failed = n == 0 || platform::SocketLastError() != platform::WSAEWOULDBLOCK;
        return false;
    }
    return true;
}

void CProxySocket::OnSocks4Reply()
{
    bool failed = false;
    if (!Collect(&failed)) {
        if (failed) {
            Fail();
        }
        return;
    }
    if (receive_[0] != 0 || receive_[1] != kSocks4Granted) {
        Fail();
        return;
    }
    if (mode_ == 1) {
        Complete();
        return;
    }
    // A bind is answered twice: first with the address the proxy listens on, then once the peer
    // has connected.
    if (step_ == 1) {
        std::uint16_t port = LoadBe16(&receive_[2]);
        std::uint32_t address = LoadBe32(&receive_[4]);
        step_ = 2;
        Expect(8);
        // A zero address stands for the proxy's own, which is the peer of this connection.
        if (address == 0) {
            Ipv4Endpoint peer;
            if (GetPeerName(&peer)) {
                address = peer.address;
            }
        }
        OnProxyListening(address, port);
        return;
    }
    // The reset comes before the callback so that Send and Receive work inside OnAccept.
    ResetHandshake();
    OnAccept(0);
}

// Sets the state for the next reply and then sends the request. On false, Fail has already closed
// the socket and reported it, so callers only return.
bool CProxySocket::SendStep(int step, std::size_t expect, const std::vector<std::uint8_t>& bytes)
{
    step_ = step;
    Expect(expect);
    if (!SendAllNow(bytes)) {
        Fail();
        return false;
    }
    return true;
}

void CProxySocket::OnSocks5Reply()
{
    bool failed = false;
    // After each request the loop tries to read again at once, since the answer may already be
    // there; Collect ends the loop when it is not. Step 1 awaits the chosen method, 2 the login
    // result, 3 the connect or bind reply, 4 the second bind reply.
    while (true) {
        if (!Collect(&failed)) {
            if (failed) {
                Fail();
            }
            return;
        }
        if (step_ == 1) {
            if (receive_[0] != 5) {
                Fail();
                return;
            }
            if (receive_[1] == 0) {
                if (!SendStep(3, kSocks5ReplyHead, Socks5Request())) {
                    return;
                }
                continue;
            }
            // Only the login method is left, and only if it was offered; any other choice,
            // including 255 for none acceptable, fails.
            if (receive_[1] != 2 || !useCredentials_) {
                Fail();
                return;
            }
            if (!SendStep(2, 2, Socks5Credentials())) {
                return;
            }
            continue;
        }
        if (step_ == 2) {
            if (receive_[1] != 0) {
                Fail();
                return;
            }
            if (!SendStep(3, kSocks5ReplyHead, Socks5Request())) {
                return;
            }
            continue;
        }
        // Steps 3 and 4: the connect or bind reply, and in bind mode the second reply, which tells
        // that the proxy accepted the expected peer. Both have the same layout.
        if (expected_ == kSocks5ReplyHead) {
            const std::size_t full = Socks5ReplyLength(receive_[3], receive_[4]);
            if (receive_[0] != 5 || receive_[1] != 0 || full == 0) {
                Fail();
                return;
            }
            // The resize keeps the 5 bytes already read and received_ stays at 5, so for an IPv4
            // reply of 10 bytes Collect fetches just the other 5.
            receive_.resize(full);
            expected_ = full;
            continue;
        }
        if (step_ == 4) {
            ResetHandshake();
            OnAccept(0);
            return;
        }
        if (mode_ == 1) {
            Complete();
            return;
        }
        // Only an IPv4 address is taken from the reply; a name or IPv6 address becomes 0 and is
        // replaced by the proxy's address below. The port is the last two bytes in every layout.
        std::uint32_t address = receive_[3] == 1 ? LoadBe32(&receive_[4]) : 0;
        std::uint16_t port = LoadBe16(&receive_[expected_ - 2]);
        if (address == 0) {
            Ipv4Endpoint peer;
            if (GetPeerName(&peer)) {
                address = peer.address;
            }
        }
        step_ = 4;
        Expect(kSocks5ReplyHead);
        OnProxyListening(address, port);
        return;
    }
}

void CProxySocket::OnHttpData()
{
    static const std::string kPrefix = "HTTP/";
    while (true) {
        char c = 0;
        // Read byte by byte, so that nothing behind the empty line is consumed: those bytes
        // already belong to the tunnel.
        int n = platform::AsyncSocket::Receive(&c, 1);
        if (n < 0 && platform::SocketLastError() == platform::WSAEWOULDBLOCK) {
            return;
        }
        if (n <= 0 || httpResponse_.size() >= kMaxHttpHeader) {
            Fail();
            return;
        }
        httpResponse_ += c;
        std::size_t have = httpResponse_.size();
        // Compares as much of the prefix as has arrived, so an answer that is not HTTP fails at
        // its first wrong byte.
        if (httpResponse_.compare(0, std::min(have, kPrefix.size()), kPrefix, 0, std::min(have, kPrefix.size())) != 0) {
            Fail();
            return;
        }
        // True only once, when the first CR LF ends the status line. The character after the first
        // space must be '2': "HTTP/1.1 200 OK" passes, a 407 fails.
        if (have >= 2 && httpResponse_.compare(have - 2, 2, "\r\n") == 0 && httpResponse_.find("\r\n") == have - 2) {
            std::size_t space = httpResponse_.find(' ');
            if (space == std::string::npos || space + 1 >= have - 2 || httpResponse_[space + 1] != '2') {
                Fail();
                return;
            }
        }
        if (have >= 4 && httpResponse_.compare(have - 4, 4, "\r\n\r\n") == 0) {
            Complete();
            return;
        }
    }
}

void CProxySocket::Complete()
{
    // The reset opens Send and Receive before OnSend tells the owner that the tunnel can be used.
    ResetHandshake();
    OnSend(0);
}

void CProxySocket::Fail()
{
    // Saved first, because Close resets mode_ and the callback reports which kind of handshake
    // failed.
    int mode = mode_;
    Close();
    OnProxyFailed(mode);
}

// Clears the progress only; the target and the proxy configuration stay. Setting mode_ to 0 is
// what lets the owner's Send and Receive through again.
void CProxySocket::ResetHandshake()
{
    receive_.clear();
    expected_ = 0;
    received_ = 0;
    httpResponse_.clear();
    step_ = 0;
    mode_ = 0;
}
