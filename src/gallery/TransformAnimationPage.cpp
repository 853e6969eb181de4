// The transform animation: straight moves that accelerate, fade in or run
// into their top speed, and springs that swing out and settle, each on a
// track of its own and started again when it ends.
#include "gallery/GalleryKit.h"
#include "platform/base/Time.h"
#include "platform/scene/Behaviour.h"
#include "ui/Messages.h"
#include "ui/TransformAnimationScript.h"

#include <string>

namespace kwo::gallery {

using namespace platform;

namespace {

// The movers' centres stop at x = -420 and x = +420, so one run covers 840 units.
constexpr float kTrackHalf = 420.f;

// Sends its animation back and forth between the ends of its track, or
// swings its spring again every Period seconds.
class AniDemoScript : public Behaviour<AniDemoScript> {
public:
    Ref<TransformAnimationScript> Ani;
    float StartVelocity = 100.f;
    bool SpringFlag = false;
    // Read in spring mode only; straight moves are restarted by the stop message instead. The page
    // keeps this default, and its spring caption names the 2.5 s in plain text, so change both
    // together.
    float Period = 2.5f;
    KWO_SCENE_FIELDS(AniDemoScript, Component, Ani, StartVelocity, SpringFlag, Period)

    static void RegisterMessages(MessageTable<AniDemoScript>& t)
    {
        // The message arrives because the page names the box carrying this script as the
        // animation's OnTransformAniStopped target.
        t.Add(msg::OnTransformAniStopped, &AniDemoScript::OnStopped);
    }
    void Start() override { Next(); }
    void Update() override
    {
        if (!SpringFlag)
            return;
        mWait += Time::DeltaTime();
        if (mWait >= Period) {
            mWait = 0.f;
            Next();
        }
    }
    void OnStopped(Ref<TransformAnimationScript>)
    {
        // A spring that has ended is left to the timer in Update; restarting it here as well would
        // cut out the pause between swings.
        if (!SpringFlag)
            Next();
    }

private:
    void Next()
    {
        if (!Ani)
            return;
        if (SpringFlag) {
            Ani->Spring();
            return;
        }
        // Flipped before use: mRight starts false, so the first move goes to +420, away from the
        // left end where Mover places the box.
        mRight = !mRight;
        // Set again for each run, so that every run begins at StartVelocity whatever speed the
        // last one reached.
        Ani->LinearVelocity = StartVelocity;
        Ani->SetMoveToX(mRight ? kTrackHalf : -kTrackHalf);
    }
    bool mRight = false;
    float mWait = 0.f;
};

// A row uses either acc or fade: the accelerating rows carry a fade of -1, the fading row an acc
// of 0. A maxV of 100000 is far above the speeds of these tracks and so acts as no limit.
struct Track {
    const char* name;
    const char* caption;
    float velocity, acc, fade, maxV;
};

// Returns the moving box, not the track, since the animation and its driver are added to the box.
Ref<GameObject> Mover(GalleryPage& page, const std::string& name, float y, const Color& color)
{
    // 2 x 420 + 80 = 920 wide: at either stop the 80 wide box ends flush with the track, at 420 +
    // 40 = 460.
    CreateQuad(
        page.World, name + "Track", {2.f * kTrackHalf + 80.f, 6.f}, Color::FromHex(0xD0D4DA), {0.f, y, 1.f});
    return CreateQuad(page.World, name, {80.f, 80.f}, color, {-kTrackHalf, y, 0.f});
}

} // namespace

void BuildTransformAnimationPage(GalleryPage& page)
{
    const Track tracks[] = {
        {"Accelerating", "Gerade, beschleunigt (100 → +600/s²)", 100.f, 600.f, -1.f, 100000.f},
        {"Fading", "Eingeblendet (Ziel 1200, +800/s²)", 1200.f, 0.f, 800.f, 100000.f},
        {"Clamped", "Begrenzt auf 500/s (+2000/s²)", 100.f, 2000.f, -1.f, 500.f},
    };
    // World y falls while the caption offset grows, both by 240 a row: y runs 620, 380, 140 and
    // top 40, 280, 520. The loop leaves top at 760, where the spring caption goes.
    float y = 620.f;
    float top = 40.f;
    for (const Track& t : tracks) {
        CreateCaption(page, std::string(t.name) + "Caption", t.caption, top);
        Ref<GameObject> box = Mover(page, t.name, y, Color::FromHex(0x1F5FAF));
        auto* ani = box->AddComponent<TransformAnimationScript>();
        ani->LinearAcc = t.acc;
        ani->LinearFadeAcc = t.fade;
        ani->MaxLinearVelocity = t.maxV;
        ani->UseLocalPositionFlag = true;
        ani->OnTransformAniStopped = box;
        auto* demo = box->AddComponent<AniDemoScript>();
        demo->Ani = Ref<TransformAnimationScript>(ani);
        demo->StartVelocity = t.velocity;
        y -= 240.f;
        top += 240.f;
    }

    struct Spring {
        const char* name;
        const char* caption;
        float amp, limit, phase;
        Vector3 direction;
    };
    const Spring springs[] = {
        {"Spring", "Feder: 120 Ausschlag, 2 Hz, 2 s", 120.f, 100000.f, 90.f, {0.f, 1.f, 0.f}},
        {"LimitedSpring", "Feder mit Grenze 50", 160.f, 50.f, 90.f, {0.f, 1.f, 0.f}},
        {"SideSpring", "Seitwärts, Phase 0", 200.f, 100000.f, 0.f, {1.f, 0.f, 0.f}},
    };
    float x = -360.f;
    CreateCaption(page, "SpringCaption", "Federn (alle 2,5 s neu)", top);
    for (const Spring& s : springs) {
        // The thin bar stays at the box's rest position, so the swing can be judged against it.
        CreateQuad(page.World, std::string(s.name) + "Base", {100.f, 4.f}, Color::FromHex(0xD0D4DA),
            {x, -380.f, 1.f});
        Ref<GameObject> box
            = CreateQuad(page.World, s.name, {70.f, 70.f}, Color::FromHex(0xC62828), {x, -380.f, 0.f});
        auto* ani = box->AddComponent<TransformAnimationScript>();
        ani->UseLocalPositionFlag = true;
        ani->SpringMaxAmp = s.amp;
        ani->SpringLimitAmp = s.limit;
        ani->SpringPhase = s.phase;
        ani->SpringFreq = 2.f;
        // At 2 Hz this gives four swings in 2 s, then half a second of rest until the 2.5 s Period
        // starts the spring again.
        ani->SpringDuration = 2.f;
        ani->SpringDirection = s.direction;
        auto* demo = box->AddComponent<AniDemoScript>();
        demo->Ani = Ref<TransformAnimationScript>(ani);
        demo->SpringFlag = true;
        CreateCaptionAt(page, std::string(s.name) + "Caption", s.caption, {x, -620.f}, 340.f, 30);
        x += 360.f;
    }
}

} // namespace kwo::gallery
