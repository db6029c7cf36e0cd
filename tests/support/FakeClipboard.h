// A clipboard for tests: installed in place of the display's own for its lifetime, it keeps the
// UTF-8 text it was given, lets a test put any text (or none) on it as another program would, and
// counts what it was asked. User-interface (test) thread.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/Clipboard.h"

namespace testsupport {

class FakeClipboard {
public:
    FakeClipboard();
    ~FakeClipboard();
    FakeClipboard(const FakeClipboard&) = delete;
    FakeClipboard& operator=(const FakeClipboard&) = delete;

    // What another program put there (UTF-8); nothing: the clipboard holds no text.
    void Put(std::optional<std::string> utf8);
    // The text the program put there last (UTF-8), or nothing.
    std::optional<std::string> Held() const;
    int Sets() const;
    int Gets() const;

private:
    class Store;
    std::shared_ptr<Store> store_;
    std::shared_ptr<platform::ClipboardBackend> previous_;
};

} // namespace testsupport
