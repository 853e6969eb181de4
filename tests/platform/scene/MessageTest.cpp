/*
 * Sends named messages to game objects and checks which component handlers run and with what
 * argument. A component type pairs names with member functions in a static RegisterMessages, and a
 * message sent to an object reaches its components that have a handler for the name. The handlers
 * write what they received into got, which the tests read back. The cases cover inherited
 * handlers, unknown names, unfitting arguments and a handler that destroys its own object during
 * delivery.
 */
#include "Recorder.h"

#include <gtest/gtest.h>

#include <string_view>

namespace kwo::platform::test {
namespace {

// The engine knows no message names of its own; these stand in for the
// names an app declares.
namespace msg {
constexpr std::string_view OnButton = "OnButton";
constexpr std::string_view OnMouseDown = "OnMouseDown";
constexpr std::string_view OnMouseUp = "OnMouseUp";
constexpr std::string_view OnPageSwitchAwake = "OnPageSwitchAwake";
} // namespace msg

class ButtonTarget : public Behaviour<ButtonTarget> {
public:
    // The three handlers differ in signature on purpose: a typed value, no argument, and the
    // std::any as it was sent.
    static void RegisterMessages(MessageTable<ButtonTarget>& t)
    {
        t.Add(msg::OnButton, &ButtonTarget::OnButton);
        t.Add(msg::OnMouseDown, &ButtonTarget::OnMouseDown);
        t.Add(msg::OnPageSwitchAwake, &ButtonTarget::OnPageSwitchAwake);
    }
    void OnButton(int value) { got.push_back("OnButton " + std::to_string(value)); }
    void OnMouseDown()
    {
        got.push_back("OnMouseDown");
        if (destroyOnDown)
            DestroyImmediate(Ref<GameObject>(&GetGameObject()));
    }
    // Takes the argument unconverted, so it can tell a message sent with a value from one sent
    // without.
    void OnPageSwitchAwake(const std::any& arg) { got.push_back(arg.has_value() ? "awake+arg" : "awake"); }
    std::vector<std::string> got;
    bool destroyOnDown = false;
};

// Inherits the handlers and adds one; the base table serves the rest.
class FancyTarget : public Behaviour<FancyTarget, ButtonTarget> {
public:
    // Lists only the added name. The three inherited ones are found through ButtonTarget, which is
    // named as the base in Behaviour.
    static void RegisterMessages(MessageTable<FancyTarget>& t)
    {
        t.Add(msg::OnMouseUp, &FancyTarget::OnMouseUp);
    }
    void OnMouseUp() { got.push_back("fancy up"); }
};

TEST(Messages, ReachEveryComponentWithAHandlerAndIgnoreTheRest)
{
    Journal j;
    Scene scene;
    auto go = GameObject::Create("Button");
    go->SetActive(false);
    auto* a = go->AddComponent<ButtonTarget>();
    // A component without message handlers between the two targets: delivery must pass over it and
    // still reach b.
    go->AddComponent<Recorder>(j, "r");
    auto* b = go->AddComponent<FancyTarget>();

    go->SendMessage(msg::OnPageSwitchAwake, 7);
    go->SendMessage(msg::OnButton, 42);
    go->SendMessage(msg::OnMouseUp);
    go->SendMessage("NoSuchMessage");
    EXPECT_EQ(a->got, (std::vector<std::string>{"awake+arg", "OnButton 42"}))
        << "inactive objects receive messages";
    EXPECT_EQ(b->got, (std::vector<std::string>{"awake+arg", "OnButton 42", "fancy up"}));
}

TEST(Messages, WrongArgumentTypeIsIgnoredNotCrashing)
{
    Scene scene;
    auto* a = GameObject::Create("B")->AddComponent<ButtonTarget>();
    std::vector<std::string> logged;
    Log::SetSink([&](LogLevel, std::string_view l) { logged.emplace_back(l); });
    // The handler wants an int and gets first a string, then no value at all. Neither send calls
    // it, and each leaves one log line.
    a->GetGameObject().SendMessage(msg::OnButton, std::string("nope"));
    a->GetGameObject().SendMessage(msg::OnButton);
    Log::SetSink({});
    EXPECT_TRUE(a->got.empty());
    EXPECT_EQ(logged.size(), 2u);
}

TEST(Messages, HandlerMayDestroyItsOwnObject)
{
    Scene scene;
    auto go = GameObject::Create("B");
    auto* first = go->AddComponent<ButtonTarget>();
    first->destroyOnDown = true;
    // A second target behind the destroying one, so delivery has to cope with the components going
    // away before it has finished.
    go->AddComponent<ButtonTarget>();
    // Returns true although the object dies during the call; the same call below returns false
    // because go is none by then.
    EXPECT_TRUE(SendMessage(go, msg::OnMouseDown));
    EXPECT_FALSE(go);
    EXPECT_EQ(scene.ObjectCount(), 0u);
    EXPECT_FALSE(SendMessage(go, msg::OnMouseDown)) << "a gone target is no error";
}

} // namespace
} // namespace kwo::platform::test
