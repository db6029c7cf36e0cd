/*
 * Puts a counting in-memory backend in the platform's clipboard slot; Put and Held reach the store
 * directly, so they leave the counts alone.
 */
#include "tests/support/FakeClipboard.h"

namespace testsupport {

class FakeClipboard::Store : public platform::ClipboardBackend {
public:
    bool SetText(const std::string& utf8) override
    {
        ++sets;
        text = utf8;
        return true;
    }
    std::optional<std::string> GetText() override
    {
        ++gets;
        return text;
    }

    std::optional<std::string> text;
    int sets = 0;
    int gets = 0;
};

FakeClipboard::FakeClipboard() : store_(std::make_shared<Store>())
{
    // The backend that was replaced is kept for the destructor to put back, so nested fakes must
    // end in reverse order.
    previous_ = platform::InstallClipboard(store_);
}

FakeClipboard::~FakeClipboard()
{
    platform::InstallClipboard(previous_);
}

void FakeClipboard::Put(std::optional<std::string> utf8)
{
    store_->text = std::move(utf8);
}

std::optional<std::string> FakeClipboard::Held() const
{
    return store_->text;
}

int FakeClipboard::Sets() const
{
    return store_->sets;
}

int FakeClipboard::Gets() const
{
    return store_->gets;
}

} // namespace testsupport
