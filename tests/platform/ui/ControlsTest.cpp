/*
 * Drives buttons, toggles and dialogs through simulated touch, mouse and keyboard input and checks
 * what the user would see and what handlers receive. Controls are built under the fixture's
 * canvas, a step of the harness h lets layout and input catch up, and a tap then goes to a screen
 * point or to the object at a path. A button reports a click in two independent ways, through
 * OnClick callbacks and through named messages to target objects. Tints are compared after 30
 * frames, when the change of colour has run out.
 */
#include "UiFixture.h"

#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/Toggle.h"
#include "ui/Theme.h"

namespace kwo::platform::testing {
namespace {

using namespace widgets;

// A message name of the kind an app declares; the engine has none.
constexpr std::string_view kOnButton = "OnButton";

// Counts "OnButton" messages and remembers the sender.
class ButtonListener : public Behaviour<ButtonListener> {
public:
    // Ties the message name to the method. A button knows its target only as an object and a name,
    // so without this entry the message would find no receiver here.
    static void RegisterMessages(MessageTable<ButtonListener>& t)
    {
        t.Add(kOnButton, &ButtonListener::OnButton);
    }
    // The sender comes as a Ref and not as a pointer, so it can be kept after the button is gone
    // and then reads as empty.
    void OnButton(Ref<GameObject> sender)
    {
        ++count;
        last = sender;
    }
    int count = 0;
    Ref<GameObject> last;
    KWO_STATE_REFS(ButtonListener, last)
};

class ControlsTest : public UiFixture {
protected:
    Button* MakeButton(const char* name, Vector2 pos)
    {
        // The name serves as object name and as label text, so the button is found at "Canvas/"
        // plus name and its label at "/Text" below that.
        Button* b = CreatePrimaryButton(canvas, name, name);
        b->GetGameObject().GetComponent<RectTransform>()->SetAnchoredPosition(pos);
        return b;
    }
};

TEST_F(ControlsTest, TapClicksOnceAndSendsTheMessageToItsTargets)
{
    Button* b = MakeButton("Ok", {0.f, 0.f});
    int clicks = 0;
    Connection c = b->OnClick().Connect([&] { ++clicks; });
    Ref<GameObject> target = GameObject::Create("Target");
    auto* listener = target->AddComponent<ButtonListener>();
    b->AddMessageTarget(target, kOnButton);
    h.Step(1);

    // A tap on the label still reaches the button it belongs to.
    Tap("Canvas/Ok/Text");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(listener->count, 1);
    EXPECT_EQ(listener->last.Get(), &b->GetGameObject());

    // This takes away the callback but not the message target: the second tap leaves clicks at 1
    // and raises the listener's count to 2.
    c.Disconnect();
    Tap("Canvas/Ok");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(listener->count, 2);
}

TEST_F(ControlsTest, NotInteractableButtonIgnoresTapsAndShowsTheDisabledTint)
{
    Button* b = MakeButton("Ok", {0.f, 0.f});
    int clicks = 0;
    Connection c = b->OnClick().Connect([&] { ++clicks; });
    b->SetInteractable(false);
    // The disabled tint is compared exactly below, so the change of colour must be over first.
    h.Step(30);
    Tap("Canvas/Ok");
    EXPECT_EQ(clicks, 0);
    auto* img = b->GetGameObject().GetComponent<Image>();
    EXPECT_FLOAT_EQ(img->DisplayedColor().a, theme::ButtonColors().disabledColor.a);

    b->SetInteractable(true);
    h.Step(30);
    EXPECT_FLOAT_EQ(img->DisplayedColor().a, 1.f);
    Tap("Canvas/Ok");
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, PressedColourShowsWhileTheFingerIsDown)
{
    Button* b = MakeButton("Ok", {0.f, 0.f});
    auto* img = b->GetGameObject().GetComponent<Image>();
    h.Step(1);
    h.TouchDown(Center("Canvas/Ok"));
    h.Step(30);
    EXPECT_EQ(img->Tint(), theme::ButtonColors().pressedColor);
    h.TouchUp(Center("Canvas/Ok"));
    h.Step(30);
    // Which state follows the release is left open; the test asks only that the pressed tint is
    // gone.
    EXPECT_NE(img->Tint(), theme::ButtonColors().pressedColor);
}

TEST_F(ControlsTest, NewColoursShowInTheStateShownNowWithoutAnyTouch)
{
    Button* b = MakeButton("Ok", {0.f, 0.f});
    auto* img = b->GetGameObject().GetComponent<Image>();
    h.Step(1);
    // This is a copy: changing it does nothing to the button until SetColors hands it back.
    platform::ColorBlock colors = b->Colors();
    colors.normalColor = platform::Color(0.2f, 0.4f, 0.8f, 1.f);
    b->SetColors(colors);
    h.Step(30);
    EXPECT_NEAR(img->Tint().r, colors.normalColor.r, 1e-5f);
    EXPECT_NEAR(img->Tint().g, colors.normalColor.g, 1e-5f);
    EXPECT_NEAR(img->Tint().b, colors.normalColor.b, 1e-5f);
}

TEST_F(ControlsTest, ReleaseOutsideThePressedButtonIsNoClick)
{
    Button* a = MakeButton("A", {0.f, 300.f});
    Button* b = MakeButton("B", {0.f, -300.f});
    int clicksA = 0, clicksB = 0;
    Connection ca = a->OnClick().Connect([&] { ++clicksA; });
    Connection cb = b->OnClick().Connect([&] { ++clicksB; });
    h.Step(1);
    // A click needs press and release on the same control. Here A gets the press and B the
    // release, so neither may count one.
    h.TouchDown(Center("Canvas/A"));
    h.TouchMove(Center("Canvas/B"));
    h.TouchUp(Center("Canvas/B"));
    h.Step(1);
    EXPECT_EQ(clicksA, 0);
    EXPECT_EQ(clicksB, 0);
}

TEST_F(ControlsTest, ModalVeilKeepsTapsFromTheControlsBelow)
{
    Button* b = MakeButton("Ok", {0.f, 0.f});
    int clicks = 0;
    Connection c = b->OnClick().Connect([&] { ++clicks; });
    Ref<GameObject> dialog = CreateModalDialog(canvas, "Dialog", "Titel", "Text", "OK");
    dialog->SetActive(true);
    h.Step(1);
    h.Tap(Center("Canvas/Ok") + Vector2{0.f, 400.f}); // beside the dialog card, on the veil
    // A second point of the veil, far from the card, to show that it covers more than the dialog's
    // surroundings.
    h.Tap({540.f, 1800.f});
    EXPECT_EQ(clicks, 0);
    dialog->SetActive(false);
    Tap("Canvas/Ok");
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, ModalDialogKeepsTabAndEnterInsideItself)
{
    Button* behind = MakeButton("Behind", {0.f, 700.f});
    int clicksBehind = 0, clicksOk = 0;
    Connection cb = behind->OnClick().Connect([&] { ++clicksBehind; });
    Ref<GameObject> dialog = CreateModalDialog(canvas, "Dialog", "Titel", "Text", "OK");
    auto* ok = dialog->FindDescendant("OkButton")->GetComponent<Button>();
    Connection co = ok->OnClick().Connect([&] { ++clicksOk; });
    h.Step(1);
    EventSystem* es = EventSystem::Current();
    // The control behind had the focus when the dialog opened.
    behind->Select();
    dialog->SetActive(true);
    h.Step(1);
    h.PressEnter();
    EXPECT_EQ(clicksBehind, 0) << "Enter reached a control behind the dialog";
    // The dialog has one button, so each Tab has to come back to it. Several presses are needed,
    // as a single one could land there on the way out.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        h.PressTab();
        EXPECT_EQ(es->SelectedGameObject().Get(), &ok->GetGameObject()) << "Tab left the dialog";
    }
    h.PressEnter();
    EXPECT_EQ(clicksOk, 1);
    EXPECT_EQ(clicksBehind, 0);

