/*
 * Keeps one platform AES-CBC cipher together with its IV and padding. The four cipher calls pass
 * both along with the text, and each answers nullopt once Clear has emptied the optional they test
 * first.
 */
#include "store/AesManager.h"

#include <algorithm>
#include <utility>

namespace kwo {

std::unique_ptr<AesManager> AesManager::Create(std::span<const uint8_t> key, platform::AesPadding padding)
{
    auto aes = platform::AesCbc::Create(key);
    if (!aes)
        return nullptr;
    // The constructor is private, so make_unique could not reach it.
    return std::unique_ptr<AesManager>(new AesManager(std::move(*aes), padding, key.size() * 8));
}

std::optional<std::vector<uint8_t>> AesManager::Encrypt(std::span<const uint8_t> plain)
{
    if (!mAes)
        return std::nullopt;
    return mAes->Encrypt(mIv, plain, mPadding);
}

std::optional<std::vector<uint8_t>> AesManager::Decrypt(std::span<const uint8_t> cipher)
{
    if (!mAes)
        return std::nullopt;
    return mAes->Decrypt(mIv, cipher, mPadding);
}

std::optional<size_t> AesManager::EncryptTo(std::span<const uint8_t> plain, std::span<uint8_t> out)
{
    if (!mAes)
        return std::nullopt;
    return mAes->EncryptTo(mIv, plain, mPadding, out);
}

std::optional<size_t> AesManager::DecryptTo(std::span<const uint8_t> cipher, std::span<uint8_t> out)
{
    if (!mAes)
        return std::nullopt;
    return mAes->DecryptTo(mIv, cipher, mPadding, out);
}

void AesManager::SetIv(std::span<const uint8_t, mcBlockSize> iv)
{
    // Both directions read this IV, so text encrypted before a change needs the old IV back for
    // its first block.
    std::copy(iv.begin(), iv.end(), mIv.begin());
}

void AesManager::Clear()
{
    mAes.reset();
}

} // namespace kwo
