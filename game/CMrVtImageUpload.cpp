/*
 * Posts a picture to a web server as a two-part form and reports the outcome as a number.
 * SetTarget fixes the address, then Upload joins PartHead, the file's bytes and PartTail into one
 * body, splits HeaderBlock into separate header lines and hands everything to Send. The boundary
 * text ties the pieces together, so the header and both parts must use the same one. The answer is
 * copied out only when the status is 200, and a standard exception on the way ends as kFailed.
 */
#include "game/CMrVtImageUpload.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "framework/core/FrameworkUtils.h"
#include "platform/Gbk.h"
#include "platform/Paths.h"

namespace {

constexpr std::size_t kServerBytes = 101;
constexpr std::size_t kObjectBytes = 99;
constexpr std::size_t kReadBlock = 8192;
// The server's answer is a few lines (the picture's address); more is no answer of ours.
constexpr std::size_t kMaxAnswerBytes = 64 * 1024;

// The file's own name, without the folders of the local path (which are nobody else's business),
// and without the characters that would end the quoted name or the header line. GBK-aware: a
// double-byte character's second byte may be '\\'.
std::string PartFileName(const std::string& path)
{
    // Each separator moves start to the byte after it, so the last one decides; without a
    // separator it stays 0 and the whole text is the name. "a\b/c.png" gives "c.png", while a pair
    // such as 0x81 0x5C is stepped over whole and does not count as a backslash.
    std::size_t start = 0;
    for (std::size_t i = 0; i < path.size(); ++i) {
        const auto b = static_cast<unsigned char>(path[i]);
        if (platform::IsGbkLeadByte(b) && i + 1 < path.size() &&
            platform::IsGbkTrailByte(static_cast<unsigned char>(path[i + 1]))) {
            ++i;
        } else if (b == '/' || b == '\\') {
            start = i + 1;
        }
    }
    std::string name = path.substr(start);
    for (char& c : name) {
        if (c == '"' || c == '\r' || c == '\n') {
            c = '_';
        }
    }
    return name;
}

std::string UpperExtension(const std::string& path)
{
    const std::size_t dot = path.find_last_of('.');
    const std::size_t slash = path.find_last_of("\\/");
    // A dot before the last separator belongs to a folder: "a.b/pic" has no extension, while
    // "a.b/pic.jpg" gives "JPG". The upper case lets PartHead compare without regard to the file
    // name's spelling.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return {};
    }
    std::string ext = path.substr(dot + 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::toupper(c); });
    return ext;
}

// The file's bytes, read in blocks; empty when it cannot be read (the part is then empty).
std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(platform::NativePath(path), std::ios::binary);
    std::string bytes;
    char block[kReadBlock];
    while (in) {
        in.read(block, sizeof block);
        // The last block is usually short and puts the stream in a failed state, but its bytes
        // still count: a file of 10000 bytes arrives as 8192 and then 1808.
        bytes.append(block, static_cast<std::size_t>(in.gcount()));
    }
    return bytes;
}

} // namespace

void CMrVtImageUpload::SetTarget(const std::string& server, const std::string& object, std::uint16_t port)
{
    // The limits count bytes, so a double-byte character at the limit is cut like any other text.
    server_ = server.substr(0, kServerBytes);
    object_ = object.substr(0, kObjectBytes);
    port_ = port;
}

std::string CMrVtImageUpload::HeaderBlock()
{
    return FormatText("Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, application/xaml+xml,*/*\r\n"
                      "Accept-Language: zh-cn\r\nContent-Type: multipart/form-data; boundary=%s\r\n"
                      "Cache-Control: no-cache\r\n\r\n",
                      kBoundary);
}

