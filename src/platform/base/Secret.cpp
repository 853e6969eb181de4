/*
 * Wipes memory through libsodium and implements the owning buffer behind SecretString. Each buffer
 * has one owner: moves hand the pointer over and leave the source empty, and Clear() wipes before
 * it frees.
 */
#include "platform/base/Secret.h"

#include <sodium.h>

#include <cstring>
#include <new>
#include <utility>

namespace kwo::platform {

void SecureWipe(void* data, size_t size)
{
    if (data && size)
        sodium_memzero(data, size);
}

void WipeStackBelow(size_t bytes)
{
    sodium_stackzero(bytes);
}

void Wipe(std::string& text)
{
    // A string that was shortened still holds old characters past its size, so the capacity is
    // what counts.
    if (text.capacity())
        SecureWipe(text.data(), text.capacity());
    text.clear();
}

SecretBytes::SecretBytes(size_t size)
    : mData(size ? new uint8_t[size]() : nullptr)
    , mSize(size)
{
}

SecretBytes::SecretBytes(const uint8_t* data, size_t size)
    : SecretBytes(size)
{
    if (size)
        std::memcpy(mData, data, size);
}

SecretBytes::SecretBytes(SecretBytes&& other) noexcept
    : mData(std::exchange(other.mData, nullptr))
    , mSize(std::exchange(other.mSize, 0))
{
}

SecretBytes& SecretBytes::operator=(SecretBytes&& other) noexcept
{
    // Without this test a self-move would wipe the very bytes it should keep.
    if (this != &other) {
        Clear();
        mData = std::exchange(other.mData, nullptr);
        mSize = std::exchange(other.mSize, 0);
    }
    return *this;
}

void SecretBytes::Clear()
{
    SecureWipe(mData, mSize);
    delete[] mData;
    mData = nullptr;
    mSize = 0;
}

SecretString SecretString::Take(std::string& text)
{
    SecretString s(text);
    // The source is wiped after the copy above has been made from it.
    Wipe(text);
    return s;
}

} // namespace kwo::platform
