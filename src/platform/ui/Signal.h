// A notification with listeners, as the UI controls raise them (button
// clicked, text changed, editing ended):
//
//   mEndEdit = field->OnEndEdit().Connect([self = Ref<LoginPage>(this)](const std::string& t) {
//       if (self) self->OnEndEdit(t);
//   });
//
// Connect returns a Connection that disconnects itself when destroyed, so a
// listener that keeps it as a member can never be called after it is gone.
// Listeners may connect, disconnect and even destroy the signal's owner
// while it is being emitted; a listener added during an emit is first
// called by the next one. Copying a Connection or a Signal gives an empty
// one: listeners belong to the object that subscribed, not to its copies.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace kwo::platform {

class Connection {
public:
    // What a signal hands out: its shared state, weakly, the listener's id
    // and how to take that id out of the state. No function object is
    // allocated, so the thousand rows of a list carry their connections
    // for little.
    using Remove = void (*)(void* state, uint64_t id);

    Connection() = default;
    Connection(std::weak_ptr<void> state, uint64_t id, Remove remove)
        : mState(std::move(state))
        , mId(id)
        , mRemove(remove)
    {
    }
    ~Connection() { Disconnect(); }
    Connection(const Connection&) { }
    Connection& operator=(const Connection& other)
    {
        if (this != &other)
            Disconnect();
        return *this;
    }
    Connection(Connection&& other) noexcept
        : mState(std::move(other.mState))
        , mId(other.mId)
        , mRemove(std::exchange(other.mRemove, nullptr))
    {
    }
    Connection& operator=(Connection&& other) noexcept
    {
        if (this != &other) {
            Disconnect();
            mState = std::move(other.mState);
            mId = other.mId;
            mRemove = std::exchange(other.mRemove, nullptr);
        }
        return *this;
    }

    void Disconnect()
    {
        const Remove remove = std::exchange(mRemove, nullptr);
        if (!remove)
            return;
        if (auto state = mState.lock())
            remove(state.get(), mId);
        mState.reset();
    }
    bool Connected() const { return mRemove != nullptr; }
    // Keeps the listener for the life of the signal.
    void Release()
    {
        mRemove = nullptr;
        mState.reset();
    }

private:
    std::weak_ptr<void> mState;
    uint64_t mId = 0;
    Remove mRemove = nullptr;
};

template <class... Args> class Signal {
public:
    using Listener = std::function<void(Args...)>;

    Signal() = default;
    Signal(const Signal&) { }
    Signal& operator=(const Signal&) { return *this; }
    ~Signal()
    {
        // Connections that outlive the signal must not reach into it.
        if (mState)
            mState->slots.clear();
    }

    [[nodiscard]] Connection Connect(Listener fn)
    {
        auto& s = State();
        const uint64_t id = ++s.nextId;
        s.slots.push_back({id, std::move(fn)});
        return Connection(std::weak_ptr<void>(mState), id,
            [](void* state, uint64_t slot) { static_cast<Shared*>(state)->Remove(slot); });
    }

    void Emit(Args... args)
    {
        if (!mState || mState->slots.empty())
            return;
        // The state is held for the whole emit: a listener may destroy the
        // object that owns this signal.
        std::shared_ptr<Shared> keep = mState;
        std::vector<uint64_t> ids;
        ids.reserve(keep->slots.size());
        for (const auto& s : keep->slots)
            ids.push_back(s.id);
        for (uint64_t id : ids) {
            Listener fn;
            for (const auto& s : keep->slots)
                if (s.id == id) {
                    fn = s.fn;
                    break;
                }
            if (fn)
                fn(args...);
        }
    }

    void DisconnectAll()
    {
        if (mState)
            mState->slots.clear();
    }
    size_t ListenerCount() const { return mState ? mState->slots.size() : 0; }

private:
    struct Slot {
        uint64_t id;
        Listener fn;
    };
    struct Shared {
        std::vector<Slot> slots;
        uint64_t nextId = 0;
        void Remove(uint64_t id)
        {
            for (auto it = slots.begin(); it != slots.end(); ++it)
                if (it->id == id) {
                    slots.erase(it);
                    return;
                }
        }
    };
    Shared& State()
    {
        if (!mState)
            mState = std::make_shared<Shared>();
        return *mState;
    }
    std::shared_ptr<Shared> mState;
};

} // namespace kwo::platform
