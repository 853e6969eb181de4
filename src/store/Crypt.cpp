/*
 * Encrypts the store's texts under one master cipher per app, derives keys from passwords and
 * computes a four-digit time code. Init sets the master cipher, and the text calls without a
 * cipher argument use it, giving an empty string while there is none. ChangeKey first runs the
 * registered callbacks with the old and the new cipher side by side, then swaps the two, then runs
 * the finished callbacks. Texts pass through AES and Base64 on the way in and the reverse on the
 * way out, with short ones kept on the stack.
 */
#include "store/Crypt.h"

#include "platform/base/AppContext.h"
#include "platform/base/Clock.h"
#include "platform/base/Log.h"
#include "platform/crypto/Base64.h"
#include "platform/crypto/Scrypt.h"
#include "platform/crypto/SecureRandom.h"
#include "platform/crypto/Sha256.h"
#include "store/TextRules.h"

#include <sodium.h>

#include <sched.h>

#include <algorithm>
#include <thread>
#include <unordered_map>

namespace kwo {

namespace {

using platform::SecretBytes;
using platform::SecretString;

// One per app: each phone has its own master cipher and its own records. The
// cipher wipes its key when the app goes.
struct CryptState {
    // Null until Init succeeds and again after Dispose; IsInitialized tests nothing else.
    std::unique_ptr<AesManager> msAesManager;
    // ChangeKey calls these in the order they were added. Duplicates are kept, and each entry gets
    // its own call.
    std::vector<Crypt::OnCryptKeyChangeCallback> msOnCryptKeyChangeCallback;
    std::vector<Crypt::OnCryptKeyChangeFinishedCallback> msOnCryptKeyChangeFinishedCallback;
};

// The state hangs on the current app context, so the same call made under another app reaches
// another cipher and other callbacks.
CryptState& State()
{
    return platform::AppContext::Current().Get<CryptState>();
}

// A view without a copy: the text must outlive the span.
std::span<const uint8_t> Bytes(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

template <typename Callback> void RemoveLastEqual(std::vector<Callback>& list, const Callback& callback)
{
    auto found = std::find(list.rbegin(), list.rend(), callback);
    // A reverse iterator's base() lies one past its element, so stepping on once makes erase hit
    // the entry found. Removing A from A B A leaves A B; an absent callback changes nothing.
    if (found != list.rend())
        list.erase(std::next(found).base());
}

} // namespace

std::unique_ptr<AesManager> Crypt::CreateAesManager(
    std::optional<std::span<const uint8_t>> key, int keySize, platform::AesPadding paddingMode)
{
    // A missing key is refused silently, while a wrong size or a failed cipher is logged. Callers
    // see null in each case.
    if (!key)
        return nullptr;
    if (keySize != 128 && keySize != 192 && keySize != 256) {
        platform::Log::Error("Crypt: invalid AES key size " + std::to_string(keySize));
        return nullptr;
    }
    SecretBytes key16(AesManager::mcBlockSize);
    std::copy_n(key->begin(), std::min(key->size(), key16.size()), key16.data());
    auto manager = AesManager::Create({key16.data(), key16.size()}, paddingMode);
    if (!manager)
        platform::Log::Error("Crypt: the AES cipher could not be created");
    return manager;
}

bool Crypt::Init(const std::optional<SecretBytes>& key)
{
    // The previous cipher goes first, so after a missing key or a failed creation the app has no
    // cipher at all, not the old one.
    Dispose();
    if (!key)
        return false;
    State().msAesManager = CreateAesManager(
        std::span<const uint8_t>(key->data(), key->size()), 256, platform::AesPadding::PKCS7);
    return State().msAesManager != nullptr;
}

bool Crypt::ChangeKey(const std::optional<SecretBytes>& newKey)
{
    auto& state = State();
    // Without a current cipher there is nothing to re-encrypt from: the
    // callbacks would turn every field into "" and the lists would save that.
    if (!newKey || !state.msAesManager)
        return false;
    // The new cipher is built before anything is touched, so a refused key leaves the old cipher
    // and the records as they were.
    auto next = CreateAesManager(
        std::span<const uint8_t>(newKey->data(), newKey->size()), 256, platform::AesPadding::PKCS7);
    if (!next)
        return false;

    // A snapshot: a callback may register or unregister records.
    const auto callbacks = state.msOnCryptKeyChangeCallback;
    // The old cipher is still the master here. A callback has to encrypt with its second argument,
    // since AesEncrypt without a cipher would still write under the old key.
    for (const auto& callback : callbacks)
        callback(*state.msAesManager, *next);

    // The callbacks held a reference to the old cipher, so it may go only after the last of them
    // has returned.
    Dispose();
    state.msAesManager = std::move(next);

    // The master cipher is now the new one, so these callbacks can use the calls without a cipher
    // argument. The list is copied for the same reason as above.
    const auto finished = state.msOnCryptKeyChangeFinishedCallback;
    for (const auto& callback : finished)
        callback();
    return true;
}

void Crypt::Dispose()
{
    auto& manager = State().msAesManager;
    if (manager) {
        manager->Clear();
        manager.reset();
    }
}

bool Crypt::IsInitialized()
{
    return State().msAesManager != nullptr;
}

// Ownership stays with the state. The pointer dangles after the next Dispose, which Init and a
// successful ChangeKey run too, so fetch it anew instead of keeping it.
AesManager* Crypt::MasterCipher()
{
    return State().msAesManager.get();
}

std::string Crypt::AesEncrypt(std::string_view plainText)
{
    return AesEncrypt(plainText, State().msAesManager.get());
}

namespace {

// Fields of the store are short: their cipher texts stay on the stack, so a
// field costs one allocation (its result) instead of three.
constexpr size_t kStackText = 512;

} // namespace

// An empty text, a missing cipher and a failed encryption all give an empty string, so a caller
// cannot tell them apart by the result.
std::string Crypt::AesEncrypt(std::string_view plainText, AesManager* aesManager)
{
    if (plainText.empty() || !aesManager)
        return "";
    if (plainText.size() > kStackText) {
        auto cipher = aesManager->Encrypt(Bytes(plainText));
        return cipher ? platform::Base64Encode(*cipher) : "";
    }
    // PKCS7 padding adds 1 to 16 bytes: a text of 512 bytes becomes 528, which fits the 544 here.
    // A text of 513 bytes has already taken the heap path above.
    std::array<uint8_t, kStackText + 2 * AesManager::mcBlockSize> cipher;
    const auto size = aesManager->EncryptTo(Bytes(plainText), cipher);
    if (!size)
        return "";
    return platform::Base64Encode(std::span<const uint8_t>(cipher.data(), *size));
}

// Leaves out untouched when the text is empty, no cipher is set or encryption fails. A short text
// is encoded straight onto the end of out, without a string in between.
void Crypt::AesEncryptAppend(std::string_view plainText, std::string& out)
{
    AesManager* aesManager = State().msAesManager.get();
    if (plainText.empty() || !aesManager)
        return;
    if (plainText.size() > kStackText) {
        out.append(AesEncrypt(plainText, aesManager));
        return;
    }
    std::array<uint8_t, kStackText + 2 * AesManager::mcBlockSize> cipher;
    const auto size = aesManager->EncryptTo(Bytes(plainText), cipher);
    if (size)
        platform::Base64EncodeAppend(std::span<const uint8_t>(cipher.data(), *size), out);
}

std::string Crypt::AesDecrypt(std::string_view cipherTextBase64)
{
    return AesDecrypt(cipherTextBase64, State().msAesManager.get());
}

std::string Crypt::AesDecrypt(std::string_view cipherTextBase64, AesManager* aesManager)
{
    if (cipherTextBase64.empty() || !aesManager)
        return "";
    // The limit is checked on the size the Base64 text could decode to, before decoding, so the
    // short path below cannot outgrow its 512-byte buffer.
    if (platform::Base64DecodedBound(cipherTextBase64.size()) > kStackText) {
        auto cipher = platform::Base64Decode(cipherTextBase64);
        if (!cipher || cipher->empty())
            return "";
        auto plain = aesManager->Decrypt(*cipher);
        if (!plain)
            return "";
        std::string text
            = RepairUtf8(std::string_view(reinterpret_cast<const char*>(plain->data()), plain->size()));
        // The buffer held the clear text, so it is wiped once text has its own copy.
        platform::SecureWipe(plain->data(), plain->size());
        return text;
    }
    std::array<uint8_t, kStackText> cipher;
    const auto cipherSize = platform::Base64DecodeTo(cipherTextBase64, cipher);
    if (!cipherSize || *cipherSize == 0)
        return "";
    // Removing the padding never makes a text longer than its cipher text, so at most 512 bytes
    // arrive here.
    std::array<uint8_t, kStackText + 2 * AesManager::mcBlockSize> plain;
    const auto plainSize = aesManager->DecryptTo(std::span<const uint8_t>(cipher.data(), *cipherSize), plain);
    if (!plainSize)
        return "";
    std::string text = RepairUtf8(std::string_view(reinterpret_cast<const char*>(plain.data()), *plainSize));
    platform::SecureWipe(plain.data(), *plainSize);
    return text;
}

void Crypt::AddCryptKeyChangeCallback(const OnCryptKeyChangeCallback& callback)
{
    State().msOnCryptKeyChangeCallback.push_back(callback);
}

void Crypt::RemoveCryptKeyChangeCallback(const OnCryptKeyChangeCallback& callback)
{
    RemoveLastEqual(State().msOnCryptKeyChangeCallback, callback);
}

// Removes a whole batch in two passes over the list instead of one search per callback. With A B A
// C registered, removing A and C drops the last two entries and leaves A B.
void Crypt::RemoveCryptKeyChangeCallbacks(std::span<const OnCryptKeyChangeCallback> callbacks)
{
    if (callbacks.empty())
        return;
    if (callbacks.size() == 1) {
        RemoveCryptKeyChangeCallback(callbacks.front());
        return;
    }
    struct Hasher {
        size_t operator()(const OnCryptKeyChangeCallback& c) const { return c.Hash(); }
    };
    // Counts, not a plain set: a callback named twice in the batch takes two of its entries out.
    std::unordered_map<OnCryptKeyChangeCallback, size_t, Hasher> pending;
    pending.reserve(callbacks.size());
    for (const auto& callback : callbacks)
        ++pending[callback];

    // Walking from the back takes each callback's most recent entries first,
    // as that many single removals would.
    auto& list = State().msOnCryptKeyChangeCallback;
    std::vector<bool> drop(list.size(), false);
    for (size_t i = list.size(); i-- > 0;) {
        auto found = pending.find(list[i]);
        if (found != pending.end() && found->second > 0) {
            --found->second;
            drop[i] = true;
        }
    }
    // Closes the gaps in place and keeps the order. The write position never passes the read
    // position, so no unread entry is overwritten.
    size_t out = 0;
    for (size_t i = 0; i < list.size(); ++i)
        if (!drop[i])
            list[out++] = list[i];
    list.resize(out);
}

void Crypt::AddCryptKeyChangeFinishedCallback(const OnCryptKeyChangeFinishedCallback& callback)
{
    State().msOnCryptKeyChangeFinishedCallback.push_back(callback);
}

void Crypt::RemoveCryptKeyChangeFinishedCallback(const OnCryptKeyChangeFinishedCallback& callback)
{
    RemoveLastEqual(State().msOnCryptKeyChangeFinishedCallback, callback);
}

size_t Crypt::KeyChangeCallbackCount()
{
    return State().msOnCryptKeyChangeCallback.size();
}

// The same password and salt give the same key each time. The scrypt parameters and the key length
// enter the result, so changing one of them gives other keys for existing passwords. A salt that
// is not valid Base64 gives no key.
std::optional<SecretBytes> Crypt::GetPasswordKey(std::string_view password, std::string_view saltBase64)
{
    auto salt = platform::Base64Decode(saltBase64);
    if (!salt)
        return std::nullopt;
    SecretBytes key(mcPasswordKeyLength);
    const bool ok = platform::Scrypt(
        Bytes(password), *salt, mcScryptN, mcScryptR, mcScryptP, std::span<uint8_t>(key.data(), key.size()));
    if (!ok)
        return std::nullopt;
    return key;
}

namespace {

// Cores this thread may run on (its affinity, not the machine's count: a
// process pinned to one core gains nothing from a second thread).
unsigned UsableCores()
{
    cpu_set_t set;
    CPU_ZERO(&set);
    // When the affinity cannot be read, one core is assumed, which sends GetPasswordKeys down its
    // sequential path.
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return 1;
    return static_cast<unsigned>(CPU_COUNT(&set));
}

} // namespace

// Derives both keys at once where two cores are usable, with the same results as one after the
// other. Each key can be missing on its own, so callers have to check both.
Crypt::PasswordKeyPair Crypt::GetPasswordKeys(
    std::string_view password, std::string_view firstSaltBase64, std::string_view secondSaltBase64)
{
    PasswordKeyPair keys;
    if (UsableCores() < 2) {
        keys.first = GetPasswordKey(password, firstSaltBase64);
        keys.second = GetPasswordKey(password, secondSaltBase64);
        return keys;
    }
    // The helper writes only into keys.second, which outlives it; scrypt's
    // working memory belongs to each call and is its own. When no thread
    // can be started, this one does both.
    std::optional<std::jthread> helper;
    // The jthread constructor throws system_error when no thread can be started. The optional then
    // stays empty, which the test further down reads.
    try {
        helper.emplace([&] { keys.second = GetPasswordKey(password, secondSaltBase64); });
    } catch (const std::system_error&) {
    }
    keys.first = GetPasswordKey(password, firstSaltBase64);
    // The join has to come before the return, because keys.second is complete only once the helper
    // has ended.
    if (helper)
        helper->join();
    else
        keys.second = GetPasswordKey(password, secondSaltBase64);
    return keys;
}

SecretString Crypt::GetPasswordKeyBase64(std::string_view password, std::string_view saltBase64)
{
    auto key = GetPasswordKey(password, saltBase64);
    if (!key)
        return {};
    std::string text = platform::Base64Encode(std::span<const uint8_t>(key->data(), key->size()));
    return SecretString::Take(text);
}

std::optional<std::array<uint8_t, 32>> Crypt::GetTextHash(std::string_view text)
{
    return platform::Sha256(Bytes(text));
}

std::string Crypt::GetTextHashBase64(std::string_view text)
{
    auto hash = GetTextHash(text);
    if (!hash)
        return "";
    return platform::Base64Encode(*hash);
}

// The length counts random bytes, not characters: 16 bytes give 24 characters of Base64.
std::string Crypt::GetRandomStringBase64(size_t length)
{
    std::vector<uint8_t> bytes(length);
    platform::RandomBytes(bytes);
    return platform::Base64Encode(bytes);
}

std::string Crypt::GetCode(std::string_view deviceId, std::span<const uint8_t> key)
{
    return GetCode(deviceId, key, platform::Clock::Get().UtcNowTicks());
}

// Encrypts the device id under the key with the zero IV, uses that block as the IV for the time
// block, and takes two digits from each of the last two words of the result. The same id and key
// give the same code throughout one UTC minute. Failures give an empty string.
std::string Crypt::GetCode(std::string_view deviceId, std::span<const uint8_t> key, int64_t utcTicks)
{
    // The time block: hour, minute, 0, day, month, century, year in century,
    // then zeros. The seconds never enter it.
    const auto now = platform::ToUtcDateTime(utcTicks);
    // 14:05 on 9 March 2024 gives 14, 5, 0, 9, 3, 20, 24 and nine zeros.
    std::array<uint8_t, AesManager::mcBlockSize> timeBlock{};
    timeBlock[0] = static_cast<uint8_t>(now.hour);
    timeBlock[1] = static_cast<uint8_t>(now.minute);
    timeBlock[3] = static_cast<uint8_t>(now.day);
    timeBlock[4] = static_cast<uint8_t>(now.month);
    timeBlock[5] = static_cast<uint8_t>(now.year / 100);
    timeBlock[6] = static_cast<uint8_t>(now.year % 100);

    // A V that is not exactly one block cannot serve as the IV.
    const std::string id = AsciiBytes(deviceId);
    if (id.empty() || id.size() > AesManager::mcBlockSize || key.empty())
        return "";
    auto cipher = CreateAesManager(key, 128, platform::AesPadding::Zeros);
    if (!cipher)
        return "";
    auto v = cipher->Encrypt(Bytes(id));
    if (!v || v->size() != AesManager::mcBlockSize)
        return "";
    cipher->SetIv(std::span<const uint8_t, AesManager::mcBlockSize>(v->data(), AesManager::mcBlockSize));
    // The time block is exactly 16 bytes, so zero padding adds nothing and one block comes out.
    // PKCS7 would add a second block and fail the size check below.
    auto c = cipher->Encrypt(timeBlock);
    cipher->Clear();
    if (!c || c->size() != AesManager::mcBlockSize)
        return "";

    // Reads four bytes with the highest first, whatever the machine's own byte order, and keeps
    // the last two decimal digits. Bytes 0, 0, 1, 7 make 263 and give 63.
    auto word = [&](size_t group) {
        const uint8_t* b = c->data() + group * 4;
        const uint32_t value
            = (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | uint32_t(b[3]);
        return value % 100;
    };
    const uint32_t w2 = word(2);
    const uint32_t w3 = word(3);
    std::string code(4, '0');
    // Digits are set one by one so that leading zeros stay: 7 and 42 give 0742.
    code[0] = static_cast<char>('0' + w2 / 10);
    code[1] = static_cast<char>('0' + w2 % 10);
    code[2] = static_cast<char>('0' + w3 / 10);
    code[3] = static_cast<char>('0' + w3 % 10);
    return code;
}

} // namespace kwo
