#include "platform/ui/Signal.h"
#include "platform/scene/Behaviour.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/ui/ConnectTo.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kwo::platform::testing {
namespace {

// What happens to a connection between connecting and the emit decides
// whether the listener may still be called.
struct ConnectionCase {
    const char* name;
    // c: the connection; spare: somewhere else to keep one.
    std::function<void(std::optional<Connection>& c, std::optional<Connection>& spare)> after;
    bool called;
};

TEST(SignalTest, ListenerIsCalledOnlyWhileItsConnectionLives)
{
    const ConnectionCase cases[] = {
        {"kept", [](auto&, auto&) {}, true},
        {"destroyed", [](auto& c, auto&) { c.reset(); }, false},
        {"disconnected", [](auto& c, auto&) { c->Disconnect(); }, false},
        {"assigned over by another", [](auto& c, auto&) { *c = Connection(); }, false},
        {"moved into one that is destroyed",
            [](auto& c, auto&) {
                Connection moved = std::move(*c);
                c.reset();
            },
            false},
        {"moved into one that is kept",
            [](auto& c, auto& spare) {
                spare = std::move(*c);
                c.reset();
            },
            true},
        {"copied and the copy destroyed", [](auto& c, auto&) { Connection copy(*c); }, true},
        {"released, then destroyed",
            [](auto& c, auto&) {
                c->Release();
                c.reset();
            },
            true},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Signal<int> signal;
        auto calls = std::make_shared<int>(0);
        std::optional<Connection> c = signal.Connect([calls](int) { ++*calls; });
        std::optional<Connection> spare;
        tc.after(c, spare);
        signal.Emit(7);
        EXPECT_EQ(*calls, tc.called ? 1 : 0);
    }
}

TEST(SignalTest, ListenerDisconnectedByAnEarlierOneDuringTheEmitIsNotCalled)
{
    Signal<> signal;
    std::vector<std::string> calls;
    std::optional<Connection> second;
    Connection first = signal.Connect([&] {
        calls.push_back("first");
        second.reset();
    });
    second = signal.Connect([&] { calls.push_back("second"); });
    signal.Emit();
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

TEST(SignalTest, ConnectionOutlivingItsSignalDisconnectsHarmlessly)
{
    auto signal = std::make_unique<Signal<>>();
    Connection c = signal->Connect([] {});
    signal.reset();
    c.Disconnect();
    EXPECT_FALSE(c.Connected());
}

// A page script that listens to a field the way the pages do: the
// connection is a member, the target a Ref to the script.
class Listener : public Behaviour<Listener> {
public:
    void Listen(Signal<const std::string&>& signal)
    {
        mConnection = ConnectTo(signal, Ref<Listener>(this), &Listener::OnText);
    }
    // The listener's connection given up, as a caller that keeps it alive
    // elsewhere would; only the Ref guards the call then.
    Connection TakeConnection() { return std::move(mConnection); }
    void OnText(std::string_view text) { mTexts->emplace_back(text); }

    std::shared_ptr<std::vector<std::string>> mTexts = std::make_shared<std::vector<std::string>>();

private:
    Connection mConnection;
};

TEST(SignalTest, ScriptDestroyedBeforeTheEmitIsNeverCalled)
{
    struct Case {
        const char* name;
        bool keepConnectionOutside;
        bool immediate;
    };
    const Case cases[] = {
        {"destroyed at once, its connection with it", false, true},
        {"destroyed at the end of the frame", false, false},
        {"destroyed at once, its connection kept elsewhere", true, true},
        {"destroyed at the end of the frame, its connection kept elsewhere", true, false},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.name);
        Scene scene;
        Scene::Scope current(scene);
        Signal<const std::string&> edited;
        Ref<GameObject> go = GameObject::Create("Page");
        auto* listener = go->AddComponent<Listener>();
        listener->Listen(edited);
        const auto texts = listener->mTexts;
        edited.Emit("vorher");
        ASSERT_EQ(*texts, std::vector<std::string>{"vorher"});

        std::optional<Connection> outside;
        if (tc.keepConnectionOutside)
            outside = listener->TakeConnection();
        if (tc.immediate)
            DestroyImmediate(go);
        else
            Destroy(go);
        // Destroy waits for the end of the frame, so the script still hears
        // what happens before; once destroyed it never hears anything.
        edited.Emit("nachher");
        scene.FlushDestroyed();
        edited.Emit("danach");
        const std::vector<std::string> heard = tc.immediate ? std::vector<std::string>{"vorher"}
                                                            : std::vector<std::string>{"vorher", "nachher"};
        EXPECT_EQ(*texts, heard);
    }
}

} // namespace
} // namespace kwo::platform::testing