    dialog->SetActive(false);
    h.Step(1);
    // With the dialog hidden its button is out of the cycle, and Tab can reach the control behind
    // again.
    h.PressTab();
    EXPECT_EQ(es->SelectedGameObject().Get(), &behind->GetGameObject());
    h.PressEnter();
    EXPECT_EQ(clicksBehind, 1);
}

TEST_F(ControlsTest, ClickHandlersMayDestroyTheirOwnControl)
{
    struct Case {
        const char* name;
        bool immediate;
        bool wholeCanvas;
    };
    const Case cases[] = {
        {"button, at the end of the frame", false, false},
        {"button, at once", true, false},
        {"the whole canvas, at once", true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        // A case that destroys the canvas leaves this Ref empty, so a case placed after it gets a
        // new canvas to build on.
        if (!canvas)
            canvas = CreateCanvas();
        Button* b = MakeButton("Ok", {0.f, 0.f});
        Ref<GameObject> go(&b->GetGameObject());
        Ref<GameObject> root = canvas;
        int clicks = 0;
        // Release lets the handler live on without a kept Connection. The two Refs are captured by
        // value and read as empty once their objects are gone, while clicks and k are captured by
        // reference and must outlive the tap.
        b->OnClick()
            .Connect([&, go, root] {
                ++clicks;
                Ref<GameObject> victim = k.wholeCanvas ? root : go;
                if (k.immediate)
                    DestroyImmediate(victim);
                else
                    Destroy(victim);
            })
            .Release();
        // The target is a root of its own. Under the canvas it would go down with it in the last
        // case, and the delivery of the message could not be checked.
        Ref<GameObject> target = GameObject::Create("Target");
        auto* listener = target->AddComponent<ButtonListener>();
        b->AddMessageTarget(target, kOnButton);
        h.Step(1);
        h.Tap(Center("Canvas/Ok"));
        EXPECT_EQ(clicks, 1);
        EXPECT_FALSE(go);
        // The message was still delivered, with a handle that now reads as none.
        EXPECT_EQ(listener->count, 1);
        EXPECT_FALSE(listener->last);
        // The target is not part of what the handler destroys, so each round removes its own.
        DestroyImmediate(target);
        h.Step(1);
    }
}

TEST_F(ControlsTest, ToggleFlipsOnTapAndReportsEveryChange)
{
    Toggle* t = CreateToggle(canvas, "Switch", "Schalter", false);
    std::vector<bool> seen;
    Connection c = t->OnValueChanged().Connect([&](bool on) { seen.push_back(on); });
    h.Step(1);
    Tap("Canvas/Switch");
    Tap("Canvas/Switch/Label");
    t->SetIsOn(true);
    t->SetIsOnWithoutNotify(false);
    t->SetIsOn(false); // no change, no notification
    // The first tap gives true, the tap on the label false, and SetIsOn(true) true. The quiet
    // change to false is not recorded, and it makes the following SetIsOn(false) a call without
    // effect.
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true}));
    t->SetInteractable(false);
    Tap("Canvas/Switch");
    // The toggle was already off before the locked tap; a tap that got through would have turned
    // it on.
    EXPECT_FALSE(t->IsOn());
}