std::string CMrVtImageUpload::PartHead(const std::string& field, const std::string& localFile)
{
    // A part opens with two dashes and the boundary; the empty line after the content type, added
    // below, separates the part's head from the file's bytes.
    std::string head = FormatText("--%s\r\nContent-Disposition: form-data; name=\"%s\"; filename=\"%s\"\r\n", kBoundary,
                                  field.c_str(), PartFileName(localFile).c_str());
    const std::string ext = UpperExtension(localFile);
    if (ext == "JPG" || ext == "JPEG") {
        head += "Content-Type: image/pjpeg\r\n\r\n";
    } else if (ext == "GIF") {
        head += "Content-Type: image/gif\r\n\r\n";
    } else if (ext == "PNG") {
        head += "Content-Type: image/x-png\r\n\r\n";
    } else {
        head += "Content-Type: application/octet-stream\r\n\r\n";
    }
    return head;
}

std::string CMrVtImageUpload::PartTail()
{
    // The leading line break ends the file's data, and the two dashes after the last boundary
    // close the form.
    return FormatText("\r\n--%s\r\nContent-Disposition: form-data; name=\"Submit\"\r\n\r\nsubmit\r\n--%s--", kBoundary,
                      kBoundary);
}

platform::HttpResult CMrVtImageUpload::Send(const platform::HttpPost& post, platform::HttpAnswer* answer)
{
    return platform::HttpPostRequest(post, answer, nullptr);
}

int CMrVtImageUpload::Upload(std::string* answerText, const std::string& localFile, const std::string& field,
                             std::string* answerBytes, int partEncoding, int answerConversion)
{
    try {
        std::string head = PartHead(field, localFile);
        std::string tail = PartTail();
        // Only the texts around the file are converted; the picture's bytes go out as they were
        // read. The boundary is plain ASCII, so it still matches the one in the header.
        if (partEncoding == kUtf8) {
            head = platform::GbkToUtf8(head);
            tail = platform::GbkToUtf8(tail);
        }
        platform::HttpPost post;
        // The path follows the port directly, so object_ has to bring its own leading slash.
        post.url = "http://" + server_ + ":" + std::to_string(port_) + object_;
        // The block's lines, without the empty line that ends it.
        const std::string block = HeaderBlock();
        std::size_t start = 0;
        // At the empty line end equals start, which stops the loop before an empty header could be
        // added.
        for (std::size_t end = block.find("\r\n"); end != std::string::npos && end > start;
             start = end + 2, end = block.find("\r\n", start)) {
            post.headers.push_back(block.substr(start, end - start));
        }
        post.body = head + ReadFileBytes(localFile) + tail;
        post.maxAnswerBytes = kMaxAnswerBytes;
        post.cancel = cancel_;

        platform::HttpAnswer answer;
        switch (Send(post, &answer)) {
        case platform::HttpResult::NoConnection:
            return kNoConnection;
        case platform::HttpResult::NoRequest:
            return kNoRequest;
        case platform::HttpResult::Failed:
            return kFailed;
        case platform::HttpResult::Answered:
            break;
        }
        // Returning here, as on the failures above, leaves both of the caller's strings untouched.
        if (answer.status != 200) {
            return kBadStatus;
        }
        if (answerText != nullptr) {
            std::string text;
            std::size_t from = 0;
            // Line ends are made uniform: "a\nb" and "a\r\nb\r\n" both become "a\r\nb\r\n", and a
            // last line without a break still counts.
            while (from < answer.body.size()) {
                std::size_t end = answer.body.find('\n', from);
                std::string line = answer.body.substr(from, end == std::string::npos ? std::string::npos : end - from);
                if (!line.empty() && line.back() == '\r') {
                    line.pop_back();
                }
                text += line + "\r\n";
                from = end == std::string::npos ? answer.body.size() : end + 1;
            }
            *answerText = std::move(text);
        }
        if (answerBytes != nullptr) {
            *answerBytes = answerConversion == kUtf8 ? platform::Utf8ToGbk(answer.body) : answer.body;
        }
        return kDone;
    } catch (const std::exception&) {
        return kFailed;
    }
}
