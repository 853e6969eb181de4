// The base of scene components of which exactly one instance may exist
// (the session controller, the two list managers, the clock watchdog, ...).
//
//   class MainScript : public BaseSingletonScript<MainScript> { ... };
//   MainScript::Instance()->SetPageHeader("Anmeldung");
//
// The first instance created registers itself; a later one is refused and
// destroyed (only the component, or its whole object with
// DestroyWholeObjectFlag). Derived components that override Awake or
// OnDestroy call the base first and act only while IsRegisteredInstance().
//
// A dependant that must still reach the instance while the scene is being
// torn down takes a dependency (SetDependency) and releases it when done;
// the instance then stays registered after its destruction began, until the
// last release. The registration never outlives the component's memory: the
// C++ destructor unregisters in any case, so Instance() is null or usable.
//
// "Exactly one" is per app: the registration belongs to the current app
// (AppContext), so two apps in one process each have their own instance.
#pragma once

#include "platform/base/AppContext.h"
#include "platform/base/Log.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"

#include <cstdint>
#include <string>

namespace kwo {

template <class T, class Base = platform::Component>
class BaseSingletonScript : public platform::Behaviour<T, Base> {
public:
    // ---- set in the scene ----
    // Keep the instance alive when the scene is replaced.
    bool KeepAcrossScenesFlag = false;
    // When a second instance is refused, destroy its whole object.
    bool DestroyWholeObjectFlag = false;

    ~BaseSingletonScript() override
    {
        // Compared as the base: the derived part is already gone here. The
        // registration it made is cleared whichever app is current now.
        if (mRegisteredIn && mRegisteredIn->msRegistered == this)
            Unregister(*mRegisteredIn);
    }

    static T* Instance() { return CurrentRegistration().msInstance; }

    static void SetDependency()
    {
        if (T* instance = Instance())
            ++static_cast<BaseSingletonScript*>(instance)->mDependencyCounter;
    }

    static void ReleaseDependency()
    {
        Registration& registration = CurrentRegistration();
        if (!registration.msInstance)
            return;
        auto* base = static_cast<BaseSingletonScript*>(registration.msInstance);
        if (base->mDependencyCounter <= 0)
            return;
        --base->mDependencyCounter;
        if (base->mDependencyCounter <= 0 && base->mOnDestroyFlag)
            Unregister(registration);
    }

    bool IsRegisteredInstance() const { return mRegisteredIn && mRegisteredIn->msRegistered == this; }
    int32_t DependencyCounter() const { return mDependencyCounter; }

    void Awake() override
    {
        T* self = static_cast<T*>(this);
        Registration& registration = CurrentRegistration();
        if (!registration.msInstance) {
            registration.msInstance = self;
            registration.msRegistered = this;
            mRegisteredIn = &registration;
        } else if (registration.msRegistered != this) {
            if constexpr (platform::IsDevelopmentBuild())
                platform::Log::Warning("An instance of the Singleton class "
                    + registration.msInstance->GetGameObject().Name() + " already exists!");
            if (DestroyWholeObjectFlag)
                platform::Destroy(platform::Ref<platform::GameObject>(&this->GetGameObject()));
            else
                platform::Destroy(this);
            return;
        }
        if (KeepAcrossScenesFlag && this->GetGameObject().Parent() == nullptr)
            this->GetGameObject().SetDontDestroyOnLoad(true);
    }

    void OnDestroy() override
    {
        if (!IsRegisteredInstance())
            return;
        mOnDestroyFlag = true;
        if (mDependencyCounter <= 0)
            Unregister(*mRegisteredIn);
    }

protected:
    BaseSingletonScript() = default;
    KWO_SCENE_FIELDS(BaseSingletonScript, Base, KeepAcrossScenesFlag, DestroyWholeObjectFlag)

private:
    // One per app and singleton type.
    struct Registration {
        T* msInstance = nullptr;
        const BaseSingletonScript* msRegistered = nullptr;
    };
    static Registration& CurrentRegistration() { return platform::AppContext::Current().Get<Registration>(); }
    static void Unregister(Registration& registration)
    {
        registration.msInstance = nullptr;
        registration.msRegistered = nullptr;
    }

    // The app's registration this instance holds, which outlives it (the
    // app's scene goes before its state).
    Registration* mRegisteredIn = nullptr;
    int32_t mDependencyCounter = 0;
    bool mOnDestroyFlag = false;
};

} // namespace kwo
