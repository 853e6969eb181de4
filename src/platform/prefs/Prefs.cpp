#include "platform/prefs/Prefs.h"

#include <mutex>

namespace kwo::platform {

namespace {
struct Installed {
    std::mutex mutex;
    std::shared_ptr<PrefsStore> store = PrefsStore::InMemory();
};
Installed& Current()
{
    static Installed installed;
    return installed;
}
} // namespace

void Prefs::Install(std::shared_ptr<PrefsStore> store)
{
    Installed& current = Current();
    std::lock_guard lock(current.mutex);
    current.store = store ? std::move(store) : PrefsStore::InMemory();
}

std::shared_ptr<PrefsStore> Prefs::Store()
{
    Installed& current = Current();
    std::lock_guard lock(current.mutex);
    return current.store;
}

} // namespace kwo::platform
