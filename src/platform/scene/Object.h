// The common base of scene objects and components: a name, a process-wide
// instance id and a slot in the ObjectDB through which Ref handles find it.
//
// Copying an Object (as Instantiate does through component copy
// constructors) gives the copy a fresh identity: same name, new id, new slot.
#pragma once

#include "platform/scene/Forward.h"

#include <cstdint>
#include <string>

namespace kwo::platform {

class Object {
public:
    virtual ~Object();
    Object& operator=(const Object&) = delete;

    // Scene objects carry a name; a component has none of its own (the
    // empty name, and setting one is ignored), which keeps the thousands
    // of components of a long list a string smaller each.
    virtual const std::string& Name() const;
    virtual void SetName(std::string name);
    int InstanceId() const { return mInstanceId; }

    // The handle parts; a Ref to this object is {Slot(), Generation()}.
    uint32_t Slot() const { return mSlot; }
    uint32_t Generation() const { return mGeneration; }
    // False once the object has been destroyed (its handles read as none),
    // even while its memory is kept until the running callback returns.
    bool IsAlive() const { return mSlot != 0; }

protected:
    Object();
    Object(const Object& other);

private:
    friend class Scene;
    // Takes the object out of the ObjectDB: every handle now reads as none.
    void Invalidate();

    int mInstanceId = 0;
    uint32_t mSlot = 0;
    uint32_t mGeneration = 0;
    bool mDestroyPending = false;
};

// Slot table behind Ref: slot + generation -> live object. Slot 0 is never
// used, so a zero handle is "none". Main thread only, like the scene itself.
class ObjectDB {
public:
    static Object* Resolve(uint32_t slot, uint32_t generation);
    // Objects currently registered (tests use it to see nothing leaks).
    static size_t LiveCount();

private:
    friend class Object;
    static void Register(Object& object, uint32_t& slot, uint32_t& generation);
    static void Unregister(uint32_t slot);
};

} // namespace kwo::platform
