// Buttons on objects of the scene: a plain one that counts its taps, one
// that repeats while held, one locked by the lock button, and a slide to
// confirm with its running hint that goes back after a while. Each
// lights while pressed.
#include "gallery/GalleryKit.h"
#include "platform/base/Time.h"
#include "platform/harness/Harness.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"
#include "ui/Messages.h"
#include "ui/OnButtonScript.h"

#include <string>
#include <vector>

namespace kwo::gallery {

using namespace platform;

namespace {

const Color kIdle = Color::FromHex(0x1F5FAF);
const Color kPressed = Color::FromHex(0x0F3F7F);
const Color kLocked = Color::FromHex(0x9AA3AD);
const Color kPip = Color::FromHex(0xF9A825);
const Color kPipOff = Color::FromHex(0xE3E6EA);
const Color kTrack = Color::FromHex(0xD0D4DA);
const Color kDone = Color::FromHex(0x2E7D32);

// A null object, or one without a MeshRenderer, is skipped silently, so callers pass their
// references unchecked.
void Tint(const Ref<GameObject>& go, const Color& c)
{
    if (go)
        if (auto* r = go->GetComponent<MeshRenderer>())
            r->GetMaterial().SetColor(c);
}

// Counts the button messages of one button on a row of pips (ten, then
// round again) and tints the button while it is pressed. Held repeats
// come every frame, far too fast for the pips to be read: a caption
// counts them too.
class ButtonDemoScript : public Behaviour<ButtonDemoScript> {
public:
    Ref<GameObject> Face;
    std::vector<Ref<GameObject>> Pips;
    // Count presses only, or every message (held repeats).
    bool CountAllFlag = false;
    Ref<Text> Count;
    KWO_SCENE_FIELDS(ButtonDemoScript, Component, Face, Pips, CountAllFlag, Count)
    int mCount = 0;

