// The base of the scene components that own one of the store's list
// managers for the whole run: the registered instance makes its manager
// when it wakes (which loads the list from the settings store) and
// disposes it when destroyed; a refused second instance never has one.
//
//   class PasswordListManagerScript
//       : public ListManagerScript<PasswordListManagerScript, PasswordListManager> { ... };
#pragma once

#include "util/BaseSingletonScript.h"

#include <memory>

namespace kwo {

template <class T, class M> class ListManagerScript : public BaseSingletonScript<T> {
public:
    // Null before creation and after destruction.
    M* Manager() const { return mManager.get(); }

    void Awake() override
    {
        BaseSingletonScript<T>::Awake();
        if (this->IsRegisteredInstance() && !mManager)
            mManager = std::make_unique<M>();
    }

    void OnDestroy() override
    {
        const bool registered = this->IsRegisteredInstance();
        BaseSingletonScript<T>::OnDestroy();
        // Dependants that still hold the instance keep using the list until
        // their release; the C++ destructor disposes it then.
        if (registered && BaseSingletonScript<T>::Instance() != this)
            mManager.reset();
    }

protected:
    ListManagerScript() = default;

    std::unique_ptr<M> mManager;
};

} // namespace kwo
