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
#pragma once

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
        // Compared as the base: the derived part is already gone here.
        if (msRegistered == this)
            Unregister();
    }

    static T* Instance() { return msInstance; }

    static void SetDependency()
    {
        if (msInstance)
            ++static_cast<BaseSingletonScript*>(msInstance)->mDependencyCounter;
    }

    static void ReleaseDependency()
    {
        if (!msInstance)
            return;
        auto* base = static_cast<BaseSingletonScript*>(msInstance);
        if (base->mDependencyCounter <= 0)
            return;
        --base->mDependencyCounter;
        if (base->mDependencyCounter <= 0 && base->mOnDestroyFlag)
            Unregister();
    }

    bool IsRegisteredInstance() const { return msRegistered == this; }
    int32_t DependencyCounter() const { return mDependencyCounter; }

    void Awake() override
    {
        T* self = static_cast<T*>(this);
        if (!msInstance) {
            msInstance = self;
            msRegistered = this;
        } else if (msRegistered != this) {
            if constexpr (platform::IsDevelopmentBuild())
                platform::Log::Warning("An instance of the Singleton class "
                    + msInstance->GetGameObject().Name() + " already exists!");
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
            Unregister();
    }

protected:
    BaseSingletonScript() = default;
    KWO_SCENE_FIELDS(BaseSingletonScript, Base, KeepAcrossScenesFlag, DestroyWholeObjectFlag)

private:
    static void Unregister()
    {
        msInstance = nullptr;
        msRegistered = nullptr;
    }

    static inline T* msInstance = nullptr;
    static inline const BaseSingletonScript* msRegistered = nullptr;
    int32_t mDependencyCounter = 0;
    bool mOnDestroyFlag = false;
};

} // namespace kwo
