// Frame animation: a wheel turning forwards and one backwards, a ball
// bouncing in ping-pong, a wheel that pauses on a frame and runs on, a
// count of frames that stops and starts again, and a sequence from the
// animation library that hands over from the wheel to the ball. A caption
// counts the "OnFrameAni" notices of the first wheel.
#include "gallery/GalleryKit.h"
#include "gallery/ToolkitKit.h"
#include "platform/base/Time.h"
#include "platform/scene/Behaviour.h"
#include "platform/ui/Text.h"
#include "render/FrameAniContainerScript.h"
#include "render/SpriteFrameAniScript.h"
#include "render/SpriteScript.h"
#include "render/TexAtlasScript.h"
#include "ui/Messages.h"

#include <string>

namespace kwo::gallery {

using namespace platform;

namespace {

using Ani = SpriteFrameAniScript;

// Counts the notices of one animation into a caption.
class FrameCounterScript : public Behaviour<FrameCounterScript> {
public:
    Ref<Text> Caption;
    KWO_SCENE_FIELDS(FrameCounterScript, Component, Caption)
    static void RegisterMessages(MessageTable<FrameCounterScript>& t)
    {
        t.Add(msg::OnFrameAni, &FrameCounterScript::OnFrameAni);
    }
    void OnFrameAni(SpriteFrameAniScript* ani)
    {
        ++mSteps;
        if (Caption)
            Caption->SetText("OnFrameAni: " + std::to_string(mSteps) + " Schritte, Bild "
                + std::to_string(ani->CurFrame()));
    }

private:
    int mSteps = 0;
};

// Starts its animation again whenever it has stopped or paused for a while.
class RestartScript : public Behaviour<RestartScript> {
public:
    Ref<SpriteFrameAniScript> Target;
    float Delay = 1.f;
    KWO_SCENE_FIELDS(RestartScript, Component, Target, Delay)
    void Update() override
    {
        if (!Target || Target->IsPlaying()) {
            mWaited = 0.f;
            return;
        }
        mWaited += Time::DeltaTime();
        if (mWaited >= Delay)
            Target->Run(Target->Status() == Ani::EnumFrameAniStatus::FRAMEANI_STOPPED
                    ? Ani::EnumStartFrame::SF_BEGIN
                    : Ani::EnumStartFrame::SF_NONE);
    }

private:
    float mWaited = 0.f;
};

SpriteFrameAniScript* Animate(SpriteScript* sprite, float timePerFrame)
{
    auto* ani = sprite->GetGameObject().AddComponent<SpriteFrameAniScript>();
    ani->BeginFrameNr = 0;
    ani->EndFrameNr = 7;
    ani->NrOfFramesToPlay = 0;
    ani->TimePerFrame = timePerFrame;
    ani->RunAtStartFlag = true;
    return ani;
}

// Eight steps over the frames of `picture`, handing over to `next` after the last.
FrameAniContainerScript::AniProperties Sequence(
    const char* name, const char* picture, float timePerFrame, const char* next)
{
    FrameAniContainerScript::AniProperties a;
    a.Name = name;
    a.NrOfFramesToPlay = 0;
    a.BeginFrameNr = 0;
    a.EndFrameNr = 7;
    a.TimePerFrame = timePerFrame;
    a.EnableAniSequenceFlag = true;
    for (int i = 0; i < 8; ++i) {
        FrameProperties step;
        step.AtlasTex.TextureName = picture;
        step.FrameNr = i;
        if (i == 7)
            step.NextFrameAniName = next;
        a.AniSequence.push_back(step);
    }
    return a;
}

Text* Caption(GalleryPage& page, const std::string& name, std::string_view text, Vector2 at)
{
    return CreateCaptionAt(page, name, text, at, 320.f, 30);
}

} // namespace

void BuildFrameAniPage(GalleryPage& page)
{
    TexAtlasScript* atlas = CreateToolkitAtlas(page.World);

    SpriteFrameAniScript* forwards = Animate(
        CreateAtlasSprite(page.World, "Forwards", atlas, "Wheel", {-330.f, 560.f, 0.f}, 2.5f), 0.08f);
    Caption(page, "ForwardsCaption", "Vorw\xc3\xa4rts", {-330.f, 440.f});
    SpriteFrameAniScript* backwards
        = Animate(CreateAtlasSprite(page.World, "Backwards", atlas, "Wheel", {0.f, 560.f, 0.f}, 2.5f), 0.08f);
    backwards->DecFrameNrFlag = true;
    Caption(page, "BackwardsCaption",
        "R\xc3\xbc"
        "ckw\xc3\xa4rts",
        {0.f, 440.f});
    SpriteFrameAniScript* pingPong
        = Animate(CreateAtlasSprite(page.World, "PingPong", atlas, "Ball", {330.f, 560.f, 0.f}, 2.5f), 0.06f);
    pingPong->PingPongFrameAniModeFlag = true;
    Caption(page, "PingPongCaption", "Ping-Pong", {330.f, 440.f});

    Text* counter
        = CreateCaptionAt(page, "CounterCaption", "OnFrameAni: 0 Schritte", {0.f, -300.f}, 1000.f, 32);
    auto* listener = GameObject::Create("FrameCounter", page.World)->AddComponent<FrameCounterScript>();
    listener->Caption = counter;
    forwards->OnFrameAni = &listener->GetGameObject();

    // Pauses on frame 4, then runs on after a second.
    SpriteFrameAniScript* pausing
        = Animate(CreateAtlasSprite(page.World, "Pausing", atlas, "Wheel", {-330.f, 160.f, 0.f}, 2.5f), 0.1f);
    pausing->PauseFrameNr = 4;
    auto* resume = pausing->GetGameObject().AddComponent<RestartScript>();
    resume->Target = pausing;
    Caption(page, "PausingCaption", "H\xc3\xa4lt auf Bild 4", {-330.f, 40.f});

    // Twelve frames, then a stop; again after a second.
    SpriteFrameAniScript* counted
        = Animate(CreateAtlasSprite(page.World, "Counted", atlas, "Ball", {0.f, 160.f, 0.f}, 2.5f), 0.08f);
    counted->NrOfFramesToPlay = 12;
    counted->LastFrameWaitFlag = true;
    auto* again = counted->GetGameObject().AddComponent<RestartScript>();
    again->Target = counted;
    Caption(page, "CountedCaption", "12 Bilder, dann Halt", {0.f, 40.f});

    // A library: "Spin" turns the wheel once and hands over to "Bounce",
    // whose sequence shows the ball and, at its end, jumps back to the wheel.
    auto* library = GameObject::Create("Library", page.World)->AddComponent<FrameAniContainerScript>();
    library->Animations
        = {Sequence("Spin", "Wheel", 0.08f, "Bounce"), Sequence("Bounce", "Ball", 0.06f, "Spin")};
    SpriteScript* chained
        = CreateAtlasSprite(page.World, "Chained", atlas, "Wheel", {330.f, 160.f, 0.f}, 2.5f);
    auto* chain = chained->GetGameObject().AddComponent<SpriteFrameAniScript>();
    chain->FrameAniContainer = library;
    chain->FrameAniName = "Spin";
    chain->RunAtStartFlag = true;
    Caption(page, "ChainedCaption", "Folge: Rad, dann Ball", {330.f, 40.f});

    CreateCaptionAt(page, "Note",
        "Vorw\xc3\xa4rts 0,08 s je Bild; Bilder, die zu sp\xc3\xa4t k\xc3\xa4men, werden \xc3\xbc"
        "bersprungen",
        {0.f, -200.f}, 1000.f, 30);
    forwards->DropFrameFlag = true;
    forwards->ExactTimingFlag = true;
}

} // namespace kwo::gallery
