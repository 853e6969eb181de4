#include "platform/prefs/Prefs.h"

#include "platform/base/AppContext.h"

#include <mutex>

namespace kwo::platform {

namespace {
struct Installed {
    std::mutex mutex;
    std::shared_ptr<PrefsStore> store = PrefsStore::InMemory();
};
// Each app (AppContext) has the store of its own data folder.
Installed& Current()
{
    return AppContext::Current().Get<Installed>();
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
