// CMrVtImageUpload: one upload of a picture to the platform's image service: a multipart form
// POST with the file as one part and a submit field as the other, the server's answer read back
// line by line. The object lives for one upload: made, targeted, used once, destroyed.
//
// Any thread: the share button runs it on a worker of its own.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/HttpClient.h"

class CMrVtImageUpload {
public:
    // Results of Upload.
    static constexpr int kDone = 100; // the server answered with status 200
    static constexpr int kNoConnection = 101;
    static constexpr int kNoRequest = 102;
    static constexpr int kBadStatus = 104;
    static constexpr int kFailed = 500;
    // Part encodings and answer conversions.
    static constexpr int kAsGiven = 1;
    static constexpr int kUtf8 = 2;

    static constexpr char kBoundary[] = "------Boundray&Defined&by&KJW------";

    CMrVtImageUpload() = default;
    virtual ~CMrVtImageUpload() = default;

    // The server (up to 101 bytes), object path (up to 99 bytes) and port; longer texts are cut.
    void SetTarget(const std::string& server, const std::string& object, std::uint16_t port);
    // The flag that, once true, ends the upload within about a second (kFailed).
    void SetCancel(std::shared_ptr<const std::atomic<bool>> cancel) { cancel_ = std::move(cancel); }
    // Posts the local file under the form field; the answer text is every line of the answer
    // followed by "\r\n", the answer bytes the answer as a whole (from UTF-8 with kUtf8).
    int Upload(std::string* answerText, const std::string& localFile, const std::string& field,
               std::string* answerBytes, int partEncoding, int answerConversion);

    // The request's header lines, the file part's head (its type by the file's extension) and the
    // form's tail, as Upload sends them before any encoding.
    static std::string HeaderBlock();
    static std::string PartHead(const std::string& field, const std::string& localFile);
    static std::string PartTail();

    const std::string& GetServer() const { return server_; }
    const std::string& GetObject() const { return object_; }
    std::uint16_t GetPort() const { return port_; }

protected:
    // Sends the request; the platform's HTTP client unless a test stands in.
    virtual platform::HttpResult Send(const platform::HttpPost& post, platform::HttpAnswer* answer);

private:
    std::string server_ = "img.mrvt.invalid";
    std::string object_ = "/img/upload?gameid=0&type=1";
    std::uint16_t port_ = 80;
    std::shared_ptr<const std::atomic<bool>> cancel_;
};
