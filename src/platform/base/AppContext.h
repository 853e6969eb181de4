// The state of one running app, as opposed to the process: its settings
// store, screen and device stand-ins, clock and frame times, singletons,
// main page switcher and master cipher. Every Application owns one, so two
// whole apps (two phones in one test) run side by side without seeing each
// other's state. The static names the code reaches that state by
// (Prefs::Store(), Screen::Width(), Crypt::IsInitialized(),
// MainScript::Instance()) keep it in a slot of the current context, made on
// first use:
//
//   struct State { int width = 1080; };
//   State& S() { return AppContext::Current().Get<State>(); }
//
// Which context is current, per thread:
// - inside a Scope, the scope's: an Application scopes its own around its
//   frame, every callback of its components and every task posted to it, and
//   a test scopes a phone to read that phone's state;
// - outside every scope, the resident one: an Application becomes resident
//   when it is made and after each frame it runs, so test code between
//   frames reads the phone that ran last;
// - with neither, and on every thread that never set one, the process
//   context. Tools and unit tests without an app use it; worker threads only
//   ever see it, and hand app work to the app with Application::Post.
// A destroyed context is never current: it stops being resident at once,
// and a scope that ends after the context it would go back to was destroyed
// goes back to none instead. Make a context current only on the thread that
// runs its app.
//
// Slots are destroyed in the reverse order they were made, so a slot may use
// the slots made before it while it goes.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace kwo::platform {

class AppContext {
public:
    AppContext();
    ~AppContext();
    AppContext(const AppContext&) = delete;
    AppContext& operator=(const AppContext&) = delete;

    static AppContext& Current();
    // The context of the process itself: current where no app's is.
    static AppContext& Process();
    bool IsProcess() const { return this == &Process(); }

    // Current outside every scope on this thread until another context is
    // made resident or this one is destroyed.
    void MakeResident();
    bool IsResident() const;

    class Scope {
    public:
        explicit Scope(AppContext& context);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        AppContext* mPrevious;
        uint64_t mDestroyedBefore;
    };

    // The slot of type T, value-initialised on first use. Making a slot is
    // safe from any thread; what T allows from other threads is up to T.
    template <class T> T& Get() { return At<T>(SlotIndex<T>()); }
    // The slot at an index taken with NewSlotIndex(), holding a T (for slots
    // that are told apart by more than their type, see PerApp).
    template <class T> T& At(size_t index)
    {
        if (void* value = mValues[index].load(std::memory_order_acquire))
            return *static_cast<T*>(value);
        return *static_cast<T*>(Make(index, [] { return std::unique_ptr<SlotBase>(new Slot<T>()); }));
    }
    static size_t NewSlotIndex();

    static constexpr size_t kMaxSlots = 128;

private:
    struct SlotBase {
        virtual ~SlotBase() = default;
        virtual void* Value() = 0;
        size_t mIndex = 0;
    };
    template <class T> struct Slot final : SlotBase {
        T mValue{};
        void* Value() override { return &mValue; }
    };
    using SlotFactory = std::unique_ptr<SlotBase> (*)();

    // One index per slot type for the whole process.
    template <class T> static size_t SlotIndex()
    {
        static const size_t index = NewSlotIndex();
        return index;
    }
    void* Make(size_t index, SlotFactory factory);

    std::array<std::atomic<void*>, kMaxSlots> mValues{};
    // In the order made; destroyed from the back.
    std::vector<std::unique_ptr<SlotBase>> mOwned;
    std::recursive_mutex mMakeMutex;
};

} // namespace kwo::platform
