// Secrets held in memory (keys, passwords): containers whose bytes are wiped before their memory
// goes back, when they grow, are assigned or go, so that no copy is left behind in freed memory.
// A copy of a secret is a secret too. Header only; any thread, one owner at a time.
#pragma once

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/PrivateFile.h"

namespace platform {

// std::allocator whose blocks are wiped before they are freed.
template <class T> struct WipingAllocator {
    using value_type = T;

    WipingAllocator() = default;
    template <class U> WipingAllocator(const WipingAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return std::allocator<T>().allocate(count); }
    void deallocate(T* block, std::size_t count) noexcept
    {
        WipeBytes(block, count * sizeof(T));
        std::allocator<T>().deallocate(block, count);
    }
    template <class U> bool operator==(const WipingAllocator<U>&) const noexcept { return true; }
};

using SecretBytes = std::vector<unsigned char, WipingAllocator<unsigned char>>;

// A text secret, such as a password: its bytes end in a NUL for the libraries that take a C
// string.
class SecretText {
public:
    SecretText() = default;
    SecretText(std::string_view text) { Assign(text); } // NOLINT: a secret is made from its text
    SecretText& operator=(std::string_view text)
    {
        Assign(text);
        return *this;
    }

    const char* c_str() const { return bytes_.empty() ? "" : reinterpret_cast<const char*>(bytes_.data()); }
    std::string_view View() const { return bytes_.empty() ? std::string_view() : std::string_view(c_str(), size()); }
    std::size_t size() const { return bytes_.empty() ? 0 : bytes_.size() - 1; }
    bool empty() const { return size() == 0; }
    bool operator==(std::string_view text) const { return View() == text; }

private:
    void Assign(std::string_view text)
    {
        // Made at its full size at once: no growth copy is left for the allocator to wipe late.
        SecretBytes bytes(text.size() + 1, 0);
        std::copy(text.begin(), text.end(), bytes.begin());
        bytes_.swap(bytes);
    }

    SecretBytes bytes_;
};

} // namespace platform
