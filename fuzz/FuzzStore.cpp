/*
 * Installs an in-memory settings store and starts the cipher on the first call; later calls only
 * recheck the remembered result.
 */
#include "FuzzStore.h"

#include "platform/base/Secret.h"
#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"
#include "store/Crypt.h"

#include <cstdlib>
#include <optional>

namespace kwo::fuzz {

void EnsureStoreReady()
{
    static const bool ready = [] {
        platform::Prefs::Install(platform::PrefsStore::InMemory());
        platform::SecretBytes key(32);
        for (size_t i = 0; i < key.size(); ++i) {
            // The key is the same in each run: byte 0 is 0xA5, byte 1 is 0xA4, byte 2 is 0xA7.
            key.data()[i] = static_cast<uint8_t>(0xA5 ^ i);
        }
        return Crypt::Init(std::optional<platform::SecretBytes>(std::move(key)));
    }();
    if (!ready) {
        std::abort();
    }
}

} // namespace kwo::fuzz
