// Holders for passwords, keys and derived keys.
//
// SecretBytes owns one fixed allocation and wipes it with sodium_memzero
// (which the compiler cannot drop) when destroyed or reassigned; it cannot be
// copied, so no stray duplicate outlives it. SecretString does the same for
// text. Wipe() clears plain std::string temporaries that had to hold a secret.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kwo::platform {

void SecureWipe(void* data, size_t size);
// Wipes `bytes` of the calling thread's stack below the caller: what deeper
// calls left there (short strings live inside their objects, on the stack)
// is gone afterwards.
void WipeStackBelow(size_t bytes);
// Wipes the whole capacity, then empties the string.
void Wipe(std::string& text);

class SecretBytes {
public:
    SecretBytes() = default;
    explicit SecretBytes(size_t size);
    SecretBytes(const uint8_t* data, size_t size);
    ~SecretBytes() { Clear(); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    SecretBytes(SecretBytes&& other) noexcept;
    SecretBytes& operator=(SecretBytes&& other) noexcept;

    uint8_t* data() { return mData; }
    const uint8_t* data() const { return mData; }
    size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }
    void Clear();

private:
    uint8_t* mData = nullptr;
    size_t mSize = 0;
};

class SecretString {
public:
    SecretString() = default;
    explicit SecretString(std::string_view text)
        : mBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size())
    {
    }
    // Takes the text and wipes the source.
    static SecretString Take(std::string& text);
    SecretString(SecretString&&) noexcept = default;
    SecretString& operator=(SecretString&&) noexcept = default;

    std::string_view View() const { return {reinterpret_cast<const char*>(mBytes.data()), mBytes.size()}; }
    size_t size() const { return mBytes.size(); }
    bool empty() const { return mBytes.empty(); }
    void Clear() { mBytes.Clear(); }

private:
    SecretBytes mBytes;
};

} // namespace kwo::platform