    static void RegisterMessages(MessageTable<ButtonDemoScript>& t)
    {
        t.Add(msg::OnButton, &ButtonDemoScript::OnButton);
    }
    void OnButton(Ref<OnButtonScript> b)
    {
        if (!b)
            return;
        Tint(Face, b->ButtonPressedFlag ? kPressed : (b->IsLocked() ? kLocked : kIdle));
        if (b->ButtonPressedFlag && (CountAllFlag || !b->ButtonHeldFlag))
            ++mCount;
        if (Count)
            Count->SetText(std::to_string(mCount) + " Meldungen");
        const int lit = mCount % static_cast<int>(Pips.size() + 1);
        for (size_t i = 0; i < Pips.size(); ++i)
            Tint(Pips[i], static_cast<int>(i) < lit ? kPip : kPipOff);
    }
};

// The lock button: each tap locks or frees the target button.
class LockToggleScript : public Behaviour<LockToggleScript> {
public:
    Ref<OnButtonScript> Target;
    Ref<GameObject> TargetFace;
    KWO_SCENE_FIELDS(LockToggleScript, Component, Target, TargetFace)
    static void RegisterMessages(MessageTable<LockToggleScript>& t)
    {
        t.Add(msg::OnButton, &LockToggleScript::OnButton);
    }
    void OnButton(Ref<OnButtonScript> b)
    {
        // Only the message of the release acts. Reacting to the press as well would toggle twice
        // per tap and leave the lock as it was.
        if (!b || b->ButtonPressedFlag || !Target)
            return;
        Target->Lock(!Target->IsLocked(), false);
        // The colour follows what IsLocked reports after the call, not the state that was asked
        // for.
        Tint(TargetFace, Target->IsLocked() ? kLocked : kIdle);
    }
};

// Turns the slider's track green once the slide reached its end, and
// after a while puts the slider back so it can be tried again.
class SlideDoneScript : public Behaviour<SlideDoneScript> {
public:
    Ref<GameObject> Track;
    Ref<OnButtonScript> Slider;
    float ResetAfter = 1.5f;
    KWO_SCENE_FIELDS(SlideDoneScript, Component, Track, Slider, ResetAfter)
    static void RegisterMessages(MessageTable<SlideDoneScript>& t)
    {
        t.Add(msg::OnButton, &SlideDoneScript::OnButton);
    }
    void OnButton(Ref<OnButtonScript> b)
    {
        if (!b || b->ButtonPressedFlag)
            return;
        Tint(Track, b->SlideButtonOnFlag ? kDone : kTrack);
        mDoneFor = b->SlideButtonOnFlag ? 0.f : -1.f;
    }
    void Update() override
    {
        if (mDoneFor < 0.f)
            return;
        mDoneFor += Time::DeltaTime();
        if (mDoneFor < ResetAfter || !Slider)
            return;
        mDoneFor = -1.f;
        Slider->ResetSlideButton();
        Tint(Track, kTrack);
    }

private:
    float mDoneFor = -1.f;
};

// What MakeButton hands back, so that the page can adjust one button's components after the common
// set-up.
struct Made {
    Ref<GameObject> face;
    OnButtonScript* button;
    ButtonDemoScript* demo;
};

Made MakeButton(GalleryPage& page, const std::string& name, Vector2 at, Vector2 size)
{
    Ref<GameObject> face = CreateQuad(page.World, name, size, kIdle, {at.x, at.y, 0.f});
    AddTouchBox(face, size);
    auto* button = face->AddComponent<OnButtonScript>();
    button->ButtonName = name;
    auto* demo = face->AddComponent<ButtonDemoScript>();
    demo->Face = face;
    // Ten pips 50 apart, starting 225 left of the button's centre, end 225 right of it, so the row
    // is centred. For the plain button at y 600 and 132 high they lie at 600 - 66 - 40 = 494.
    for (int i = 0; i < 10; ++i)
        demo->Pips.push_back(CreateQuad(page.World, name + "Pip" + std::to_string(i + 1), {36.f, 36.f},
            kPipOff, {at.x - 225.f + 50.f * static_cast<float>(i), at.y - size.y * 0.5f - 40.f, 0.f}));
    return {face, button, demo};
}

} // namespace

void BuildButtonsPage(GalleryPage& page)
{
    AddTouchEmulation(page);

    CreateCaption(page, "PlainCaption", "Tippen: zählt jeden Druck", 40);
    MakeButton(page, "PlainButton", {0.f, 600.f}, {480.f, 132.f});

    CreateCaption(page, "HeldCaption", "Halten: wiederholt nach 0,4 s jedes Bild", 360);
    Made held = MakeButton(page, "HeldButton", {0.f, 270.f}, {480.f, 132.f});
    held.button->ButtonHeldTime = 0.4f;
    held.demo->CountAllFlag = true;
    held.demo->Count = CreateCaptionAt(page, "HeldCount", "0 Meldungen", {400.f, 164.f}, 240.f, 30);

    CreateCaption(page, "LockCaption", "Links gesperrt, rechts sperrt und entsperrt", 680);
    Made locked = MakeButton(page, "LockedButton", {-250.f, -40.f}, {400.f, 132.f});
    locked.button->Lock(true, false);
    Tint(locked.face, kLocked);
    Ref<GameObject> lockFace
        = CreateQuad(page.World, "LockButton", {400.f, 132.f}, Color::FromHex(0x5F6670), {270.f, -40.f, 0.f});
    AddTouchBox(lockFace, {400.f, 132.f});
    lockFace->AddComponent<OnButtonScript>()->ButtonName = "LockButton";
    auto* toggle = lockFace->AddComponent<LockToggleScript>();
    toggle->Target = Ref<OnButtonScript>(locked.button);
    toggle->TargetFace = locked.face;

    CreateCaption(page, "SlideCaption", "Zum Bestätigen ganz nach rechts schieben", 1000);
    const float y = -420.f;
    Ref<GameObject> track = CreateQuad(page.World, "SlideTrack", {900.f, 150.f}, kTrack, {0.f, y, 1.f});
    Ref<GameObject> hint = CreateQuad(
        page.World, "SlideHint", {130.f, 130.f}, Color::FromHex(0x1F5FAF, 0.3f), {-380.f, y, 0.5f});
    Ref<GameObject> slider = CreateQuad(page.World, "Slider", {130.f, 130.f}, kIdle, {-380.f, y, 0.f});
    AddTouchBox(slider, {130.f, 130.f});
    auto* slide = slider->AddComponent<OnButtonScript>();
    slide->ButtonName = "Slider";
    slide->EnableSlideButtonFlag = true;
    slide->SlideEnd = {380.f, y, 0.f};
    slide->SlideEffectObject = hint;
    auto* done = slider->AddComponent<SlideDoneScript>();
    done->Track = track;
    done->Slider = Ref<OnButtonScript>(slide);
    auto* sliderDemo = slider->AddComponent<ButtonDemoScript>();
    sliderDemo->Face = slider;
}

void TourButtonsPage(Harness& h, GalleryPage& page)
{
    for (int i = 0; i < 3; ++i) {
        h.Tap(TourScreenPoint(page, {0.f, 600.f}));
        h.Step(3);
    }
    TourDrag(h, page, {0.f, 270.f}, {0.f, 270.f}, 1, true);
    h.StepSeconds(0.5);
    h.TouchUp(TourScreenPoint(page, {0.f, 270.f}));
    h.Tap(TourScreenPoint(page, {270.f, -40.f}));
    h.Tap(TourScreenPoint(page, {-250.f, -40.f}));
    // The slider pulled half way, still held.
    TourDrag(h, page, {-380.f, -420.f}, {0.f, -420.f}, 8, true);
}

} // namespace kwo::gallery
