/*
 * Opens a group on the store and closes it once, by Commit() or else by the destructor.
 */
#include "platform/prefs/PrefsTransaction.h"

#include "platform/prefs/Prefs.h"
#include "platform/prefs/PrefsStore.h"

namespace kwo::platform {

PrefsTransaction::PrefsTransaction()
    : PrefsTransaction(Prefs::Store())
{
}

PrefsTransaction::PrefsTransaction(std::shared_ptr<PrefsStore> store)
    : mStore(std::move(store))
{
    mStore->BeginGroup();
}

PrefsTransaction::~PrefsTransaction()
{
    if (mOpen)
        (void)mStore->EndGroup(false);
}

bool PrefsTransaction::Commit()
{
    if (!mOpen)
        return false;
    // Cleared even if the write fails, so the destructor won't end the group twice.
    mOpen = false;
    return mStore->EndGroup(true);
}

} // namespace kwo::platform