TEST_F(ControlsTest, TabCyclesFocusThroughInteractableControlsAndEnterSubmits)
{
    Button* a = MakeButton("A", {0.f, 300.f});
    Button* b = MakeButton("B", {0.f, 0.f});
    Button* off = MakeButton("Off", {0.f, -300.f});
    off->SetInteractable(false);
    int clicksB = 0;
    Connection c = b->OnClick().Connect([&] { ++clicksB; });
    h.Step(1);
    EventSystem* es = EventSystem::Current();
    // An assertion that ends the test, because the pointer is dereferenced from here on.
    ASSERT_NE(es, nullptr);
    // Nothing has the focus yet, so the first Tab takes the first control, A.
    h.PressTab();
    EXPECT_EQ(es->SelectedGameObject().Get(), &a->GetGameObject());
    h.PressTab();
    EXPECT_EQ(es->SelectedGameObject().Get(), &b->GetGameObject());
    h.PressEnter();
    EXPECT_EQ(clicksB, 1);
    h.PressTab(); // past the disabled one, back to the first
    EXPECT_EQ(es->SelectedGameObject().Get(), &a->GetGameObject());
}

TEST_F(ControlsTest, MouseHoverHighlightsAndLeavingRestores)
{
    Button* b = MakeButton("Ok", {0.f, 0.f});
    auto* img = b->GetGameObject().GetComponent<Image>();
    h.Step(1);
    h.Input().PostMouseMove(Center("Canvas/Ok"));
    h.Step(30);
    EXPECT_EQ(img->Tint(), theme::ButtonColors().highlightedColor);
    EXPECT_TRUE(b->IsPointerInside());
    // A point in the corner of the screen, well away from the centred button.
    h.Input().PostMouseMove({5.f, 5.f});
    h.Step(30);
    EXPECT_FALSE(b->IsPointerInside());
    EXPECT_EQ(img->Tint(), theme::ButtonColors().normalColor);
}

TEST_F(ControlsTest, CopiedButtonSendsToTheCopiedTargetInsideTheTree)
{
    Ref<GameObject> row = CreateUiObject("Row", canvas);
    Button* b = MakeButton("Ok", {0.f, 0.f});
    // With false the button keeps its local values, so it sits at the centre of the row and moves
    // along with it and with its copy.
    b->GetGameObject().GetTransform().SetParent(&row->GetTransform(), false);
    auto* listener = row->AddComponent<ButtonListener>();
    b->AddMessageTarget(row, kOnButton);
    // The button's target is the row, which is inside the copied tree, so the copy's button must
    // point to the copied row. If the reference were taken over as it is, the tap would raise the
    // count of the original listener.
    Ref<GameObject> copy = Instantiate(row, canvas);
    // Both rows start at the same place; moving the copy by 400 keeps the original button from
    // lying under the tap.
    RectOf(copy).SetAnchoredPosition({0.f, 400.f});
    h.Step(1);
    h.Tap(Center("Canvas/Row(Clone)/Ok"));
    EXPECT_EQ(listener->count, 0);
    EXPECT_EQ(copy->GetComponent<ButtonListener>()->count, 1);
}

} // namespace
} // namespace kwo::platform::testing
