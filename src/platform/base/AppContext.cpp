#include "platform/base/AppContext.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace kwo::platform {

namespace {

thread_local AppContext* tScoped = nullptr;
thread_local AppContext* tResident = nullptr;

// The contexts alive, so that a scope ending after its previous context was
// destroyed can tell; the serial saves the look-up while nothing went.
struct LiveContexts {
    std::mutex mutex;
    std::vector<const AppContext*> list;
    std::atomic<uint64_t> destroyed{0};
};
LiveContexts& Live()
{
    static LiveContexts live;
    return live;
}

bool IsLive(const AppContext* context)
{
    LiveContexts& live = Live();
    std::lock_guard lock(live.mutex);
    return std::find(live.list.begin(), live.list.end(), context) != live.list.end();
}

} // namespace

AppContext::AppContext()
{
    LiveContexts& live = Live();
    std::lock_guard lock(live.mutex);
    live.list.push_back(this);
}

AppContext::~AppContext()
{
    {
        // A slot's destructor may still reach slots made before it (or make
        // a new one, which joins the back and goes next), in this context.
        Scope current(*this);
        std::unique_lock lock(mMakeMutex);
        while (!mOwned.empty()) {
            std::unique_ptr<SlotBase> slot = std::move(mOwned.back());
            mOwned.pop_back();
            mValues[slot->mIndex].store(nullptr, std::memory_order_release);
            lock.unlock();
            slot.reset();
            lock.lock();
        }
    }
    {
        LiveContexts& live = Live();
        std::lock_guard lock(live.mutex);
        std::erase(live.list, this);
        live.destroyed.fetch_add(1);
    }
    if (tResident == this)
        tResident = nullptr;
    if (tScoped == this)
        tScoped = nullptr;
}

AppContext& AppContext::Process()
{
    // Never destroyed: code running during static destruction (a tool's
    // last log line, a test's static scheduler) may still reach it.
    static AppContext* process = new AppContext();
    return *process;
}

AppContext& AppContext::Current()
{
    if (tScoped)
        return *tScoped;
    if (tResident)
        return *tResident;
    return Process();
}

void AppContext::MakeResident()
{
    tResident = this;
}

bool AppContext::IsResident() const
{
    return tResident == this;
}

AppContext::Scope::Scope(AppContext& context)
    : mPrevious(tScoped)
    , mDestroyedBefore(Live().destroyed.load())
{
    tScoped = &context;
}

AppContext::Scope::~Scope()
{
    if (mPrevious && Live().destroyed.load() != mDestroyedBefore && !IsLive(mPrevious))
        mPrevious = nullptr;
    tScoped = mPrevious;
}

size_t AppContext::NewSlotIndex()
{
    static std::atomic<size_t> next{0};
    const size_t index = next.fetch_add(1);
    if (index >= kMaxSlots) {
        // A build-time limit: more slot types than the table holds.
        std::fputs("AppContext: too many slot types; raise kMaxSlots\n", stderr);
        std::abort();
    }
    return index;
}

void* AppContext::Make(size_t index, SlotFactory factory)
{
    std::lock_guard lock(mMakeMutex);
    if (void* value = mValues[index].load(std::memory_order_acquire))
        return value;
    // Made before it is published: its constructor may reach other slots.
    std::unique_ptr<SlotBase> slot = factory();
    slot->mIndex = index;
    void* value = slot->Value();
    mOwned.push_back(std::move(slot));
    mValues[index].store(value, std::memory_order_release);
    return value;
}

} // namespace kwo::platform
