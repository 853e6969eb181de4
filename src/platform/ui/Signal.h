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
    Connection() = default;
    explicit Connection(std::function<void()> disconnect)
        : mDisconnect(std::move(disconnect))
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
        : mDisconnect(std::exchange(other.mDisconnect, nullptr))
    {
    }
    Connection& operator=(Connection&& other) noexcept
    {
        if (this != &other) {
            Disconnect();
            mDisconnect = std::exchange(other.mDisconnect, nullptr);
        }
        return *this;
    }

    void Disconnect()
    {
        if (auto d = std::exchange(mDisconnect, nullptr))
            d();
    }
    bool Connected() const { return static_cast<bool>(mDisconnect); }
    // Keeps the listener for the life of the signal.
    void Release() { mDisconnect = nullptr; }

private:
    std::function<void()> mDisconnect;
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
        std::weak_ptr<Shared> weak = mState;
        return Connection([weak, id] {
            if (auto st = weak.lock())
                st->Remove(id);
        });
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
