/*
 * Uploads one local file to an FTP server in a single blocking libcurl transfer. FtpPutFile checks
 * the host, port and remote name, opens the file, and only then creates the transfer handle and
 * builds the URL from the checked parts. Each failure returns false with a text in the optional
 * error string, and the owning pointers release whatever was acquired by then.
 */
#include <curl/curl.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>

#include "platform/FtpClient.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"
#include "platform/PrivateFile.h"

namespace platform {

namespace {

void SetError(std::string* error, std::string text)
{
    if (error != nullptr) {
        *error = std::move(text);
    }
}

// The host is pasted into a URL, so characters that would end or split its host part, such as '/',
// '@' and ':', are refused. That also rules out IPv6 literals.
bool IsPlainHost(const std::string& host)
{
    if (host.empty() || host.size() > 253) {
        return false;
    }
    for (char c : host) {
        const bool ok =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
        if (!ok) {
            return false;
        }
    }
    return true;
}

void InitCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter {
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};

} // namespace

bool FtpPutFile(const FtpUpload& upload, std::string* error)
{
    if (!IsPlainHost(upload.server) || upload.port <= 0 || upload.port > 65535) {
        SetError(error, "the FTP server is not a plain host name");
        return false;
    }
    if (upload.remotePath.empty()) {
        SetError(error, "no remote file name");
        return false;
    }
    const std::filesystem::path local = NativePath(upload.localFile);
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(local, sizeError);
    // A failed size query leaves the handle null, so the one check below covers both a missing
    // size and a failed open.
    FileHandle file(sizeError ? nullptr : std::fopen(local.c_str(), "rb"));
    if (!file) {
        SetError(error, "the file to send cannot be read");
        return false;
    }
    InitCurlOnce();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) {
        SetError(error, "no transfer could be made");
        return false;
    }
    CURL* c = curl.get();
    const std::string remote = GbkToUtf8(upload.remotePath);
    // Escaping keeps characters of the name from being read as URL syntax: "a b#1.txt" becomes
    // "a%20b%231.txt". The GBK name is converted first, so the escapes stand for UTF-8 bytes. The
    // result is libcurl's memory and goes back through curl_free.
    std::unique_ptr<char, decltype(&curl_free)> escaped(
        curl_easy_escape(c, remote.c_str(), static_cast<int>(remote.size())), &curl_free);
    if (!escaped) {
        SetError(error, "the remote name cannot be escaped");
        return false;
    }
    const std::string url = "ftp://" + upload.server + ":" + std::to_string(upload.port) + "/" + escaped.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(c, CURLOPT_USERNAME, upload.user.c_str());
    curl_easy_setopt(c, CURLOPT_PASSWORD, upload.password.c_str());
    curl_easy_setopt(c, CURLOPT_UPLOAD, 1L);
    // No read callback is set, so libcurl reads this FILE* with fread; it must stay open until the
    // transfer ends.
    curl_easy_setopt(c, CURLOPT_READDATA, file.get());
    curl_easy_setopt(c, CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(size));
    curl_easy_setopt(c, CURLOPT_TRANSFERTEXT, 0L);
    // libcurl uses passive mode by default. Setting a port address selects active mode, and "-"
    // lets libcurl use the machine's default address.
    if (!upload.passive) {
        curl_easy_setopt(c, CURLOPT_FTPPORT, "-");
    }
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, upload.connectTimeoutS);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, upload.transferTimeoutS);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK) {
        SetError(error, std::string("the FTP upload failed: ") + curl_easy_strerror(result));
        return false;
    }
    return true;
}

} // namespace platform
